// SPDX-License-Identifier: MIT
#pragma once
// Input scripts (`--inject FILE`): the steps a windowed run plays at given frames.

#include <string>
#include <vector>

namespace quarry::app {

/// One step of an input script (`--inject FILE`): at a frame, an action.
struct InjectStep {
  enum class Action { Click, ClickOn, ClickIf, WaitFor, Key, Press, Screenshot, Quit };
  int frame = 0;
  Action action = Action::Click;
  float x = 0, y = 0;    ///< canvas pixels for Click
  std::string argument;  ///< object name, key name or file
  int line = 0;
};

/// Parses a script: one step a line, "FRAME click X Y" (canvas pixels), "FRAME click-on
/// NAME" (waits for the widget, then clicks its centre; "Row5/Key" names the "Key" under
/// "Row5"), "FRAME click-if NAME" (clicks it
/// only if it is shown now), "FRAME wait-for NAME", "FRAME key escape|p|c", "FRAME press
/// KEY" (a key pressed and released through the window's events, by its SDL name: "K",
/// "Space", "Escape"), "FRAME screenshot FILE", "FRAME quit"; '#' starts a comment. Clicks and
/// waits also hold while a full-screen ad is up. Waiting shifts the later steps. Frames must not go
/// backwards. On a bad line: false, `error` names the file and line.
bool parseInjectScript(const std::string& text, const std::string& file,
                       std::vector<InjectStep>& steps, std::string& error);

}  // namespace quarry::app
