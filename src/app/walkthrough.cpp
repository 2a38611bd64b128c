#include "app/walkthrough.h"

#include <cmath>
#include <set>

namespace quarry::app {

namespace {

using nlohmann::json;

/// The keys each step may have, besides "do".
const std::map<std::string, std::set<std::string>, std::less<>>& stepKeys() {
  static const std::map<std::string, std::set<std::string>, std::less<>> keys = {
      {"ok", {}},
      {"wait", {"seconds"}},
      {"click", {"button"}},
      {"slider", {"slider", "value"}},
      {"let_go", {"slider"}},
      {"hold", {"button", "until", "timeout"}},
      {"drive", {"path", "until", "reverse", "speed", "timeout"}},
  };
  return keys;
}

bool finiteIn(const json& v, double lo, double hi) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d >= lo && d <= hi;
}

/// A condition of "until": "" when fine, else what is wrong with it.
std::string checkCondition(const std::string& c, bool driving) {
  if (c == "complete" || c == "handover" || (driving && c == "arrive")) return {};
  if (c.starts_with("active:") || c.starts_with("inactive:"))
    return c.substr(c.find(':') + 1).empty() ? "names no object after ':'" : "";
  if (c.starts_with("seconds:")) {
    const std::string n = c.substr(8);
    char* end = nullptr;
    const double d = std::strtod(n.c_str(), &end);
    if (n.empty() || end != n.c_str() + n.size() || !std::isfinite(d) || d < 0 ||
        d > kMaxStepSeconds)
      return "\"seconds:\" needs a number of seconds 0.." + std::to_string(int(kMaxStepSeconds));
    return {};
  }
  return std::string("is not one of ") + (driving ? "\"arrive\", " : "") +
         "\"complete\", \"handover\", \"seconds:S\", \"active:PATH\", \"inactive:PATH\"";
}

bool checkSteps(const json& steps, const std::string& where, std::string& error) {
  if (!steps.is_array()) {
    error = where + ": expected an array of steps, found " + steps.type_name();
    return false;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const json& step = steps[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    auto fail = [&](const std::string& what) {
      error = at + ": " + what;
      return false;
    };
    if (!step.is_object())
      return fail(std::string("expected a step object, found ") + step.type_name());
    const auto doIt = step.find("do");
    if (doIt == step.end() || !doIt->is_string())
      return fail("expected \"do\": one of ok, wait, click, slider, let_go, hold, drive");
    const std::string what = doIt->get<std::string>();
    const auto kind = stepKeys().find(what);
    if (kind == stepKeys().end())
      return fail("unknown step \"" + what + "\" (ok, wait, click, slider, let_go, hold, drive)");
    for (const auto& [key, value] : step.items())
      if (key != "do" && !kind->second.count(key))
        return fail("\"" + key + "\" does not go with a " + what + " step");

    auto need = [&](const char* key) -> const json* {
      const auto it = step.find(key);
      return it == step.end() ? nullptr : &*it;
    };
    auto pathKey = [&](const char* key, bool required) {
      const json* v = need(key);
      if (!v) return !required || fail(std::string("expected \"") + key + "\": an object's path");
      if (!v->is_string() || v->get<std::string>().empty())
        return fail(std::string("\"") + key + "\" must be an object's path");
      return true;
    };
    auto seconds = [&](const char* key, bool required, double lo) {
      const json* v = need(key);
      if (!v) return !required || fail(std::string("expected \"") + key + "\": seconds");
      if (!finiteIn(*v, lo, kMaxStepSeconds))
        return fail(std::string("\"") + key + "\" must be a number of seconds " +
                    (lo > 0 ? "above 0" : "0") + ".." + std::to_string(int(kMaxStepSeconds)));
      return true;
    };
    auto until = [&](bool required, bool driving) {
      const json* v = need("until");
      if (!v) return !required || fail("expected \"until\": a condition");
      if (!v->is_string()) return fail("\"until\" must be a condition text");
      const std::string problem = checkCondition(v->get<std::string>(), driving);
      return problem.empty() || fail("\"until\": \"" + v->get<std::string>() + "\" " + problem);
    };

    if (what == "wait" && !seconds("seconds", true, 0.0)) return false;
    if (what == "click" && !pathKey("button", true)) return false;
    if (what == "slider" || what == "let_go") {
      if (!pathKey("slider", true)) return false;
      const json* v = need("value");
      if (what == "slider" && (!v || !finiteIn(*v, 0.0, 1.0)))
        return fail("expected \"value\": a slider position 0..1");
    }
    if (what == "hold" &&
        (!pathKey("button", true) || !until(true, false) || !seconds("timeout", false, 1e-9)))
      return false;
    if (what == "drive") {
      const json* path = need("path");
      if (!path || !path->is_array() || path->empty())
        return fail("expected \"path\": a list of [x, z] points");
      for (std::size_t k = 0; k < path->size(); ++k) {
        const json& p = (*path)[k];
        if (!p.is_array() || p.size() != 2 || !finiteIn(p[0], -1e6, 1e6) ||
            !finiteIn(p[1], -1e6, 1e6))
          return fail("\"path\"[" + std::to_string(k) + "] must be [x, z]: two numbers");
      }
      if (const json* r = need("reverse"); r && !r->is_boolean())
        return fail("\"reverse\" must be true or false");
      if (const json* s = need("speed"); s && !finiteIn(*s, 1e-3, 100.0))
        return fail("\"speed\" must be a speed above 0 up to 100 m/s");
      if (!until(false, true) || !seconds("timeout", false, 1e-9)) return false;
    }
  }
  return true;
}

}  // namespace

bool checkWalkthrough(const json& walk, const std::string& where, std::string& error) {
  if (walk.is_object()) {
    for (const auto& [key, value] : walk.items())
      if (key != "first" && key != "replay") {
        error = where + ": \"" + key + "\" is not \"first\" or \"replay\"";
        return false;
      }
    if (!walk.contains("first") || !walk.contains("replay")) {
      error = where + ": expected both \"first\" and \"replay\" steps";
      return false;
    }
    return checkSteps(walk["first"], where + ".first", error) &&
           checkSteps(walk["replay"], where + ".replay", error);
  }
  return checkSteps(walk, where, error);
}

std::optional<json> readWalkthrough(const std::string& text, const std::string& where,
                                    std::string& error) {
  const json file = json::parse(text, nullptr, false);
  if (file.is_discarded()) {
    error = where + ": not JSON";
    return std::nullopt;
  }
  if (!file.is_object() || !file.contains("walkthrough")) {
    error = where + ": no walkthrough in the level file";
    return std::nullopt;
  }
  json walk = file["walkthrough"];
  if (!checkWalkthrough(walk, where + ": walkthrough", error)) return std::nullopt;
  return walk;
}

}  // namespace quarry::app
