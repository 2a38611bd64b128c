// SPDX-License-Identifier: MIT
#pragma once
// The game's sounds, made from recipes instead of sample files: the machines' engines and
// running gear, hydraulics, the drill and the blade, stones and material, knocks, the
// places' ambience, the interface's clicks and cues, the jingles, the menu tune and the
// story's bed (the recipes are in synth.cpp, synth_machines.cpp and synth_world.cpp).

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
