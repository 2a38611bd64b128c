// SPDX-License-Identifier: MIT
#pragma once
// What the renderer draws: models, primitive meshes with colours or materials, particles,
// and cameras.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

/// A drawn thing at its object's transform: a model (a glTF file of assets/models/, or one
/// node of it with its subtree) or, without one, a primitive shape of `size` in `color`,
/// plain or with a surface of the materials table.
class MeshRenderer : public Component {
  QUARRY_COMPONENT(MeshRenderer)
 public:
  /// Gem: a cut diamond (a table, a crown and a pavilion of flat facets).
  enum class Shape { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Cone = 4, Plane = 5, Gem = 6 };
  Shape shape = Shape::Box;
  Vec3 size{1.0f};    ///< extents along x, y, z (diameter for round shapes)
  Vec3 offset{0.0f};  ///< local offset from the object's origin
  Color color;
  bool emissive = false;  ///< drawn unlit (zones, glow)
  /// Scenery detail: 0 always drawn, 1 left out at the low quality preset, 2 drawn at the
  /// high preset only.
  int detail = 0;
  /// A model file under assets/ ("models/excavator.glb"); empty: the primitive shape. Its
  /// scene nodes are drawn at the object's transform (times `offset` and the scale `size`
  /// leaves out: a model is drawn at its own size), tinted by `color`.
  std::string model;
  /// One node of the model (its name): only that node and its children are drawn, with the
  /// node's own transform replaced by the object's (a rig part draws its own piece).
  std::string node;
  /// A surface of assets/materials.json ("asphalt") for a primitive shape: its textures at
  /// their real size in metres, laid on by world position, tinted by `color`.
  std::string material;
};

/// Sprays soft particles (dust, exhaust, chips, sparks, falling coal) from its object, for
/// the eye only: nothing in the game reads them. Particles are born at the object's place,
/// thrown along its local `direction` within `spread`, fall under `gravity` and fade over
/// their `lifetime`; they stay where they were thrown when the object moves on. The rate
/// follows a bound value (`driver`). Deterministic on the fixed clock: the same frames, the
/// same particles (they draw no number from the game's random source).
class ParticleEmitter : public Component {
  QUARRY_COMPONENT(ParticleEmitter)
 public:
  /// What sets the rate: the share of `rate` emitted is the driver's value over `driverFull`
  /// (clamped to 0..1), or 1 for Always.
  enum class Driver {
    Always = 0,        ///< the full rate while enabled
    BodySpeed = 1,     ///< speed of the Rigidbody of `source` or its nearest parent, m/s
    Throttle = 2,      ///< |throttle| of the VehicleController of `source` or a parent, 0..1
    SliderMotion = 3,  ///< how fast the Slider of `source` is moved, its range a second
    Sound = 4,         ///< 1 while the AudioSource of `source` plays
    Motion = 5,        ///< speed of `source`'s world position, m/s (animated parts)
    ScaleChange = 6,   ///< how fast `source`'s local x scale changes, a second (material
                       ///< the game moves by scaling: a load poured out, a pile scooped)
  };
  float rate = 10.0f;                ///< particles a second at the full driver
  float lifetime = 1.5f;             ///< s from birth to gone
  float speed = 1.0f;                ///< m/s at birth, along `direction`
  Vec3 direction{0.0f, 1.0f, 0.0f};  ///< local axis the particles are thrown along
  float spread = 20.0f;              ///< degrees off `direction`, at most
  float radius = 0.0f;               ///< m: births are scattered within a sphere of this radius
  float sizeStart = 0.3f;            ///< m across at birth
  float sizeEnd = 1.0f;              ///< m across at the end of life
  Color colorStart{1.0f, 1.0f, 1.0f, 0.6f};  ///< colour and opacity at birth
  Color colorEnd{1.0f, 1.0f, 1.0f, 0.0f};    ///< and at the end of life
  float gravity = 0.0f;                      ///< m/s² downwards (negative: rises, as smoke)
  float drag = 0.0f;                         ///< share of the speed lost a second (0 none)
  /// A picture of assets/textures/ ("textures/particle_smoke.png"); empty: a soft round
  /// spot.
  std::string texture;
  bool additive = false;  ///< light added (sparks, glints) instead of laid over (dust)
  Driver driver = Driver::Always;
  float driverFull = 1.0f;  ///< the driver's value at which the full rate is reached
  Ref<SceneObject> source;  ///< the object the driver reads; empty: this object
  int burst = 0;            ///< particles thrown at once when the emitter starts

  /// One particle alive now, in world space.
  struct Particle {
    Vec3 position{0.0f};
    float size = 0.0f;  ///< m across
    Color color;
  };
  /// The particles alive at the last frame step, oldest first (`out` is cleared first).
  void particles(std::vector<Particle>& out) const;
  /// How many are alive.
  std::size_t aliveCount() const { return births_.size(); }
  /// The driver's share of the rate at the last frame step, 0..1.
  float driverShare() const { return share_; }

  void onStarted() override;
  void onFrame() override;

 private:
  struct Birth {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    std::uint32_t seed = 0;
  };
  float readDriver(float dt);
  void emit(std::size_t count, const Vec3& from, const Vec3& movedBy);
  std::vector<Birth> births_;
  float owed_ = 0.0f;  ///< particles owed by the rate, not yet born
  float share_ = 0.0f;
  std::uint32_t born_ = 0;  ///< particles ever born: the seed of the next
  float lastSlider_ = 0.0f, lastScale_ = 0.0f;
  Vec3 lastSourcePos_{0.0f}, lastPos_{0.0f};
  bool hasLast_ = false;
};

/// A view into the scene; the renderer draws from the active camera of highest priority.
class Camera : public Component {
  QUARRY_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 3000.0f;
  int priority = 0;
  /// Joins the world's list of cameras, where the one that shows the world is looked for.
  void onCreated() override;
};

/// Flies its object (a camera) through the poses of `shots` in order over `duration`
/// seconds of game time from its start, easing in and out, and holds the last pose.
class CameraFlight : public Component {
  QUARRY_COMPONENT(CameraFlight)
 public:
  std::vector<Ref<Transform>> shots;  ///< the poses to pass through (position and rotation)
  float duration = 10.0f;             ///< s of game time for the whole flight

  /// 0 at the start, 1 at the last shot.
  float progress() const { return duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) : 1.0f; }
  void onStarted() override;
  void onLateFrame() override;

 private:
  float elapsed_ = 0.0f;
};

/// A thrown piece (debris, a chip of a cut stone): flies from its pose at the start with
/// `velocity` (m/s, in its parent's frame at the start), falls under `gravity`, tumbles by
/// `spin` (degrees a second about its own axes) and comes to rest at `groundHeight` (world y).
class Ballistic : public Component {
  QUARRY_COMPONENT(Ballistic)
 public:
  Vec3 velocity{0.0f};
  float gravity = 9.81f;
  Vec3 spin{0.0f};
  float groundHeight = 0.0f;

  bool resting() const { return resting_; }
  void onStarted() override;
  void onFrame() override;

 private:
  Vec3 worldVelocity_{0.0f};
  bool resting_ = false;
};

}  // namespace quarry
