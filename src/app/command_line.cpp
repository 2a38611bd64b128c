// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include "app/game_run.h"
#include "runtime/core/printable.h"

namespace quarry::app {

namespace {

bool toInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end;
}

}  // namespace

std::string usage() {
  return "usage: quarry [--headless] [--frames N] [--prefs PATH] [--verbose]\n"
         "              [--level N] [--screenshot FILE] [--assets DIR]\n"
         "              [--autoplay [--levels A-B]] [--inject FILE] [--ads SPEC]\n"
         "              [--record FILE] [--headless --autoplay --listen FILE]\n"
         "       quarry --headless --monkey SEED [--minutes M] [--scene NAME | --level N]\n"
         "       quarry [--headless] --replay FILE\n"
         "       quarry --records | --check-scenes [DIR]\n"
         "       quarry --help | --version\n";
}

std::string helpText() {
  return usage() +
         "\n"
         "Drive and work a chain of mining machines through the levels of a campaign.\n"
         "Without options the game opens its window on the main menu.\n"
         "\n"
         "  --level N           start on level N (0 is the first)\n"
         "  --headless          run without a window, on the fixed clock\n"
         "  --frames N          stop after N frames\n"
         "  --autoplay          the autopilot plays the campaign (--levels A-B: a part)\n"
         "  --screenshot FILE   save the last frame as a PNG (with --frames)\n"
         "  --inject FILE       scripted clicks, keys and screenshots\n"
         "  --prefs PATH        the preference file (default:\n"
         "                      $XDG_DATA_HOME/quarry/prefs.json)\n"
         "  --assets DIR        play the data files of DIR\n"
         "  --ads SPEC          how the simulated ad networks answer, e.g. fill=never:\n"
         "                      [ads1.|ads2.|nativeads.]fill=always|never|chance:P,\n"
         "                      delay=SECONDS, video=watched|skipped|failed|closed\n"
         "                      (comma-separated; also \"simulatedAds\" in settings.json)\n"
         "  --monkey SEED       random play through the player's inputs (with --headless),\n"
         "                      a report each game minute; --minutes M (10) of it,\n"
         "                      from --scene NAME or --level N\n"
         "  --check-scenes [DIR]  validate every scene and template, then exit\n"
         "  --verbose           print debug lines too\n"
         "  --record FILE       write every input of the run to FILE, for --replay\n"
         "  --replay FILE       play a recorded run again, frame for frame (with\n"
         "                      --headless: without a window), and check its outcome\n"
         "  --listen FILE       (with --headless --autoplay) the run's sound into a WAV\n"
         "                      file, its spectrogram beside it (FILE.png), and how well\n"
         "                      the machines are heard\n"
         "  --records           print each level's best and last time, then exit\n"
         "  -h, --help          show this help and exit\n"
         "  --version           show the version and exit\n";
}

std::string versionText() {
  return std::string("quarry ") + QUARRY_VERSION +
         "\nCopyright (c) The Quarry developers. The program is under the MIT licence, the "
         "game's data under CC BY 4.0.\n";
}

std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool minutesGiven = false;
  auto need = [&](std::size_t& i, const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--frames" || a == "--level") {
      const std::string* v = need(i, a);
      int n = 0;
      if (!v) return std::nullopt;
      if (!toInt(*v, n) || n < 0) {
        error = a + ": \"" + *v + "\" is not " +
                (a == "--level" ? "a level number (0 or more)" : "a number of frames");
        return std::nullopt;
      }
      (a == "--frames" ? o.frames : o.level) = n;
    } else if (a == "--prefs" || a == "--screenshot" || a == "--assets" || a == "--inject" ||
               a == "--record" || a == "--replay" || a == "--listen") {
      const std::string* v = need(i, a);
      if (!v) return std::nullopt;
      (a == "--prefs"        ? o.prefsPath
       : a == "--screenshot" ? o.screenshot
       : a == "--inject"     ? o.inject
       : a == "--record"     ? o.recordFile
       : a == "--replay"     ? o.replayFile
       : a == "--listen"     ? o.listenFile
                             : o.assetsDir) = *v;
    } else if (a == "--records") {
      o.records = true;
    } else if (a == "--monkey" || a == "--minutes") {
      const std::string* v = need(i, a);
      if (!v) return std::nullopt;
      int n = 0;
      const bool isSeed = a == "--monkey";
      if (!toInt(*v, n) || n < (isSeed ? 0 : 1)) {
        error = a + ": \"" + *v + "\" is not " +
                (isSeed ? "a seed (a whole number 0 or more)" : "a number of minutes (1 or more)");
        return std::nullopt;
      }
      if (isSeed) {
        o.monkey = true;
        o.monkeySeed = static_cast<std::uint32_t>(n);
      } else {
        o.monkeyMinutes = n;
        minutesGiven = true;
      }
    } else if (a == "--ads") {
      const std::string* v = need(i, a);
      if (!v) return std::nullopt;
      if (!adsim::parseAdsSpec(*v, o.ads, error)) {
        error = "--ads: " + error;
        return std::nullopt;
      }
    } else if (a == "--scene") {
      const std::string* v = need(i, a);
      if (!v) return std::nullopt;
      o.scene = *v;
    } else if (a == "--check-scenes") {
      o.checkScenes = true;
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) o.checkDir = args[++i];
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--levels") {
      const std::string* v = need(i, a);
      if (!v) return std::nullopt;
      const auto dash = v->find('-');
      int lo = 0, hi = 0;
      const bool ok = dash == std::string::npos
                          ? toInt(*v, lo) && (hi = lo, true)
                          : toInt(v->substr(0, dash), lo) && toInt(v->substr(dash + 1), hi);
      if (!ok || lo < 0 || lo > hi) {
        error = "--levels: \"" + *v + "\" is not a range A-B of level numbers (0 or more)";
        return std::nullopt;
      }
      o.firstLevel = lo;
      o.lastLevel = hi;
      o.levelsGiven = true;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  if ((minutesGiven || !o.scene.empty()) && !o.monkey) {
    error = std::string(minutesGiven ? "--minutes" : "--scene") + " goes with --monkey SEED";
    return std::nullopt;
  }
  if (o.headless && (!o.screenshot.empty() || !o.inject.empty())) {
    // Both draw and press on the window's own picture, which a headless run has not.
    error = std::string(o.screenshot.empty() ? "--inject" : "--screenshot") +
            " needs the window: run it without --headless (under xvfb-run where there is no "
            "display)";
    return std::nullopt;
  }
  if (o.monkey && !o.recordFile.empty()) {
    error = "--monkey runs are not recorded: record --autoplay, --level N or the window's play";
    return std::nullopt;
  }
  if (o.monkey && !o.headless) {
    error = "--monkey plays headless: add --headless";
    return std::nullopt;
  }
  if (o.monkey && (o.autoplay || o.frames >= 0)) {
    error = std::string("--monkey and ") + (o.autoplay ? "--autoplay" : "--frames") +
            " are two different runs: choose one";
    return std::nullopt;
  }
  if (!o.replayFile.empty()) {
    // The recording says how the run started and what was pressed: nothing else may.
    const char* other = o.autoplay              ? "--autoplay"
                        : o.monkey              ? "--monkey"
                        : o.level >= 0          ? "--level"
                        : !o.inject.empty()     ? "--inject"
                        : !o.recordFile.empty() ? "--record"
                        : !o.screenshot.empty() ? "--screenshot"
                        : !o.prefsPath.empty()  ? "--prefs"
                        : o.frames >= 0         ? "--frames"
                                                : nullptr;
    if (other) {
      error =
          std::string("--replay plays the run as it was recorded: ") + other + " cannot go with it";
      return std::nullopt;
    }
  }
  if (!o.listenFile.empty() && !(o.headless && o.autoplay)) {
    error = "--listen renders the autopilot's headless run: add --headless --autoplay";
    return std::nullopt;
  }
  if (!o.scene.empty() && o.level >= 0) {
    error = "--scene and --level both say where the monkey starts: choose one";
    return std::nullopt;
  }
  return o;
}

bool checkLevelNumbers(const Options& o, int levelCount, std::string& error) {
  const std::string range = "0.." + std::to_string(levelCount - 1);
  if (o.level >= levelCount) {
    error = "--level: " + std::to_string(o.level) + " is not a level number " + range;
    return false;
  }
  if (o.levelsGiven && o.lastLevel >= levelCount) {
    error = "--levels: " + std::to_string(o.firstLevel) + "-" + std::to_string(o.lastLevel) +
            " is not a range within " + range;
    return false;
  }
  return true;
}

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = parse(args, error);
  if (!options) {
    std::cerr << "quarry: " << printableText(error) << "\n" << usage();
    return 2;
  }
  if (options->help || options->version) {
    std::cout << (options->help ? helpText() : versionText());
    return 0;
  }
  if (options->level >= 0 || options->levelsGiven) {
    // The level numbers are those of the data's level table.
    const int count = levelCount(assetsDir(*options), error);
    if (count < 0) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      return 1;
    }
    if (!checkLevelNumbers(*options, count, error)) {
      std::cerr << "quarry: " << printableText(error) << "\n" << usage();
      return 2;
    }
  }
  return runGame(*options);
}

}  // namespace quarry::app
