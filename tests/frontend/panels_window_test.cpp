// SPDX-License-Identifier: MIT
// The screens that used to lock a player out, in the real window (CTest runs these under
// Xvfb) with the game's own scenes: presses go in as SDL mouse events, through the window's
// ads overlay and the input mapping, to the panel drawn on top.
//   - Level 9, paused while the information picture is up: RESUME resumes.
//   - The repair offer answered NO THANKS: the final failure page is drawn over the offer
//     (which stays up), and one press of its RESTART restarts.
// QUARRY_SHOT_DIR=DIR keeps the pictures; QUARRY_TEST_ASSETS=DIR plays another data folder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game_run.h"
#include "frontend/ads_overlay_imgui.h"
#include "frontend/frontend.h"
#include "frontend/screen_check.h"
#include "frontend/window_sdl.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "state/pref_keys.h"

namespace quarry::test {
namespace {

std::string assetsDir() {
  const char* other = std::getenv("QUARRY_TEST_ASSETS");
  return other && *other ? other : QUARRY_SOURCE_DIR "/assets";
}

class FrontendPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    World::Options wo;
    wo.quietLog = true;
    world = std::make_unique<World>(wo);
    app::RunPlan plan;
    plan.data = assetsDir();
    std::string error;
    ASSERT_TRUE(app::prepareWorld(*world, plan, error)) << error;
    prefs::setInt(keys::kPolicy, 1);
    frontend::FrontendOptions o;
    o.answerAds = true;  // full-screen ads wait for a press of their own buttons
    o.audio = false;
    o.window.vsync = false;
    front = frontend::Frontend::open(*world, o, error);
    ASSERT_TRUE(front) << error;
  }
  void TearDown() override {
    front.reset();
    world.reset();
  }

  /// Frames through the whole window path: events, the tick (which draws), the buffer swap.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      front->pollEvents();
      world->tick();
      front->endFrame();
      front->present();
    }
  }
  /// `seconds` of game time in few frames (the time scale raised meanwhile).
  void fastForward(double seconds) {
    constexpr float kScale = 10.0f;
    world->setTimeScale(kScale);
    frames(static_cast<int>(seconds * 60.0 / kScale) + 1);
    world->setTimeScale(1.0f);
    frames(1);
  }
  /// A click of the mouse at the centre of `o` on screen, as the player gives it.
  void click(SceneObject& o) {
    const Vec2 c = ui::rectOf(o).center();
    front->injectClick(c.x, c.y, true);
    frames(2);
    front->injectClick(c.x, c.y, false);
    frames(2);
  }
  /// Full-screen ads that came up are closed by their own button (skipped, for a video).
  void answerAds() {
    frontend::AdsOverlay overlay;
    for (int i = 0; i < 6 && overlay.modal(*world); ++i) {
      const auto b = overlay.buttons(*world);
      const Vec2 c = (b.skipShown ? b.skip : b.close).center();
      front->injectClick(c.x, c.y, true);
      frames(2);
      front->injectClick(c.x, c.y, false);
      frames(2);
    }
    ASSERT_FALSE(overlay.modal(*world)) << "a full-screen ad stayed up";
  }
  SceneObject& hud(const std::string& path) {
    SceneObject* o = findAt(*world, "HUD", path);
    if (!o) throw std::runtime_error("no /HUD/" + path);
    return *o;
  }
  bool shown(const std::string& path) { return hud(path).activeInHierarchy(); }
  void shot(const std::string& name) {
    if (const char* dir = std::getenv("QUARRY_SHOT_DIR")) {
      std::string error;
      EXPECT_TRUE(front->saveScreenshot(std::string(dir) + "/" + name + ".png", error)) << error;
    }
  }
  /// Level `level` entered from the main menu, its ads answered, its objective answered.
  void playLevel(int level) {
    prefs::setInt(keys::kLevels, level);  // not the first play
    std::string error;
    ASSERT_TRUE(app::enterLevel(*world, level, error)) << error;
    frames(60);
    answerAds();
    click(hud("Objective/OK"));
    ASSERT_FALSE(shown("Objective"));
  }

  std::unique_ptr<World> world;
  std::unique_ptr<frontend::Frontend> front;
};

TEST_F(FrontendPanels, PausedUnderLevelNinesPictureResumeResumes) {
  playLevel(9);
  fastForward(5.5);  // the picture comes 5 s after the start
  SceneObject* info = findAt(*world, "Level9", "Section/InfoCanvas/Info");
  ASSERT_TRUE(info && info->activeInHierarchy());
  shot("level9-picture");
  click(hud("PauseButton"));
  answerAds();  // every second pause asks for an interstitial
  ASSERT_TRUE(shown("Pause"));
  shot("level9-paused-under-the-picture");
  click(hud("Pause/Resume"));
  EXPECT_FALSE(shown("Pause")) << "RESUME did not resume: the picture caught the press";
  EXPECT_EQ(world->timeScale(), 1.0f);
  shot("level9-resumed");
}

TEST_F(FrontendPanels, TheRepairOfferDeclinedLeavesTheFinalPageOnTopAndRestartRestarts) {
  playLevel(14);
  UIHandler::manager->Health_Fail();  // the machine is wrecked
  frames(2);
  ASSERT_TRUE(shown("HealthFail"));
  shot("repair-offer");
  click(hud("HealthFail/NoThanks"));
  ASSERT_TRUE(shown("Fail/FinalPage"));
  EXPECT_TRUE(shown("HealthFail")) << "the offer stays up, as its steps say";
  shot("repair-declined-final-page");
  const std::uint64_t loads = world->sceneLoads();
  click(hud("Fail/FinalPage/Restart"));
  frames(2);
  EXPECT_GT(world->sceneLoads(), loads) << "one press of RESTART did not restart";
  answerAds();  // RESTART asks for an interstitial
  EXPECT_TRUE(shown("Objective"));
  EXPECT_FALSE(shown("HealthFail"));
  shot("repair-declined-restarted");
}

}  // namespace
}  // namespace quarry::test
