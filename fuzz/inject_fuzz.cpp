// SPDX-License-Identifier: MIT
// An inject script on any text: steps in frame order, or refused with one message naming
// the file and line.

#include <cstdlib>

#include "app/inject_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  std::vector<quarry::app::InjectStep> steps;
  std::string error;
  if (!quarry::app::parseInjectScript(quarry::fuzz::text(data, size), "inject.txt", steps, error)) {
    if (error.rfind("inject.txt:", 0) != 0) std::abort();
    return 0;
  }
  for (std::size_t i = 1; i < steps.size(); ++i)
    if (steps[i].frame < steps[i - 1].frame) std::abort();
  return 0;
}
