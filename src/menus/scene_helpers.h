// SPDX-License-Identifier: MIT
#pragma once
// Small components that scenes place on their objects: the scripted start of a level,
// the blade level's completion, short-lived effects, delayed re-parenting, spinning,
// the AI chaser's freeze and the frame-rate readout.

#include <string>

#include "platform/engine.h"

namespace quarry {

/// The scripted start of a level: the first-play intro, and level 9's narrated
/// information picture after which the level completes by itself.
class Misc : public Component {
  QUARRY_COMPONENT(Misc)
 public:
  Ref<SceneObject> scene1;   ///< the intro view, shown until the intro ends
  Ref<SceneObject> scene2;   ///< the view that replaces scene1
  Ref<SceneObject> UI_Drag;  ///< hidden while the intro runs
  Ref<Image> Info;           ///< level 9's picture; its object carries the narration

  void onStarted() override;

 private:
  Sequence Start();
};

/// Completes the blade level 2 s after the second large stone has been cut.
class Mics1 : public Component {
  QUARRY_COMPONENT(Mics1)
 public:
  void onStarted() override;

 private:
  Sequence Start();
};

/// Removes its own object 0.75 s of game time after it starts.
class ManageParticle : public Component {
  QUARRY_COMPONENT(ManageParticle)
 public:
  void onStarted() override;

 private:
  Sequence Start();
};

/// After `delay` seconds moves the own object under `parent`, keeping its world pose.
class SetParent : public Component {
  QUARRY_COMPONENT(SetParent)
 public:
  Ref<Transform> parent;
  float delay = 0.0f;  ///< seconds of game time

  void onStarted() override;

 private:
  Sequence Start();
};

/// After `delay` seconds adopts the active object named `name`, keeping its world pose.
class ColliderSetting : public Component {
  QUARRY_COMPONENT(ColliderSetting)
 public:
  float delay = 0.0f;  ///< seconds of game time
  std::string name;

  void onStarted() override;

 private:
  Sequence Start();
};

/// Spins the own object every frame by (x, y, z) degrees about its own axes; per frame,
/// not per second, and on while the game is paused.
class Rotation : public Component {
  QUARRY_COMPONENT(Rotation)
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  void onFrame() override;
};

/// Freezes the chaser vehicle while a collider tagged "AI" is inside the own trigger.
class AIController : public Component {
  QUARRY_COMPONENT(AIController)
 public:
  /// A vehicle with an AI driving controller, a driving controller and a rigid body.
  Ref<SceneObject> chaser;

  void onTriggerEnter(Collider& other) override;
  void onTriggerLeave(Collider& other) override;

 private:
  void setChaserFrozen(bool frozen);
};

/// Writes the smoothed frame time and rate into `text` and picks the graphics quality
/// preset by the rate (0 below 20 fps, 6 above).
class FPSScript : public Component {
  QUARRY_COMPONENT(FPSScript)
 public:
  Ref<Text> text;

  void onFrame() override;
  /// "{ms, one decimal} ms ({fps, no decimals} fps)", rounding halves away from zero.
  static std::string Readout(float smoothedSeconds);

 private:
  float deltaTime = 0.0f;  ///< smoothed frame time, seconds
};

}  // namespace quarry
