// SPDX-License-Identifier: MIT
#include "app/option_table.h"

#include <algorithm>
#include <charconv>

namespace quarry::app {

namespace {

bool toInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end;
}

bool levelNumber(const std::string& flag, const std::string& v, int& out, std::string& error) {
  if (toInt(v, out) && out >= 0) return true;
  error = flag + ": \"" + v + "\" is not a level number (0 or more)";
  return false;
}

template <std::string Options::*Field>
bool setText(Options& o, const std::string& v, std::string&) {
  o.*Field = v;
  return true;
}
template <bool Options::*Field>
bool setFlag(Options& o, const std::string&, std::string&) {
  o.*Field = true;
  return true;
}

constexpr unsigned kHeadlessRuns = kHeadlessPlay | kHeadlessAutoplay | kMonkeyRun | kHeadlessReplay;

// clang-format off
const OptionSpec kOptions[] = {
    {"--level", nullptr, "N", kPlay | kMonkeyRun,
     "start on level N (0 is the first)",
     [](Options& o, const std::string& v, std::string& e) {
       return levelNumber("--level", v, o.level, e);
     }},
    {"--headless", nullptr, nullptr, kHeadlessRuns,
     "run without a window, on the fixed clock",
     setFlag<&Options::headless>},
    {"--frames", nullptr, "N", kPlay | kWindowAutoplay,
     "stop after N frames",
     [](Options& o, const std::string& v, std::string& e) {
       if (toInt(v, o.frames) && o.frames >= 0) return true;
       e = "--frames: \"" + v + "\" is not a number of frames";
       return false;
     }},
    {"--autoplay", nullptr, nullptr, kAutoplay,
     "the autopilot plays the campaign from the main menu and\n"
     "prints one line a level",
     setFlag<&Options::autoplay>, true},
    {"--levels", nullptr, "A-B", kAutoplay,
     "the levels A to B of the campaign (or one level, A)",
     [](Options& o, const std::string& v, std::string& e) {
       const auto dash = v.find('-');
       int lo = 0, hi = 0;
       const bool ok = dash == std::string::npos
                           ? toInt(v, lo) && (hi = lo, true)
                           : toInt(v.substr(0, dash), lo) && toInt(v.substr(dash + 1), hi);
       if (!ok || lo < 0 || lo > hi) {
         e = "--levels: \"" + v + "\" is not a range A-B of level numbers (0 or more)";
         return false;
       }
       o.firstLevel = lo;
       o.lastLevel = hi;
       return true;
     }},
    {"--screenshot", nullptr, "FILE", kWindowPlay | kWindowAutoplay,
     "save the last frame as a PNG (with --frames)",
     setText<&Options::screenshot>,
     false, true},
    {"--inject", nullptr, "FILE", kWindowPlay | kWindowAutoplay,
     "scripted clicks, keys and screenshots",
     setText<&Options::inject>,
     false, true},
    {"--prefs", nullptr, "PATH", kPlay | kAutoplay | kMonkeyRun | kRecordsRun,
     "the preference file (default:\n"
     "$XDG_DATA_HOME/quarry/prefs.json), with the settings and\n"
     "the records beside it; without it --autoplay and --monkey\n"
     "play on a fresh store in memory",
     setText<&Options::prefsPath>,
     false, true},
    {"--assets", nullptr, "DIR", kGameRuns | kRecordsRun | kCheckRun,
     "play the data files of DIR",
     setText<&Options::assetsDir>,
     false, true},
    {"--ads", nullptr, "SPEC", kPlay | kAutoplay | kMonkeyRun,
     "how the simulated ad networks answer, e.g. fill=never:\n"
     "[ads1.|ads2.|nativeads.]fill=always|never|chance:P,\n"
     "delay=SECONDS, video=watched|skipped|failed|closed;\n"
     "behind=runs: the game runs on behind a full-screen ad\n"
     "(it stands still by default); comma-separated, also\n"
     "\"simulatedAds\" in settings.json",
     [](Options& o, const std::string& v, std::string& e) {
       if (adsim::parseAdsSpec(v, o.ads, e)) return true;
       e = "--ads: " + e;
       return false;
     }},
    {"--monkey", nullptr, "SEED", kMonkeyRun,
     "random play through the player's inputs (with\n"
     "--headless), a report each game minute",
     [](Options& o, const std::string& v, std::string& e) {
       int n = 0;
       if (!toInt(v, n) || n < 0) {
         e = "--monkey: \"" + v + "\" is not a seed (a whole number 0 or more)";
         return false;
       }
       o.monkey = true;
       o.monkeySeed = static_cast<std::uint32_t>(n);
       return true;
     }, true},
    {"--minutes", nullptr, "M", kMonkeyRun,
     "game minutes of monkey play (10)",
     [](Options& o, const std::string& v, std::string& e) {
       if (toInt(v, o.monkeyMinutes) && o.monkeyMinutes >= 1) return true;
       e = "--minutes: \"" + v + "\" is not a number of minutes (1 or more)";
       return false;
     }},
    {"--scene", nullptr, "NAME", kMonkeyRun,
     "where the monkey starts, a scene of the build order (in\n"
     "the gameplay scene the seed picks the level; --level N\n"
     "chooses it)",
     setText<&Options::scene>},
    {"--check-scenes", nullptr, "[DIR]", kCheckRun,
     "validate every data file of DIR (or of --assets\n"
     "DIR), then exit",
     [](Options& o, const std::string& v, std::string&) {
       o.checkScenes = true;
       o.checkDir = v;
       return true;
     }, true, true},
    {"--verbose", nullptr, nullptr, kGameRuns,
     "print debug lines too",
     setFlag<&Options::verbose>},
    {"--record", nullptr, "FILE", kPlay | kAutoplay,
     "write every input of the run to FILE, for --replay",
     setText<&Options::recordFile>,
     false, true},
    {"--replay", nullptr, "FILE", kReplay,
     "play a recorded run again, frame for frame (with\n"
     "--headless: without a window), and check its outcome",
     setText<&Options::replayFile>,
     true, true},
    {"--listen", nullptr, "FILE", kHeadlessAutoplay,
     "the run's sound into a WAV file, its spectrogram beside\n"
     "it (FILE.png), and how well the machines are heard",
     setText<&Options::listenFile>, false, true},
    {"--records", nullptr, nullptr, kRecordsRun,
     "print each level's best and last time, then exit",
     setFlag<&Options::records>, true},
    {"--help", "-h", nullptr, kInfoRun,
     "show this help and exit",
     setFlag<&Options::help>, true},
    {"--version", nullptr, nullptr, kInfoRun,
     "show the version and exit",
     setFlag<&Options::version>, true},
};
// clang-format on

/// `name` with its argument as the synopsis writes it: "--level N", "--check-scenes [DIR]".
std::string withArgument(const OptionSpec& o) {
  return o.argument ? std::string(o.name) + " " + o.argument : std::string(o.name);
}

/// The runs of the synopsis, one line each (two where the window and headless sides take
/// different options).
struct UsageRun {
  const char* chooser;  ///< the option that chooses the run, or nullptr (play)
  unsigned window, headless;
};
constexpr UsageRun kUsageRuns[] = {
    {nullptr, kWindowPlay, kHeadlessPlay}, {"--autoplay", kWindowAutoplay, kHeadlessAutoplay},
    {"--monkey", 0, kMonkeyRun},           {"--replay", kWindowReplay, kHeadlessReplay},
    {"--records", kRecordsRun, 0},         {"--check-scenes", kCheckRun, 0},
};

/// The options of the run `mode` besides its chooser and --headless, as "[--opt ARG]".
std::vector<std::string> optionsOf(unsigned mode, const char* chooser) {
  std::vector<std::string> out;
  for (const OptionSpec& o : kOptions) {
    const std::string_view name = o.name;
    if (!(o.modes & mode) || name == "--headless" || (chooser && name == chooser)) continue;
    out.push_back("[" + withArgument(o) + "]");
  }
  return out;
}

/// Words laid out from column `indent`, wrapped before column 80.
void wrapInto(std::string& out, const std::string& first, const std::vector<std::string>& words,
              std::size_t indent) {
  std::string line = first;
  for (const auto& w : words) {
    if (line.size() + 1 + w.size() > 79 && line.size() > indent) {
      out += line + "\n";
      line = std::string(indent, ' ') + w;
    } else {
      line += (line.size() > 0 && line.back() != ' ' ? " " : "") + w;
    }
  }
  out += line + "\n";
}

}  // namespace

bool Options::has(std::string_view name) const {
  return std::find(given.begin(), given.end(), name) != given.end();
}

std::span<const OptionSpec> optionTable() {
  return kOptions;
}

const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name || (o.alias && name == o.alias)) return &o;
  return nullptr;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* spec = findOption(args[i]);
    if (!spec) {
      error = "unknown option \"" + args[i] + "\"";
      return std::nullopt;
    }
    std::string value;
    if (spec->argument) {
      const bool optional = spec->argument[0] == '[';
      if (i + 1 < args.size() && !(optional && args[i + 1].starts_with("--"))) {
        value = args[++i];
        if (spec->path && value.empty()) {
          error = std::string(spec->name) + ": the path is empty";
          return std::nullopt;
        }
      } else if (!optional) {
        error = std::string(spec->name) + " needs a value";
        return std::nullopt;
      }
    }
    if (!spec->set(o, value, error)) return std::nullopt;
    if (!o.has(spec->name)) o.given.emplace_back(spec->name);
  }
  return o;
}

std::string usage() {
  std::string out;
  const auto line = [&](const std::string& lead, const std::vector<std::string>& words) {
    const std::string start = (out.empty() ? "usage: quarry " : "       quarry ") + lead;
    wrapInto(out, start, words, 14);
  };
  for (const UsageRun& r : kUsageRuns) {
    const std::string chooser =
        r.chooser ? withArgument(*findOption(r.chooser)) + " " : std::string();
    const auto window = optionsOf(r.window, r.chooser);
    const auto headless = optionsOf(r.headless, r.chooser);
    if (r.window && r.headless && window == headless) {
      line("[--headless] " + chooser, window);
    } else {
      if (r.window) line(chooser, window);
      if (r.headless) line("--headless " + chooser, headless);
    }
  }
  out += "       quarry --help | --version\n";
  return out;
}

std::string helpText() {
  std::string out = usage() +
                    "\n"
                    "Drive and work a chain of mining machines through the levels of a campaign.\n"
                    "Without options the game opens its window on the main menu.\n"
                    "\n";
  constexpr std::size_t kColumn = 22;
  for (const OptionSpec& o : kOptions) {
    std::string lead = "  ";
    if (o.alias) lead += std::string(o.alias) + ", ";
    lead += withArgument(o);
    lead +=
        lead.size() + 2 > kColumn ? std::string(2, ' ') : std::string(kColumn - lead.size(), ' ');
    std::string_view help = o.help;
    for (bool first = true; !help.empty(); first = false) {
      const auto nl = help.find('\n');
      out += (first ? lead : std::string(kColumn, ' ')) + std::string(help.substr(0, nl)) + "\n";
      help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
    }
  }
  return out;
}

std::string versionText() {
  return std::string("quarry ") + QUARRY_VERSION +
         "\nCopyright (c) The Quarry developers. The program is under the MIT licence, the "
         "game's data under CC BY 4.0.\n";
}

}  // namespace quarry::app
