// Layout on the 1280 x 720 canvas: anchors, pivots, positions and sizes nest; scale
// scales about the pivot; draw order and hit tests follow siblings and canvas order.

#include "runtime/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "runtime/ui/ui_fixture.h"

namespace quarry::test {
namespace {

class UiLayout : public UiTest {};

TEST_F(UiLayout, NestedAnchoredRects) {
  SceneObject& c = canvas();
  // A panel stretched over the canvas with 100 px margins left/right and 50 top/bottom.
  SceneObject& panel = rect("Panel", c, {0, 0}, {-200, -100}, {0, 0}, {1, 1});
  // Top-right corner of the panel, pivot on its own top-right corner, 10 px inside.
  SceneObject& badge = rect("Badge", panel, {-10, -10}, {50, 20}, {1, 1}, {1, 1}, {1, 1});
  // Stretched across the panel's bottom half, height = half the panel + 0.
  SceneObject& bottom = rect("Bottom", panel, {0, 0}, {0, 0}, {0, 0}, {1, 0.5f});
  // A centred point-anchored child of the bottom half, shifted right and up.
  SceneObject& label = rect("Label", bottom, {30, -20}, {100, 40});
  // Anchored at the bottom-left with the pivot bottom-left: position is the corner.
  SceneObject& corner = rect("Corner", c, {16, 8}, {64, 32}, {0, 0}, {0, 0}, {0, 0});
  // No UIRect: shares its parent's rect; its child is laid out in that.
  SceneObject& group = make("Group", &panel);
  SceneObject& inGroup = rect("InGroup", group, {0, 0}, {10, 10}, {0, 0}, {0, 0}, {0, 0});

  struct Case {
    SceneObject* object;
    ui::Rect expect;
  };
  const Case cases[] = {
      {&c, {{0, 0}, {1280, 720}}},
      {&panel, {{100, 50}, {1180, 670}}},
      {&badge, {{1120, 640}, {1170, 660}}},
      {&bottom, {{100, 50}, {1180, 360}}},
      {&label, {{640 + 30 - 50, 205 - 20 - 20}, {640 + 30 + 50, 205 - 20 + 20}}},
      {&corner, {{16, 8}, {80, 40}}},
      {&group, {{100, 50}, {1180, 670}}},
      {&inGroup, {{100, 50}, {110, 60}}},
  };
  for (const Case& k : cases) EXPECT_EQ(ui::rectOf(*k.object), k.expect) << k.object->name();
}

TEST_F(UiLayout, ScaleShrinksAboutThePivotAndCarriesToChildren) {
  SceneObject& c = canvas();
  SceneObject& panel = rect("Panel", c, {0, 0}, {400, 200});  // centred: (440,260)-(840,460)
  SceneObject& child = rect("Child", panel, {0, 0}, {0, 0}, {0, 0}, {0.5f, 1});  // left half
  panel.transform().setLocalScale({0.5f, 0.5f, 1});
  EXPECT_EQ(ui::rectOf(panel), (ui::Rect{{540, 310}, {740, 410}}));
  EXPECT_EQ(ui::rectOf(child), (ui::Rect{{540, 310}, {640, 410}}));
  panel.transform().setLocalScale({0, 0, 1});  // popped away: a point, nothing to hit
  EXPECT_EQ(ui::hitTest(world, {600, 350}), nullptr);
}

TEST_F(UiLayout, ACanvasIsTheWholeCanvasAndObjectsOffItHaveNoRect) {
  SceneObject& c = canvas();
  c.addComponent<UIRect>().size = {10, 10};  // not used for a canvas
  EXPECT_EQ(ui::rectOf(c), (ui::Rect{{0, 0}, {1280, 720}}));
  SceneObject& loose = make("Loose");
  loose.addComponent<UIRect>();
  EXPECT_FALSE(ui::layoutOf(loose).has_value());
  EXPECT_EQ(ui::rectOf(loose), ui::Rect{});
  EXPECT_TRUE(logged("ui: \"Loose\" is under no canvas; it has no rect"));
}

TEST_F(UiLayout, DrawOrderIsCanvasOrderThenTreeOrderAndSkipsHiddenBranches) {
  SceneObject& top = canvas("Top", 5);
  SceneObject& low = canvas("Low", 0);
  SceneObject& a = rect("A", low, {0, 0}, {10, 10});
  SceneObject& a1 = rect("A1", a, {0, 0}, {10, 10});
  SceneObject& b = rect("B", low, {0, 0}, {10, 10});
  SceneObject& hidden = rect("Hidden", low, {0, 0}, {10, 10});
  rect("UnderHidden", hidden, {0, 0}, {10, 10});
  hidden.setActive(false);
  SceneObject& t = rect("T", top, {0, 0}, {10, 10});
  SceneObject& nested = make("Nested", &t);  // a canvas inside a canvas is its own root
  nested.addComponent<Canvas>().sortOrder = -1;
  SceneObject& n1 = rect("N1", nested, {0, 0}, {10, 10});
  std::vector<std::string> names;
  for (const ui::Element& e : ui::drawOrder(world)) names.push_back(e.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Nested", "N1", "Low", "A", "A1", "B", "Top", "T"}));
  (void)a1, (void)b, (void)n1;
}

}  // namespace
}  // namespace quarry::test
