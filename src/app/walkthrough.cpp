// SPDX-License-Identifier: MIT
#include "app/walkthrough.h"

#include <cmath>
#include <string_view>

#include "runtime/scene_io/load_error.h"
#include "runtime/scene_io/typed_doc.h"

namespace quarry::app {

namespace {

using scene_io::Doc;
using scene_io::itemPath;
using scene_io::JsonValue;
using scene_io::memberPath;

/// Each kind of step and the keys it takes ("do" included). A new kind goes here and in
/// readStep.
struct KindKeys {
  // The views point at string literals, which live as long as the program; do not fill them from
  // temporary strings.
  std::string_view name;
  Step::Kind kind;
  std::vector<std::string_view> keys;
};

// Built once, on the first call. The order here is the order in which error messages list the
// kinds and keys.
const std::vector<KindKeys>& kinds() {
  static const std::vector<KindKeys> k = {
      {"ok", Step::Kind::Ok, {"do"}},
      {"wait", Step::Kind::Wait, {"do", "seconds"}},
      {"click", Step::Kind::Click, {"do", "button"}},
      {"slider", Step::Kind::Slider, {"do", "slider", "value"}},
      {"let_go", Step::Kind::LetGo, {"do", "slider"}},
      {"hold", Step::Kind::Hold, {"do", "button", "until", "timeout"}},
      {"drive", Step::Kind::Drive, {"do", "path", "until", "reverse", "speed", "timeout"}},
  };
  return k;
}

// Joins names for a message: "do" and "seconds" become "do, seconds".
std::string listed(const std::vector<std::string_view>& names) {
  std::string out;
  for (auto n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// Holds references to the document and the walkthrough, so both must outlive it. Code after a
// refuse() relies on it not returning: step() goes on to dereference `doValue` and `kind`
// unchecked.
class StepReader {
 public:
  StepReader(const Doc& doc, Walkthrough& walk) : d_(doc), walk_(walk) {}

  std::vector<Step> steps(const JsonValue& list, const std::string& path) {
    d_.array(list, path, "an array of steps");
    std::vector<Step> out;
    for (std::size_t k = 0; k < list.items.size(); ++k)
      out.push_back(step(list.items[k], itemPath(path, k)));
    return out;
  }

 private:
  // The kind is settled first because the permitted keys depend on it, and unknown keys are
  // refused before any value is read. A misspelt optional key such as "timeuot" is thus an error
  // instead of a silent fall back to the default.
  Step step(const JsonValue& v, const std::string& path) {
    d_.object(v, path, "a step {\"do\": ...}");
    std::vector<std::string_view> names;
    for (const auto& k : kinds()) names.push_back(k.name);
    const JsonValue* doValue = v.get("do");
    if (!doValue) d_.refuse(v, path, "missing \"do\" (one of: " + listed(names) + ")");
    const std::string dp = memberPath(path, "do");
    const std::string what = d_.string(*doValue, dp);
    const KindKeys* kind = nullptr;
    for (const auto& k : kinds())
      if (k.name == what) kind = &k;
    if (!kind)
      d_.refuse(*doValue, dp,
                "unknown step \"" + what + "\" (expected one of: " + listed(names) + ")");
    for (const auto& [m, value] : v.members) {
      bool known = false;
      for (auto key : kind->keys) known = known || key == m.key;
      if (!known)
        scene_io::fail({d_.file(), m.keyPos, memberPath(path, m.key)},
                       "unknown key \"" + m.key + "\" of a " + what +
                           " step (expected one of: " + listed(kind->keys) + ")");
    }
    Step s;
    s.kind = kind->kind;
    s.name = what;
    const scene_io::Where at = d_.at(v, path);
    // Flattened to text now, so a step can be logged later without the parsed document.
    s.where = at.file + ":" + std::to_string(at.pos.line) + ":" + std::to_string(at.pos.column);
    switch (s.kind) {
      case Step::Kind::Ok:
        break;
      case Step::Kind::Wait:
        s.seconds = seconds(v, path, "seconds", false);
        break;
      case Step::Kind::Click:
        s.target = object(v, path, "button", NamedObject::Widget::Button);
        break;
      case Step::Kind::Slider: {
        s.target = object(v, path, "slider", NamedObject::Widget::Slider);
        const std::string vp = memberPath(path, "value");
        const JsonValue& value = d_.need(v, "value", path);
        const double x = d_.number(value, vp);
        // Both ends are allowed: 0 and 1 are valid positions.
        if (x < 0.0 || x > 1.0) d_.refuse(value, vp, "expected a slider position 0..1");
        s.value = static_cast<float>(x);
        break;
      }
      case Step::Kind::LetGo:
        s.target = object(v, path, "slider", NamedObject::Widget::Slider);
        break;
      case Step::Kind::Hold:
        s.target = object(v, path, "button", NamedObject::Widget::Button);
        s.until = until(d_.need(v, "until", path), memberPath(path, "until"), false);
        // Without the key, the default from Step stays in force. A timeout must be above 0,
        // whereas a wait of 0 seconds is accepted.
        if (v.get("timeout")) s.timeout = seconds(v, path, "timeout", true);
        break;
      case Step::Kind::Drive:
        s.path = points(d_.need(v, "path", path), memberPath(path, "path"));
        // When "until" is left out, the default Arrive remains, so a plain drive ends at its last
        // point.
        if (const JsonValue* u = v.get("until"))
          s.until = until(*u, memberPath(path, "until"), true);
        if (const JsonValue* r = v.get("reverse"))
          s.reverse = d_.boolean(*r, memberPath(path, "reverse"));
        if (const JsonValue* sp = v.get("speed")) {
          const double x = d_.number(*sp, memberPath(path, "speed"));
          // Written as !(x > 0) so that a NaN would be refused too; 0 is out and 100 is in.
          if (!(x > 0.0) || x > 100.0)
            d_.refuse(*sp, memberPath(path, "speed"), "expected a speed above 0 up to 100 m/s");
          s.speed = static_cast<float>(x);
        }
        if (v.get("timeout")) s.timeout = seconds(v, path, "timeout", true);
        break;
    }
    return s;
  }

  // Reads a required duration; callers with an optional key test for it first. `above0` excludes
  // zero, and the upper limit itself is accepted, so 3600 passes and 3600.5 does not.
  double seconds(const JsonValue& step, const std::string& path, const char* key, bool above0) {
    const std::string kp = memberPath(path, key);
    const JsonValue& v = d_.need(step, key, path);
    const double x = d_.number(v, kp);
    if (x < 0.0 || (above0 && x == 0.0) || x > kMaxStepSeconds)
      d_.refuse(v, kp,
                std::string("expected seconds ") + (above0 ? "above 0" : "0") + " up to " +
                    std::to_string(static_cast<int>(kMaxStepSeconds)));
    return x;
  }

  std::string object(const JsonValue& step, const std::string& path, const char* key,
                     NamedObject::Widget widget) {
    const std::string kp = memberPath(path, key);
    const JsonValue& v = d_.need(step, key, path);
    std::string p = d_.nonEmpty(v, kp);
    // Recorded with the widget kind and position, so that a later check against the scene can
    // point at the place in the file that names the object. This function cannot tell whether the
    // object exists.
    walk_.objects.push_back({p, widget, d_.at(v, kp)});
    return p;
  }

  // Parses a condition string. `driving` admits "arrive", which has no meaning for a held button;
  // in a hold step it falls through to the refusal at the end.
  Until until(const JsonValue& v, const std::string& path, bool driving) {
    const std::string c = d_.string(v, path);
    Until u;
    auto named = [&](Until::Kind kind, std::size_t prefix) {
      u.kind = kind;
      // `prefix` is the length of the tag with its colon, 7 for "active:" and 9 for "inactive:",
      // so "active:Gate/Door" leaves "Gate/Door". It has to change along with the tag.
      u.path = c.substr(prefix);
      if (u.path.empty()) d_.refuse(v, path, "\"" + c + "\" names no object after ':'");
      walk_.objects.push_back({u.path, NamedObject::Widget::Any, d_.at(v, path)});
      return u;
    };
    if (driving && c == "arrive") return u;
    if (c == "complete") return u.kind = Until::Kind::Complete, u;
    if (c == "handover") return u.kind = Until::Kind::Handover, u;
    if (c.starts_with("active:")) return named(Until::Kind::Active, 7);
    if (c.starts_with("inactive:")) return named(Until::Kind::Inactive, 9);
    if (c.starts_with("seconds:")) {
      const std::string n = c.substr(8);
      char* end = nullptr;
      const double x = std::strtod(n.c_str(), &end);
      // strtod stops quietly at the first character it cannot use and also accepts "inf" and
      // "nan". Requiring `end` at the end of the text refuses "2.5s", and isfinite refuses the
      // other two; "seconds:2.5" gives 2.5.
      if (n.empty() || end != n.c_str() + n.size() || !std::isfinite(x) || x < 0 ||
          x > kMaxStepSeconds)
        d_.refuse(v, path,
                  "\"" + c + "\": \"seconds:\" needs a number of seconds 0.." +
                      std::to_string(static_cast<int>(kMaxStepSeconds)));
      u.kind = Until::Kind::Seconds;
      u.seconds = x;
      return u;
    }
    // No return follows because refuse() throws; each accepted condition has returned above.
    d_.refuse(v, path,
              "\"" + c + "\" is not one of " + (driving ? "\"arrive\", " : "") +
                  "\"complete\", \"handover\", \"seconds:S\", \"active:PATH\", \"inactive:PATH\"");
  }

  // An empty list is refused, so a drive step has at least one point to head for.
  std::vector<Vec2> points(const JsonValue& v, const std::string& path) {
    if (!v.isArray() || v.items.empty()) d_.refuse(v, path, "expected a list of [x, z] points");
    std::vector<Vec2> out;
    for (std::size_t k = 0; k < v.items.size(); ++k) {
      const JsonValue& p = v.items[k];
      const std::string pp = itemPath(path, k);
      if (!p.isArray() || p.items.size() != 2) d_.refuse(p, pp, "expected [x, z]: two numbers");
      Vec2 xz{0.0f};
      for (std::size_t i = 0; i < 2; ++i) {
        const double c = d_.number(p.items[i], itemPath(pp, i));
        if (std::fabs(c) > 1e6)
          d_.refuse(p.items[i], itemPath(pp, i), "expected a coordinate within 1e6 m");
        // Index 0 takes x and index 1 takes the world's z, so the second component of the Vec2 is
        // z, not height.
        xz[static_cast<int>(i)] = static_cast<float>(c);
      }
      out.push_back(xz);
    }
    return out;
  }

  const Doc& d_;
  // Receives just the named objects; the caller assigns the steps to `first` or `replay`.
  Walkthrough& walk_;
};

}  // namespace

Walkthrough readWalkthrough(const std::string& file, const JsonValue& levelFile) {
  const Doc d(file);
  d.object(levelFile, "$", "a level file {\"root\", \"walkthrough\"}");
  const JsonValue* w = levelFile.get("walkthrough");
  if (!w)
    d.refuse(levelFile, "$", "no walkthrough in the level file (expected \"walkthrough\": [...])");
  const std::string path = "$.walkthrough";
  Walkthrough walk;
  StepReader r(d, walk);
  // Anything that is not an object goes to steps(), which also refuses values that are no array.
  if (!w->isObject()) {
    walk.first = r.steps(*w, path);
    return walk;
  }
  d.keys(*w, path, {"first", "replay"}, "a walkthrough of two ways");
  // Both are required, since Walkthrough::steps() would otherwise hand out an empty list for the
  // missing way.
  if (!w->get("first") || !w->get("replay"))
    d.refuse(*w, path, "expected both \"first\" and \"replay\" steps");
  walk.twoWays = true;
  walk.first = r.steps(*w->get("first"), memberPath(path, "first"));
  walk.replay = r.steps(*w->get("replay"), memberPath(path, "replay"));
  return walk;
}

std::optional<Walkthrough> readWalkthrough(const std::string& text, const std::string& file,
                                           std::string& error) {
  JsonValue doc;
  scene_io::JsonSyntaxError syntax;
  try {
    // A syntax error is rethrown as a LoadError, so broken JSON and a broken step reach the caller
    // by the same path and in the same form. Other exceptions pass through, and `error` is left
    // alone on success.
    if (!scene_io::parseJson(text, doc, syntax))
      scene_io::fail({file, syntax.pos, syntax.path}, syntax.what);
    return readWalkthrough(file, doc);
  } catch (const scene_io::LoadError& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace quarry::app
