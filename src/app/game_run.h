#pragma once
// One run of the game as the command line chose it.

#include "app/command_line.h"

namespace quarry::app {

/// Runs the game (headless or windowed) and returns the exit code.
int runGame(const Options& options);

}  // namespace quarry::app
