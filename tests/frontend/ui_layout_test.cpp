// SPDX-License-Identifier: MIT
// The letterboxed mapping of the canvas onto windows, and the widgets' drawing order.

#include "frontend/ui_layout.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

TEST(CanvasMapping, CanvasLetterboxesIntoAnyWindow) {
  struct Case {
    float w, h, scale, ox, oy;
  } cases[] = {{1280, 720, 1, 0, 0},
               {2560, 1440, 2, 0, 0},
               {1280, 1024, 1, 0, 152},
               {1920, 720, 1, 320, 0},
               {640, 480, 0.5f, 0, 60}};
  for (const auto& c : cases) {
    const auto m = CanvasMapping::forWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.offset.x, c.ox) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.offset.y, c.oy) << c.w << "x" << c.h;
    // Canvas y grows upwards, screen y downwards; the mapping goes both ways.
    const Vec2 topLeft = m.toScreen({0, kCanvasHeight});
    EXPECT_FLOAT_EQ(topLeft.x, c.ox);
    EXPECT_FLOAT_EQ(topLeft.y, c.oy);
    const Vec2 back = m.toCanvas(m.toScreen({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 456, 1e-3);
  }
}

class UiWalk : public test::WorldTest {};

TEST_F(UiWalk, VisitsActiveWidgetsByCanvasOrderParentsFirst) {
  std::vector<std::string> seen;
  bootScene([](World& w) {
    SceneObject& top = w.createObject("Top");
    top.addComponent<Canvas>().sortOrder = 5;
    SceneObject& a = w.createObject("A", &top);
    a.addComponent<UIRect>();
    w.createObject("A1", &a).addComponent<UIRect>();
    SceneObject& hidden = w.createObject("Hidden", &top);
    hidden.setActive(false);
    w.createObject("UnderHidden", &hidden);
    SceneObject& back = w.createObject("Back");
    back.addComponent<Canvas>().sortOrder = -1;
    SceneObject& nested = w.createObject("Nested", &back);
    nested.addComponent<Canvas>();  // drawn inside its parent canvas, not on its own
    w.createObject("Loose");        // no canvas above: not a widget
  });
  forEachWidget(world, [&](SceneObject& o, const ui::Rect&) { seen.push_back(o.name()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"Back", "Nested", "Top", "A", "A1"}));
}

}  // namespace
}  // namespace quarry::frontend
