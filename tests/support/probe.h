// SPDX-License-Identifier: MIT
#pragma once
// Probe: a test component that records its hooks and runs optional actions in them.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry::test {

class Probe : public Component {
  QUARRY_COMPONENT(Probe)
 public:
  /// Shared journal of "<name>.<hook>" lines, cleared by tests.
  static std::vector<std::string>& journal();

  std::string label = "probe";
  int pings = 0;
  // Unset actions are skipped, since calling an empty std::function throws.
  std::function<void(Probe&)> created, started, frame, physics, late, destroyed;
  std::function<void(Probe&, Collider&)> enter, stay, leave;

  void onCreated() override {
    // Noted before the action runs, so lines the action causes come after this one.
    note("created");
    if (created) created(*this);
  }
  void onEnabled() override { note("enabled"); }
  void onDisabled() override { note("disabled"); }
  void onStarted() override {
    note("started");
    if (started) started(*this);
  }
  void onFrame() override {
    note("frame");
    if (frame) frame(*this);
  }
  void onPhysicsStep() override {
    note("physics");
    if (physics) physics(*this);
  }
  void onLateFrame() override {
    note("late");
    if (late) late(*this);
  }
  void onDestroyed() override {
    note("destroyed");
    if (destroyed) destroyed(*this);
  }
  void onTriggerEnter(Collider& c) override {
    note("enter");
    if (enter) enter(*this, c);
  }
  void onTriggerStay(Collider& c) override {
    note("stay");
    if (stay) stay(*this, c);
  }
  void onTriggerLeave(Collider& c) override {
    note("leave");
    if (leave) leave(*this, c);
  }

  void Ping() {
    ++pings;
    note("Ping");
  }
  // Adds no journal line: Ping() then PingWith(3) leaves `pings` at 4 and one line.
  void PingWith(int n) { pings += n; }

  // Sequence helpers exposed to tests.
  using Component::callLater;
  using Component::cancelCalls;
  using Component::isCallPending;
  using Component::startSequence;
  using Component::stopAllSequences;

 private:
  // The prefix is `label`, not the object's name; probes left at the default all write
  // "probe.frame".
  void note(const char* hook) { journal().push_back(label + "." + hook); }
};

}  // namespace quarry::test
