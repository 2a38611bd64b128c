// SPDX-License-Identifier: MIT
#pragma once
// Where the player's input enters a tick, for a recorder or a replay to tap: the raw frame
// time and the device input at the tick's start (T0), the pointer events the UI delivers
// (T4), and the answers to full-screen ads given between ticks. A recorder notes them; a
// replay hands the tick what was recorded instead.

#include <vector>

#include "platform/engine/sequence.h"

namespace quarry {

struct InputState;
struct PointerEvent;

class InputTap {
 public:
  virtual ~InputTap() = default;
  /// T0, before the clocks advance: the tick's raw frame time and its device input.
  virtual void beginTick(TimeUnits& rawDelta, InputState& input) = 0;
  /// T4: the pointer events delivered in this tick, in order.
  virtual void pointerEvents(std::vector<PointerEvent>& events) = 0;
  /// A player's answer to the full-screen ad on top (between ticks): `video` ended with
  /// `outcome` (adsim::VideoOutcome), or an interstitial closed.
  virtual void adAnswer(bool video, int outcome) = 0;
};

}  // namespace quarry
