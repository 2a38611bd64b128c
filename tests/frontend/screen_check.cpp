// SPDX-License-Identifier: MIT
#include "frontend/screen_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "frontend/overlays_imgui.h"
#include "platform/minimap.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_system.h"

namespace quarry::test {

namespace {

/// An image this opaque hides what lies under it.
constexpr float kOpaque = 0.5f;

// A Button decides alone when present: a Slider on the same object is then not consulted.
bool acceptsInput(const SceneObject& o) {
  if (const Button* b = o.getComponent<Button>())
    return b->interactable() && b->isActiveAndEnabled();
  if (const Slider* s = o.getComponent<Slider>()) return s->interactable && s->isActiveAndEnabled();
  return false;
}

// Ignores whether the control is enabled, so that switched-off controls are examined too and shown
// not to take presses.
bool isWidget(const SceneObject& o) {
  return o.getComponent<Button>() || o.getComponent<Slider>();
}

/// The element drawn over `order[i]`'s point `p` that hides it, or nullptr.
const SceneObject* hiddenBy(const std::vector<ui::Element>& order, std::size_t i, Vec2 p) {
  const Transform& widget = order[i].object->transform();
  // Later elements are drawn on top, so the scan starts just after the widget. The result is the
  // first hider above it, not necessarily the topmost.
  for (std::size_t j = i + 1; j < order.size(); ++j) {
    const ui::Element& e = order[j];
    // A panel to answer dims everything drawn before it, wherever it lies.
    if (e.modal && !e.pressThrough && !widget.isUnder(e.object->transform())) return e.object;
    // Descendants, such as a label on a button, count as part of the widget and cannot hide it.
    if (e.object->transform().isUnder(widget) || !e.rect.contains(p)) continue;
    const Image* img = e.object->getComponent<Image>();
    // Alpha exactly 0.5 hides; 0.49 lets the widget show through.
    if (!img || !img->enabled() || img->color.a < kOpaque) continue;
    // A bar or ring drawn only in part hides only that part: leave it out.
    if (img->fillMethod != Image::FillMethod::None && img->fillAmount() < 1.0f) continue;
    return e.object;
  }
  return nullptr;
}

/// The two rects share more than an edge.
bool overlap(const ui::Rect& a, const ui::Rect& b) {
  // Strict comparisons keep neighbours apart: spans 0 to 10 and 10 to 20 fail the test 10 < 10, so
  // they do not overlap.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string describe(const SceneObject* o) {
  return o ? "\"" + pathOf(*o) + "\"" : "nothing";
}

}  // namespace

// Climbs from the object to its root, putting each name in front, which gives for example
// "/Root/Panel/Button".
std::string pathOf(const SceneObject& o) {
  std::string path;
  for (const Transform* t = &o.transform(); t; t = t->parent())
    path = "/" + t->object().name() + path;
  return path;
}

SceneObject* findAt(World& world, const std::string& root, const std::string& path) {
  // The first active root with the name settles the search: if the path is not found under it,
  // later roots of that name are not tried. Only the root's active state is checked, so the object
  // returned may itself be inactive.
  for (SceneObject* o : world.objects())
    if (!o->transform().parent() && o->name() == root && o->activeInHierarchy()) {
      if (path.empty()) return o;
      Transform* t = o->transform().findChild(path);
      return t ? &t->object() : nullptr;
    }
  return nullptr;
}

ScreenCheck::ScreenCheck(World& world, bool playerAnswersAds) : world_(world) {
  if (playerAnswersAds) overlay_.letPlayerAnswer(world);
}

bool ScreenCheck::adUp() const {
  return const_cast<frontend::AdsOverlay&>(overlay_).modal(world_);
}

std::vector<ui::Rect> ScreenCheck::coversNow(const std::vector<ui::Element>& order) {
  std::vector<ui::Rect> covers = overlay_.covers(world_);
  // The corner map is drawn when the minimap follows something and no HUD image is its frame.
  if (Minimap::instance().playerTransform) {
    bool framed = false;
    for (const ui::Element& e : order)
      if (const Image* img = e.object->getComponent<Image>(); img && img->sprite == "minimap")
        framed = true;
    if (!framed) covers.push_back(frontend::cornerMinimapRect());
  }
  return covers;
}

Vec2 ScreenCheck::pixelPoint(Vec2 canvas, WindowSize size) const {
  // The window reports whole pixels; the input maps the pixel back onto the canvas.
  const auto m = frontend::CanvasMapping::forWindow(static_cast<float>(size.width),
                                                    static_cast<float>(size.height));
  // At two pixels per canvas unit with no offset, x 50.35 becomes pixel 100.7, is floored to 100
  // and comes back as 50. Hit tests must use this shifted point, since small widgets can be missed
  // by it.
  const Vec2 screen = m.toScreen(canvas);
  return m.toCanvas({std::floor(screen.x), std::floor(screen.y)});
}

void ScreenCheck::check(const std::string& state, const SceneObject* answer) {
  SCOPED_TRACE("screen: " + state);
  const std::vector<ui::Element> order = ui::drawOrder(world_);
  const std::vector<ui::Rect> covers = coversNow(order);
  const bool adUp = this->adUp();
  if (answer) {
    EXPECT_TRUE(answer->activeInHierarchy()) << describe(answer) << " is not shown";
    // Counts controls on the panel that accept input; a panel with only disabled ones would leave
    // the player stuck.
    int answerable = 0;
    for (const ui::Element& e : order)
      answerable += isWidget(*e.object) && acceptsInput(*e.object) &&
                    e.object->transform().isUnder(answer->transform());
    EXPECT_GT(answerable, 0) << describe(answer) << " shows nothing to press";
  }
  // A control the player can press is never clipped by an ad or the map drawn over it:
  // what covers part of it looks broken even where its centre still takes the press.
  if (!adUp)
    for (std::size_t i = 0; i < order.size(); ++i) {
      const SceneObject& w = *order[i].object;
      // Widgets hidden at their centre are exempt here, as the player is not expected to press
      // them.
      if (!isWidget(w) || !acceptsInput(w) || hiddenBy(order, i, order[i].rect.center())) continue;
      // The whole rect counts: a widget spanning 0 to 100 fails against a cover starting at 90,
      // though its centre at 50 is free.
      for (const ui::Rect& c : covers)
        EXPECT_FALSE(overlap(order[i].rect, c))
            << describe(&w) << " is partly under an ad or the map drawn over it";
    }
  for (const WindowSize size : kWindowSizes) {
    std::ostringstream at;
    at << size.width << " x " << size.height << ": ";
    const auto m = frontend::CanvasMapping::forWindow(static_cast<float>(size.width),
                                                      static_cast<float>(size.height));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const SceneObject& w = *order[i].object;
      if (!isWidget(w) || w.isPendingDestroy()) continue;
      const ui::Rect& r = order[i].rect;
      // Mapping may swap the order of the corners, so the bounds test takes the min and max of
      // each axis again.
      const Vec2 a = m.toScreen(r.min), b = m.toScreen(r.max);
      // A thousandth of a pixel absorbs float rounding for widgets flush with the window edge.
      const float eps = 1e-3f;
      EXPECT_TRUE(std::min(a.x, b.x) >= -eps && std::max(a.x, b.x) <= size.width + eps &&
                  std::min(a.y, b.y) >= -eps && std::max(a.y, b.y) <= size.height + eps)
          << at.str() << describe(&w) << " lies outside the window";
      const Vec2 p = pixelPoint(r.center(), size);
      const SceneObject* hider = hiddenBy(order, i, p);
      // A widget whose own image is switched off is not drawn: nothing there to press.
      const Image* own = w.getComponent<Image>();
      bool covered = own && !own->enabled();
      for (const ui::Rect& c : covers) covered = covered || c.contains(p);
      // With a full-screen ad up nothing is reached, so a widget that accepts input passes only if
      // it is hidden, covered or not drawn.
      const bool inSight = !hider && !covered;
      // While a full-screen ad is up the window gives it every press.
      const SceneObject* reached = adUp ? nullptr : UiSystem::widgetAt(order, p);
      const bool reaches = reached == &w;
      if (!acceptsInput(w)) {
        EXPECT_FALSE(reaches) << at.str() << describe(&w) << " does not accept input";
        continue;
      }
      if (inSight) {
        EXPECT_TRUE(reaches) << at.str() << describe(&w)
                             << " is in sight, but a press at its centre reaches "
                             << describe(reached) << " (the topmost hit there is "
                             << describe(adUp ? nullptr : ui::hitTest(order, p)) << ")";
      } else {
        EXPECT_FALSE(reaches) << at.str() << describe(&w) << " is hidden under "
                              << (hider ? describe(hider) : "an ad or the map (or is not drawn)")
                              << ", yet a press at its centre reaches it";
      }
      // Being hidden excuses other widgets, but not those on the panel to answer: each one that
      // accepts input must be reachable.
      if (answer && w.transform().isUnder(answer->transform())) {
        EXPECT_TRUE(reaches) << at.str() << describe(&w) << ", on the panel to answer, is under "
                             << (hider  ? describe(hider)
                                 : adUp ? "a full-screen ad"
                                        : "an ad or the map");
      }
    }
    if (adUp) {
      // The ad's own buttons: inside the window, and their centre pixel inside them.
      const auto buttons = overlay_.buttons(world_);
      for (const auto& [shown, rect, name] :
           {std::tuple{buttons.closeShown, buttons.close, "Close"},
            std::tuple{buttons.skipShown, buttons.skip, "Skip"}}) {
        if (!shown) continue;
        const Vec2 a = m.toScreen(rect.min), b = m.toScreen(rect.max);
        EXPECT_TRUE(std::min(a.x, b.x) >= 0 && std::max(a.x, b.x) <= size.width &&
                    std::min(a.y, b.y) >= 0 && std::max(a.y, b.y) <= size.height)
            << at.str() << "the ad's " << name << " lies outside the window";
        // Rounding down can move the point out of a very small button, so the snapped point is
        // tested rather than the exact centre.
        EXPECT_TRUE(rect.contains(pixelPoint(rect.center(), size)))
            << at.str() << "a press at the ad's " << name << " misses it";
      }
    }
  }
}

void ScreenCheck::pointer(bool down, Vec2 canvas) {
  // As the window does: a full-screen ad answers the press, and takes it.
  if (overlay_.takesPointer(world_, down, canvas)) return;
  UiSystem& ui = UiSystem::current();
  if (down)
    ui.pointerDown(0, canvas);
  else
    ui.pointerUp(0, canvas);
}

// True means the press and release were sent, not that the widget received them: an ad or another
// element may take them. The tick in between gives the world a frame with the pointer down.
bool ScreenCheck::press(SceneObject& widget, WindowSize size) {
  const std::optional<ui::Rect> r = ui::layoutOf(widget);
  if (!r || !widget.activeInHierarchy()) {
    ADD_FAILURE() << describe(&widget) << " is not on screen to be pressed";
    return false;
  }
  const Vec2 p = pixelPoint(r->center(), size);
  pointer(true, p);
  world_.tick();
  pointer(false, p);
  world_.tick();
  return true;
}

void ScreenCheck::pressAndHold(SceneObject& widget, WindowSize size) {
  // The point is kept so that the release lands where the press did, even if the widget moves or
  // disappears meanwhile.
  heldAt_ = pixelPoint(ui::layoutOf(widget).value_or(ui::Rect{}).center(), size);
  held_ = true;
  pointer(true, heldAt_);
  world_.tick();
}

void ScreenCheck::letGo() {
  // Calling this with nothing held sends no release and does not tick.
  if (!held_) return;
  held_ = false;
  pointer(false, heldAt_);
  world_.tick();
}

void ScreenCheck::drag(Slider& slider, float normalizedValue, WindowSize size) {
  // Both ends are computed before the press, so the slider's response cannot shift the target.
  // Each is snapped to a pixel, so the value reached may differ slightly from the one asked for.
  const Vec2 from = pixelPoint(ui::sliderPoint(slider, slider.normalizedValue()), size);
  const Vec2 to = pixelPoint(ui::sliderPoint(slider, normalizedValue), size);
  pointer(true, from);
  world_.tick();
  UiSystem::current().pointerMove(0, to);
  world_.tick();
  pointer(false, to);
  world_.tick();
}

bool ScreenCheck::pressAd(AdButton which, WindowSize size, double patienceSeconds) {
  // Patience is counted at 60 ticks a second: 0.5 seconds gives 30 waits and 31 looks, and zero
  // still looks once.
  for (int f = 0; f <= static_cast<int>(patienceSeconds * 60.0); ++f) {
    // Read afresh each frame, because a button may appear only after some ticks.
    const auto b = overlay_.buttons(world_);
    const bool shown = which == AdButton::Close ? b.closeShown : b.skipShown;
    if (shown) {
      const Vec2 p = pixelPoint((which == AdButton::Close ? b.close : b.skip).center(), size);
      pointer(true, p);
      world_.tick();
      pointer(false, p);
      world_.tick();
      return true;
    }
    world_.tick();
  }
  ADD_FAILURE() << "the full-screen ad never showed its "
                << (which == AdButton::Close ? "Close" : "Skip") << " button";
  return false;
}

}  // namespace quarry::test
