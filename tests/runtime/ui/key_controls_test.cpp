// SPDX-License-Identifier: MIT
// The keys and the gamepad on the widgets: a key presses the front-most button of its
// action as a finger would (not one a panel covers), a held key holds it, and the arm
// keys and sticks move their sliders by the player's arm pattern (not under a panel the
// player must answer).

#include "runtime/ui/key_controls.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "runtime/core/input_state.h"
#include "ui_fixture.h"

namespace quarry::test {
namespace {

class KeyControls : public UiTest {
 protected:
  InputState& input = world.service<InputState>();
  SceneObject& root = canvas();

  Counted& shortcut(const char* name, const char* action, Vec2 position) {
    Counted& b = button(name, root, position);
    b.object->addComponent<KeyShortcut>().action = action;
    return b;
  }
  /// One frame with the pause key pressed in it.
  void pressPause() {
    input.pausePressed = true;
    tick();
    input.pausePressed = false;
  }
};

TEST_F(KeyControls, AKeyClicksTheFrontMostButtonOfItsActionThatAFingerCouldReach) {
  Counted& pause = shortcut("PauseButton", "pause", {500, 300});
  pressPause();
  EXPECT_EQ(pause.clicks, 1);
  EXPECT_EQ(pause.presses, 1);
  // A panel opens in front, with its own button of the same action: it takes the key.
  SceneObject& panel = rect("Panel", root, {0, 0}, {600, 400});
  panel.addComponent<Image>();
  Counted& resume = button("Resume", panel, {0, 0});
  resume.object->addComponent<KeyShortcut>().action = "pause";
  pressPause();
  EXPECT_EQ(resume.clicks, 1);
  EXPECT_EQ(pause.clicks, 1) << "behind, and not the front-most";
  // The panel goes: the pause button takes the key again.
  panel.setActive(false);
  pressPause();
  EXPECT_EQ(pause.clicks, 2);
  // Greyed out, or covered by a panel that has none: no click at all.
  pause.button->setInteractable(false);
  pressPause();
  EXPECT_EQ(pause.clicks, 2);
  pause.button->setInteractable(true);
  SceneObject& cover = rect("Cover", root, {0, 0}, {1280, 720});
  cover.addComponent<Image>();
  pressPause();
  EXPECT_EQ(pause.clicks, 2);
  cover.setActive(false);
  // A panel to answer in the middle: the pause button is in sight beside it, out of reach.
  SceneObject& page = rect("Page", root, {0, 0}, {400, 300});
  page.getComponent<UIRect>()->modal = true;
  pressPause();
  EXPECT_EQ(pause.clicks, 2);
  page.setActive(false);
  pressPause();
  EXPECT_EQ(pause.clicks, 3);
}

TEST_F(KeyControls, AHeldKeyHoldsItsButtonLikeAFinger) {
  Counted& drill = shortcut("DrillButton", "drill", {-300, -200});
  input.drillHeld = true;
  tick();
  EXPECT_TRUE(drill.button->isHeld());
  EXPECT_EQ(drill.presses, 1);
  tick(30);
  EXPECT_EQ(drill.presses, 1) << "one press for as long as it is held";
  EXPECT_EQ(drill.releases, 0);
  input.drillHeld = false;
  tick();
  EXPECT_FALSE(drill.button->isHeld());
  EXPECT_EQ(drill.releases, 1);
  EXPECT_EQ(drill.clicks, 1);
}

TEST_F(KeyControls, ArmKeysAndTheArmPatternsStickMoveTheirSliders) {
  auto slider = [&](const char* name, int slot, const char* iso, const char* sae) {
    SceneObject& o = rect(name, root, {0, 0}, {60, 180});
    Slider& s = o.addComponent<Slider>();
    s.setValue(0.5f);
    SliderKeys& k = o.addComponent<SliderKeys>();
    k.slot = slot;
    k.isoStick = iso;
    k.saeStick = sae;
    return &s;
  };
  Slider* boom = slider("Boom", 0, "rightY", "leftY");
  Slider* stick = slider("Stick", 1, "leftY", "rightY");
  EXPECT_TRUE(SliderKeys::panelShown());
  // The down key of slot 0: the boom sinks at its full range a second.
  input.armKeys[0] = -1.0f;
  tick(15);
  EXPECT_NEAR(boom->value(), 0.25f, 1e-3f);
  EXPECT_FLOAT_EQ(stick->value(), 0.5f);
  input.armKeys[0] = 0.0f;
  // The right stick pushed up: the boom in ISO, the stick in SAE.
  input.rightStickY = 1.0f;
  tick(6);
  EXPECT_NEAR(boom->value(), 0.35f, 1e-3f);
  EXPECT_FLOAT_EQ(stick->value(), 0.5f);
  settings::setArmPattern(settings::ArmPattern::Sae);
  tick(6);
  EXPECT_NEAR(boom->value(), 0.35f, 1e-3f);
  EXPECT_NEAR(stick->value(), 0.6f, 1e-3f);
  input.rightStickY = 0.0f;
  // Game time standing still (a pause): the keys move nothing.
  world.setTimeScale(0.0f);
  input.armKeys[1] = 1.0f;
  tick(10);
  EXPECT_NEAR(stick->value(), 0.6f, 1e-3f);
  world.setTimeScale(1.0f);
  tick(10);
  EXPECT_NEAR(stick->value(), 0.6f + 10.0f / 60.0f, 1e-3f);
  // A panel the player must answer over the arm panel: as no finger could, no key moves it.
  SceneObject& page = rect("Page", root, {300, 0}, {400, 300});
  page.getComponent<UIRect>()->modal = true;
  const float held = stick->value();
  tick(10);
  EXPECT_FLOAT_EQ(stick->value(), held);
  input.armKeys[1] = 0.0f;
  // Hidden, the panel no longer holds the right stick.
  root.setActive(false);
  EXPECT_FALSE(SliderKeys::panelShown());
}

TEST_F(KeyControls, TheHintShowsTheKeysOfItsSlot) {
  SceneObject& o = rect("Boom", root, {0, 0}, {60, 180});
  o.addComponent<Slider>();
  SceneObject& keys = rect("Keys", o, {0, 100}, {100, 20});
  Text& hint = keys.addComponent<Text>();
  hint.setText("R/F");
  auto& k = o.addComponent<SliderKeys>();
  k.slot = 2;
  k.hint = &hint;
  tick();
  EXPECT_EQ(hint.text(), "R/F") << "no table (headless): the scene's own text";
  input.armKeyNames[2] = "K/L";
  tick();
  EXPECT_EQ(hint.text(), "K/L");
}

}  // namespace
}  // namespace quarry::test
