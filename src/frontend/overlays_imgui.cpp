// SPDX-License-Identifier: MIT
#include "frontend/overlays_imgui.h"

#include <algorithm>
#include <cmath>

#include "frontend/ui_draw_imgui.h"
#include "frontend/ui_layout.h"
#include "platform/minimap.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

// [SECTION] Minimap

void drawMinimap(World& world, ImDrawList& dl, ImVec2 a, ImVec2 b, float uiScale) {
  const Minimap& map = Minimap::instance();
  Transform* player = map.playerTransform.get();
  if (!player || b.x - a.x < 4 || b.y - a.y < 4) return;
  // A vehicle waiting for its turn still centres the map; its marker shows once it drives.
  const bool playerShown = player->object().activeInHierarchy();
  const ImVec2 centre{0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
  const float half = 0.5f * std::min(b.x - a.x, b.y - a.y);
  const float metres = 160.0f;  // from the centre to the nearer edge
  // Pixels per metre. A 180 pixel square gives half = 90 and k = 0.5625, so a point 80 m north of
  // the player lands 45 pixels above the centre.
  const float k = half / metres;
  const Vec3 p = player->position();
  // North up: the map shows +z upwards; seen from above, +x then lies to the left.
  auto toMap = [&](float x, float z) {
    return ImVec2{centre.x - (x - p.x) * k, centre.y - (z - p.z) * k};
  };

  dl.PushClipRect(a, b, true);
  // The level's ground, its roads, then what stands near the player.
  ImVec2 g0 = toMap(map.boundsMin.x, map.boundsMin.y), g1 = toMap(map.boundsMax.x, map.boundsMax.y);
  // Both axes are mirrored, so the level's minimum corner lands at the lower right; min and max
  // put the corners back in order.
  dl.AddRectFilled({std::min(g0.x, g1.x), std::min(g0.y, g1.y)},
                   {std::max(g0.x, g1.x), std::max(g0.y, g1.y)}, hexColor(0xC8A26B, 0.85f));
  for (const auto& road : map.roads) {
    std::vector<ImVec2> pts;
    for (const Vec3& w : road) pts.push_back(toMap(w.x, w.z));
    if (pts.size() >= 2)
      dl.AddPolyline(pts.data(), static_cast<int>(pts.size()), hexColor(0x8B6B45), 0,
                     std::max(2.0f, 9.0f * k));
  }
  for (SceneObject* o : world.objectsInOrder()) {
    if (!o->activeInHierarchy() || o->transform().isUnder(*player)) continue;
    const MeshRenderer* mr = o->getComponent<MeshRenderer>();
    if (!mr || !mr->enabled()) continue;
    const Vec3 w = o->transform().position();
    // The limit is 240 m along each axis. A footprint that passes the size test below reaches at
    // most 75 m from its centre, so on a square map it cannot touch the 160 m edge from beyond.
    if (std::fabs(w.x - p.x) > metres * 1.5f || std::fabs(w.z - p.z) > metres * 1.5f) continue;
    const Vec3 sz = o->transform().localScale() * mr->size;
    if (std::max(sz.x, sz.z) > 150.0f) continue;  // terrain and roads: drawn above
    const float ex = std::max(1.5f, 0.5f * sz.x * k), ez = std::max(1.5f, 0.5f * sz.z * k);
    const ImVec2 c = toMap(w.x, w.z);
    dl.AddRectFilled({c.x - ex, c.y - ez}, {c.x + ex, c.y + ez}, toImU32(mr->color, 0.9f), 1.0f);
  }
  for (const auto& m : map.markers)
    dl.AddCircleFilled(toMap(m.position.x, m.position.z), 5.0f * uiScale, toImU32(m.color), 16);
  Vec3 target;
  const bool hasTarget = map.targetPosition(target);
  if (hasTarget && !map.roads.empty()) {
    // The way to the target: along the level's road from the player's nearest point to
    // the target's.
    const std::vector<Vec3>& road = map.roads.front();
    // Projects q onto each road segment in the ground plane and returns a fractional index: 2.25
    // is a quarter of the way from point 2 to point 3. The 1e-6 floor avoids dividing by zero on
    // repeated points. With under two points, `at` keeps its initial value.
    auto nearest = [&](Vec3 q, Vec3& at) {
      float best = 1e30f, where = 0.0f;
      for (std::size_t i = 0; i + 1 < road.size(); ++i) {
        const Vec2 a{road[i].x, road[i].z}, b{road[i + 1].x, road[i + 1].z}, x{q.x, q.z};
        const Vec2 ab = b - a;
        const float t =
            std::clamp(glm::dot(x - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        const Vec2 c = a + ab * t;
        if (const float d = glm::length(x - c); d < best) {
          best = d;
          where = static_cast<float>(i) + t;
          at = Vec3(c.x, q.y, c.y);
        }
      }
      return where;
    };
    Vec3 from = p, to = target;
    const float a = nearest(p, from), b = nearest(target, to);
    std::vector<ImVec2> way{toMap(p.x, p.z), toMap(from.x, from.z)};
    // Adds the road points strictly between the two feet, in travel order. From 2.25 to 5.5 it
    // visits 3, 4, 5; from 5.5 to 2.25 it visits 5, 4, 3; within a single segment it adds none.
    const int step = b >= a ? 1 : -1;
    for (int i = step > 0 ? static_cast<int>(std::floor(a)) + 1
                          : static_cast<int>(std::ceil(a)) - 1;
         step > 0 ? i <= static_cast<int>(std::floor(b)) : i >= static_cast<int>(std::ceil(b));
         i += step)
      way.push_back(
          toMap(road[static_cast<std::size_t>(i)].x, road[static_cast<std::size_t>(i)].z));
    way.push_back(toMap(to.x, to.z));
    way.push_back(toMap(target.x, target.z));
    dl.AddPolyline(way.data(), static_cast<int>(way.size()), hexColor(0x3FB950, 0.9f), 0,
                   std::max(2.0f, 3.0f * uiScale));
  }
  if (hasTarget) {
    // The target: a ring on the map, or an arrow on the rim when it is off the map.
    ImVec2 t = toMap(target.x, target.z);
    const ImVec2 d{t.x - centre.x, t.y - centre.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // With half = 90, a target more than 81 pixels away is pulled in to 76.5 along the same
    // direction, leaving room for the ring. The threshold also keeps len above zero in the
    // division.
    if (len > half * 0.9f)
      t = {centre.x + d.x / len * half * 0.85f, centre.y + d.y / len * half * 0.85f};
    dl.AddCircle(t, 8.0f * uiScale, hexColor(0x3FB950), 20, 3.0f * uiScale);
    dl.AddCircleFilled(t, 3.5f * uiScale, hexColor(0x3FB950), 12);
  }
  if (!playerShown) {
    // This early exit must pop the clip rectangle too, or later drawing into the same list would
    // stay clipped to the map.
    dl.PopClipRect();
    return;
  }
  // The player: a yellow arrowhead along its heading.
  const Vec3 fwd = player->rotation() * Vec3{0, 0, 1};
  // Zero heading points up the screen, along +z. For a player facing +x it is minus a quarter
  // turn, which swings the tip to the left, matching the mirrored x of toMap.
  const float heading = std::atan2(-fwd.x, fwd.z);
  const float s = 9.0f * uiScale;
  auto rot = [&](float x, float y) {
    const float c = std::cos(heading), sn = std::sin(heading);
    return ImVec2{centre.x + x * c - y * sn, centre.y + x * sn + y * c};
  };
  dl.AddTriangleFilled(rot(0, -1.4f * s), rot(s, s), rot(-s, s), hexColor(0xF2B705));
  dl.AddTriangle(rot(0, -1.4f * s), rot(s, s), rot(-s, s), hexColor(0x333333), 1.5f);
  dl.PopClipRect();
}

ui::Rect cornerMinimapRect() {
  // Under the pause button: 180 x 180 canvas pixels, 20 from the right edge.
  return {{kCanvasWidth - 200.0f, kCanvasHeight - 300.0f},
          {kCanvasWidth - 20.0f, kCanvasHeight - 120.0f}};
}

void drawCornerMinimap(World& world, ImDrawList& dl, ImVec2 displaySize) {
  if (!Minimap::instance().playerTransform) return;
  const CanvasMapping m = CanvasMapping::forWindow(displaySize.x, displaySize.y);
  const ui::Rect r = cornerMinimapRect();
  // Canvas y grows upwards and screen y downwards, so the top-left corner takes the rectangle's
  // max.y.
  const Vec2 tl = m.toScreen({r.min.x, r.max.y});
  const Vec2 br = m.toScreen({r.max.x, r.min.y});
  const ImVec2 a{tl.x, tl.y}, b{br.x, br.y};
  dl.AddRectFilled(a, b, hexColor(0x1F2A36, 0.9f), 14.0f * m.scale);
  drawMinimap(world, dl, a, b, m.scale);
}

// [SECTION] Debug overlay

void drawNotice(UiDrawImgui& ui, ImDrawList& dl, ImVec2 displaySize, const std::string& text) {
  // A strip at the top of the canvas (y up), over the game and its ads, in the game's font.
  const CanvasMapping m = CanvasMapping::forWindow(displaySize.x, displaySize.y);
  const ui::Rect strip{{200.0f, ui::kCanvasHeight - 40.0f},
                       {ui::kCanvasWidth - 200.0f, ui::kCanvasHeight}};
  const Vec2 a = m.toScreen({strip.min.x, strip.max.y}), b = m.toScreen({strip.max.x, strip.min.y});
  dl.AddRectFilled({a.x, a.y}, {b.x, b.y}, IM_COL32(120, 30, 20, 235), 10.0f * m.scale,
                   ImDrawFlags_RoundCornersBottom);
  ui.drawText(dl, m, strip, text, 20.0f, IM_COL32(255, 255, 255, 255), 1, true);
}

void drawDebugOverlay(const FrameFigures& f) {
  ImGui::SetNextWindowPos({10, 10}, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("Debug (F3)", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::Text("frame    %6.2f ms (%4.0f fps)", f.frameMs, f.frameMs > 0 ? 1000.0 / f.frameMs : 0.0);
  ImGui::Text("tick     %6.2f ms", f.tickMs);
  ImGui::Text("physics  %6.2f ms (%d steps)", f.physicsMs, f.physicsSteps);
  ImGui::Text("render   %6.2f ms", f.renderMs);
  ImGui::Text("draws    %d   meshes %d   widgets %d", f.drawCalls, f.meshes, f.widgets);
  ImGui::Text("voices   %d", f.voices);
  ImGui::TextUnformatted(f.renderer.c_str());
  // ImGui needs End after each Begin, even when the window is collapsed or clipped.
  ImGui::End();
}

}  // namespace quarry::frontend
