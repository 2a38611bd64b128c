// SPDX-License-Identifier: MIT
// PrimaryAds: the sixteen placements, the ads-off switch and the two paced interstitials.

#include "ads/primary_ads.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "platform/os.h"
#include "state/pref_keys.h"

namespace quarry {
namespace {

using ads1::AdPosition;
using ads1::AdSize;
using adsim::Fill;
using adsim::Network;

class PrimaryAdsTest : public test::AdsTest {
 protected:
  // Points at the first scene's component and is not overwritten by later builds, whose copies
  // give way to it.
  PrimaryAds* ads1st = nullptr;

  void addScene(const std::string& name) {
    // Runs at scene load, so both unit identifiers are set before the component's first tick sends
    // its requests.
    world.addScene(name, [this](World& w) {
      auto& p = w.createObject("PrimaryAds").addComponent<PrimaryAds>();
      p.Android_Banner_Id = "banner-unit";
      p.Android_Interstitial_Id = "interstitial-unit";
      if (!ads1st) ads1st = &p;
    });
  }
  // Returns with the placements and the interstitial loaded, provided the network fills them.
  // Preferences and fill rules must be set before it.
  void start() {
    addScene("Menu");
    world.boot(0);
    tick();
    settle();
  }
  // Counts interstitials that really went up. A refused try is recorded with a detail text, and
  // the fixture's filter leaves it out.
  std::size_t shows() const { return interstitialShows().size(); }
  // Counts creations over the whole run, so it also catches banners made and then dropped, which
  // the list of current banners would miss.
  std::size_t banners() const { return ads.count(Network::Primary, "BannerView.create"); }
};

TEST_F(PrimaryAdsTest, SixteenPlacementsInTableOrderAllHidden) {
  start();
  struct Expected {
    AdSize size;
    AdPosition position;
  };
  // Row order is part of the check: banner i of the network must match row i, so a placement
  // created out of turn fails even with the right size and position.
  const Expected table[16] = {
      {AdSize::standard(), AdPosition::Top},
      {AdSize::standard(), AdPosition::Bottom},
      {AdSize::smart(), AdPosition::Top},
      {AdSize::smart(), AdPosition::Bottom},
      {AdSize::standard(), AdPosition::TopRight},
      {AdSize::standard(), AdPosition::TopLeft},
      {AdSize::standard(), AdPosition::BottomLeft},
      {AdSize::standard(), AdPosition::BottomRight},
      {AdSize::custom(300, 250), AdPosition::TopLeft},
      {AdSize::custom(300, 250), AdPosition::TopRight},
      {AdSize::custom(300, 250), AdPosition::BottomLeft},
      {AdSize::custom(300, 250), AdPosition::BottomRight},
      {AdSize::custom(500, 200), AdPosition::Top},
      {AdSize::custom(500, 200), AdPosition::Bottom},
      {AdSize::custom(320, 100), AdPosition::Top},
      {AdSize::custom(320, 100), AdPosition::Bottom},
  };
  ASSERT_EQ(ads.banners().size(), 16u);
  for (int i = 0; i < 16; ++i) {
    // Numbers the rows from 1 in failure messages.
    SCOPED_TRACE(i + 1);
    const auto& b = ads.banners()[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.size, table[i].size);
    EXPECT_EQ(b.position, table[i].position);
    EXPECT_EQ(b.adUnitId, "banner-unit");
    EXPECT_TRUE(b.loaded);
    // Loaded and on screen are separate states: each banner is fetched at the start but waits
    // hidden for its own show operation.
    EXPECT_FALSE(b.onScreen());
  }
  // The fields hold them in the same order as the operations name them.
  EXPECT_EQ(ads.banner(ads1st->bannerViewtopleftcubebanner->id())->position, AdPosition::TopLeft);
  EXPECT_EQ(ads.banner(ads1st->bannerViewbottomlargeportraitbanner->id())->size,
            AdSize::custom(320, 100));
  EXPECT_TRUE(ads1st->IsInterstitialAvailable());
}

// Two placements are up together, then one is removed. The other has to stay, since a caller that
// wants a single banner must remove the rest itself.
TEST_F(PrimaryAdsTest, AShowOperationNeverHidesAnotherPlacement) {
  start();
  ads1st->ShowTopLeftCubeBanner();
  ads1st->ShowBottomSmartBanner();
  EXPECT_TRUE(ads.banner(ads1st->bannerViewtopleftcubebanner->id())->onScreen());
  EXPECT_TRUE(ads.banner(ads1st->bannerViewbottomsmartbanner->id())->onScreen());
  ads1st->RemoveBottomSmartBanner();
  EXPECT_TRUE(ads.banner(ads1st->bannerViewtopleftcubebanner->id())->onScreen());
  EXPECT_FALSE(ads.banner(ads1st->bannerViewbottomsmartbanner->id())->onScreen());
  // One banner is still up at this point, so the loop below has something to prove.
  ads1st->RemoveAllBanners();
  for (const auto& b : ads.banners()) EXPECT_FALSE(b.onScreen());
}

TEST_F(PrimaryAdsTest, RequestsCarryTheBuilderStepsInOrder) {
  start();
  const std::vector<std::string> expected{
      "testDevice=SIMULATOR",  "testDevice=" + os::setting("ads.testDevicePlaceholder"),
      "keyword=game",          "gender=male",
      "birthday=1985-01-01",   "childDirected=true",
      "extra:color_bg=9B30FF", "extra:npa=1"};
  // Sixteen banners plus one interstitial. The interstitial is requested last, which is why the
  // checks below read it from the back.
  ASSERT_EQ(ads.requests().size(), 17u);
  for (const auto& r : ads.requests()) EXPECT_EQ(steps(r.request), expected);
  EXPECT_EQ(ads.requests().back().kind, "interstitial");
  EXPECT_EQ(ads.requests().back().adUnitId, "interstitial-unit");
}

// The preference is set before `start`, because that is when the banners would be created. With it
// at 1 the operations must return without touching a banner view that was never made.
TEST_F(PrimaryAdsTest, RemoveAdsMakesEverythingInert) {
  prefs::setInt(keys::kRemoveAds, 1);
  start();
  EXPECT_EQ(banners(), 0u);
  EXPECT_EQ(ads.count(Network::Primary, "InterstitialAd.create"), 0u);
  ads1st->ShowTopSmallBanner();
  ads1st->ShowBottomLargeLandscapeBanner();
  ads1st->RemoveTopSmallBanner();
  ads1st->RemoveAllBanners();
  ads1st->ShowInterstitial();
  // Four calls would bring a working counter back to 0 as well (1, 0, 1, 0), so the zeros alone do
  // not show that the pacing was off. The empty call record and the absent "not ready" line do.
  for (int i = 0; i < 4; ++i) {
    ads1st->LevelFailedAdsCall();
    ads1st->LevelCompleteOrPauseAdsCall();
  }
  EXPECT_EQ(PrimaryAds::FailAd, 0);
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 0);
  EXPECT_FALSE(ads1st->IsInterstitialAvailable());
  EXPECT_TRUE(ads.calls().empty());
  EXPECT_FALSE(logged("Interstitial is not ready yet."));
}

// The switch compares with exactly 1; another non-zero value such as 2 leaves the ads on.
TEST_F(PrimaryAdsTest, RemoveAdsOnlyAtOneSwitchesOff) {
  prefs::setInt(keys::kRemoveAds, 2);
  start();
  EXPECT_EQ(banners(), 16u);
}

// Each pacing has its own counter, which goes from 0 to 1 on the first call and back to 0 with a
// show on the second. The interleaved calls would show too early if the two shared one.
TEST_F(PrimaryAdsTest, EverySecondFailedCallShowsAndTheOtherPacingDoesNotInterfere) {
  start();
  std::vector<std::size_t> after;
  ads1st->LevelFailedAdsCall();  // 1st: nothing
  after.push_back(shows());
  ads1st->LevelCompleteOrPauseAdsCall();  // in between: its own counter
  EXPECT_EQ(PrimaryAds::FailAd, 1);
  ads1st->LevelFailedAdsCall();  // 2nd: shows
  after.push_back(shows());
  EXPECT_EQ(PrimaryAds::FailAd, 0);
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 1);
  // Gives the shown ad time to close and its replacement time to load; without the pause the other
  // pacing's second call would find nothing to show.
  tick(frames(2.0));
  ads1st->LevelFailedAdsCall();  // 3rd: nothing
  after.push_back(shows());
  EXPECT_EQ(after, (std::vector<std::size_t>{0, 1, 1}));
  ads1st->LevelCompleteOrPauseAdsCall();  // its 2nd call
  EXPECT_EQ(shows(), 2u);
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 0);
  // The third failed call left this at 1, and the other pacing's show did not reset it.
  EXPECT_EQ(PrimaryAds::FailAd, 1);
}

// The second call finds no interstitial, logs that, requests a new one and resets the counter. The
// next try therefore comes two calls later, not on the very next one.
TEST_F(PrimaryAdsTest, APacedTryWithoutAnInterstitialStillResetsTheCounter) {
  ads.setFill(Network::Primary, Fill::never());
  start();
  // Taken after `start`, so the interstitial requested there is not counted.
  const auto created = ads.count(Network::Primary, "InterstitialAd.create");
  ads1st->LevelCompleteOrPauseAdsCall();
  ads1st->LevelCompleteOrPauseAdsCall();
  EXPECT_TRUE(logged("Interstitial is not ready yet."));
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 0);
  EXPECT_EQ(ads.count(Network::Primary, "InterstitialAd.create"), created + 1);  // asked again
  EXPECT_EQ(shows(), 0u);
}

// A direct call shows at once, without the pacing counters, and requests the next interstitial in
// the same step.
TEST_F(PrimaryAdsTest, ShowInterstitialShowsAndReplacesIt) {
  start();
  ads1st->ShowInterstitial();
  EXPECT_EQ(shows(), 1u);
  EXPECT_FALSE(ads1st->IsInterstitialAvailable());  // a fresh one is loading
  settle();
  EXPECT_TRUE(ads1st->IsInterstitialAvailable());
  EXPECT_TRUE(logged("HandleInterstitialLoaded event received."));
  EXPECT_TRUE(logged("HandleAdLoaded event received."));
}

TEST_F(PrimaryAdsTest, LaterCopiesYieldToTheFirstAndBringNoBanners) {
  // Each load of a scene that holds PrimaryAds brings a copy; the first one survives
  // and stays the only one (it used to pile up sixteen banners a load).
  addScene("Menu");
  addScene("Again");
  world.boot(0);
  tick();
  PrimaryAds* first = PrimaryAds::Ads.get();
  for (int load = 0; load < 5; ++load) {
    // Switches between the two scenes (1, 0, 1, 0, 1), so each round is a real change of scene.
    // The second tick gives a copy the chance to start if it were still there.
    world.requestSceneLoad(load % 2 ? 0 : 1);
    tick(2);
  }
  settle();
  EXPECT_EQ(PrimaryAds::Ads.get(), first);
  EXPECT_EQ(ads.banners().size(), 16u);
  // The creation count shows that no copy made banners even briefly, which the current list alone
  // would not.
  EXPECT_EQ(banners(), 16u);
  int copies = 0;
  for (SceneObject* o : world.objects()) copies += o->getComponent<PrimaryAds>() ? 1 : 0;
  EXPECT_EQ(copies, 1);
  // The survivor still serves its placements.
  first->ShowTopSmallBanner();
  EXPECT_TRUE(first->bannerViewtopsmallbanner);
}

}  // namespace
}  // namespace quarry
