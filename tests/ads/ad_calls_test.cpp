// SPDX-License-Identifier: MIT
// The networks' calls the game makes never throw (a failure is an event or a result): the
// compiler is told so, and this file stops the build when one of them stops saying it.

#include "platform/ads_consent.h"
#include "platform/ads_primary.h"
#include "platform/ads_secondary.h"
#include "platform/native_ads.h"

#include <utility>

namespace quarry {
namespace {

ads1::AdRequest request;
ads1::AdRequest::Builder builder;
ads1::BannerView* banner = nullptr;
ads1::InterstitialAd* interstitial = nullptr;
ads1::RewardedVideoAd* video = nullptr;
nativeads::Plugin* plugin = nullptr;
Component* owner = nullptr;
// Arguments of the parameters' own types: making a std::string from a literal could throw.
const std::string text;
const ads1::AdSize size;
const ads1::Date date;
const ads2::ShowOptions options;
const nativeads::Properties properties;
nativeads::EventHandler handler;
ads1::AdEvent<ads1::EventArgs>::Handler onLoaded;

static_assert(noexcept(ads1::initialize(text)) && noexcept(
    ads1::setPauseAppWhileBackgrounded(true)) && noexcept(ads1::toString(ads1::AdPosition::Top)));
static_assert(
    noexcept(builder.addTestDevice(text)) && noexcept(builder.addKeyword(text)) && noexcept(builder.setGender(ads1::Gender::Male)) && noexcept(
        builder.setBirthday(
            date)) && noexcept(builder
                                   .tagForChildDirectedTreatment(
                                       true)) && noexcept(builder
                                                              .addExtra(
                                                                  text,
                                                                  text)) && noexcept(builder
                                                                                         .build()) && noexcept(request
                                                                                                                   .describe()));
static_assert(
    noexcept(ads1::BannerView(text, size, ads1::AdPosition::Bottom)) && noexcept(banner->loadAd(
        request)) && noexcept(banner
                                  ->show()) && noexcept(banner
                                                            ->hide()) && noexcept(banner
                                                                                      ->destroy()));
static_assert(
    noexcept(ads1::InterstitialAd(text)) && noexcept(interstitial->loadAd(request)) && noexcept(
        interstitial->isLoaded()) && noexcept(interstitial->show()) && noexcept(interstitial
                                                                                    ->destroy()));
static_assert(
    noexcept(ads1::RewardedVideoAd::instance()) && noexcept(video->loadAd(request, text)) && noexcept(
        video->isLoaded()) && noexcept(video->show()) && noexcept(video->loaded
                                                                      .subscribe(
                                                                          std::move(onLoaded))));
static_assert(noexcept(ads2::initialize(text, false)) && noexcept(ads2::isReady()) && noexcept(
    ads2::show()) && noexcept(ads2::show(options)) && noexcept(ads2::toString(ads2::ShowResult::
                                                                                  Failed)));
static_assert(noexcept(nativeads::Plugin::shared()) && noexcept(plugin->addBannerEventHandler(*owner, std::move(handler))) && noexcept(
    plugin->addInterstitialEventHandler(
        *owner,
        std::move(
            handler))) && noexcept(plugin
                                       ->addRewardedVideoEventHandler(
                                           *owner,
                                           std::move(
                                               handler))) && noexcept(plugin
                                                                          ->addNativeBannerEventHandler(
                                                                              *owner,
                                                                              std::move(
                                                                                  handler))) && noexcept(plugin
                                                                                                             ->init(
                                                                                                                 text,
                                                                                                                 properties)) && noexcept(plugin
                                                                                                                                              ->showNativeRelative(
                                                                                                                                                  1,
                                                                                                                                                  1,
                                                                                                                                                  1,
                                                                                                                                                  0,
                                                                                                                                                  text,
                                                                                                                                                  text)) && noexcept(plugin
                                                                                                                                                                         ->removeNative(
                                                                                                                                                                             text)) && noexcept(plugin
                                                                                                                                                                                                    ->showInterstitial()));
static_assert(noexcept(adconsent::setPanelShown(true)));

}  // namespace
}  // namespace quarry
