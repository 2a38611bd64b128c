// SPDX-License-Identifier: MIT
#pragma once
// The headless run: play on the fixed clock without a window, from the main menu or a
// level (--frames N), or the autopilot's campaign (--autoplay).

#include "app/run_plan.h"

namespace quarry::app {

/// Runs the plan's play or autoplay headless; the exit code.
int runHeadless(const RunPlan& plan);

}  // namespace quarry::app
