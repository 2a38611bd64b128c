// SPDX-License-Identifier: MIT
#pragma once
// The synthesizer's small parts, shared by its recipe files: noise, envelopes, filters,
// events laid round a loop, seamless loops of filtered noise, levels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/synth.h"

namespace quarry::frontend::kit {

inline constexpr double kTau = 6.283185307179586;

/// A small deterministic noise source (the same sound every run).
struct Noise {
  explicit Noise(std::uint32_t seed = 0x9E3779B9u) : state(seed ? seed : 1u) {}
  std::uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
  /// Uniform in [a, b).
  double range(double a, double b) { return a + (b - a) * (0.5 * (next() + 1.0f)); }
};

inline double noteHz(double semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// Attack / release envelope in seconds over a note of `len` seconds at time t.
inline float envelope(double t, double len, double attack, double release) {
  if (t < 0 || t >= len) return 0.0f;
  double e = 1.0;
  if (t < attack) e = t / attack;
  if (len - t < release) e = std::min(e, (len - t) / release);
  return static_cast<float>(e);
}

/// Frequencies that complete a whole number of cycles in `seconds`, so loops join.
inline double loopHz(double hz, double seconds) {
  if (seconds <= 0) return hz;
  return std::max(1.0, std::round(hz * seconds)) / seconds;
}

inline double timeOf(std::size_t i) {
  return static_cast<double>(i) / kSampleRate;
}

/// A sine by rotation (a multiply a sample instead of a sine): sin(2 pi f t) from t = 0.
struct Phasor {
  explicit Phasor(double hz)
      : c(std::cos(kTau * hz / kSampleRate)), s(std::sin(kTau * hz / kSampleRate)) {}
  double c, s, x = 1.0, y = 0.0;
  int n = 0;
  double next() {
    const double out = y;
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
    if (++n == 4096) {  // keep it on the unit circle
      const double r = 1.0 / std::sqrt(x * x + y * y);
      x *= r;
      y *= r;
      n = 0;
    }
    return out;
  }
};

/// One-pole low-pass: `cut` Hz.
struct LowPass {
  explicit LowPass(double cut) : a(static_cast<float>(1.0 - std::exp(-kTau * cut / kSampleRate))) {}
  float a, y = 0.0f;
  float operator()(float x) { return y += a * (x - y); }
};

/// A two-pole band-pass (resonator) around `hz` with quality `q`.
struct BandPass {
  BandPass(double hz, double q) {
    const double w = kTau * hz / kSampleRate, alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = static_cast<float>(alpha / a0);
    a1 = static_cast<float>(-2.0 * std::cos(w) / a0);
    a2 = static_cast<float>((1.0 - alpha) / a0);
  }
  float b0, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float operator()(float x) {
    const float y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

/// Adds `event(t)` (for t from 0 to `length` seconds) at `start` seconds into `s`, wrapping
/// round the end: a loop made of events joins up wherever they fall.
inline void addRound(std::vector<float>& s, double start, double length,
                     const std::function<float(double)>& event) {
  const std::size_t n = s.size();
  const auto first = static_cast<std::size_t>(std::max(0.0, start) * kSampleRate);
  const auto count = static_cast<std::size_t>(length * kSampleRate);
  for (std::size_t j = 0; j < count; ++j) s[(first + j) % n] += event(timeOf(j));
}

/// Fills `s` with a sound that need not join up (filtered noise) so that it does: made
/// `fade` seconds longer, its end laid over its start with an equal-power crossfade.
inline void seamless(std::vector<float>& s, double fade,
                     const std::function<void(std::vector<float>&)>& render) {
  const std::size_t n = s.size();
  const auto f = std::min(n / 2, static_cast<std::size_t>(fade * kSampleRate));
  std::vector<float> long_(n + f, 0.0f);
  render(long_);
  for (std::size_t i = 0; i < n; ++i) s[i] = long_[i];
  for (std::size_t i = 0; i < f; ++i) {
    const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(f);
    s[i] = static_cast<float>(long_[i] * std::sin(x * kTau / 4) +
                              long_[n + i] * std::cos(x * kTau / 4));
  }
}

/// Scales `s` so that its RMS is `rms` (never past a peak of 0.95).
inline void level(std::vector<float>& s, double rms) {
  double sum = 0, peak = 0;
  for (float v : s) {
    sum += static_cast<double>(v) * v;
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
  }
  if (sum <= 0 || peak <= 0) return;
  const double now = std::sqrt(sum / static_cast<double>(s.size()));
  const double g = std::min(rms / now, 0.95 / peak);
  for (float& v : s) v = static_cast<float>(v * g);
}

/// Scales `s` so that its peak is `peak`.
inline void peakTo(std::vector<float>& s, double peak) {
  double p = 0;
  for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
  if (p <= 0) return;
  for (float& v : s) v = static_cast<float>(v * peak / p);
}

/// Fades the first and last `seconds` (a one-shot copied back to back crossfades).
inline void edges(std::vector<float>& s, double in, double out) {
  const double len = timeOf(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) s[i] *= envelope(timeOf(i), len, in, out);
}

using Recipe = std::function<void(std::vector<float>&, double)>;
struct Named {
  const char* name;
  Recipe recipe;
};
/// The machines' and the work's recipes (synth_machines.cpp).
const std::vector<Named>& machineRecipes();
/// The world's, the interface's and the music's (synth_world.cpp).
const std::vector<Named>& worldRecipes();

}  // namespace quarry::frontend::kit
