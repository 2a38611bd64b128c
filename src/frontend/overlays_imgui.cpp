#include "frontend/overlays_imgui.h"

#include <algorithm>
#include <cmath>

#include "frontend/ui_draw_imgui.h"
#include "frontend/ui_layout.h"
#include "platform/minimap.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

// [SECTION] Minimap

void drawMinimap(World& world, ImDrawList& dl, ImVec2 displaySize) {
  Transform* player = Minimap::instance().playerTransform.get();
  if (!player || !player->object().activeInHierarchy()) return;
  const CanvasMapping m = CanvasMapping::forWindow(displaySize.x, displaySize.y);
  // Under the pause button: 180 x 180 canvas pixels, 20 from the right edge.
  const ui::Rect r{{kCanvasWidth - 200.0f, kCanvasHeight - 300.0f}, {kCanvasWidth - 20.0f, kCanvasHeight - 120.0f}};
  const Vec2 tl = m.toScreen({r.min.x, r.max.y}), br = m.toScreen({r.max.x, r.min.y});
  const ImVec2 a{tl.x, tl.y}, b{br.x, br.y};
  const ImVec2 centre{0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
  const float half = 0.5f * (b.x - a.x);
  const float metres = 160.0f;  // from the centre to the edge
  const float k = half / metres;
  const Vec3 p = player->position();

  dl.AddRectFilled(a, b, hexColor(0xC8A26B, 0.92f), 14.0f * m.scale);
  dl.PushClipRect(a, b, true);
  // North up: the map shows +z upwards; seen from above, +x then lies to the left.
  auto toMap = [&](Vec3 w) { return ImVec2{centre.x - (w.x - p.x) * k, centre.y - (w.z - p.z) * k}; };
  for (SceneObject* o : world.objects()) {
    if (!o->activeInHierarchy() || o == &player->object()) continue;
    const MeshRenderer* mr = o->getComponent<MeshRenderer>();
    if (!mr || !mr->enabled()) continue;
    const Vec3 w = o->transform().position();
    if (std::fabs(w.x - p.x) > metres * 1.2f || std::fabs(w.z - p.z) > metres * 1.2f) continue;
    const Vec3 s = o->transform().localScale() * mr->size;
    const float extent = std::max(2.0f, 0.5f * std::max(s.x, s.z) * k);
    const ImVec2 c = toMap(w);
    dl.AddRectFilled({c.x - extent, c.y - extent}, {c.x + extent, c.y + extent}, toImU32(mr->color, 0.9f), 2.0f);
  }
  // The player: a yellow arrowhead along its heading.
  const Vec3 fwd = player->rotation() * Vec3{0, 0, 1};
  const float heading = std::atan2(-fwd.x, -fwd.z);  // screen angle of the forward vector
  const float s = 9.0f * m.scale;
  auto rot = [&](float x, float y) {
    const float c = std::cos(heading), sn = std::sin(heading);
    return ImVec2{centre.x + x * c - y * sn, centre.y + x * sn + y * c};
  };
  dl.AddTriangleFilled(rot(0, -1.4f * s), rot(s, s), rot(-s, s), hexColor(0xF2B705));
  dl.AddTriangle(rot(0, -1.4f * s), rot(s, s), rot(-s, s), hexColor(0x333333), 1.5f);
  dl.PopClipRect();
  dl.AddRect(a, b, hexColor(0x1F2A36, 0.9f), 14.0f * m.scale, 0, 3.0f * m.scale);
}

// [SECTION] Debug overlay

void drawDebugOverlay(const FrameFigures& f) {
  ImGui::SetNextWindowPos({10, 10}, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("Debug (F3)", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::Text("frame    %6.2f ms (%4.0f fps)", f.frameMs, f.frameMs > 0 ? 1000.0 / f.frameMs : 0.0);
  ImGui::Text("tick     %6.2f ms", f.tickMs);
  if (f.physicsMs > 0) ImGui::Text("physics  %6.2f ms (%d steps)", f.physicsMs, f.physicsSteps);
  else ImGui::Text("physics  %d steps this frame", f.physicsSteps);
  ImGui::Text("render   %6.2f ms", f.renderMs);
  ImGui::Text("draws    %d   meshes %d   widgets %d", f.drawCalls, f.meshes, f.widgets);
  ImGui::Text("voices   %d", f.voices);
  ImGui::TextUnformatted(f.renderer.c_str());
  ImGui::End();
}

}  // namespace quarry::frontend
