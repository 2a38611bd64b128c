#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The figures of the game's performance, measured and printed as one table.

Run by scripts/bench (which builds and provides a display); standard library only.
Each figure is measured on the executable or the benchmark binary of one build folder:

  start-up       launch -> first main-menu frame shown (window, warm caches), median of runs;
                 the phases the game prints with --verbose
  frames         every level while the autopilot plays it, at each quality preset
                 (quarry_bench FrontendLevelFrame): median and 99th percentile
  campaign       the headless campaign: game time against wall time, every level's outcome
  switch         the switch to the gameplay scene (quarry_bench SceneSwitch)
  idle, memory   the window on the main menu for a few seconds: CPU of one core, peak RSS
  --peers        SuperTuxKart and TORCS beside Quarry, measured from outside in alternated
                 rounds of this run (bench/peers.py); without it the peers' column holds
                 reference figures of the date given, labelled so
"""

import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import peers as peers_mod

# The peers as last measured beside Quarry (scripts/bench --peers, the same machine class:
# Xvfb 1280 x 720, Mesa's software renderer), shown where they are not measured in the run.
# Dated and labelled as such: a figure of another day gives no ratio for this run.
REFERENCE_DATE = "2027-01-04"
REFERENCE = {
    "startup": "0.134 s (TORCS)",
    "fps": "55 fps (TORCS)",
    "campaign": "190 x (TORCS -r)",
    "idle": "0 % (TORCS)",
    "memory": "113 MiB (TORCS)",
}


def write_prefs(folder):
    """A returning player's store: the privacy panel answered, the first launch behind."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "prefs.json"), "w") as f:
        json.dump({"quarryPrefs": 1, "values": {"FT": {"int": 1}, "Sound": {"float": 1.0},
                                                "POLICY": {"int": 1}, "secondary": {"int": 1}}}, f)
    return os.path.join(folder, "prefs.json")


def game_env(tmp):
    env = dict(os.environ)
    env["XDG_CACHE_HOME"] = os.path.join(tmp, "cache")
    env["XDG_DATA_HOME"] = os.path.join(tmp, "data")
    return env


def startup(quarry, tmp, runs):
    """Median wall time from the launch to the game's start-up line (printed once the first
    frame is shown), after one warm-up run; and the phases of the median run."""
    prefs = write_prefs(os.path.join(tmp, "startup"))
    env = game_env(tmp)
    times, phases = [], []
    for i in range(runs + 1):
        t0 = time.monotonic()
        p = subprocess.Popen([quarry, "--prefs", prefs, "--ads", "fill=never", "--verbose",
                              "--frames", "1"], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             env=env, text=True)
        seen, line_text = None, ""
        for line in p.stderr:
            if seen is None and ("start-up" in line or "first frame after" in line):
                seen = time.monotonic() - t0
                line_text = line.strip()
        p.wait()
        if seen is None:
            raise RuntimeError("quarry printed no start-up line (exit %d)" % p.returncode)
        if i > 0:
            times.append(seen)
            phases.append(line_text)
    order = sorted(range(len(times)), key=lambda k: times[k])
    mid = order[len(order) // 2]
    return {"startup_s": times[mid], "startup_all_s": times, "startup_phases": phases[mid]}


def proc_cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    hz = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / hz  # utime, stime


def proc_status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0  # kB -> MiB
    return 0.0


def idle(quarry, tmp, ads, settle=3.0, window=5.0):
    """The window on the main menu as a player leaves it: CPU over `window` seconds after
    `settle`, in % of one core, and the process's peak resident memory."""
    prefs = write_prefs(os.path.join(tmp, "idle-" + ads.replace("=", "-")))
    cmd = [quarry, "--prefs", prefs] + (["--ads", ads] if ads else [])
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=game_env(tmp))
    try:
        time.sleep(settle)
        if p.poll() is not None:
            raise RuntimeError("quarry ended on the main menu (exit %d)" % p.returncode)
        c0, t0 = proc_cpu_seconds(p.pid), time.monotonic()
        time.sleep(window)
        c1, t1 = proc_cpu_seconds(p.pid), time.monotonic()
        peak = proc_status(p.pid, "VmHWM")
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    return 100.0 * (c1 - c0) / (t1 - t0), peak


def bench_json(binary, pattern, tmp):
    out = os.path.join(tmp, "bench-%d.json" % abs(hash(pattern)))
    r = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_out=" + out,
                        "--benchmark_out_format=json"], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("%s --benchmark_filter=%s failed:\n%s" % (binary, pattern, r.stderr[-2000:]))
    with open(out) as f:
        found = json.load(f)["benchmarks"]
    if not found:
        raise RuntimeError("%s has no benchmark matching %s" % (binary, pattern))
    for b in found:
        if b.get("error_occurred"):
            raise RuntimeError(b["name"] + ": " + b.get("error_message", ""))
    return found


PRESETS = ["LOW", "MEDIUM", "HIGH"]
# What each preset's frames must reach, 1280 x 720 on the software renderer: median fps, p99 ms.
FRAME_TARGETS = {"LOW": (None, None), "MEDIUM": (120.0, 16.7), "HIGH": (60.0, None)}


def frames(binary, tmp, levels, presets):
    """{preset name: {level: (median ms, p99 ms)}}"""
    rows = {}
    pattern = "BM_FrontendLevelFrame/(%s)/(%s)$" % ("|".join(str(n) for n in levels),
                                                   "|".join(str(PRESETS.index(p)) for p in presets))
    for b in bench_json(binary, pattern, tmp):
        level, preset = map(int, re.search(r"/(\d+)/(\d+)", b["name"]).groups())
        rows.setdefault(PRESETS[preset], {})[level] = (b["median_ms"], b["p99_ms"])
    return rows


def frame_table(rows):
    """One row a level, a median fps / p99 ms column pair a preset, and the worst of each."""
    presets = [p for p in PRESETS if p in rows]
    levels = sorted({lv for p in presets for lv in rows[p]})
    head = ["level"] + ["%s fps / p99 ms" % p for p in presets]
    cell = lambda mp: "%.0f / %.1f" % (1000.0 / mp[0], mp[1]) if mp else "-"
    table = [[str(lv)] + [cell(rows[p].get(lv)) for p in presets] for lv in levels]
    worst = ["worst"]
    for p in presets:
        worst.append("%.0f / %.1f" % (1000.0 / max(m for m, _ in rows[p].values()),
                                       max(q for _, q in rows[p].values())))
    table.append(worst)
    target = ["target"]
    for p in presets:
        fps, p99 = FRAME_TARGETS[p]
        target.append("%s / %s" % (">= %.0f" % fps if fps else "-", "<= %.1f" % p99 if p99 else "-"))
    table.append(target)
    widths = [max(len(r[i]) for r in [head] + table) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(c.ljust(widths[i]) for i, c in enumerate(r)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    return "\n".join(out + [line(r) for r in table])


def campaign(binary, tmp):
    b = bench_json(binary, "BM_HeadlessCampaign", tmp)[0]
    outcomes = {int(k[5:-2]): v for k, v in b.items() if re.fullmatch(r"level\d+_s", k)}
    speeds = {int(k[5:-2]): v for k, v in b.items() if re.fullmatch(r"level\d+_x", k)}
    return b["x_real_time"], int(b["completed"]), outcomes, speeds


def switch(binary, tmp):
    """The switch as the player meets it (the gameplay scene read ahead, built on entering),
    and the gameplay scene read, checked and built on one thread from its files."""
    b = bench_json(binary, "BM_SceneSwitch", tmp)[0]
    whole = bench_json(binary, "BM_LoadGameplayWhole$", tmp)[0]
    return b["first_ms"], b["restart_median_ms"], b["restart_max_ms"], whole["real_time"]


def table(rows):
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    line = lambda r: "| " + " | ".join(c.ljust(widths[i]) for i, c in enumerate(r)) + " |"
    print(line(rows[0]))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows[1:]:
        print(line(r))


def peers_table(result):
    """One row a figure: each program's median (min-max over the rounds), the best peer's
    median and how Quarry stands to it, all from this run."""
    figures, sizes = result["figures"], result["sizes"]
    names = list(figures)
    peers = [n for n in names if n != "Quarry"]
    # key, label, format, lower is better
    kinds = [("first_frame_s", "launch -> first frame", "%.3f s", True),
             ("menu_ready_s", "launch -> main menu ready", "%.3f s", True),
             ("idle_pct", "CPU, idle main menu", "%.1f %%", True),
             ("memory_mib", "peak memory at the main menu", "%.0f MiB", True),
             ("race_fps", "frames, a race / the slowest level", "%.0f fps", False),
             ("headless_x", "simulation without drawing", "%.0f x", False)]
    rows = [tuple(["figure"] + names + ["best peer", "Quarry to it"])]

    def cell(fmt, sp):
        if sp is None:
            return "not measured"
        lo, mid, hi = sp
        return "%s (%s-%s)" % (fmt % mid, (fmt % lo).split()[0], (fmt % hi).split()[0])

    def standing(q, best, lower):
        if q is None or best is None:
            return ""
        if lower:
            if q <= best:
                return "ahead, %.1f x" % (best / q) if q > 0 else "ahead"
            return "behind, %.1f x" % (q / best) if best > 0 else "behind (%.1f vs 0)" % q
        if q >= best:
            return "ahead, %.1f x" % (q / best) if best > 0 else "ahead"
        return "behind, %.1f x" % (best / q) if q > 0 else "behind"

    for key, label, fmt, lower in kinds:
        spreads = {n: peers_mod.spread(figures[n].get(key, [])) for n in names}
        meds = {n: sp[1] for n, sp in spreads.items() if sp}
        peer_meds = [(meds[n], n) for n in peers if n in meds]
        best = (min if lower else max)(peer_meds) if peer_meds else None
        rows.append(tuple([label] + [cell(fmt, spreads[n]) for n in names] +
                          ["%s (%s)" % (fmt % best[0], best[1]) if best else "",
                           standing(meds.get("Quarry"), best[0] if best else None, lower)]))
    size_peers = [(sizes[n], n) for n in peers if sizes.get(n)]
    best = min(size_peers) if size_peers else None
    rows.append(tuple(["installed size"] +
                      ["%.1f MiB" % sizes[n] if sizes.get(n) else "not measured" for n in names] +
                      ["%.0f MiB (%s)" % best if best else "",
                       standing(sizes.get("Quarry"), best[0] if best else None, True)]))
    table(rows)
    print("%d rounds, the order turned each round; median (min-max). Load average over the "
          "rounds: %s" % (result["rounds"], ", ".join("%.1f" % l for l in result["load"])))
    if result["missing"]:
        print("not installed, not measured: " + ", ".join(result["missing"]))
    for n, notes in result.get("notes", {}).items():
        for note in notes:
            print("%s: %s" % (n, note))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--build", default="build", help="the build folder (default build)")
    ap.add_argument("--only", default="startup,frames,campaign,switch,idle",
                    help="comma-separated figures to measure")
    ap.add_argument("--runs", type=int, default=5, help="start-up runs (default 5)")
    ap.add_argument("--levels", help="levels A-B of the frame figure (default: every level)")
    ap.add_argument("--presets", default="LOW,MEDIUM,HIGH",
                    help="quality presets of the frame figure (default LOW,MEDIUM,HIGH)")
    ap.add_argument("--peers", action="store_true",
                    help="also measure SuperTuxKart and TORCS (where installed) beside Quarry")
    ap.add_argument("--rounds", type=int, default=5, help="alternated rounds with --peers (default 5)")
    ap.add_argument("--json", help="also write the figures to this file")
    args = ap.parse_args()
    quarry = os.path.join(args.build, "src", "quarry")
    binary = os.path.join(args.build, "bench", "quarry_bench")
    # The levels are those of the level table.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels.json")) as f:
        level_count = len(json.load(f)["levels"])
    first, _, last = (args.levels or "0-%d" % (level_count - 1)).partition("-")
    levels = list(range(int(first), int(last or first) + 1))
    only = set(args.only.split(",")) if args.only else set()
    fig = {}
    load0 = os.getloadavg()[0]
    with tempfile.TemporaryDirectory(prefix="quarry-bench-") as tmp:
        if "startup" in only:
            fig.update(startup(quarry, tmp, args.runs))
        if "idle" in only:
            fig["idle_pct"], fig["memory_mib"] = idle(quarry, tmp, "fill=never")
            fig["idle_ad_pct"], fig["memory_ad_mib"] = idle(quarry, tmp, "")
        if "campaign" in only:
            fig["campaign_x"], fig["completed"], fig["outcomes"], fig["level_x"] = campaign(binary, tmp)
        if "switch" in only:
            (fig["switch_first_ms"], fig["switch_median_ms"], fig["switch_max_ms"],
             fig["read_build_ms"]) = switch(binary, tmp)
        if "frames" in only:
            presets = [p.strip().upper() for p in args.presets.split(",")]
            unknown = [p for p in presets if p not in PRESETS]
            if unknown:
                ap.error("--presets: unknown preset %s (LOW, MEDIUM or HIGH)" % unknown[0])
            fig["frames"] = frames(binary, tmp, levels, presets)
        if args.peers:
            # Quarry's slowest level at MEDIUM (the default preset), found over every level
            # in this run, then measured again in each round.
            medium = fig.get("frames", {}).get("MEDIUM") or frames(binary, tmp, levels, ["MEDIUM"])["MEDIUM"]
            slowest = max(medium.items(), key=lambda kv: kv[1][0])[0]

            def slowest_fps():
                return 1000.0 / frames(binary, tmp, [slowest], ["MEDIUM"])["MEDIUM"][slowest][0]

            fig["peers"] = peers_mod.run(args, slowest_fps, lambda: campaign(binary, tmp)[0], tmp)
            fig["peers"]["notes"]["Quarry"] = ["frames: level %d, the slowest at MEDIUM over every "
                                               "level in this run (in-process, uncapped)" % slowest]
    fig["load"] = (load0, os.getloadavg()[0])

    rows = [("figure", "Quarry", "target", "peers (reference, %s)" % REFERENCE_DATE)]
    if "startup_s" in fig:
        rows.append(("launch -> first menu frame", "%.3f s" % fig["startup_s"], "<= 0.08 s", REFERENCE["startup"]))
    medium = fig.get("frames", {}).get("MEDIUM")
    if medium:
        worst = max(medium.items(), key=lambda kv: kv[1][0])
        worst99 = max(medium.items(), key=lambda kv: kv[1][1])
        rows.append(("frame rate at MEDIUM, slowest level (median)", "%.0f fps (level %d)" % (1000.0 / worst[1][0], worst[0]),
                     ">= 120 fps", REFERENCE["fps"]))
        rows.append(("frame time p99 at MEDIUM, worst level", "%.1f ms (level %d)" % (worst99[1][1], worst99[0]),
                     "<= 16.7 ms", ""))
    if "campaign_x" in fig:
        rows.append(("headless simulation", "%.0f x real time (%d / %d)" % (fig["campaign_x"], fig["completed"], level_count),
                     ">= 2000 x", REFERENCE["campaign"]))
        if fig["level_x"]:
            lv, x = min(fig["level_x"].items(), key=lambda kv: kv[1])
            rows.append(("headless, slowest level", "%.0f x real time (level %d)" % (x, lv), ">= 1500 x", ""))
    if "switch_max_ms" in fig:
        rows.append(("scene switch to gameplay (first / median / max)",
                     "%.1f / %.1f / %.1f ms" % (fig["switch_first_ms"], fig["switch_median_ms"], fig["switch_max_ms"]),
                     "<= 20 ms", ""))
        rows.append(("gameplay scene read + checked + built, one thread", "%.1f ms" % fig["read_build_ms"],
                     "<= 20 ms", ""))
    if "idle_pct" in fig:
        rows.append(("CPU, idle main menu", "%.1f %% of a core" % fig["idle_pct"], "<= 3 %", REFERENCE["idle"]))
        rows.append(("CPU, main menu with the launch interstitial", "%.1f %% of a core" % fig["idle_ad_pct"], "", ""))
        rows.append(("peak memory at the main menu", "%.0f MiB (%.0f with the ad)" % (fig["memory_mib"], fig["memory_ad_mib"]),
                     "<= 113 MiB", REFERENCE["memory"]))
    if args.peers:
        rows = [r[:3] for r in rows]  # the peers are measured in this run: their table follows
    if len(rows) > 1:
        table(rows)
    if "frames" in fig:
        print("\nframes per level and quality preset, 1280 x 720:")
        print(frame_table(fig["frames"]))
    if "outcomes" in fig:
        print("campaign, game seconds per level (-1 not completed): " + ", ".join(
            "%d: %.0f" % (lv, s) for lv, s in sorted(fig["outcomes"].items())))
    if fig.get("level_x"):
        print("campaign, x real time per level: " + ", ".join(
            "%d: %.0f" % (lv, x) for lv, x in sorted(fig["level_x"].items())))
    if "startup_phases" in fig:
        print("start-up runs (s): " + ", ".join("%.3f" % t for t in fig["startup_all_s"]))
        print("start-up phases (median run): " + fig["startup_phases"])
    print("load average %.1f -> %.1f on %d cores" % (fig["load"][0], fig["load"][1], os.cpu_count()))
    if "peers" in fig:
        print("\nQuarry beside its peers, measured in this run (1280 x 720, Mesa's software renderer):")
        peers_table(fig["peers"])
    if args.json:
        with open(args.json, "w") as f:
            json.dump(fig, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
