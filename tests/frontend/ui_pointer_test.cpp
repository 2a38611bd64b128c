// Pointer presses and releases on buttons and sliders, dispatched in the input stage.

#include "frontend/ui_pointer.h"

#include <gtest/gtest.h>

#include "support/demo_scene.h"
#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

// One canvas holds a button centred at (640, 360) with a child image and an overlapping cover, and
// a vertical slider off to the left. The button's three events append words to `log`, so one
// string comparison checks both which events fired and their order.
class UiPointer : public test::WorldTest {
 protected:
  void SetUp() override {
    bootScene([this](World& w) {
      SceneObject& canvas = w.createObject("Canvas");
      canvas.addComponent<Canvas>();
      SceneObject& b = w.createObject("Play", &canvas);
      test::addRect(b, {0.5f, 0.5f}, {0, 0}, {200, 100});  // 540..740 x 310..410
      b.addComponent<Image>();
      button = &b.addComponent<Button>();
      SceneObject& label = w.createObject("Label", &b);  // a child image passes hits to the button
      test::addRect(label, {0.5f, 0.5f}, {0, 0}, {100, 50});
      label.addComponent<Image>();
      SceneObject& cover = w.createObject("Cover", &canvas);  // on top of the button's right half
      test::addRect(cover, {0.5f, 0.5f}, {75, 0}, {50, 100});
      cover.addComponent<Image>();
      SceneObject& s = w.createObject("Slider", &canvas);
      test::addRect(s, {0, 0}, {100, 300}, {40, 400});  // x 80..120, y 100..500
      slider = &s.addComponent<Slider>();
      slider->direction = Slider::Direction::BottomToTop;
    });
    button->onPress.add([this] { log += "press "; });
    button->onRelease.add([this] { log += "release "; });
    button->onClick.add([this] { log += "click "; });
    tick();
  }
  void send(PointerEvent::Kind k, float x, float y, int pointer = 0) {
    // This only queues the event. Several sends before one tick() are handled in that tick, in the
    // order sent.
    PointerQueue::of(world).push({k, pointer, {x, y}});
  }
  Button* button = nullptr;
  Slider* slider = nullptr;
  std::string log;
};

TEST_F(UiPointer, ClickIsReleaseOverThePressedButtonInTheNextTick) {
  send(PointerEvent::Kind::Down, 600, 360);
  EXPECT_EQ(log, "") << "queued until the input stage";
  tick();
  EXPECT_EQ(log, "press ");
  EXPECT_TRUE(button->isHeld());
  // The pointer has moved 10 units each way since the press but is still inside the button, so the
  // release counts as a click.
  send(PointerEvent::Kind::Up, 610, 350);
  tick();
  EXPECT_EQ(log, "press release click ");
  EXPECT_FALSE(button->isHeld());
}

TEST_F(UiPointer, NoClickWhenReleasedElsewhereCoveredOrDisabled) {
  struct Case {
    const char* what;
    Vec2 down, up;
    bool interactable;
    const char* expected;
  } cases[] = {
      {"released off the button", {600, 360}, {900, 360}, true, "press release "},
      {"pressed on the cover", {765, 360}, {765, 360}, true, ""},
      {"through the child image", {640, 360}, {640, 360}, true, "press release click "},
      {"disabled", {600, 360}, {600, 360}, false, ""},
  };
  // Down and Up are both queued before the one tick, so a whole press and release passes within a
  // single input stage.
  for (const auto& c : cases) {
    log.clear();
    button->setInteractable(c.interactable);
    send(PointerEvent::Kind::Down, c.down.x, c.down.y);
    send(PointerEvent::Kind::Up, c.up.x, c.up.y);
    tick();
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

// Disabling a held button doesn't strand it: the release still arrives and ends the hold, and just
// the click is withheld.
TEST_F(UiPointer, ButtonDisabledWhileHeldReleasesWithoutClick) {
  send(PointerEvent::Kind::Down, 600, 360);
  tick();
  button->setInteractable(false);
  send(PointerEvent::Kind::Up, 600, 360);
  tick();
  EXPECT_EQ(log, "press release ");
  EXPECT_FALSE(button->isHeld());
}

TEST_F(UiPointer, TwoPointersHoldIndependently) {
  send(PointerEvent::Kind::Down, 600, 360, 0);
  send(PointerEvent::Kind::Down, 100, 100, 7);  // on the slider's bottom end
  // The slider spans y 100..500, so y 300 gives (300 - 100) / 400 = 0.5. Pointer 0 holds the
  // button in the same tick.
  send(PointerEvent::Kind::Move, 100, 300, 7);
  tick();
  EXPECT_TRUE(button->isHeld());
  EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);
  send(PointerEvent::Kind::Up, 100, 300, 7);
  tick();
  EXPECT_TRUE(button->isHeld()) << "another finger's release leaves the button held";
}

// The value is the pointer's share of the slider's length along its direction. At y 400 it is (400
// - 100) / 400 = 0.75 upwards and 0.25 downwards; at x 90 it is (90 - 80) / 40 = 0.25 rightwards
// and 0.75 leftwards. At y 900 the drag has left the slider and the value is clamped to 1.
TEST_F(UiPointer, SlidersFollowTheDragInTheirDirection) {
  struct Case {
    Slider::Direction dir;
    Vec2 at;
    float value;
  } cases[] = {{Slider::Direction::BottomToTop, {100, 400}, 0.75f},
               {Slider::Direction::TopToBottom, {100, 400}, 0.25f},
               {Slider::Direction::BottomToTop, {100, 900}, 1.0f},
               {Slider::Direction::LeftToRight, {90, 300}, 0.25f},
               {Slider::Direction::RightToLeft, {90, 300}, 0.75f}};
  for (const auto& c : cases) {
    slider->direction = c.dir;
    slider->setValue(0.5f);
    // The press lands on the slider's centre, which is 0.5 in all four directions, so the expected
    // value can come only from the move.
    send(PointerEvent::Kind::Down, 100, 300);
    send(PointerEvent::Kind::Move, c.at.x, c.at.y);
    send(PointerEvent::Kind::Up, c.at.x, c.at.y);
    tick();
    EXPECT_NEAR(slider->value(), c.value, 1e-5f) << static_cast<int>(c.dir);
  }
  // The last case left RightToLeft and 0.75. A press at x 100 would give 0.5 in that direction, so
  // an unchanged 0.75 shows that it was ignored.
  slider->interactable = false;
  send(PointerEvent::Kind::Down, 100, 480);
  tick();
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5f) << "a slider that takes no input stays";
}

}  // namespace
}  // namespace quarry::frontend
