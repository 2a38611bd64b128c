// SPDX-License-Identifier: MIT
#include "frontend/ads_overlay_imgui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/pictograms_imgui.h"
#include "frontend/ui_draw_imgui.h"
#include "frontend/ui_layout.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

namespace {

using adsim::FullScreen;
using adsim::Network;
using adsim::SimulatedAds;

// A 320 x 50 ad therefore takes 480 x 75 on the canvas.
constexpr float kDp = 1.5f;  // canvas pixels per density-independent pixel of an ad size
// The panel of a full-screen ad, 800 x 500; its buttons, texts and picture are placed from its
// edges.
const ui::Rect kCard{{240, 110}, {1040, 610}};

bool isVideo(FullScreen::Kind k) {
  return k == FullScreen::Kind::RewardedVideo || k == FullScreen::Kind::SecondaryVideo;
}

// Tells whose videoSeconds times the ad; a kind not listed counts as the primary network's.
Network networkOf(FullScreen::Kind k) {
  switch (k) {
    case FullScreen::Kind::SecondaryVideo:
      return Network::Secondary;
    case FullScreen::Kind::NativeInterstitial:
      return Network::Native;
    default:
      return Network::Primary;
  }
}

// The banner lies flush against the canvas edge. A position that is not one of the three top ones
// goes to the bottom, and one that names no corner is centred across.
ui::Rect bannerRect(const adsim::BannerState& b) {
  // A negative width asks for the whole canvas width, so it must not be scaled by kDp.
  const float w = b.size.width < 0 ? kCanvasWidth : static_cast<float>(b.size.width) * kDp;
  const float h = static_cast<float>(std::max(1, b.size.height)) * kDp;
  using P = ads1::AdPosition;
  const bool top = b.position == P::Top || b.position == P::TopLeft || b.position == P::TopRight;
  float x = 0.5f * (kCanvasWidth - w);
  if (b.position == P::TopLeft || b.position == P::BottomLeft) x = 0;
  if (b.position == P::TopRight || b.position == P::BottomRight) x = kCanvasWidth - w;
  // Canvas y grows upwards: a banner at the top starts its own height below kCanvasHeight, one at
  // the bottom starts at 0.
  const float y = top ? kCanvasHeight - h : 0;
  return {{x, y}, {x + w, y + h}};
}

// Places a native ad on a 3 x 3 grid of anchors, 20 canvas units in from the edges it is anchored
// to. Sizes below 1 count as 1, so the rectangle never turns inside out.
ui::Rect nativeRect(const adsim::NativeState& n) {
  const float w = static_cast<float>(std::max(1, n.width)) * kDp;
  const float h = static_cast<float>(std::max(1, n.height)) * kDp;
  // Codes run left to right, then top to bottom: 6 gives column 2 and row 1, the middle of the
  // right edge. Codes outside 1 to 9 are clamped to the nearest end.
  const int col = (std::clamp(n.anchorCode, 1, 9) - 1) % 3,
            row = (std::clamp(n.anchorCode, 1, 9) - 1) / 3;
  const float margin = 20.0f;
  const float x = col == 0   ? margin
                  : col == 1 ? 0.5f * (kCanvasWidth - w)
                             : kCanvasWidth - w - margin;
  // This is the upper edge, so the middle row adds half the height to the canvas centre and the
  // bottom row adds the whole height to the margin.
  float top = row == 0   ? kCanvasHeight - margin
              : row == 1 ? 0.5f * (kCanvasHeight + h)
                         : h + margin;
  // A positive offset moves the ad down, whatever its anchor.
  top -= static_cast<float>(n.yOffset) * kDp;
  return {{x, top - h}, {x + w, top}};
}

// Turns a canvas rectangle into the two corners ImGui wants. The upper left one pairs min.x with
// max.y because the canvas counts y upwards and the window downwards. It holds the mapping by
// reference, so the mapping must outlive it.
struct Screen {
  const CanvasMapping& m;
  ImVec2 tl(const ui::Rect& r) const {
    const Vec2 p = m.toScreen({r.min.x, r.max.y});
    return {p.x, p.y};
  }
  ImVec2 br(const ui::Rect& r) const {
    const Vec2 p = m.toScreen({r.max.x, r.min.y});
    return {p.x, p.y};
  }
};

}  // namespace

// Clears both automatic answers, so that a full-screen ad waits for the buttons handled in
// pointer(), and gives the three networks the same video length.
void AdsOverlay::letPlayerAnswer(World& world) {
  (void)world;
  SimulatedAds& ads = SimulatedAds::current();
  ads.setAutoAnswers(std::nullopt, std::nullopt);
  for (Network n : {Network::Primary, Network::Secondary, Network::Native})
    ads.config(n).videoSeconds = kVideoSeconds;
}

bool AdsOverlay::modal(World&) const {
  SimulatedAds* ads = SimulatedAds::active();
  return ads && !ads->fullScreen().empty();
}

// The rectangles are filled in even for a button that is hidden at the moment, so callers must
// test closeShown and skipShown first. With no full-screen ad both are left as Buttons starts
// them.
AdsOverlay::Buttons AdsOverlay::buttons(World&) const {
  Buttons b;
  SimulatedAds* ads = SimulatedAds::active();
  if (!ads || ads->fullScreen().empty()) return b;
  const FullScreen& top = ads->fullScreen().back();
  if (!isVideo(top.kind)) {
    b.close = {{kCard.max.x - 70, kCard.max.y - 70}, {kCard.max.x - 14, kCard.max.y - 14}};
    b.closeShown = true;
    return b;
  }
  // Skip and Close exclude each other: with a 5 s video, Skip is shown at 4.9 s and Close from 5.0
  // s on.
  const double elapsed = ads->nowSeconds() - top.startedAt;
  const double length = ads->config(networkOf(top.kind)).videoSeconds;
  b.skip = {{kCard.min.x + 30, kCard.min.y + 24}, {kCard.min.x + 230, kCard.min.y + 94}};
  b.skipShown = elapsed < length;
  b.close = {{kCard.max.x - 230, kCard.min.y + 24}, {kCard.max.x - 30, kCard.min.y + 94}};
  b.closeShown = elapsed >= length;
  return b;
}

// Works like an ordinary button: the press only notes where it began (1 close, 2 skip, 0 neither),
// and the release answers if it ends on the same one. A press on Skip that is held past the
// video's end does nothing, since Skip is hidden by then.
void AdsOverlay::pointer(World& world, bool down, Vec2 p) {
  const Buttons b = buttons(world);
  const int at = b.closeShown && b.close.contains(p) ? 1
                 : b.skipShown && b.skip.contains(p) ? 2
                                                     : 0;
  if (down) {
    pressed_ = at;
    return;
  }
  // Cleared on each release, so that one press cannot answer twice.
  const int pressed = std::exchange(pressed_, 0);
  if (at == 0 || at != pressed) return;
  SimulatedAds& ads = SimulatedAds::current();
  // The list cannot be empty here: buttons() shows a button only while a full-screen ad is up.
  const FullScreen& top = ads.fullScreen().back();
  if (!isVideo(top.kind))
    ads.closeInterstitial();
  else
    ads.finishVideo(at == 2 ? adsim::VideoOutcome::Skipped : adsim::VideoOutcome::Watched);
}

// Both halves of a click go to pointer() while an ad is up, but only the press is reported as
// taken; the release returns false.
bool AdsOverlay::takesPointer(World& world, bool down, Vec2 canvas) {
  if (!modal(world)) return false;
  pointer(world, down, canvas);
  return down;
}

// Canvas areas hidden by ads, from the same rectangles draw() uses. A full-screen ad adds the
// whole canvas, though its card is smaller.
std::vector<ui::Rect> AdsOverlay::covers(World& world) const {
  std::vector<ui::Rect> out;
  SimulatedAds* ads = SimulatedAds::active();
  if (!ads) return out;
  for (const auto& b : ads->banners())
    if (b.onScreen()) out.push_back(bannerRect(b));
  for (const auto& n : ads->natives())
    if (n.loaded) out.push_back(nativeRect(n));
  if (modal(world)) out.push_back({{0, 0}, {kCanvasWidth, kCanvasHeight}});
  return out;
}

// Draws from back to front: banners, natives, then the dimmed screen with the full-screen card and
// its buttons, which must come last to lie on top.
void AdsOverlay::draw(World& world, UiDrawImgui& ui, ImDrawList& dl, ImVec2 displaySize) {
  SimulatedAds* ads = SimulatedAds::active();
  if (!ads) return;
  const CanvasMapping m = CanvasMapping::forWindow(displaySize.x, displaySize.y);
  const Screen s{m};
  const ImU32 dark = hexColor(0x1F2A36), white = hexColor(0xFFFFFF), accent = hexColor(0xF2B705);

  for (const auto& b : ads->banners()) {
    if (!b.onScreen()) continue;
    const ui::Rect r = bannerRect(b);
    dl.AddRectFilled(s.tl(r), s.br(r), hexColor(0xFFFFFF, 0.97f));
    dl.AddRect(s.tl(r), s.br(r), hexColor(0xD0D4DA), 0, 0, 1.5f);
    const ui::Rect badge{{r.min.x + 8, r.min.y + 8},
                         {r.min.x + 8 + (r.size().y - 16) * 1.3f, r.max.y - 8}};
    dl.AddRectFilled(s.tl(badge), s.br(badge), accent, 6 * m.scale);
    ui.drawText(dl, m, badge, "Ad", 20, dark, 1, true);
    ui.drawText(dl, m, {{badge.max.x + 12, r.min.y}, {r.max.x - 8, r.max.y}},
                "Simulated banner \xC2\xB7 Quarry partner", 22, dark, 0, false);
  }
  for (const auto& n : ads->natives()) {
    if (!n.loaded) continue;
    const ui::Rect r = nativeRect(n);
    const float w = r.size().x, h = r.size().y;
    dl.AddRectFilled(s.tl(r), s.br(r), hexColor(0xFFFFFF, 0.95f),
                     std::min(14.0f, h * 0.3f) * m.scale);
    // The shape decides the layout: 320 x 100 becomes 480 x 150 on the canvas, under 0.6 x 480 =
    // 288, so a strip; 300 x 250 becomes 450 x 375, over 270, so a card.
    if (h < 0.6f * w) {
      // A strip: icon, words, install button in one row.
      const float pad = std::min(10.0f, h * 0.15f), side = h - 2 * pad;
      const ui::Rect icon{{r.min.x + pad, r.min.y + pad}, {r.min.x + pad + side, r.max.y - pad}};
      const ui::Rect install{{r.max.x - pad - std::min(w * 0.3f, side * 3), r.min.y + pad},
                             {r.max.x - pad, r.max.y - pad}};
      dl.AddRectFilled(s.tl(icon), s.br(icon), hexColor(0x5FE3F5), 6 * m.scale);
      drawPictogram(dl, "star", s.tl(icon), s.br(icon), white);
      ui.drawText(dl, m, {{icon.max.x + pad, r.min.y}, {install.min.x - pad, r.max.y}},
                  "Sponsored game", std::min(24.0f, h * 0.45f), dark, 0, true);
      dl.AddRectFilled(s.tl(install), s.br(install), accent, 6 * m.scale);
      ui.drawText(dl, m, install, "INSTALL", std::min(22.0f, h * 0.4f), dark, 1, true);
    } else {
      // A card: icon, words, install button from top to bottom.
      const float pad = 0.07f * w;
      // At most 0.45 of the height goes to the icon and 0.17 to the button. As h is at least 0.6 w
      // here, the two pads take at most about 0.23 h, which leaves some 0.15 h for the words
      // between them.
      const float side = std::min(w - 2 * pad, h * 0.45f);
      const ui::Rect icon{{r.min.x + 0.5f * (w - side), r.max.y - pad - side},
                          {r.min.x + 0.5f * (w + side), r.max.y - pad}};
      const ui::Rect install{{r.min.x + pad, r.min.y + pad},
                             {r.max.x - pad, r.min.y + pad + h * 0.17f}};
      dl.AddRectFilled(s.tl(icon), s.br(icon), hexColor(0x5FE3F5), 12 * m.scale);
      drawPictogram(dl, "star", s.tl(icon), s.br(icon), white);
      ui.drawText(dl, m, {{r.min.x + pad, install.max.y}, {r.max.x - pad, icon.min.y}},
                  "Sponsored game", std::min(24.0f, w * 0.11f), dark, 1, true);
      dl.AddRectFilled(s.tl(install), s.br(install), accent, 10 * m.scale);
      ui.drawText(dl, m, install, "INSTALL", std::min(22.0f, w * 0.1f), dark, 1, true);
    }
  }

  if (ads->fullScreen().empty()) return;
  const FullScreen& top = ads->fullScreen().back();
  // Uses the display size in window pixels, not a mapped canvas rectangle, so the dimming reaches
  // the window's edges whatever the mapping.
  dl.AddRectFilled({0, 0}, displaySize, hexColor(0x0B1118, 0.88f));
  dl.AddRectFilled(s.tl(kCard), s.br(kCard), hexColor(0x1F2A36, 0.97f), 24 * m.scale);
  const Buttons b = buttons(world);
  const ImU32 light = hexColor(0xDDEFFA);
  if (!isVideo(top.kind)) {
    ui.drawText(dl, m, {{kCard.min.x, kCard.max.y - 120}, {kCard.max.x, kCard.max.y - 40}},
                "Advertisement", 44, white, 1, true);
    const ui::Rect art{{kCard.min.x + 120, kCard.min.y + 90},
                       {kCard.max.x - 120, kCard.max.y - 150}};
    dl.AddRectFilled(s.tl(art), s.br(art), hexColor(0xF2B705), 18 * m.scale);
    drawPictogram(dl, "dumper", s.tl(art), s.br(art), dark);
    ui.drawText(dl, m, {{kCard.min.x, kCard.min.y + 20}, {kCard.max.x, kCard.min.y + 80}},
                top.kind == FullScreen::Kind::NativeInterstitial ? "Simulated native interstitial"
                                                                 : "Simulated interstitial",
                24, light, 1, false);
  } else {
    const double elapsed = ads->nowSeconds() - top.startedAt;
    // The lower bound keeps the division below from dividing by zero when a network's videos have
    // no length.
    const double length = std::max(0.01, ads->config(networkOf(top.kind)).videoSeconds);
    const float done = static_cast<float>(std::clamp(elapsed / length, 0.0, 1.0));
    ui.drawText(dl, m, {{kCard.min.x, kCard.max.y - 110}, {kCard.max.x, kCard.max.y - 40}},
                "Rewarded video", 44, white, 1, true);
    // The countdown ring with the seconds left.
    const ui::Rect ring{{640 - 110, 250}, {640 + 110, 470}};
    const ImVec2 c{0.5f * (s.tl(ring).x + s.br(ring).x), 0.5f * (s.tl(ring).y + s.br(ring).y)};
    // The radius is 99 canvas units, so the 16 wide stroke reaches 107 and stays inside the ring's
    // half width of 110.
    const float rr = 0.5f * (s.br(ring).x - s.tl(ring).x) * 0.9f;
    dl.AddCircle(c, rr, hexColor(0xFFFFFF, 0.2f), 64, 16 * m.scale);
    if (done < 1.0f) {
      // The arc starts at twelve o'clock and shows the time left, not the time gone: a quarter
      // into the video, 270 degrees remain.
      dl.PathArcTo(c, rr, -3.14159265f / 2, -3.14159265f / 2 + 2 * 3.14159265f * (1.0f - done), 64);
      dl.PathStroke(accent, 0, 16 * m.scale);
    }
    // Rounded up, so 4.2 s left reads 5 and the number does not reach 0 while the video still
    // runs.
    const int left = static_cast<int>(std::ceil(std::max(0.0, length - elapsed)));
    if (done < 1.0f) ui.drawText(dl, m, ring, std::to_string(left), 72, white, 1, true);
    if (done >= 1.0f)
      drawPictogram(dl, "check", {c.x - rr * 0.5f, c.y - rr * 0.5f},
                    {c.x + rr * 0.5f, c.y + rr * 0.5f}, hexColor(0x3FB950));
  }
  // A finished video gets a green button with a word, an interstitial a faint cross in the card's
  // upper right corner.
  if (b.closeShown) {
    dl.AddRectFilled(s.tl(b.close), s.br(b.close),
                     isVideo(top.kind) ? hexColor(0x3FB950) : hexColor(0xFFFFFF, 0.15f),
                     14 * m.scale);
    if (isVideo(top.kind))
      ui.drawText(dl, m, b.close, "Close", 30, white, 1, true);
    else
      drawPictogram(dl, "close", s.tl(b.close), s.br(b.close), white);
  }
  if (b.skipShown) {
    dl.AddRectFilled(s.tl(b.skip), s.br(b.skip), hexColor(0xFFFFFF, 0.15f), 14 * m.scale);
    ui.drawText(dl, m, b.skip, "Skip", 30, white, 1, true);
  }
}

}  // namespace quarry::frontend
