// SPDX-License-Identifier: MIT
#include "runtime/core/scheduler.h"

#include <algorithm>

#include "runtime/core/handles.h"

namespace quarry {

// Allocated one by one, so a reference stays good when sequences_ grows during a resume. Not alive
// but still running is the state of a sequence that was stopped from within its own run.
struct Scheduler::SequenceEntry {
  Handle owner;
  const SceneObject* ownerObject = nullptr;
  std::coroutine_handle<Sequence::promise_type> handle;
  std::uint64_t id = 0;
  std::string name;
  bool alive = true;
  bool running = false;
  // The wait it is in, and the clocks when it began.
  WaitRequest wait;
  std::uint64_t waitOrder = 0;
  std::int64_t waitFrame = 0;
  TimeUnits waitGameTime = 0;
  TimeUnits waitUnscaledTime = 0;
  std::int64_t waitPhysicsSteps = 0;
};

struct Scheduler::CallEntry {
  Handle owner;
  const SceneObject* ownerObject = nullptr;
  const OperationDesc* op = nullptr;
  TimeUnits due = 0;
  TimeUnits period = 0;
  std::uint64_t order = 0;
  bool alive = true;
};

Scheduler::Scheduler(const Clocks& clocks) : clocks_(clocks) {}

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  for (auto& e : sequences_)
    if (e->handle) e->handle.destroy();
  sequences_.clear();
  calls_.clear();
}

// --- Sequences -------------------------------------------------------------------------

SequenceId Scheduler::start(Handle owner, const SceneObject* ownerObject, Sequence s,
                            std::string_view name) {
  auto entry = std::make_unique<SequenceEntry>();
  entry->owner = owner;
  entry->ownerObject = ownerObject;
  entry->handle = s.release();
  entry->id = nextSequenceId_++;
  entry->name = std::string(name);
  SequenceEntry& e = *entry;
  sequences_.push_back(std::move(entry));
  // Runs only after the entry is listed, so code in the first stretch can already stop the
  // sequence by name.
  resume(e);
  return {e.id};
}

void Scheduler::end(SequenceEntry& e) {
  e.alive = false;
  // A running sequence is freed when it next suspends (resume sees it dead).
  if (!e.running && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void Scheduler::resume(SequenceEntry& e) {
  // While this is set, end() leaves the frame alone, since destroying a coroutine that is not
  // suspended is undefined.
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (!e.alive || e.handle.done()) {
    e.alive = false;
    e.handle.destroy();
    e.handle = {};
    return;
  }
  noteWait(e);
}

void Scheduler::noteWait(SequenceEntry& e) {
  e.wait = e.handle.promise().wait;
  e.waitOrder = ++waitCounter_;
  e.waitFrame = clocks_.frame;
  e.waitGameTime = clocks_.gameTime;
  e.waitUnscaledTime = clocks_.unscaledTime;
  e.waitPhysicsSteps = clocks_.physicsSteps();
}

void Scheduler::stop(Handle owner, std::string_view name) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner && e->name == name) {
      end(*e);
      return;
    }
}

void Scheduler::stop(Handle owner, SequenceId id) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner && e->id == id.value) end(*e);
}

void Scheduler::stopAll(Handle owner) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner) end(*e);
}

void Scheduler::stopOwnedBy(const std::unordered_set<const SceneObject*>& objects) {
  for (auto& e : sequences_)
    if (e->alive && objects.count(e->ownerObject)) end(*e);
}

int Scheduler::liveSequences() const {
  int n = 0;
  for (const auto& e : sequences_) n += e->alive ? 1 : 0;
  return n;
}

void Scheduler::compact() {
  // A dead entry that is still running stays, because its resume call has yet to read it.
  std::erase_if(sequences_, [](const auto& e) { return !e->alive && !e->running; });
}

void Scheduler::resumeInOrder(std::vector<SequenceEntry*>& due) {
  std::sort(due.begin(), due.end(), [](const SequenceEntry* a, const SequenceEntry* b) {
    return a->waitOrder < b->waitOrder;
  });
  // Each entry is checked again at its turn, because one resumed earlier in the loop may have
  // stopped it.
  for (SequenceEntry* e : due)
    if (e->alive && !e->running) resume(*e);
}

void Scheduler::resumeDue() {
  std::vector<SequenceEntry*> due;
  for (auto& e : sequences_) {
    // A wait that began in this frame is met in a later one at the earliest.
    if (!e->alive || e->running || e->waitFrame >= clocks_.frame) continue;
    switch (e->wait.kind) {
      case WaitKind::NextFrame:
        due.push_back(e.get());
        break;
      case WaitKind::Scaled:
        // A wait of 50 begun at game time 100 is met in the first later frame at 150 or beyond; at
        // time scale 0 that clock stands still and the wait goes on.
        if (clocks_.gameTime >= e->waitGameTime + e->wait.duration) due.push_back(e.get());
        break;
      case WaitKind::Unscaled:
        if (clocks_.unscaledTime >= e->waitUnscaledTime + e->wait.duration) due.push_back(e.get());
        break;
      case WaitKind::PhysicsStep:
        break;
    }
  }
  resumeInOrder(due);
  compact();
}

void Scheduler::resumeAfterPhysicsStep() {
  // A sequence that waits for another step while being resumed here records the current count, so
  // the same step cannot resume it twice.
  const std::int64_t steps = clocks_.physicsSteps();
  std::vector<SequenceEntry*> due;
  for (auto& e : sequences_)
    if (e->alive && !e->running && e->wait.kind == WaitKind::PhysicsStep &&
        e->waitPhysicsSteps < steps)
      due.push_back(e.get());
  resumeInOrder(due);
}

// --- Delayed calls ---------------------------------------------------------------------

void Scheduler::callLater(Handle owner, const SceneObject* ownerObject, const OperationDesc& op,
                          TimeUnits delay, TimeUnits period) {
  auto e = std::make_unique<CallEntry>();
  e->owner = owner;
  e->ownerObject = ownerObject;
  e->op = &op;
  // A negative delay counts as none, and a call added while runDueCalls is running waits for the
  // next pass, as its list is already gathered.
  e->due = clocks_.gameTime + std::max<TimeUnits>(0, delay);
  e->period = std::max<TimeUnits>(0, period);
  e->order = ++callCounter_;
  calls_.push_back(std::move(e));
}

void Scheduler::cancel(Handle owner, std::string_view op) {
  for (auto& c : calls_)
    if (c->alive && c->owner == owner && (op.empty() || c->op->name == op)) c->alive = false;
}

void Scheduler::cancelOwnedBy(const std::unordered_set<const SceneObject*>& objects) {
  for (auto& c : calls_)
    if (c->alive && objects.count(c->ownerObject)) c->alive = false;
}

bool Scheduler::pending(Handle owner, std::string_view op) const {
  for (const auto& c : calls_)
    if (c->alive && c->owner == owner && (op.empty() || c->op->name == op)) return true;
  return false;
}

void Scheduler::runDueCalls() {
  const TimeUnits now = clocks_.gameTime;
  std::vector<CallEntry*> due;
  for (auto& c : calls_)
    if (c->alive && c->due <= now) due.push_back(c.get());
  std::sort(due.begin(), due.end(), [](const CallEntry* a, const CallEntry* b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (CallEntry* c : due) {
    if (!c->alive) continue;
    auto* comp = static_cast<Component*>(handles::resolve(c->owner));
    if (!comp) {
      c->alive = false;
      continue;
    }
    // A repeating call that fell several periods behind runs once and catches up.
    if (c->period > 0) {
      while (c->due <= now) c->due += c->period;
    } else {
      c->alive = false;
    }
    // Called after the entry is updated, so the operation can cancel itself or ask whether it is
    // pending. With due 10, period 20 and now 75, it runs once here and is next due at 90.
    c->op->call(*comp, {});
  }
  dropDeadCalls();
}

void Scheduler::dropDeadCalls() {
  std::erase_if(calls_, [](const auto& c) { return !c->alive; });
}

}  // namespace quarry
