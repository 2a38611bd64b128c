// SPDX-License-Identifier: MIT
// The music object: one copy through menu and level selection, without restarting;
// ended by dontDestroyOnLoad in the gameplay scene, kept there by prefabHandler.

#include <gmock/gmock.h>

#include "menus/music_keepers.h"
#include "runtime/audio/audio_state.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

class MusicKeepers : public WorldTest {
 protected:
  /// Menu (0) with a music object kept by `Keeper`, level selection (1), "Gameplay" (2).
  template <class Keeper>
  void bootGame() {
    music.name = "menu music";
    music.length = 120.0f;
    world.declareTag("Music");
    world.addScene("MainMenu", [this](World& w) {
      auto& o = w.createObject("Music");
      o.setTag("Music");
      // The source first: a late copy may start sounding before its keeper removes it.
      auto& source = o.addComponent<AudioSource>();
      source.clip = &music;
      source.loop = true;
      source.playOnAwake = true;
      o.addComponent<Keeper>();
      w.createObject("Menu");
    });
    world.addScene("LevelSelection", [](World& w) { w.createObject("Selection"); });
    world.addScene("Gameplay", [](World& w) { w.createObject("Level"); });
    world.boot(0);
  }
  void load(int scene) {
    world.requestSceneLoad(scene);
    tick();
  }
  std::vector<SceneObject*> musicObjects() { return world.findAllWithTag("Music"); }
  /// The voices that sound right now (after the last tick's clean-up).
  std::vector<AudioState::Voice> voices() {
    std::vector<AudioState::Voice> out;
    for (const auto& v : world.audio().voices())
      if (detail::resolveHandle(v.source) && v.clip == &music) out.push_back(v);
    return out;
  }

  AudioClip music;
};

TEST_F(MusicKeepers, MusicPlaysOnWithoutRestartFromMenuToLevelSelectionAndBack) {
  bootGame<dontDestroyOnLoad>();
  tick();
  ASSERT_EQ(voices().size(), 1u);
  const auto first = voices()[0];
  SceneObject* original = musicObjects().at(0);

  load(1);
  load(0);  // the menu brings a second copy, which yields
  tick();   // the yielded copy's voice is let go at the next frame
  ASSERT_EQ(musicObjects().size(), 1u);
  EXPECT_EQ(musicObjects()[0], original);
  ASSERT_EQ(voices().size(), 1u);
  EXPECT_EQ(voices()[0].id, first.id) << "the music was not restarted";
  EXPECT_EQ(voices()[0].start, first.start);
  load(1);
  EXPECT_EQ(musicObjects().size(), 1u);
  EXPECT_EQ(voices()[0].id, first.id);
}

TEST_F(MusicKeepers, DontDestroyOnLoadEndsTheMusicInTheGameplaySceneAndTheMenuStartsItAfresh) {
  bootGame<dontDestroyOnLoad>();
  tick();
  const auto first = voices().at(0);
  load(1);
  world.requestSceneLoad(2);
  tick();  // load at the end of this frame
  ASSERT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_EQ(musicObjects().size(), 1u) << "still there until the gameplay scene's first frame";
  tick();  // the gameplay scene's first frame
  EXPECT_TRUE(musicObjects().empty());
  tick();
  EXPECT_TRUE(voices().empty());

  load(0);
  tick();
  ASSERT_EQ(musicObjects().size(), 1u) << "a fresh copy finds no other and stays";
  ASSERT_EQ(voices().size(), 1u);
  EXPECT_NE(voices()[0].id, first.id) << "the music starts afresh";
}

TEST_F(MusicKeepers, PrefabHandlerKeepsTheMusicInTheGameplaySceneToo) {
  bootGame<prefabHandler>();
  tick();
  const auto first = voices().at(0);
  load(1);
  load(2);
  tick(30);
  ASSERT_EQ(musicObjects().size(), 1u);
  EXPECT_EQ(voices().at(0).id, first.id);
  load(0);
  tick();
  EXPECT_EQ(musicObjects().size(), 1u);
  EXPECT_EQ(voices().at(0).id, first.id);
}

TEST_F(MusicKeepers, TwoMusicObjectsInOneSceneBothYield) {
  world.declareTag("Music");
  bootScene([](World& w) {
    for (const char* n : {"MusicA", "MusicB"}) {
      auto& o = w.createObject(n);
      o.setTag("Music");
      o.addComponent<dontDestroyOnLoad>();
    }
  });
  tick();
  EXPECT_TRUE(musicObjects().empty());
}

}  // namespace
}  // namespace quarry::test
