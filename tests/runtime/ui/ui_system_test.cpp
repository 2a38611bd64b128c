// SPDX-License-Identifier: MIT
// Pointer input: presses, releases and clicks of buttons, what catches a hit, front-most
// wins, slider drags, holds across frames, several fingers at once.

#include "runtime/ui/ui_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ui/ui_fixture.h"
#include "support/probe.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

class UiInput : public UiTest {};

TEST_F(UiInput, AClickFiresOnlyOnReleaseOverTheSamePressedButton) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {-300, 0});
  auto& b = button("B", c, {300, 0});

  ui.pointerDown(0, at(*a.object));
  tick();
  EXPECT_EQ(a.presses, 1);
  EXPECT_TRUE(a.button->isHeld());
  EXPECT_EQ(a.clicks, 0);  // no click on the way down
  ui.pointerMove(0, at(*b.object));
  ui.pointerUp(0, at(*b.object));  // let go over another button
  tick();
  EXPECT_EQ(a.releases, 1);
  EXPECT_FALSE(a.button->isHeld());
  EXPECT_EQ(a.clicks, 0);
  EXPECT_EQ(b.presses + b.releases + b.clicks, 0);

  // Sliding off and back on before letting go still clicks; the edge counts as over.
  ui.pointerDown(0, at(*a.object, {0.1f, 0.1f}));
  ui.pointerMove(0, {640, 700});
  ui.pointerUp(0, at(*a.object, {1.0f, 1.0f}));
  tick();
  EXPECT_EQ(a.clicks, 1);

  // Down on nothing, up on a button: neither press nor click.
  ui.pointerDown(0, {640, 700});
  ui.pointerUp(0, at(*b.object));
  tick();
  EXPECT_EQ(b.presses + b.releases + b.clicks, 0);
  EXPECT_EQ(ui.pendingEvents(), 0u);
}

TEST_F(UiInput, ClicksReachTheFrameStepsOfTheSameFrame) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {0, 0});
  std::vector<std::string> order;
  a.button->onClick.add([&] { order.push_back("click@" + std::to_string(world.frame())); });
  Probe& p = make("Watcher").addComponent<Probe>();
  p.frame = [&](Probe&) {
    if (order.size() == 1) order.push_back("frame@" + std::to_string(world.frame()));
  };
  tick();
  ui::click(*a.object);
  EXPECT_EQ(a.clicks, 0);  // queued, delivered at the input stage
  tick();
  EXPECT_THAT(order, ElementsAre("click@2", "frame@2"));
}

TEST_F(UiInput, ANonInteractableButtonIgnoresThePointerButStillCoversWhatIsBehind) {
  SceneObject& c = canvas();
  auto& behind = button("Behind", c, {0, 0});
  auto& off = button("Off", c, {0, 0});
  off.button->setInteractable(false);
  ui::press(*off.object);
  tick();
  EXPECT_FALSE(off.button->isHeld());
  ui::release(*off.object);
  ui::click(*off.object);
  tick();
  EXPECT_EQ(off.presses + off.releases + off.clicks, 0);
  EXPECT_EQ(behind.presses + behind.clicks, 0);

  // Pressed while it accepted input, then switched off: the release brings nothing.
  off.button->setInteractable(true);
  ui::press(*off.object);
  tick();
  EXPECT_EQ(off.presses, 1);
  off.button->setInteractable(false);
  ui::release(*off.object);
  tick();
  EXPECT_EQ(off.releases, 0);
  EXPECT_EQ(off.clicks, 0);
  EXPECT_FALSE(off.button->isHeld());
}

TEST_F(UiInput, ADisabledOrHiddenButtonAtReleaseDoesNotClick) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {0, 0});
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  const Case cases[] = {
      {"component disabled", [&](bool on) { a.button->setEnabled(on); }},
      {"object inactive", [&](bool on) { a.object->setActive(on); }},
      {"parent inactive", [&](bool on) { c.setActive(on); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a.clicks = 0;
    ui::press(*a.object);
    tick();
    ASSERT_TRUE(a.button->isHeld());
    k.set(false);
    tick();
    EXPECT_FALSE(a.button->isHeld());  // let go when it stops being there
    k.set(true);
    ui::release(*a.object);
    tick();
    EXPECT_EQ(a.clicks, 0);
    EXPECT_FALSE(a.button->isHeld());
  }
}

TEST_F(UiInput, HiddenWidgetsDoNotCatchHits) {
  SceneObject& c = canvas();
  auto& behind = button("Behind", c, {0, 0});
  struct Case {
    const char* what;
    std::function<void(SceneObject&, bool)> hide;
  };
  const Case cases[] = {
      {"inactive object", [](SceneObject& o, bool h) { o.setActive(!h); }},
      {"inactive parent",
       [](SceneObject& o, bool h) { o.transform().parent()->object().setActive(!h); }},
      {"image disabled", [](SceneObject& o, bool h) { o.getComponent<Image>()->setEnabled(!h); }},
      {"image not a raycast target",
       [](SceneObject& o, bool h) { o.getComponent<Image>()->raycastTarget = !h; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SceneObject& holder = rect(std::string("Holder ") + k.what, c, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& cover = button(std::string("Cover ") + k.what, holder, {0, 0});
    k.hide(*cover.object, true);
    behind.clicks = 0;
    ui.pointerDown(0, {640, 360});
    ui.pointerUp(0, {640, 360});
    tick();
    EXPECT_EQ(cover.presses + cover.clicks, 0);
    EXPECT_EQ(behind.clicks, 1);  // the pointer went through to what is behind
    k.hide(*cover.object, false);
    ui.pointerDown(0, {640, 360});
    ui.pointerUp(0, {640, 360});
    tick();
    EXPECT_EQ(cover.clicks, 1);
    EXPECT_EQ(behind.clicks, 1);
    holder.setActive(false);
  }
}

TEST_F(UiInput, FrontMostWins) {
  SceneObject& low = canvas("Low", 0);
  SceneObject& high = canvas("High", 3);  // created later; its sort order puts it on top anyway
  SceneObject& later = canvas("Later", 3);
  auto& under = button("Under", high, {0, 0});
  auto& laterSibling = button("LaterSibling", high, {50, 0});
  auto& onLow = button("OnLow", low, {400, 0});
  auto& onLater = button("OnLater", later, {400, 0});
  auto& parent = button("Parent", low, {-400, 0}, {300, 200});
  auto& child = button("Child", *parent.object, {0, 0}, {100, 50});
  const auto tap = [&](Vec2 p) {
    ui.pointerDown(0, p);
    ui.pointerUp(0, p);
    tick();
  };
  tap({640 + 25, 360});  // Under and LaterSibling overlap here
  EXPECT_EQ(laterSibling.clicks, 1);
  EXPECT_EQ(under.clicks, 0);
  tap({640 + 400, 360});  // OnLow under OnLater (same sort order, later canvas on top)
  EXPECT_EQ(onLater.clicks, 1);
  EXPECT_EQ(onLow.clicks, 0);
  tap({640 - 400, 360});  // a child over its parent
  EXPECT_EQ(child.clicks, 1);
  EXPECT_EQ(parent.clicks, 0);
  tap({640 - 400 + 120, 360});  // beside the child: the parent
  EXPECT_EQ(parent.clicks, 1);
  later.getComponent<Canvas>()->sortOrder = -1;
  tap({640 + 400, 360});
  EXPECT_EQ(onLow.clicks, 1);
}

TEST_F(UiInput, ALabelOnAButtonPassesTheHitToTheButton) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {0, 0});
  SceneObject& icon = rect("Icon", *a.object, {0, 0}, {40, 40});
  icon.addComponent<Image>();
  ui.pointerDown(0, at(icon));
  ui.pointerUp(0, at(icon));
  tick();
  EXPECT_EQ(a.clicks, 1);
}

TEST_F(UiInput, SliderDragSetsTheValueAndNotifies) {
  SceneObject& c = canvas();
  SceneObject& track = rect("Track", c, {0, 0}, {400, 40});  // x 440..840
  Slider& s = track.addComponent<Slider>();
  s.setRange(-2.0f, 2.0f);
  std::vector<float> seen;
  s.onValueChanged.push_back([&](float v) { seen.push_back(v); });
  ui::dragSlider(s, 0.75f);
  tick();
  EXPECT_FLOAT_EQ(s.value(), 1.0f);
  ASSERT_EQ(seen.size(), 1u);  // taken at the handle: no jump before the drag
  EXPECT_FLOAT_EQ(seen[0], 1.0f);

  // A raw pointer: the value jumps to the pointer, follows it, clamps past the ends.
  ui.pointerDown(0, {440 + 100, 360});
  tick();
  EXPECT_FLOAT_EQ(s.value(), -1.0f);
  ui.pointerMove(0, {2000, 0});  // far outside: still dragging, clamped
  tick();
  EXPECT_FLOAT_EQ(s.value(), 2.0f);
  ui.pointerUp(0, {440, 0});
  tick();
  EXPECT_FLOAT_EQ(s.value(), -2.0f);
  ui.pointerMove(0, {840, 360});  // the pointer is up: nothing follows
  tick();
  EXPECT_FLOAT_EQ(s.value(), -2.0f);

  s.interactable = false;
  ui::dragSlider(s, 1.0f);
  tick();
  EXPECT_FLOAT_EQ(s.value(), -2.0f);
}

TEST_F(UiInput, SlidersFollowTheirDirection) {
  SceneObject& c = canvas();
  struct Case {
    Slider::Direction direction;
    Vec2 size;
    Vec2 fraction;  ///< where in the rect the pointer goes down
    float expect;
  };
  const Case cases[] = {
      {Slider::Direction::LeftToRight, {400, 40}, {0.25f, 0.5f}, 0.25f},
      {Slider::Direction::RightToLeft, {400, 40}, {0.25f, 0.5f}, 0.75f},
      {Slider::Direction::BottomToTop, {40, 400}, {0.5f, 0.25f}, 0.25f},
      {Slider::Direction::TopToBottom, {40, 400}, {0.5f, 0.25f}, 0.75f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.direction));
    SceneObject& o = rect("Slider", c, {0, 0}, k.size);
    Slider& s = o.addComponent<Slider>();
    s.direction = k.direction;
    ui.pointerDown(0, at(o, k.fraction));
    tick();
    EXPECT_FLOAT_EQ(s.normalizedValue(), k.expect);
    ui.pointerUp(0, at(o, k.fraction));
    ui::dragSlider(s, 0.9f);
    tick();
    EXPECT_NEAR(s.normalizedValue(), 0.9f, 1e-5f);
    o.setActive(false);
  }
}

TEST_F(UiInput, APressAndHoldStaysHeldAcrossFrames) {
  SceneObject& c = canvas();
  auto& gas = button("Gas", c, {400, 0});
  auto& brake = button("Brake", c, {-400, 0});
  int heldFrames = 0;
  Probe& p = make("Watcher").addComponent<Probe>();
  p.frame = [&](Probe&) { heldFrames += gas.button->isHeld() ? 1 : 0; };
  ui::press(*gas.object);
  tick(30);
  EXPECT_EQ(heldFrames, 30);
  EXPECT_EQ(gas.presses, 1);
  EXPECT_EQ(gas.releases, 0);
  // A second finger on another button: both held; letting one go keeps the other.
  ui::press(*brake.object);
  tick();
  EXPECT_TRUE(gas.button->isHeld());
  EXPECT_TRUE(brake.button->isHeld());
  ui::release(*brake.object);
  tick();
  EXPECT_FALSE(brake.button->isHeld());
  EXPECT_TRUE(gas.button->isHeld());
  // Two fingers on one button: held until the last one lifts.
  ui.pointerDown(7, at(*gas.object));
  tick();
  ui::release(*gas.object);
  tick();
  EXPECT_TRUE(gas.button->isHeld());
  ui.pointerUp(7, at(*gas.object));
  tick();
  EXPECT_FALSE(gas.button->isHeld());
  EXPECT_EQ(gas.presses, 2);
  EXPECT_EQ(gas.releases, 2);
  EXPECT_EQ(gas.clicks, 2);
  EXPECT_EQ(heldFrames, 30 + 4);
}

TEST_F(UiInput, AHandlerThatChangesTheSceneIsSafe) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {0, 0});
  auto& b = button("B", c, {0, 0});  // on top of A
  // B's press destroys it and its release is never heard; A is not clicked by accident.
  b.button->onPress.add([&] { destroy(*b.object); });
  ui::press(*b.object);
  tick(2);
  ui.pointerUp(UiSystem::kHelperPointers, {640, 360});
  tick();
  EXPECT_EQ(b.releases, 0);
  EXPECT_EQ(a.presses + a.clicks, 0);
  // A release handler that hides the button: no click after it.
  a.button->onRelease.add([&] { a.object->setActive(false); });
  ui::click(*a.object);
  tick();
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(a.clicks, 0);
}

TEST_F(UiInput, WidgetsOnScreenTellWhichAPressAtTheirCentreReaches) {
  SceneObject& c = canvas();
  auto& open = button("Open", c, {-400, 0});
  auto& covered = button("Covered", c, {0, 0});
  auto& off = button("Off", c, {400, 0});
  off.button->setInteractable(false);
  auto& hidden = button("Hidden", c, {400, 200});
  hidden.object->setActive(false);
  SceneObject& cover = rect("Cover", c, {0, 0}, {300, 300});
  cover.addComponent<Image>();
  SceneObject& slider = rect("Slider", c, {-400, 200}, {200, 40});
  slider.addComponent<Slider>();
  struct Want {
    SceneObject* widget;
    bool reachable;
    SceneObject* hit;
  };
  const Want want[] = {{open.object, true, open.object},
                       {covered.object, false, &cover},
                       {off.object, false, off.object},
                       {&slider, true, &slider}};
  const auto seen = ui.widgetsOnScreen();
  ASSERT_EQ(seen.size(), std::size(want));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(want[i].widget->name());
    EXPECT_EQ(seen[i].widget, want[i].widget);
    EXPECT_EQ(seen[i].reachable, want[i].reachable);
    EXPECT_EQ(seen[i].hit, want[i].hit);
    EXPECT_EQ(seen[i].rect, ui::rectOf(*want[i].widget));
    // The same answer as a press there would get.
    EXPECT_EQ(ui.widgetAt(seen[i].rect.center()) == seen[i].widget, seen[i].reachable);
  }
}

TEST_F(UiInput, HelpersOnHiddenWidgetsWarn) {
  SceneObject& c = canvas();
  auto& a = button("A", c, {0, 0});
  a.object->setActive(false);
  ui::click(*a.object);
  tick();
  EXPECT_EQ(a.clicks, 0);
  EXPECT_TRUE(logged("ui: click on the inactive \"A\": nothing there to hit"));
  ui::release(*a.object);
  EXPECT_TRUE(logged("ui: release of \"A\", which no press() holds"));
}

}  // namespace
}  // namespace quarry::test
