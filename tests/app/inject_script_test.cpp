// SPDX-License-Identifier: MIT
// Input scripts for the windowed run (--inject): what they say and how bad lines fail.

#include "app/inject_script.h"

#include <gtest/gtest.h>

namespace quarry::app {
namespace {

// Feeds script text to parseInjectScript and checks the steps or the error it returns. The good
// script goes through in one call, and the bad ones run from a table with fresh outputs per row.
// No file is read: the name passed in serves only to label errors.
TEST(InjectScript, ReadsEveryActionSkippingCommentsAndBlankLines) {
  std::vector<InjectStep> steps;
  std::string error;
  ASSERT_TRUE(parseInjectScript(
      "# the menu\n\n10 click 640 360\n20 click-on Play  # by name\n"
      "20 key escape\n30 screenshot /tmp/a.png\n40 quit\n40 wait-for Timer\n41 click-if Accept\n",
      "s.txt", steps, error))
      << error;
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].action, InjectStep::Action::Click);
  EXPECT_EQ(steps[0].frame, 10);
  EXPECT_FLOAT_EQ(steps[0].x, 640);
  EXPECT_FLOAT_EQ(steps[0].y, 360);
  EXPECT_EQ(steps[1].action, InjectStep::Action::ClickOn);
  // The argument ends before the trailing comment, so neither "# by name" nor the two spaces ahead
  // of it may stay in the name.
  EXPECT_EQ(steps[1].argument, "Play");
  EXPECT_EQ(steps[2].action, InjectStep::Action::Key);
  EXPECT_EQ(steps[3].argument, "/tmp/a.png");
  EXPECT_EQ(steps[4].action, InjectStep::Action::Quit);
  EXPECT_EQ(steps[4].line, 7);
  EXPECT_EQ(steps[5].action, InjectStep::Action::WaitFor);
  EXPECT_EQ(steps[6].action, InjectStep::Action::ClickIf);
  EXPECT_EQ(steps[6].argument, "Accept");
}

TEST(InjectScript, BadLinesNameFileLineAndWhat) {
  // Frames may repeat but not go back: 40 after 40 passes in the test above, while 3 after 5 fails
  // and is reported at the second line.
  const std::pair<const char*, const char*> cases[] = {
      {"x click 1 2", "s.txt:1: \"x\" is not a frame number"},
      {"5 click 1", "s.txt:1: click needs canvas coordinates X Y"},
      {"5 jump", "s.txt:1: unknown action \"jump\""},
      {"5 key f1", "s.txt:1: key \"f1\" is not one of escape, p, c"},
      {"5 quit\n3 quit", "s.txt:2: frame 3 comes before the previous step's"},
      {"5 screenshot", "s.txt:1: screenshot needs an argument"},
      {"5 quit now", "s.txt:1: unexpected \"now\" at the end of the line"},
      {"-1 quit", "s.txt:1: \"-1\" is not a frame number"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<InjectStep> steps;
    std::string error;
    EXPECT_FALSE(parseInjectScript(text, "s.txt", steps, error)) << text;
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace quarry::app
