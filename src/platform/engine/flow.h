// SPDX-License-Identifier: MIT
#pragma once
// How material looks as it flows, for the eye only: nothing in the game reads these. The
// game moves material by scaling objects (a pile shrinks, a load grows, a dumper's load
// shrinks while its heap grows); these make that read as material poured and piled.

#include "platform/engine/object.h"

namespace quarry {

/// Each time its object is shown, grows it from `from` of its size to its full size over
/// `seconds` of game time (a scoop that fills, a load that lands), easing out.
class GrowIn : public Component {
  QUARRY_COMPONENT(GrowIn)
 public:
  float seconds = 0.6f;
  float from = 0.25f;  ///< share of the full size it starts at

  void onCreated() override;
  void onEnabled() override;
  void onFrame() override;

 private:
  Vec3 full_{1.0f};
  float age_ = 0.0f;
};

/// Draws material whose amount is the scale of `source` (the game's load, or heap) in a
/// range of that scale: at `empty` nothing is left, at `full` all of it. Its object (a child
/// of the source, or the source's looks beside it) takes its own scale so that, whatever the
/// source's, its size on screen is its full size times that share: a load that the game
/// shrinks only down to its last step looks emptied, a heap that starts small looks bare.
class ScaleFollow : public Component {
  QUARRY_COMPONENT(ScaleFollow)
 public:
  Ref<Transform> source;
  float empty = 0.0f;  ///< the source's x scale at which nothing shows
  float full = 1.0f;   ///< and at which it shows at its full size
  /// The source is this object's parent: its own scale makes up for the parent's.
  bool insideSource = true;

  /// The share shown, 0..1, at the source's x scale `s`.
  float share(float s) const;
  void onCreated() override;
  void onLateFrame() override;

 private:
  Vec3 base_{1.0f};
};

}  // namespace quarry
