// SPDX-License-Identifier: MIT
// Recipes of the places, the interface and the music bed: wind, birds, a distant site, the
// cave and its drips, the town; clicks, the countdown's warning, the completion cue; the
// bed under level 9's story.

#include "frontend/synth_kit.h"

namespace quarry::frontend::kit {

namespace {

// [SECTION] Places

void wind(std::vector<float>& s, double len) {
  const double gust = loopHz(0.25, len), flutter = loopHz(0.6, len);
  seamless(s, std::min(1.0, len / 4), [](std::vector<float>& b) {
    Noise n(201);
    LowPass air(400), air2(600);
    for (float& v : b) v = 2.0f * air2(air(n.next()));
  });
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double g =
        0.55 + 0.3 * std::sin(kTau * gust * t) + 0.15 * std::sin(kTau * flutter * t + 1);
    s[i] = static_cast<float>(g * s[i]);
  }
  // A whistle riding the gusts, itself made seamless.
  std::vector<float> w(s.size());
  seamless(w, std::min(1.0, len / 4), [](std::vector<float>& b) {
    Noise m(205);
    BandPass tone(900, 8);
    for (float& v : b) v = tone(m.next());
  });
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double g = 0.5 + 0.5 * std::sin(kTau * gust * timeOf(i));
    s[i] += static_cast<float>(0.8 * g * g) * w[i];
  }
  level(s, 0.12);
}

void birds(std::vector<float>& s, double len) {
  Noise n(211);
  double at = 0.005;
  while (at < len) {
    const double dur = n.range(0.05, 0.11), f0 = n.range(3000, 3800), f1 = n.range(3900, 5200);
    const bool up = n.next() > 0;
    double ph = 0;
    const auto from = static_cast<std::size_t>(at * kSampleRate);
    for (std::size_t i = from; i < s.size(); ++i) {
      const double t = timeOf(i) - at;
      if (t >= dur) break;
      const double x = t / dur;
      const double f =
          (up ? f0 + (f1 - f0) * x : f1 - (f1 - f0) * x) + 180 * std::sin(kTau * 40 * t);
      ph += kTau * f / kSampleRate;
      s[i] += static_cast<float>(std::sin(ph)) * envelope(t, dur, 0.008, 0.02);
    }
    at += dur + n.range(0.04, 0.2);
  }
  peakTo(s, 0.5);
}

void site(std::vector<float>& s, double len) {
  const double hum = loopHz(38, len), swell = loopHz(0.2, len);
  seamless(s, std::min(1.0, len / 4), [](std::vector<float>& b) {
    Noise n(221);
    LowPass far(150), far2(200);
    for (float& v : b) v = 3.0f * far2(far(n.next()));
  });
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double machine =
        (0.5 + 0.5 * std::sin(kTau * swell * t)) *
        (0.12 * std::sin(kTau * hum * t) + 0.06 * std::sin(2 * kTau * hum * t + 1));
    s[i] += static_cast<float>(machine);
  }
  Noise n(223);
  for (int k = 0; k < 4; ++k) {
    const double at = len * (k + n.range(0.1, 0.8)) / 4;
    addRound(s, at, 0.3, [](double t) {
      return static_cast<float>(0.12 * (std::sin(kTau * 380 * t) + 0.6 * std::sin(kTau * 610 * t)) *
                                std::exp(-t * 14));
    });
  }
  level(s, 0.1);
}

void cave(std::vector<float>& s, double len) {
  seamless(s, std::min(1.0, len / 4), [](std::vector<float>& b) {
    Noise n(231);
    LowPass deep(90), deep2(120);
    BandPass air(220, 4);
    for (float& v : b) v = 4.0f * deep2(deep(n.next())) + 0.6f * air(n.next());
  });
  level(s, 0.1);
}

void drip(std::vector<float>& s, double) {
  double ph = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double f = 900 + 1000 * std::min(1.0, t / 0.03);
    ph += kTau * f / kSampleRate;
    s[i] = static_cast<float>(std::sin(ph) * std::exp(-t * 25));
  }
  edges(s, 0.001, 0.05);
  peakTo(s, 0.5);
}

void town(std::vector<float>& s, double len) {
  const double swell = loopHz(0.15, len);
  seamless(s, std::min(1.0, len / 4), [](std::vector<float>& b) {
    Noise n(241);
    LowPass roar(500);
    BandPass murmur(600, 1.0);
    LowPass wander(1.5);
    for (float& v : b)
      v = 2.0f * roar(n.next()) + (0.3f + 3.0f * std::fabs(wander(n.next()))) * murmur(n.next());
  });
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] *= static_cast<float>(0.8 + 0.2 * std::sin(kTau * swell * timeOf(i)));
  // A horn down the street now and then.
  addRound(s, 0.4 * len, 0.35, [](double t) {
    return static_cast<float>(0.06 * (std::sin(kTau * 392 * t) + std::sin(kTau * 494 * t))) *
           envelope(t, 0.35, 0.02, 0.05);
  });
  level(s, 0.1);
}

// [SECTION] Interface

void uiClick(std::vector<float>& s, double) {
  Noise n(251);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] = static_cast<float>(0.5 * std::sin(kTau * 1500 * t) * std::exp(-t * 90) +
                              0.5 * n.next() * std::exp(-t * 1200) +
                              0.3 * std::sin(kTau * 600 * t) * std::exp(-t * 60));
  }
  edges(s, 0.0003, 0.01);
  peakTo(s, 0.5);
}

void uiGrab(std::vector<float>& s, double) {
  Noise n(253);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] = static_cast<float>(0.5 * std::sin(kTau * 900 * t) * std::exp(-t * 110) +
                              0.3 * n.next() * std::exp(-t * 1500));
  }
  edges(s, 0.0003, 0.01);
  peakTo(s, 0.4);
}

void tone(std::vector<float>& s, double len, const std::vector<double>& hz, double peak) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    double v = 0;
    for (double f : hz) v += std::sin(kTau * f * t) + 0.2 * std::sin(3 * kTau * f * t);
    s[i] = static_cast<float>(v) * envelope(t, len, 0.003, std::min(0.08, len / 3));
  }
  peakTo(s, peak);
}

void countdownTick(std::vector<float>& s, double len) {
  tone(s, len, {988}, 0.55);
}

void countdownLast(std::vector<float>& s, double len) {
  tone(s, len, {1319, 1976}, 0.6);
}

void cue(std::vector<float>& s, double) {
  // Two bell strokes a major third apart.
  for (const auto& [at, f] : {std::pair{0.0, 1318.5}, std::pair{0.12, 1661.2}}) {
    const auto from = static_cast<std::size_t>(at * kSampleRate);
    for (std::size_t i = from; i < s.size(); ++i) {
      const double t = timeOf(i) - at;
      s[i] += static_cast<float>((std::sin(kTau * f * t) + 0.4 * std::sin(kTau * 2.76 * f * t) +
                                  0.15 * std::sin(kTau * 5.4 * f * t)) *
                                 std::exp(-t * 5));
    }
  }
  edges(s, 0.002, 0.1);
  peakTo(s, 0.55);
}

// [SECTION] Music

void storyBed(std::vector<float>& s, double len) {
  // A calm bed under the story of level 9: A minor, F, C, G; pads with a slow bloom and a
  // soft arpeggio over them.
  static const std::vector<std::vector<int>> chords = {
      {-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}};
  const double span = len / static_cast<double>(chords.size());
  for (std::size_t c = 0; c < chords.size(); ++c) {
    const double at = span * static_cast<double>(c);
    const double pad = std::min(len - at, span + 1.0);
    std::vector<int> notes = chords[c];
    notes.push_back(chords[c][0] - 12);  // the bass
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const double f = noteHz(notes[k]);
      const double w = k + 1 == notes.size() ? 0.5 : 0.3;
      const auto from = static_cast<std::size_t>(at * kSampleRate);
      Phasor p1(f), p2(2.003 * f), p3(3.01 * f);
      for (std::size_t i = from; i < s.size(); ++i) {
        const double t = timeOf(i) - at;
        if (t >= pad) break;
        const double v = p1.next() + 0.35 * p2.next() + 0.12 * p3.next();
        s[i] += static_cast<float>(w * v) * envelope(t, pad, 0.9, 1.1);
      }
    }
    // Plucks up the chord, an octave above it.
    const double step = span / 8.0;
    for (int p = 0; p < 8; ++p) {
      const double f = noteHz(chords[c][static_cast<std::size_t>(p % 3)] + 12 + (p >= 4 ? 12 : 0));
      const double t0 = at + step * p;
      const auto from = static_cast<std::size_t>(t0 * kSampleRate);
      Phasor tone(f);
      double fade = 0.18;
      const double decay = std::exp(-4.0 / kSampleRate);
      for (std::size_t i = from; i < s.size(); ++i) {
        const double t = timeOf(i) - t0;
        if (t >= 1.2) break;
        s[i] += static_cast<float>(fade * tone.next()) * envelope(t, 1.2, 0.004, 0.1);
        fade *= decay;
      }
    }
  }
  edges(s, std::min(1.5, len / 4), std::min(2.0, len / 4));
  level(s, 0.12);
}

}  // namespace

const std::vector<Named>& worldRecipes() {
  static const std::vector<Named> table = {
      {"wind", wind},
      {"birds", birds},
      {"site", site},
      {"cave", cave},
      {"drip", drip},
      {"town", town},
      {"ui_click", uiClick},
      {"ui_grab", uiGrab},
      {"countdown_tick", countdownTick},
      {"countdown_last", countdownLast},
      {"cue", cue},
      {"narration", storyBed},
  };
  return table;
}

}  // namespace quarry::frontend::kit
