// SPDX-License-Identifier: MIT
// quarry --level N: the road from the main menu to level N, taken in a few frames, with
// what survives scene loads made on the way and the level seen through its own camera.

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "ads/native_ads.h"
#include "app/game_run.h"
#include "level/game_controller.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

/// The camera the renderer draws from: the active, enabled one of highest priority
/// (ties: the first created).
const Camera* viewCamera(World& world) {
  const Camera* best = nullptr;
  for (SceneObject* o : world.objects())
    if (const Camera* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled())
      if (!best || c->priority > best->priority) best = c;
  return best;
}

std::vector<std::string> skippedSteps(World& world) {
  std::vector<std::string> out;
  for (const auto& l : world.log().lines())
    if (l.text.ends_with(", step skipped")) out.push_back(l.text);
  return out;
}

TEST(DirectEntry, MakesWhatAMenuStartMakesThenLoadsTheLevel) {
  World world(quietWorld());
  prepareGame(world);
  std::string error;
  ASSERT_TRUE(app::enterLevel(world, 5, error)) << error;
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_EQ(GameConstants::CurrentLevel, 5);
  world.tick();
  ASSERT_TRUE(UIHandler::manager);
  EXPECT_TRUE(AdsManager::instance) << "the ads manager survives from the menu";
  EXPECT_TRUE(NativeAds::instance) << "so does the native ad panel";
  // The menu's play took the native ad off the screen, as a player's press would.
  EXPECT_TRUE(adsim::SimulatedAds::current().natives().empty());

  // Restart, home and the outcomes reach the ads manager.
  UIHandler::manager->OK();
  world.tick();
  UIHandler::manager->Restart();
  world.tick(2);
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  UIHandler::manager->Func_Fail();
  UIHandler::manager->OnHome();
  world.tick(2);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  for (const auto& line : skippedSteps(world)) ADD_FAILURE() << line;
}

TEST(DirectEntry, TheMenusNativeInterstitialComesAsForAQuickPlayerAndTheLevelWaitsBehindIt) {
  World world(quietWorld());
  prepareGame(world);
  prefs::setInt(keys::kLevels, 4);  // not a first play: game time runs from the start
  prefs::setInt(keys::kPolicy, 1);
  std::string error;
  ASSERT_TRUE(app::enterLevel(world, 3, error)) << error;
  // The native ad plugin, started on the menu, shows its interstitial as soon as it has
  // loaded: over the level, as for a player who picked the level that quickly.
  auto& ads = adsim::SimulatedAds::current();
  const std::int64_t entered = world.frame();
  while (ads.fullScreen().empty() && world.frame() - entered < 120) world.tick();
  ASSERT_FALSE(ads.fullScreen().empty()) << "no interstitial came";
  EXPECT_EQ(ads.fullScreen().back().kind, adsim::FullScreen::Kind::NativeInterstitial);
  ASSERT_TRUE(UIHandler::manager);
  EXPECT_TRUE(UIHandler::manager->Objective->activeSelf()) << "the level had only begun";
  // Behind it the level stands still until it closes (by itself after a second here).
  world.tick();
  const TimeUnits gameTime = world.gameTime();
  while (!ads.fullScreen().empty() && world.frame() - entered < 600) {
    world.tick();
    EXPECT_EQ(world.gameTime(), gameTime);
  }
  ASSERT_TRUE(ads.fullScreen().empty());
  world.tick();
  EXPECT_GT(world.gameTime(), gameTime) << "the level did not go on after it";
}

TEST(DirectEntry, OnAFreshStoreEveryLevelIsSeenThroughItsOwnCamera) {
  for (int level = 0; level < gameLevelCount(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    World world(quietWorld());
    prepareGame(world);
    ASSERT_EQ(prefs::getInt(keys::kLevels), 0);
    std::string error;
    ASSERT_TRUE(app::enterLevel(world, level, error)) << error;
    world.tick();
    ASSERT_TRUE(UIHandler::manager);
    UIHandler::manager->OK();
    // The first play's intro holds its overview for 29 s, as on any first play.
    world.tick(60 * (level == 0 ? 31 : 2));
    const Camera* view = viewCamera(world);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(GameController::instance);
    const Vec3 machine = GameController::instance->transform().position();
    EXPECT_LT(glm::length(view->transform().position() - machine), 40.0f)
        << "the view is far from the first machine: " << view->object().name();
  }
}

}  // namespace
}  // namespace quarry::test
