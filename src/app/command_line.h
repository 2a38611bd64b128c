// SPDX-License-Identifier: MIT
#pragma once
// The executable's command line: the flags read by the option table (option_table.h),
// resolved into a run plan (run_plan.h), and the run the plan names.

#include "app/run_plan.h"

namespace quarry::app {

/// Runs the run `plan` names (each has a file of its own); its exit code.
int runPlan(const RunPlan& plan);
/// Reads argv, makes the plan, runs it; the process exit code (2 for a bad command line,
/// with the usage).
int run(int argc, char** argv);

}  // namespace quarry::app
