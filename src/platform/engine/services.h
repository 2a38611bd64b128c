// SPDX-License-Identifier: MIT
#pragma once
// Small engine services: random numbers, graphics quality, the listener volume.

namespace quarry {

namespace random {
/// A uniform float in [min, max] (both included), from the run's seeded source.
float range(float min, float max);
}  // namespace random

namespace graphics {
int qualityLevel();
/// Selects a quality preset (0 lowest .. 6 highest); the expensive changes are applied.
void setQualityLevel(int level);
}  // namespace graphics

namespace audio {
/// The global listener volume, 0..1, multiplying all output.
float listenerVolume();
/// Clamps to 0..1.
void setListenerVolume(float v);
}  // namespace audio

}  // namespace quarry
