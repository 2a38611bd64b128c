// SPDX-License-Identifier: MIT
#pragma once
// The game clocks and the global time scale.

#include <cstdint>

namespace quarry::time {

/// The global time scale: 1 real time, 0 stands game time still. Takes effect next frame.
float scale();
/// Negative values are refused (warning); values above 100 are clamped.
void setScale(float s);
/// Seconds since the last frame in scaled game time; the physics step length inside
/// physics steps and their contact callbacks.
float deltaTime();
/// Real seconds since the last frame.
float unscaledDeltaTime();
/// Scaled game time since boot, in seconds.
double now();
/// Real time since boot, in seconds.
double unscaledNow();
/// Frames run so far (1 during the first frame).
std::int64_t frameCount();

}  // namespace quarry::time
