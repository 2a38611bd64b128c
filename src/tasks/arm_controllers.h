// SPDX-License-Identifier: MIT
#pragma once
// The machines' arm controllers: each binds one slider of a machine panel to one
// animation state of the moving part's animator. The slider's position is the position
// within the clip, and the slider creeps forward by itself every frame, so a part left
// alone plays on to the end of its clip at the clip's own speed and holds there.
//
// The seven controllers share ArmController; each is its own component type that only
// names its state (and the claw also clears the stone counter when it starts).

#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace quarry {

/// The shared behaviour. Sits on the moving part, the object that has the animator.
class ArmController : public Component {
 public:
  /// Takes the animator and the clip length of layer 0, and works out the creep.
  void onStarted() override;
  /// Poses the part at the slider's position, then moves the slider on by `timer`.
  void onFrame() override;

  /// The animation state this controller plays.
  std::string_view stateName() const { return stateName_; }

 protected:
  explicit ArmController(std::string_view stateName) : stateName_(stateName) {}

  /// The description every member shares: the slider is the one scene-set field.
  template <class C>
  static void describeArm(Describer<C>& d) {
    d.field("slider", static_cast<Ref<Slider> C::*>(&ArmController::slider));
  }

 private:
  /// The animator on the controller's own object, taken when started.
  Ref<Animator> anim;

 public:
  /// The on-screen slider that drives this part (set in the scene).
  Ref<Slider> slider;

 private:
  /// The same animator, taken again; only read for its clip information when started.
  Ref<Animator> m_Animator;
  /// The clips layer 0 played when the controller started.
  std::vector<AnimationClipInfo> m_CurrentClipInfo;
  /// Seconds; the length of the first of those clips (0 when there was none).
  float m_CurrentClipLength = 0.0f;
  /// Normalized slider units per frame: (1 / clip length) / 60; 0 when there is no clip.
  float timer = 0.0f;

  std::string_view stateName_;
};

/// Dumper truck, base: plays "DumperBase".
class DumpBaseController : public ArmController {
  QUARRY_COMPONENT(DumpBaseController)
 public:
  DumpBaseController() : ArmController("DumperBase") {}
};

/// Dumper truck, main body: plays "DumperMain".
class DumpMainController : public ArmController {
  QUARRY_COMPONENT(DumpMainController)
 public:
  DumpMainController() : ArmController("DumperMain") {}
};

/// Excavator, drill: plays "Driller".
class ExcavDrillerController : public ArmController {
  QUARRY_COMPONENT(ExcavDrillerController)
 public:
  ExcavDrillerController() : ArmController("Driller") {}
};

/// Excavator, main arm: plays "ExcavMain". (The name is the scenes' own spelling.)
class ExcavMainContoller : public ArmController {
  QUARRY_COMPONENT(ExcavMainContoller)
 public:
  ExcavMainContoller() : ArmController("ExcavMain") {}
};

/// Excavator, claw: plays "Panja"; when started it first sets StoneCount to 0.
class ExcavPanjaController : public ArmController {
  QUARRY_COMPONENT(ExcavPanjaController)
 public:
  ExcavPanjaController() : ArmController("Panja") {}
  void onStarted() override;
};

/// Wheel loader, base arm: plays "Base".
class RadLoaderBaseController : public ArmController {
  QUARRY_COMPONENT(RadLoaderBaseController)
 public:
  RadLoaderBaseController() : ArmController("Base") {}
};

/// Wheel loader, collector (the scoop): plays "Collector".
class RadLoaderController : public ArmController {
  QUARRY_COMPONENT(RadLoaderController)
 public:
  RadLoaderController() : ArmController("Collector") {}
};

}  // namespace quarry
