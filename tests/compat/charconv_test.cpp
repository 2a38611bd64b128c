// SPDX-License-Identifier: MIT
// The shortest-form number conversions the game formats and reads numbers with: the
// standard library's on the desktop, src/compat/web/charconv's in the web build (whose
// libc++ has them for integers only). Both must give the same text.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace quarry::test {
namespace {

template <class F>
std::string shortest(F value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

TEST(Charconv, ToCharsWritesTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } doubles[] = {
      {240, "240"},       {2.5, "2.5"},
      {0.05, "0.05"},     {-3.25, "-3.25"},
      {0, "0"},           {-0.0, "-0"},
      {1e20, "1e+20"},    {1e-5, "1e-05"},
      {123456, "123456"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e100, "1e+100"},  {1234.5, "1234.5"},
      {100, "100"},       {1e15, "1e+15"},
      {0.001, "0.001"},
  };
  for (const auto& c : doubles) EXPECT_EQ(shortest(c.value), c.text) << c.value;
  const struct {
    float value;
    const char* text;
  } floats[] = {
      {240.0f, "240"},           {0.1f, "0.1"},    {92.45f, "92.45"}, {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "16777216"}, {3e38f, "3e+38"},
  };
  for (const auto& c : floats) EXPECT_EQ(shortest(c.value), c.text) << c.value;
  EXPECT_EQ(shortest(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(shortest(-std::numeric_limits<float>::infinity()), "-inf");
  // Every text reads back as the value it came from.
  for (double v = 1e-7; v < 1e9; v *= 1.37) EXPECT_EQ(std::stod(shortest(v)), v);
}

TEST(Charconv, ToCharsSaysWhenTheBufferIsTooSmall) {
  char buf[4];
  const auto r = std::to_chars(buf, buf + sizeof buf, 123456.5);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(Charconv, FromCharsReadsTheGeneralFormatOnly) {
  const struct {
    const char* text;
    double value;
    std::size_t used;  ///< characters taken
  } good[] = {
      {"2.5", 2.5, 3}, {"-0.25", -0.25, 5}, {"1e3", 1000, 3},
      {"10x", 10, 2},  {"7", 7, 1},         {".5", 0.5, 2},
  };
  for (const auto& c : good) {
    double v = 0;
    const std::string s = c.text;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(ec, std::errc()) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - s.data()), c.used) << c.text;
  }
  for (const char* bad : {"", " 1", "+1", "abc", "-", "0x10"}) {
    double v = 42;
    const std::string s = bad;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (std::string(bad) == "0x10") {
      // Read as the 0 before the x, as the standard's general format does.
      EXPECT_EQ(ec, std::errc()) << bad;
      EXPECT_EQ(v, 0) << bad;
      EXPECT_EQ(end, s.data() + 1) << bad;
      continue;
    }
    EXPECT_EQ(ec, std::errc::invalid_argument) << '"' << bad << '"';
    EXPECT_EQ(v, 42) << "untouched on failure: \"" << bad << '"';
  }
  float f = 0;
  const std::string big = "1e40";
  EXPECT_EQ(std::from_chars(big.data(), big.data() + big.size(), f).ec,
            std::errc::result_out_of_range);
  const std::string tenth = "0.1";
  std::from_chars(tenth.data(), tenth.data() + tenth.size(), f);
  EXPECT_EQ(f, 0.1f);
}

}  // namespace
}  // namespace quarry::test
