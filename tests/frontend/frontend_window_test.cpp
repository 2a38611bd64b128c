// SPDX-License-Identifier: MIT
// The window under a display (CTest runs these under Xvfb): what the renderer and the
// UI drawing put on screen, probed by pixel, and pointer input through the SDL queue.

#include "frontend/frontend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include "frontend/ads_overlay_imgui.h"
#include "frontend/ui_layout.h"
#include "frontend/window_sdl.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/input_state.h"
#include "runtime/settings/player_settings.h"
#include "support/demo_scene.h"
#include "support/world_fixture.h"

namespace quarry {
namespace {

using frontend::Frontend;

struct Pixel {
  int r, g, b;
};

class FrontendWindow : public test::WorldTest {
 protected:
  void SetUp() override {
    if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    bootScene([this](World& w) {
      test::buildDemoWorld(w, 40);
      hud = test::buildDemoHud(w);
    });
    frontend::FrontendOptions o;
    o.answerAds = true;
    o.audio = false;
    o.window.vsync = false;
    std::string error;
    front = Frontend::open(world, o, error);
    ASSERT_TRUE(front) << error;
  }
  /// Runs frames through the whole window path and captures the last one.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      front->pollEvents();
      tick();
      front->endFrame();
      pixels = front->capture(width, height);
      front->present();
    }
  }
  /// The pixel at a canvas position (y up).
  Pixel at(float cx, float cy) const {
    const auto m =
        frontend::CanvasMapping::forWindow(static_cast<float>(width), static_cast<float>(height));
    const Vec2 s = m.toScreen({cx, cy});
    const std::size_t i = (static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(s.x)) *
                          3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  static bool near(Pixel p, unsigned rgb, int tol = 24) {
    return std::abs(p.r - static_cast<int>((rgb >> 16) & 0xFF)) <= tol &&
           std::abs(p.g - static_cast<int>((rgb >> 8) & 0xFF)) <= tol &&
           std::abs(p.b - static_cast<int>(rgb & 0xFF)) <= tol;
  }
  /// Keeps the frame as a picture when QUARRY_SHOT_DIR names a folder (to look at).
  void shot(const std::string& name) {
    if (const char* dir = std::getenv("QUARRY_SHOT_DIR")) {
      std::string error;
      EXPECT_TRUE(front->saveScreenshot(std::string(dir) + "/" + name + ".png", error)) << error;
    }
  }
  void click(float cx, float cy, int holdFrames = 2) {
    front->injectClick(cx, cy, true);
    frame(holdFrames);
    front->injectClick(cx, cy, false);
    frame();
  }

  test::DemoHud hud;
  std::unique_ptr<Frontend> front;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(FrontendWindow, DrawsSkyGroundMeshesAndWidgets) {
  frame(3);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 720);
  shot("demo");
  // Sky at the top, from the gradient's two ends (the top band is the lighter horizon
  // only below the horizon line; the camera looks slightly down).
  const Pixel sky = at(20, 715);
  EXPECT_TRUE(near(sky, 0x8EC9F0, 40) || near(sky, 0xDDEFFA, 40))
      << sky.r << "," << sky.g << "," << sky.b;
  // The yellow truck ahead of the camera, in the lower middle of the view.
  bool yellow = false;
  for (float y = 150; y < 330 && !yellow; y += 4) {
    const Pixel p = at(640, y);
    yellow = p.r > 180 && p.g > 120 && p.b < 90;
  }
  EXPECT_TRUE(yellow) << "no yellow truck in the middle column";
  // The pause button: yellow disc with a dark pictogram at its centre.
  EXPECT_TRUE(near(at(1220 - 28, 660), 0xF2B705));
  EXPECT_TRUE(near(at(1220 - 8, 660), 0x1F2A36, 30));
  // The disabled button is greyed, not yellow.
  const Pixel off = at(640 - 90, 60);
  EXPECT_LT(std::abs(off.r - off.b), 40) << "disabled button keeps its colour";
  // The health bar is green up to 60 % of its width and dark after.
  EXPECT_TRUE(near(at(40 + 300 * 0.3f, 670), 0x3FB950, 30));
  EXPECT_FALSE(near(at(40 + 300 * 0.9f, 670), 0x3FB950, 30));
  // The objective panel's text: white pixels inside the dark panel.
  int white = 0;
  for (float x = 400; x < 880; x += 2)
    for (float y = 320; y < 380; y += 2) white += at(x, y).r > 220 && at(x, y).b > 220;
  EXPECT_GT(white, 30);
  EXPECT_GE(front->figures().meshes, 45);
}

TEST_F(FrontendWindow, PressedButtonDarkensAndClickReachesIt) {
  int clicks = 0, presses = 0;
  hud.pause->onClick.add([&] { ++clicks; });
  hud.pause->onPress.add([&] { ++presses; });
  frame(2);
  const Pixel before = at(1220 - 28, 660);
  front->injectClick(1220, 660, true);
  frame(2);
  EXPECT_TRUE(hud.pause->isHeld());
  const Pixel held = at(1220 - 28, 660);
  EXPECT_LT(held.r + held.g, before.r + before.g - 40) << "no pressed look";
  front->injectClick(1220, 660, false);
  frame();
  EXPECT_FALSE(hud.pause->isHeld());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrontendWindow, TouchFingersPressLikeTheMouseAndHoldApart) {
  int clicks = 0;
  hud.pause->onClick.add([&] { ++clicks; });
  frame();
  auto finger = [](Uint32 type, SDL_FingerID id, float cx, float cy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = cx / 1280.0f;  // the window is the canvas's size: no bars
    e.tfinger.y = 1.0f - cy / 720.0f;
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 3, 1220, 660);  // on the pause button
  finger(SDL_FINGERDOWN, 4, 1200, 300);  // on the arm slider, a second finger
  finger(SDL_FINGERMOTION, 4, 1200, 450);
  frame();
  EXPECT_TRUE(hud.pause->isHeld());
  EXPECT_GT(hud.slider->value(), 0.6f) << "the second finger drags the slider up";
  finger(SDL_FINGERUP, 4, 1200, 450);
  frame();
  EXPECT_TRUE(hud.pause->isHeld()) << "lifting the other finger leaves the button held";
  finger(SDL_FINGERUP, 3, 1220, 660);
  frame();
  EXPECT_FALSE(hud.pause->isHeld());
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrontendWindow, DisabledButtonTakesNoClick) {
  int clicks = 0;
  hud.disabled->onClick.add([&] { ++clicks; });
  frame();
  click(640, 60);
  EXPECT_EQ(clicks, 0);
  hud.disabled->setInteractable(true);
  click(640, 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrontendWindow, KeysReachTheInputState) {
  frame();
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  bool seen = false;
  world.service<InputState>();  // exists before the frame
  front->pollEvents();
  seen = world.service<InputState>().backReleased;
  EXPECT_TRUE(seen);
  tick();
  front->endFrame();
  EXPECT_FALSE(world.service<InputState>().backReleased) << "the back key lasts one frame";
}

TEST_F(FrontendWindow, F3TogglesTheDebugOverlayWithFrameFigures) {
  frame(2);
  const auto before = pixels;
  auto pressF3 = [] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    e.key.keysym.scancode = SDL_SCANCODE_F3;
    SDL_PushEvent(&e);
  };
  pressF3();
  frame(2);
  std::size_t changed = 0;  // the overlay sits in the top-left corner
  for (int y = 12; y < 100; ++y)
    for (int x = 12; x < 250; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 3;
      changed += pixels[i] != before[i];
    }
  EXPECT_GT(changed, 2000u);
  EXPECT_GT(front->figures().drawCalls, 2);
  EXPECT_GT(front->figures().renderMs, 0.0);
  pressF3();
  frame(2);
  changed = 0;
  for (int y = 12; y < 100; ++y)
    for (int x = 12; x < 250; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 3;
      changed += pixels[i] != before[i];
    }
  EXPECT_EQ(changed, 0u) << "a second F3 hides it";
}

TEST_F(FrontendWindow, F11GoesFullscreenAndBackAndKeepsDrawing) {
  for (int i = 0; i < 2; ++i) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    frame(3);
    int w = 0, h = 0;
    front->drawSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_GE(front->figures().meshes, 45) << "still drawing after toggle " << i;
  }
}

TEST_F(FrontendWindow, TheFullscreenSettingIsAppliedAndF11ChangesIt) {
  PlayerSettings& s = world.service<PlayerSettings>();
  // Fullscreen by the window manager, or (without one) borderless over the screen.
  auto isFullscreen = [] {
    const Uint32 flags = SDL_GetWindowFlags(SDL_GL_GetCurrentWindow());
    return (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP ||
           (flags & SDL_WINDOW_BORDERLESS) != 0;
  };
  frame();
  EXPECT_FALSE(isFullscreen());
  s.setFullscreen(true);
  frame(2);
  EXPECT_TRUE(isFullscreen());
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&e);
  frame(2);
  EXPECT_FALSE(isFullscreen());
  EXPECT_FALSE(s.values().fullscreen) << "F11 is remembered as the setting";
}

TEST_F(FrontendWindow, TheQualityPresetLeavesOutFarMeshesAndFineDetail) {
  // A tower 730 m down the road, and a fine scenery piece beside the truck.
  SceneObject& tower = make("Tower");
  tower.transform().setPosition({0, 20, 700});
  tower.addComponent<MeshRenderer>().size = {20, 40, 20};
  SceneObject& flower = make("Flower");
  flower.transform().setPosition({3, 0.3f, 4});
  auto& petals = flower.addComponent<MeshRenderer>();
  petals.shape = MeshRenderer::Shape::Sphere;
  petals.detail = 2;
  PlayerSettings& s = world.service<PlayerSettings>();
  s.setQuality(settings::Quality::High);
  frame(2);
  const int all = front->renderStats().instances;
  EXPECT_EQ(front->renderStats().lessDetail, 0);
  s.setQuality(settings::Quality::Medium);
  frame();
  EXPECT_EQ(front->renderStats().instances, all - 1) << "the flower is left out";
  EXPECT_EQ(front->renderStats().lessDetail, 1);
  s.setQuality(settings::Quality::Low);
  frame();
  EXPECT_EQ(front->renderStats().instances, all - 2) << "and the tower beyond 600 m";
  s.setQuality(settings::Quality::High);
  frame();
  EXPECT_EQ(front->renderStats().instances, all);
}

TEST_F(FrontendWindow, LosingTheFocusLastsOneFrame) {
  frame();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
  front->pollEvents();
  EXPECT_TRUE(world.service<InputState>().focusLost);
  tick();
  front->endFrame();
  EXPECT_FALSE(world.service<InputState>().focusLost);
}

TEST_F(FrontendWindow, TheNextKeyOrButtonPressedBecomesTheWaitingControls) {
  PlayerSettings& s = world.service<PlayerSettings>();
  s.setControls(
      {{"throttle", "Accelerate", "W", "righttrigger"}, {"pause", "Pause", "P", "start"}});
  auto push = [](Uint32 type, auto fill) {
    SDL_Event e{};
    e.type = type;
    fill(e);
    SDL_PushEvent(&e);
  };
  auto key = [&](Uint32 type, SDL_Scancode sc) {
    push(type, [&](SDL_Event& e) {
      e.key.keysym.scancode = sc;
      e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    });
  };
  frame();
  s.startCapture(0, settings::Device::Keyboard);
  key(SDL_KEYDOWN, SDL_SCANCODE_K);
  key(SDL_KEYUP, SDL_SCANCODE_K);
  frame();
  EXPECT_EQ(s.bound(0, settings::Device::Keyboard), "K");
  EXPECT_FALSE(s.capture());
  EXPECT_EQ(settings::boundName(0, settings::Device::Keyboard), "K");

  // Escape cancels, and its release is no back key for the game.
  s.startCapture(1, settings::Device::Keyboard);
  key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  front->pollEvents();
  EXPECT_FALSE(world.service<InputState>().backReleased);
  EXPECT_FALSE(s.capture());
  EXPECT_EQ(s.bound(1, settings::Device::Keyboard), "P");
  tick();
  front->endFrame();
  // The keys with a job of their own stay theirs: F11, C and an arrow are not taken.
  s.startCapture(1, settings::Device::Keyboard);
  for (SDL_Scancode sc : {SDL_SCANCODE_F11, SDL_SCANCODE_C, SDL_SCANCODE_UP}) key(SDL_KEYDOWN, sc);
  frame();
  EXPECT_TRUE(s.capture());
  EXPECT_EQ(s.bound(1, settings::Device::Keyboard), "P");
  s.cancelCapture();

  // A gamepad button; B keeps its job as the back key.
  s.startCapture(1, settings::Device::Gamepad);
  push(SDL_CONTROLLERBUTTONDOWN, [](SDL_Event& e) { e.cbutton.button = SDL_CONTROLLER_BUTTON_B; });
  frame();
  EXPECT_TRUE(s.capture());
  push(SDL_CONTROLLERBUTTONDOWN,
       [](SDL_Event& e) { e.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER; });
  push(SDL_CONTROLLERBUTTONUP,
       [](SDL_Event& e) { e.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER; });
  frame();
  EXPECT_EQ(s.bound(1, settings::Device::Gamepad), "leftshoulder");
  EXPECT_EQ(settings::boundName(1, settings::Device::Gamepad), "LB");
  EXPECT_FALSE(s.capture());
}

class FrontendAds : public FrontendWindow {
 protected:
  adsim::SimulatedAds& ads = adsim::SimulatedAds::current();
  void clickAt(const ui::Rect& r) { click(r.center().x, r.center().y); }
  frontend::AdsOverlay::Buttons buttons() { return frontend::AdsOverlay{}.buttons(world); }
};

TEST_F(FrontendAds, BannerStripAtItsPosition) {
  ads1::BannerView banner("unit-b", ads1::AdSize::smart(), ads1::AdPosition::Bottom);
  banner.loadAd(ads1::AdRequest::Builder().build());
  frame(frames(0.6));
  shot("banner");
  EXPECT_TRUE(near(at(900, 30), 0xFFFFFF, 12)) << "white strip along the bottom";
  EXPECT_FALSE(near(at(900, 710), 0xFFFFFF, 12));
  banner.hide();
  frame();
  EXPECT_FALSE(near(at(900, 30), 0xFFFFFF, 12));
}

TEST_F(FrontendAds, InterstitialCoversTheGameUntilClosed) {
  int gameClicks = 0;
  hud.pause->onClick.add([&] { ++gameClicks; });
  ads1::InterstitialAd ad("unit-i");
  ad.loadAd(ads1::AdRequest::Builder().build());
  frame(frames(0.6));
  ad.show();
  frame(frames(3.0));
  ASSERT_TRUE(ads.interstitialShowing()) << "the player answers, it does not close by itself";
  click(1220, 660);  // the game's pause button under the overlay
  EXPECT_EQ(gameClicks, 0);
  const auto b = buttons();
  ASSERT_TRUE(b.closeShown);
  shot("interstitial");
  const Pixel dim = at(100, 100);
  EXPECT_LT(dim.r + dim.g + dim.b, 150) << "the game is dimmed behind the ad";
  clickAt(b.close);
  EXPECT_FALSE(ads.interstitialShowing());
  click(1220, 660);
  EXPECT_EQ(gameClicks, 1) << "the game takes pointers again";
}

TEST_F(FrontendAds, RewardedVideoSkipsEarlyOrClosesWatchedAfterTheCountdown) {
  std::vector<std::string> heard;
  ads1::RewardedVideoAd& video = *ads1::RewardedVideoAd::instance();
  video.rewarded.subscribe(
      [&](ads1::AdObject&, const ads1::RewardArgs&) { heard.push_back("rewarded"); });
  video.closed.subscribe(
      [&](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("closed"); });
  for (bool waitForIt : {false, true}) {
    heard.clear();
    video.loadAd(ads1::AdRequest::Builder().build(), "unit-v");
    frame(frames(0.6));
    video.show();
    frame(2);
    ASSERT_TRUE(ads.videoShowing());
    EXPECT_TRUE(buttons().skipShown);
    EXPECT_FALSE(buttons().closeShown);
    shot("video");
    if (waitForIt) {
      frame(frames(frontend::AdsOverlay::kVideoSeconds));
      ASSERT_TRUE(ads.videoShowing());
      ASSERT_TRUE(buttons().closeShown);
      clickAt(buttons().close);
    } else {
      clickAt(buttons().skip);
    }
    frame(2);
    EXPECT_FALSE(ads.videoShowing());
    EXPECT_EQ(heard, waitForIt ? (std::vector<std::string>{"rewarded", "closed"})
                               : (std::vector<std::string>{"closed"}));
  }
}

// A window that draws only what changed: a still scene is drawn once, and then again only
// when something in the view, on the canvas or the window itself changes.
class FrontendDrawOnlyChanges : public FrontendWindow {
 protected:
  void SetUp() override {
    if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    bootScene([this](World& w) {
      SceneObject& cam = w.createObject("MainCamera");
      cam.transform().setPosition({0, 6, -20});
      cam.addComponent<Camera>();
      truck = &w.createObject("Truck");
      test::addMesh(*truck, MeshRenderer::Shape::Box, {2, 2, 5}, test::hex(0xF2B705));
      SceneObject& canvas = w.createObject("HUD");
      canvas.addComponent<Canvas>();
      SceneObject& label = w.createObject("Label", &canvas);
      test::addRect(label, {0.5f, 0.5f}, {0, 0}, {400, 60});
      text = &label.addComponent<Text>();
      text->setText("Level 1");
    });
    frontend::FrontendOptions o;
    o.audio = false;
    o.window.vsync = false;
    o.drawOnlyChanges = true;
    std::string error;
    front = Frontend::open(world, o, error);
    ASSERT_TRUE(front) << error;
  }
  SceneObject* truck = nullptr;
  Text* text = nullptr;
};

TEST_F(FrontendDrawOnlyChanges, AStillPictureIsDrawnOnceAndEveryChangeIsDrawn) {
  frame(2);  // the window's own first events (shown, exposed) draw it too
  const std::int64_t first = front->framesDrawn();
  ASSERT_GE(first, 1);
  frame(5);
  EXPECT_EQ(front->framesDrawn(), first) << "the same picture was drawn again";
  truck->transform().setPosition({0.3f, 0, 0});  // a mesh moves in the view
  frame(3);
  EXPECT_EQ(front->framesDrawn(), first + 1);
  text->setText("Level 2");  // a text on the canvas changes
  frame(3);
  EXPECT_EQ(front->framesDrawn(), first + 2);
  SDL_Event e{};  // the window is uncovered: what it showed may be gone
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
  frame(3);
  EXPECT_EQ(front->framesDrawn(), first + 3);
}

TEST_F(FrontendDrawOnlyChanges, TheWaitForInputEndsAtAPressAndNotAtAPointerPassingOver) {
  frame();
  using Clock = std::chrono::steady_clock;
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.motion.state = 0;
    SDL_PushEvent(&e);
  };
  push(SDL_MOUSEMOTION);  // no button held: waits on to the end
  auto until = Clock::now() + std::chrono::milliseconds(60);
  front->waitForInput(until);
  EXPECT_GE(Clock::now(), until);
  push(SDL_MOUSEBUTTONDOWN);  // a press ends the wait long before its end
  until = Clock::now() + std::chrono::seconds(20);
  front->waitForInput(until);
  EXPECT_LT(Clock::now(), until);
  frame();
}

}  // namespace
}  // namespace quarry
