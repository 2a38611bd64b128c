// SPDX-License-Identifier: MIT
// The Bullet shapes of colliders, and what tells that a shape or a pose changed.

#include <algorithm>
#include <cmath>

#include "runtime/physics/physics_internal.h"

namespace quarry::bullet {

// Turns collider settings into Bullet shapes and gives the sync ways to notice change: a hash over
// a transform chain for poses, a comparable key for shapes. The scale is multiplied axis by axis
// up the chain and is part of the key, so rescaling a parent also yields a new shape.
Vec3 lossyScale(const Transform& t) {
  Vec3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
  return s;
}

std::uint64_t chainHash(const Transform& t) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) {
    // The address is mixed in with the version, so a new parent changes the hash even if its
    // version equals the old one's.
    h ^= reinterpret_cast<std::uintptr_t>(p) + p->poseVersion() * 0x9E3779B97F4A7C15ull;
    h *= 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

ShapeKey keyOf(const Collider& c, Vec3 scale) {
  ShapeKey k;
  k.shape = c.shape;
  k.center = c.center;
  k.size = c.size;
  k.radius = c.radius;
  k.height = c.height;
  if (c.shape == Collider::Shape::ConvexMesh) k.points = c.points;
  k.scale = scale;
  return k;
}

bool sameKey(const ShapeKey& k, const Collider& c, Vec3 scale) {
  return k.shape == c.shape && k.center == c.center && k.size == c.size && k.radius == c.radius &&
         k.height == c.height && k.scale == scale &&
         (c.shape == Collider::Shape::ConvexMesh ? k.points == c.points : k.points.empty());
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
  const Vec3 s = glm::abs(k.scale);
  const float maxXZ = std::max(s.x, s.z);
  auto box = [](Vec3 extents) {
    const Vec3 half = glm::max(extents * 0.5f, Vec3(0.005f));
    auto b = std::make_unique<btBoxShape>(toBt(half));
    // The margin lies inside a box; keep it smaller than a thin side.
    b->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return b;
  };
  switch (k.shape) {
    case Collider::Shape::Box:
      return box(k.size * s);
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(std::max(0.005f, k.radius * std::max(maxXZ, s.y)));
    case Collider::Shape::Capsule: {
      const float r = std::max(0.005f, k.radius * maxXZ);
      // Bullet wants the length between the cap centres: height 2 and radius 0.5 at scale 1 give
      // 1. A height below the diameter gives 0, a sphere.
      const float cylinder = std::max(0.0f, k.height * s.y - 2.0f * r);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case Collider::Shape::ConvexMesh: {
      if (k.points.empty()) return box(k.size * s);
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vec3& p : k.points) hull->addPoint(toBt(p * k.scale), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      return hull;
    }
  }
  return box(k.size * s);
}

}  // namespace quarry::bullet
