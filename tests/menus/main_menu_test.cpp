// SPDX-License-Identifier: MIT
// The main menu: first and later launches, the sound buttons, the guarded ad calls,
// the play sequence and the store pages.

#include <gmock/gmock.h>

#include "menus/main_menu.h"
#include "menus/menus_fixture.h"
#include "runtime/audio/audio_state.h"
#include "runtime/prefs/prefs_store.h"
#include "state/pref_keys.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

using ::testing::HasSubstr;

// Runs the main menu component in a world of two bare scenes and checks its start, sound buttons,
// ad calls, delayed play and store links. bootMenu builds the scenes and sets `menu`, so
// preferences, volume and time scale that a launch should find are set before it. A tick then lets
// the menu start, and tests call its operations directly. Play's effect shows only after enough
// further ticks, while the sound operations act at once.
class MainMenu : public WorldTest {
 protected:
  MainMenu() { menus::useGameSettings(world); }
  /// Scenes 0 (the menu) and 1; `withAds` adds a live ads manager and native-ad panel.
  void bootMenu(bool withAdsManager = true, bool withNativeAds = true) {
    world.addScene("MainMenu", [this, withAdsManager, withNativeAds](World& w) {
      // The ad services come first, as in the menu scene: they start before the menu.
      menus::makeAdServices(w, withAdsManager, withNativeAds);
      menu = &w.createObject("Menu").addComponent<Main>();
    });
    world.addScene("LevelSelection", [](World& w) { w.createObject("Selection"); });
    world.boot(0);
  }
  // The cast is unchecked, so it holds only while the test world stores its preferences in a
  // MemoryPrefsBackend.
  int prefWrites() { return static_cast<MemoryPrefsBackend&>(world.prefs().backend()).writes(); }

  Main* menu = nullptr;
};

// One launch: what the preferences hold beforehand, and the volume and stored sound expected after
// the menu's first frame. `sound` is used only when `soundStored` is set.
struct LaunchCase {
  const char* what;
  bool firstLaunchDone;
  bool soundStored;
  float sound;
  float expectVolume;
  float expectStoredSound;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
  *os << c.what;
}

class MainMenuLaunch : public MainMenu, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(MainMenuLaunch, StartRestoresTheVolumeAndSwitchesSoundOnOnlyAtTheFirstLaunch) {
  const LaunchCase& c = GetParam();
  if (c.firstLaunchDone) world.prefs().setInt(keys::kFirstLaunch, 1);
  if (c.soundStored) world.prefs().setFloat(keys::kSound, c.sound);
  // Writes out the values set above first, so that writesBefore already includes them and the
  // difference belongs to the menu alone.
  world.prefs().flush();
  const int writesBefore = prefWrites();
  // Neither 0 nor 1, the two expected volumes, so a menu that leaves the volume alone fails every
  // case.
  world.audio().setListenerVolume(0.5f);
  world.setTimeScale(0.0f);  // as a paused level leaves it
  bootMenu(false, false);    // the ads manager keeps values of its own
  tick();

  EXPECT_EQ(world.audio().listenerVolume(), c.expectVolume);
  EXPECT_EQ(world.prefs().getFloat(keys::kSound), c.expectStoredSound);
  EXPECT_EQ(world.prefs().getInt(keys::kFirstLaunch), 1);
  EXPECT_EQ(world.timeScale(), 1.0f);
  EXPECT_TRUE(menus::screenKeptAwake());
  // The first launch changes two values but may cost only one backend write, so both have to go
  // out together.
  if (c.firstLaunchDone)
    EXPECT_EQ(prefWrites(), writesBefore) << "a later launch writes nothing";
  else
    EXPECT_EQ(prefWrites(), writesBefore + 1) << "the first launch stores Sound and FT";
}

// Without the first-launch mark, sound ends at 1 even over a stored 0. With the mark, the stored
// value rules, and a lost one reads as 0, so that launch is silent and does not repair the value.
INSTANTIATE_TEST_SUITE_P(
    Launches, MainMenuLaunch,
    ::testing::Values(LaunchCase{"FreshInstallation", false, false, 0.0f, 1.0f, 1.0f},
                      LaunchCase{"FirstLaunchWithStaleSoundOff", false, true, 0.0f, 1.0f, 1.0f},
                      LaunchCase{"LaterLaunchSoundOff", true, true, 0.0f, 0.0f, 0.0f},
                      LaunchCase{"LaterLaunchSoundOn", true, true, 1.0f, 1.0f, 1.0f},
                      LaunchCase{"LaterLaunchSoundValueLost", true, false, 0.0f, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MainMenu, SoundButtonsStoreTheChoiceAndApplyItAtOnce) {
  // Marks the first launch as done; otherwise starting the menu would replace the stored 0 with 1
  // and the check before SoundOn would fail.
  world.prefs().setInt(keys::kFirstLaunch, 1);
  world.prefs().setFloat(keys::kSound, 0.0f);
  bootMenu();
  tick();
  ASSERT_EQ(world.audio().listenerVolume(), 0.0f);

  menu->SoundOn();
  EXPECT_EQ(world.audio().listenerVolume(), 1.0f);
  EXPECT_EQ(world.prefs().getFloat(keys::kSound), 1.0f);
  menu->SoundOff();
  EXPECT_EQ(world.audio().listenerVolume(), 0.0f);
  EXPECT_EQ(world.prefs().getFloat(keys::kSound), 0.0f);
  // Bound to buttons by name.
  Main::staticType().operation("SoundOn")->call(*menu, {});
  // SoundOff left the volume at 0, so 1 can come only from the call by name. Renaming the
  // operation would break buttons bound to it.
  EXPECT_EQ(world.audio().listenerVolume(), 1.0f);
}

TEST_F(MainMenu, StartShowsTheBannerAndTheNativeAd) {
  bootMenu();
  tick();
  EXPECT_EQ(menus::adRequests().banners, 1);
  EXPECT_EQ(menus::adRequests().nativeMain, 1);
}

TEST_F(MainMenu, MissingAdServicesAreSkippedSilentlyAndTheMenuWorks) {
  bootMenu(/*withAdsManager=*/false, /*withNativeAds=*/true);
  tick();
  EXPECT_EQ(menus::adRequests().banners, 0);
  EXPECT_EQ(menus::adRequests().nativeMain, 1) << "the native ad is still requested";
  for (const auto& line : world.log().lines())
    EXPECT_FALSE(line.text.starts_with("Main"))
        << "the guards swallow without a message: " << line.text;
  // The first-launch mark is still stored, so a missing ads manager did not cut the menu's start
  // short.
  EXPECT_EQ(world.prefs().getInt(keys::kFirstLaunch), 1);

  menu->SoundOff();
  EXPECT_EQ(world.audio().listenerVolume(), 0.0f);
  menu->Play();  // no native panel either way: nothing to remove, the load still comes
  tick(frames(0.1));
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
}

TEST_F(MainMenu, NoAdServicesAtAllStillStartsTheMenu) {
  bootMenu(false, false);
  tick();
  EXPECT_EQ(menus::adRequests().nativeMain, 0);
  EXPECT_EQ(world.audio().listenerVolume(), 1.0f);
  menu->Play();
  tick(frames(0.1));
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
}

TEST_F(MainMenu, PlayRemovesTheNativeAdThenLoadsTheNextSceneATenthOfASecondLater) {
  bootMenu();
  tick(3);
  menu->Play();
  EXPECT_EQ(menus::adRequests().nativeRemovals, 1) << "removed before the wait";
  // Stops one frame short of the delay, so this check and the next pin the load to an exact frame:
  // with frames(0.1) at 6, nothing after 5 ticks and the load in the 6th.
  tick(frames(0.1) - 1);
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
  tick();
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
  EXPECT_EQ(world.activeSceneName(), "LevelSelection");
}

TEST_F(MainMenu, PlayLoadsTheSceneAfterTheActiveOne) {
  world.addScene("A", [](World& w) { w.createObject("A"); });
  world.addScene("B", [this](World& w) { menu = &w.createObject("Menu").addComponent<Main>(); });
  world.addScene("C", [](World& w) { w.createObject("C"); });
  // Boots the middle scene, because from scene 0 a fixed jump to scene 1 would look the same as a
  // step to the next one.
  world.boot(1);
  tick();
  menu->Play();
  tick(frames(0.1));
  EXPECT_EQ(world.activeSceneBuildNumber(), 2);
}

TEST_F(MainMenu, PlayWaitsInGameTime) {
  bootMenu();
  tick();
  // Set after the first tick, because starting the menu puts the time scale back to 1.
  world.setTimeScale(0.5f);
  tick();
  menu->Play();
  // At half speed a tenth of a second of game time takes twice the frames: if frames(0.1) is 6,
  // the load comes in the 12th tick and not in the 6th.
  tick(2 * frames(0.1) - 1);
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
  tick();
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
}

TEST_F(MainMenu, StoreButtonsOpenTheStudioAndGamePagesAndExitQuits) {
  bootMenu();
  tick();
  menu->More();
  menu->OnRateUs();
  const auto urls = menus::openedUrls();
  // Fatal on a mismatch, because the checks below index both entries.
  ASSERT_EQ(urls.size(), 2u);
  const std::string store = menus::setting("storeAddress");
  ASSERT_FALSE(store.empty());
  EXPECT_EQ(urls[0], store + "/store/apps/developer?id=" +
                         menus::expectedQueryValue(menus::setting("studioName")));
  EXPECT_EQ(urls[1], store + "/store/apps/details?id=" +
                         menus::expectedQueryValue(menus::applicationIdentifier()));
  // A literal check beside the computed one: the expected value above comes from the project's own
  // encoder, and this line fixes that a space becomes %20.
  EXPECT_THAT(urls[0], HasSubstr("Quarry%20Games%20Studio"));
  EXPECT_FALSE(menus::quitAsked());
  menu->Exit();
  EXPECT_TRUE(menus::quitAsked());
}

}  // namespace
}  // namespace quarry::test
