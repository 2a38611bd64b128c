// The ads as a player meets them in the game's own scenes: at most one full-screen ad per
// press of a button that asks both the ads manager and the paced placements, and nothing
// over the consent panel on a first launch.

#include <gtest/gtest.h>

#include "ads/primary_ads.h"
#include "app/game_run.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_system.h"
#include "state/pref_keys.h"
#include "support/game_world.h"

namespace quarry::test {
namespace {

class AdsInPlay : public ::testing::Test {
 protected:
  World world{quietWorld()};
  adsim::SimulatedAds& ads = adsim::SimulatedAds::current();
  std::size_t mostAtOnce = 0;

  void SetUp() override {
    prepareGame(world);
    ads.keepAllRecords(true);
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.tick();
      mostAtOnce = std::max(mostAtOnce, ads.fullScreen().size());
    }
  }
  SceneObject& find(const std::string& root, const std::string& path) {
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == root)
        if (Transform* t = o->transform().findChild(path)) return t->object();
    throw std::runtime_error("no " + root + "/" + path);
  }
  /// A press as a player makes it: down and up at the button's centre.
  void press(const std::string& root, const std::string& path) {
    ui::click(find(root, path));
    tick();
  }
  /// Shows the networks refused because another full-screen ad was up.
  std::size_t refusedShows() const {
    std::size_t n = 0;
    for (const auto& c : ads.calls()) n += c.detail.starts_with("(refused") ? 1 : 0;
    return n;
  }
};

TEST_F(AdsInPlay, EachPressShowsAtMostOneFullScreenAd) {
  prefs::setInt(keys::kLevels, 5);
  prefs::setInt(keys::kPolicy, 1);
  std::string error;
  ASSERT_TRUE(app::enterLevel(world, 3, error)) << error;
  tick(60 * 3);  // the native ad panel's interstitial comes and goes
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("press " + std::to_string(n));
    ASSERT_TRUE(UIHandler::manager);
    UIHandler::manager->Func_Fail();  // the final page, with its own interstitial
    tick(60 * 3);
    ASSERT_TRUE(ads.fullScreen().empty());
    mostAtOnce = 0;
    const std::size_t refusedBefore = refusedShows();
    // The ads manager's interstitial and the paced failure interstitial, on one press.
    press("HUD", "Fail/FinalPage/Restart");
    tick(60 * 3);
    EXPECT_EQ(mostAtOnce, 1u);
    // Every second press the pacing tries, finds the screen taken and counts its try.
    EXPECT_EQ(refusedShows() - refusedBefore, n % 2 == 0 ? 1u : 0u);
    EXPECT_EQ(PrimaryAds::FailAd, n % 2);
  }
  // Six loads of the gameplay scene later, one set of placements: the first.
  int placements = 0;
  for (SceneObject* o : world.objects()) placements += o->getComponent<PrimaryAds>() ? 1 : 0;
  EXPECT_EQ(placements, 1);
  EXPECT_EQ(ads.banners().size(), 16u + 1u) << "sixteen placements and the ads manager's banner";
  // Completed, then NEXT: the same rule on the completion panel.
  for (int n = 1; n <= 2; ++n) {
    UIHandler::manager->Func_Complete();
    tick(60 * 3);
    mostAtOnce = 0;
    press("HUD", "Complete/Next");
    tick(60 * 3);
    EXPECT_EQ(mostAtOnce, 1u);
    if (world.activeSceneName() == "LevelSelection") {
      press("SelectionCanvas", "Grid/Level3");
      tick(30);
    }
  }
}

// One world a launch (a test world of its own for each).
TEST(AdsAtLaunch, NothingCoversTheConsentPanelOnAFirstLaunch) {
  for (const char* answer : {"Accept", "Later"}) {
    SCOPED_TRACE(answer);
    World fresh(quietWorld());
    prepareGame(fresh);
    adsim::SimulatedAds& sim = adsim::SimulatedAds::current();
    fresh.boot(0);
    // The native ad panel's interstitial loads half a second in and wants to go up.
    std::size_t most = 0;
    for (int i = 0; i < 60 * 5; ++i) {
      fresh.tick();
      most = std::max(most, sim.fullScreen().size());
    }
    SceneObject* consent = nullptr;
    for (SceneObject* o : fresh.objects())
      if (!o->transform().parent() && o->name() == "MenuCanvas")
        consent = &o->transform().findChild("Consent")->object();
    ASSERT_TRUE(consent && consent->activeInHierarchy());
    EXPECT_EQ(most, 0u);
    ui::click(consent->transform().findChild(answer)->object());
    fresh.tick();
    EXPECT_FALSE(consent->activeInHierarchy());
    ASSERT_EQ(sim.fullScreen().size(), 1u) << "the ad that waited goes up once answered";
    EXPECT_EQ(sim.fullScreen()[0].kind, adsim::FullScreen::Kind::NativeInterstitial);
  }
}

}  // namespace
}  // namespace quarry::test
