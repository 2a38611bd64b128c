// SPDX-License-Identifier: MIT
// PNG files: a PNG reader (stb's, not ours) gets the pixels back, and a frame of flat
// colours comes out far smaller than its pixels.

#include "frontend/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace quarry::frontend {
namespace {

using test::decodePng;

TEST(PngWriter, PixelsRoundTripThroughAReader) {
  // The sizes run from a single pixel through an odd 3 x 7 to 200 x 150, whose 90,000 bytes go
  // well past deflate's 32 KiB window.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 7}, std::pair{200, 150}}) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    // i / 3 is the pixel's index, so neighbouring bytes differ and swapped channels or shifted
    // rows would show: bytes 0 to 3 are 0, 7, 14 and 22, and the sum wraps at 256.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    int rw = 0, rh = 0;
    EXPECT_EQ(decodePng(encodePng(w, h, rgb), rw, rh), rgb) << w << " x " << h;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
  }
}

TEST(PngWriter, AFrameOfFlatColoursIsCompressed) {
  // Sky gradient over sand with a few panels: what a game frame mostly is.
  const int w = 1280, h = 720;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      const bool sky = y<300, panel = x> 400 && x < 880 && y > 200 && y < 520;
      // The panel is tested first, so it covers sky and sand alike. The gradient cannot wrap: at y
      // = 299 red is 142 + 37 = 179.
      p[0] = panel ? 0x1F : sky ? static_cast<std::uint8_t>(0x8E + y / 8) : 0xC8;
      p[1] = panel ? 0x2A : sky ? static_cast<std::uint8_t>(0xC9 + y / 16) : 0xA2;
      p[2] = panel ? 0x36 : sky ? 0xF0 : 0x6B;
    }
  const auto png = encodePng(w, h, rgb);
  // 1280 x 720 x 3 is 2,764,800 bytes, so the limit is 138,240.
  EXPECT_LT(png.size(), rgb.size() / 20) << "the frame should shrink to under 5 % of its pixels";
  int rw = 0, rh = 0;
  // A small file counts only if no pixel was lost on the way.
  EXPECT_EQ(decodePng(png, rw, rh), rgb);
}

TEST(PngWriter, RefusesBadImagesAndUnwritablePaths) {
  std::string error;
  // 4 x 4 needs 48 bytes, not 5; a refusal is an empty result.
  EXPECT_TRUE(encodePng(4, 4, std::vector<std::uint8_t>(5)).empty());
  // Here the empty buffer matches 0 x 4 pixels, so the zero width alone must be refused.
  EXPECT_TRUE(encodePng(0, 4, {}).empty());
  EXPECT_FALSE(writePng("/tmp/quarry_png_test.png", 4, 4, std::vector<std::uint8_t>(5), error));
  EXPECT_NE(error.find("no image"), std::string::npos);
  // The image is valid this time, so the error has to come from the path and name it.
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", 1, 1, {1, 2, 3}, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  const test::ScratchDir scratch("quarry_png_test");
  const std::string path = (scratch.path() / "one.png").string();
  ASSERT_TRUE(writePng(path, 1, 1, {10, 20, 30}, error)) << error;
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  int w = 0, h = 0;
  EXPECT_EQ(decodePng(bytes, w, h), (std::vector<std::uint8_t>{10, 20, 30}));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quarry::frontend
