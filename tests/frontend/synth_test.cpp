// SPDX-License-Identifier: MIT
// The synthesized clips: length, range, audible, seamless loops, unknown recipes.

#include "frontend/synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarry::frontend {
namespace {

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
  for (const char* name : {"engine", "menu"}) {
    const auto s = synthesize(name, 1.5f);
    float largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
      largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.5f + 1e-4f) << name;
  }
}

TEST(Synth, JinglesDifferAndUnknownRecipesStillSound) {
  EXPECT_NE(synthesize("complete", 1.0f), synthesize("fail", 1.0f));
  bool known = true;
  const auto s = synthesize("no-such-recipe", 0.3f, &known);
  EXPECT_FALSE(known);
  EXPECT_GT(rms(s), 0.005f);
  EXPECT_EQ(synthesize("click", 0.0f).size(), 1u);
}

}  // namespace
}  // namespace quarry::frontend
