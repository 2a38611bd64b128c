// SPDX-License-Identifier: MIT
#include "frontend/mixer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "frontend/synth.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/cameras.h"
#include "runtime/core/digest.h"
#include "runtime/core/handles.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

float MixLevels::busGain(AudioBus bus) const {
  auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  switch (bus) {
    case AudioBus::Interface:
      return unit(master) * unit(soundSwitch);
    case AudioBus::Music:
      return unit(master) * unit(listener) * unit(music);
    case AudioBus::Effects:
    default:
      return unit(master) * unit(listener) * unit(effects);
  }
}

ListenerPose listenerOf(World& world) {
  const Camera* best = activeCamera(world);
  ListenerPose pose;
  if (!best) return pose;
  const Transform& t = best->transform();
  pose.position = t.position();
  pose.right = t.rotation() * Vec3{-1.0f, 0.0f, 0.0f};
  return pose;
}

void placeVoice(const AudioState::Voice& v, const Vec3& at, const ListenerPose& listener,
                const MixLevels& levels, float& left, float& right) {
  const AudioState::Settings& s = v.settings;
  const float gain = levels.busGain(s.bus) * std::max(0.0f, s.volume);
  left = right = gain;
  if (!s.spatial || gain <= 0.0f) return;
  const Vec3 to = at - listener.position;
  const float d = glm::length(to);
  const float near = std::max(0.1f, s.minDistance), far = std::max(near + 1.0f, s.maxDistance);
  float fall = d <= near ? 1.0f : near / d;
  fall *= std::clamp((far - d) / (0.25f * far), 0.0f, 1.0f);  // gone by maxDistance
  // Equal power by the side it is on; never quite silent in either ear.
  const float side =
      d > 1e-3f ? 0.8f * std::clamp(glm::dot(to / d, listener.right), -1.0f, 1.0f) : 0.0f;
  const float angle = (side + 1.0f) * 0.25f * 3.14159265f;
  left = gain * fall * std::min(1.0f, 1.41421356f * std::cos(angle));
  right = gain * fall * std::min(1.0f, 1.41421356f * std::sin(angle));
}

void Mixer::setVoices(const std::vector<MixVoice>& voices) {
  std::vector<Playing> next;
  next.reserve(voices.size() + playing_.size());
  for (const MixVoice& v : voices) {
    if (!v.samples || v.samples->empty()) continue;
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const Playing& p) { return p.voice.id == v.id && !p.leaving; });
    if (it != playing_.end()) {
      Playing p = *it;
      p.voice.gainLeft = v.gainLeft;
      p.voice.gainRight = v.gainRight;
      p.voice.pitch = v.pitch;
      p.voice.loop = v.loop;
      p.voice.paused = v.paused;
      p.voice.samples = v.samples;
      next.push_back(std::move(p));
      continue;
    }
    const double size = static_cast<double>(v.samples->size());
    double cursor = std::max(0.0, v.offsetSeconds) * kSampleRate;
    if (v.loop) cursor = std::fmod(cursor, size);
    if (cursor >= size) continue;  // already over
    Playing p{v, cursor};
    // A voice from its first sample starts as its clip does; one joined part-way (a loop
    // the mixer first sees late, a sound made while it played) fades in.
    if (cursor < 1.0 && !v.paused) {
      p.left = v.gainLeft;
      p.right = v.gainRight;
    }
    next.push_back(std::move(p));
  }
  // What left the list fades out from where it is.
  for (Playing& p : playing_) {
    const bool kept = std::any_of(next.begin(), next.end(),
                                  [&](const Playing& n) { return n.voice.id == p.voice.id; });
    if (kept || (p.left <= 0.0f && p.right <= 0.0f)) continue;
    p.leaving = true;
    next.push_back(std::move(p));
  }
  playing_ = std::move(next);
}

void Mixer::addEcho(float* out, std::size_t n) {
  // Two taps a little apart in the two ears, fed back: a rock hall's slap and tail.
  constexpr std::size_t kLeft = kSampleRate * 23 / 100, kRight = kSampleRate * 17 / 100;
  if (echoLine_.empty()) echoLine_.assign(2 * kLeft, 0.0f);
  const std::size_t size = kLeft;
  const float feedback = 0.42f;
  const float settle = 1.0f / (0.3f * static_cast<float>(kSampleRate));
  for (std::size_t i = 0; i < n; ++i) {
    echo_ = echo_ < echoWanted_ ? std::min(echoWanted_, echo_ + settle)
                                : std::max(echoWanted_, echo_ - settle);
    const std::size_t readL = echoAt_, readR = (echoAt_ + (kLeft - kRight)) % size;
    const float l = echoLine_[2 * readL], r = echoLine_[2 * readR + 1];
    // The line goes on ringing out after the place asks for no more echo.
    echoLine_[2 * echoAt_] = send_[2 * i] * echo_ + r * feedback;
    echoLine_[2 * echoAt_ + 1] = send_[2 * i + 1] * echo_ + l * feedback;
    out[2 * i] += 0.55f * l;
    out[2 * i + 1] += 0.55f * r;
    echoAt_ = (echoAt_ + 1) % size;
  }
}

void Mixer::mix(float* out, int frames) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, frames));
  std::fill(out, out + 2 * n, 0.0f);
  const float glide = 1.0f / (kGlideSeconds * static_cast<float>(kSampleRate));
  auto toward = [glide](float now, float target) {
    return now < target ? std::min(target, now + glide) : std::max(target, now - glide);
  };
  // Held and faded out: nothing moves on.
  if (held_ && holdGain_ <= 0.0f) return;
  const bool echoing = echo_ > 0.0f || echoWanted_ > 0.0f;
  if (echoing)
    send_.assign(2 * n, 0.0f);
  else
    echoLine_.clear();  // rung out: a later cave starts from silence
  for (Playing& p : playing_) {
    const auto& s = *p.voice.samples;
    const double size = static_cast<double>(s.size());
    const bool still = p.voice.paused || p.leaving;
    const float wantL = still ? 0.0f : p.voice.gainLeft, wantR = still ? 0.0f : p.voice.gainRight;
    const double step = std::clamp(static_cast<double>(p.voice.pitch), 0.05, 4.0);
    for (std::size_t i = 0; i < n; ++i) {
      p.left = toward(p.left, wantL);
      p.right = toward(p.right, wantR);
      if (p.voice.paused && p.left <= 0.0f && p.right <= 0.0f) break;  // holds its place
      if (p.cursor >= size) {
        if (!p.voice.loop) break;
        p.cursor = std::fmod(p.cursor, size);
      }
      const std::size_t k = static_cast<std::size_t>(p.cursor);
      const float frac = static_cast<float>(p.cursor - static_cast<double>(k));
      const std::size_t k1 = k + 1 < s.size() ? k + 1 : (p.voice.loop ? 0 : k);
      const float a = static_cast<float>(s[k]), b = static_cast<float>(s[k1]);
      const float x = (a + (b - a) * frac) * kSampleUnit;
      out[2 * i] += x * p.left;
      out[2 * i + 1] += x * p.right;
      if (echoing && p.voice.echoes) {
        send_[2 * i] += x * p.left;
        send_[2 * i + 1] += x * p.right;
      }
      p.cursor += step;
    }
  }
  if (echoing) addEcho(out, n);
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [](const Playing& p) {
                                  const bool over =
                                      !p.voice.loop &&
                                      p.cursor >= static_cast<double>(p.voice.samples->size());
                                  const bool faded = p.leaving && p.left <= 0.0f && p.right <= 0.0f;
                                  return over || faded;
                                }),
                 playing_.end());
  // The hold's fade, then the limiter: its gain drops at once to what keeps a peak under
  // the ceiling and comes back over a tenth of a second.
  const float holdStep = 1.0f / (0.02f * static_cast<float>(kSampleRate));
  const float release = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(kSampleRate)));
  for (std::size_t i = 0; i < n; ++i) {
    holdGain_ = held_ ? std::max(0.0f, holdGain_ - holdStep) : std::min(1.0f, holdGain_ + holdStep);
    float l = out[2 * i] * holdGain_, r = out[2 * i + 1] * holdGain_;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    limiterGain_ = need < limiterGain_ ? need : limiterGain_ + (need - limiterGain_) * release;
    l *= limiterGain_;
    r *= limiterGain_;
    out[2 * i] = std::clamp(l, -kCeiling, kCeiling);
    out[2 * i + 1] = std::clamp(r, -kCeiling, kCeiling);
  }
}

// Clamps before scaling, since a value beyond 16 bits would not survive the cast. Full scale is
// 32767 both ways.
Samples toSamples(const std::vector<float>& samples) {
  auto out = std::make_shared<std::vector<std::int16_t>>(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    (*out)[i] =
        static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

namespace {

/// What a cached sound depends on besides its recipe: this build of the game (its size and
/// modification time), whose synthesis made it.
std::string executableIdentity() {
#ifdef __EMSCRIPTEN__
  // A WebAssembly module has no executable file of its own (under node /proc/self/exe is
  // node's): its sounds are made at each start, never kept.
  return {};
#else
  std::error_code ec;
  // A failure here gives an empty identity, which turns off the disk cache in ClipBank::make.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto size = std::filesystem::file_size(exe, ec);
  const auto time = std::filesystem::last_write_time(exe, ec);
  if (ec) return {};
  return exe.string() + "|" + std::to_string(size) + "|" +
         std::to_string(time.time_since_epoch().count());
#endif
}

}  // namespace

// Uses none of the maps under the mutex, so the worker and the game thread can both be in here.
// `file` stays empty when the sound is not to be kept, which also skips the writing below.
Samples ClipBank::make(const AudioClip& clip, bool& known) const {
  known = true;
  std::filesystem::path file;
  if (!cacheFolder_.empty()) {
    static const std::string build = executableIdentity();
    // A sound of an unknown recipe is not kept: its beep is made again, and reported.
    if (!build.empty() && std::find(synthRecipes().begin(), synthRecipes().end(), clip.synth) !=
                              synthRecipes().end()) {
      Digest d;
      // The separators keep neighbouring fields apart: without them recipe "a1" of length 2 and
      // recipe "a" of length 12 would share a file.
      d.add(build).add("|").add(clip.synth).add("|").add(std::to_string(clip.length)).add("|");
      d.add(std::to_string(kSampleRate));
      file = cacheFolder_ / "sounds" / (d.hex() + ".s16");
      std::ifstream in(file, std::ios::binary);
      std::error_code ec;
      const auto bytes = in ? std::filesystem::file_size(file, ec) : 0;
      // An empty file, an odd byte count or a failed read falls through to synthesis, which then
      // replaces the file.
      if (in && !ec && bytes > 0 && bytes % sizeof(std::int16_t) == 0) {
        auto samples = std::make_shared<std::vector<std::int16_t>>(bytes / sizeof(std::int16_t));
        if (in.read(reinterpret_cast<char*>(samples->data()), static_cast<std::streamsize>(bytes)))
          return samples;
      }
    }
  }
  Samples s = toSamples(synthesize(clip.synth, clip.length, &known));
  if (!file.empty()) {
    // Written whole under another name, then renamed: a reader never sees half a sound.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto part = file.string() + ".part" + std::to_string(::getpid());
    {
      // The inner block closes the stream, so its buffer is written out before the rename. The
      // process id in the name keeps two running games off each other's partial file.
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(s->data()),
                static_cast<std::streamsize>(s->size() * sizeof(std::int16_t)));
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(part, file, ec);
    // A failed write costs only the cached copy: the samples are still returned.
    if (ec) std::filesystem::remove(part, ec);
  }
  return s;
}

// The worker uses this object, and destroying a thread that is still joinable would end the
// program.
ClipBank::~ClipBank() {
  waitForBackground();
}

std::string ClipBank::keyOf(const AudioClip& clip) {
  return clip.synth + "/" + std::to_string(clip.length);
}

// Storing the clip and clearing its mark happen under one lock, so no reader finds it neither made
// nor in the making. If the key already exists, the first samples stay.
void ClipBank::add(const std::string& key, const std::string& recipe, Samples samples, bool known) {
  std::lock_guard lock(mutex_);
  if (!known) unknown_.push_back(recipe);
  clips_.emplace(key, std::move(samples));
  making_.erase(key);
}

void ClipBank::makeInBackground(std::vector<AudioClip> clips) {
#ifdef __EMSCRIPTEN__
  // The page has no threads: one clip a frame (see makeOnePending), so that neither the
  // first frame nor any later one waits for them all; a clip wanted sooner is made when
  // first asked for.
  if (!pending_.empty()) return;
  pending_ = std::move(clips);
  return;
#endif
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto it = clips.begin(); it != clips.end();)
      if (clips_.count(keyOf(*it)) || !making_.insert(keyOf(*it)).second)
        it = clips.erase(it);
      else
        ++it;
  }
  auto make = [this, clips = std::move(clips)] {
    for (const AudioClip& c : clips) {
      bool known = true;
      Samples s = this->make(c, known);
      add(keyOf(c), c.synth, std::move(s), known);
    }
  };
  worker_ = std::thread(std::move(make));
}

void ClipBank::makeOnePending() {
  while (!pending_.empty()) {
    const AudioClip c = pending_.front();
    pending_.erase(pending_.begin());
    {
      std::lock_guard lock(mutex_);
      if (clips_.count(keyOf(c))) continue;
    }
    samplesFor(c);
    return;
  }
}

void ClipBank::waitForBackground() {
  if (worker_.joinable()) worker_.join();
  while (!pending_.empty()) makeOnePending();
}

// Null means the worker is still on this clip, so ask again later. Otherwise a missing clip is
// made on the calling thread, which waits for it; the lock is released first because add takes it
// again.
Samples ClipBank::samplesFor(const AudioClip& clip) {
  const std::string key = keyOf(clip);
  {
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    if (making_.count(key)) return nullptr;
  }
  bool known = true;
  Samples s = make(clip, known);
  add(key, clip.synth, s, known);
  return s;
}

std::size_t ClipBank::size() const {
  std::lock_guard lock(mutex_);
  return clips_.size();
}

// Returns a copy, as the worker may still be adding. A recipe used at two lengths can appear
// twice.
std::vector<std::string> ClipBank::unknownRecipes() const {
  std::lock_guard lock(mutex_);
  return unknown_;
}

std::vector<MixVoice> ClipBank::voicesOf(const AudioState& audio, const ListenerPose& listener,
                                         const MixLevels& levels) {
  makeOnePending();
  std::vector<MixVoice> out;
  out.reserve(audio.voices().size());
  for (const auto& v : audio.voices()) {
    if (!v.clip) continue;
    Samples samples = samplesFor(*v.clip);
    if (!samples) continue;  // still being made: it joins at its place once it is
    Vec3 at = listener.position;
    if (v.settings.spatial && v.settings.placed)
      at = v.settings.position;
    else if (v.settings.spatial)
      if (auto* owner = static_cast<Component*>(handles::resolve(v.source)))
        at = owner->transform().position();
    MixVoice m;
    m.id = v.id;
    m.samples = std::move(samples);
    m.offsetSeconds = v.played;
    placeVoice(v, at, listener, levels, m.gainLeft, m.gainRight);
    m.pitch = v.settings.pitch;
    m.loop = v.settings.loop;
    m.paused = v.paused;
    m.echoes = v.settings.bus == AudioBus::Effects;
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace quarry::frontend
