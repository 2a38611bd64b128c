// SPDX-License-Identifier: MIT
#include "menus/main_menu.h"

#include "ads/ads_manager.h"
#include "ads/native_ads.h"
#include "platform/os.h"
#include "state/pref_keys.h"

namespace quarry {

QUARRY_DESCRIBE(Main) {
  d.operation("Play", &Main::Play);
  d.operation("Exit", &Main::Exit);
  d.operation("More", &Main::More);
  d.operation("OnRateUs", &Main::OnRateUs);
  d.operation("SoundOn", &Main::SoundOn);
  d.operation("SoundOff", &Main::SoundOff);
}

namespace {
// The ad services are optional on the menu: a missing one never keeps the menu from
// working and is not worth a message. (Their calls do not throw: a failure comes back as
// an ad's failure event.)
template <class Service, class Call>
void ifPresent(const Ref<Service>& service, Call call) {
  if (Service* s = service.get()) call(*s);
}
}  // namespace

void Main::onStarted() {
  os::keepScreenAwake(true);
  time::setScale(1.0f);
  if (prefs::getInt(keys::kFirstLaunch) != 0) {
    audio::setListenerVolume(prefs::getFloat(keys::kSound));
  } else {
    // First launch: sound starts on.
    prefs::setFloat(keys::kSound, 1.0f);
    audio::setListenerVolume(prefs::getFloat(keys::kSound));
    prefs::setInt(keys::kFirstLaunch, 1);
  }
  ifPresent(AdsManager::instance, [](AdsManager& a) { a.ShowBanner(); });
  ifPresent(NativeAds::instance, [](NativeAds& n) { n.ShowNativeMain(); });
}

void Main::Play() {
  startSequence(dia_Play(), "dia_Play");
}

Sequence Main::dia_Play() {
  ifPresent(NativeAds::instance, [](NativeAds& n) { n.removeNative(); });
  co_await waitSeconds(0.1);
  scenes::load(scenes::activeBuildNumber() + 1);
}

void Main::Exit() {
  os::quit();
}

void Main::More() {
  os::openUrl(os::setting("storeAddress"), "/store/apps/developer",
              {{"id", os::setting("studioName")}});
}

void Main::OnRateUs() {
  os::openUrl(os::setting("storeAddress"), "/store/apps/details",
              {{"id", os::applicationIdentifier()}});
}

void Main::SoundOn() {
  applySound(1.0f);
}
void Main::SoundOff() {
  applySound(0.0f);
}

void Main::applySound(float volume) {
  prefs::setFloat(keys::kSound, volume);
  audio::setListenerVolume(prefs::getFloat(keys::kSound));
}

}  // namespace quarry
