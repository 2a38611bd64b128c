// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <iostream>

#include "app/check_scenes.h"
#include "app/headless_run.h"
#include "app/monkey.h"
#include "app/records_table.h"
#include "app/replay_run.h"
#include "app/window_run.h"
#include "runtime/core/printable.h"

namespace quarry::app {

int runPlan(const RunPlan& plan) {
  switch (plan.run) {
    case RunPlan::Run::Help:
      std::cout << helpText();
      return 0;
    case RunPlan::Run::Version:
      std::cout << versionText();
      return 0;
    case RunPlan::Run::CheckScenes:
      return checkScenes(plan.data);
    case RunPlan::Run::Records:
      return printRecords(plan, std::cout);
    case RunPlan::Run::Monkey:
      return runMonkey(plan, std::cout);
    case RunPlan::Run::Replay:
      return plan.window ? runWindowed(plan) : runHeadlessReplay(plan, std::cout);
    case RunPlan::Run::Play:
    case RunPlan::Run::Autoplay:
      return plan.window ? runWindowed(plan) : runHeadless(plan);
  }
  return 1;
}

int run(int argc, char** argv) {
  PlanError error;
  const auto plan = makePlan(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!plan) {
    std::cerr << "quarry: " << printableText(error.message) << "\n"
              << (error.usage ? usage() : std::string());
    return error.code;
  }
  return runPlan(*plan);
}

}  // namespace quarry::app
