// SPDX-License-Identifier: MIT
#include "frontend/synth.h"

#include "frontend/synth_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace quarry::frontend {

namespace {

using namespace kit;

void engine(std::vector<float>& s, double len) {
  // A low, slightly rough hum: a few harmonics of ~70 Hz with a slow wobble.
  const double f = loopHz(70.0, len), wob = loopHz(3.0, len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double w = 1.0 + 0.15 * std::sin(kTau * wob * t);
    // The harmonics are whole multiples of f, so they also finish whole cycles at the end of the
    // buffer; the fixed phase offsets don't change that.
    double v = 0.55 * std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2 * f * t + 0.3) +
               0.12 * std::sin(kTau * 3 * f * t + 1.1) + 0.06 * std::sin(kTau * 5 * f * t);
    s[i] = static_cast<float>(0.45 * w * v);
  }
}

void debris(std::vector<float>& s, double len) {
  // Falling rubble: low-passed noise bursts that decay.
  Noise n;
  float lp = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    lp += 0.08f * (n.next() - lp);
    const double knocks = 0.5 + 0.5 * std::fabs(std::sin(kTau * 9.0 * t));
    // The decay is scaled by the length, so the sound falls to about 2% (e^-4) by its end whether
    // it is short or long.
    const double decay = std::exp(-4.0 * t / std::max(0.05, len));
    s[i] = static_cast<float>(1.8 * lp * knocks * decay) * envelope(t, len, 0.004, 0.02);
  }
}

void click(std::vector<float>& s, double len) {
  // One typewriter key: a sharp tick and a little body.
  Noise n;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // The noise fades to a third in about 1 ms, the 1800 Hz body below in about 6 ms, so the tick
    // comes first.
    const double tick = n.next() * std::exp(-t * 900.0);
    const double body = std::sin(kTau * 1800.0 * t) * std::exp(-t * 160.0);
    s[i] = static_cast<float>(0.6 * tick + 0.3 * body) * envelope(t, len, 0.0005, 0.005);
  }
}

// Adds the notes to what the buffer holds, so it must start zeroed. Four notes span six note
// lengths because the last takes three, which is why the callers cap noteLen at len / 6.
void notes(std::vector<float>& s, const std::vector<int>& seq, double noteLen, double gain) {
  for (std::size_t k = 0; k < seq.size(); ++k) {
    const double start = noteLen * static_cast<double>(k);
    const double f = noteHz(seq[k]);
    const double last = k + 1 == seq.size() ? 3.0 : 1.0;  // the last note rings on
    // The start is truncated to a whole sample, so the first t can be slightly negative;
    // envelope() returns 0 there.
    for (std::size_t i = static_cast<std::size_t>(start * kSampleRate); i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kSampleRate - start;
      const double l = noteLen * last;
      if (t >= l) break;
      const double v = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t);
      s[i] += static_cast<float>(gain * v * std::exp(-t * 3.0)) * envelope(t, l, 0.005, 0.05);
    }
  }
}

void complete(std::vector<float>& s, double len) {
  notes(s, {3, 7, 10, 15}, std::min(0.16, len / 6.0), 0.35);  // C major, rising
}

void fail(std::vector<float>& s, double len) {
  notes(s, {2, 1, 0, -3}, std::min(0.22, len / 6.0), 0.35);  // falling, minor
}

void menu(std::vector<float>& s, double len) {
  // A short cheerful loop: a bass line and a plucked melody over four bars.
  static const int melody[16] = {3, 7, 10, 7, 5, 8, 12, 8, 3, 7, 10, 15, 12, 10, 7, 5};
  static const int bass[4] = {-21, -16, -18, -14};
  const double step = len / 16.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // The cap keeps the index inside melody should t / step round up to 16.
    const int k = std::min(15, static_cast<int>(t / step));
    const double tn = t - k * step;
    const double fm = noteHz(melody[k]), fb = noteHz(bass[k / 4]);
    const double pluck =
        std::sin(kTau * fm * tn) * std::exp(-tn * 6.0) * envelope(tn, step, 0.004, 0.01);
    // Each bass note is held for four melody steps. With len 8, step is 0.5: at t = 3.2, k is 6,
    // tn is 0.2, the bass index is 1 and tb is 1.2. Both envelopes reach zero at note ends, so the
    // loop joins without loopHz().
    const double tb = t - (k / 4) * 4 * step;
    const double b = std::sin(kTau * fb * tb) * envelope(tb, 4 * step, 0.01, 0.03);
    s[i] = static_cast<float>(0.25 * pluck + 0.22 * b);
  }
}

void beep(std::vector<float>& s, double len) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    s[i] = static_cast<float>(0.2 * std::sin(kTau * 660.0 * t)) * envelope(t, len, 0.005, 0.05);
  }
}

const std::map<std::string, Recipe>& recipes() {
  static const std::map<std::string, Recipe> table = [] {
    std::map<std::string, Recipe> t = {
        {"engine", engine},     {"debris", debris}, {"click", click}, {"typing", click},
        {"complete", complete}, {"fail", fail},     {"menu", menu},   {"music", menu},
        {"menu_music", menu},   {"beep", beep},
    };
    for (const auto* list : {&machineRecipes(), &worldRecipes()})
      for (const Named& r : *list) t.emplace(r.name, r.recipe);
    return t;
  }();
  return table;
}

}  // namespace

std::vector<float> synthesize(const std::string& recipe, float seconds, bool* known) {
  // Zero or negative durations become one sample long, which also keeps the recipes' divisions by
  // len or step away from zero.
  const double len = std::max(1.0 / kSampleRate, static_cast<double>(seconds));
  std::vector<float> s(
      std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(len * kSampleRate))));
  const auto& table = recipes();
  const auto it = table.find(recipe);
  if (known) *known = it != table.end();
  (it != table.end() ? it->second : Recipe(beep))(s, len);
  // Recipes may overshoot, as the amplified noise in debris() can, so the promised range is
  // enforced here for all of them.
  for (float& v : s) v = std::clamp(v, -1.0f, 1.0f);
  return s;
}

// Copied once from the table's keys, so the names come in the map's alphabetical order.
const std::vector<std::string>& synthRecipes() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [k, v] : recipes()) n.push_back(k);
    return n;
  }();
  return names;
}

}  // namespace quarry::frontend
