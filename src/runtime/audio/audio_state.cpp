// SPDX-License-Identifier: MIT
#include "runtime/audio/audio_state.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/handles.h"
#include "runtime/core/world.h"

namespace quarry {

namespace {

float clampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.05f, 4.0f) : 1.0f;
}

AudioState::Settings settingsOf(const AudioSource& s) {
  AudioState::Settings out;
  out.volume = std::max(0.0f, s.volume);
  out.pitch = clampPitch(s.pitch);
  out.loop = s.loop;
  out.bus = s.object().tag() == "Music" ? AudioBus::Music : s.bus;
  out.spatial = s.spatial;
  out.minDistance = s.minDistance;
  out.maxDistance = s.maxDistance;
  return out;
}

}  // namespace

void AudioState::setListenerVolume(float v) {
  listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
}

float AudioState::soundSwitch() const {
  if (!soundSwitch_) return 1.0f;
  const float v = soundSwitch_();
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

double AudioState::restartWindow(const AudioClip& clip) {
  return std::min(0.05, 0.25 * static_cast<double>(clip.length));
}

bool AudioState::finished(const Voice& v) const {
  if (!v.clip) return true;
  // Within half a clock unit: a clip as long as a whole number of frames ends on that frame.
  constexpr double kHalfUnit = 0.5 / 3'000'000.0;
  return !v.settings.loop && v.played + kHalfUnit >= static_cast<double>(v.clip->length);
}

void AudioState::advance(TimeUnits unscaledNow) {
  const double dt = std::max(0.0, toSeconds(unscaledNow - now_));
  now_ = unscaledNow;
  // The echo glides to what was asked for since the last advance (about half a second).
  echo_ += (echoAsked_ - echo_) * static_cast<float>(std::min(1.0, dt * 2.0));
  echoAsked_ = 0.0f;
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](Voice& v) {
                                 auto* owner = static_cast<Component*>(handles::resolve(v.source));
                                 if (!owner || !v.clip) return true;
                                 if (auto* s = componentCast<AudioSource>(owner)) {
                                   const bool loop = v.settings.loop;
                                   v.settings = settingsOf(*s);
                                   v.settings.loop = loop;  // as it was started
                                   v.settings.volume *= v.volumeScale;
                                 }
                                 if (!v.paused) v.played += dt * v.settings.pitch;
                                 if (v.settings.loop && v.clip->length > 0.0f)
                                   v.played = std::fmod(v.played, v.clip->length);
                                 return finished(v);
                               }),
                voices_.end());
}

bool AudioState::wouldStack(Handle owner, const AudioClip* clip) const {
  const double window = restartWindow(*clip);
  for (const Voice& v : voices_)
    if (v.source == owner && v.clip == clip && v.oneShot && !finished(v) &&
        (clip->length - v.played) / v.settings.pitch > window)
      return true;
  return false;
}

std::uint64_t AudioState::add(Handle owner, const AudioClip* clip, const Settings& s, bool oneShot,
                              float volumeScale) {
  Voice v;
  v.id = nextId_++;
  v.source = owner;
  v.clip = clip;
  v.start = now_;
  v.settings = s;
  v.settings.pitch = clampPitch(s.pitch);
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  voices_.push_back(v);
  return v.id;
}

void AudioState::playMain(AudioSource& s) {
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == s.handle() && !v.oneShot; }),
      voices_.end());
  if (!s.clip) return;
  add(s.handle(), s.clip, settingsOf(s), false, 1.0f);
}

void AudioState::playOneShot(AudioSource& s, const AudioClip* clip, float volumeScale) {
  if (!clip) return;
  if (wouldStack(s.handle(), clip)) {
    ++heldBack_;
    return;
  }
  const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
  Settings settings = settingsOf(s);
  settings.loop = false;
  settings.volume *= scale;
  add(s.handle(), clip, settings, true, scale);
}

void AudioState::stop(const AudioSource& s) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.source == s.handle(); }),
                voices_.end());
}

void AudioState::pause(const AudioSource& s) {
  for (auto& v : voices_)
    if (v.source == s.handle() && !v.oneShot) v.paused = true;
}

// One-shots count as playing too, and a clip of zero length doesn't, even before advance drops it.
bool AudioState::isPlaying(const AudioSource& s) const {
  for (const auto& v : voices_)
    if (v.source == s.handle() && !v.paused && !finished(v)) return true;
  return false;
}

std::uint64_t AudioState::start(const Component& owner, const AudioClip* clip, const Settings& s) {
  if (!clip) return 0;
  if (!s.loop && wouldStack(owner.handle(), clip)) {
    ++heldBack_;
    return 0;
  }
  return add(owner.handle(), clip, s, !s.loop, 1.0f);
}

AudioState::Voice* AudioState::voice(std::uint64_t id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return finished(v) ? nullptr : &v;
  return nullptr;
}

void AudioState::stopVoice(std::uint64_t id) {
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; }),
      voices_.end());
}

// --- AudioSource ---------------------------------------------------------------------

namespace {
AudioState* stateFor(const AudioSource& s, const char* what) {
  World* w = World::current();
  if (!w) return nullptr;
  if (!s.isActiveAndEnabled()) {
    w->log().add(LogBuffer::Level::Warning, std::string("audio source on \"") + s.object().name() +
                                                "\": " + what + " while disabled or inactive");
    return nullptr;
  }
  return &w->audio();
}
}  // namespace

void AudioSource::play() {
  if (AudioState* a = stateFor(*this, "play")) {
    a->playMain(*this);
  }
}

// Works on a disabled source too, which onDisabled relies on.
void AudioSource::stop() {
  if (World* w = World::current()) w->audio().stop(*this);
}

void AudioSource::pause() {
  if (World* w = World::current()) w->audio().pause(*this);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
  if (AudioState* a = stateFor(*this, "one-shot")) a->playOneShot(*this, c, volumeScale);
}

bool AudioSource::isPlaying() const {
  World* w = World::current();
  return w && w->audio().isPlaying(*this);
}

void AudioSource::onStarted() {
  if (playOnAwake) play();
}

void AudioSource::onDisabled() {
  stop();
}

QUARRY_DESCRIBE(AudioSource) {
  d.field("clip", &AudioSource::clip);
  d.field("volume", &AudioSource::volume);
  d.field("pitch", &AudioSource::pitch);
  d.field("loop", &AudioSource::loop);
  d.field("playOnAwake", &AudioSource::playOnAwake);
  d.field("bus", &AudioSource::bus);
  d.field("spatial", &AudioSource::spatial);
  d.field("minDistance", &AudioSource::minDistance);
  d.field("maxDistance", &AudioSource::maxDistance);
}

}  // namespace quarry
