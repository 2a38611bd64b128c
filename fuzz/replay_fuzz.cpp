// SPDX-License-Identifier: MIT
// A replay file on any bytes, signed as the recorder signs a file (its checksum catches
// accidents, not forgery, so the reader has to hold on its own): read, or refused with a
// reason, never thrown, never bigger in memory than what its bytes say; what reads is
// written again and reads back the same, and its first ten seconds play into a world.

#include <cstdlib>

#include "app/replay_run.h"
#include "fuzz_support.h"
#include "runtime/core/digest.h"
#include "runtime/replay/input_recorder.h"
#include "runtime/ui/ui_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarry;
  // Everything before the checksum line, signed here.
  std::string bytes = fuzz::text(data, size);
  bytes += "\nchecksum " + Digest().add(bytes).hex() + "\n";
  std::string error;
  const auto rec = app::readReplay(bytes, error);
  if (!rec) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // Written again it reads back the same (its body may pack tighter: a run split in two, a
  // frame time "changed" by nothing, are written once).
  const std::string bytesAgain = replay::encode(*rec);
  const auto again = replay::decode(bytesAgain, error);
  if (!again || again->runs != rec->runs) std::abort();
  nlohmann::json before = rec->header, after = again->header;
  before.erase("body");
  after.erase("body");
  if (before != after || replay::encode(*again) != bytesAgain) std::abort();

  // Played from its start: the recorded store and ad settings, the frames through the
  // input path (raw frame times, axes, keys, pointer events, answers to ads).
  World::Options o;
  o.quietLog = true;
  World world(o);
  UiSystem::current();
  if (!replay::applyStart(world, rec->header, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  replay::Player player(world, rec->runs);
  for (int i = 0; i < 600 && !player.finished(); ++i) world.tick();
  return 0;
}
