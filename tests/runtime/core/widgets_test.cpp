// SPDX-License-Identifier: MIT
// Widget rules: fill amounts and sliders clamp; slider notifications fire on change.

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace quarry::test {
namespace {

// Sets values inside and outside the allowed range on images and sliders and compares what they
// store, while a counting callback shows which slider changes are announced.
class Widgets : public WorldTest {};

TEST_F(Widgets, FillAmountClampsToUnitRange) {
  auto& img = make("Bar").addComponent<Image>();
  struct Case {
    float set, expect;
  };
  for (Case c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0001f, 1.0f}, Case{7.0f, 1.0f}}) {
    img.setFillAmount(c.set);
    EXPECT_EQ(img.fillAmount(), c.expect) << "set " << c.set;
  }
  img.setFillAmount(0.99f);
  // Adds 0.015 to 0.99, which would give 1.005 without the clamp.
  img.setFillAmount(img.fillAmount() + 0.25f * 0.02f * 3);
  EXPECT_EQ(img.fillAmount(), 1.0f);  // clamped to exactly 1
}

TEST_F(Widgets, SliderClampsRoundsAndNormalizes) {
  auto& s = make("Slider").addComponent<Slider>();
  int notified = 0;
  s.onValueChanged.push_back([&](float) { ++notified; });
  s.setRange(2.0f, 4.0f);  // re-clamps 0 to 2
  EXPECT_EQ(s.value(), 2.0f);
  EXPECT_EQ(notified, 1);
  // Halfway between 2 and 4 is 3, a real change and so the second notification.
  s.setNormalizedValue(0.5f);
  EXPECT_EQ(s.value(), 3.0f);
  EXPECT_EQ(s.normalizedValue(), 0.5f);
  s.setValue(3.0f);  // unchanged: no notification
  EXPECT_EQ(notified, 2);
  s.setValue(10.0f);
  EXPECT_EQ(s.value(), 4.0f);
  s.setValueWithoutNotify(2.5f);
  EXPECT_EQ(notified, 3);
  s.setRange(1.0f, 1.0f);
  // A range of zero width has nothing to divide by, so the normalized value reads 0.
  EXPECT_EQ(s.normalizedValue(), 0.0f);
}

TEST_F(Widgets, NormalizedCreepStopsAtOne) {
  auto& s = make("Slider").addComponent<Slider>();
  // About 120 additions reach the top; the other 80 must not push past it or leave a rounding
  // remainder.
  for (int i = 0; i < 200; ++i) s.setNormalizedValue(s.normalizedValue() + 1.0f / 120.0f);
  EXPECT_EQ(s.value(), 1.0f);
}

}  // namespace
}  // namespace quarry::test
