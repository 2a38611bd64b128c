# SPDX-License-Identifier: MIT
"""Quarry beside two other racing games, measured in one run: SuperTuxKart and TORCS where
Debian's packages are installed (packages supertuxkart, torcs).

Every program is measured from outside, the same way, in rounds that alternate the three
(the order turns each round):

  first frame   launch -> the first buffer swap (a preloaded frame clock notes each swap)
  menu ready    launch -> the screen settles on the main menu (the root window is read
                every 30 ms; the menu is the picture it settles on; ready from the first
                read that stays within a few levels of it)
  idle CPU      CPU of the process tree over 5 s on the main menu, no input, in % of a core
  peak memory   the largest peak resident size (VmHWM) of a process of the tree at the menu
  race          frames shown per second over 10 s of a race that plays itself, once the
                frames flow: Quarry's slowest level while its autopilot plays it (every
                level, quarry_bench FrontendLevelFrame, uncapped), SuperTuxKart a race of
                AI karts (--race-now --profile-laps), TORCS a quick race of robots (started
                through its menus by clicks, xdotool)
  headless      game time against wall time without drawing: Quarry's campaign
                (BM_HeadlessCampaign), TORCS's quick race in its console mode (-r)
  size          what the installation takes: Quarry's install tree, the peers' packages
                (program and data, dpkg's Installed-Size)

Each peer runs as a returning player in a home folder of its own (the first-run questions
answered, 1280 x 720 in a window, a warm-up run first so that caches are filled). Standard
library only, plus xdotool for TORCS's menus.
"""

import ctypes
import ctypes.util
import glob
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import time

WIDTH, HEIGHT = 1280, 720
POLL = 0.03          # seconds between two reads of the screen
SETTLE = 2.0         # the menu is the picture that holds this long
TOLERANCE = 3.0      # mean difference (0..255) still counted as the same picture
IDLE_WINDOW = 5.0
RACE_WINDOW = 10.0


# --- The screen ---------------------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The X root window, read as a coarse picture (every 16th pixel of every 16th row)."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display to read (DISPLAY=%s)" % os.environ.get("DISPLAY"))
        self.root = self.x.XDefaultRootWindow(self.display)

    def read(self):
        img = self.x.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)
        if not img:
            return b""
        im = img.contents
        stride = im.bytes_per_line
        raw = ctypes.string_at(im.data, stride * im.height)
        self.x.XDestroyImage(img)
        step = 16 * (im.bits_per_pixel // 8)
        return b"".join(raw[y * stride:y * stride + WIDTH * 4:step] for y in range(0, HEIGHT, 16))

    @staticmethod
    def difference(a, b):
        if len(a) != len(b) or not a:
            return 255.0
        return sum(abs(p - q) for p, q in zip(a, b)) / len(a)


# --- Processes ------------------------------------------------------------------------------

def tree(pid):
    """`pid` and every process under it."""
    children = {}
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(stat.split("/")[2]))
        except (OSError, IndexError, ValueError):
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def cpu_seconds(pids):
    total = 0.0
    for p in pids:
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            pass
    return total


def peak_mib(pids):
    peak = 0.0
    for p in pids:
        try:
            with open("/proc/%d/status" % p) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) / 1024.0)
        except OSError:
            pass
    return peak


def stop(proc):
    """Ends the program and everything it started (its own process group)."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


class FrameClock:
    """The swaps a preloaded program noted: (count, monotonic seconds) per line."""

    def __init__(self, path):
        self.path = path
        if os.path.exists(path):
            os.remove(path)

    def times(self):
        try:
            with open(self.path) as f:
                return [float(line.split()[1]) for line in f if line.count(" ") == 1]
        except OSError:
            return []


# --- The programs ------------------------------------------------------------------------------

class Program:
    name = ""
    cwd = None

    def __init__(self, home, clock_lib):
        self.home = home
        self.clock_lib = clock_lib

    def env(self, clock):
        e = dict(os.environ)
        e["HOME"] = self.home
        e["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        e["XDG_CACHE_HOME"] = os.path.join(self.home, ".cache")
        e["XDG_DATA_HOME"] = os.path.join(self.home, ".local", "share")
        e["ALSOFT_DRIVERS"] = "null"  # no sound card here: a silent device, not errors
        e["SDL_AUDIODRIVER"] = "dummy"
        e["QUARRY_FRAME_CLOCK"] = clock.path
        e["LD_PRELOAD"] = self.clock_lib
        return e

    def launch(self, argv, clock):
        return subprocess.Popen(argv, env=self.env(clock), cwd=self.cwd or self.home,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, start_new_session=True)


class Quarry(Program):
    name = "Quarry"

    def __init__(self, home, clock_lib, build):
        super().__init__(home, clock_lib)
        self.build = build
        os.makedirs(home, exist_ok=True)
        self.prefs = os.path.join(home, "prefs.json")
        with open(self.prefs, "w") as f:  # a returning player: the privacy panel answered
            json.dump({"quarryPrefs": 1, "values": {"FT": {"int": 1}, "Sound": {"float": 1.0},
                                                    "POLICY": {"int": 1}, "secondary": {"int": 1}}}, f)

    def available(self):
        return os.access(os.path.join(self.build, "src", "quarry"), os.X_OK)

    def menu(self, clock):
        return self.launch([os.path.abspath(os.path.join(self.build, "src", "quarry")), "--prefs",
                            self.prefs, "--ads", "fill=never"], clock)


class SuperTuxKart(Program):
    name = "SuperTuxKart"
    binary = "/usr/games/supertuxkart"

    def available(self):
        return os.access(self.binary, os.X_OK)

    def prepare(self):
        """A first run writes the configuration; then the questions of a first run are
        answered as a returning player has them (a local player, no internet), in a
        1280 x 720 window, the frame rate uncapped as the others run."""
        folder = os.path.join(self.home, ".config", "supertuxkart", "config-0.10")
        config = os.path.join(folder, "config.xml")
        if not os.path.exists(config):
            clock = FrameClock(os.path.join(self.home, "first.clock"))
            p = self.launch([self.binary, "--version"], clock)
            p.wait()
            p = self.launch([self.binary], clock)
            deadline = time.monotonic() + 120
            while not os.path.exists(config) and time.monotonic() < deadline:
                time.sleep(0.5)
            time.sleep(3)
            stop(p)
        with open(config) as f:
            text = f.read()
        for key, value in (("real_width", WIDTH), ("real_height", HEIGHT), ("width", WIDTH),
                           ("height", HEIGHT), ("fullscreen", "false"), ("swap-interval", 0)):
            text = re.sub(r'(\s%s=)"[^"]*"' % re.escape(key), r'\1"%s"' % value, text)
        text = re.sub(r'<enable_internet value="\d"', '<enable_internet value="2"', text)
        with open(config, "w") as f:
            f.write(text)
        self.config = config
        self.default_max_fps = re.search(r'\smax_fps="(\d+)"', text).group(1)
        with open(os.path.join(folder, "players.xml"), "w") as f:
            f.write('<?xml version="1.0"?>\n<players version="1" >\n  <current player="Bench"/>\n'
                    '  <player name="Bench" guest="false" use-frequency="1" icon-filename="" '
                    'remember-password="false" default-kart-color="0" >\n  </player>\n</players>\n')

    def max_fps(self, value):
        with open(self.config) as f:
            text = f.read()
        with open(self.config, "w") as f:
            f.write(re.sub(r'(\smax_fps=)"\d+"', r'\1"%s"' % value, text))

    def menu(self, clock):
        self.max_fps(self.default_max_fps)  # the menu as a player has it
        return self.launch([self.binary], clock)

    def race(self, clock, screen):
        self.max_fps(1000)  # uncapped, as the others' frames are measured
        # Its default pipeline (dynamic lights) does not get a race going on the software
        # renderer within minutes: the race runs with its simpler pipeline, in its favour.
        return self.launch([self.binary, "--race-now", "--track=lighthouse", "--numkarts=4",
                            "--laps=3", "--profile-laps=3", "--disable-dynamic-lights"], clock)


class Torcs(Program):
    name = "TORCS"
    binary = "/usr/games/torcs"

    def available(self):
        return os.access(self.binary, os.X_OK)

    @property
    def cwd(self):
        return self.home

    def prepare(self):
        """Its first run makes ~/.torcs; the window is set to 1280 x 720 and the quick race
        is one of robots only, the camera on one of them."""
        config = os.path.join(self.home, ".torcs", "config")
        if not os.path.isdir(config):
            p = self.launch([self.binary, "-h"], FrameClock(os.path.join(self.home, "first.clock")))
            p.wait()
        screen = os.path.join(config, "screen.xml")
        with open(screen) as f:
            text = f.read()
        text = re.sub(r'(<attnum name="x" val=)"\d+"', r'\1"%d"' % WIDTH, text, count=1)
        text = re.sub(r'(<attnum name="y" val=)"\d+"', r'\1"%d"' % HEIGHT, text, count=1)
        with open(screen, "w") as f:
            f.write(text)
        race = os.path.join(config, "raceman", "quickrace.xml")
        with open(race) as f:
            text = f.read()
        text = text.replace('<attstr name="focused module" val="human"/>',
                            '<attstr name="focused module" val="berniw"/>')
        text = re.sub(r'(<attnum name="focused idx" val=)"[0-9.]+"', r'\1"4"', text)
        text = text.replace('<attstr name="module" val="human"/>',
                            '<attstr name="module" val="inferno"/>')
        with open(race, "w") as f:
            f.write(text)
        self.race_file = race

    def menu(self, clock):
        return self.launch([self.binary], clock)

    def race(self, clock, screen):
        # Race, Quick Race, New Race: each the first item of its menu, clicked once the
        # screen has settled on it (the splash screen comes first).
        p = self.launch([self.binary], clock)
        if not wait_for_frames(clock, 1, 60):
            return p
        for _ in range(3):
            for _ in range(4):  # a click may be lost (the first one into the window is)
                settle(screen, p, 60)
                # A move onto the item first (its menus follow the pointer), then the click.
                subprocess.run(["xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT // 2), "sleep",
                                "0.3", "mousemove", str(WIDTH // 2), str(HEIGHT * 133 // 720),
                                "sleep", "0.5"], check=False)
                before = screen.read()
                subprocess.run(["xdotool", "mousedown", "1", "sleep", "0.1", "mouseup", "1"],
                               check=False)
                time.sleep(1.0)
                if Screen.difference(screen.read(), before) > TOLERANCE:
                    break
        return p

    def headless(self):
        """The quick race in its console mode: game seconds (the last 'Sim Time' printed)
        against the wall time of the whole run."""
        t0 = time.monotonic()
        r = subprocess.run([self.binary, "-r", self.race_file], env=self.env(FrameClock(
            os.path.join(self.home, "headless.clock"))), cwd=self.home, capture_output=True,
            text=True, timeout=600)
        wall = time.monotonic() - t0
        sims = re.findall(r"Sim Time:\s+([0-9.]+)", r.stdout + r.stderr)
        return float(sims[-1]) / wall if sims else None


def settle(screen, proc, timeout, hold=1.0):
    """Waits until the screen has held one picture for `hold` seconds."""
    deadline = time.monotonic() + timeout
    since, last = time.monotonic(), screen.read()
    while time.monotonic() < deadline and proc.poll() is None:
        time.sleep(POLL)
        now = screen.read()
        if Screen.difference(now, last) > TOLERANCE:
            since, last = time.monotonic(), now
        elif time.monotonic() - since >= hold:
            return True
    return False


def wait_for_frames(clock, n, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if len(clock.times()) >= n:
            return True
        time.sleep(0.1)
    return False


# --- The measures ---------------------------------------------------------------------------------

def menu_figures(program, screen, timeout=120.0):
    """First frame, menu ready, idle CPU and peak memory of one launch to the main menu."""
    clock = FrameClock(os.path.join(program.home, "menu.clock"))
    t0 = time.monotonic()
    p = program.menu(clock)
    reads = []
    try:
        while time.monotonic() - t0 < timeout and p.poll() is None:
            t = time.monotonic()
            reads.append((t, screen.read()))
            first = clock.times()
            if first and reads[-1][0] - first[0] > SETTLE:
                last = reads[-1][1]
                held = [s for (ts, s) in reads if ts >= t - SETTLE]
                if all(Screen.difference(s, last) <= TOLERANCE for s in held):
                    break
            time.sleep(max(0.0, POLL - (time.monotonic() - t)))
        if p.poll() is not None:
            raise RuntimeError("%s ended before its menu" % program.name)
        final = reads[-1][1]
        ready = reads[-1][0]
        for ts, s in reversed(reads):
            if Screen.difference(s, final) > TOLERANCE:
                break
            ready = ts
        times = clock.times()
        first_frame = times[0] - t0 if times else None
        pids = tree(p.pid)
        c0, w0 = cpu_seconds(pids), time.monotonic()
        time.sleep(IDLE_WINDOW)
        pids = tree(p.pid)
        c1, w1 = cpu_seconds(pids), time.monotonic()
        return {"first_frame_s": first_frame, "menu_ready_s": ready - t0,
                "idle_pct": 100.0 * (c1 - c0) / (w1 - w0), "memory_mib": peak_mib(pids)}
    finally:
        stop(p)


def race_fps(program, screen, timeout=300.0):
    """Frames a second over RACE_WINDOW once the race's frames flow: 3 s of frames, none
    more than 1.5 s after the one before (a loading screen draws a frame now and then)."""
    clock = FrameClock(os.path.join(program.home, "race.clock"))
    p = program.race(clock, screen)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and p.poll() is None:
            now = time.monotonic()
            recent = [t for t in clock.times() if t >= now - 3.0]
            if len(recent) >= 6 and recent[0] - (now - 3.0) < 1.5 and now - recent[-1] < 1.5 and all(
                    b - a <= 1.5 for a, b in zip(recent, recent[1:])):
                start = now
                time.sleep(RACE_WINDOW)
                n = sum(1 for t in clock.times() if start <= t < start + RACE_WINDOW)
                return n / RACE_WINDOW
            time.sleep(0.25)
        return None
    finally:
        stop(p)


def installed_mib(packages):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Installed-Size}\n"] + packages,
                       capture_output=True, text=True)
    sizes = [int(s) for s in r.stdout.split() if s.isdigit()]
    return sum(sizes) / 1024.0 if r.returncode == 0 and sizes else None


def quarry_installed_mib(build, tmp):
    prefix = os.path.join(tmp, "install")
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True)
    if r.returncode != 0:
        return None
    total = 0
    for folder, _, files in os.walk(prefix):
        total += sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    return total / 1048576.0


def spread(values):
    v = [x for x in values if x is not None]
    if not v:
        return None
    return min(v), statistics.median(v), max(v)


def run(args, quarry_frames, quarry_campaign, tmp):
    """The peers' table: `quarry_frames()` gives Quarry's slowest level in fps, and
    `quarry_campaign()` its headless speed, each for one round."""
    lib = os.path.abspath(os.path.join(args.build, "bench", "quarry_frame_clock.so"))
    if not os.path.exists(lib):
        raise RuntimeError("no frame clock at %s (build the quarry_frame_clock target)" % lib)
    screen = Screen()
    programs = [Quarry(os.path.join(tmp, "quarry"), lib, args.build)]
    peers = [SuperTuxKart(os.path.join(tmp, "supertuxkart"), lib),
             Torcs(os.path.join(tmp, "torcs"), lib)]
    missing = [p.name for p in peers if not p.available()]
    peers = [p for p in peers if p.available()]
    for p in peers:
        os.makedirs(p.home, exist_ok=True)
        p.prepare()
    programs += peers
    figures = {p.name: {} for p in programs}

    def note(program, key, value):
        figures[program.name].setdefault(key, []).append(value)

    load = [os.getloadavg()[0]]
    # A warm-up launch each (caches, shader compiles), not counted.
    for p in programs:
        menu_figures(p, screen)
    for r in range(args.rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for p in order:
            for k, v in menu_figures(p, screen).items():
                note(p, k, v)
        for p in order:
            if isinstance(p, Quarry):
                note(p, "race_fps", quarry_frames())
                note(p, "headless_x", quarry_campaign())
            else:
                note(p, "race_fps", race_fps(p, screen))
                if hasattr(p, "headless"):
                    note(p, "headless_x", p.headless())
        load.append(os.getloadavg()[0])
        print("round %d of %d done (load %.1f)" % (r + 1, args.rounds, load[-1]), flush=True)
    sizes = {"Quarry": quarry_installed_mib(args.build, tmp),
             "SuperTuxKart": installed_mib(["supertuxkart", "supertuxkart-data"]),
             "TORCS": installed_mib(["torcs", "torcs-data"])}
    notes = {"SuperTuxKart": ["race: lighthouse, 4 AI karts, --disable-dynamic-lights, max_fps "
                              "1000; its menu at its own settings"],
             "TORCS": ["race: its quick race of 5 robots, started by clicks; headless: the "
                       "same race in its console mode (-r)"]}
    return {"figures": figures, "sizes": sizes, "missing": missing, "load": load,
            "rounds": args.rounds, "notes": {n: v for n, v in notes.items() if n in figures}}
