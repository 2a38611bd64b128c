// SPDX-License-Identifier: MIT
// The simulated ad networks with the banner placements running: sixteen banners and an
// interstitial of PrimaryAds, the ads manager's banner and interstitial, and a pacing call
// every frame. Reports the time of one frame, and of one round of sixteen banner requests.
//
//   build/bench/quarry_bench --benchmark_filter=Ads

#include <benchmark/benchmark.h>

#include "ads/ads_manager.h"
#include "ads/primary_ads.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"

namespace quarry {
namespace {

World::Options quiet() {
  World::Options o;
  o.quietLog = true;
  return o;
}

struct AdsScene {
  World world{quiet()};
  PrimaryAds* placements = nullptr;

  AdsScene() {
    std::string error;
    world.service<OsServices>().settings().loadFile(QUARRY_SOURCE_DIR "/assets/settings.json",
                                                    error);
    world.addScene("Menu", [this](World& w) {
      w.createObject("Ads").addComponent<AdsManager>();
      placements = &w.createObject("Placements").addComponent<PrimaryAds>();
    });
    world.boot(0);
    world.tick(40);  // started, everything loaded
  }
};

/// One frame with the networks' pass, a pacing call and an interstitial point now and then.
void BM_AdsFrame(benchmark::State& state) {
  AdsScene s;
  int frame = 0;
  for (auto _ : state) {
    s.placements->LevelCompleteOrPauseAdsCall();
    if (++frame % 60 == 0) AdsManager::instance->ShowInterstitial();
    s.world.tick();
    if (frame % 600 == 0) {
      state.PauseTiming();
      adsim::SimulatedAds::current().clearRecords();  // keep the records from growing without end
      s.world.log().clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AdsFrame)->Unit(benchmark::kMicrosecond);

/// Sixteen banners replaced and loaded: RequestBanner and the frames until they answer.
void BM_AdsSixteenBannerRequests(benchmark::State& state) {
  AdsScene s;
  for (auto _ : state) {
    s.placements->RequestBanner();
    s.world.tick(31);
    state.PauseTiming();
    adsim::SimulatedAds::current().clearRecords();
    s.world.log().clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdsSixteenBannerRequests)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarry
