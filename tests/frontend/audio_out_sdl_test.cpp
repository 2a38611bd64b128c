// SPDX-License-Identifier: MIT
// Sound output on SDL's dummy device: the runtime's voices reach the mixer, new clips are
// synthesized once, and the listener volume follows.

#include "frontend/audio_out_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/audio/audio_state.h"
#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

class AudioOutSdlTest : public test::WorldTest {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  AudioClip engine{"engine", 1.0f, "engine"};
  AudioClip click{"click", 0.05f, "click"};
};

TEST_F(AudioOutSdlTest, VoicesOfTheRunReachTheDevice) {
#ifdef __EMSCRIPTEN__
  // The web build has no threads, and the dummy device plays on one: the page's sound (Web
  // Audio, which needs none) is checked in the browser.
  GTEST_SKIP() << "no dummy sound device without threads";
#endif
  AudioOutSdl out;
  std::string note;
  ASSERT_TRUE(out.open(note)) << note;
  EXPECT_TRUE(out.active());
  auto& o = make("Truck");
  auto& src = o.addComponent<AudioSource>();
  src.clip = &engine;
  src.loop = true;
  src.play();
  src.playOneShot(&click);
  src.playOneShot(&click);  // the same clip at once again does not stack
  out.update(world.audio());
  EXPECT_EQ(out.voicesPlaying(), 2u);
  EXPECT_EQ(out.clips().size(), 2u) << "one synthesis per clip";
  SDL_Delay(50);  // the device's thread pulls a few buffers meanwhile
  src.stop();
  out.update(world.audio());
  EXPECT_EQ(out.voicesPlaying(), 0u);
}

TEST_F(AudioOutSdlTest, NoDriverMeansSilentNotBroken) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioOutSdl out;
  std::string note;
  EXPECT_FALSE(out.open(note));
  EXPECT_NE(note.find("silent"), std::string::npos);
  auto& src = make("Radio").addComponent<AudioSource>();
  src.clip = &engine;
  src.play();
  out.update(world.audio());  // still keeps track, plays nothing
  EXPECT_EQ(out.voicesPlaying(), 1u);
  EXPECT_FALSE(out.active());
}

}  // namespace
}  // namespace quarry::frontend
