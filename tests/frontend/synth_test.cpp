// SPDX-License-Identifier: MIT
// The synthesized clips: length, range, audible, seamless loops, unknown recipes.

#include "frontend/synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarry::frontend {
namespace {

// Takes the root of the mean square, summing in double so that long clips lose no precision. An
// empty clip divides zero by zero, and the resulting NaN fails the greater-than checks below.
float rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

TEST(Synth, EveryRecipeIsAudibleBoundedAndExactlyLong) {
  for (const auto& name : synthRecipes()) {
    for (float seconds : {0.05f, 0.6f, 2.0f}) {
      bool known = false;
      const auto s = synthesize(name, seconds, &known);
      EXPECT_TRUE(known) << name;
      // The length is rounded, not truncated, so a float such as 0.6f lying just off its decimal
      // value can't cost a sample.
      EXPECT_EQ(s.size(), static_cast<std::size_t>(std::lround(seconds * kSampleRate))) << name;
      float peak = 0;
      for (float v : s) peak = std::max(peak, std::fabs(v));
      EXPECT_LE(peak, 1.0f) << name;
      EXPECT_GT(rms(s), 0.005f) << name << " at " << seconds << " s is silent";
    }
  }
}

TEST(Synth, LoopingSoundsJoinUpAtTheEnd) {
  // The step from the last sample back to the first is no bigger than steps inside.
  for (const char* name : {"engine",
                           "menu",
                           "engine_truck",
                           "engine_transporter",
                           "engine_excavator",
                           "engine_loader",
                           "engine_dumper",
                           "engine_car",
                           "reverse_beep",
                           "tyres_gravel",
                           "tyres_asphalt",
                           "track_clank",
                           "hydraulic_whine",
                           "drill_motor",
                           "drill_grind",
                           "saw_grind",
                           "scrape",
                           "pour",
                           "slide",
                           "wind",
                           "site",
                           "cave",
                           "town"}) {
    const auto s = synthesize(name, 1.5f);
    float largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
      largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.5f + 1e-4f) << name;
  }
}

TEST(Synth, EachMachineHasAnEngineOfItsOwn) {
  const char* engines[] = {"engine_truck", "engine_transporter", "engine_excavator",
                           "engine_loader", "engine_dumper"};
  // Where each puts most of its sound below 1 kHz: no two alike.
  std::vector<std::vector<float>> sounds;
  for (const char* e : engines) sounds.push_back(synthesize(e, 1.0f));
  for (std::size_t a = 0; a < sounds.size(); ++a)
    for (std::size_t b = a + 1; b < sounds.size(); ++b) {
      double dot = 0, na = 0, nb = 0;
      for (std::size_t i = 0; i < sounds[a].size(); ++i) {
        dot += static_cast<double>(sounds[a][i]) * sounds[b][i];
        na += static_cast<double>(sounds[a][i]) * sounds[a][i];
        nb += static_cast<double>(sounds[b][i]) * sounds[b][i];
      }
      EXPECT_LT(std::fabs(dot) / std::sqrt(na * nb), 0.5) << engines[a] << " and " << engines[b];
    }
}

TEST(Synth, JinglesDifferAndUnknownRecipesStillSound) {
  EXPECT_NE(synthesize("complete", 1.0f), synthesize("fail", 1.0f));
  // Starts true so that the false below proves synthesize() wrote it.
  bool known = true;
  const auto s = synthesize("no-such-recipe", 0.3f, &known);
  EXPECT_FALSE(known);
  EXPECT_GT(rms(s), 0.005f);
  // Zero seconds still yields one sample, not an empty clip.
  EXPECT_EQ(synthesize("click", 0.0f).size(), 1u);
}

}  // namespace
}  // namespace quarry::frontend
