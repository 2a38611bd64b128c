// SPDX-License-Identifier: MIT
#pragma once
// Drilling rocks and cutting large stones with the tool that the drill button drives.
//
//   Drilling    on the working tool (drill bit or blade): spins it, sounds, throws debris
//   Stone       on a rock to drill: a tool tagged "Drill" or "Drill2" in its trigger
//               volume, with the button held, fills the drill bar; a full bar is a hole
//   BreakStone  on a large stone to cut: the same with a tool tagged "Blade" or "Drill"
//
// They share only static flags: the button state Drilling::isDrilling, and the contact
// flags isTriggered of Stone and of BreakStone, which decide whether debris flies.

#include "platform/engine.h"

namespace quarry {

class Drilling : public Component {
  QUARRY_COMPONENT(Drilling)
 public:
  /// True from the drill button's press to its release; shared by every tool and kept
  /// across levels.
  static bool isDrilling;

  /// The debris effect thrown at the tool; it removes itself (set in the scene).
  const Template* particles = nullptr;
  /// The tool's spin per frame, degrees about its own axes (set in the scene).
  int x = 0, y = 0, z = 0;

  /// While the button is held: spin, one-shot of the tool's sound, debris when in contact.
  void onFrame() override;

  /// Press of the drill button.
  void DrillDown();
  /// Release of the drill button.
  void DrillUp();
};

class Stone : public Component {
  QUARRY_COMPONENT(Stone)
 public:
  /// The material the drilling brings out; shown and enlarged while drilled (set in the scene).
  Ref<Transform> stoneMaterial;
  /// The drill progress bar, fill 0..1 (set in the scene; rocks may share one).
  Ref<Image> drillFill;
  /// A drill is in some rock's trigger volume; cleared when any collider leaves any
  /// rock and when a hole is finished.
  static bool isTriggered;
  /// The reveal view shown after a "Drill2" hole (set in the scene).
  Ref<SceneObject> cam;
  /// Shown together with `cam` (set in the scene).
  Ref<SceneObject> imageobj;

  /// Clears HoleCount.
  void onStarted() override;
  /// A debug line with HoleCount.
  void onFrame() override;
  /// Drilling progress while a "Drill" or "Drill2" tool stays in the rock.
  void onTriggerStay(Collider& other) override;
  void onTriggerLeave(Collider& other) override;

  /// Called by name 10 s after a "Drill2" hole: completes the level.
  void dia_Complete1();

 private:
  /// Steps shared by both drill tags; true when this physics step finished the bar.
  bool drillStep();
  /// The hole that completes a "Drill" task: 2 s later the level, then the rock.
  Sequence dia_Complete();
};

class BreakStone : public Component {
  QUARRY_COMPONENT(BreakStone)
 public:
  /// The broken pieces, shown when the stone has been cut (set in the scene).
  Ref<Transform> StoneMeshes;
  /// The cutting progress bar (set in the scene).
  Ref<Image> bladeFill;
  /// A blade or drill is in some large stone's trigger volume; cleared as Stone's is.
  static bool isTriggered;

  /// Clears BigStone.
  void onStarted() override;
  /// Cutting progress while a "Blade" or "Drill" tool stays in the stone.
  void onTriggerStay(Collider& other) override;
  void onTriggerLeave(Collider& other) override;
};

}  // namespace quarry
