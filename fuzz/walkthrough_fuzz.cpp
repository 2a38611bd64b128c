// SPDX-License-Identifier: MIT
// A level file's walkthrough on any text: read whole into steps, or refused with one message.

#include <cstdlib>

#include "app/walkthrough.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  std::string error;
  if (!quarry::app::readWalkthrough(quarry::fuzz::text(data, size), "level.json", error) &&
      error.empty())
    std::abort();
  return 0;
}
