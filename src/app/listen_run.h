// SPDX-License-Identifier: MIT
#pragma once
// --listen FILE: the run's sound, as the window's mixer makes it, into a WAV file (no
// device), with a spectrogram beside it and the figures that tell whether the machines are
// heard: the share of 100 ms blocks above -50 dBFS while a machine is driven or works, the
// peak, the samples at full scale, how the engine's pitch follows speed and throttle, and
// when each sound first sounded and how loud.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarry {
class World;
}

namespace quarry::app {

/// What was heard, worked out from the mixed samples and the notes taken per tick.
struct ListenFigures {
  double seconds = 0;
  int workBlocks = 0;          ///< 100 ms blocks in which a machine was driven or worked
  int workBlocksHeard = 0;     ///< those above -50 dBFS
  double peak = 0;             ///< of |sample|, 0..1
  std::int64_t fullScale = 0;  ///< samples at full scale (16-bit +-32767)
  /// Pearson's r while driven with the arm at rest (arm work adds load of its own).
  double pitchVsSpeed = 0, pitchVsThrottle = 0;
  double pitchVsBoth = 0;  ///< the multiple correlation of pitch on speed and throttle
  int drivenTicks = 0;
  double drillDb = -200;  ///< RMS while the drill (or blade) ran, dBFS
};

/// Pearson's correlation of two series (0 when either is constant).
double correlation(const std::vector<double>& a, const std::vector<double>& b);
/// The multiple correlation R of `y` on two predictors (least squares).
double multipleCorrelation(const std::vector<double>& y, const std::vector<double>& a,
                           const std::vector<double>& b);
/// RMS of stereo frames [from, to), dBFS (-200 for silence).
double blockDb(const std::vector<float>& stereo, std::size_t from, std::size_t to);
/// A WAV file's bytes: 16-bit PCM, stereo, at the mixer's rate.
std::vector<std::uint8_t> wavBytes(const std::vector<float>& stereo);

class Listening {
 public:
  explicit Listening(World& world);
  ~Listening();
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  /// After each tick: mixes the tick's samples and notes what the machines did.
  void afterTick();
  ListenFigures figures() const;
  /// Writes FILE (WAV), FILE.png (spectrogram) and FILE.events.txt, and prints the figures
  /// and the table of sounds to `out`; false (and `error` says why) when a file fails.
  bool finish(const std::filesystem::path& wav, std::ostream& out, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarry::app
