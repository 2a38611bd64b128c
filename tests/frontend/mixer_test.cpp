// SPDX-License-Identifier: MIT
// Mixing voices: positions kept across frames, offsets, loops, ends, pause, volume.

#include "frontend/mixer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/synth.h"
#include "platform/engine.h"
#include "runtime/audio/audio_state.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

/// A ramp 1, 2, 3, ... (in sample units), so the mixed value tells the play position.
Samples ramp(std::size_t n) {
  auto v = std::make_shared<std::vector<std::int16_t>>(n);
  for (std::size_t i = 0; i < n; ++i) (*v)[i] = static_cast<std::int16_t>(i + 1);
  return v;
}
constexpr float kU = kSampleUnit;

/// Undoes the soft limiter at unit listener volume.
float unlimit(float y) {
  return y / (1.0f - 0.25f * std::fabs(y));
}

class MixerTest : public ::testing::Test {
 protected:
  std::vector<float> pull(int n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    mixer.mix(out.data(), n);
    return out;
  }
  Mixer mixer;
};

TEST_F(MixerTest, KeepsPlayPositionAcrossUpdatesAndStartsNewVoicesAtTheirOffset) {
  const Samples s = ramp(1000);
  mixer.setVoices({{1, s, 0.0, 1.0f, false, false}}, 1.0f);
  pull(100);
  mixer.setVoices({{1, s, 0.0, 1.0f, false, false}}, 1.0f);  // same id: goes on at 100
  EXPECT_NEAR(unlimit(pull(1)[0]), 101 * kU, 1e-6f);
  // A voice first seen 10 ms after it started begins 441 samples in.
  mixer.setVoices({{2, s, 0.01, 1.0f, false, false}}, 1.0f);
  EXPECT_NEAR(unlimit(pull(1)[0]), 442 * kU, 1e-6f);
  EXPECT_EQ(mixer.playingCount(), 1u) << "voice 1 left the list and stopped";
}

TEST_F(MixerTest, OneShotsEndAndLoopsWrap) {
  const Samples s = ramp(10);
  mixer.setVoices({{1, s, 0.0, 1.0f, false, false}, {2, s, 0.0, 1.0f, true, false}}, 1.0f);
  const auto out = pull(25);
  EXPECT_NEAR(unlimit(out[9]), 2 * 10 * kU, 1e-6f);
  EXPECT_NEAR(unlimit(out[10]), 1 * kU, 1e-6f) << "the loop starts over, the one-shot is done";
  EXPECT_NEAR(unlimit(out[24]), 5 * kU, 1e-6f);
  EXPECT_EQ(mixer.playingCount(), 1u);
  // A non-looping voice whose offset is already past its end never sounds.
  mixer.setVoices({{3, s, 1.0, 1.0f, false, false}}, 1.0f);
  EXPECT_EQ(mixer.playingCount(), 0u);
}

TEST_F(MixerTest, PausedVoicesHoldTheirPlaceAndListenerVolumeScales) {
  const Samples s = ramp(1000);
  mixer.setVoices({{1, s, 0.0, 0.5f, false, false}}, 1.0f);
  pull(10);
  mixer.setVoices({{1, s, 0.0, 0.5f, false, true}}, 1.0f);
  EXPECT_EQ(pull(50)[49], 0.0f);
  mixer.setVoices({{1, s, 0.0, 0.5f, false, false}}, 1.0f);
  EXPECT_NEAR(unlimit(pull(1)[0]), 0.5f * 11 * kU, 1e-6f);
  mixer.setVoices({{1, s, 0.0, 0.5f, false, false}}, 0.0f);
  const auto faded = pull(64);
  EXPECT_EQ(faded.back(), 0.0f) << "listener volume 0 silences by the end of the buffer";
  EXPECT_GT(faded.front(), 0.0f) << "and glides there instead of clicking";
}

TEST(ClipBank, SynthesizesEachRecipeOnceAndReportsUnknownOnes) {
  ClipBank bank;
  AudioClip engine{"engine", 1.0f, "engine"}, again{"engine2", 1.0f, "engine"},
      odd{"x", 0.2f, "nothing"};
  EXPECT_EQ(bank.samplesFor(engine), bank.samplesFor(again));
  EXPECT_EQ(bank.samplesFor(engine)->size(), static_cast<std::size_t>(kSampleRate));
  bank.samplesFor(odd);
  bank.samplesFor(odd);
  EXPECT_EQ(bank.unknownRecipes(), std::vector<std::string>{"nothing"});
  EXPECT_EQ(bank.size(), 2u);
}

TEST(ClipBank, KeepsSamplesIn16BitsRoundedAndClamped) {
  const Samples s = toSamples({0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f, -0.25f});
  EXPECT_EQ(*s, (std::vector<std::int16_t>{0, 32767, -32767, 32767, -32767, 16384, -8192}));
  EXPECT_NEAR(static_cast<float>((*s)[5]) * kSampleUnit, 0.5f, 1.0f / 32767.0f);
}

TEST(ClipBank, KeepsItsSoundsInTheCacheFolderAndReadsThemBackTheSame) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a WebAssembly build keeps no sounds (no executable file to key them by)";
#endif
  test::ScratchDir dir("quarry_sound_cache");
  AudioClip song{"song", 0.5f, "menu_music"}, click{"typing", 0.12f, "click"},
      odd{"x", 0.2f, "nothing"};
  Samples made, madeClick;
  {
    ClipBank bank;
    bank.setCacheFolder(dir.path());
    made = bank.samplesFor(song);
    madeClick = bank.samplesFor(click);
    bank.samplesFor(odd);
  }
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "sounds"))
    files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u)
      << "one file a known sound; the beep of an unknown recipe is not kept";
  // A later start reads them: the same samples, and an unknown recipe is still reported.
  ClipBank again;
  again.setCacheFolder(dir.path());
  again.makeInBackground({song, click, odd});
  again.waitForBackground();
  EXPECT_EQ(*again.samplesFor(song), *made);
  EXPECT_EQ(*again.samplesFor(click), *madeClick);
  EXPECT_EQ(again.unknownRecipes(), std::vector<std::string>{"nothing"});
  // A damaged file (cut short to an odd size) is made anew, not played.
  for (const auto& f : files) std::filesystem::resize_file(f, 3);
  ClipBank third;
  third.setCacheFolder(dir.path());
  EXPECT_EQ(*third.samplesFor(song), *made);
}

TEST(ClipBank, MakesTheClipsOfTheStartOnAWorkerOnceEach) {
  ClipBank bank;
  AudioClip song{"song", 2.0f, "menu_music"}, odd{"x", 0.2f, "nothing"};
  bank.makeInBackground({song, odd, song});
  bank.waitForBackground();
  ASSERT_TRUE(bank.samplesFor(song));
  EXPECT_EQ(bank.samplesFor(song)->size(), static_cast<std::size_t>(2 * kSampleRate));
  EXPECT_EQ(*bank.samplesFor(song), *toSamples(synthesize("menu_music", 2.0f)))
      << "the same sound as made in place";
  EXPECT_EQ(bank.unknownRecipes(), std::vector<std::string>{"nothing"});
  EXPECT_EQ(bank.size(), 2u) << "each recipe and length once";
}

class MusicVolume : public test::WorldTest {};

TEST_F(MusicVolume, OnlyTheMusicsVoicesFollowIt) {
  world.declareTag("Music");
  AudioClip clip{"song", 1.0f, "menu_music"}, beep{"beep", 0.2f, "click"};
  SceneObject& music = make("Music");
  music.setTag("Music");
  auto& song = music.addComponent<AudioSource>();
  song.clip = &clip;
  song.volume = 0.6f;
  auto& click = make("Button").addComponent<AudioSource>();
  click.clip = &beep;
  song.play();
  click.play();
  song.playOneShot(&beep, 0.5f);
  ClipBank bank;
  const auto voices = bank.voicesOf(world.audio(), 0.5f);
  ASSERT_EQ(voices.size(), 3u);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.3f) << "the song at half its own volume";
  EXPECT_FLOAT_EQ(voices[1].volume, 1.0f) << "a button's click stays as it is";
  EXPECT_FLOAT_EQ(voices[2].volume, 0.15f) << "a one-shot of the music object is music too";
  EXPECT_FLOAT_EQ(bank.voicesOf(world.audio(), 1.0f)[0].volume, 0.6f);
}

}  // namespace
}  // namespace quarry::frontend
