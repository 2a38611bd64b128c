// PNG files: what a reader sees in them (signature, chunk checksums, the pixels back).

#include "frontend/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace quarry::frontend {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

/// Reads back what encodePng writes: checks every chunk's CRC and the zlib stream's
/// stored blocks and Adler-32, and returns the RGB pixels.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, int& w, int& h) {
  const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(sig, sig + 8, png.begin()));
  std::vector<std::uint8_t> idat;
  std::size_t at = 8;
  bool ended = false;
  while (at + 12 <= png.size()) {
    const std::uint32_t len = be32(png, at);
    const std::string type(png.begin() + static_cast<long>(at) + 4,
                           png.begin() + static_cast<long>(at) + 8);
    EXPECT_EQ(crc32(png.data() + at + 4, len + 4), be32(png, at + 8 + len)) << type;
    if (type == "IHDR") {
      w = static_cast<int>(be32(png, at + 8));
      h = static_cast<int>(be32(png, at + 12));
      EXPECT_EQ(png[at + 16], 8);
      EXPECT_EQ(png[at + 17], 2);
    }
    if (type == "IDAT")
      idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8,
                  png.begin() + static_cast<long>(at + 8 + len));
    if (type == "IEND") ended = true;
    at += 12 + len;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(at, png.size());
  EXPECT_EQ((idat[0] * 256 + idat[1]) % 31, 0) << "zlib header check";
  std::vector<std::uint8_t> raw;
  std::size_t p = 2;
  for (bool last = false; !last;) {
    last = idat[p] & 1;
    EXPECT_EQ(idat[p] >> 1, 0) << "stored block";
    const unsigned n = idat[p + 1] | (idat[p + 2] << 8), nn = idat[p + 3] | (idat[p + 4] << 8);
    EXPECT_EQ(n ^ 0xFFFFu, nn);
    raw.insert(raw.end(), idat.begin() + static_cast<long>(p) + 5,
               idat.begin() + static_cast<long>(p + 5 + n));
    p += 5 + n;
  }
  std::uint32_t a = 1, b = 0;
  for (auto v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(be32(idat, p), (b << 16) | a);
  std::vector<std::uint8_t> rgb;
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(raw[static_cast<std::size_t>(y) * (stride + 1)], 0) << "filter type";
    const auto row =
        raw.begin() + static_cast<long>(static_cast<std::size_t>(y) * (stride + 1) + 1);
    rgb.insert(rgb.end(), row, row + static_cast<long>(stride));
  }
  return rgb;
}

TEST(PngWriter, KnownCrc) {
  const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc32(text, 9), 0xCBF43926u);
}

TEST(PngWriter, PixelsRoundTripThroughOneAndManyBlocks) {
  // 2 x 2 fits one stored block; 200 x 150 (90 kB) needs two.
  for (auto [w, h] : {std::pair{2, 2}, std::pair{200, 150}, std::pair{1, 1}}) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    int rw = 0, rh = 0;
    EXPECT_EQ(decode(encodePng(w, h, rgb), rw, rh), rgb);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
  }
}

TEST(PngWriter, RefusesBadImagesAndUnwritablePaths) {
  std::string error;
  EXPECT_FALSE(writePng("/tmp/quarry_png_test.png", 4, 4, std::vector<std::uint8_t>(5), error));
  EXPECT_NE(error.find("no image"), std::string::npos);
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", 1, 1, {1, 2, 3}, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  const std::string path = ::testing::TempDir() + "quarry_png_test.png";
  ASSERT_TRUE(writePng(path, 1, 1, {10, 20, 30}, error)) << error;
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  int w = 0, h = 0;
  EXPECT_EQ(decode(bytes, w, h), (std::vector<std::uint8_t>{10, 20, 30}));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quarry::frontend
