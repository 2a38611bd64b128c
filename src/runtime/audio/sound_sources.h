// SPDX-License-Identifier: MIT
#pragma once
// The world's own sounds: components that listen to what the machines, their tools, the
// material and the interface do and sound it. They read the vehicle's state, the sliders,
// contacts and poses, and own voices of the audio state; they never change what they
// listen to, so nothing of a level's play or outcome depends on them (their randomness is
// their own, not the run's).
//
//   MachineSound    a machine's engine (idle, revs with throttle and speed, load under
//                   work), gear changes, the reverse beeper, tyres on gravel or asphalt or
//                   the tracks' clank, collisions and dents
//   HydraulicSound  the arm's hydraulics: a whine while a slider moves, strain at a stop
//   ToolSound       a working tool: a motor while the tool's own sound runs, grinding while
//                   it is in the work, scraping while it moves through it, thuds as it
//                   takes up or lets go of a load
//   MaterialSound   material that grows (lumps landing in a tub) or shrinks (a load sliding
//                   out, a pile dug away)
//   ImpactSound     a thing that lands or is hit, by its speed
//   Ambience        a place's bed of sound, calls around the listener, a cave's echo
//   RoadSurface     marks a road slab: tyres on it sound of asphalt
//   InterfaceSound  clicks of the buttons and sliders of its scene
//   CountdownSound  a warning each second of a countdown's last ten
//   ProgressCue     a cue when a progress bar fills (a zone, a hole, a cut)

#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace quarry {

/// One looping voice a component keeps going while it is wanted: set every frame, it starts
/// when the volume rises above nothing and stops (the mixer fades it) when it falls to it.
class LoopVoice {
 public:
  void set(const Component& owner, const AudioClip* clip, float volume, float pitch,
           float minDistance = 8.0f, float maxDistance = 160.0f, bool spatial = true);
  void stop();
  float pitch() const { return pitch_; }
  bool sounding() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
  float pitch_ = 1.0f;
};

/// Plays `clip` once for `owner` (spatial at its object, or at `at` when given).
void playOnce(const Component& owner, const AudioClip* clip, float volume, float pitch = 1.0f,
              const Vec3* at = nullptr, float minDistance = 8.0f);

class HydraulicSound;

class MachineSound : public Component {
  QUARRY_COMPONENT(MachineSound)
 public:
  const AudioClip* engine = nullptr;  ///< the engine's note at idle revs (a loop)
  float idlePitch = 0.75f;            ///< the engine clip's rate at idle
  float maxPitch = 1.9f;              ///< and at full revs
  float volume = 0.55f;
  int gears = 0;  ///< forward gears (0: one range, no changes)
  const AudioClip* gearShift = nullptr;
  const AudioClip* reverseBeep = nullptr;  ///< a loop while it backs
  const AudioClip* gravel = nullptr;       ///< tyres off the road (a loop)
  const AudioClip* asphalt = nullptr;      ///< tyres on a RoadSurface (a loop)
  const AudioClip* track = nullptr;        ///< the tracks' clank (a loop, rate with speed)
  const AudioClip* impact = nullptr;       ///< a knock against something
  const AudioClip* damage = nullptr;       ///< a dent (a hit past the body's impact speed)

  /// Revs, 0 idle .. 1 full, as this frame sounds them.
  float revs() const { return revs_; }
  /// The engine voice's rate this frame (0 while the engine is off).
  float enginePitch() const { return engineVoice_.sounding() ? engineVoice_.pitch() : 0.0f; }
  /// The gear it is in (0 first; always 0 without gears).
  int gear() const { return gear_; }

  void onStarted() override;
  void onFrame() override;
  void onDisabled() override;
  void onCollisionBegin(const Collision& collision) override;

 private:
  void silence();
  Ref<VehicleController> vehicle_;
  LoopVoice engineVoice_, beepVoice_, gravelVoice_, asphaltVoice_, trackVoice_;
  float revs_ = 0.0f;
  float onRoad_ = 0.0f;  // 0 gravel .. 1 asphalt, glides
  int gear_ = 0;
  bool running_ = false;
  TimeUnits lastKnock_ = 0;
};

class HydraulicSound : public Component {
  QUARRY_COMPONENT(HydraulicSound)
 public:
  std::vector<Ref<Slider>> sliders;   ///< the arm's sliders
  const AudioClip* whine = nullptr;   ///< the pump's whine (a loop)
  const AudioClip* strain = nullptr;  ///< the relief valve at a stop
  float volume = 0.5f;

  /// How hard the hydraulics work, 0 .. 1 (the engine takes it as load).
  float activity() const { return activity_; }

  void onFrame() override;
  void onDisabled() override;

 private:
  LoopVoice whineVoice_;
  std::vector<float> last_;
  std::vector<float> speed_;  // normalized units a second, smoothed
  float activity_ = 0.0f;
};

class ToolSound : public Component {
  QUARRY_COMPONENT(ToolSound)
 public:
  const AudioClip* motor = nullptr;   ///< while the tool's own audio source sounds (a loop)
  const AudioClip* grind = nullptr;   ///< while running in the work (a loop)
  const AudioClip* scrape = nullptr;  ///< while moving through the work or over the ground (a loop)
  const AudioClip* thud = nullptr;    ///< a load taken up or let go
  std::vector<Ref<SceneObject>> loads;  ///< shown while the tool carries them
  float volume = 0.6f;

  /// Running this frame (its audio source sounds).
  bool running() const { return running_ > 0.5f; }
  /// In the work this frame (a contact with material that a WorkSite marks).
  bool inWork() const { return inWork_; }

  void onFrame() override;
  void onDisabled() override;
  void onTriggerStay(Collider& other) override;

 private:
  LoopVoice motorVoice_, grindVoice_, scrapeVoice_;
  float running_ = 0.0f;  // glides: the motor runs up and down
  std::uint64_t touchedFrame_ = 0;
  bool inWork_ = false;
  bool placed_ = false;
  Vec3 lastPosition_{0.0f};
  std::vector<bool> shown_;
};

class MaterialSound : public Component {
  QUARRY_COMPONENT(MaterialSound)
 public:
  const AudioClip* grow = nullptr;    ///< while it grows (a loop)
  const AudioClip* shrink = nullptr;  ///< while it shrinks (a loop)
  const AudioClip* lump = nullptr;    ///< lumps landing now and then while it grows
  const AudioClip* cue = nullptr;  ///< when it has grown by `cueAfter` and stops: a load delivered
  float volume = 0.6f;
  float fullRate = 60.0f;  ///< scale units a second that sound at full volume
  float cueAfter = 40.0f;

  void onFrame() override;
  void onDisabled() override;

 private:
  LoopVoice growVoice_, shrinkVoice_;
  bool known_ = false;
  float lastScale_ = 0.0f;
  float rate_ = 0.0f;
  float lumpIn_ = 0.0f;
  float grown_ = 0.0f;  // since it last stood still
  int still_ = 0;       // frames it has not grown
  std::minstd_rand random_{7};
};

class ImpactSound : public Component {
  QUARRY_COMPONENT(ImpactSound)
 public:
  const AudioClip* clip = nullptr;
  float volume = 0.7f;
  float fullSpeed = 8.0f;   ///< m/s of an impact at full volume
  float shownSpeed = 0.0f;  ///< m/s it lands at when it is shown (0: not sounded then)
  /// World height it lands at when it falls past it (a tub's floor, for a stone that falls
  /// through); below -999 (the default): where it stops falling. Only while not kinematic.
  float floor = -1000.0f;

  void onEnabled() override;
  void onFrame() override;
  void onCollisionBegin(const Collision& collision) override;

 private:
  void sound(float speed);
  bool placed_ = false;
  Vec3 last_{0.0f};
  float fall_ = 0.0f;  // m/s downwards, the frame before
  TimeUnits lastSounded_ = 0;
};

class Ambience : public Component {
  QUARRY_COMPONENT(Ambience)
 public:
  const AudioClip* bed = nullptr;    ///< the place's steady sound (a loop, around the listener)
  const AudioClip* calls = nullptr;  ///< now and then, somewhere around the listener
  float volume = 0.35f;
  float callVolume = 0.3f;
  float minGap = 3.0f, maxGap = 9.0f;  ///< s between calls
  float echo = 0.0f;                   ///< how much the place echoes (a cave's 1)
  /// The box (centred on the object, metres) the listener must be in; zero: everywhere.
  /// While the listener is in such a place, the ambience of everywhere sounds low.
  Vec3 area{0.0f};

  void onEnabled() override;
  void onFrame() override;
  void onDisabled() override;

 private:
  float inside(const Vec3& listener) const;
  LoopVoice bedVoice_;
  float presence_ = 0.0f;  // glides as the listener goes in and out
  float nextCall_ = 1.0f;
  std::minstd_rand random_{11};
};

class RoadSurface : public Component {
  QUARRY_COMPONENT(RoadSurface)
 public:
  /// The point lies on the slab (its object's mesh: a box's footprint or a round slab).
  bool covers(const Vec3& point) const;
  void onEnabled() override;
  void onDisabled() override;
};

class InterfaceSound : public Component {
  QUARRY_COMPONENT(InterfaceSound)
 public:
  const AudioClip* press = nullptr;  ///< a button pressed
  const AudioClip* grab = nullptr;   ///< a slider taken
  float volume = 0.5f;

  void onStarted() override;
  void onFrame() override;

 private:
  std::uint64_t presses_ = 0, grabs_ = 0;
  TimeUnits lastGrab_ = 0;
};

class CountdownSound : public Component {
  QUARRY_COMPONENT(CountdownSound)
 public:
  Ref<Text> timer;  ///< the countdown's display ("MM:SS")
  const AudioClip* tick = nullptr;
  const AudioClip* last = nullptr;  ///< the final second's (else the tick)
  float volume = 0.5f;
  int warnFrom = 10;  ///< seconds left from which each second sounds

  void onFrame() override;

 private:
  int shown_ = -1;
};

class ProgressCue : public Component {
  QUARRY_COMPONENT(ProgressCue)
 public:
  std::vector<Ref<Image>> bars;
  std::vector<Ref<SceneObject>> shows;  ///< and when one of these shows (a stone delivered)
  const AudioClip* cue = nullptr;
  float volume = 0.5f;

  void onFrame() override;

 private:
  std::vector<float> last_;
  std::vector<int> shown_;  // -1 not seen yet
};

/// Seconds from a countdown display "MM:SS" (negative with a leading minus); false when the
/// text is not one.
bool readCountdown(const std::string& text, int& seconds);

}  // namespace quarry
