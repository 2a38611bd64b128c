// SPDX-License-Identifier: MIT
#pragma once
// Named pictograms for Image::sprite, drawn with simple vector shapes into a rectangle:
// arrows, pedal, brake, wheel, pause, play, lock, check, drill, close, star, sound, home,
// restart, the arm parts, and plain shapes (circle, ring).

#include <string>
#include <vector>

#include <imgui.h>

namespace quarry::frontend {

/// Draws `name` filling the square centred in [min, max], turned `degrees` clockwise
/// about its centre; false if the name is unknown.
bool drawPictogram(ImDrawList& dl, const std::string& name, ImVec2 min, ImVec2 max, ImU32 color,
                   float degrees = 0.0f);

const std::vector<std::string>& pictogramNames();

}  // namespace quarry::frontend
