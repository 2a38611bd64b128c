// SPDX-License-Identifier: MIT
#include "frontend/pictograms_imgui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace quarry::frontend {

namespace {

constexpr float kPi = 3.14159265f;

/// A square drawing area: p(u, v) maps 0..1 units (v down) into it.
struct Box {
  // Top-left corner in screen pixels; s is the side length.
  ImVec2 o;
  float s;
  ImVec2 p(float u, float v) const { return {o.x + u * s, o.y + v * s}; }
  // A stroke width as a share of the side, never under one pixel, so that thin lines survive in
  // small icons.
  float w(float t) const { return std::max(1.0f, t * s); }
};

// Scales red, green and blue by f and keeps the colour's own alpha. GetColorU32 also applies the
// current style's alpha, so an ImGui context must exist.
ImU32 darker(ImU32 c, float f) {
  ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
  return ImGui::GetColorU32(ImVec4(v.x * f, v.y * f, v.z * f, v.w));
}

using Draw = std::function<void(ImDrawList&, const Box&, ImU32)>;

void arrow(ImDrawList& dl, const Box& b, ImU32 c, float angle) {
  // A fat arrow pointing right, turned by `angle`.
  const ImVec2 pts[7] = {{0.12f, 0.38f}, {0.52f, 0.38f}, {0.52f, 0.16f}, {0.9f, 0.5f},
                         {0.52f, 0.84f}, {0.52f, 0.62f}, {0.12f, 0.62f}};
  ImVec2 out[7];
  // Turns each point about the middle of the box. With v growing down, a positive angle is
  // clockwise: at a quarter turn the tip (0.9, 0.5) goes to (0.5, 0.9), so the arrow points down.
  const float ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < 7; ++i) {
    const float x = pts[i].x - 0.5f, y = pts[i].y - 0.5f;
    out[i] = b.p(0.5f + x * ca - y * sa, 0.5f + x * sa + y * ca);
  }
  // The outline is concave, so it is filled as two convex pieces: the head from points 2 to 4 and
  // the shaft from the other four.
  dl.AddTriangleFilled(out[2], out[3], out[4], c);
  dl.AddQuadFilled(out[0], out[1], out[5], out[6], c);
}

void pedal(ImDrawList& dl, const Box& b, ImU32 c, float width) {
  // Centred on the box: a width of 0.44 spans 0.28 to 0.72. The ridges stop 0.07 short of either
  // side.
  const float x0 = 0.5f - width / 2, x1 = 0.5f + width / 2;
  dl.AddRectFilled(b.p(x0, 0.08f), b.p(x1, 0.92f), c, b.s * 0.08f);
  const ImU32 ridge = darker(c, 0.6f);
  for (int i = 0; i < 5; ++i) {
    const float y = 0.22f + 0.14f * static_cast<float>(i);
    dl.AddLine(b.p(x0 + 0.07f, y), b.p(x1 - 0.07f, y), ridge, b.w(0.045f));
  }
}

void wheel(ImDrawList& dl, const Box& b, ImU32 c) {
  const ImVec2 centre = b.p(0.5f, 0.5f);
  dl.AddCircle(centre, 0.42f * b.s, c, 48, b.w(0.09f));
  dl.AddCircleFilled(centre, 0.11f * b.s, c, 24);
  // The two minus signs in the end point cancel, so y follows sin(a) downwards: the 90 degree
  // spoke points straight down, and those at 207 and 333 degrees rise to the left and right.
  for (float a : {kPi * 0.5f, kPi * 1.15f, kPi * 1.85f})
    dl.AddLine(centre, {centre.x + std::cos(a) * 0.4f * b.s, centre.y - std::sin(a) * -0.4f * b.s},
               c, b.w(0.08f));
}

void steeringWheel(ImDrawList& dl, const Box& b, ImU32 c) {
  // A rim, a hub on a bar and a lower spoke, and a notch at twelve o'clock that shows the turn.
  const ImVec2 centre = b.p(0.5f, 0.5f);
  const ImU32 dark = darker(c, 0.45f);
  dl.AddCircle(centre, 0.43f * b.s, c, 64, b.w(0.1f));
  dl.AddLine(b.p(0.09f, 0.52f), b.p(0.91f, 0.52f), c, b.w(0.09f));
  dl.AddLine(centre, b.p(0.5f, 0.92f), c, b.w(0.09f));
  dl.AddCircleFilled(centre, 0.15f * b.s, c, 32);
  dl.AddCircleFilled(centre, 0.07f * b.s, dark, 24);
  dl.AddRectFilled(b.p(0.45f, 0.02f), b.p(0.55f, 0.15f), dark, b.s * 0.02f);
}

void lock(ImDrawList& dl, const Box& b, ImU32 c) {
  // With y growing down, the arc from pi to 2 pi passes over the top. The two short lines carry
  // its ends down to 0.5, just inside the body that starts at 0.48, so no gap shows.
  dl.PathArcTo(b.p(0.5f, 0.42f), 0.2f * b.s, kPi, 2 * kPi, 16);
  dl.PathStroke(c, 0, b.w(0.08f));
  dl.AddLine(b.p(0.3f, 0.42f), b.p(0.3f, 0.5f), c, b.w(0.08f));
  dl.AddLine(b.p(0.7f, 0.42f), b.p(0.7f, 0.5f), c, b.w(0.08f));
  dl.AddRectFilled(b.p(0.2f, 0.48f), b.p(0.8f, 0.9f), c, b.s * 0.07f);
  dl.AddCircleFilled(b.p(0.5f, 0.66f), 0.06f * b.s, darker(c, 0.45f), 12);
}

void check(ImDrawList& dl, const Box& b, ImU32 c) {
  const ImVec2 pts[3] = {b.p(0.18f, 0.52f), b.p(0.42f, 0.76f), b.p(0.84f, 0.26f)};
  dl.AddPolyline(pts, 3, c, 0, b.w(0.13f));
}

void cross(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddLine(b.p(0.22f, 0.22f), b.p(0.78f, 0.78f), c, b.w(0.12f));
  dl.AddLine(b.p(0.78f, 0.22f), b.p(0.22f, 0.78f), c, b.w(0.12f));
}

void drill(ImDrawList& dl, const Box& b, ImU32 c) {
  // Body, chuck and a pointed bit with its spiral grooves.
  dl.AddRectFilled(b.p(0.1f, 0.32f), b.p(0.46f, 0.68f), c, b.s * 0.06f);
  dl.AddRectFilled(b.p(0.46f, 0.38f), b.p(0.56f, 0.62f), darker(c, 0.75f));
  dl.AddTriangleFilled(b.p(0.56f, 0.4f), b.p(0.92f, 0.5f), b.p(0.56f, 0.6f), c);
  const ImU32 groove = darker(c, 0.5f);
  // The grooves shorten with the bit's taper: at x = 0.62 one runs from 0.432 to 0.568, at x =
  // 0.82 from 0.472 to 0.528.
  for (float x : {0.62f, 0.72f, 0.82f})
    dl.AddLine(b.p(x, 0.42f + (x - 0.56f) * 0.2f), b.p(x + 0.05f, 0.58f - (x - 0.56f) * 0.2f),
               groove, b.w(0.025f));
}

void star(ImDrawList& dl, const Box& b, ImU32 c) {
  ImVec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    // Even points lie on the outer radius and odd ones on the inner, starting straight up. The
    // centre sits at 0.53 because the star reaches 0.46 above it but just 0.37 below.
    const float r = (i % 2 == 0 ? 0.46f : 0.2f) * b.s;
    const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
    pts[i] = {b.o.x + 0.5f * b.s + std::cos(a) * r, b.o.y + 0.53f * b.s + std::sin(a) * r};
  }
  const ImVec2 centre = b.p(0.5f, 0.53f);
  // A fan of triangles: without fill anti-aliasing their shared edges leave no seams.
  const ImDrawListFlags flags = dl.Flags;
  dl.Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(centre, pts[i], pts[(i + 1) % 10], c);
  // The draw list is shared with the caller, so its flags must be put back for whatever is drawn
  // next.
  dl.Flags = flags;
}

void speaker(ImDrawList& dl, const Box& b, ImU32 c, bool on) {
  dl.AddRectFilled(b.p(0.12f, 0.38f), b.p(0.3f, 0.62f), c);
  dl.AddQuadFilled(b.p(0.3f, 0.38f), b.p(0.52f, 0.18f), b.p(0.52f, 0.82f), b.p(0.3f, 0.62f), c);
  if (on) {
    for (float r : {0.16f, 0.28f}) {
      dl.PathArcTo(b.p(0.52f, 0.5f), r * b.s, -kPi / 4, kPi / 4, 12);
      dl.PathStroke(c, 0, b.w(0.06f));
    }
  } else {
    dl.AddLine(b.p(0.62f, 0.36f), b.p(0.88f, 0.64f), c, b.w(0.07f));
    dl.AddLine(b.p(0.88f, 0.36f), b.p(0.62f, 0.64f), c, b.w(0.07f));
  }
}

void home(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddTriangleFilled(b.p(0.5f, 0.12f), b.p(0.9f, 0.5f), b.p(0.1f, 0.5f), c);
  dl.AddRectFilled(b.p(0.22f, 0.48f), b.p(0.78f, 0.88f), c);
  dl.AddRectFilled(b.p(0.42f, 0.62f), b.p(0.58f, 0.88f), darker(c, 0.4f));
}

void restart(ImDrawList& dl, const Box& b, ImU32 c) {
  // Sweeps 288 degrees clockwise from the upper right, round the bottom, to the upper left,
  // leaving a gap at the top. The arrowhead sits at the starting end.
  dl.PathArcTo(b.p(0.5f, 0.52f), 0.32f * b.s, -kPi * 0.35f, kPi * 1.25f, 24);
  dl.PathStroke(c, 0, b.w(0.1f));
  const float a = -kPi * 0.35f;
  const ImVec2 tip = {b.o.x + 0.5f * b.s + std::cos(a) * 0.32f * b.s,
                      b.o.y + 0.52f * b.s + std::sin(a) * 0.32f * b.s};
  dl.AddTriangleFilled({tip.x - 0.14f * b.s, tip.y - 0.1f * b.s},
                       {tip.x + 0.12f * b.s, tip.y - 0.16f * b.s},
                       {tip.x + 0.04f * b.s, tip.y + 0.12f * b.s}, c);
}

void grid(ImDrawList& dl, const Box& b, ImU32 c) {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // Cells of 0.2 at a pitch of 0.26 run from 0.14 to 0.86, which leaves equal margins on both
      // sides.
      const float u = 0.14f + 0.26f * static_cast<float>(x),
                  v = 0.14f + 0.26f * static_cast<float>(y);
      dl.AddRectFilled(b.p(u, v), b.p(u + 0.2f, v + 0.2f), c, b.s * 0.04f);
    }
}

void health(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddRectFilled(b.p(0.38f, 0.12f), b.p(0.62f, 0.88f), c, b.s * 0.05f);
  dl.AddRectFilled(b.p(0.12f, 0.38f), b.p(0.88f, 0.62f), c, b.s * 0.05f);
}

void wrench(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddLine(b.p(0.25f, 0.75f), b.p(0.62f, 0.38f), c, b.w(0.14f));
  dl.AddCircle(b.p(0.68f, 0.32f), 0.16f * b.s, c, 20, b.w(0.1f));
}

void boom(ImDrawList& dl, const Box& b, ImU32 c, float lift) {
  // An arm in two segments on a base, raised by `lift` (pictograms for the arm sliders).
  const ImVec2 base = b.p(0.2f, 0.8f), elbow = b.p(0.55f, 0.8f - 0.5f * lift - 0.1f),
               tip = b.p(0.85f, 0.45f + 0.3f * (1 - lift));
  dl.AddRectFilled(b.p(0.08f, 0.8f), b.p(0.34f, 0.92f), c, b.s * 0.03f);
  const ImVec2 pts[3] = {base, elbow, tip};
  dl.AddPolyline(pts, 3, c, 0, b.w(0.1f));
  dl.AddCircleFilled(elbow, 0.06f * b.s, c, 12);
}

void bucket(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddQuadFilled(b.p(0.2f, 0.3f), b.p(0.85f, 0.3f), b.p(0.7f, 0.8f), b.p(0.3f, 0.8f), c);
  for (float x : {0.35f, 0.5f, 0.65f})
    dl.AddTriangleFilled(b.p(x - 0.05f, 0.8f), b.p(x + 0.05f, 0.8f), b.p(x, 0.92f), c);
}

void blade(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddCircle(b.p(0.5f, 0.5f), 0.36f * b.s, c, 32, b.w(0.1f));
  for (int i = 0; i < 12; ++i) {
    // Twelve teeth, 30 degrees apart. The outer end of a tooth is 0.25 radians further round than
    // its root, so the teeth slant clockwise.
    const float a = static_cast<float>(i) * kPi / 6;
    const ImVec2 p0{b.o.x + 0.5f * b.s + std::cos(a) * 0.38f * b.s,
                    b.o.y + 0.5f * b.s + std::sin(a) * 0.38f * b.s};
    const ImVec2 p1{b.o.x + 0.5f * b.s + std::cos(a + 0.25f) * 0.48f * b.s,
                    b.o.y + 0.5f * b.s + std::sin(a + 0.25f) * 0.48f * b.s};
    dl.AddLine(p0, p1, c, b.w(0.06f));
  }
  dl.AddCircleFilled(b.p(0.5f, 0.5f), 0.08f * b.s, c, 12);
}

void dumper(ImDrawList& dl, const Box& b, ImU32 c) {
  dl.AddQuadFilled(b.p(0.1f, 0.3f), b.p(0.62f, 0.18f), b.p(0.66f, 0.6f), b.p(0.14f, 0.6f), c);
  dl.AddRectFilled(b.p(0.68f, 0.34f), b.p(0.9f, 0.62f), c, b.s * 0.03f);
  for (float x : {0.26f, 0.74f}) dl.AddCircleFilled(b.p(x, 0.74f), 0.1f * b.s, c, 16);
}

const std::map<std::string, Draw>& table() {
  // Built on the first call and kept until the program ends, so references into it stay valid. A
  // new pictogram needs an entry here to be found by drawPictogram and listed by pictogramNames.
  static const std::map<std::string, Draw> t = {
      {"arrow_right", [](ImDrawList& d, const Box& b, ImU32 c) { arrow(d, b, c, 0); }},
      {"arrow_left", [](ImDrawList& d, const Box& b, ImU32 c) { arrow(d, b, c, kPi); }},
      {"arrow_up", [](ImDrawList& d, const Box& b, ImU32 c) { arrow(d, b, c, -kPi / 2); }},
      {"arrow_down", [](ImDrawList& d, const Box& b, ImU32 c) { arrow(d, b, c, kPi / 2); }},
      {"arrows",
       [](ImDrawList& d, const Box& b, ImU32 c) {
         // Two half-size boxes side by side, centred vertically between 0.25 and 0.75, so the
         // plain arrow can be reused.
         const Box left{b.p(0.0f, 0.25f), b.s * 0.5f}, right{b.p(0.5f, 0.25f), b.s * 0.5f};
         arrow(d, left, c, kPi);
         arrow(d, right, c, 0);
       }},
      {"pedal", [](ImDrawList& d, const Box& b, ImU32 c) { pedal(d, b, c, 0.44f); }},
      {"brake", [](ImDrawList& d, const Box& b, ImU32 c) { pedal(d, b, c, 0.7f); }},
      {"wheel", wheel},
      {"steering_wheel", steeringWheel},
      {"pause",
       [](ImDrawList& d, const Box& b, ImU32 c) {
         d.AddRectFilled(b.p(0.26f, 0.2f), b.p(0.42f, 0.8f), c, b.s * 0.03f);
         d.AddRectFilled(b.p(0.58f, 0.2f), b.p(0.74f, 0.8f), c, b.s * 0.03f);
       }},
      {"play",
       [](ImDrawList& d, const Box& b, ImU32 c) {
         d.AddTriangleFilled(b.p(0.3f, 0.18f), b.p(0.82f, 0.5f), b.p(0.3f, 0.82f), c);
       }},
      {"lock", lock},
      {"check", check},
      {"close", cross},
      {"drill", drill},
      {"star", star},
      {"sound_on", [](ImDrawList& d, const Box& b, ImU32 c) { speaker(d, b, c, true); }},
      {"sound_off", [](ImDrawList& d, const Box& b, ImU32 c) { speaker(d, b, c, false); }},
      {"home", home},
      {"restart", restart},
      {"levels", grid},
      {"health", health},
      {"repair", wrench},
      {"boom", [](ImDrawList& d, const Box& b, ImU32 c) { boom(d, b, c, 1.0f); }},
      {"stick", [](ImDrawList& d, const Box& b, ImU32 c) { boom(d, b, c, 0.3f); }},
      {"bucket", bucket},
      {"claw", bucket},
      {"blade", blade},
      {"dumper", dumper},
      {"circle", [](ImDrawList& d, const Box& b,
                    ImU32 c) { d.AddCircleFilled(b.p(0.5f, 0.5f), 0.5f * b.s, c, 40); }},
      {"ring", [](ImDrawList& d, const Box& b,
                  ImU32 c) { d.AddCircle(b.p(0.5f, 0.5f), 0.45f * b.s, c, 40, b.w(0.1f)); }},
  };
  return t;
}

}  // namespace

bool drawPictogram(ImDrawList& dl, const std::string& name, ImVec2 min, ImVec2 max, ImU32 color,
                   float degrees) {
  const auto& t = table();
  const auto it = t.find(name);
  // Nothing has been added to the draw list yet, so the caller is free to draw something else in
  // its place.
  if (it == t.end()) return false;
  // A rectangle of 100 by 60 at the origin gives s = 60 and a box starting at (20, 0).
  const float s = std::min(max.x - min.x, max.y - min.y);
  const Box b{{0.5f * (min.x + max.x - s), 0.5f * (min.y + max.y - s)}, s};
  // Vertices from this index on belong to this pictogram. It must be read before the drawing
  // function runs, or the turn below would miss some of them or move earlier shapes.
  const int first = dl.VtxBuffer.Size;
  it->second(dl, b, color);
  if (degrees != 0.0f) {
    // Turn what was just drawn about the box's centre (screen y grows down: clockwise).
    const ImVec2 c = b.p(0.5f, 0.5f);
    const float ca = std::cos(degrees * kPi / 180.0f), sa = std::sin(degrees * kPi / 180.0f);
    for (int i = first; i < dl.VtxBuffer.Size; ++i) {
      ImVec2& p = dl.VtxBuffer[i].pos;
      const float x = p.x - c.x, y = p.y - c.y;
      // At 90 degrees a vertex 10 pixels right of the centre moves to 10 pixels below it. Corners
      // may swing outside the square.
      p = {c.x + x * ca - y * sa, c.y + x * sa + y * ca};
    }
  }
  return true;
}

const std::vector<std::string>& pictogramNames() {
  // Copied once from the table, in the map's sorted key order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [k, v] : table()) n.push_back(k);
    return n;
  }();
  return names;
}

}  // namespace quarry::frontend
