// SPDX-License-Identifier: MIT
#pragma once
// The windowed run: the real-clock game loop, screenshots and scripted input for tests.

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/inject_script.h"

namespace quarry {
class World;
}

namespace quarry::app {

/// Sets up a new world (physics, settings, scenes); false with a message in `error`.
using PrepareWorld = std::function<bool(World&, std::string& error)>;

/// Opens the window over a world set up by `prepare` and runs it: interactive on the
/// real clock; with --screenshot or --inject on the fixed clock.
int runWindowed(const Options& options, const PrepareWorld& prepare);

}  // namespace quarry::app
