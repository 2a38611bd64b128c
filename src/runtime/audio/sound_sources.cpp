// SPDX-License-Identifier: MIT
#include "runtime/audio/sound_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/audio/audio_state.h"
#include "runtime/core/cameras.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_system.h"

namespace quarry {

namespace {

AudioState* audioState() {
  World* w = World::current();
  return w ? &w->audio() : nullptr;
}

float unit(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

/// Moves `now` towards `target` by the share of the way that `rate` per second covers in
/// `dt` (a first-order glide, the same at any frame rate).
float glide(float now, float target, float rate, float dt) {
  return now + (target - now) * (1.0f - std::exp(-rate * std::max(0.0f, dt)));
}

/// Seconds of this frame on the unscaled clock: sound keeps moving behind a pause panel as
/// the mixer does (what it sounds is muted there anyway).
float frameSeconds() {
  return time::unscaledDeltaTime();
}

float uniform(std::minstd_rand& r, float a, float b) {
  return a + (b - a) * static_cast<float>(r() - std::minstd_rand::min()) /
                 static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

/// What the sound components look up every frame, found once a frame.
struct SoundPlaces {
  std::vector<Ref<RoadSurface>> roads;  ///< enabled ones (and a few gone, skipped)
  std::vector<Ref<Ambience>> ambiences;
  std::int64_t listenerFrame = -1;
  Vec3 listener{0.0f};
};

SoundPlaces& places(World& world) {
  return world.service<SoundPlaces>();
}

/// The listener's place for the sounds that are not at their object (the ambience's calls).
Vec3 listenerPosition(World& world) {
  SoundPlaces& p = places(world);
  if (p.listenerFrame == time::frameCount()) return p.listener;
  const Camera* best = activeCamera(world);
  p.listenerFrame = time::frameCount();
  p.listener = best ? best->transform().position() : Vec3{0.0f};
  return p.listener;
}

template <class T>
void enlist(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [](const Ref<T>& r) { return !r.get(); });
  list.push_back(Ref<T>(&item));
}

template <class T>
void strike(std::vector<Ref<T>>& list, const T& item) {
  std::erase_if(list, [&](const Ref<T>& r) { return !r.get() || r.get() == &item; });
}

bool marksWork(const SceneObject& o) {
  if (o.getComponent<WorkSite>()) return true;
  if (const Transform* p = o.transform().parent(); p && p->object().getComponent<WorkSite>())
    return true;
  for (int i = 0; i < o.transform().childCount(); ++i)
    if (o.transform().child(i).object().getComponent<WorkSite>()) return true;
  return false;
}

}  // namespace

// --- Voices ------------------------------------------------------------------------------

void LoopVoice::set(const Component& owner, const AudioClip* clip, float volume, float pitch,
                    float minDistance, float maxDistance, bool spatial) {
  AudioState* audio = audioState();
  if (!audio) return;
  pitch_ = pitch;
  if (!clip || !(volume > 0.002f)) {
    stop();
    return;
  }
  AudioState::Voice* v = audio->voice(id_);
  if (!v) {
    AudioState::Settings s;
    s.loop = true;
    s.spatial = spatial;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.volume = volume;
    s.pitch = pitch;
    id_ = audio->start(owner, clip, s);
    v = audio->voice(id_);
    if (!v) return;
  }
  v->settings.volume = volume;
  v->settings.pitch = std::clamp(pitch, 0.05f, 4.0f);
}

void LoopVoice::stop() {
  if (AudioState* audio = audioState(); audio && id_) audio->stopVoice(id_);
  id_ = 0;
}

void playOnce(const Component& owner, const AudioClip* clip, float volume, float pitch,
              const Vec3* at, float minDistance) {
  AudioState* audio = audioState();
  if (!audio || !clip || !(volume > 0.002f)) return;
  AudioState::Settings s;
  s.volume = volume;
  s.pitch = pitch;
  s.spatial = true;
  s.minDistance = minDistance;
  if (at) {
    s.placed = true;
    s.position = *at;
  }
  audio->start(owner, clip, s);
}

// --- MachineSound -------------------------------------------------------------------------

void MachineSound::onStarted() {
  vehicle_ = object().getComponent<VehicleController>();
}

void MachineSound::silence() {
  for (LoopVoice* v : {&engineVoice_, &beepVoice_, &gravelVoice_, &asphaltVoice_, &trackVoice_})
    v->stop();
  running_ = false;
}

void MachineSound::onDisabled() {
  silence();
}

void MachineSound::onFrame() {
  VehicleController* vehicle = vehicle_.get();
  // The engine runs while the machine is driven (its controller enabled): a parked one and
  // one carried on the transporter stand silent.
  if (!vehicle || !vehicle->isActiveAndEnabled()) {
    if (running_) silence();
    revs_ = 0.0f;
    return;
  }
  running_ = true;
  const float dt = frameSeconds();
  const float top = std::max(1.0f, vehicle->topSpeed);
  const float speed = vehicle->speed();
  const float pace = unit(std::fabs(speed) / top);
  const float throttle = unit(std::fabs(vehicle->lastInput().throttle));
  // Work on the arm loads the engine: its revs rise and it labours louder.
  float load = 0.0f;
  if (const HydraulicSound* h = object().getComponent<HydraulicSound>()) load = h->activity();

  // Revs: speed sets the most of them, the gear's place within its range adds a rise that
  // drops at each change, throttle and work add the rest.
  float target = 0.6f * pace + 0.25f * throttle + 0.35f * load;
  if (gears > 0) {
    const float inGears = pace * static_cast<float>(gears);
    const int gear = std::min(gears - 1, static_cast<int>(inGears));
    const float within = unit(inGears - static_cast<float>(gear));
    target += 0.22f * within * unit(pace * 20.0f);
    if (gear > gear_ && gearShift) playOnce(*this, gearShift, volume * 0.8f);
    gear_ = gear;
  }
  revs_ = glide(revs_, unit(target), gear_ != 0 && target < revs_ ? 9.0f : 4.0f, dt);
  const float pitch = idlePitch + (maxPitch - idlePitch) * revs_;
  engineVoice_.set(*this, engine, volume * (0.6f + 0.25f * throttle + 0.35f * load), pitch, 10.0f);

  // Backing up: the beeper, started afresh each time so that it opens on a beep.
  const bool backing = speed < -0.3f || (vehicle->lastInput().throttle < -0.05f && speed < 0.3f);
  if (!backing) beepVoice_.stop();
  if (backing && !beepVoice_.sounding()) beepVoice_.set(*this, reverseBeep, volume * 0.55f, 1.0f);

  // What it rolls on.
  const float roll = unit(std::fabs(speed) / 9.0f);
  if (track) {
    trackVoice_.set(*this, track, volume * 0.9f * unit(std::fabs(speed) / 1.5f),
                    0.55f + 1.2f * pace);
  } else {
    bool road = false;
    if (vehicle->wheelsOnGround() > 0) {
      const Vec3 at = transform().position();
      for (const Ref<RoadSurface>& r : places(object().world()).roads)
        if (const RoadSurface* s = r.get(); s && s->covers(at)) {
          road = true;
          break;
        }
    }
    onRoad_ = glide(onRoad_, road ? 1.0f : 0.0f, 5.0f, dt);
    const float rollPitch = 0.8f + 0.5f * pace;
    gravelVoice_.set(*this, gravel, volume * 0.75f * roll * (1.0f - onRoad_), rollPitch);
    asphaltVoice_.set(*this, asphalt, volume * 0.6f * roll * onRoad_, rollPitch);
  }
}

void MachineSound::onCollisionBegin(const Collision& collision) {
  if (!running_ || !collision.collider || collision.collider->isTrigger()) return;
  const float hit = std::fabs(collision.relativeSpeed);
  if (hit < 0.8f) return;
  // One knock for a bump (a collision begins at several points of a hull at once).
  const TimeUnits now = audioState() ? audioState()->now() : 0;
  if (now - lastKnock_ < toUnits(0.15)) return;
  lastKnock_ = now;
  const VehicleController* vehicle = vehicle_.get();
  const float dents = vehicle ? vehicle->impactSpeed : 4.0f;
  const Vec3 at = collision.point;
  playOnce(*this, impact, volume * unit(0.3f + hit / 8.0f), 0.9f + 0.2f * unit(2.0f - hit / 4.0f),
           &at);
  if (hit >= dents) playOnce(*this, damage, volume * unit(0.5f + hit / 12.0f), 1.0f, &at);
}

QUARRY_DESCRIBE(MachineSound) {
  d.field("engine", &MachineSound::engine);
  d.field("idlePitch", &MachineSound::idlePitch);
  d.field("maxPitch", &MachineSound::maxPitch);
  d.field("volume", &MachineSound::volume);
  d.field("gears", &MachineSound::gears);
  d.field("gearShift", &MachineSound::gearShift);
  d.field("reverseBeep", &MachineSound::reverseBeep);
  d.field("gravel", &MachineSound::gravel);
  d.field("asphalt", &MachineSound::asphalt);
  d.field("track", &MachineSound::track);
  d.field("impact", &MachineSound::impact);
  d.field("damage", &MachineSound::damage);
}

// --- HydraulicSound -----------------------------------------------------------------------

void HydraulicSound::onDisabled() {
  whineVoice_.stop();
  activity_ = 0.0f;
}

void HydraulicSound::onFrame() {
  // Only the machine in use works its arm.
  if (const auto* v = object().getComponent<VehicleController>(); v && !v->isActiveAndEnabled()) {
    whineVoice_.stop();
    activity_ = 0.0f;
    last_.clear();
    return;
  }
  const float dt = frameSeconds();
  last_.resize(sliders.size(), -1.0f);
  speed_.resize(sliders.size(), 0.0f);
  float fastest = 0.0f;
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    const Slider* s = sliders[i].get();
    if (!s || !s->object().activeInHierarchy()) {
      last_[i] = -1.0f;
      speed_[i] = 0.0f;
      continue;
    }
    const float now = s->normalizedValue();
    const float before = last_[i];
    last_[i] = now;
    if (before < 0.0f || dt <= 0.0f) continue;
    const float moved = std::fabs(now - before) / dt;
    // A ram that was moving and has come to its end: the relief valve.
    const bool atStop = now <= 0.0f || now >= 1.0f;
    if (atStop && before > 0.0f && before < 1.0f && speed_[i] > 0.05f)
      playOnce(*this, strain, volume * unit(0.5f + speed_[i]), 1.0f);
    speed_[i] = glide(speed_[i], moved, 12.0f, dt);
    fastest = std::max(fastest, speed_[i]);
  }
  activity_ = unit(fastest / 0.5f);
  whineVoice_.set(*this, whine, volume * unit(fastest / 0.35f),
                  0.75f + 0.9f * unit(fastest / 0.8f));
}

QUARRY_DESCRIBE(HydraulicSound) {
  d.field("sliders", &HydraulicSound::sliders);
  d.field("whine", &HydraulicSound::whine);
  d.field("strain", &HydraulicSound::strain);
  d.field("volume", &HydraulicSound::volume);
}

// --- ToolSound ----------------------------------------------------------------------------

void ToolSound::onDisabled() {
  motorVoice_.stop();
  grindVoice_.stop();
  scrapeVoice_.stop();
  running_ = 0.0f;
  placed_ = false;
}

void ToolSound::onTriggerStay(Collider& other) {
  if (marksWork(other.object())) touchedFrame_ = static_cast<std::uint64_t>(time::frameCount());
}

void ToolSound::onFrame() {
  const float dt = frameSeconds();
  const AudioSource* own = object().getComponent<AudioSource>();
  const bool on = own && own->isPlaying();
  running_ = glide(running_, on ? 1.0f : 0.0f, on ? 8.0f : 4.0f, dt);
  if (!on && running_ < 0.02f) running_ = 0.0f;  // run down
  // A contact of this frame or the one before (triggers come with the physics steps).
  inWork_ = static_cast<std::uint64_t>(time::frameCount()) <= touchedFrame_ + 1;
  motorVoice_.set(*this, motor, volume * 0.8f * running_, 0.55f + 0.45f * running_);
  grindVoice_.set(*this, grind, inWork_ ? volume * running_ : 0.0f, 0.9f + 0.15f * running_);

  // Moving through the work or along the ground: a scrape by the tool's speed.
  const Vec3 at = transform().position();
  float speed = 0.0f;
  if (placed_ && dt > 0.0f) speed = glm::length(at - lastPosition_) / dt;
  lastPosition_ = at;
  placed_ = true;
  const bool dragging = inWork_ || at.y < 0.6f;
  scrapeVoice_.set(*this, scrape, dragging ? volume * unit(speed / 2.0f) : 0.0f,
                   0.8f + 0.3f * unit(speed / 3.0f));

  // A load taken up or let go.
  shown_.resize(loads.size(), false);
  for (std::size_t i = 0; i < loads.size(); ++i) {
    const SceneObject* o = loads[i].get();
    const bool shown = o && o->activeInHierarchy();
    if (shown != shown_[i])
      playOnce(*this, thud, volume * (shown ? 1.0f : 0.7f), shown ? 1.0f : 0.85f);
    shown_[i] = shown;
  }
}

QUARRY_DESCRIBE(ToolSound) {
  d.field("motor", &ToolSound::motor);
  d.field("grind", &ToolSound::grind);
  d.field("scrape", &ToolSound::scrape);
  d.field("thud", &ToolSound::thud);
  d.field("loads", &ToolSound::loads);
  d.field("volume", &ToolSound::volume);
}

// --- MaterialSound ------------------------------------------------------------------------

void MaterialSound::onDisabled() {
  growVoice_.stop();
  shrinkVoice_.stop();
  known_ = false;
}

void MaterialSound::onFrame() {
  const float dt = time::deltaTime();  // material moves in game time
  const float scale = transform().localScale().x;
  if (!known_ || dt <= 0.0f) {
    known_ = known_ || dt > 0.0f;
    lastScale_ = scale;
    if (dt <= 0.0f) rate_ = 0.0f;
  } else {
    rate_ = glide(rate_, (scale - lastScale_) / dt, 10.0f, dt);
    lastScale_ = scale;
  }
  const float growing = unit(rate_ / fullRate), shrinking = unit(-rate_ / fullRate);
  growVoice_.set(*this, grow, volume * growing, 0.9f + 0.2f * growing);
  shrinkVoice_.set(*this, shrink, volume * shrinking, 0.85f + 0.3f * shrinking);
  // A load delivered: it grew a good deal and has stopped.
  if (rate_ > 1.0f) {
    grown_ += rate_ * dt;
    still_ = 0;
  } else if (grown_ > 0.0f && ++still_ > 10) {
    if (grown_ >= cueAfter && cue) {
      AudioState::Settings s;
      s.volume = volume;
      if (AudioState* audio = audioState()) audio->start(*this, cue, s);
    }
    grown_ = 0.0f;
  }
  if (growing > 0.05f && lump) {
    lumpIn_ -= dt;
    if (lumpIn_ <= 0.0f) {
      playOnce(*this, lump, volume * (0.5f + 0.5f * growing), uniform(random_, 0.8f, 1.25f));
      lumpIn_ = uniform(random_, 0.08f, 0.3f);
    }
  }
}

QUARRY_DESCRIBE(MaterialSound) {
  d.field("grow", &MaterialSound::grow);
  d.field("shrink", &MaterialSound::shrink);
  d.field("lump", &MaterialSound::lump);
  d.field("cue", &MaterialSound::cue);
  d.field("cueAfter", &MaterialSound::cueAfter);
  d.field("volume", &MaterialSound::volume);
  d.field("fullRate", &MaterialSound::fullRate);
}

// --- ImpactSound --------------------------------------------------------------------------

void ImpactSound::sound(float speed) {
  if (speed < 0.6f) return;
  const TimeUnits now = audioState() ? audioState()->now() : 0;
  if (lastSounded_ && now - lastSounded_ < toUnits(0.1)) return;
  lastSounded_ = now;
  const float v = unit(speed / std::max(0.5f, fullSpeed));
  // Harder is louder and a little brighter.
  playOnce(*this, clip, volume * (0.25f + 0.75f * v), 0.85f + 0.3f * v);
}

void ImpactSound::onEnabled() {
  placed_ = false;
  fall_ = 0.0f;
  // Something that appears where it landed (a stone dropped into a tub).
  if (shownSpeed > 0.0f && time::frameCount() > 0) sound(shownSpeed);
}

void ImpactSound::onFrame() {
  const float dt = time::deltaTime();
  if (dt <= 0.0f) return;
  const Vec3 at = transform().position();
  const float fall = placed_ ? (last_.y - at.y) / dt : 0.0f;
  if (floor > -999.0f) {
    // Falling free past the floor it lands on.
    const auto* body = object().getComponent<Rigidbody>();
    if ((!body || !body->isKinematic()) && placed_ && last_.y > floor && at.y <= floor &&
        fall > 1.0f)
      sound(fall);
  } else if (fall_ > 1.5f && fall < 0.3f * fall_) {
    sound(fall_);  // it was falling and has stopped: it landed at the speed it fell with
  }
  fall_ = fall;
  last_ = at;
  placed_ = true;
}

void ImpactSound::onCollisionBegin(const Collision& collision) {
  if (collision.collider && !collision.collider->isTrigger())
    sound(std::fabs(collision.relativeSpeed));
}

QUARRY_DESCRIBE(ImpactSound) {
  d.field("clip", &ImpactSound::clip);
  d.field("volume", &ImpactSound::volume);
  d.field("fullSpeed", &ImpactSound::fullSpeed);
  d.field("shownSpeed", &ImpactSound::shownSpeed);
  d.field("floor", &ImpactSound::floor);
}

// --- Ambience -----------------------------------------------------------------------------

float Ambience::inside(const Vec3& listener) const {
  if (area.x <= 0.0f || area.y <= 0.0f || area.z <= 0.0f) return 1.0f;
  const Vec3 d =
      glm::abs(glm::inverse(transform().rotation()) * (listener - transform().position()));
  return d.x <= area.x / 2 && d.y <= area.y / 2 && d.z <= area.z / 2 ? 1.0f : 0.0f;
}

void Ambience::onEnabled() {
  enlist(places(object().world()).ambiences, *this);
}

void Ambience::onDisabled() {
  strike(places(object().world()).ambiences, *this);
  bedVoice_.stop();
  presence_ = 0.0f;
}

void Ambience::onFrame() {
  const float dt = frameSeconds();
  World& w = object().world();
  const Vec3 listener = listenerPosition(w);
  presence_ = glide(presence_, inside(listener), 2.0f, dt);
  // An ambience of everywhere steps back while the listener is in a place of its own.
  float ducked = 1.0f;
  if (area.x <= 0.0f)
    for (const Ref<Ambience>& r : places(w).ambiences)
      if (const Ambience* a = r.get(); a && a != this && a->area.x > 0.0f)
        ducked = std::min(ducked, 1.0f - 0.8f * a->presence_);
  const float level = presence_ * ducked;
  bedVoice_.set(*this, bed, volume * level, 1.0f, 1.0f, 1.0f, false);
  if (echo > 0.0f && level > 0.01f) w.audio().askEcho(echo * presence_);
  nextCall_ -= dt;
  if (calls && nextCall_ <= 0.0f) {
    nextCall_ = uniform(random_, minGap, std::max(minGap, maxGap));
    if (level > 0.2f) {
      // Somewhere around the listener, 15 to 40 m off, above the ground.
      const float a = uniform(random_, 0.0f, 6.2831853f), r = uniform(random_, 15.0f, 40.0f);
      const Vec3 at =
          listener + Vec3{r * std::cos(a), uniform(random_, 2.0f, 12.0f), r * std::sin(a)};
      playOnce(*this, calls, callVolume * level, uniform(random_, 0.9f, 1.15f), &at, 10.0f);
    }
  }
}

QUARRY_DESCRIBE(Ambience) {
  d.field("bed", &Ambience::bed);
  d.field("calls", &Ambience::calls);
  d.field("volume", &Ambience::volume);
  d.field("callVolume", &Ambience::callVolume);
  d.field("minGap", &Ambience::minGap);
  d.field("maxGap", &Ambience::maxGap);
  d.field("echo", &Ambience::echo);
  d.field("area", &Ambience::area);
}

// --- RoadSurface --------------------------------------------------------------------------

bool RoadSurface::covers(const Vec3& point) const {
  const MeshRenderer* mesh = object().getComponent<MeshRenderer>();
  if (!mesh) return false;
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (point - t.position()) - mesh->offset;
  const Vec3 half = mesh->size * t.localScale() * 0.5f;
  if (mesh->shape == MeshRenderer::Shape::Cylinder)
    return local.x * local.x + local.z * local.z <= half.x * half.x;
  return std::fabs(local.x) <= half.x && std::fabs(local.z) <= half.z;
}

void RoadSurface::onEnabled() {
  enlist(places(object().world()).roads, *this);
}

void RoadSurface::onDisabled() {
  strike(places(object().world()).roads, *this);
}

QUARRY_DESCRIBE(RoadSurface) {}

// --- InterfaceSound -----------------------------------------------------------------------

void InterfaceSound::onStarted() {
  const UiSystem& ui = UiSystem::current();
  presses_ = ui.buttonPresses();
  grabs_ = ui.sliderGrabs();
}

void InterfaceSound::onFrame() {
  const UiSystem& ui = UiSystem::current();
  AudioState* audio = audioState();
  if (!audio) return;
  AudioState::Settings s;
  s.bus = AudioBus::Interface;
  s.volume = volume;
  if (ui.buttonPresses() != presses_ && press) audio->start(*this, press, s);
  // A slider taken again and again (dragged by steps) ticks at most every 0.6 s.
  if (ui.sliderGrabs() != grabs_ && grab && audio->now() - lastGrab_ >= toUnits(0.6)) {
    audio->start(*this, grab, s);
    lastGrab_ = audio->now();
  }
  presses_ = ui.buttonPresses();
  grabs_ = ui.sliderGrabs();
}

QUARRY_DESCRIBE(InterfaceSound) {
  d.field("press", &InterfaceSound::press);
  d.field("grab", &InterfaceSound::grab);
  d.field("volume", &InterfaceSound::volume);
}

// --- CountdownSound -----------------------------------------------------------------------

bool readCountdown(const std::string& text, int& seconds) {
  int m = 0, s = 0;
  char extra = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (std::sscanf(text.c_str() + (negative ? 1 : 0), "%d:%d%c", &m, &s, &extra) != 2) return false;
  if (m < 0 || s < 0 || s >= 60) return false;
  seconds = (negative ? -1 : 1) * (m * 60 + s);
  return true;
}

void CountdownSound::onFrame() {
  const Text* t = timer.get();
  int left = 0;
  if (!t || !t->object().activeInHierarchy() || !readCountdown(t->text(), left)) {
    shown_ = -1;
    return;
  }
  // A second shown for the first time within the last ones: one tick (the last, higher).
  if (left != shown_ && shown_ >= 0 && left >= 0 && left < warnFrom && left < shown_) {
    AudioState* audio = audioState();
    AudioState::Settings s;
    s.bus = AudioBus::Interface;
    s.volume = volume * (left == 0 ? 1.0f : 0.8f);
    if (audio) audio->start(*this, left == 0 && last ? last : tick, s);
  }
  shown_ = left;
}

QUARRY_DESCRIBE(CountdownSound) {
  d.field("timer", &CountdownSound::timer);
  d.field("tick", &CountdownSound::tick);
  d.field("last", &CountdownSound::last);
  d.field("volume", &CountdownSound::volume);
  d.field("warnFrom", &CountdownSound::warnFrom);
}

// --- ProgressCue --------------------------------------------------------------------------

void ProgressCue::onFrame() {
  last_.resize(bars.size(), -1.0f);  // not seen yet: a bar full from the start cues nothing
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Image* bar = bars[i].get();
    const bool shown = bar && bar->object().activeInHierarchy();
    const float fill = shown ? bar->fillAmount() : 0.0f;
    if (last_[i] < 0.0f) {
      last_[i] = fill;
      continue;
    }
    // Full now, or nearly full the frame before and emptied or hidden since (a hole made
    // in a physics step sets its bar back to 0 at once).
    const bool filled = (fill >= 0.999f && last_[i] < 0.999f) ||
                        (last_[i] >= 0.9f && last_[i] < 0.999f && fill <= 0.05f);
    if (filled && cue) {
      AudioState::Settings s;
      s.bus = AudioBus::Effects;
      s.volume = volume;
      if (AudioState* audio = audioState()) audio->start(*this, cue, s);
    }
    last_[i] = fill;
  }
  shown_.resize(shows.size(), -1);
  for (std::size_t i = 0; i < shows.size(); ++i) {
    const SceneObject* o = shows[i].get();
    const int now = o && o->activeInHierarchy() ? 1 : 0;
    if (shown_[i] == 0 && now == 1 && cue) {
      AudioState::Settings s;
      s.volume = volume;
      if (AudioState* audio = audioState()) audio->start(*this, cue, s);
    }
    shown_[i] = now;
  }
}

QUARRY_DESCRIBE(ProgressCue) {
  d.field("bars", &ProgressCue::bars);
  d.field("shows", &ProgressCue::shows);
  d.field("cue", &ProgressCue::cue);
  d.field("volume", &ProgressCue::volume);
}

}  // namespace quarry
