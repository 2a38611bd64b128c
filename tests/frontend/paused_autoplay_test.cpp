// SPDX-License-Identifier: MIT
// The pause panel always answers. On every level, played by the autopilot from the main
// menu, the game is paused through the pause button at moments sampled across its play —
// every second and a half of running game time, and whenever a panel, hint, fade or
// picture comes or goes — and each time the pause panel's buttons are the topmost hits at
// their centres (at every window size: ScreenCheck), and RESUME hands the level back to
// the autopilot, which still completes it.

#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "frontend/screen_check.h"
#include "level/ui_handler.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_system.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

constexpr int kGameplay = 2;
/// Frames of running game time between two pauses, at most.
constexpr int kEvery = 90;

/// What is shown of the UI's panels and pictures: the active children of the canvas roots
/// (the HUD's panels, hints and fade, the level 9 picture).
std::string shownPanels(const std::vector<Ref<SceneObject>>& canvases) {
  std::string s;
  for (const Ref<SceneObject>& c : canvases)
    if (const SceneObject* root = c.get(); root && root->activeInHierarchy())
      for (int i = 0; i < root->transform().childCount(); ++i)
        if (const SceneObject& o = root->transform().child(i).object(); o.activeInHierarchy())
          s += o.name() + ",";
  return s;
}

class PausedDuringAutoplay : public ::testing::TestWithParam<int> {};

TEST_P(PausedDuringAutoplay, ThePausePanelAnswersAtEverySampledMoment) {
  const int level = GetParam();
  World world(quietWorld());
  prepareGame(world);
  ScreenCheck screen(world, false);
  world.boot(0);
  app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", level, level);

  auto hud = [&](const std::string& path) { return findAt(world, "HUD", path); };
  std::vector<Ref<SceneObject>> canvases;
  std::uint64_t canvasesOf = 0;  // the scene load they were taken from
  int samples = 0, sinceSample = 0;
  std::string last;
  bool pictureSeen = false;
  for (long f = 0; f < 60L * 60 * 10 && !pilot.finished(); ++f) {
    pilot.beforeFrame();
    world.tick();
    if (world.activeSceneBuildNumber() != kGameplay || !UIHandler::manager) continue;
    SceneObject* pauseButton = hud("PauseButton");
    // Only while the level runs: a pause where game time stands still would be undone
    // by RESUME, which always runs it.
    if (world.timeScale() != 1.0f || screen.adUp() || !pauseButton ||
        !pauseButton->activeInHierarchy())
      continue;
    ++sinceSample;
    if (canvasesOf != world.sceneLoads()) {
      canvasesOf = world.sceneLoads();
      canvases.clear();
      for (SceneObject* o : world.objects())
        if (o->getComponent<Canvas>()) canvases.emplace_back(o);
    }
    const std::string panels = shownPanels(canvases);
    if (panels == last && sinceSample < kEvery) continue;
    last = panels;
    sinceSample = 0;
    const std::string moment = "level " + std::to_string(level) + " at " +
                               std::to_string(toSeconds(world.gameTime())) + " s [" + panels + "]";
    SCOPED_TRACE(moment);
    if (SceneObject* info = findAt(world, "Level9", "Section/InfoCanvas/Info"))
      pictureSeen = pictureSeen || info->activeInHierarchy();
    // While the level runs, the pause button answers.
    ASSERT_EQ(UiSystem::current().widgetAt(ui::rectOf(*pauseButton).center()), pauseButton)
        << "the pause button cannot be pressed";
    screen.press(*pauseButton);
    ASSERT_TRUE(hud("Pause")->activeInHierarchy()) << "the pause button did not pause";
    // Every second pause puts an interstitial over it, which ends by itself here.
    for (int i = 0; i < 180 && screen.adUp(); ++i) world.tick();
    screen.check(moment + ", paused", hud("Pause"));
    screen.press(*hud("Pause/Resume"), kWindowSizes[samples % std::size(kWindowSizes)]);
    EXPECT_FALSE(hud("Pause")->activeInHierarchy()) << "RESUME did not resume";
    EXPECT_EQ(world.timeScale(), 1.0f);
    ++samples;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(pilot.finished());
  EXPECT_TRUE(pilot.allCompleted()) << pilot.report();
  EXPECT_GE(samples, 10) << "too few moments sampled";
  if (level == 9) {
    EXPECT_TRUE(pictureSeen) << "no pause while the information picture was up";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PausedDuringAutoplay, ::testing::Range(0, gameLevelCount()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace quarry::test
