// SPDX-License-Identifier: MIT
#include "app/listen_run.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>

#include "level/game_controller.h"
#include "runtime/audio/audio_state.h"
#include "runtime/audio/sound_sources.h"
#include "runtime/core/handles.h"
#include "runtime/core/world.h"
#include "tasks/drilling.h"

#ifdef QUARRY_HAS_FRONTEND
#include "frontend/mixer.h"
#include "frontend/png_writer.h"
#include "frontend/synth.h"
#endif

namespace quarry::app {

// [SECTION] Figures

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n < 2) return 0.0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

double multipleCorrelation(const std::vector<double>& y, const std::vector<double>& a,
                           const std::vector<double>& b) {
  const double ry1 = correlation(y, a), ry2 = correlation(y, b), r12 = correlation(a, b);
  const double d = 1.0 - r12 * r12;
  if (d < 1e-9) return std::max(std::fabs(ry1), std::fabs(ry2));
  const double r2 = (ry1 * ry1 + ry2 * ry2 - 2 * ry1 * ry2 * r12) / d;
  return std::sqrt(std::clamp(r2, 0.0, 1.0));
}

double blockDb(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  if (to <= from) return -200.0;
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  const double ms = sum / static_cast<double>(2 * (to - from));
  return ms > 0 ? 10.0 * std::log10(ms) : -200.0;
}

std::vector<std::uint8_t> wavBytes(const std::vector<float>& stereo) {
  constexpr std::uint32_t rate = 44100;
  const auto data = static_cast<std::uint32_t>(stereo.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  tag("data");
  u32(data);
  for (float x : stereo) {
    const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

#ifdef QUARRY_HAS_FRONTEND

namespace {

constexpr std::size_t kBlock = 4410;  // 100 ms of frames

/// In place, radix 2 (`a.size()` a power of two).
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2.0 * 3.141592653589793 / static_cast<double>(len);
    const std::complex<double> w(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wn(1.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wn *= w;
      }
    }
  }
}

/// Black, blue, purple, orange, yellow, white over 0..1.
void heat(double x, std::uint8_t* rgb) {
  static const double stops[][3] = {{0, 0, 0},      {20, 30, 110},  {120, 40, 150},
                                    {230, 110, 30}, {250, 220, 60}, {255, 255, 255}};
  x = std::clamp(x, 0.0, 1.0) * 5.0;
  const int k = std::min(4, static_cast<int>(x));
  const double f = x - k;
  for (int c = 0; c < 3; ++c)
    rgb[c] = static_cast<std::uint8_t>(stops[k][c] + (stops[k + 1][c] - stops[k][c]) * f);
}

}  // namespace

struct Listening::Impl {
  explicit Impl(World& w) : world(w) {}
  World& world;
  frontend::ClipBank bank;
  frontend::Mixer mixer;
  std::vector<float> stereo;
  double owed = 0;
  struct Note {
    bool working = false;
    bool driven = false;
    bool drilling = false;
    bool arms = false;  ///< the arm or the tool works (the engine takes it as load)
    double pitch = 0, speed = 0, throttle = 0;
    std::uint64_t machine = 0;  ///< the machine in use (its object's creation number)
  };
  std::vector<Note> notes;           // one a tick
  std::vector<std::size_t> tickEnd;  // frames mixed by the end of each tick
  struct Event {
    double at;
    std::string sound, source;
    double loudest = -200;
  };
  std::vector<Event> events;
  std::map<std::uint64_t, std::size_t> eventOf;
  std::map<const AudioClip*, double> clipDb;

  double dbOf(const AudioClip& clip) {
    auto it = clipDb.find(&clip);
    if (it != clipDb.end()) return it->second;
    const frontend::Samples s = bank.samplesFor(clip);
    double sum = 0;
    for (std::int16_t v : *s)
      sum += static_cast<double>(v) * v * frontend::kSampleUnit * frontend::kSampleUnit;
    const double db = sum > 0 ? 10 * std::log10(sum / static_cast<double>(s->size())) : -200;
    return clipDb[&clip] = db;
  }

  Note note() const {
    Note n;
    if (world.held() || world.timeScale() <= 0.0f) return n;
    GameController* gc = GameController::instance.get();
    if (!gc) return n;
    const SceneObject& machine = gc->object();
    n.machine = machine.creationNumber();
    const auto* v = machine.getComponent<VehicleController>();
    if (!v || !v->isActiveAndEnabled()) return n;
    n.speed = std::fabs(v->speed()) / std::max(1.0f, v->topSpeed);
    n.throttle = std::fabs(v->lastInput().throttle);
    n.driven = n.throttle > 0.05 || std::fabs(v->speed()) > 0.5f;
    const auto* h = machine.getComponent<HydraulicSound>();
    n.drilling = Drilling::isDrilling;
    n.arms = n.drilling || (h && h->activity() > 0.05f);
    n.working = n.driven || n.arms;
    if (const auto* m = machine.getComponent<MachineSound>()) n.pitch = m->enginePitch();
    return n;
  }
};

Listening::Listening(World& world) : impl_(std::make_unique<Impl>(world)) {}
Listening::~Listening() = default;

void Listening::afterTick() {
  Impl& m = *impl_;
  const AudioState& audio = m.world.audio();
  const frontend::ListenerPose listener = frontend::listenerOf(m.world);
  frontend::MixLevels levels;  // the player's volumes at their defaults, 100 %
  levels.listener = audio.listenerVolume();
  levels.soundSwitch = audio.soundSwitch();
  const auto voices = m.bank.voicesOf(audio, listener, levels);
  m.mixer.setVoices(voices);
  m.mixer.setEcho(audio.echo());
  m.mixer.setHeld(m.world.held());
  m.owed += static_cast<double>(m.world.unscaledDeltaTime()) * frontend::kSampleRate;
  const int n = static_cast<int>(m.owed);
  m.owed -= n;
  const std::size_t at = m.stereo.size();
  m.stereo.resize(at + 2 * static_cast<std::size_t>(n));
  m.mixer.mix(m.stereo.data() + at, n);
  m.notes.push_back(m.note());
  m.tickEnd.push_back(m.stereo.size() / 2);
  // Each voice's first moment and how loud it got.
  const double now = static_cast<double>(at / 2) / frontend::kSampleRate;
  for (const AudioState::Voice& v : audio.voices()) {
    if (!v.clip) continue;
    auto it = m.eventOf.find(v.id);
    if (it == m.eventOf.end()) {
      const auto* owner = static_cast<Component*>(handles::resolve(v.source));
      it = m.eventOf.emplace(v.id, m.events.size()).first;
      m.events.push_back({now, v.clip->name, owner ? owner->object().name() : "?"});
    }
    for (const frontend::MixVoice& mv : voices)
      if (mv.id == v.id) {
        const double g = std::max(mv.gainLeft, mv.gainRight);
        if (g > 0) {
          const double db = m.dbOf(*v.clip) + 20 * std::log10(g);
          m.events[it->second].loudest = std::max(m.events[it->second].loudest, db);
        }
      }
  }
}

ListenFigures Listening::figures() const {
  const Impl& m = *impl_;
  ListenFigures f;
  const std::size_t frames = m.stereo.size() / 2;
  f.seconds = static_cast<double>(frames) / frontend::kSampleRate;
  for (float x : m.stereo) {
    f.peak = std::max(f.peak, static_cast<double>(std::fabs(x)));
    if (std::lround(std::fabs(x) * 32767.0f) >= 32767) ++f.fullScale;
  }
  // Per block: worked when most of its ticks did.
  std::size_t tick = 0;
  double drillSum = 0;
  std::size_t drillFrames = 0;
  for (std::size_t b = 0; b + kBlock <= frames; b += kBlock) {
    int worked = 0, all = 0, drilled = 0;
    for (; tick < m.tickEnd.size() && m.tickEnd[tick] <= b + kBlock; ++tick, ++all) {
      worked += m.notes[tick].working;
      drilled += m.notes[tick].drilling;
    }
    if (all == 0 || 2 * worked <= all) {
    } else {
      ++f.workBlocks;
      if (blockDb(m.stereo, b, b + kBlock) > -50.0) ++f.workBlocksHeard;
    }
    if (all > 0 && drilled == all) {
      const double db = blockDb(m.stereo, b, b + kBlock);
      drillSum += std::pow(10.0, db / 10.0) * kBlock;
      drillFrames += kBlock;
    }
  }
  if (drillFrames) f.drillDb = 10 * std::log10(drillSum / static_cast<double>(drillFrames));
  // Each machine's engine against its own drive (their pitches and speeds differ), then
  // weighed by the frames each was driven.
  struct Series {
    std::vector<double> pitch, speed, throttle;
  };
  std::map<std::uint64_t, Series> byMachine;
  for (const auto& n : m.notes)
    if (n.driven && !n.arms && n.pitch > 0) {
      Series& s = byMachine[n.machine];
      s.pitch.push_back(n.pitch);
      s.speed.push_back(n.speed);
      s.throttle.push_back(n.throttle);
    }
  for (const auto& [machine, s] : byMachine) {
    const auto w = static_cast<double>(s.pitch.size());
    f.drivenTicks += static_cast<int>(s.pitch.size());
    f.pitchVsSpeed += w * correlation(s.pitch, s.speed);
    f.pitchVsThrottle += w * correlation(s.pitch, s.throttle);
    f.pitchVsBoth += w * multipleCorrelation(s.pitch, s.speed, s.throttle);
  }
  if (f.drivenTicks > 0)
    for (double* r : {&f.pitchVsSpeed, &f.pitchVsThrottle, &f.pitchVsBoth}) *r /= f.drivenTicks;
  return f;
}

namespace {

bool writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + p.string();
    return false;
  }
  return true;
}

/// Time across (a column a 100 ms block, merged when the run is long), 30 Hz to 16 kHz up
/// on a log scale; a strip over it marks the blocks in which a machine worked.
std::vector<std::uint8_t> spectrogram(const std::vector<float>& stereo,
                                      const std::vector<bool>& worked, int& width, int& height) {
  constexpr std::size_t kFft = 4096;
  constexpr int kRows = 320, kStrip = 10;
  const std::size_t frames = stereo.size() / 2;
  const std::size_t blocks = std::max<std::size_t>(1, frames / kBlock);
  const std::size_t per = (blocks + 2399) / 2400;  // blocks a column
  width = static_cast<int>((blocks + per - 1) / per);
  height = kRows + kStrip;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);
  std::vector<std::complex<double>> a(kFft);
  for (int x = 0; x < width; ++x) {
    std::vector<double> power(kFft / 2, 0.0);
    for (std::size_t b = x * per; b < std::min(blocks, (x + 1) * per); ++b) {
      const std::size_t centre = b * kBlock + kBlock / 2;
      for (std::size_t i = 0; i < kFft; ++i) {
        const std::size_t k = centre + i >= kFft / 2 ? centre + i - kFft / 2 : 0;
        const double s = k < frames ? 0.5 * (stereo[2 * k] + stereo[2 * k + 1]) : 0.0;
        const double w = 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * i / (kFft - 1));
        a[i] = {s * w, 0.0};
      }
      fft(a);
      for (std::size_t i = 0; i < kFft / 2; ++i)
        power[i] += std::norm(a[i]) / static_cast<double>(per);
    }
    for (int y = 0; y < kRows; ++y) {
      const double f0 = 30.0 * std::pow(16000.0 / 30.0, static_cast<double>(y) / kRows);
      const double f1 = 30.0 * std::pow(16000.0 / 30.0, static_cast<double>(y + 1) / kRows);
      const auto i0 = static_cast<std::size_t>(f0 * kFft / 44100),
                 i1 = std::max(i0 + 1, static_cast<std::size_t>(f1 * kFft / 44100));
      double p = 0;
      for (std::size_t i = i0; i < std::min(i1, kFft / 2); ++i) p = std::max(p, power[i]);
      // Normalised so that a full-scale sine reads 0 dB.
      const double db = 10 * std::log10(p / (kFft * kFft / 16.0) + 1e-20);
      std::uint8_t* px = &rgb[(static_cast<std::size_t>(kStrip + kRows - 1 - y) * width + x) * 3];
      heat((db + 110.0) / 100.0, px);
    }
    const bool w = static_cast<std::size_t>(x) * per < worked.size() && worked[x * per];
    for (int y = 0; y < kStrip - 2; ++y) {
      std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      px[0] = w ? 242 : 40;
      px[1] = w ? 183 : 40;
      px[2] = w ? 5 : 48;
    }
  }
  return rgb;
}

}  // namespace

bool Listening::finish(const std::filesystem::path& wav, std::ostream& out, std::string& error) {
  const Impl& m = *impl_;
  if (!writeFile(wav, wavBytes(m.stereo), error)) return false;
  // The blocks a machine worked in, for the spectrogram's strip.
  std::vector<bool> worked;
  std::size_t tick = 0;
  for (std::size_t b = 0; b + kBlock <= m.stereo.size() / 2; b += kBlock) {
    int w = 0, all = 0;
    for (; tick < m.tickEnd.size() && m.tickEnd[tick] <= b + kBlock; ++tick, ++all)
      w += m.notes[tick].working;
    worked.push_back(all > 0 && 2 * w > all);
  }
  int width = 0, height = 0;
  const auto rgb = spectrogram(m.stereo, worked, width, height);
  std::filesystem::path png = wav;
  png.replace_extension(".png");
  if (!frontend::writePng(png.string(), width, height, rgb, error)) return false;
  std::filesystem::path table = wav;
  table.replace_extension(".events.txt");
  std::ostringstream events;
  events << "# seconds\tsound\tsource\tloudest dBFS\n";
  for (const auto& e : m.events)
    events << std::fixed << std::setprecision(2) << e.at << "\t" << e.sound << "\t" << e.source
           << "\t" << std::setprecision(1) << e.loudest << "\n";
  const std::string text = events.str();
  if (!writeFile(table, std::vector<std::uint8_t>(text.begin(), text.end()), error)) return false;

  const ListenFigures f = figures();
  out << std::fixed << std::setprecision(1);
  out << "listen: " << f.seconds << " s into " << wav.string() << " (spectrogram " << png.string()
      << ", sounds " << table.string() << ")\n";
  out << "  blocks above -50 dBFS while a machine is driven or works: " << f.workBlocksHeard
      << " of " << f.workBlocks << " ("
      << (f.workBlocks ? 100.0 * f.workBlocksHeard / f.workBlocks : 0.0) << " %)\n";
  out << "  peak " << std::setprecision(2) << (f.peak > 0 ? 20 * std::log10(f.peak) : -200.0)
      << " dBFS, samples at full scale: " << f.fullScale << "\n";
  out << std::setprecision(3) << "  engine pitch, over " << f.drivenTicks
      << " frames driven with the arm at rest (each machine on its own): r with speed "
      << f.pitchVsSpeed << ", with throttle " << f.pitchVsThrottle << ", R with both "
      << f.pitchVsBoth << "\n";
  if (f.drillDb > -200) out << std::setprecision(1) << "  drill RMS " << f.drillDb << " dBFS\n";
  // Each sound: how often, when first, how loud at most.
  struct Sum {
    int count = 0;
    double first = 0, loudest = -200;
  };
  std::map<std::string, Sum> sums;
  for (const auto& e : m.events) {
    Sum& s = sums[e.sound];
    if (s.count++ == 0) s.first = e.at;
    s.loudest = std::max(s.loudest, e.loudest);
  }
  out << "  sound               times  first (s)  loudest (dBFS)\n";
  for (const auto& [name, s] : sums)
    out << "  " << std::left << std::setw(20) << name << std::right << std::setw(5) << s.count
        << std::setw(11) << std::setprecision(1) << s.first << std::setw(16) << s.loudest << "\n";
  return true;
}

#else

struct Listening::Impl {};
Listening::Listening(World&) {}
Listening::~Listening() = default;
void Listening::afterTick() {}
ListenFigures Listening::figures() const {
  return {};
}
bool Listening::finish(const std::filesystem::path&, std::ostream&, std::string& error) {
  error = "--listen needs the build with the window's sound (QUARRY_FRONTEND)";
  return false;
}

#endif

}  // namespace quarry::app
