// SPDX-License-Identifier: MIT
#include "menus/settings_screen.h"

#include <cmath>
#include <string>

#include "ads/native_ads.h"
#include "level/ui_handler.h"
#include "menus/scene_helpers.h"
#include "platform/os.h"
#include "platform/settings.h"

namespace quarry {

QUARRY_DESCRIBE(SettingsScreen) {
  d.field("panel", &SettingsScreen::panel);
  d.field("pages", &SettingsScreen::pages);
  d.field("tabs", &SettingsScreen::tabs);
  d.field("masterSlider", &SettingsScreen::masterSlider);
  d.field("musicSlider", &SettingsScreen::musicSlider);
  d.field("masterValue", &SettingsScreen::masterValue);
  d.field("musicValue", &SettingsScreen::musicValue);
  d.field("effectsSlider", &SettingsScreen::effectsSlider);
  d.field("effectsValue", &SettingsScreen::effectsValue);
  d.field("display", &SettingsScreen::display);
  d.field("vsync", &SettingsScreen::vsync);
  d.field("quality", &SettingsScreen::quality);
  d.field("focusPause", &SettingsScreen::focusPause);
  d.field("armPattern", &SettingsScreen::armPattern);
  d.field("frameTime", &SettingsScreen::frameTime);
  d.field("rows", &SettingsScreen::rows);
  d.field("prompt", &SettingsScreen::prompt);
  d.operation("Open", &SettingsScreen::Open);
  d.operation("Close", &SettingsScreen::Close);
  d.operation("ShowPage", &SettingsScreen::ShowPage);
  d.operation("SetFullscreen", &SettingsScreen::SetFullscreen);
  d.operation("SetVsync", &SettingsScreen::SetVsync);
  d.operation("SetQuality", &SettingsScreen::SetQuality);
  d.operation("SetPauseOnFocusLoss", &SettingsScreen::SetPauseOnFocusLoss);
  d.operation("SetArmPattern", &SettingsScreen::SetArmPattern);
  d.operation("CaptureKey", &SettingsScreen::CaptureKey);
  d.operation("CaptureButton", &SettingsScreen::CaptureButton);
  d.operation("ResetControls", &SettingsScreen::ResetControls);
}

namespace {

// Splits 0xRRGGBB into channels from 0 to 1 with full opacity. For 0xF2B705 the red byte is 0xF2 =
// 242, giving 242 / 255 = 0.949; green is 183 / 255 = 0.718 and blue 5 / 255 = 0.020.
constexpr Color rgb(unsigned hex) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
          static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
          1.0f};
}

// The game's palette: accent yellow for the chosen button, dark slate for the others.
constexpr Color kChosen = rgb(0xF2B705), kOther = rgb(0x2C3A49);
// Label colours that pair with the two above: dark on the yellow button, white on the slate one.
constexpr Color kDarkText = rgb(0x1B1F24), kLightText = rgb(0xFFFFFF);

/// The text of a button's "Label" child.
Text* labelOf(SceneObject* button) {
  if (!button) return nullptr;
  Transform* t = button->transform().findChild("Label");
  return t ? t->object().getComponent<Text>() : nullptr;
}

/// Highlights the button of the chosen value.
void showChoice(const std::vector<Ref<Image>>& buttons, int chosen) {
  // The position in the list is the value, so an empty entry is skipped but still counts. A chosen
  // value outside the list leaves every button in the unchosen colours.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Image* image = buttons[i].get();
    if (!image) continue;
    const bool on = static_cast<int>(i) == chosen;
    image->color = on ? kChosen : kOther;
    if (Text* t = labelOf(&image->object())) t->color = on ? kDarkText : kLightText;
  }
}

// A widget that is not set in the scene, or is already gone, is passed over, so callers need no
// check of their own.
void setText(const Ref<Text>& text, const std::string& s) {
  if (Text* t = text.get()) t->setText(s);
}

}  // namespace

// Rounds to the nearest whole percent: 0.456 becomes 45.6 and shows as "46 %", where a plain cast
// would show 45.
std::string SettingsScreen::Percent(float volume) {
  return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + " %";
}

std::string SettingsScreen::PatternLayout(int pattern) {
  // Any value other than Sae gets the ISO text.
  return pattern == static_cast<int>(settings::ArmPattern::Sae)
             ? "SAE: the boom on the left stick, the stick (arm) and the bucket on the right"
             : "ISO: the stick (arm) on the left stick, the boom and the bucket on the right";
}

void SettingsScreen::onCreated() {
  // The sliders set the volumes as they are dragged (and show the value beside them).
  if (Slider* s = masterSlider.get())
    s->onValueChanged.push_back([this](float v) {
      settings::setMasterVolume(v);
      setText(masterValue, Percent(settings::masterVolume()));
    });
  if (Slider* s = musicSlider.get())
    s->onValueChanged.push_back([this](float v) {
      settings::setMusicVolume(v);
      setText(musicValue, Percent(settings::musicVolume()));
    });
  if (Slider* s = effectsSlider.get())
    s->onValueChanged.push_back([this](float v) {
      settings::setEffectsVolume(v);
      setText(effectsValue, Percent(settings::effectsVolume()));
    });
}

void SettingsScreen::onFrame() {
  pauseOnFocusLoss();
  SceneObject* screen = panel.get();
  // Also false when a parent of the panel is hidden; the Escape handling and the repainting below
  // then rest.
  if (!screen || !screen->activeInHierarchy()) return;
  // Escape leaves the screen (during a capture the window takes it to cancel instead).
  if (os::backKeyReleased()) {
    Close();
    return;
  }
  const float dt = time::unscaledDeltaTime();
  // Moves a tenth of the way towards the newest frame time, which steadies the readout: from 0.016
  // s, one frame of 0.036 s gives 0.018 s. A value of 0 means no sample yet, so the first frame is
  // taken whole. Unscaled time is used because the screen also opens over a paused level.
  smoothedFrame = smoothedFrame <= 0.0f ? dt : smoothedFrame + (dt - smoothedFrame) * 0.1f;
  if (smoothedFrame > 0.0f) setText(frameTime, "Frame time " + FPSScript::Readout(smoothedFrame));
  // A capture is finished by the settings module, not by a method here, so the rows have to be
  // read again each frame to show the new binding.
  refresh();
}

void SettingsScreen::pauseOnFocusLoss() {
  if (!os::windowFocusLost() || !settings::pauseOnFocusLoss()) return;
  UIHandler* hud = UIHandler::manager.get();
  if (!hud || time::scale() <= 0.0f) return;  // no level here, or it stands still already
  // If one of these panels is already up, it stays as it is and OnPause is not called over it.
  for (const Ref<SceneObject>* shown :
       {&hud->Pause, &hud->Complete, &hud->Fail, &hud->RateUs, &hud->TimeFail, &hud->HealthFail})
    if (SceneObject* o = shown->get(); o && o->activeInHierarchy()) return;
  log::debug("SettingsScreen: the window lost the focus; pausing the level");
  hud->OnPause();
}

void SettingsScreen::Open() {
  SceneObject* screen = panel.get();
  if (!screen) {
    log::error("SettingsScreen on \"" + object().name() + "\": no panel");
    return;
  }
  screen->setActive(true);
  // The main menu's native ad sits over the middle left, where the screen is.
  if (NativeAds* ads = NativeAds::instance.get(); ads && scenes::activeBuildNumber() == 0)
    ads->removeNative();
  if (Slider* s = masterSlider.get()) s->setValueWithoutNotify(settings::masterVolume());
  if (Slider* s = musicSlider.get()) s->setValueWithoutNotify(settings::musicVolume());
  if (Slider* s = effectsSlider.get()) s->setValueWithoutNotify(settings::effectsVolume());
  smoothedFrame = 0.0f;
  ShowPage(0);
}

void SettingsScreen::Close() {
  // Without this, a capture still waiting would take the player's next key or button after the
  // screen has closed.
  settings::cancelCapture();
  if (SceneObject* screen = panel.get()) screen->setActive(false);
  // Mirrors Open under the same condition, so the ad comes back in the main menu and is left alone
  // inside a level.
  if (NativeAds* ads = NativeAds::instance.get(); ads && scenes::activeBuildNumber() == 0)
    ads->ShowNativeMain();
}

void SettingsScreen::ShowPage(int p) {
  // The waiting row may be on the page that is about to be hidden, so its capture ends before the
  // switch.
  settings::cancelCapture();
  page = p;
  // Exactly the page whose index equals p is shown. An index outside the list hides all of them
  // and highlights no tab.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (SceneObject* o = pages[i].get()) o->setActive(static_cast<int>(i) == page);
  showChoice(tabs, page);
  refresh();
}

void SettingsScreen::SetFullscreen(int on) {
  // The buttons pass an int; anything but 0 counts as on.
  settings::setFullscreen(on != 0);
  refresh();
}

void SettingsScreen::SetVsync(int on) {
  settings::setVsync(on != 0);
  refresh();
}

void SettingsScreen::SetQuality(int preset) {
  // Values outside 0 to 2 are ignored, not clamped, so the cast below yields only low, medium or
  // high.
  if (preset < 0 || preset > 2) return;
  settings::setQuality(static_cast<settings::Quality>(preset));
  refresh();
}

void SettingsScreen::SetPauseOnFocusLoss(int on) {
  settings::setPauseOnFocusLoss(on != 0);
  refresh();
}

void SettingsScreen::SetArmPattern(int pattern) {
  // Only 0 (ISO) and 1 (SAE) are accepted; other values leave the setting unchanged.
  if (pattern < 0 || pattern > 1) return;
  settings::setArmPattern(static_cast<settings::ArmPattern>(pattern));
  refresh();
}

void SettingsScreen::CaptureKey(int k) {
  // Only starts the wait and returns; the key arrives in a later frame. The refresh below puts the
  // ellipsis on the row at once.
  settings::captureNext(k, settings::Device::Keyboard);
  refresh();
}

void SettingsScreen::CaptureButton(int k) {
  settings::captureNext(k, settings::Device::Gamepad);
  refresh();
}

void SettingsScreen::ResetControls() {
  settings::resetControls();
  refresh();
}

void SettingsScreen::refresh() {
  setText(masterValue, Percent(settings::masterVolume()));
  setText(musicValue, Percent(settings::musicVolume()));
  setText(effectsValue, Percent(settings::effectsVolume()));
  showChoice(display, settings::fullscreen() ? 1 : 0);
  showChoice(vsync, settings::vsync() ? 1 : 0);
  showChoice(quality, static_cast<int>(settings::quality()));
  showChoice(focusPause, settings::pauseOnFocusLoss() ? 1 : 0);
  const int pattern = static_cast<int>(settings::armPattern());
  showChoice(armPattern, pattern);

  settings::Device device = settings::Device::Keyboard;
  const int waiting = settings::capturing(device);
  const int count = settings::controlCount();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SceneObject* row = rows[i].get();
    if (!row) continue;
    const int k = static_cast<int>(i);
    row->setActive(k < count);
    if (k >= count) continue;
    if (Transform* l = row->transform().findChild("Label"))
      if (Text* t = l->object().getComponent<Text>()) t->setText(settings::controlLabel(k));
    for (settings::Device d : {settings::Device::Keyboard, settings::Device::Gamepad}) {
      Transform* b = row->transform().findChild(d == settings::Device::Keyboard ? "Key" : "Pad");
      Text* t = b ? labelOf(&b->object()) : nullptr;
      if (!t) continue;
      const bool asked = waiting == k && device == d;
      t->setText(asked ? "\xE2\x80\xA6" : settings::boundName(k, d));  // an ellipsis while waiting
      if (Image* image = b->object().getComponent<Image>()) image->color = asked ? kChosen : kOther;
      t->color = asked ? kDarkText : kLightText;
    }
  }
  std::string line;
  if (waiting >= 0)
    line = std::string(device == settings::Device::Keyboard ? "Press the new key for "
                                                            : "Press the new gamepad button for ") +
           settings::controlLabel(waiting) +
           (device == settings::Device::Keyboard
                ? " (Escape cancels; F3, F11, C and the arrows keep their jobs)"
                : " (Back or Escape cancels; B keeps its job)");
  else
    line = PatternLayout(pattern);
  setText(prompt, line);
}

}  // namespace quarry
