// SPDX-License-Identifier: MIT
// Every button a screen shows can be pressed. On every level's own gameplay scene, entered
// from the main menu as a player enters it, the walk puts the HUD in each state it can be
// in — objective, playing, paused, the three offers answered by a reward, by NO THANKS and
// by a video that fails, the final failure page, the no-video notice, level complete, the
// rating request, level 9's picture, and the panels that two of the game's steps leave up
// together — and holds each screen, at every window size, to what-you-see-is-what-you-press
// (ScreenCheck); then it presses each button of the panel to answer through the window's
// pointer and checks what the press did. The main menu with its consent panel, the level
// selection and the full-screen ads go the same way.
//
// Longer than most files: one walk, its table of states and the machinery that presses
// through them share one fixture; the menus' walk and the HUD's are its two halves.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "ads/native_ads.h"
#include "app/game_run.h"
#include "frontend/screen_check.h"
#include "level/game_controller.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"
#include "runtime/ui/ui_system.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

using adsim::Fill;
using adsim::Network;
using adsim::SimulatedAds;

constexpr int kMainMenu = 0, kLevelSelection = 1, kGameplay = 2;

int frames(double seconds) {
  return static_cast<int>(seconds * 60.0 + 0.5);
}

/// What a press is checked against: the moment before it.
struct Before {
  float time = 0.0f;
  std::uint64_t loads = 0;
  int levels = 0;
  std::size_t urls = 0;
};

class Walk : public ::testing::Test {
 protected:
  World world{quietWorld()};
  std::unique_ptr<ScreenCheck> screen;

  void prepare(bool consented) {
    prepareGame(world);
    if (consented) prefs::setInt(keys::kPolicy, 1);
    screen = std::make_unique<ScreenCheck>(world);
  }
  SimulatedAds& ads() { return SimulatedAds::current(); }
  void tick(int n = 1) { world.tick(n); }
  /// The full-screen ad a step put up by itself (every second pause, a completion, a
  /// failure, a menu's start: an interstitial, or the second network's video ad): checked
  /// as the screen it is, and answered by its own button.
  void answerAd(const std::string& state) {
    if (!screen->adUp()) return;
    screen->check(state + ", under a full-screen ad");
    const auto b = screen->overlay().buttons(world);
    screen->pressAd(b.skipShown ? ScreenCheck::AdButton::Skip : ScreenCheck::AdButton::Close,
                    kWindowSizes[0]);
    EXPECT_FALSE(screen->adUp());
  }
  /// Ends whatever full-screen ad is still up, between two states (not what is checked).
  void closeAds() {
    for (int i = 0; i < 8 && !ads().fullScreen().empty(); ++i) {
      if (!ads().finishVideo(adsim::VideoOutcome::Skipped)) ads().closeInterstitial();
      tick();
    }
  }
  Before before() const {
    return {UIHandler::time, world.sceneLoads(), prefs::getInt(keys::kLevels),
            OsServices::current().recordedUrls().size()};
  }
  /// Runs frames until scene `build` is the active one (a load takes a frame or two).
  bool reaches(int build) {
    for (int i = 0; i < 30 && world.activeSceneBuildNumber() != build; ++i) tick();
    return world.activeSceneBuildNumber() == build;
  }
};

// ==== The HUD ====================================================================

class HudWalk : public Walk, public ::testing::WithParamInterface<int> {
 protected:
  using Reach = std::function<SceneObject*()>;
  using Effect = std::function<void(const Before&)>;
  using Effects = std::map<std::string, Effect>;

  const int level = GetParam();

  void SetUp() override {
    prepare(true);
    std::string error;
    ASSERT_TRUE(app::enterLevel(world, level, error)) << error;
    tick();
  }

  SceneObject* hud(const std::string& path) { return findAt(world, "HUD", path); }
  bool shown(const std::string& path) {
    SceneObject* o = hud(path);
    return o && o->activeInHierarchy();
  }
  /// The failure panel's one page shown: 0 final, 1 skip offer, 2 no video; -1 otherwise.
  int failPage() {
    if (shown("Fail/FinalPage") && !shown("Fail/SkipOffer") && !shown("Fail/NoVideo")) return 0;
    if (shown("Fail/SkipOffer") && !shown("Fail/FinalPage") && !shown("Fail/NoVideo")) return 1;
    if (shown("Fail/NoVideo") && !shown("Fail/FinalPage") && !shown("Fail/SkipOffer")) return 2;
    return -1;
  }
  bool pressHud(const std::string& path, WindowSize size = kReferenceWindow) {
    SceneObject* o = hud(path);
    if (!o) ADD_FAILURE() << "no HUD/" << path;
    return o && screen->press(*o, size);
  }

  /// The level from its start, as RESTART brings it, with "Levels" at `levels`, on a fresh
  /// countdown (as at launch) and with every ad answered.
  void start(int levels) {
    closeAds();
    prefs::setInt(keys::kLevels, levels);
    GameConstants::CurrentLevel = level;
    UIHandler::timeCheck = false;
    const bool fromMenus = world.activeSceneBuildNumber() != kGameplay;
    // On the player's way from the main menu its PLAY takes the native ad off.
    if (fromMenus && NativeAds::instance) NativeAds::instance->removeNative();
    world.requestSceneLoad(kGameplay);
    tick(2);
    ASSERT_TRUE(UIHandler::manager) << "the gameplay scene did not come back";
    if (fromMenus) {
      // What the menu asked for on its way comes up now (a player takes longer there).
      tick(frames(1.0));
      closeAds();
    }
  }
  void ok() {
    pressHud("Objective/OK");
    tick(6);
  }
  /// Running: the countdown goes; the objective answered.
  void play(int levels) {
    start(levels);
    ok();
  }
  /// The player reads the offer just shown: a video asked for a moment ago has loaded by
  /// the time WATCH is pressed (at most a second).
  void readOffer() {
    for (int i = 0; i < 60 && !ads().rewardedVideoLoaded() && !ads().secondaryPlacementReady(); ++i)
      tick();
  }
  /// The countdown runs out, by itself.
  SceneObject* timeOut() {
    UIHandler::time = 0.05f;
    tick(6);
    EXPECT_TRUE(shown("TimeFail"));
    readOffer();
    return hud("TimeFail");
  }
  /// The machine's health fell to the limit (a hazard hit it).
  SceneObject* wrecked() {
    UIHandler::manager->Health_Fail();
    tick();
    EXPECT_TRUE(shown("HealthFail"));
    readOffer();
    return hud("HealthFail");
  }
  /// An accident (into the river, off the cliff): the vehicle's own steps, then after
  /// 2 s the skip offer or, where the level has none, the final failure page.
  SceneObject* accident() {
    UIHandler::otherFail = true;
    UIHandler::isTimeFail = false;
    UIHandler::timeCheck = false;
    tick(frames(2.0));
    UIHandler::manager->Func_Fail();
    tick();
    answerAd("after an accident");
    EXPECT_TRUE(shown("Fail"));
    readOffer();
    return hud("Fail");
  }
  bool skipOffered() const {
    return level >= 2 && level <= 12;  // while CurrentLevel equals "Levels"
  }
  /// The level completes (a task's or the last zone's call); the full-screen ad it asks
  /// for is checked, shown to keep the panel under it from a press, and answered first.
  SceneObject* complete() {
    UIHandler::manager->Func_Complete();
    tick();
    if (screen->adUp()) {
      // Under the ad the panel takes no press: the ad takes it (and stays until answered).
      const std::uint64_t loads = world.sceneLoads();
      pressHud(shown("RateUs") ? "RateUs/Later" : "Complete/Next");
      tick(2);
      EXPECT_EQ(world.sceneLoads(), loads);
      EXPECT_TRUE(screen->adUp());
    }
    answerAd("level complete");
    return hud(shown("RateUs") ? "RateUs" : "Complete");
  }
  /// "Levels" for a completion that shows the completion panel (not the rating request).
  int levelsForComplete() const { return level + 1 == 2 || level + 1 == 6 ? 14 : level; }
  /// "Levels" for a completion that asks for a rating (it reads 2 or 6 afterwards).
  int levelsForRating() const { return level == 6 ? 2 : 6; }

  /// The video the offer asked for, watched to its end and closed.
  void watchToTheEnd(WindowSize size = kReferenceWindow) {
    ASSERT_TRUE(screen->adUp()) << "WATCH put up no video";
    screen->check("a rewarded video");
    screen->pressAd(ScreenCheck::AdButton::Close, size);
    tick();
    EXPECT_FALSE(screen->adUp());
  }

  // --- The effects of the panels' buttons -------------------------------------------

  void leftFor(int build, const char* where) {
    EXPECT_TRUE(reaches(build)) << "the press did not lead to " << where;
  }
  void restarted(const Before& b) {
    tick();
    EXPECT_GT(world.sceneLoads(), b.loads) << "the level was not loaded again";
    EXPECT_EQ(world.activeSceneBuildNumber(), kGameplay);
    EXPECT_TRUE(shown("Objective"));
    EXPECT_FALSE(shown("Fail") || shown("Pause") || shown("HealthFail") || shown("TimeFail"));
  }
  /// `declined`: NO THANKS stops game time; closing the no-video notice changes nothing.
  void finalPageOnTop(const std::string& state, bool declined = true) {
    EXPECT_TRUE(shown("Fail"));
    EXPECT_EQ(failPage(), 0);
    if (declined) {
      EXPECT_EQ(world.timeScale(), 0.0f);
    }
    screen->check(state, hud("Fail"));
    // One press of RESTART restarts, whatever else the steps left up.
    const Before b = before();
    pressHud("Fail/FinalPage/Restart", kWindowSizes[2]);
    restarted(b);
  }

  Effects navigation() {
    return {{"Home", [this](const Before&) { leftFor(kMainMenu, "the main menu"); }},
            {"Restart", [this](const Before& b) { restarted(b); }}};
  }
  Effects objectiveEffects() {
    return {{"OK", [this](const Before&) {
               EXPECT_FALSE(shown("Objective"));
               EXPECT_TRUE(UIHandler::timeCheck);
               EXPECT_EQ(world.timeScale(), 1.0f);
             }}};
  }
  Effects pauseEffects() {
    Effects e = navigation();
    e["Resume"] = [this](const Before&) {
      EXPECT_FALSE(shown("Pause"));
      EXPECT_EQ(world.timeScale(), 1.0f);
    };
    e["TouchChoice"] = [this](const Before&) {
      EXPECT_EQ(prefs::getInt(keys::kControls), 0);
      EXPECT_TRUE(hud("Pause/TouchChoice/Marker")->getComponent<Image>()->enabled());
    };
    e["SettingsButton"] = [this](const Before&) {
      EXPECT_TRUE(shown("Settings/Panel"));
      screen->check("settings over the pause panel", hud("Settings/Panel"));
    };
    e["WheelChoice"] = [this](const Before&) {
      EXPECT_EQ(prefs::getInt(keys::kControls), 1);
      EXPECT_TRUE(hud("Pause/WheelChoice/Marker")->getComponent<Image>()->enabled());
    };
    return e;
  }
  Effects settingsEffects() {
    return {{"Window/Back", [this](const Before&) {
               EXPECT_FALSE(shown("Settings/Panel"));
               EXPECT_TRUE(shown("Pause")) << "BACK goes back to the pause panel";
             }}};
  }
  Effects timeOfferEffects() {
    return {{"Watch",
             [this](const Before& b) {
               watchToTheEnd(kWindowSizes[3]);
               EXPECT_FALSE(shown("TimeFail"));
               EXPECT_NEAR(UIHandler::time, b.time + 60.0f, 0.5f);
               EXPECT_TRUE(UIHandler::timeCheck);
             }},
            {"Revive",
             [this](const Before& b) {
               EXPECT_FALSE(shown("TimeFail"));
               EXPECT_NEAR(UIHandler::time, b.time + 45.0f, 0.5f);
             }},
            {"NoThanks", [this](const Before&) { finalPageOnTop("time-out offer declined"); }}};
  }
  Effects healthOfferEffects() {
    auto repaired = [this] {
      EXPECT_FALSE(shown("HealthFail"));
      // The countdown runs again; where it had run out, it asks for more time at once.
      if (UIHandler::time > 0.0f)
        EXPECT_TRUE(UIHandler::timeCheck);
      else
        EXPECT_TRUE(shown("TimeFail"));
      ASSERT_TRUE(GameController::instance);
      EXPECT_EQ(GameController::instance->healthFill->fillAmount(), 1.0f);
    };
    return {{"Watch",
             [this, repaired](const Before&) {
               watchToTheEnd(kWindowSizes[0]);
               repaired();
             }},
            {"Repair", [repaired](const Before&) { repaired(); }},
            // The offer stays up, as its steps say; the final page lies above it.
            {"NoThanks", [this](const Before&) {
               EXPECT_TRUE(shown("HealthFail"));
               finalPageOnTop("repair offer declined");
             }}};
  }
  Effects failEffects() {
    Effects e = {
        {"SkipOffer/Watch",
         [this](const Before& b) {
           // The skip ring has under 4.7 s left when the offer shows (it drains from the
           // accident on), less than the window's 5 s video: it pays because the game,
           // its ring too, stands still behind the video.
           watchToTheEnd(kWindowSizes[2]);
           leftFor(kLevelSelection, "the level selection");
           EXPECT_EQ(prefs::getInt(keys::kLevels), b.levels + 1);
         }},
        {"SkipOffer/NoThanks", [this](const Before&) { finalPageOnTop("skip offer declined"); }},
        {"NoVideo/OK", [this](const Before&) { finalPageOnTop("no-video notice closed", false); }},
        {"FinalPage/Levels", [this](const Before&) { leftFor(kLevelSelection, "the levels"); }},
    };
    for (auto& [name, effect] : navigation()) e["FinalPage/" + name] = effect;
    return e;
  }
  Effects completeEffects() {
    Effects e = navigation();
    e["Next"] = [this](const Before&) { leftFor(kLevelSelection, "the level selection"); };
    return e;
  }
  Effects ratingEffects() {
    auto completionShown = [this] {
      EXPECT_FALSE(shown("RateUs"));
      EXPECT_TRUE(shown("Complete"));
    };
    return {{"Rate",
             [completionShown](const Before& b) {
               EXPECT_EQ(OsServices::current().recordedUrls().size(), b.urls + 1);
               completionShown();
             }},
            {"Later", [completionShown](const Before&) { completionShown(); }}};
  }

  // --- The walk ---------------------------------------------------------------------

  struct State {
    std::string name;
    Reach reach;  ///< from anywhere to the state; returns the panel to answer (or none)
    Effects effects;
    /// False: press only the buttons `effects` names (a variant of a state whose every
    /// button is pressed elsewhere).
    bool pressAll = true;
  };
  /// The effects of `keys` only.
  static Effects only(Effects all, std::initializer_list<const char*> keys) {
    Effects out;
    for (const char* k : keys) out[k] = all.at(k);
    return out;
  }

  /// The panel's widgets that accept input, by their path under the panel, in draw order.
  std::vector<std::string> buttonsOf(SceneObject& panel) {
    std::vector<std::string> out;
    const std::string prefix = pathOf(panel) + "/";
    for (const auto& w : UiSystem::current().widgetsOnScreen()) {
      Button* b = w.widget->getComponent<Button>();
      if (b && b->interactable() && w.widget->transform().isUnder(panel.transform()) &&
          w.widget != &panel)
        out.push_back(pathOf(*w.widget).substr(prefix.size()));
    }
    return out;
  }

  /// From a state where the pause button can be pressed: it pauses, the pause panel
  /// answers, RESUME resumes.
  void pauseFromHere(const std::string& state) {
    SceneObject* pause = hud("PauseButton");
    if (!pause || screen->adUp() ||
        UiSystem::current().widgetAt(ui::rectOf(*pause).center()) != pause)
      return;
    screen->press(*pause, kWindowSizes[1]);
    answerAd(state + ", paused");
    ASSERT_TRUE(shown("Pause")) << state << ": the pause button did not pause";
    screen->check(state + ", paused", hud("Pause"));
    pressHud("Pause/Resume", kWindowSizes[0]);
    EXPECT_FALSE(shown("Pause")) << state << ": RESUME did not resume";
  }

  /// The modal panel `panel` lies on (or is), or nullptr.
  static SceneObject* modalOf(SceneObject* panel) {
    for (Transform* t = panel ? &panel->transform() : nullptr; t; t = t->parent())
      if (const UIRect* r = t->object().getComponent<UIRect>(); r && r->modal) return &t->object();
    return nullptr;
  }

  /// While a panel to answer is up nothing under it takes a press: no control drawn
  /// under it is in reach, and a press at each one's centre (where the panel's own
  /// buttons are not) presses, clicks and moves nothing, and leaves the panel up.
  void nothingUnderTakesAPress(SceneObject& modal, const std::string& state) {
    if (screen->adUp()) return;  // the ad takes every press itself
    std::vector<Ref<SceneObject>> under;
    for (const auto& w : UiSystem::current().widgetsOnScreen()) {
      if (w.widget->transform().isUnder(modal.transform())) continue;
      EXPECT_FALSE(w.reachable) << state << ": " << pathOf(*w.widget) << " takes a press under "
                                << pathOf(modal);
      under.emplace_back(w.widget);
    }
    EXPECT_FALSE(under.empty()) << state << ": nothing under " << pathOf(modal);
    const float scale = world.timeScale();
    for (const Ref<SceneObject>& ref : under) {
      SceneObject* o = ref.get();
      if (!o || !o->activeInHierarchy()) continue;
      SCOPED_TRACE("pressing " + pathOf(*o) + " under " + pathOf(modal));
      Slider* sl = o->getComponent<Slider>();
      const Vec2 at = sl ? ui::sliderPoint(*sl, sl->normalizedValue()) : ui::rectOf(*o).center();
      if (UiSystem::current().widgetAt(at)) continue;  // the panel's own button is there
      auto taken = std::make_shared<int>(0);           // the scene outlives this call
      Button* b = o->getComponent<Button>();
      if (b) {
        b->onPress.add([taken] { ++*taken; });
        b->onClick.add([taken] { ++*taken; });
      }
      if (sl) {
        // Dragged to its far end: a slider taken would follow (it creeps by itself only
        // a little a frame).
        const float before = sl->normalizedValue();
        screen->drag(*sl, before > 0.5f ? 0.0f : 1.0f, kWindowSizes[1]);
        EXPECT_NEAR(sl->normalizedValue(), before, 0.1f) << state << ": the drag moved it";
      } else {
        screen->press(*o, kWindowSizes[1]);
      }
      EXPECT_EQ(*taken, 0) << state << ": the press reached it";
      EXPECT_TRUE(modal.activeInHierarchy()) << state << ": the panel went away";
      EXPECT_EQ(world.timeScale(), scale) << state << ": game time changed";
    }
  }

  void walk(const State& s) {
    SCOPED_TRACE("level " + std::to_string(level) + ", " + s.name);
    SceneObject* panel = s.reach();
    if (HasFatalFailure()) return;
    screen->check(s.name, panel);
    if (!panel) {
      pauseFromHere(s.name);
      return;
    }
    if (SceneObject* modal = modalOf(panel)) nothingUnderTakesAPress(*modal, s.name);
    const std::string panelPath = pathOf(*panel).substr(std::string("/HUD/").size());
    const std::vector<std::string> buttons = buttonsOf(*panel);
    pauseFromHere(s.name);
    for (std::size_t k = 0; k < buttons.size(); ++k) {
      if (!s.pressAll && !s.effects.count(buttons[k])) continue;
      SCOPED_TRACE("pressing " + panelPath + "/" + buttons[k]);
      SceneObject* fresh = s.reach();
      SceneObject* button = fresh ? hud(panelPath + "/" + buttons[k]) : nullptr;
      ASSERT_TRUE(button && button->activeInHierarchy()) << "not shown the second time";
      int clicks = 0;
      button->getComponent<Button>()->onClick.add([&clicks] { ++clicks; });
      const Before b = before();
      screen->press(*button, kWindowSizes[k % std::size(kWindowSizes)]);
      EXPECT_EQ(clicks, 1) << "the press did not reach the button";
      auto effect = s.effects.find(buttons[k]);
      if (effect != s.effects.end()) effect->second(b);
    }
  }

  /// In "playing": each control the player can press is held and let go, and each
  /// slider dragged, through the pointer.
  void pressControls() {
    SCOPED_TRACE("level " + std::to_string(level) + ", the controls");
    play(level);
    std::vector<std::string> controls;
    for (const auto& w : UiSystem::current().widgetsOnScreen())
      if (w.reachable) controls.push_back(pathOf(*w.widget).substr(std::string("/HUD/").size()));
    EXPECT_FALSE(controls.empty());
    for (const std::string& path : controls) {
      SCOPED_TRACE(path);
      SceneObject* o = hud(path);
      ASSERT_NE(o, nullptr);
      if (Slider* s = o->getComponent<Slider>()) {
        const float target = s->normalizedValue() > 0.5f ? 0.0f : 1.0f;
        screen->drag(*s, target);
        EXPECT_NEAR(s->normalizedValue(), target, 0.05f) << "the drag did not move it";
        continue;
      }
      Button* b = o->getComponent<Button>();
      int pressed = 0;
      b->onPress.add([&pressed] { ++pressed; });
      screen->pressAndHold(*o);
      EXPECT_EQ(pressed, 1);
      EXPECT_TRUE(b->isHeld()) << "a press does not hold it";
      screen->letGo();
      if (path == "PauseButton") {
        answerAd("paused by the controls' walk");
        EXPECT_TRUE(shown("Pause"));
        pressHud("Pause/Resume");
      }
      tick();
    }
  }
};

TEST_P(HudWalk, EveryShownButtonIsOnTopAndDoesItsJob) {
  const int L = level;
  std::vector<State> states;
  auto add = [&](std::string name, Reach reach, Effects effects = {}, bool pressAll = true) {
    states.push_back({std::move(name), std::move(reach), std::move(effects), pressAll});
  };
  add(
      "objective",
      [&] {
        start(L);
        return hud("Objective");
      },
      objectiveEffects());
  add("playing", [&]() -> SceneObject* {
    play(L);
    return nullptr;
  });
  add(
      "paused",
      [&] {
        play(L);
        pressHud("PauseButton");
        answerAd("paused");
        return hud("Pause");
      },
      pauseEffects());
  for (const int page : {0, 1})
    add(
        page == 0 ? "settings from the pause panel" : "settings, controls page",
        [&, page] {
          play(L);
          pressHud("PauseButton");
          answerAd("paused for the settings");
          pressHud("Pause/SettingsButton");
          if (page == 1) pressHud("Settings/Panel/Window/ControlsTab");
          return hud("Settings/Panel");
        },
        settingsEffects());
  add(
      "time-out offer",
      [&] {
        play(L);
        return timeOut();
      },
      timeOfferEffects());
  add(
      "time-out offer, only the second network has a video",
      [&] {
        ads().setFill(Network::Primary, Fill::never());
        play(L);
        SceneObject* offer = timeOut();
        ads().setFill(Network::Primary, Fill::always());
        return offer;
      },
      only(timeOfferEffects(), {"Watch"}), false);
  add(
      "repair offer",
      [&] {
        play(L);
        return wrecked();
      },
      healthOfferEffects());
  add(
      skipOffered() ? "skip offer" : "accident (no skip offer on this level)",
      [&] {
        play(L);
        return accident();
      },
      failEffects());
  // A video that does not pay: skipped by the player, or failed by its network. The offer
  // stays and its buttons still answer.
  for (const bool skipped : {true, false}) {
    const std::string how = skipped ? " after a skipped video" : " after a failed video";
    auto afterVideo = [this, skipped](SceneObject* offer, const char* watch) {
      pressHud(watch);
      if (skipped)
        screen->pressAd(ScreenCheck::AdButton::Skip, kWindowSizes[2]);
      else {
        ads().finishVideo(adsim::VideoOutcome::Failed);
        tick();
      }
      EXPECT_FALSE(screen->adUp());
      EXPECT_TRUE(offer->activeInHierarchy()) << "the offer went away without a reward";
      tick(frames(0.7));  // the player looks again; the next video has loaded meanwhile
      return offer;
    };
    add(
        "time-out offer" + how,
        [&, afterVideo] {
          play(L);
          return afterVideo(timeOut(), "TimeFail/Watch");
        },
        only(timeOfferEffects(), {"Watch"}), false);
    add(
        "repair offer" + how,
        [&, afterVideo] {
          play(L);
          return afterVideo(wrecked(), "HealthFail/Watch");
        },
        only(healthOfferEffects(), {"Watch"}), false);
    if (skipOffered())
      add(
          "skip offer" + how,
          [&, afterVideo] {
            play(L);
            SceneObject* fail = accident();
            afterVideo(fail, "Fail/SkipOffer/Watch");
            EXPECT_EQ(failPage(), 1);
            return fail;
          },
          only(failEffects(), {"SkipOffer/Watch"}), false);
  }
  if (skipOffered())
    add(
        "no-video notice",
        [&] {
          // Neither network has a video to show.
          ads().setFill(Network::Primary, Fill::never());
          ads().setFill(Network::Secondary, Fill::never());
          play(L);
          SceneObject* fail = accident();
          // A video loaded before is shown and skipped; then none is left to show.
          for (int i = 0; i < 4 && (ads().rewardedVideoLoaded() || ads().secondaryPlacementReady());
               ++i) {
            pressHud("Fail/SkipOffer/Watch");
            screen->pressAd(ScreenCheck::AdButton::Skip);
          }
          pressHud("Fail/SkipOffer/Watch");
          ads().setFill(Network::Primary, Fill::always());
          ads().setFill(Network::Secondary, Fill::always());
          EXPECT_FALSE(screen->adUp());
          EXPECT_EQ(failPage(), 2);
          return fail;
        },
        failEffects());
  add(
      "final failure page",
      [&] {
        play(L);
        timeOut();
        pressHud("TimeFail/NoThanks");
        EXPECT_EQ(failPage(), 0);
        return hud("Fail");
      },
      failEffects());
  add(
      "final failure page (the time-out ring ran out)",
      [&] {
        play(L);
        timeOut();
        tick(frames(7.0));
        answerAd("the time-out ring ran out");
        EXPECT_EQ(failPage(), 0);
        return hud("Fail");
      },
      only(failEffects(), {"FinalPage/Restart"}), false);
  add(
      "final failure page over the repair offer (its ring ran out)",
      [&] {
        play(L);
        wrecked();
        tick(frames(8.5));
        answerAd("the repair ring ran out");
        EXPECT_TRUE(shown("HealthFail"));
        EXPECT_EQ(failPage(), 0);
        return hud("Fail");
      },
      only(failEffects(), {"FinalPage/Restart"}), false);
  add(
      "level complete",
      [&] {
        play(levelsForComplete());
        SceneObject* c = complete();
        EXPECT_EQ(c, hud("Complete"));
        return c;
      },
      completeEffects());
  add(
      "rating request",
      [&] {
        play(levelsForRating());
        SceneObject* r = complete();
        EXPECT_EQ(r, hud("RateUs"));
        return r;
      },
      ratingEffects());
  // Two of the game's steps leave two panels up: the one shown last answers.
  add(
      "time-out offer over the repair offer",
      [&] {
        play(L);
        wrecked();
        UIHandler::timeCheck = true;  // a warning's end lets the countdown run again
        return timeOut();
      },
      timeOfferEffects());
  add(
      "repair offer over the time-out offer",
      [&] {
        play(L);
        timeOut();
        return wrecked();
      },
      healthOfferEffects());
  if (skipOffered())
    add(
        "repair offer over the skip offer",
        [&] {
          play(L);
          accident();
          return wrecked();
        },
        healthOfferEffects());
  add(
      "level complete over the time-out offer",
      [&] {
        play(levelsForComplete());
        timeOut();
        return complete();
      },
      completeEffects());
  if (L == 9) {
    // The information picture comes 5 s after the start: over the objective panel when
    // the player has not answered it yet, and over the running level.
    add(
        "objective under the information picture",
        [&] {
          start(L);
          tick(frames(5.5));
          EXPECT_TRUE(findAt(world, "Level9", "Section/InfoCanvas/Info")->activeInHierarchy());
          return hud("Objective");
        },
        objectiveEffects());
    add("playing under the information picture", [&]() -> SceneObject* {
      play(L);
      tick(frames(5.5));
      EXPECT_TRUE(findAt(world, "Level9", "Section/InfoCanvas/Info")->activeInHierarchy());
      return nullptr;
    });
    add(
        "paused under the information picture",
        [&] {
          play(L);
          tick(frames(5.5));
          pressHud("PauseButton");
          answerAd("paused under the information picture");
          return hud("Pause");
        },
        pauseEffects());
  }
  for (const State& s : states) walk(s);
  pressControls();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HudWalk, ::testing::Range(0, gameLevelCount()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// ==== The menus ==================================================================

class MenuWalk : public Walk {
 protected:
  SceneObject* menu(const std::string& path) { return findAt(world, "MenuCanvas", path); }
  SceneObject* selection(const std::string& path) { return findAt(world, "SelectionCanvas", path); }
  /// The main menu started again (as HOME brings it), its ads come and answered.
  void toMenu() {
    closeAds();
    world.requestSceneLoad(kMainMenu);
    tick(frames(1.0));
  }
};

TEST_F(MenuWalk, TheConsentPanelAnswersOverTheMenu) {
  prepare(false);
  world.boot(kMainMenu);
  tick(frames(1.0));  // the banner and the native panel have loaded
  auto consent = [&]() -> SceneObject* {
    SceneObject* o = menu("Consent");
    return o && o->activeInHierarchy() ? o : nullptr;
  };
  auto press = [&](const char* button, WindowSize size) {
    SceneObject* b = menu(std::string("Consent/") + button);
    ASSERT_NE(b, nullptr) << button;
    screen->press(*b, size);
  };
  ASSERT_NE(consent(), nullptr) << "a fresh store asks for consent";
  EXPECT_FALSE(screen->adUp()) << "no full-screen ad before the consent is answered";
  screen->check("consent asked", consent());

  // READ THE POLICY opens the page and leaves the question up.
  Before b = before();
  press("Policy", kWindowSizes[0]);
  EXPECT_EQ(OsServices::current().recordedUrls().size(), b.urls + 1);
  ASSERT_NE(consent(), nullptr) << "the panel stays for the answer";
  screen->check("consent asked, policy read", consent());

  // LATER puts it off: the menu answers now, and the next start asks again.
  press("Later", kWindowSizes[1]);
  EXPECT_EQ(consent(), nullptr);
  EXPECT_EQ(prefs::getInt(keys::kPolicy), 0);
  tick(frames(1.0));  // what waited for the answer goes up now
  answerAd("consent put off");
  screen->check("menu, consent put off");
  toMenu();
  ASSERT_NE(consent(), nullptr) << "put off: asked again at the next start";
  screen->check("consent asked again", consent());

  // ACCEPT: stored, never asked again.
  press("Accept", kWindowSizes[2]);
  EXPECT_EQ(consent(), nullptr);
  EXPECT_EQ(prefs::getInt(keys::kPolicy), 1);
  tick(frames(1.0));
  answerAd("consent accepted");
  screen->check("menu, consent accepted");
  toMenu();
  EXPECT_EQ(consent(), nullptr);
}

TEST_F(MenuWalk, EveryMenuButtonIsOnTopAndDoesItsJob) {
  prepare(true);
  world.boot(kMainMenu);
  tick(frames(1.0));
  answerAd("main menu");
  screen->check("main menu");
  struct Case {
    const char* button;
    std::function<void(const Before&)> effect;
  };
  const Case cases[] = {
      {"Play", [&](const Before&) { EXPECT_TRUE(reaches(kLevelSelection)); }},
      {"Exit", [&](const Before&) { EXPECT_TRUE(world.quitRequested()); }},
      {"More",
       [&](const Before& b) {
         EXPECT_EQ(OsServices::current().recordedUrls().size(), b.urls + 1);
       }},
      {"Rate",
       [&](const Before& b) {
         EXPECT_EQ(OsServices::current().recordedUrls().size(), b.urls + 1);
       }},
      {"SoundOff", [&](const Before&) { EXPECT_EQ(prefs::getFloat(keys::kSound), 0.0f); }},
      {"SoundOn", [&](const Before&) { EXPECT_EQ(prefs::getFloat(keys::kSound), 1.0f); }},
      {"SettingsButton",
       [&](const Before&) {
         SceneObject* settings = menu("Settings/Panel");
         ASSERT_TRUE(settings && settings->activeInHierarchy());
         for (const char* tab : {"GeneralTab", "ControlsTab"}) {
           screen->press(*menu(std::string("Settings/Panel/Window/") + tab));
           screen->check(std::string("settings over the main menu, ") + tab, settings);
         }
         screen->press(*menu("Settings/Panel/Window/Back"), kWindowSizes[0]);
         EXPECT_FALSE(settings->activeInHierarchy()) << "BACK did not close the settings";
         screen->check("main menu after the settings");
       }},
  };
  std::vector<std::string> pressed;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].button);
    toMenu();
    answerAd("main menu");
    SceneObject* b = menu(cases[k].button);
    ASSERT_NE(b, nullptr);
    const Before before = this->before();
    screen->press(*b, kWindowSizes[k % std::size(kWindowSizes)]);
    tick(frames(0.2));
    cases[k].effect(before);
    pressed.push_back(cases[k].button);
  }
  // Every button the menu shows is one of these.
  toMenu();
  answerAd("main menu");
  for (const auto& w : UiSystem::current().widgetsOnScreen()) {
    if (!w.reachable) continue;
    EXPECT_NE(std::find(pressed.begin(), pressed.end(), w.widget->name()), pressed.end())
        << pathOf(*w.widget) << " is shown but the walk does not know what it does";
  }
}

TEST_F(MenuWalk, TheLevelSelectionLoadsWhatIsUnlockedAndGoesBack) {
  prepare(true);
  constexpr int kUnlocked = 5;
  prefs::setInt(keys::kLevels, kUnlocked);
  world.boot(kLevelSelection);
  tick(frames(1.0));
  answerAd("level selection");
  screen->check("level selection");
  int open = 0;
  for (int k = 0; k < gameLevelCount(); ++k) {
    SceneObject* tile = selection("Grid/Level" + std::to_string(k));
    ASSERT_NE(tile, nullptr);
    const bool unlocked = tile->getComponent<Button>()->interactable();
    EXPECT_EQ(unlocked, k <= kUnlocked) << "tile " << k;
    open += unlocked;
  }
  EXPECT_EQ(open, kUnlocked + 1);
  // An open tile loads its level; a locked one takes no press.
  for (const int k : {0, kUnlocked, kUnlocked + 1}) {
    SCOPED_TRACE("tile " + std::to_string(k));
    closeAds();
    world.requestSceneLoad(kLevelSelection);
    tick(2);
    SceneObject* tile = selection("Grid/Level" + std::to_string(k));
    ASSERT_NE(tile, nullptr);
    GameConstants::CurrentLevel = -1;
    screen->press(*tile, kWindowSizes[k % std::size(kWindowSizes)]);
    tick(frames(0.5));
    if (k <= kUnlocked) {
      EXPECT_EQ(world.activeSceneBuildNumber(), kGameplay);
      EXPECT_EQ(GameConstants::CurrentLevel, k);
    } else {
      EXPECT_EQ(world.activeSceneBuildNumber(), kLevelSelection);
      EXPECT_EQ(GameConstants::CurrentLevel, -1);
    }
  }
  // BACK: an interstitial, the loading screen, the main menu.
  const Before b = before();
  screen->press(*selection("Back"), kWindowSizes[2]);
  EXPECT_TRUE(reaches(kMainMenu));
  EXPECT_GT(world.sceneLoads(), b.loads);
}

TEST_F(MenuWalk, TheLoadingScreenTakesEveryPress) {
  prepare(true);
  world.boot(kLevelSelection);
  tick(frames(1.0));
  answerAd("level selection");
  SceneObject* loading = findAt(world, "SelectionCanvas", "");
  ASSERT_NE(loading, nullptr);
  Transform* t = loading->transform().findChild("Loading");
  ASSERT_NE(t, nullptr);
  t->object().setActive(true);  // as LoadLevel and Back show it
  screen->check("loading");
  for (const auto& w : UiSystem::current().widgetsOnScreen())
    EXPECT_FALSE(w.reachable) << pathOf(*w.widget) << " answers through the loading screen";
}

}  // namespace
}  // namespace quarry::test
