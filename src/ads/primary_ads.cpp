// SPDX-License-Identifier: MIT
#include "ads/primary_ads.h"

#include "ads/ad_settings.h"
#include "state/pref_keys.h"

namespace quarry {

Ref<PrimaryAds> PrimaryAds::Ads;
// Turn counters for pace: 0 means the next call is skipped, 1 means it tries an interstitial.
// Being static, they belong to the class and not to one component.
int PrimaryAds::FailAd = 0;
int PrimaryAds::PauseOrCompleteAd = 0;

// Clears the surviving instance and both counters, so the next level failure or completion counts
// as a first one again.
QUARRY_STATIC_RESET(PrimaryAds) {
  PrimaryAds::Ads.reset();
  PrimaryAds::FailAd = 0;
  PrimaryAds::PauseOrCompleteAd = 0;
}

// Makes fields and operations reachable by name. A new placement needs its Show and Remove pair
// listed here as well as a row in placements().
QUARRY_DESCRIBE(PrimaryAds) {
  d.field("Android_Banner_Id", &PrimaryAds::Android_Banner_Id);
  d.field("Android_Interstitial_Id", &PrimaryAds::Android_Interstitial_Id);
  d.field("IOS_Banner_Id", &PrimaryAds::IOS_Banner_Id);
  d.field("IOS_Interstitial_Id", &PrimaryAds::IOS_Interstitial_Id);
  d.operation("RequestBanner", &PrimaryAds::RequestBanner);
  d.operation("RequestInterstitial", &PrimaryAds::RequestInterstitial);
  d.operation("RemoveAllBanners", &PrimaryAds::RemoveAllBanners);
  d.operation("ShowInterstitial", &PrimaryAds::ShowInterstitial);
  d.operation("LevelFailedAdsCall", &PrimaryAds::LevelFailedAdsCall);
  d.operation("LevelCompleteOrPauseAdsCall", &PrimaryAds::LevelCompleteOrPauseAdsCall);
  d.operation("SecondaryCall", &PrimaryAds::SecondaryCall);
  d.operation("ShowTopSmallBanner", &PrimaryAds::ShowTopSmallBanner);
  d.operation("RemoveTopSmallBanner", &PrimaryAds::RemoveTopSmallBanner);
  d.operation("ShowBottomSmallBanner", &PrimaryAds::ShowBottomSmallBanner);
  d.operation("RemoveBottomSmallBanner", &PrimaryAds::RemoveBottomSmallBanner);
  d.operation("ShowTopSmartBanner", &PrimaryAds::ShowTopSmartBanner);
  d.operation("RemoveTopSmartBanner", &PrimaryAds::RemoveTopSmartBanner);
  d.operation("ShowBottomSmartBanner", &PrimaryAds::ShowBottomSmartBanner);
  d.operation("RemoveBottomSmartBanner", &PrimaryAds::RemoveBottomSmartBanner);
  d.operation("ShowTopRightBanner", &PrimaryAds::ShowTopRightBanner);
  d.operation("RemoveTopRightBanner", &PrimaryAds::RemoveTopRightBanner);
  d.operation("ShowTopLeftBanner", &PrimaryAds::ShowTopLeftBanner);
  d.operation("RemoveTopLeftBanner", &PrimaryAds::RemoveTopLeftBanner);
  d.operation("ShowBottomLeftBanner", &PrimaryAds::ShowBottomLeftBanner);
  d.operation("RemoveBottomLeftBanner", &PrimaryAds::RemoveBottomLeftBanner);
  d.operation("ShowBottomRightBanner", &PrimaryAds::ShowBottomRightBanner);
  d.operation("RemoveBottomRightBanner", &PrimaryAds::RemoveBottomRightBanner);
  d.operation("ShowTopLeftCubeBanner", &PrimaryAds::ShowTopLeftCubeBanner);
  d.operation("RemoveTopLeftCubeBanner", &PrimaryAds::RemoveTopLeftCubeBanner);
  d.operation("ShowTopRightCubeBanner", &PrimaryAds::ShowTopRightCubeBanner);
  d.operation("RemoveTopRightCubeBanner", &PrimaryAds::RemoveTopRightCubeBanner);
  d.operation("ShowBottomLeftCubeBanner", &PrimaryAds::ShowBottomLeftCubeBanner);
  d.operation("RemoveBottomLeftCubeBanner", &PrimaryAds::RemoveBottomLeftCubeBanner);
  d.operation("ShowBottomRightCubeBanner", &PrimaryAds::ShowBottomRightCubeBanner);
  d.operation("RemoveBottomRightCubeBanner", &PrimaryAds::RemoveBottomRightCubeBanner);
  d.operation("ShowTopLargeLandscapeBanner", &PrimaryAds::ShowTopLargeLandscapeBanner);
  d.operation("RemoveTopLargeLandscapeBanner", &PrimaryAds::RemoveTopLargeLandscapeBanner);
  d.operation("ShowBottomLargeLandscapeBanner", &PrimaryAds::ShowBottomLargeLandscapeBanner);
  d.operation("RemoveBottomLargeLandscapeBanner", &PrimaryAds::RemoveBottomLargeLandscapeBanner);
  d.operation("ShowTopLargePortraitBanner", &PrimaryAds::ShowTopLargePortraitBanner);
  d.operation("RemoveTopLargePortraitBanner", &PrimaryAds::RemoveTopLargePortraitBanner);
  d.operation("ShowBottomLargePortraitBanner", &PrimaryAds::ShowBottomLargePortraitBanner);
  d.operation("RemoveBottomLargePortraitBanner", &PrimaryAds::RemoveBottomLargePortraitBanner);
}

// Each row holds a pointer to a member, not to a banner, so one constant table serves any
// PrimaryAds object and stays valid when RequestBanner replaces the banners. It is built on the
// first call and shared afterwards. The count 16 in the type has to match the rows. Several rows
// share a position: four of them use Top, with standard, smart, 500 x 200 and 320 x 100 sizes.
const std::array<PrimaryAds::Placement, 16>& PrimaryAds::placements() {
  static const std::array<Placement, 16> table{
      {Placement{&PrimaryAds::bannerViewtopsmallbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::Top},
       Placement{&PrimaryAds::bannerViewbottomsmallbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::Bottom},
       Placement{&PrimaryAds::bannerViewtopsmartbanner, ads1::AdSize::smart(),
                 ads1::AdPosition::Top},
       Placement{&PrimaryAds::bannerViewbottomsmartbanner, ads1::AdSize::smart(),
                 ads1::AdPosition::Bottom},
       Placement{&PrimaryAds::bannerViewtoprightbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::TopRight},
       Placement{&PrimaryAds::bannerViewtopleftbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::TopLeft},
       Placement{&PrimaryAds::bannerViewbottomleftbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::BottomLeft},
       Placement{&PrimaryAds::bannerViewbottomrightbanner, ads1::AdSize::standard(),
                 ads1::AdPosition::BottomRight},
       Placement{&PrimaryAds::bannerViewtopleftcubebanner, ads1::AdSize::custom(300, 250),
                 ads1::AdPosition::TopLeft},
       Placement{&PrimaryAds::bannerViewtoprightcubebanner, ads1::AdSize::custom(300, 250),
                 ads1::AdPosition::TopRight},
       Placement{&PrimaryAds::bannerViewbottomleftcubebanner, ads1::AdSize::custom(300, 250),
                 ads1::AdPosition::BottomLeft},
       Placement{&PrimaryAds::bannerViewbottomrightcubebanner, ads1::AdSize::custom(300, 250),
                 ads1::AdPosition::BottomRight},
       Placement{&PrimaryAds::bannerViewtoplargelandscapebanner, ads1::AdSize::custom(500, 200),
                 ads1::AdPosition::Top},
       Placement{&PrimaryAds::bannerViewbottomlargelandscapebanner, ads1::AdSize::custom(500, 200),
                 ads1::AdPosition::Bottom},
       Placement{&PrimaryAds::bannerViewtoplargeportraitbanner, ads1::AdSize::custom(320, 100),
                 ads1::AdPosition::Top},
       Placement{&PrimaryAds::bannerViewbottomlargeportraitbanner, ads1::AdSize::custom(320, 100),
                 ads1::AdPosition::Bottom}}};
  return table;
}

void PrimaryAds::onCreated() {
  // One set of placements for the whole run: the copy that every later load of the
  // gameplay scene brings yields to the first, as the music keepers do (sixteen more
  // surviving banners a load, without end, otherwise).
  if (Ads && Ads.get() != this) {
    quarry::destroy(object());
    // Leaving here keeps the later copy from replacing Ads, which still refers to the first one.
    return;
  }
  Ads = this;
  markSurvivesSceneLoads(object());
  // Identifiers the scene leaves empty come from the settings file.
  adsettings::defaultFromSettings(Android_Banner_Id, "placementsBanner");
  adsettings::defaultFromSettings(Android_Interstitial_Id, "placementsInterstitial");
  // Only the value 1 turns ads off; a missing preference reads as 0 and leaves them on. Nothing
  // else in these methods reads the preference, so a purchase stored later does not change the
  // flag by itself.
  if (prefs::getInt(keys::kRemoveAds, 0) == 1) isRemovedAds = true;
}

void PrimaryAds::onStarted() {
  // With ads removed, the banner fields and the interstitial are not filled here. The show, hide
  // and availability methods therefore have to cope with null pointers, and they do so by testing
  // before use.
  if (isRemovedAds) return;
  RequestBanner();
  RequestInterstitial();
  // All sixteen load hidden until a show operation asks for one.
  RemoveAllBanners();
}

// Called once per ad, so a normal start builds 17 requests: sixteen for the banners and one for
// the interstitial. Each of them looks up the test device setting again. The child-directed tag is
// true for all of them.
ads1::AdRequest PrimaryAds::createAdRequest() {
  return ads1::AdRequest::Builder()
      .addTestDevice(ads1::kSimulatorTestDevice)
      .addTestDevice(adsettings::get("testDevicePlaceholder"))
      .addKeyword("game")
      .setGender(ads1::Gender::Male)
      .setBirthday({1985, 1, 1})
      .tagForChildDirectedTreatment(true)
      .addExtra("color_bg", "9B30FF")
      .addExtra("npa", "1")
      .build();
}

// All sixteen banners use the one identifier Android_Banner_Id and differ only in size and
// position. It does not hide what it loads; onStarted does that with RemoveAllBanners straight
// afterwards.
void PrimaryAds::RequestBanner() {
  for (const Placement& p : placements()) {
    // A banner already in the field is replaced; freeing it takes it off the screen.
    auto& banner = this->*p.field;
    banner = std::make_unique<ads1::BannerView>(Android_Banner_Id, p.size, p.position);
    // Refers into the banner just created, so it must follow the assignment. The handlers are
    // attached before loadAd so that an early result is not missed.
    ads1::AdEvents& e = banner->events;
    e.loaded.subscribe(*this, &PrimaryAds::HandleAdLoaded);
    e.failedToLoad.subscribe(*this, &PrimaryAds::HandleAdFailedToLoad);
    e.opening.subscribe(*this, &PrimaryAds::HandleAdOpened);
    e.closed.subscribe(*this, &PrimaryAds::HandleAdClosed);
    e.leavingApplication.subscribe(*this, &PrimaryAds::HandleAdLeftApplication);
    banner->loadAd(createAdRequest());
  }
}

// Drops the previous interstitial, shown or not, and starts loading another.
// IsInterstitialAvailable answers for the new object from here on.
void PrimaryAds::RequestInterstitial() {
  interstitial = std::make_unique<ads1::InterstitialAd>(Android_Interstitial_Id);
  ads1::AdEvents& e = interstitial->events;
  e.loaded.subscribe(*this, &PrimaryAds::HandleInterstitialLoaded);
  e.failedToLoad.subscribe(*this, &PrimaryAds::HandleInterstitialFailedToLoad);
  e.opening.subscribe(*this, &PrimaryAds::HandleInterstitialOpened);
  e.closed.subscribe(*this, &PrimaryAds::HandleInterstitialClosed);
  e.leavingApplication.subscribe(*this, &PrimaryAds::HandleInterstitialLeftApplication);
  interstitial->loadAd(createAdRequest());
}

// Hides the banners without freeing them, so a later show operation needs no new request. Empty
// fields are passed over by hidePlacement.
void PrimaryAds::RemoveAllBanners() {
  for (const Placement& p : placements()) hidePlacement(p.field);
}

// The null test comes first, which makes this false, not a crash, before the first request or when
// ads are removed.
bool PrimaryAds::IsInterstitialAvailable() {
  return interstitial && interstitial->isLoaded();
}

// A new request follows whether or not something was shown. That is what gives a failed load
// another chance: the next call finds the result of this request.
void PrimaryAds::tryInterstitial() {
  if (IsInterstitialAvailable())
    interstitial->show();
  else
    log::debug("Interstitial is not ready yet.");
  RequestInterstitial();
}

// Tries on every call, without the skipping that pace does, and leaves both counters untouched.
void PrimaryAds::ShowInterstitial() {
  if (isRemovedAds) return;
  tryInterstitial();
}

// Works on the caller's counter through the reference. Starting at 0, the first call only sets it
// to 1, the second tries an interstitial and sets it back to 0, the third skips again. The counter
// returns to 0 even if the interstitial was not ready, so a missed turn is not made up on the next
// call. With ads removed it does not move at all.
void PrimaryAds::pace(int& counter) {
  if (isRemovedAds) return;
  if (counter == 1) {
    tryInterstitial();
    counter = 0;
  } else if (counter == 0) {
    counter = 1;
  }
}

// Counts failures apart from LevelCompleteOrPauseAdsCall: one failure followed by one completion
// shows nothing, as each counter has only reached 1.
void PrimaryAds::LevelFailedAdsCall() {
  pace(FailAd);
}
// Completions and pauses share a counter, so a pause followed by a completed level makes two
// calls, and the second tries an interstitial.
void PrimaryAds::LevelCompleteOrPauseAdsCall() {
  pace(PauseOrCompleteAd);
}
void PrimaryAds::SecondaryCall() {}

// Takes a pointer to a member, so the operations below need only name their field. The reference
// in the condition is needed because a unique_ptr cannot be copied. Showing one placement hides no
// other, so a caller switching between two at the same position has to remove the first itself.
void PrimaryAds::showPlacement(std::unique_ptr<ads1::BannerView> PrimaryAds::*field) {
  if (isRemovedAds) return;
  if (auto& banner = this->*field) banner->show();
}

// Has no isRemovedAds check, unlike showPlacement, so a banner already on screen can still be
// taken down once the flag is set.
void PrimaryAds::hidePlacement(std::unique_ptr<ads1::BannerView> PrimaryAds::*field) {
  // With ads off there is no banner: nothing to hide.
  if (auto& banner = this->*field) banner->hide();
}

void PrimaryAds::ShowTopSmallBanner() {
  showPlacement(&PrimaryAds::bannerViewtopsmallbanner);
}
// Remove means hide, here and in the operations below: the banner object stays in its field and
// the matching Show brings it back.
void PrimaryAds::RemoveTopSmallBanner() {
  hidePlacement(&PrimaryAds::bannerViewtopsmallbanner);
}
void PrimaryAds::ShowBottomSmallBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomsmallbanner);
}
void PrimaryAds::RemoveBottomSmallBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomsmallbanner);
}
// Same position as the small top banner but with the smart size; it is a separate banner with its
// own load.
void PrimaryAds::ShowTopSmartBanner() {
  showPlacement(&PrimaryAds::bannerViewtopsmartbanner);
}
void PrimaryAds::RemoveTopSmartBanner() {
  hidePlacement(&PrimaryAds::bannerViewtopsmartbanner);
}
void PrimaryAds::ShowBottomSmartBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomsmartbanner);
}
void PrimaryAds::RemoveBottomSmartBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomsmartbanner);
}
// The four corner banners from here on use the standard size, in contrast to the cube ones in the
// same corners.
void PrimaryAds::ShowTopRightBanner() {
  showPlacement(&PrimaryAds::bannerViewtoprightbanner);
}
void PrimaryAds::RemoveTopRightBanner() {
  hidePlacement(&PrimaryAds::bannerViewtoprightbanner);
}
void PrimaryAds::ShowTopLeftBanner() {
  showPlacement(&PrimaryAds::bannerViewtopleftbanner);
}
void PrimaryAds::RemoveTopLeftBanner() {
  hidePlacement(&PrimaryAds::bannerViewtopleftbanner);
}
void PrimaryAds::ShowBottomLeftBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomleftbanner);
}
void PrimaryAds::RemoveBottomLeftBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomleftbanner);
}
void PrimaryAds::ShowBottomRightBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomrightbanner);
}
void PrimaryAds::RemoveBottomRightBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomrightbanner);
}
// The cube placements are 300 x 250 and share the four corners with the standard ones, each in its
// own field.
void PrimaryAds::ShowTopLeftCubeBanner() {
  showPlacement(&PrimaryAds::bannerViewtopleftcubebanner);
}
void PrimaryAds::RemoveTopLeftCubeBanner() {
  hidePlacement(&PrimaryAds::bannerViewtopleftcubebanner);
}
void PrimaryAds::ShowTopRightCubeBanner() {
  showPlacement(&PrimaryAds::bannerViewtoprightcubebanner);
}
void PrimaryAds::RemoveTopRightCubeBanner() {
  hidePlacement(&PrimaryAds::bannerViewtoprightcubebanner);
}
void PrimaryAds::ShowBottomLeftCubeBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomleftcubebanner);
}
void PrimaryAds::RemoveBottomLeftCubeBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomleftcubebanner);
}
void PrimaryAds::ShowBottomRightCubeBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomrightcubebanner);
}
void PrimaryAds::RemoveBottomRightCubeBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomrightcubebanner);
}
// The landscape pair is 500 x 200, at the top and the bottom.
void PrimaryAds::ShowTopLargeLandscapeBanner() {
  showPlacement(&PrimaryAds::bannerViewtoplargelandscapebanner);
}
void PrimaryAds::RemoveTopLargeLandscapeBanner() {
  hidePlacement(&PrimaryAds::bannerViewtoplargelandscapebanner);
}
void PrimaryAds::ShowBottomLargeLandscapeBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomlargelandscapebanner);
}
void PrimaryAds::RemoveBottomLargeLandscapeBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomlargelandscapebanner);
}
// The portrait pair is 320 x 100. The names tell it from the landscape pair; no code here checks
// the screen's orientation.
void PrimaryAds::ShowTopLargePortraitBanner() {
  showPlacement(&PrimaryAds::bannerViewtoplargeportraitbanner);
}
void PrimaryAds::RemoveTopLargePortraitBanner() {
  hidePlacement(&PrimaryAds::bannerViewtoplargeportraitbanner);
}
void PrimaryAds::ShowBottomLargePortraitBanner() {
  showPlacement(&PrimaryAds::bannerViewbottomlargeportraitbanner);
}
void PrimaryAds::RemoveBottomLargePortraitBanner() {
  hidePlacement(&PrimaryAds::bannerViewbottomlargeportraitbanner);
}

// --- Events: a debug line each, nothing else -----------------------------------------

void PrimaryAds::HandleAdLoaded(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdLoaded event received.");
}
// Logged as HandleFailedToReceiveAd, not under the method's name. All sixteen banners report here
// and the sender is ignored, so the line does not tell which placement failed.
void PrimaryAds::HandleAdFailedToLoad(ads1::AdObject&, const ads1::FailedToLoadArgs& args) {
  log::debug("HandleFailedToReceiveAd event received with message: " + args.message);
}
void PrimaryAds::HandleAdOpened(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdOpened event received");
}
void PrimaryAds::HandleAdClosed(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdClosed event received");
}
void PrimaryAds::HandleAdLeftApplication(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdLeftApplication event received");
}
void PrimaryAds::HandleInterstitialLoaded(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialLoaded event received.");
}
// Does not request again; the next tryInterstitial does so after logging that nothing is ready.
void PrimaryAds::HandleInterstitialFailedToLoad(ads1::AdObject&,
                                                const ads1::FailedToLoadArgs& args) {
  log::debug("HandleInterstitialFailedToLoad event received with message: " + args.message);
}
void PrimaryAds::HandleInterstitialOpened(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialOpened event received");
}
// Closing triggers no new load, because tryInterstitial has already requested the next
// interstitial right after the show.
void PrimaryAds::HandleInterstitialClosed(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialClosed event received");
}
void PrimaryAds::HandleInterstitialLeftApplication(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialLeftApplication event received");
}

}  // namespace quarry
