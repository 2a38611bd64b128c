// SPDX-License-Identifier: MIT
#pragma once
// What the frontend draws over the game's own canvases: the minimap, the simulated
// ads (banner, interstitial, rewarded video), a notice of the run and the F3 debug overlay.

#include <imgui.h>

#include <string>

#include "runtime/ui/ui_layout.h"

namespace quarry {
class World;
}

namespace quarry::frontend {

class UiDrawImgui;

/// The figures the debug overlay shows.
struct FrameFigures {
  double frameMs = 0;    ///< whole frame, wall clock
  double tickMs = 0;     ///< the world's tick without drawing (game code and physics)
  double physicsMs = 0;  ///< the last tick's physics loop
  double renderMs = 0;   ///< 3D and UI drawing submitted
  int physicsSteps = 0;
  int drawCalls = 0;
  int meshes = 0;
  int widgets = 0;
  int voices = 0;
  std::string renderer;
};

/// The map around the run's minimap player (level bounds, roads, markers, the next
/// target, the player's heading) inside the screen rectangle [min, max]. Nothing when
/// the minimap follows nothing.
void drawMinimap(World& world, ImDrawList& dl, ImVec2 min, ImVec2 max, float uiScale);
/// The minimap in the top-right corner, for scenes whose HUD has no "minimap" image.
void drawCornerMinimap(World& world, ImDrawList& dl, ImVec2 displaySize);
/// Where drawCornerMinimap puts the map, in canvas pixels (under the pause button).
ui::Rect cornerMinimapRect();

/// A line across the top of the window that stays for the whole run (the run keeps
/// nothing, for example), over everything else.
void drawNotice(UiDrawImgui& ui, ImDrawList& dl, ImVec2 displaySize, const std::string& text);

/// The debug window (F3).
void drawDebugOverlay(const FrameFigures& f);

}  // namespace quarry::frontend
