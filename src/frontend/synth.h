// SPDX-License-Identifier: MIT
#pragma once
// The game's sounds, made from recipes at start-up instead of sample files: engine hum,
// drill, debris, typing click, complete and fail jingles, the menu tune, narration tone.

#include <string>
#include <vector>

namespace quarry::frontend {

inline constexpr int kSampleRate = 44100;

/// Mono samples in -1..1 for `recipe`, exactly `seconds` long (at least one sample).
/// Looping recipes (engine, drill, menu) join up seamlessly at the end. An unknown
/// recipe gives a soft beep and sets `known` to false.
std::vector<float> synthesize(const std::string& recipe, float seconds, bool* known = nullptr);

/// The recipe names synthesize() knows (for the debug overlay and the tests).
const std::vector<std::string>& synthRecipes();

}  // namespace quarry::frontend
