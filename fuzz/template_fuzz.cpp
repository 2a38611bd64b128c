// SPDX-License-Identifier: MIT
// The template reader on any text: a template (a machine, a level) is read, checked and
// made ready to build, or refused with one LoadError. Anything else that escapes is a fault.

#include "fuzz_support.h"
#include "runtime/scene_io/assets.h"
#include "runtime/scene_io/load_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  quarry::Assets assets;
  assets.open(QUARRY_SOURCE_DIR "/assets");
  try {
    assets.addTemplateText("templates/fuzz", quarry::fuzz::text(data, size));
    assets.templ("templates/fuzz");
  } catch (const quarry::scene_io::LoadError&) {
  }
  return 0;
}
