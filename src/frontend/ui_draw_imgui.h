// SPDX-License-Identifier: MIT
#pragma once
// Draws the canvases' widgets with ImGui draw lists in a flat mobile style: images
// (colour, rounded corners, bar and ring fills, pictograms), texts in DejaVu Sans,
// buttons with pressed and disabled looks, sliders with a handle.

#include <string>
#include <unordered_set>

#include <imgui.h>

#include "frontend/ui_layout.h"

namespace quarry::frontend {

/// The sprite of the Image the minimap is drawn into (the other sprites are pictograms).
inline constexpr const char* kMinimapSprite = "minimap";

class UiDrawImgui {
 public:
  /// Adds the DejaVu Sans fonts (font_files.h: found through fontconfig) to `atlas` and builds
  /// it (any thread: it needs no ImGui context); falls back to ImGui's own font with a note
  /// when none is found.
  void loadFonts(ImFontAtlas& atlas, std::string& note);
  /// Draws every canvas into `dl` for a window of `displaySize` (logical pixels).
  void draw(World& world, ImDrawList& dl, ImVec2 displaySize);
  int widgetsDrawn() const { return widgets_; }
  /// The last draw met an image with the "minimap" sprite (the map was drawn into it, or
  /// it was hidden): the canvases place the map themselves.
  bool drewMinimap() const { return minimapDrawn_; }

  /// Text in a canvas rectangle: wrapped to its width, centred vertically.
  void drawText(ImDrawList& dl, const CanvasMapping& m, const ui::Rect& r, const std::string& text,
                float fontSize, ImU32 color, int align, bool bold);

 private:
  ImFont* font(bool bold, float pixels) const;
  ImFont* regular_[2] = {nullptr, nullptr};
  ImFont* bold_[2] = {nullptr, nullptr};
  std::unordered_set<std::string> unknownSprites_;
  int widgets_ = 0;
  bool minimapDrawn_ = false;
};

/// Colour helpers shared by the overlays.
ImU32 toImU32(const Color& c, float alphaScale = 1.0f);
ImU32 hexColor(unsigned rgb, float alpha = 1.0f);

}  // namespace quarry::frontend
