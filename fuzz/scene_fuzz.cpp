// SPDX-License-Identifier: MIT
// The scene reader on any text: a scene file is read, checked and linked (templates from the
// game's assets), or refused with one LoadError. Anything else that escapes is a fault.

#include "fuzz_support.h"
#include "runtime/scene_io/assets.h"
#include "runtime/scene_io/load_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  quarry::Assets assets;
  assets.open(QUARRY_SOURCE_DIR "/assets");
  try {
    assets.sceneFromText("scenes/fuzz.json", quarry::fuzz::text(data, size));
  } catch (const quarry::scene_io::LoadError&) {
  }
  return 0;
}
