// SPDX-License-Identifier: MIT
#include "runtime/audio/audio_state.h"

#include <algorithm>

#include "runtime/core/handles.h"
#include "runtime/core/world.h"

namespace quarry {

void AudioState::setListenerVolume(float v) {
  listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
}

bool AudioState::finished(const Voice& v) const {
  if (v.loop || v.paused || !v.clip) return !v.clip;
  return now_ >= v.start + toUnits(v.clip->length);
}

void AudioState::advance(TimeUnits unscaledNow) {
  now_ = unscaledNow;
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) {
                                 return finished(v) || handles::resolve(v.source) == nullptr;
                               }),
                voices_.end());
}

void AudioState::playMain(AudioSource& s) {
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == s.handle() && !v.oneShot; }),
      voices_.end());
  if (!s.clip) return;
  voices_.push_back({nextId_++, s.handle(), s.clip, now_, s.volume, s.loop, false, false, 0,
                     s.object().tag() == "Music"});
}

void AudioState::playOneShot(AudioSource& s, const AudioClip* clip, float volumeScale) {
  if (!clip) return;
  voices_.push_back({nextId_++, s.handle(), clip, now_,
                     s.volume * std::clamp(volumeScale, 0.0f, 1.0f), false, true, false, 0,
                     s.object().tag() == "Music"});
}

void AudioState::stop(const AudioSource& s) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.source == s.handle(); }),
                voices_.end());
}

void AudioState::pause(const AudioSource& s) {
  for (auto& v : voices_)
    if (v.source == s.handle() && !v.oneShot && !v.paused) {
      v.paused = true;
      v.pausedAt = now_;
    }
}

bool AudioState::isPlaying(const AudioSource& s) const {
  for (const auto& v : voices_)
    if (v.source == s.handle() && !v.paused && !finished(v)) return true;
  return false;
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
  d.field("loop", &AudioSource::loop);
  d.field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace quarry
