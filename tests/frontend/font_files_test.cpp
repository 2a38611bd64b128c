// SPDX-License-Identifier: MIT
// The UI's fonts through fontconfig: DejaVu Sans's regular and bold faces where the
// configuration has them, one clear line where it has no font at all.

#include "frontend/font_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace quarry::frontend {
namespace {

namespace fs = std::filesystem;

TEST(FontFiles, FontconfigFindsTheRegularAndBoldFacesOrSaysItFoundNone) {
  const test::ScratchDir scratch("quarry_fonts");
  // A configuration of one font folder (and a cache of its own, not the machine's).
  auto config = [&](const std::string& name, const fs::path& fonts) {
    const fs::path file = scratch.path() / (name + ".conf");
    fs::create_directories(fonts);
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << fonts.string()
                        << "</dir>\n  <cachedir>" << (scratch.path() / "cache").string()
                        << "</cachedir>\n</fontconfig>\n";
    return file.string();
  };
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  if (!fs::exists(dejavu / "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";

  std::string note;
  const FontFiles found = findFontFiles(note, config("dejavu", dejavu));
  EXPECT_EQ(found.regular, (dejavu / "DejaVuSans.ttf").string());
  EXPECT_EQ(found.bold, (dejavu / "DejaVuSans-Bold.ttf").string());
  EXPECT_EQ(note, "");

  const FontFiles none = findFontFiles(note, config("empty", scratch.path() / "no-fonts"));
  EXPECT_FALSE(none.found());
  EXPECT_EQ(note,
            "font: fontconfig finds no font for \"DejaVu Sans\" (install fonts-dejavu-core); the "
            "UI draws with the built-in font");

  // The desktop's own configuration: the machine's DejaVu Sans.
  note.clear();
  const FontFiles desktop = findFontFiles(note);
  EXPECT_TRUE(desktop.found()) << note;
  EXPECT_EQ(fs::path(desktop.regular).filename(), "DejaVuSans.ttf");
}

}  // namespace
}  // namespace quarry::frontend
