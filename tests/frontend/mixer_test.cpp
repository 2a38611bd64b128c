// SPDX-License-Identifier: MIT
// Mixing voices: positions kept across frames, offsets, loops, pitch, ears, fades, the
// hold, the limiter; buses and places; the voices of a run as the mixer gets them.

#include "frontend/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
/// A full-scale square wave: as loud as a clip can be.
Samples loud(std::size_t n) {
  auto v = std::make_shared<std::vector<std::int16_t>>(n);
  for (std::size_t i = 0; i < n; ++i) (*v)[i] = (i / 50) % 2 ? 32767 : -32767;
  return v;
}
constexpr float kU = kSampleUnit;
const int kGlide = static_cast<int>(Mixer::kGlideSeconds * kSampleRate) + 1;

MixVoice voice(std::uint64_t id, Samples s, double offset = 0.0, float left = 1.0f,
               float right = 1.0f) {
  MixVoice v;
  v.id = id;
  v.samples = std::move(s);
  v.offsetSeconds = offset;
  v.gainLeft = left;
  v.gainRight = right;
  return v;
}

class MixerTest : public ::testing::Test {
 protected:
  /// `n` stereo frames, left and right interleaved.
  std::vector<float> pull(int n) {
    std::vector<float> out(2 * static_cast<std::size_t>(n));
    mixer.mix(out.data(), n);
    return out;
  }
  /// The left channel's last sample of `n` frames.
  float lastLeft(int n) { return pull(n)[2 * static_cast<std::size_t>(n) - 2]; }
  Mixer mixer;
};

TEST_F(MixerTest, KeepsPlayPositionAcrossUpdatesAndStartsNewVoicesAtTheirOffset) {
  const Samples s = ramp(3000);
  mixer.setVoices({voice(1, s)});
  pull(100);
  mixer.setVoices({voice(1, s)});  // same id: goes on at 100
  const auto next = pull(1);
  EXPECT_NEAR(next[0], 101 * kU, 1e-6f);
  EXPECT_NEAR(next[1], 101 * kU, 1e-6f);
  // A voice first seen 10 ms after it started begins 441 samples in, fading in from there.
  mixer.setVoices({voice(2, s, 0.01)});
  const auto joined = pull(kGlide + 1);
  EXPECT_LT(joined[0], 442 * kU) << "it glides in";
  EXPECT_NEAR(joined[2 * kGlide], (442 + kGlide) * kU, 1e-6f);
  EXPECT_EQ(mixer.playingCount(), 1u) << "voice 1 faded out and stopped meanwhile";
}

TEST_F(MixerTest, OneShotsEndAndLoopsWrap) {
  const Samples s = ramp(10);
  MixVoice looping = voice(2, s);
  looping.loop = true;
  mixer.setVoices({voice(1, s), looping});
  const auto out = pull(25);
  EXPECT_NEAR(out[2 * 9], 2 * 10 * kU, 1e-6f);
  EXPECT_NEAR(out[2 * 10], 1 * kU, 1e-6f) << "the loop starts over, the one-shot is done";
  EXPECT_NEAR(out[2 * 24], 5 * kU, 1e-6f);
  EXPECT_EQ(mixer.playingCount(), 1u);
  // A non-looping voice whose offset is already past its end never sounds.
  mixer.setVoices({voice(3, s, 1.0)});
  pull(2 * kGlide);  // the loop, left out, fades
  EXPECT_EQ(mixer.playingCount(), 0u);
}

TEST_F(MixerTest, PitchSetsThePlaybackRateAndMayChangeEveryFrame) {
  const Samples s = ramp(4000);
  MixVoice v = voice(1, s);
  v.pitch = 2.0f;
  mixer.setVoices({v});
  auto out = pull(10);
  EXPECT_NEAR(out[2 * 9], 19 * kU, 1e-6f) << "two samples a frame";
  v.pitch = 0.5f;
  mixer.setVoices({v});
  out = pull(3);  // from sample 20 on, half a sample a frame, read between samples
  EXPECT_NEAR(out[0], 21.0f * kU, 1e-6f);
  EXPECT_NEAR(out[2], 21.5f * kU, 1e-6f);
  EXPECT_NEAR(out[4], 22.0f * kU, 1e-6f);
}

TEST_F(MixerTest, EachEarHasItsOwnGainAndAChangedGainGlides) {
  const Samples s = ramp(4000);
  mixer.setVoices({voice(1, s, 0.0, 1.0f, 0.25f)});
  auto out = pull(1);
  EXPECT_NEAR(out[0], 1 * kU, 1e-6f);
  EXPECT_NEAR(out[1], 0.25f * kU, 1e-6f);
  mixer.setVoices({voice(1, s, 0.0, 0.25f, 1.0f)});
  out = pull(kGlide + 2);
  EXPECT_GT(out[0], 0.25f * 2 * kU) << "not at once";
  const std::size_t end = out.size() - 2;
  EXPECT_NEAR(out[end], 0.25f * static_cast<float>(kGlide + 3) * kU, 1e-6f);
  EXPECT_NEAR(out[end + 1], static_cast<float>(kGlide + 3) * kU, 1e-6f);
}

TEST_F(MixerTest, AStoppedVoiceFadesOutInsteadOfStoppingDead) {
  const Samples s = loud(44100);
  mixer.setVoices({voice(1, s, 0.0, 0.5f, 0.5f)});
  pull(1000);
  mixer.setVoices({});
  const auto out = pull(2 * kGlide);
  float firstAbs = std::fabs(out[0]);
  EXPECT_GT(firstAbs, 0.4f) << "still sounding as the fade begins";
  EXPECT_EQ(out[2 * kGlide + 1], 0.0f) << "silent once the fade is over";
  EXPECT_EQ(mixer.playingCount(), 0u);
}

TEST_F(MixerTest, APausedVoiceFadesAndHoldsItsPlace) {
  const Samples s = ramp(5000);
  mixer.setVoices({voice(1, s)});
  pull(10);
  MixVoice paused = voice(1, s);
  paused.paused = true;
  mixer.setVoices({paused});
  const auto faded = pull(2 * kGlide);
  EXPECT_GT(faded[0], 0.0f) << "a glide, not a cut";
  EXPECT_EQ(faded.back(), 0.0f);
  pull(500);
  mixer.setVoices({voice(1, s)});
  const auto resumed = pull(kGlide + 1);
  // It went on during its fade (kGlide samples at most) and stood still after it.
  const float at = resumed[2 * kGlide] / kU;
  EXPECT_GT(at, 10.0f + kGlide);
  EXPECT_LT(at, 10.0f + 3.0f * kGlide);
}

TEST_F(MixerTest, HeldOutputFadesOutStandsStillAndComesBack) {
  const Samples s = ramp(20000);
  MixVoice looping = voice(1, s);
  looping.loop = true;
  mixer.setVoices({looping});
  pull(100);
  mixer.setHeld(true);
  const auto fading = pull(1000);
  EXPECT_GT(fading[0], 0.0f);
  EXPECT_EQ(fading[2 * 999], 0.0f) << "faded out within 20 ms";
  const auto still = pull(44100);
  EXPECT_TRUE(std::all_of(still.begin(), still.end(), [](float x) { return x == 0.0f; }));
  mixer.setHeld(false);
  const auto back = pull(1000);
  EXPECT_NEAR(back[2 * 999] / kU, 100.0f + 1000.0f + 1000.0f, 2.0f)
      << "it went on from where the buffer that faded it out left it";
}

TEST_F(MixerTest, VoicesStartingSilentAreSilentFromTheFirstSample) {
  // SOUND OFF when the scene starts: not even the first buffer sounds.
  const Samples s = loud(44100);
  mixer.setVoices({voice(1, s, 0.0, 0.0f, 0.0f), voice(2, s, 0.3, 0.0f, 0.0f)});
  const auto out = pull(1024);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
}

TEST_F(MixerTest, TheLimiterKeepsEverySampleBelowFullScale) {
  const Samples s = loud(44100);
  std::vector<MixVoice> many;
  for (std::uint64_t i = 1; i <= 24; ++i) many.push_back(voice(i, s, 0.0, 1.0f, 1.0f));
  mixer.setVoices(many);
  const auto out = pull(44100);
  float peak = 0.0f;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_LE(peak, Mixer::kCeiling);
  EXPECT_GT(peak, 0.8f) << "loud, only held under the ceiling";
  // Once the loud voices are gone it lets a quiet one through unchanged.
  mixer.setVoices({});
  pull(44100);
  const Samples r = ramp(44100);
  mixer.setVoices({voice(99, r)});
  EXPECT_NEAR(pull(1)[0], 1 * kU, 1e-6f);
}

TEST(PlaceVoice, BusesDistanceAndSide) {
  struct Case {
    const char* what;
    AudioBus bus;
    bool spatial;
    Vec3 at;
    MixLevels levels;
    float left, right;
  };
  MixLevels half;
  half.master = 0.5f;
  MixLevels paused;  // a pause or failure panel: the listener volume is 0
  paused.listener = 0.0f;
  MixLevels soundOff = paused;
  soundOff.soundSwitch = 0.0f;
  MixLevels quietMusic;
  quietMusic.music = 0.25f;
  MixLevels quietEffects;
  quietEffects.effects = 0.5f;
  const MixLevels full;
  // The listener stands at the origin looking along +z: its right is -x.
  const Case cases[] = {
      {"an effect in the head", AudioBus::Effects, false, {50, 0, 0}, full, 1, 1},
      {"at the master volume", AudioBus::Effects, false, {}, half, 0.5f, 0.5f},
      {"effects behind a pause panel", AudioBus::Effects, false, {}, paused, 0, 0},
      {"music behind a pause panel", AudioBus::Music, false, {}, paused, 0, 0},
      {"a click behind a pause panel", AudioBus::Interface, false, {}, paused, 1, 1},
      {"a click with the sound off", AudioBus::Interface, false, {}, soundOff, 0, 0},
      {"music at its volume", AudioBus::Music, false, {}, quietMusic, 0.25f, 0.25f},
      {"effects at theirs", AudioBus::Effects, false, {}, quietEffects, 0.5f, 0.5f},
      {"a click is no effect", AudioBus::Interface, false, {}, quietEffects, 1, 1},
      {"ahead, near", AudioBus::Effects, true, {0, 0, 3}, full, 1, 1},
      {"ahead at twice the near distance", AudioBus::Effects, true, {0, 0, 12}, full, 0.5f, 0.5f},
      {"beyond the far distance", AudioBus::Effects, true, {0, 0, 130}, full, 0, 0},
  };
  const ListenerPose listener;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioState::Voice v;
    v.settings.bus = c.bus;
    v.settings.spatial = c.spatial;
    float l = -1, r = -1;
    placeVoice(v, c.at, listener, c.levels, l, r);
    EXPECT_NEAR(l, c.left, 1e-4f);
    EXPECT_NEAR(r, c.right, 1e-4f);
  }
  // To the right (-x) and to the left: louder in that ear, never silent in the other.
  AudioState::Voice v;
  v.settings.spatial = true;
  float l = 0, r = 0;
  placeVoice(v, {-4, 0, 0}, listener, full, l, r);
  EXPECT_GT(r, 0.95f);
  EXPECT_GT(l, 0.2f);
  EXPECT_LT(l, 0.5f);
  placeVoice(v, {4, 0, 0}, listener, full, l, r);
  EXPECT_GT(l, 0.95f);
  EXPECT_LT(r, 0.5f);
}

TEST(ClipBank, SynthesizesEachRecipeOnceAndReportsUnknownOnes) {
  ClipBank bank;
  AudioClip engine{"engine", 1.0f, "engine"}, again{"engine2", 1.0f, "engine"},
      odd{"x", 0.2f, "nothing"};
  // Compares the pointers: clips of the same recipe and length share one buffer, whatever their
  // names.
  EXPECT_EQ(bank.samplesFor(engine), bank.samplesFor(again));
  EXPECT_EQ(bank.samplesFor(engine)->size(), static_cast<std::size_t>(kSampleRate));
  bank.samplesFor(odd);
  bank.samplesFor(odd);
  // Asked for twice, listed once.
  EXPECT_EQ(bank.unknownRecipes(), std::vector<std::string>{"nothing"});
  // The unknown recipe takes an entry too, beside the shared engine sound.
  EXPECT_EQ(bank.size(), 2u);
}

TEST(ClipBank, KeepsSamplesIn16BitsRoundedAndClamped) {
  const Samples s = toSamples({0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f, -0.25f});
  // Full scale is 32767 both ways, so -32768 is not used. 0.5 * 32767 = 16383.5 rounds to 16384,
  // and -0.25 gives -8191.75, rounded to -8192.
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
  // Declared outside the block so the samples outlive the bank that made them.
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
  // Compares contents, not pointers, since each bank holds buffers of its own.
  EXPECT_EQ(*again.samplesFor(song), *made);
  EXPECT_EQ(*again.samplesFor(click), *madeClick);
  EXPECT_EQ(again.unknownRecipes(), std::vector<std::string>{"nothing"});
  // A damaged file (cut short to an odd size) is made anew, not played.
  for (const auto& f : files) std::filesystem::resize_file(f, 3);
  // A new bank is needed, as the previous one already has the samples in memory and wouldn't show
  // what reading the cut files does.
  ClipBank third;
  third.setCacheFolder(dir.path());
  EXPECT_EQ(*third.samplesFor(song), *made);
}

TEST(ClipBank, MakesTheClipsOfTheStartOnAWorkerOnceEach) {
  ClipBank bank;
  AudioClip song{"song", 2.0f, "menu_music"}, odd{"x", 0.2f, "nothing"};
  // The song is listed twice on purpose; the size check at the end would show a second entry.
  bank.makeInBackground({song, odd, song});
  bank.waitForBackground();
  ASSERT_TRUE(bank.samplesFor(song));
  EXPECT_EQ(bank.samplesFor(song)->size(), static_cast<std::size_t>(2 * kSampleRate));
  EXPECT_EQ(*bank.samplesFor(song), *toSamples(synthesize("menu_music", 2.0f)))
      << "the same sound as made in place";
  EXPECT_EQ(bank.unknownRecipes(), std::vector<std::string>{"nothing"});
  EXPECT_EQ(bank.size(), 2u) << "each recipe and length once";
}

class VoicesOfTheRun : public test::WorldTest {
 protected:
  std::vector<MixVoice> voices(const MixLevels& levels = {}) {
    return bank.voicesOf(world.audio(), ListenerPose{}, levels);
  }
  ClipBank bank;
};

TEST_F(VoicesOfTheRun, TheMusicsVoicesFollowTheMusicVolume) {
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
  MixLevels levels;
  levels.music = 0.5f;
  const auto mixed = voices(levels);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_FLOAT_EQ(mixed[0].gainLeft, 0.3f) << "the song at half its own volume";
  EXPECT_FLOAT_EQ(mixed[1].gainLeft, 1.0f) << "a button's click stays as it is";
  EXPECT_FLOAT_EQ(mixed[2].gainLeft, 0.15f) << "a one-shot of the music object is music too";
  EXPECT_FLOAT_EQ(voices()[0].gainRight, 0.6f);
}

TEST_F(VoicesOfTheRun, ALoopingVoiceTakesItsSourcesVolumeAndPitchEveryFrame) {
  AudioClip hum{"hum", 1.0f, "engine"};
  auto& src = make("Engine").addComponent<AudioSource>();
  src.clip = &hum;
  src.loop = true;
  src.play();
  tick();
  for (float revs : {0.8f, 1.3f, 2.1f}) {
    src.pitch = revs;
    src.volume = revs / 3.0f;
    tick();
    const auto mixed = voices();
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_FLOAT_EQ(mixed[0].pitch, revs);
    EXPECT_FLOAT_EQ(mixed[0].gainLeft, revs / 3.0f);
  }
  // The loop's place moved on at its pitch: 1/60 s at each of the four.
  EXPECT_NEAR(world.audio().voices()[0].played, (1.0 + 0.8 + 1.3 + 2.1) / 60.0, 1e-6);
}

TEST_F(VoicesOfTheRun, ASpatialVoiceSoundsWhereItsObjectIs) {
  AudioClip hum{"hum", 1.0f, "engine"};
  SceneObject& truck = make("Truck");
  auto& src = truck.addComponent<AudioSource>();
  src.clip = &hum;
  src.loop = true;
  src.spatial = true;
  src.play();
  truck.transform().setPosition({-10, 0, 0});  // on the listener's right
  auto mixed = voices();
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_GT(mixed[0].gainRight, mixed[0].gainLeft);
  truck.transform().setPosition({10, 0, 0});
  mixed = voices();
  EXPECT_GT(mixed[0].gainLeft, mixed[0].gainRight);
}

/// The sound of a one-shot started on every frame (as a held drill does), rendered at a
/// frame rate: its loudness, dB of RMS, over `seconds`.
double heldOneShotLoudness(World& world, AudioSource& src, const AudioClip& clip, TimeUnits frame,
                           double seconds) {
  ClipBank bank;
  Mixer mixer;
  double sum = 0.0;
  std::size_t count = 0;
  double owed = 0.0;
  const double frameSeconds = toSeconds(frame);
  for (double t = 0.0; t < seconds; t += frameSeconds) {
    src.playOneShot(&clip);
    world.tickWith(frame);
    mixer.setVoices(bank.voicesOf(world.audio(), ListenerPose{}, MixLevels{}));
    owed += frameSeconds * kSampleRate;
    const int n = static_cast<int>(owed);
    owed -= n;
    std::vector<float> out(2 * static_cast<std::size_t>(n));
    mixer.mix(out.data(), n);
    if (t < 0.5) continue;  // past the start
    for (float x : out) sum += static_cast<double>(x) * x;
    count += out.size();
  }
  return 10.0 * std::log10(sum / static_cast<double>(std::max<std::size_t>(1, count)));
}

TEST_F(VoicesOfTheRun, AClipStartedEveryFrameSoundsTheSameAtSixtyAndAHundredAndTwentyFrames) {
  const AudioClip drill{"drill", 0.35f, "drill"};
  auto& tool = make("Tool").addComponent<AudioSource>();
  const double at60 = heldOneShotLoudness(world, tool, drill, 50'000, 3.0);
  tick(60);  // the last copies end
  const double at120 = heldOneShotLoudness(world, tool, drill, 25'000, 3.0);
  RecordProperty("dB_at_60", std::to_string(at60));
  RecordProperty("dB_at_120", std::to_string(at120));
  EXPECT_NEAR(at60, at120, 1.0) << "dB of RMS at 60 and at 120 frames a second";
  EXPECT_GT(at60, -40.0) << "and it is heard";
}

}  // namespace
}  // namespace quarry::frontend
