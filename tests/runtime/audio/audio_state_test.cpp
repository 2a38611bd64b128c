// SPDX-License-Identifier: MIT
// The run's voices: one clip of one source does not stack on itself whatever the frame
// rate, voices keep time at their pitch, components own voices of their own.

#include "runtime/audio/audio_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/world_fixture.h"

namespace quarry {
namespace {

class AudioStateTest : public test::WorldTest {
 protected:
  AudioSource& source(const char* name) { return make(name).addComponent<AudioSource>(); }
  int voicesOf(const AudioSource& s, const AudioClip& c) const {
    const auto& v = const_cast<World&>(world).audio().voices();
    return static_cast<int>(std::count_if(v.begin(), v.end(), [&](const AudioState::Voice& x) {
      return x.source == s.handle() && x.clip == &c;
    }));
  }
  AudioClip drill{"drill", 0.35f, "drill"};
  AudioClip thud{"thud", 0.4f, "debris"};
};

TEST_F(AudioStateTest, AOneShotAskedForEveryFrameStartsAtTheSameRateAtAnyFrameRate) {
  struct Rate {
    const char* what;
    TimeUnits frame;
  };
  const Rate rates[] = {{"60 frames a second", 50'000},
                        {"120 frames a second", 25'000},
                        {"45 frames a second", 66'667}};
  for (const Rate& r : rates) {
    SCOPED_TRACE(r.what);
    AudioSource& tool = source(r.what);
    const std::uint64_t before = world.audio().voicesStarted();
    int most = 0;
    for (TimeUnits t = 0; t < 3 * 3'000'000; t += r.frame) {
      tool.playOneShot(&drill);
      world.tickWith(r.frame);
      most = std::max(most, voicesOf(tool, drill));
    }
    // A copy starts when the one before has 0.05 s left: every 0.30 s, to within a frame.
    const auto started = world.audio().voicesStarted() - before;
    EXPECT_GE(started, 9u);
    EXPECT_LE(started, 10u);
    EXPECT_LE(most, 2);
    tool.stop();
  }
}

TEST_F(AudioStateTest, OnlyTheSameClipOfTheSameSourceIsHeldBack) {
  AudioSource& a = source("A");
  AudioSource& b = source("B");
  a.playOneShot(&drill);
  a.playOneShot(&drill);  // held back
  a.playOneShot(&thud);   // another clip
  b.playOneShot(&drill);  // another source
  EXPECT_EQ(voicesOf(a, drill), 1);
  EXPECT_EQ(voicesOf(a, thud), 1);
  EXPECT_EQ(voicesOf(b, drill), 1);
  EXPECT_EQ(world.audio().startsHeldBack(), 1u);
  tick(18);  // 0.30 s: the copy has 0.05 s left, the next may start
  a.playOneShot(&drill);
  EXPECT_EQ(voicesOf(a, drill), 2);
}

TEST_F(AudioStateTest, AVoiceKeepsTimeAtItsPitch) {
  AudioSource& s = source("Stone");
  s.pitch = 2.0f;
  s.playOneShot(&thud);  // 0.4 s at twice the speed: 0.2 s, twelve frames
  tick(11);
  EXPECT_TRUE(s.isPlaying());
  tick();
  EXPECT_FALSE(s.isPlaying());
  // Out-of-range pitches are held to what the mixer can play.
  s.pitch = 100.0f;
  s.playOneShot(&thud);
  tick();
  ASSERT_EQ(world.audio().voices().size(), 1u);
  EXPECT_EQ(world.audio().voices()[0].settings.pitch, 4.0f);
}

TEST_F(AudioStateTest, AComponentOwnsItsVoicesAndTheyGoWithIt) {
  SceneObject& machine = make("Machine");
  auto& owner = machine.addComponent<Camera>();  // any component may own voices
  AudioState& audio = world.audio();
  AudioState::Settings loop;
  loop.loop = true;
  loop.pitch = 0.5f;
  const std::uint64_t id = audio.start(owner, &drill, loop);
  ASSERT_NE(id, 0u);
  tick(60);
  ASSERT_NE(audio.voice(id), nullptr) << "a loop sounds on";
  EXPECT_NEAR(audio.voice(id)->played, std::fmod(0.5, 0.35), 1e-6);
  audio.voice(id)->settings.pitch = 1.5f;
  tick();
  EXPECT_NEAR(audio.voice(id)->played, std::fmod(0.5 + 1.5 / 60.0, 0.35), 1e-6);
  world.destroy(machine);
  tick(2);
  EXPECT_EQ(audio.voice(id), nullptr);
  EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioStateTest, TheSoundSwitchReadsWhatTheRunInstalled) {
  AudioState& audio = world.audio();
  EXPECT_EQ(audio.soundSwitch(), 1.0f) << "on while nothing is installed";
  float stored = 0.0f;
  audio.setSoundSwitch([&] { return stored; });
  EXPECT_EQ(audio.soundSwitch(), 0.0f);
  stored = 7.0f;
  EXPECT_EQ(audio.soundSwitch(), 1.0f);
  stored = std::nanf("");
  EXPECT_EQ(audio.soundSwitch(), 0.0f) << "a broken value is off";
}

}  // namespace
}  // namespace quarry
