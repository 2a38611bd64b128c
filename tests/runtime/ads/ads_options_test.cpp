// SPDX-License-Identifier: MIT
// Choosing the simulated networks' behaviour by text: --ads SPEC and the "simulatedAds"
// settings, what they set and how a bad one is refused.

#include "runtime/ads/ads_options.h"

#include <gtest/gtest.h>

#include "runtime/os/settings.h"
#include "support/world_fixture.h"

namespace quarry {
namespace {

using adsim::AdsSetting;
using adsim::Fill;
using adsim::Network;
using adsim::SimulatedAds;
using adsim::VideoOutcome;

// Fixture for the text options. Parsed settings are applied to the current simulator, and the
// tests read the effect back through config() or by running real ad objects against it.
class AdsOptions : public test::WorldTest {
 protected:
  SimulatedAds& ads = SimulatedAds::current();

  // Parsing only fills the list; nothing changes in the networks until apply(). A failed
  // ASSERT_TRUE returns from this helper alone, so the calling test would go on with its settings
  // unapplied.
  void applySpec(const std::string& spec) {
    std::vector<AdsSetting> settings;
    std::string error;
    ASSERT_TRUE(adsim::parseAdsSpec(spec, settings, error)) << error;
    adsim::apply(ads, settings);
  }
};

TEST_F(AdsOptions, ASpecSetsEachNetworkOrAllThree) {
  // A bare key reaches all three networks and a prefixed key just one. So ads2 ends at chance 0.25
  // while the others never fill, and the delay is 2 s everywhere but on nativeads, which loads
  // with 0.
  applySpec("fill=never,ads2.fill=chance:0.25,delay=2,nativeads.delay=0,video=skipped");
  EXPECT_EQ(ads.config(Network::Primary).fill.mode, Fill::Mode::Never);
  EXPECT_EQ(ads.config(Network::Native).fill.mode, Fill::Mode::Never);
  EXPECT_EQ(ads.config(Network::Secondary).fill.mode, Fill::Mode::Probability);
  EXPECT_DOUBLE_EQ(ads.config(Network::Secondary).fill.probability, 0.25);
  EXPECT_DOUBLE_EQ(ads.config(Network::Primary).loadDelaySeconds, 2.0);
  EXPECT_DOUBLE_EQ(ads.config(Network::Secondary).loadDelaySeconds, 2.0);
  EXPECT_DOUBLE_EQ(ads.config(Network::Native).loadDelaySeconds, 0.0);
  for (Network n : {Network::Primary, Network::Secondary, Network::Native})
    EXPECT_EQ(ads.config(n).autoOutcome, VideoOutcome::Skipped);
}

TEST_F(AdsOptions, NeverFilledNothingLoadsAndAFailedVideoEndsSo) {
  // Only the fill is limited to ads1. The delay and the video outcome hold for network #2 as well,
  // whose video therefore loads and then fails.
  applySpec("ads1.fill=never,video=failed,delay=0.1");
  ads1::InterstitialAd interstitial("unit");
  interstitial.loadAd(ads1::AdRequest::Builder().build());
  ads2::initialize("game", false);
  std::vector<ads2::ShowResult> results;
  // 0.2 s is past the 0.1 s delay, so an interstitial that is still not loaded got no fill and is
  // not merely waiting.
  tick(frames(0.2));
  EXPECT_FALSE(interstitial.isLoaded());
  ASSERT_TRUE(ads2::isReady()) << "network #2 keeps its default fill";
  ads2::ShowOptions options;
  options.resultCallback = [&results](ads2::ShowResult r) { results.push_back(r); };
  ads2::show(options);
  // Long enough for the video to end and for the frame after it, in which the held game hears the
  // result.
  tick(frames(1.2));
  EXPECT_EQ(results, (std::vector<ads2::ShowResult>{ads2::ShowResult::Failed}));
}

TEST_F(AdsOptions, BehindRunsLetsTheGameRunOnUnderAFullScreenAd) {
  // A video that plays for a second: held, the game's clock stands still under it; with
  // behind=runs it runs on as the video plays.
  for (const bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "behind=runs" : "behind=holds");
    applySpec(std::string("delay=0,video=watched,behind=") + (runs ? "runs" : "holds"));
    ads.config(Network::Secondary).videoSeconds = 1.0;
    ads2::initialize("game", false);
    tick();
    ASSERT_TRUE(ads2::isReady());
    ads2::show();
    tick();
    ASSERT_FALSE(ads.fullScreen().empty());
    const TimeUnits before = world.gameTime();
    tick(frames(0.5));
    EXPECT_EQ(world.gameTime() > before, runs);
    EXPECT_EQ(world.held(), !runs);
    tick(frames(1.0));
    EXPECT_TRUE(ads.fullScreen().empty());
    EXPECT_FALSE(world.held());
  }
}

TEST_F(AdsOptions, BadSettingsAreRefusedWithWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"fill=sometimes", "fill: \"sometimes\" is not always, never or chance:P with P from 0 to 1"},
      {"fill=chance:1.5",
       "fill: \"chance:1.5\" is not always, never or chance:P with P from 0 to 1"},
      {"delay=-1", "delay: \"-1\" is not a number of seconds (0 or more)"},
      {"delay=soon", "delay: \"soon\" is not a number of seconds (0 or more)"},
      {"video=maybe", "video: \"maybe\" is not watched, skipped, failed or closed"},
      {"ads3.fill=never", "ads3.fill: \"ads3\" is not a network: ads1, ads2 or nativeads"},
      {"colour=red",
       "colour: \"colour\" is not a setting of the simulated ads: fill, delay, video or behind"},
      {"behind=sometimes", "behind: \"sometimes\" is not holds or runs"},
      {"ads2.behind=runs",
       "ads2.behind: behind is one setting of all the networks (no ads2. before it)"},
      {"fill=never,", "\"\" is not KEY=VALUE (for instance fill=never)"},
      {"never", "\"never\" is not KEY=VALUE (for instance fill=never)"},
  };
  for (const auto& [spec, message] : cases) {
    std::vector<AdsSetting> out;
    std::string error;
    EXPECT_FALSE(adsim::parseAdsSpec(spec, out, error)) << spec;
    EXPECT_EQ(error, message) << spec;
    EXPECT_TRUE(out.empty()) << spec << ": nothing of a refused spec is kept";
  }
}

TEST_F(AdsOptions, TheSettingsFileSaysTheSameWithANetworksOwnKeyWinning) {
  os::Settings file;
  std::string error;
  // The network's own key sorts before the one for all three, and still wins.
  ASSERT_TRUE(file.loadText(R"({"simulatedAds": {"ads1": {"fill": "always"}, "fill": "never",
                                                  "delay": 3}, "studioName": "x"})",
                            "settings.json", error))
      << error;
  std::vector<AdsSetting> settings;
  // The "studioName" key beside the simulatedAds block is no error here.
  ASSERT_TRUE(adsim::adsSettingsOf(file, settings, error)) << error;
  adsim::apply(ads, settings);
  EXPECT_EQ(ads.config(Network::Primary).fill.mode, Fill::Mode::Always);
  EXPECT_EQ(ads.config(Network::Secondary).fill.mode, Fill::Mode::Never);
  EXPECT_DOUBLE_EQ(ads.config(Network::Native).loadDelaySeconds, 3.0);

  ASSERT_TRUE(file.loadText(R"({"simulatedAds": {"ads2": {"video": "later"}}})", "s.json", error));
  // The list is reused from the first read, so only the result and the message are checked. The
  // message gives the key's whole path in the file.
  EXPECT_FALSE(adsim::adsSettingsOf(file, settings, error));
  EXPECT_EQ(error, "simulatedAds.ads2.video: \"later\" is not watched, skipped, failed or closed");
}

}  // namespace
}  // namespace quarry
