// SPDX-License-Identifier: MIT
#pragma once
// A recorded run: what the game was started with and every input it consumed, frame by
// frame, and how the run ended. The file:
//   quarry-replay 1\n
//   {header JSON: build, assets, seed, start, prefs, records, ads, frames, body, outcome}\n
//   body: the frames, packed (below)
//   \nchecksum <16 hex digits>\n        (a digest of everything before it)
// A frame is one flags byte, then what the flags say changed since the previous frame:
// the raw frame time, the three driving axes, the keys, the pointer events, the answers to
// ads; a run of frames with nothing new is a zero byte and its length. Numbers are
// variable-length (7 bits a byte), differences zigzag-coded. Axes are kept in steps of
// 1/32768 and pointer positions (and wheel steps) in 1/64: the recorder hands the game the
// values it keeps, so the replay repeats them bit for bit.
//
// A file is outside input (the checksum catches accidents, not forgery): nothing it claims is
// taken on trust. In memory the frames are runs, as in the file (a run of the same frame is
// one entry and its count), so a recording never holds more than its bytes can say; a frame
// time beyond a second, a count the body does not hold or beyond kMaxFrames, a file beyond
// kMaxFileBytes are refused.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/sequence.h"

namespace quarry::replay {

constexpr int kAxisSteps = 32768;  ///< steps of a driving axis from 0 to 1
constexpr int kPointerSteps = 64;  ///< steps of a canvas pixel
constexpr int kFormat = 1;
/// Larger than any recorded run (hours of input take a few MiB): a bigger file is refused
/// before it is read.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
/// The longest raw frame time a recording may hold (the window hands at most a quarter of it).
constexpr TimeUnits kMaxFrameTime = kUnitsPerSecond;
/// The most frames a recording may hold: more than six days of play at 120 frames a second.
constexpr std::uint64_t kMaxFrames = std::uint64_t{1} << 26;

/// A pointer event as delivered: kind 0 down, 1 move, 2 up; position in 1/64 canvas pixel.
struct Pointer {
  std::uint8_t kind = 0;
  std::int64_t id = 0;
  std::int32_t x = 0, y = 0;
  bool operator==(const Pointer&) const = default;
};

/// A player's answer to a full-screen ad: a video ended with `outcome`, or an interstitial
/// closed (`video` false).
struct Answer {
  bool video = false;
  std::uint8_t outcome = 0;
  bool operator==(const Answer&) const = default;
};

struct Frame {
  TimeUnits raw = 50'000;                              ///< the tick's raw frame time
  std::int32_t throttle = 0, steering = 0, brake = 0;  ///< in 1/32768
  std::int32_t lookX = 0, lookY = 0;                   ///< the camera stick, in 1/32768
  std::int32_t zoom = 0;                               ///< wheel steps, in 1/64
  /// The machine panel's axes: the arm keys of each slot, then the free sticks (left y,
  /// right x, right y), in 1/32768.
  std::array<std::int32_t, 7> arms{};
  bool back = false, pause = false, view = false, focusLost = false;
  bool drill = false, bucket = false;  ///< the drill held, the bucket pressed
  std::vector<Pointer> pointers;
  std::vector<Answer> answers;  ///< given before this tick
  bool operator==(const Frame&) const = default;
};

/// A frame and how many times in a row it comes.
struct FrameRun {
  Frame frame;
  std::uint64_t count = 1;
  bool operator==(const FrameRun&) const = default;
};

/// Adds `count` frames `f` to `runs`: to its last run when that is the same frame.
void append(std::vector<FrameRun>& runs, const Frame& f, std::uint64_t count = 1);
/// The frames of `runs`, counted.
std::uint64_t frameCount(const std::vector<FrameRun>& runs);

struct Recording {
  nlohmann::json header = nlohmann::json::object();
  /// The frames in order, each run of the same frame one entry (as append() makes them).
  std::vector<FrameRun> runs;
};

/// The whole file (header's "frames", "body" filled in).
std::string encode(Recording recording);
/// Reads a file's bytes; on a damaged file returns nullopt and one line in `error` (which
/// says truncated, changed, or not a replay).
std::optional<Recording> decode(std::string_view bytes, std::string& error);

/// Quantizes: the value the game is handed for a recorded axis or pointer coordinate.
std::int32_t axisSteps(float v);
float axisValue(std::int32_t steps);
std::int32_t pointerSteps(float v);
float pointerValue(std::int32_t steps);

}  // namespace quarry::replay
