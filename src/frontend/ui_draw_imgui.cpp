// SPDX-License-Identifier: MIT
#include "frontend/ui_draw_imgui.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "frontend/font_files.h"
#include "frontend/overlays_imgui.h"
#include "frontend/pictograms_imgui.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

namespace {

constexpr float kPi = 3.14159265f;
// Pixel heights at which each face is rasterised; font() picks one and ImGui scales it to the size
// asked for.
constexpr float kFontSmall = 28.0f, kFontLarge = 64.0f;

/// How a button's state changes the look of what it holds.
struct Look {
  bool disabled = false;
  bool pressed = false;
};

// Disabled takes precedence over pressed. Alpha is kept in every case.
Color apply(Color c, const Look& look) {
  if (look.disabled) {
    // Grey, as solid as it was: what lies behind does not show through, and the label
    // keeps its contrast to the face (a locked level's number stays readable).
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // Squeezes the grey into 0.25..0.85, so black turns dark grey and white light grey.
    const float g = 0.25f + 0.6f * grey;
    return {g, g, g, c.a};
  }
  if (look.pressed) return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
  return c;
}

ImVec2 v(Vec2 p) {
  return {p.x, p.y};
}

/// A line chart: its panel, three grid lines, then each series as one polyline.
void drawPlot(ImDrawList& dl, const Plot& plot, ImVec2 tl, ImVec2 br, float scale) {
  // The corner radius never exceeds a quarter of the panel's height, so a flat panel keeps its
  // shape.
  const float radius = std::min(10.0f * scale, 0.25f * (br.y - tl.y));
  dl.AddRectFilled(tl, br, toImU32(plot.background), radius);
  const float inset = std::max(2.0f, 8.0f * scale);
  const ImVec2 a{tl.x + inset, tl.y + inset}, b{br.x - inset, br.y - inset};
  // Too small for a chart once inset: the panel alone stays.
  if (b.x - a.x < 2.0f || b.y - a.y < 2.0f) return;
  for (int i = 0; i <= 2; ++i) {
    const float y = a.y + (b.y - a.y) * static_cast<float>(i) * 0.5f;
    dl.AddLine({a.x, y}, {b.x, y}, toImU32(plot.gridColor), std::max(1.0f, scale));
  }
  std::vector<ImVec2> points;
  for (const Plot::Series& s : plot.series) {
    if (s.values.empty()) continue;
    // An empty or reversed range would divide by zero or flip the curve, so such a series is drawn
    // along the bottom line.
    const float span = s.max - s.min;
    points.clear();
    const std::size_t n = s.values.size();
    for (std::size_t i = 0; i < n; ++i) {
      const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
      const float f = span > 0.0f ? std::clamp((s.values[i] - s.min) / span, 0.0f, 1.0f) : 0.0f;
      // Values are spaced evenly by index and y is measured up from the bottom. With min 0 and max
      // 200, a value of 150 sits three quarters of the way up.
      points.push_back({a.x + (b.x - a.x) * t, b.y - (b.y - a.y) * f});
    }
    // One value has no line to draw, so it becomes a level line across the whole width.
    if (points.size() == 1) points.push_back({b.x, points[0].y});
    dl.AddPolyline(points.data(), static_cast<int>(points.size()), toImU32(s.color), 0,
                   std::max(1.0f, plot.lineWidth * scale));
  }
}

}  // namespace

// ImGui::GetColorU32 also applies the current style's alpha, so an ImGui context must exist.
ImU32 toImU32(const Color& c, float alphaScale) {
  return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alphaScale, 0.0f, 1.0f)));
}

// Takes 0xRRGGBB: 0xF2B705 splits into 242, 183 and 5, each divided by 255.
ImU32 hexColor(unsigned rgb, float alpha) {
  return ImGui::GetColorU32(ImVec4(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                                   (rgb & 0xFF) / 255.0f, alpha));
}

void UiDrawImgui::loadFonts(ImFontAtlas& atlas, std::string& note) {
  atlas.AddFontDefault();  // the debug overlay's font
  const FontFiles files = findFontFiles(note);
  if (files.found()) {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2013, 0x2026,
                                     0};  // Latin-1, dashes, ellipsis
    regular_[0] = atlas.AddFontFromFileTTF(files.regular.c_str(), kFontSmall, &cfg, ranges);
    regular_[1] = atlas.AddFontFromFileTTF(files.regular.c_str(), kFontLarge, &cfg, ranges);
    bold_[0] = atlas.AddFontFromFileTTF(files.bold.c_str(), kFontSmall, &cfg, ranges);
    bold_[1] = atlas.AddFontFromFileTTF(files.bold.c_str(), kFontLarge, &cfg, ranges);
  }
  atlas.Build();
}

ImFont* UiDrawImgui::font(bool bold, float pixels) const {
  ImFont* const* set = bold ? bold_ : regular_;
  // The switch to the large face comes at 36.4 pixels: 30 enlarges the small face a little, 40
  // shrinks the large one.
  ImFont* f = set[pixels > kFontSmall * 1.3f ? 1 : 0];
  return f ? f : ImGui::GetIO().Fonts->Fonts[0];
}

// Wraps the text to the rectangle's width and centres the block of lines vertically. Nothing is
// clipped, so text with too many lines runs over the top and bottom edges equally.
void UiDrawImgui::drawText(ImDrawList& dl, const CanvasMapping& m, const ui::Rect& r,
                           const std::string& text, float fontSize, ImU32 color, int align,
                           bool bold) {
  if (text.empty()) return;
  const float px = std::max(1.0f, fontSize * m.scale);
  ImFont* f = font(bold, px);
  const ImVec2 tl = v(m.toScreen({r.min.x, r.max.y}));
  const ImVec2 br = v(m.toScreen({r.max.x, r.min.y}));
  const float width = std::max(1.0f, br.x - tl.x);
  // Break into lines that fit the width; explicit newlines break too.
  std::vector<std::pair<const char*, const char*>> lines;
  // The lines are pointer pairs into text, with no copies made.
  const char* s = text.c_str();
  const char* end = s + text.size();
  while (s < end) {
    const char* wrap = f->CalcWordWrapPositionA(px / f->FontSize, s, end, width);
    // If not even one character fits, take one anyway; otherwise s would never advance and the
    // loop would not end.
    if (wrap == s) wrap = s + 1;
    // std::find returns wrap when there is no newline, so nl < wrap means one was found. Two
    // newlines in a row give an empty line that still takes up height.
    const char* nl = std::find(s, wrap, '\n');
    const char* lineEnd = nl < wrap ? nl : wrap;
    lines.push_back({s, lineEnd});
    // The newline itself is skipped, and so are spaces after any break, so a wrapped line doesn't
    // start indented.
    s = nl < wrap ? nl + 1 : wrap;
    while (s < end && *s == ' ') ++s;
  }
  const float lineH = px * 1.15f;
  // Two lines at 20 pixels are 23 high each, 46 together; in a rectangle from 100 to 200 the block
  // starts at 127.
  float y = 0.5f * (tl.y + br.y) - 0.5f * lineH * static_cast<float>(lines.size());
  for (auto [a, b] : lines) {
    const ImVec2 size = f->CalcTextSizeA(px, FLT_MAX, 0.0f, a, b);
    float x = tl.x;
    if (align == static_cast<int>(Text::Align::Center))
      x = 0.5f * (tl.x + br.x - size.x);
    else if (align == static_cast<int>(Text::Align::Right))
      x = br.x - size.x;
    // Whole pixel positions keep the glyphs sharp. Half of the extra line height goes above the
    // text.
    dl.AddText(f, px, {std::round(x), std::round(y + 0.5f * (lineH - px))}, color, a, b);
    y += lineH;
  }
}

void UiDrawImgui::draw(World& world, ImDrawList& dl, ImVec2 displaySize) {
  widgets_ = 0;
  minimapDrawn_ = false;
  const CanvasMapping m = CanvasMapping::forWindow(displaySize.x, displaySize.y);
  // A button's look passes down to the widgets under it (its label, its icon).
  std::vector<std::pair<const Transform*, Look>> looks;
  // Combines the state of every enabled Button from the object itself up to its Canvas, so one
  // disabled ancestor greys out everything beneath it.
  auto lookOf = [&](const SceneObject& o) {
    Look l;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
      if (const Button* b = t->object().getComponent<Button>(); b && b->enabled()) {
        l.disabled = l.disabled || !b->interactable();
        l.pressed = l.pressed || b->isHeld();
      }
      // Tested after the button check, so a Button on the Canvas object still counts but nothing
      // above it does.
      if (t->object().getComponent<Canvas>()) break;
    }
    return l;
  };

  forEachWidget(world, [&](SceneObject& o, const ui::Rect& r) {
    // A panel to answer dims all that is drawn before it: none of it takes a press now.
    if (const UIRect* rect = o.getComponent<UIRect>(); rect && rect->modal)
      dl.AddRectFilled({0.0f, 0.0f}, displaySize, IM_COL32(0x0B, 0x10, 0x16, 0x73));
    const Image* image = o.getComponent<Image>();
    const Slider* slider = o.getComponent<Slider>();
    const Text* text = o.getComponent<Text>();
    const Plot* plot = o.getComponent<Plot>();
    if (image && image->sprite == kMinimapSprite) minimapDrawn_ = true;  // drawn here, or hidden
    // Objects with nothing enabled to paint stop here and are not counted. The modal dimming above
    // has already happened by then.
    if (!(image && image->enabled()) && !(slider && slider->enabled()) &&
        !(text && text->enabled()) && !(plot && plot->enabled()))
      return;
    const Look look = lookOf(o);
    const ImVec2 tl = v(m.toScreen({r.min.x, r.max.y}));
    const ImVec2 br = v(m.toScreen({r.max.x, r.min.y}));
    if (br.x - tl.x < 0.5f || br.y - tl.y < 0.5f) return;
    ++widgets_;

    if (image && image->enabled() && image->color.a > 0.0f) {
      const ImU32 c = toImU32(apply(image->color, look));
      // At most half the shorter side: a 200 x 40 image gets a radius of 20 or less.
      const float radius =
          std::min(image->cornerRadius * m.scale, 0.5f * std::min(br.x - tl.x, br.y - tl.y));
      const float fill = image->fillAmount();
      using FM = Image::FillMethod;
      if (image->fillMethod == FM::Radial) {
        // A countdown ring: a faint full track, the remaining part from twelve o'clock.
        const ImVec2 centre{0.5f * (tl.x + br.x), 0.5f * (tl.y + br.y)};
        const float outer = 0.5f * std::min(br.x - tl.x, br.y - tl.y);
        const float thick = std::max(2.0f, outer * 0.18f);
        // The stroke is centred on its radius, so half the thickness is taken off to stay inside
        // the rectangle. An outer radius of 50 gives thickness 9 and rr 45.5.
        const float rr = outer - 0.5f * thick;
        dl.AddCircle(centre, rr, toImU32(apply(image->color, look), 0.22f), 64, thick);
        if (fill > 0.0f) {
          // Screen y points down, so angles grow clockwise from here: a fill of 0.25 ends at three
          // o'clock, using 16 segments.
          const float a0 = -kPi / 2;
          dl.PathArcTo(centre, rr, a0, a0 + 2 * kPi * fill,
                       std::max(8, static_cast<int>(64 * fill)));
          dl.PathStroke(c, 0, thick);
        }
        // The icon's square reaches about 0.85 rr at its corners, just inside the ring's inner
        // edge at about 0.9 rr.
        if (!image->sprite.empty())
          drawPictogram(dl, image->sprite, {centre.x - rr * 0.6f, centre.y - rr * 0.6f},
                        {centre.x + rr * 0.6f, centre.y + rr * 0.6f}, c);
      } else {
        // a and b bound the visible part: Horizontal grows from the left, Vertical from the
        // bottom. A 200 pixel wide bar at 0.3 shows its first 60 pixels.
        ImVec2 a = tl, b = br;
        if (image->fillMethod == FM::Horizontal) b.x = tl.x + (br.x - tl.x) * fill;
        if (image->fillMethod == FM::Vertical) a.y = br.y - (br.y - tl.y) * fill;
        if (b.x - a.x > 0.0f && b.y - a.y > 0.0f) {
          const bool clipped =
              image->fillMethod == FM::Horizontal || image->fillMethod == FM::Vertical;
          if (image->sprite.empty()) {
            if (clipped) {
              // The bar keeps the shape of the whole image: clip the full rounded rect.
              dl.PushClipRect(a, b, true);
              dl.AddRectFilled(tl, br, c, radius);
              dl.PopClipRect();
            } else {
              dl.AddRectFilled(tl, br, c, radius);
            }
          } else if (image->sprite == kMinimapSprite) {
            // The HUD's map frame: its panel, and the map drawn inside it.
            dl.AddRectFilled(tl, br, c, radius);
            const float inset = std::max(2.0f, 6.0f * m.scale);
            drawMinimap(world, dl, {tl.x + inset, tl.y + inset}, {br.x - inset, br.y - inset},
                        m.scale);
          } else {
            // The pictogram is drawn at full size and only cut off, so a partial fill uncovers it
            // rather than squashing it.
            if (clipped) dl.PushClipRect(a, b, true);
            if (!drawPictogram(dl, image->sprite, tl, br, c, image->rotation)) {
              // insert() reports true only for a name not yet in the set, so a sprite is logged
              // once and not on every draw.
              if (unknownSprites_.insert(image->sprite).second)
                world.log().add(LogBuffer::Level::Warning,
                                "no pictogram named \"" + image->sprite + "\"");
              // A plain rectangle stands in, so the widget stays visible; it is clipped like the
              // pictogram would be.
              dl.AddRectFilled(tl, br, c, radius);
            }
            if (clipped) dl.PopClipRect();
          }
        }
      }
    }

    if (slider && slider->enabled()) {
      const bool off = look.disabled || !slider->interactable;
      const bool vertical = slider->direction == Slider::Direction::BottomToTop ||
                            slider->direction == Slider::Direction::TopToBottom;
      const float n = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
      const float w = br.x - tl.x, h = br.y - tl.y;
      // The size across the direction of travel sets all proportions. A 300 x 40 horizontal slider
      // has cross 40, a track 12.8 thick and a handle of radius 16.8.
      const float cross = vertical ? w : h;
      const float track = std::max(4.0f, cross * 0.32f);
      const ImU32 trackC = hexColor(0x1F2A36, off ? 0.4f : 0.75f);
      const ImU32 fillC = off ? hexColor(0x8A8F96) : hexColor(0xF2B705);
      ImVec2 handle;
      if (vertical) {
        const float x0 = 0.5f * (tl.x + br.x) - 0.5f * track, x1 = x0 + track;
        const float inset = 0.5f * cross;
        // yLo is the low end on screen and so the larger number; the formula below relies on that
        // order.
        const float yLo = br.y - inset, yHi = tl.y + inset;
        const bool up = slider->direction == Slider::Direction::BottomToTop;
        const float y = up ? yLo + (yHi - yLo) * n : yHi + (yLo - yHi) * n;
        dl.AddRectFilled({x0, tl.y + inset * 0.5f}, {x1, br.y - inset * 0.5f}, trackC,
                         track * 0.5f);
        // The fill runs from the zero end of the track to the handle: from the bottom when the
        // value grows upwards, else from the top.
        dl.AddRectFilled({x0, up ? y : tl.y + inset * 0.5f}, {x1, up ? br.y - inset * 0.5f : y},
                         fillC, track * 0.5f);
        handle = {0.5f * (tl.x + br.x), y};
      } else {
        const float y0 = 0.5f * (tl.y + br.y) - 0.5f * track, y1 = y0 + track;
        const float inset = 0.5f * cross;
        const bool right = slider->direction == Slider::Direction::LeftToRight;
        const float xLo = tl.x + inset, xHi = br.x - inset;
        // In the 300 x 40 example the handle travels from 20 to 280, so n = 0.25 puts it at 85
        // from the left, or at 215 for right to left.
        const float x = right ? xLo + (xHi - xLo) * n : xHi - (xHi - xLo) * n;
        dl.AddRectFilled({tl.x + inset * 0.5f, y0}, {br.x - inset * 0.5f, y1}, trackC,
                         track * 0.5f);
        dl.AddRectFilled({right ? tl.x + inset * 0.5f : x, y0},
                         {right ? x : br.x - inset * 0.5f, y1}, fillC, track * 0.5f);
        handle = {x, 0.5f * (tl.y + br.y)};
      }
      // Smaller than the half-cross inset at each end, so the handle stays inside the rectangle at
      // both extremes.
      const float hr = 0.42f * cross;
      dl.AddCircleFilled(handle, hr, off ? hexColor(0xB0B4BA) : hexColor(0xFFFFFF), 32);
      dl.AddCircle(handle, hr, fillC, 32, std::max(1.5f, hr * 0.16f));
    }

    if (plot && plot->enabled()) drawPlot(dl, *plot, tl, br, m.scale);

    // Text comes last so that a label lies on top of the image, slider or plot of the same object.
    if (text && text->enabled())
      drawText(dl, m, r, text->text(), text->fontSize, toImU32(apply(text->color, look)),
               static_cast<int>(text->align), text->bold);
  });
}

}  // namespace quarry::frontend
