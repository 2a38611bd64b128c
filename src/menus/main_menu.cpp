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
// The ad services are optional on the menu: a missing service or a failure inside it
// must never keep the menu from working, and is not worth a message.
template <class Service, class Call>
void tryAdCall(const Ref<Service>& service, Call call) {
  Service* s = service.get();
  if (!s) return;
  try {
    call(*s);
  } catch (...) {
  }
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
  tryAdCall(AdsManager::instance, [](AdsManager& a) { a.ShowBanner(); });
  tryAdCall(NativeAds::instance, [](NativeAds& n) { n.ShowNativeMain(); });
}

void Main::Play() {
  startSequence(dia_Play(), "dia_Play");
}

Sequence Main::dia_Play() {
  tryAdCall(NativeAds::instance, [](NativeAds& n) { n.removeNative(); });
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
