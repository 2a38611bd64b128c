// SPDX-License-Identifier: MIT
// A replay file is outside input: its checksum catches accidents, not forgery. Forged files,
// signed as the recorder signs them, that claim more than their bytes hold (a huge frame
// count, a run of frames, a pointer count, a frame time, a difference beyond 32 bits) are
// refused with one line, and what a file holds stays as small in memory as in the file.

#include "runtime/replay/replay_file.h"

#include <gmock/gmock.h>

#include "runtime/core/digest.h"

namespace quarry::replay {
namespace {

using ::testing::StartsWith;

std::string varint(std::uint64_t v) {
  std::string out;
  for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7F) | 0x80));
  out.push_back(static_cast<char>(v));
  return out;
}
std::string zigzag(std::int64_t v) {
  return varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

/// A file as the recorder writes one: its header saying `frames` and the body's size,
/// the body, the checksum of it all.
std::string forged(std::uint64_t frames, const std::string& body,
                   nlohmann::json header = nlohmann::json::object()) {
  header["frames"] = frames;
  header["body"] = body.size();
  const std::string signedPart = "quarry-replay 1\n" + header.dump() + "\n" + body;
  return signedPart + "\nchecksum " + Digest().add(signedPart).hex() + "\n";
}

TEST(ReplayFile, AForgedFileThatClaimsMoreThanItsBytesHoldIsRefused) {
  const std::string damaged = "its frames do not read back (the file is damaged)";
  const std::string raw = "\x01", look = "\x80\x01", pointers = "\x20";
  const struct {
    const char* what;
    std::string file;
    std::string says;
  } cases[] = {
      {"2^40 frames in a run",
       forged(std::uint64_t{1} << 40, std::string(1, '\0') + varint(std::uint64_t{1} << 40)),
       "it claims 1099511627776 frames, more than a recording holds (67108864)"},
      {"2^62 frames, no body", forged(std::uint64_t{1} << 62, ""),
       "it claims 4611686018427387904 frames, more than a recording holds (67108864)"},
      {"a run longer than the count", forged(5, std::string(1, '\0') + varint(6)), damaged},
      {"fewer frames than the count", forged(5, std::string(1, '\0') + varint(4)), damaged},
      {"bytes after the last frame", forged(1, raw + zigzag(100) + raw + zigzag(1)), damaged},
      {"a frame time of 2^60", forged(1, raw + zigzag(std::int64_t{1} << 60)), damaged},
      {"a frame time of two seconds", forged(1, raw + zigzag(2 * kUnitsPerSecond)), damaged},
      {"a negative frame time", forged(1, raw + zigzag(-60'000)), damaged},
      {"a camera axis past 32 bits", forged(1, look + zigzag(INT64_MAX)), damaged},
      {"a camera axis 2^31", forged(1, look + zigzag(std::int64_t{1} << 31)), damaged},
      {"2^40 pointer events", forged(1, pointers + varint(std::uint64_t{1} << 40)), damaged},
      {"a pointer id past 64 bits",
       forged(2, pointers + varint(1) + std::string(1, '\0') + zigzag(INT64_MAX) + zigzag(0) +
                     zigzag(0) + pointers + varint(1) + std::string(1, '\0') + zigzag(INT64_MAX) +
                     zigzag(0) + zigzag(0)),
       damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(decode(c.file, error));
    EXPECT_EQ(error, c.says);
  }
}

TEST(ReplayFile, ARunOfFramesIsOneEntryInMemoryAsInTheFile) {
  // A million quiet frames after a first one: a few bytes, and two entries.
  Frame first;
  first.raw = 50'000;
  first.throttle = axisSteps(0.5f);
  const std::string file = forged(1'000'001, "\x03" + zigzag(0) + zigzag(first.throttle) +
                                                 std::string(1, '\0') + varint(1'000'000));
  std::string error;
  const auto rec = decode(file, error);
  ASSERT_TRUE(rec) << error;
  ASSERT_EQ(rec->runs.size(), 1u) << "the first frame and its copies are one run";
  EXPECT_EQ(rec->runs[0].frame, first);
  EXPECT_EQ(rec->runs[0].count, 1'000'001u);
  EXPECT_EQ(frameCount(rec->runs), 1'000'001u);
}

}  // namespace
}  // namespace quarry::replay
