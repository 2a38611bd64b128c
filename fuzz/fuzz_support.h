// SPDX-License-Identifier: MIT
#pragma once
// What every fuzz target shares: a quiet world for the log lines that readers write, and
// the input as text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/world.h"

namespace quarry::fuzz {

/// The run's world, made once: readers report through its log (kept quiet).
inline World& world() {
  static World* w = [] {
    World::Options o;
    o.quietLog = true;
    return new World(o);  // never freed: libFuzzer ends the process without unwinding
  }();
  return *w;
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace quarry::fuzz
