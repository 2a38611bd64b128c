// SPDX-License-Identifier: MIT
#include "app/inject_script.h"

#include <sstream>
#include <stdexcept>

namespace quarry::app {

// Appends to `steps` without clearing it; after a failure the steps of earlier lines are still
// there. `error` is written only on failure.
bool parseInjectScript(const std::string& text, const std::string& file,
                       std::vector<InjectStep>& steps, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0, lastFrame = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Cut before splitting, so no argument can contain '#'; a comment-only line becomes blank and
    // is skipped, but still counted.
    if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::string frameWord, verb;
    if (!(words >> frameWord)) continue;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    InjectStep s;
    s.line = lineNo;
    try {
      std::size_t used = 0;
      s.frame = std::stoi(frameWord, &used);
      // stoi accepts a numeric prefix: "12x" gives 12 with `used` 2 of 3, refused here. The throw
      // joins stoi's own exceptions in one handler.
      if (used != frameWord.size() || s.frame < 0) throw std::invalid_argument("frame");
    } catch (const std::exception&) {
      return fail("\"" + frameWord + "\" is not a frame number");
    }
    // Equal frames pass, so several steps may share one.
    if (s.frame < lastFrame)
      return fail("frame " + frameWord + " comes before the previous step's");
    lastFrame = s.frame;
    if (!(words >> verb)) return fail("an action is missing after the frame number");
    if (verb == "click") {
      if (!(words >> s.x >> s.y)) return fail("click needs canvas coordinates X Y");
      s.action = InjectStep::Action::Click;
    } else if (verb == "click-on" || verb == "click-if" || verb == "wait-for" || verb == "key" ||
               verb == "press" || verb == "screenshot") {
      if (!(words >> s.argument)) return fail(verb + " needs an argument");
      s.action = verb == "click-on"   ? InjectStep::Action::ClickOn
                 : verb == "click-if" ? InjectStep::Action::ClickIf
                 : verb == "wait-for" ? InjectStep::Action::WaitFor
                 : verb == "key"      ? InjectStep::Action::Key
                 : verb == "press"    ? InjectStep::Action::Press
                                      : InjectStep::Action::Screenshot;
      // Only `key` names are checked here; a `press` name is stored as written.
      if (s.action == InjectStep::Action::Key && s.argument != "escape" && s.argument != "p" &&
          s.argument != "c")
        return fail("key \"" + s.argument + "\" is not one of escape, p, c");
    } else if (verb == "quit") {
      s.action = InjectStep::Action::Quit;
    } else {
      return fail("unknown action \"" + verb + "\"");
    }
    std::string extra;
    // Arguments are single words: "5 click-on Play Button" stores "Play", then fails on "Button".
    if (words >> extra) return fail("unexpected \"" + extra + "\" at the end of the line");
    steps.push_back(s);
  }
  return true;
}

}  // namespace quarry::app
