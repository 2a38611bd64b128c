// SPDX-License-Identifier: MIT
#include "runtime/core/handles.h"

#include <vector>

namespace quarry {
namespace {

struct Slot {
  void* target = nullptr;
  std::uint32_t generation = 0;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never handed out
  std::vector<std::uint32_t> free;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Handle handles::acquire(void* target) {
  Table& t = table();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  Slot& s = t.slots[index];
  s.target = target;
  // The generation rises on each reuse: if {5, 1} is released and slot 5 is handed out as {5, 2},
  // resolve turns down the old handle.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  return {index, s.generation};
}

void handles::release(Handle h) {
  Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return;
  Slot& s = t.slots[h.index];
  // A stale or repeated release stops here, so no index enters the free list twice.
  if (s.generation != h.generation || !s.target) return;
  s.target = nullptr;
  t.free.push_back(h.index);
}

void* handles::resolve(Handle h) {
  const Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.target : nullptr;
}

void* detail::resolveHandle(Handle h) {
  return handles::resolve(h);
}

}  // namespace quarry
