// SPDX-License-Identifier: MIT
// Outside text on its way to the log or the terminal: printable UTF-8 passes untouched,
// every other byte is written as \xNN.

#include "runtime/core/printable.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace quarry::test {
namespace {

TEST(PrintableText, KeepsTextAndEscapesEverythingElse) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"level 3: \"Drill\" 100%", "level 3: \"Drill\" 100%"},
      {"Straße – 採掘 😀", "Straße – 採掘 😀"},                   // two, three and four bytes
      {"a\tb\nc\rd", "a\\x09b\\x0Ac\\x0Dd"},                    // control characters
      {"\x1b[2J\x1b[31mred", "\\x1B[2J\\x1B[31mred"},           // a terminal escape
      {std::string("nul\0!", 5), "nul\\x00!"},                  //
      {"del\x7f", "del\\x7F"},                                  //
      {"c1 \xc2\x85 \xc2\x9b", "c1 \\xC2\\x85 \\xC2\\x9B"},     // NEL and CSI as UTF-8
      {"\xff\xfe", "\\xFF\\xFE"},                               // never UTF-8
      {"\xc3", "\\xC3"},                                        // cut short at the end
      {"\xc3(", "\\xC3("},                                      // a lead without its follower
      {"\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF"},  // overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                      // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},             // above U+10FFFF
      {"abc\xe2\x80\xaexyz", "abc\\u202Exyz"},                  // a right-to-left override
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.in;
}

class PrintableLog : public WorldTest {};

TEST_F(PrintableLog, EveryLogLineIsStoredEscaped) {
  log::error("scene \"\x1b]0;owned\x07\" \xff");
  ASSERT_FALSE(world.log().lines().empty());
  EXPECT_EQ(world.log().lines().back().text, "scene \"\\x1B]0;owned\\x07\" \\xFF");
}

}  // namespace
}  // namespace quarry::test
