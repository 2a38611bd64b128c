// SPDX-License-Identifier: MIT
#include "level/scene_guards.h"

#include <set>
#include <utility>

namespace quarry::guard {

namespace {
/// (object creation number, line) pairs reported in this run.
std::set<std::pair<std::uint64_t, std::string>> gReported;
}  // namespace

QUARRY_STATIC_RESET(SceneGuards) {
  gReported.clear();
}

void errorOnce(const Component& owner, std::string_view line) {
  if (gReported.emplace(owner.object().creationNumber(), std::string(line)).second)
    log::error(line);
}

}  // namespace quarry::guard
