// SPDX-License-Identifier: MIT
#pragma once
// The windowed run: the real-clock game loop, screenshots and scripted input for tests.

#include "app/run_plan.h"

namespace quarry::app {

/// Opens the window over a world set up as the plan says and runs it: interactive on the
/// real clock; the autopilot, a replay, --screenshot and --inject on the fixed clock.
int runWindowed(const RunPlan& plan);

}  // namespace quarry::app
