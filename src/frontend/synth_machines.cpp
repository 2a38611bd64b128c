// SPDX-License-Identifier: MIT
// Recipes of the machines and their work: an engine per kind of machine, gear changes, the
// reverse beeper, tyres and tracks, knocks and dents, hydraulics, the drill and the blade,
// scraping, stones and lumps, material pouring in and sliding out.

#include "frontend/synth_kit.h"

namespace quarry::frontend::kit {

namespace {

// [SECTION] Engines

/// A diesel (or petrol) engine: a pulse for every firing, shaped by two resonances of the
/// block and the exhaust, cylinders a little unlike each other, a crank rumble under it and
/// a turbo's whistle over it. The clip is one loop at middle revs; its rate makes the revs.
struct Engine {
  double firing;  ///< Hz, firings a second in the clip
  int cylinders;
  double body, bark;  ///< Hz of the two resonances
  double decay;       ///< 1/s of a firing's ring
  double rumble;      ///< weight of the crank's own note
  double rough;       ///< how unlike the cylinders are (0 smooth .. 0.3 a lumpy V8)
  double turbo;       ///< weight of the whistle
  std::uint32_t seed;
};

void engine(std::vector<float>& s, double len, const Engine& e) {
  const int cyl = std::max(1, e.cylinders);
  const int firings = std::max(cyl, static_cast<int>(std::lround(e.firing * len / cyl)) * cyl);
  const double f = firings / len;
  Noise n(e.seed);
  std::vector<double> amp(static_cast<std::size_t>(cyl)), late(static_cast<std::size_t>(cyl));
  for (int c = 0; c < cyl; ++c) {
    amp[static_cast<std::size_t>(c)] = 1.0 + e.rough * n.range(-1.0, 1.0);
    late[static_cast<std::size_t>(c)] = e.rough * 0.25 / f * n.range(-1.0, 1.0);
  }
  const double ring = std::min(0.12, 5.0 / f);
  for (int k = 0; k < firings; ++k) {
    const auto c = static_cast<std::size_t>(k % cyl);
    double at = k / f + late[c];
    if (at < 0) at += len;
    const double a = amp[c] * (1.0 + 0.06 * n.range(-1.0, 1.0));
    Noise grit(e.seed * 7919u + static_cast<std::uint32_t>(k));
    addRound(s, at, ring, [&](double t) {
      const double body = 0.6 * std::sin(kTau * e.body * t) * std::exp(-t * e.decay);
      const double bark = 0.35 * std::sin(kTau * e.bark * t + 0.7) * std::exp(-t * e.decay * 1.7);
      const double knock = 0.25 * grit.next() * std::exp(-t * 90.0);
      return static_cast<float>(a * (body + bark + knock));
    });
  }
  const double whistle = loopHz(2600.0, len), wobble = loopHz(4.0, len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double crank = 0.3 * std::sin(kTau * f * t) + 0.18 * std::sin(kTau * f / 2 * t + 0.4);
    const double turbo = 0.035 * std::sin(kTau * whistle * t + 2.0 * std::sin(kTau * wobble * t));
    s[i] += static_cast<float>(e.rumble * crank + e.turbo * turbo);
  }
  level(s, 0.2);
}

void truckEngine(std::vector<float>& s, double len) {
  engine(s, len, {52, 4, 180, 430, 55, 1.0, 0.12, 1.0, 1});
}
void transporterEngine(std::vector<float>& s, double len) {
  engine(s, len, {42, 6, 105, 290, 38, 1.3, 0.08, 0.7, 2});
}
void excavatorEngine(std::vector<float>& s, double len) {
  engine(s, len, {46, 4, 150, 520, 70, 0.9, 0.2, 0.25, 3});
}
void loaderEngine(std::vector<float>& s, double len) {
  engine(s, len, {48, 6, 135, 380, 50, 1.1, 0.1, 0.8, 4});
}
void dumperEngine(std::vector<float>& s, double len) {
  engine(s, len, {40, 8, 92, 250, 34, 1.5, 0.25, 0.35, 5});
}
void carEngine(std::vector<float>& s, double len) {
  engine(s, len, {70, 4, 260, 720, 95, 0.6, 0.05, 0.0, 6});
}

// [SECTION] Drive train and running gear

void gearShift(std::vector<float>& s, double) {
  Noise n(21);
  BandPass air(3200, 0.8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double clunk = 0.8 * std::sin(kTau * 70 * t) * std::exp(-t * 30);
    const double click =
        0.3 * (std::sin(kTau * 1800 * t) + std::sin(kTau * 2950 * t)) * std::exp(-t * 80);
    const double hiss = t > 0.05 ? 0.5 * air(n.next()) * std::exp(-(t - 0.05) * 9) : 0.0;
    s[i] = static_cast<float>(clunk + click + hiss);
  }
  edges(s, 0.001, 0.05);
  peakTo(s, 0.6);
}

void reverseBeep(std::vector<float>& s, double len) {
  const double f = loopHz(1050, len);
  const double on = len / 2;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double v = std::sin(kTau * f * t) + 0.3 * std::sin(3 * kTau * f * t);
    s[i] = static_cast<float>(v) * envelope(t, on, 0.004, 0.006);
  }
  peakTo(s, 0.5);
}

void gravel(std::vector<float>& s, double) {
  seamless(s, 0.4, [](std::vector<float>& b) {
    Noise n(31);
    BandPass crunch(1500, 0.8), crackle(3800, 1.2);
    LowPass rumble(220);
    for (float& v : b) {
      const float r = n.next();
      const float hit =
          std::fabs(r) > 0.985f ? n.next() * (0.3f + 0.7f * std::fabs(n.next())) : 0.0f;
      v = 1.5f * crunch(hit * 4) + 0.5f * crackle(hit * 3) + 0.6f * rumble(n.next());
    }
  });
  level(s, 0.18);
}

void asphalt(std::vector<float>& s, double len) {
  const double hum = loopHz(210, len);
  seamless(s, 0.4, [](std::vector<float>& b) {
    Noise n(37);
    LowPass a(700), c(900);
    BandPass hiss(5000, 0.7);
    for (float& v : b) v = c(a(n.next())) * 3.0f + 0.08f * hiss(n.next());
  });
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] += static_cast<float>(0.015 * std::sin(kTau * hum * timeOf(i)));
  level(s, 0.15);
}

void trackClank(std::vector<float>& s, double len) {
  seamless(s, 0.3, [](std::vector<float>& b) {
    Noise n(41);
    LowPass bed(300);
    for (float& v : b) v = 0.4f * bed(n.next());
  });
  const int clanks = std::max(1, static_cast<int>(std::lround(8 * len)));
  Noise n(43);
  for (int k = 0; k < clanks; ++k) {
    const double a = 0.7 + 0.3 * n.range(0, 1), tone = n.range(0.95, 1.05);
    addRound(s, (k + 0.1 * n.range(-1, 1)) * len / clanks + len, 0.14, [=](double t) {
      const double metal = std::sin(kTau * 650 * tone * t) * std::exp(-t * 45) +
                           0.7 * std::sin(kTau * 1040 * tone * t) * std::exp(-t * 55) +
                           0.5 * std::sin(kTau * 1590 * tone * t) * std::exp(-t * 65) +
                           0.3 * std::sin(kTau * 2300 * tone * t) * std::exp(-t * 80);
      const double thunk = 1.2 * std::sin(kTau * 85 * t) * std::exp(-t * 25);
      return static_cast<float>(a * (0.35 * metal + thunk));
    });
  }
  level(s, 0.2);
}

// [SECTION] Knocks

void impact(std::vector<float>& s, double) {
  Noise n(51);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double low = std::sin(kTau * 60 * t) * std::exp(-t * 14) +
                       0.6 * std::sin(kTau * 110 * t) * std::exp(-t * 20);
    const double metal = 0.3 * std::sin(kTau * 430 * t) * std::exp(-t * 12) +
                         0.22 * std::sin(kTau * 870 * t) * std::exp(-t * 18) +
                         0.15 * std::sin(kTau * 1370 * t) * std::exp(-t * 25);
    s[i] = static_cast<float>(low + metal + 0.6 * n.next() * std::exp(-t * 60));
  }
  edges(s, 0.0005, 0.05);
  peakTo(s, 0.8);
}

void damage(std::vector<float>& s, double) {
  Noise n(53);
  BandPass crumple(1200, 0.7);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double bursts = t < 0.28 ? (0.6 + 0.4 * std::sin(kTau * 23 * t)) * std::exp(-t * 8) : 0.0;
    const double ring = 0.25 *
                        (std::sin(kTau * 300 * t) + 0.8 * std::sin(kTau * 520 * t + 1) +
                         0.6 * std::sin(kTau * 760 * t + 2)) *
                        std::exp(-t * 6);
    const double thud = std::sin(kTau * 50 * t) * std::exp(-t * 10);
    s[i] = static_cast<float>(2.2 * crumple(n.next()) * bursts + ring + thud);
  }
  edges(s, 0.0005, 0.1);
  peakTo(s, 0.85);
}

// [SECTION] Hydraulics

void hydraulicWhine(std::vector<float>& s, double len) {
  const double f = loopHz(420, len), fm = loopHz(7, len);
  seamless(s, 0.3, [](std::vector<float>& b) {
    Noise n(61);
    BandPass flow(2500, 0.5);
    for (float& v : b) v = 0.5f * flow(n.next());
  });
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double ph = kTau * f * t + 0.8 * std::sin(kTau * fm * t);
    s[i] +=
        static_cast<float>(0.5 * std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.12 * std::sin(3 * ph));
  }
  level(s, 0.15);
}

void hydraulicStrain(std::vector<float>& s, double len) {
  Noise n(63);
  BandPass hiss(4200, 1.0);
  double ph = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double f = 560 - 40 * std::min(1.0, t / std::max(0.1, len));
    ph += kTau * f / kSampleRate;
    const double wob = 0.75 + 0.25 * std::sin(kTau * 12 * t);
    s[i] = static_cast<float>(
        wob * (0.5 * std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.15 * std::sin(3 * ph)) +
        0.9 * hiss(n.next()));
  }
  edges(s, 0.02, std::min(0.25, len / 3));
  peakTo(s, 0.6);
}

// [SECTION] The drill and the blade

void drillHammer(std::vector<float>& s, double len) {
  Noise n(71);
  BandPass rattle(900, 0.9);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * rattle(n.next());
  const int blows = std::max(1, static_cast<int>(len * 22));
  for (int k = 0; k < blows; ++k) {
    Noise grit(73u + static_cast<std::uint32_t>(k));
    addRound(s, k / 22.0, std::min(len, 0.04), [&](double t) {
      return static_cast<float>(0.6 * grit.next() * std::exp(-t * 400) +
                                0.3 * std::sin(kTau * 2300 * t) * std::exp(-t * 120) +
                                0.5 * std::sin(kTau * 160 * t) * std::exp(-t * 60));
    });
  }
  // Copies follow each other with their last 50 ms over the next one's first: faded edges.
  edges(s, std::min(0.04, len / 4), std::min(0.05, len / 4));
  peakTo(s, 0.7);
}

void drillMotor(std::vector<float>& s, double len) {
  const double f = loopHz(230, len), beat = loopHz(3, len);
  seamless(s, 0.2, [](std::vector<float>& b) {
    Noise n(75);
    LowPass bearing(1200);
    for (float& v : b) v = 0.3f * bearing(n.next());
  });
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    double saw = 0;
    for (int h = 1; h <= 8; ++h) saw += std::sin(kTau * f * h * t) / h;
    s[i] += static_cast<float>(0.3 * saw * (0.85 + 0.15 * std::sin(kTau * beat * t)));
  }
  level(s, 0.14);
}

/// Grinding: noise through a band, its loudness wandering, with crunches in it.
void grindingIn(std::vector<float>& s, double centre, double q, std::uint32_t seed) {
  seamless(s, 0.3, [=](std::vector<float>& b) {
    Noise n(seed);
    BandPass band(centre, q), grit(centre * 0.6, 0.8);
    LowPass wander(6);
    for (float& v : b) {
      const float m = 0.6f + 3.0f * std::fabs(wander(n.next()));
      const float crunch = std::fabs(n.next()) > 0.99f ? 3.0f * n.next() : 0.0f;
      v = m * band(n.next()) + 0.7f * grit(crunch);
    }
  });
  level(s, 0.2);
}

void drillGrind(std::vector<float>& s, double) {
  grindingIn(s, 1400, 0.6, 77);
}

void blade(std::vector<float>& s, double len) {
  Noise n(81);
  BandPass screech(3200, 3.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double teeth = 0.6 + 0.4 * std::sin(kTau * 55 * t);
    const double tone = 0.25 * std::sin(kTau * 1650 * t) + 0.12 * std::sin(kTau * 3300 * t + 0.5);
    s[i] = static_cast<float>(teeth * (2.0 * screech(n.next()) + tone));
  }
  edges(s, std::min(0.04, len / 4), std::min(0.05, len / 4));
  peakTo(s, 0.6);
}

void sawGrind(std::vector<float>& s, double) {
  grindingIn(s, 2600, 1.5, 83);
}

// [SECTION] Buckets, stones and material

void scrape(std::vector<float>& s, double len) {
  const double squeal = loopHz(1750, len);
  seamless(s, 0.3, [](std::vector<float>& b) {
    Noise n(91);
    BandPass metal(1100, 1.2);
    LowPass rumble(160);
    for (float& v : b) {
      const float hit = std::fabs(n.next()) > 0.996f ? 4.0f * n.next() : 0.0f;
      v = metal(hit + 0.3f * n.next()) + 0.5f * rumble(n.next());
    }
  });
  Noise n(93);
  LowPass wobble(3);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] += static_cast<float>(0.08 * std::sin(kTau * squeal * timeOf(i))) *
            (0.5f + 2.0f * std::fabs(wobble(n.next())));
  level(s, 0.18);
}

void stoneThud(std::vector<float>& s, double) {
  Noise n(95);
  LowPass body(800);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] = static_cast<float>(0.9 * std::sin(kTau * 55 * t) * std::exp(-t * 12) +
                              0.5 * std::sin(kTau * 95 * t) * std::exp(-t * 18) +
                              1.2 * body(n.next()) * std::exp(-t * 30));
  }
  for (double at : {0.08, 0.15})
    addRound(s, at, 0.05,
             [&](double t) { return static_cast<float>(0.25 * n.next() * std::exp(-t * 150)); });
  edges(s, 0.0005, 0.08);
  peakTo(s, 0.85);
}

void lump(std::vector<float>& s, double) {
  Noise n(97);
  BandPass clatter(2000, 1.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double second = t > 0.05 ? std::exp(-(t - 0.05) * 70) * 0.5 : 0.0;
    s[i] = static_cast<float>(0.6 * std::sin(kTau * 140 * t) * std::exp(-t * 30) +
                              2.0 * clatter(n.next()) * (std::exp(-t * 50) + second));
  }
  edges(s, 0.0005, 0.04);
  peakTo(s, 0.7);
}

void pour(std::vector<float>& s, double) {
  seamless(s, 0.3, [](std::vector<float>& b) {
    Noise n(101);
    BandPass clatter(1800, 0.9);
    LowPass rumble(250);
    for (float& v : b) {
      const float hit = std::fabs(n.next()) > 0.97f ? n.next() * 3.0f : 0.0f;
      v = clatter(hit) + 0.8f * rumble(n.next());
    }
  });
  level(s, 0.18);
}

void slide(std::vector<float>& s, double) {
  seamless(s, 0.4, [](std::vector<float>& b) {
    Noise n(103);
    LowPass rumble(180), wander(2);
    BandPass grit(700, 0.8);
    for (float& v : b)
      v = (0.7f + 2.0f * std::fabs(wander(n.next()))) * rumble(n.next()) + 0.4f * grit(n.next());
  });
  level(s, 0.2);
}

}  // namespace

const std::vector<Named>& machineRecipes() {
  static const std::vector<Named> table = {
      {"engine_truck", truckEngine},
      {"engine_transporter", transporterEngine},
      {"engine_excavator", excavatorEngine},
      {"engine_loader", loaderEngine},
      {"engine_dumper", dumperEngine},
      {"engine_car", carEngine},
      {"gear_shift", gearShift},
      {"reverse_beep", reverseBeep},
      {"tyres_gravel", gravel},
      {"tyres_asphalt", asphalt},
      {"track_clank", trackClank},
      {"impact", impact},
      {"damage", damage},
      {"hydraulic_whine", hydraulicWhine},
      {"hydraulic_strain", hydraulicStrain},
      {"drill", drillHammer},
      {"drill_motor", drillMotor},
      {"drill_grind", drillGrind},
      {"blade", blade},
      {"saw_grind", sawGrind},
      {"scrape", scrape},
      {"stone_thud", stoneThud},
      {"lump", lump},
      {"pour", pour},
      {"slide", slide},
  };
  return table;
}

}  // namespace quarry::frontend::kit
