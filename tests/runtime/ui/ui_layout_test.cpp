// SPDX-License-Identifier: MIT
// Layout on the 1280 x 720 canvas: anchors, pivots, positions and sizes nest; scale
// scales about the pivot; draw order and hit tests follow siblings and canvas order, a
// sibling's sortOrder, the panel shown last, and let presses through pressThrough rects.

#include "runtime/ui/ui_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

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

std::vector<std::string> drawn(World& world) {
  std::vector<std::string> names;
  for (const ui::Element& e : ui::drawOrder(world)) names.push_back(e.object->name());
  return names;
}

TEST_F(UiLayout, SortOrderPlacesSiblingsWhateverTheTreeOrder) {
  SceneObject& c = canvas();
  // Built in the "wrong" order: the dialog first, the controls after it.
  SceneObject& dialog = rect("Dialog", c, {0, 0}, {400, 300});
  dialog.getComponent<UIRect>()->sortOrder = 20;
  rect("DialogText", dialog, {0, 0}, {100, 40});
  SceneObject& hint = rect("Hint", c, {0, 0}, {600, 100});
  hint.getComponent<UIRect>()->sortOrder = -10;
  Counted& control = button("Control", c, {0, 0});
  rect("Control2", c, {0, 0}, {10, 10});
  EXPECT_EQ(drawn(world), (std::vector<std::string>{"Canvas", "Hint", "Control", "Control2",
                                                    "Dialog", "DialogText"}));
  // The dialog lies on the control: a press at its centre hits the dialog's own image.
  dialog.addComponent<Image>();
  EXPECT_EQ(ui::hitTest(world, {640, 360}), &dialog);
  EXPECT_EQ(ui.widgetAt({640, 360}), nullptr);
  dialog.setActive(false);
  EXPECT_EQ(ui.widgetAt({640, 360}), control.object);
}

TEST_F(UiLayout, ThePanelShownLastLiesOnTopOfItsRaisedSiblings) {
  SceneObject& c = canvas();
  struct Panel {
    SceneObject* object;
    Counted* button;
  };
  std::vector<Panel> panels;
  for (const char* name : {"Offer", "Repair", "Final"}) {
    SceneObject& p = rect(name, c, {0, 0}, {600, 400});
    p.getComponent<UIRect>()->raiseWhenShown = true;
    p.addComponent<Image>();
    Counted& b = button(std::string(name) + "Button", p, {0, 0});
    p.setActive(false);
    panels.push_back({&p, &b});
  }
  // Not raised, built after the panels: stays under every raised one.
  SceneObject& plain = rect("Plain", c, {0, 0}, {600, 400});
  plain.addComponent<Image>();
  const Vec2 centre{640, 360};
  auto top = [&] { return ui.widgetAt(centre); };
  EXPECT_EQ(ui::hitTest(world, centre), &plain);

  panels[2].object->setActive(true);  // the last-built one first
  EXPECT_EQ(top(), panels[2].button->object);
  panels[0].object->setActive(true);  // built first, shown after: on top
  EXPECT_EQ(top(), panels[0].button->object);
  panels[1].object->setActive(true);
  EXPECT_EQ(top(), panels[1].button->object);
  // Showing again what is already shown raises it.
  panels[0].object->setActive(true);
  EXPECT_EQ(top(), panels[0].button->object);
  // So does showing a part of it: the page of a panel that stayed up.
  SceneObject& page = rect("Page", *panels[2].object, {0, 0}, {10, 10});
  page.setActive(false);
  page.setActive(true);
  EXPECT_EQ(top(), panels[2].button->object);
  // Hiding the top one uncovers the one shown before it.
  panels[2].object->setActive(false);
  EXPECT_EQ(top(), panels[0].button->object);
  // A press goes to what is drawn on top, through the same order.
  ui::click(*panels[0].button->object);
  tick();
  EXPECT_EQ(panels[0].button->clicks, 1);
  EXPECT_EQ(panels[1].button->clicks, 0);
  const auto order = drawn(world);
  EXPECT_LT(std::find(order.begin(), order.end(), "Repair"),
            std::find(order.begin(), order.end(), "Offer"));
  EXPECT_LT(std::find(order.begin(), order.end(), "Plain"),
            std::find(order.begin(), order.end(), "Repair"));
}

TEST_F(UiLayout, APressThroughRectAndAllUnderItLetPressesPass) {
  SceneObject& low = canvas("Low", 0);
  SceneObject& high = canvas("High", 5);
  Counted& below = button("Below", low, {0, 0});
  // An informing picture over the button: image, a framed child and a button of its own.
  SceneObject& picture = rect("Picture", high, {0, 0}, {900, 400});
  picture.addComponent<Image>();
  SceneObject& frame = rect("Frame", picture, {0, 0}, {300, 200});
  frame.addComponent<Image>();
  Counted& inside = button("Inside", picture, {300, 0});
  EXPECT_EQ(ui::hitTest(world, {640, 360}), &frame);
  picture.getComponent<UIRect>()->pressThrough = true;
  EXPECT_EQ(ui::hitTest(world, {640, 360}), below.object);
  EXPECT_EQ(ui.widgetAt({940, 360}), nullptr) << "a button under a pressThrough rect is not hit";
  ui::click(*below.object);
  tick();
  EXPECT_EQ(below.clicks, 1);
  EXPECT_EQ(inside.clicks, 0);
  // The flag is on the rect it is set on, not on its parent's other children.
  picture.getComponent<UIRect>()->pressThrough = false;
  frame.getComponent<UIRect>()->pressThrough = true;
  EXPECT_EQ(ui::hitTest(world, {640, 360}), &picture);
}

TEST_F(UiLayout, AModalPanelStopsEveryPressUnderItOnItsCanvasAndTheLowerOnes) {
  SceneObject& low = canvas("Low", 0);
  SceneObject& c = canvas("Hud", 5);
  Counted& elsewhere = button("Elsewhere", low, {-500, -250});
  Counted& pause = button("Pause", c, {560, 300});
  // A completion page in the middle, its own button on it, a control drawn above it.
  SceneObject& page = rect("Page", c, {0, 0}, {600, 400});
  page.addComponent<Image>();
  Counted& next = button("Next", page, {0, -120});
  Counted& above = button("Above", c, {-560, 300});
  above.object->getComponent<UIRect>()->sortOrder = 30;
  page.getComponent<UIRect>()->sortOrder = 20;
  EXPECT_EQ(ui.widgetAt(at(*pause.object)), pause.object) << "not modal: beside it, it is hit";
  page.getComponent<UIRect>()->modal = true;
  // Nothing under it takes a press, on its canvas or a lower one; its own do, and so does
  // what is drawn over it.
  EXPECT_EQ(ui::hitTest(world, at(*pause.object)), &page);
  EXPECT_EQ(ui::hitTest(world, at(*elsewhere.object)), &page);
  EXPECT_EQ(ui.widgetAt(at(*next.object)), next.object);
  EXPECT_EQ(ui.widgetAt(at(*above.object)), above.object);
  for (Counted* b : {&pause, &elsewhere, &next, &above}) ui::click(*b->object);
  tick();
  EXPECT_EQ(pause.presses + pause.clicks + elsewhere.presses + elsewhere.clicks, 0);
  EXPECT_EQ(next.clicks, 1);
  EXPECT_EQ(above.clicks, 1);
  EXPECT_EQ(ui::modalOver(world, *pause.object), &page);
  EXPECT_EQ(ui::modalOver(world, *next.object), nullptr) << "its own lie on it, not under";
  EXPECT_EQ(ui::modalOver(world, *above.object), nullptr);
  // Hidden, it holds nothing back; a press-through parent makes it let presses pass.
  page.setActive(false);
  EXPECT_EQ(ui.widgetAt(at(*pause.object)), pause.object);
  page.setActive(true);
  page.getComponent<UIRect>()->pressThrough = true;
  EXPECT_EQ(ui.widgetAt(at(*pause.object)), pause.object);
}

TEST_F(UiLayout, AModalPanelMadeHiddenHoldsBackOnceShownAndNoLongerOnceDestroyed) {
  SceneObject& c = canvas();
  Counted& pedal = button("Pedal", c, {-300, 0});
  // Made hidden and made modal before it was ever shown (as a scene's offer panels are).
  SceneObject& offer = make("Offer", &c);
  offer.setActive(false);
  UIRect& r = offer.addComponent<UIRect>();
  r.size = {400, 300};
  r.modal = true;
  EXPECT_FALSE(ui::anyModalShown(world));
  EXPECT_EQ(ui::modalOver(world, *pedal.object), nullptr);
  offer.setActive(true);
  EXPECT_TRUE(ui::anyModalShown(world));
  EXPECT_EQ(ui::modalOver(world, *pedal.object), &offer);
  world.destroy(offer);
  tick();
  EXPECT_FALSE(ui::anyModalShown(world));
  EXPECT_EQ(ui::modalOver(world, *pedal.object), nullptr);
}

TEST_F(UiLayout, ACoveredRectStepsAsideWhileItsCoverIsShownAndComesBackAfter) {
  SceneObject& c = canvas();
  // The driving pedals under a cut scene: the cover is any object, not a widget.
  Counted& pedal = button("Pedal", c, {0, 0});
  SceneObject& label = rect("Label", *pedal.object, {0, 0}, {50, 20});
  SceneObject& cutScene = make("CutScene");
  SceneObject& other = make("Other");
  pedal.object->getComponent<UIRect>()->coveredBy = {Ref<SceneObject>(&cutScene),
                                                     Ref<SceneObject>(&other)};
  cutScene.setActive(false);
  other.setActive(false);
  auto listed = [&](const SceneObject& o) {
    const auto order = ui::drawOrder(world);
    return std::any_of(order.begin(), order.end(),
                       [&](const ui::Element& e) { return e.object == &o; });
  };
  EXPECT_TRUE(listed(*pedal.object));
  EXPECT_EQ(ui::hitTest(world, {640, 360}), pedal.object);
  for (SceneObject* cover : {&cutScene, &other}) {
    cover->setActive(true);
    EXPECT_FALSE(listed(*pedal.object)) << cover->name();
    EXPECT_FALSE(listed(label)) << "what lies under it steps aside too";
    EXPECT_EQ(ui::hitTest(world, {640, 360}), nullptr);
    EXPECT_TRUE(pedal.object->activeSelf()) << "its own flag is left alone";
    cover->setActive(false);
  }
  EXPECT_TRUE(listed(*pedal.object));
  // A cover that was destroyed covers nothing.
  world.destroy(cutScene);
  tick();
  EXPECT_EQ(ui::hitTest(world, {640, 360}), pedal.object);
}

}  // namespace
}  // namespace quarry::test
