#pragma once
// The windowed run: the real-clock game loop, screenshots and scripted input for tests.

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace quarry {
class World;
}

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

/// Sets up a new world (physics, settings, scenes); false with a message in `error`.
using PrepareWorld = std::function<bool(World&, std::string& error)>;

/// Opens the window over a world set up by `prepare` and runs it: interactive on the
/// real clock; with --screenshot or --inject on the fixed clock.
int runWindowed(const Options& options, const PrepareWorld& prepare);

}  // namespace quarry::app
