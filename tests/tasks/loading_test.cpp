// SPDX-License-Identifier: MIT
// Loading material with real contacts: the bucket picks ground stones and drops them
// into the truck's load volume; the loader's scoop takes up coal piles and unloads them
// into trucks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "state/game_constants.h"
#include "support/physics_fixture.h"
#include "tasks/loading.h"
#include "tasks/tasks_fixture.h"

namespace quarry::test {
namespace {

/// Counts the collisions that begin on its object.
class StoneBeginCounter : public Component {
  QUARRY_COMPONENT(StoneBeginCounter)
 public:
  int begins = 0;
  void onCollisionBegin(const Collision& /*c*/) override { ++begins; }
};
QUARRY_DESCRIBE(StoneBeginCounter) {}

class LoadingSite : public PhysicsWorldTest {
 protected:
  tasks::CompletionWatch* watch = nullptr;

  void SetUp() override {
    for (const char* tag : {"Bucket", "Stone", "Rad"}) world.declareTag(tag);
  }
  int tickUntil(const std::function<bool()>& done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      tick();
      if (done()) return n;
    }
    return -1;
  }
  void moveTo(SceneObject& o, Vec3 p) { o.transform().setPosition(p); }
};

// --- The bucket ------------------------------------------------------------------

class BucketSite : public LoadingSite {
 protected:
  SceneObject* bucket = nullptr;
  SceneObject* dropped = nullptr;
  std::vector<SceneObject*> groundStones;
  std::vector<SceneObject*> carried;
  const Vec3 truckVolume{0.0f, 10.0f, 50.0f};

  void SetUp() override {
    LoadingSite::SetUp();
    watch = &tasks::makeHud(world, 13);
    dropped = &make("Dropped");
    dropped->setActive(false);
    ground();
    for (int i = 0; i < 4; ++i) {
      auto& g = box("Ground" + std::to_string(i), {10.0f * static_cast<float>(i), 0.5f, 0.0f});
      g.addComponent<StoneCollection>();
      groundStones.push_back(&g);
    }
    auto& volume = zone("BedVolume", "Stone", truckVolume, {4.0f, 4.0f, 4.0f});
    (void)volume;
  }
  /// The bucket, empty or with `stones` hidden carried stones hanging below it.
  void makeBucket(int stones) {
    bucket = &box("Bucket", {0.0f, 10.0f, -30.0f}, 1.0f, /*kinematic=*/true);
    bucket->setTag("Bucket");
    for (int i = 0; i < stones; ++i) {
      auto& c = make("Carried" + std::to_string(i), bucket);
      c.setActive(false);
      c.transform().setLocalPosition({0.0f, -1.0f, 0.0f});
      auto& rb = c.addComponent<Rigidbody>();
      rb.setKinematic(true);
      rb.setUseGravity(false);
      rb.setConstraints(Rigidbody::FreezeRotation);
      auto& hull = c.addComponent<Collider>();
      hull.shape = Collider::Shape::ConvexMesh;
      hull.size = Vec3(0.5f);
      c.addComponent<StoneDrop>().stones = dropped;
      carried.push_back(&c);
    }
  }
  /// Lowers the bucket onto a stone lying on the ground, as the arm does, until `done`
  /// or it rests 0.1 into the stone; true when `done` held.
  bool lowerOnto(SceneObject& stone, const std::function<bool()>& done) {
    const Vec3 top = stone.transform().position() + Vec3(0.0f, 2.5f, 0.0f);
    for (int i = 0; i <= 40; ++i) {
      moveTo(*bucket, top - Vec3(0.0f, std::min(1.6f, 0.05f * static_cast<float>(i)), 0.0f));
      tick();
      if (done()) return true;
    }
    return false;
  }
};

TEST_F(BucketSite, TheBucketSwapsLiftsAndReleasesThreeStonesAndTheThirdCompletes) {
  makeBucket(3);
  tick();
  std::int64_t third = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SceneObject& ground = *groundStones[static_cast<std::size_t>(i)];
    SceneObject& stone = *carried[static_cast<std::size_t>(i)];
    ASSERT_TRUE(lowerOnto(ground, [&] { return !ground.activeSelf(); }));
    EXPECT_TRUE(stone.activeSelf()) << "the first hidden stone in the bucket is shown";
    EXPECT_EQ(bucket->tag(), "Untagged");
    if (i == 0) {
      // A bucket that carries leaves the other ground stones where they are.
      lowerOnto(*groundStones[3], [] { return false; });
      EXPECT_TRUE(groundStones[3]->activeSelf());
      EXPECT_EQ(bucket->tag(), "Untagged");
    }
    moveTo(*bucket, truckVolume + Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_GT(tickUntil([&] { return GameConstants::StoneCount == i + 1; }, 10), 0);
    auto& rb = *stone.getComponent<Rigidbody>();
    EXPECT_FALSE(rb.isKinematic());
    EXPECT_TRUE(rb.useGravity());
    EXPECT_EQ(rb.constraints(), 0u);
    EXPECT_EQ(stone.transform().parent(), nullptr);
    EXPECT_EQ(stone.transform().position(), truckVolume) << "detached where it hung";
    EXPECT_TRUE(stone.getComponent<Collider>()->isTrigger());
    EXPECT_EQ(bucket->tag(), "Bucket");
    EXPECT_TRUE(dropped->activeSelf());
    EXPECT_TRUE(logged("StoneCount " + std::to_string(i + 1)));
    if (i < 2) {
      EXPECT_EQ(watch->count(), 0);
    } else {
      third = time::frameCount();
    }
    // Released: it falls freely, through the truck.
    tick(30);
    EXPECT_LT(stone.transform().position().y, truckVolume.y - 1.0f);
  }
  tick(100);
  EXPECT_EQ(watch->frames, std::vector<std::int64_t>{third + 120});
}

TEST_F(BucketSite, AnEmptyBucketLeavesTheGroundStoneAndKeepsItsTag) {
  makeBucket(0);
  auto& heard = groundStones[0]->addComponent<StoneBeginCounter>();
  tick();
  lowerOnto(*groundStones[0], [] { return false; });
  ASSERT_GE(heard.begins, 1) << "the bucket touched the stone";
  EXPECT_TRUE(groundStones[0]->activeSelf());
  EXPECT_EQ(bucket->tag(), "Bucket");
}

// --- The loader ------------------------------------------------------------------

class LoaderSite : public LoadingSite {
 protected:
  SceneObject* scoop = nullptr;
  SceneObject* scoopLoad = nullptr;
  SceneObject* truck = nullptr;
  SceneObject* truckLoad = nullptr;
  std::vector<SceneObject*> piles;

  void SetUp() override {
    LoadingSite::SetUp();
    watch = &tasks::makeHud(world, 4);
    scoop = &box("Scoop", {0.0f, 30.0f, 0.0f}, 0.5f, /*kinematic=*/true);
    scoop->setTag("Rad");
    scoopLoad = &make("ScoopLoad", scoop);
    scoopLoad->setActive(false);
    truck = &zone("Dumper", "Untagged", {0.0f, 0.0f, 40.0f}, {4.0f, 4.0f, 4.0f});
    truckLoad = &make("TruckLoad", truck);
    truckLoad->setActive(false);
    truckLoad->transform().setLocalScale(Vec3(100.0f));
    auto& t = truck->addComponent<RadTruck>();
    t.myMud = truckLoad;
    t.radMud = scoopLoad;
  }
  /// A coal pile at `x` whose local scale starts at `scale` (its volume 0.05 units a side).
  SceneObject& pile(float x, float scale) {
    auto& p = zone("Pile" + std::to_string(piles.size()), "Untagged", {x, 0.0f, 0.0f}, Vec3(0.05f));
    p.transform().setLocalScale(Vec3(scale));
    p.addComponent<RadMaterial>().Mud = scoopLoad;
    piles.push_back(&p);
    return p;
  }
  void scoopInto(SceneObject& o) { moveTo(*scoop, o.transform().position()); }
};

TEST_F(LoaderSite, APileGivesExactlyOneLoadAndAFullScoopInAPileChangesNothing) {
  auto& first = pile(0.0f, 60.0f);
  auto& second = pile(10.0f, 60.0f);
  tick();
  scoopInto(first);
  ASSERT_GT(tickUntil([] { return RadMaterial::isRadFilled; }, 12), 0);
  EXPECT_EQ(first.transform().localScale(), Vec3(50.0f));  // 2 a step: five steps
  EXPECT_FALSE(first.activeSelf());
  EXPECT_TRUE(scoopLoad->activeSelf());
  tick(60);
  EXPECT_EQ(first.transform().localScale(), Vec3(50.0f));
  scoopInto(second);
  tick(60);
  EXPECT_EQ(second.transform().localScale(), Vec3(60.0f));
  EXPECT_TRUE(second.activeSelf());
  EXPECT_TRUE(RadMaterial::isRadFilled);
}

TEST_F(LoaderSite, ATruckWithoutItsLoadSaysSoOnce) {
  truck->getComponent<RadTruck>()->myMud = nullptr;
  auto& first = pile(0.0f, 60.0f);
  tick();
  scoopInto(first);
  ASSERT_GT(tickUntil([] { return RadMaterial::isRadFilled; }, 12), 0);
  scoopInto(*truck);
  tick(120);  // a hundred steps with a full scoop in the truck
  EXPECT_EQ(world.log().count("RadTruck on \"Dumper\": no load object (myMud) set in the scene"),
            1u);
}

TEST_F(LoaderSite, FourDeliveriesIntoOneTruckCompleteTheLevelAndAFifthCompletesAgain) {
  for (int i = 0; i < 4; ++i) pile(10.0f * static_cast<float>(i), 60.0f);
  pile(40.0f, 50.0f);  // already used up: it goes at the first step of contact
  watch->resumeTime = true;
  tick();
  std::vector<std::int64_t> expected;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    scoopInto(*piles[static_cast<std::size_t>(i)]);
    const int took = tickUntil([] { return RadMaterial::isRadFilled; }, 20);
    ASSERT_GT(took, 0);
    if (i == 4) {
      EXPECT_LE(took, 3);  // the enter, then the first stay
    }
    scoopInto(*truck);
    const int unloading = tickUntil([&] { return GameConstants::RadCount == i + 1; }, 60);
    ASSERT_GT(unloading, 0);
    // The first load grows from 100 to 150 in 25 steps; the truck is full from then on,
    // so every later scoop is delivered at its first stay.
    if (i == 0) {
      EXPECT_GE(unloading, 25);
    } else {
      EXPECT_LE(unloading, 3);
    }
    EXPECT_FALSE(scoopLoad->activeSelf());
    EXPECT_FALSE(RadMaterial::isRadFilled);
    EXPECT_TRUE(truckLoad->activeSelf());
    if (i >= 3) expected.push_back(time::frameCount() + 120);
    // The empty scoop held in the truck changes nothing.
    const Vec3 load = truckLoad->transform().localScale();
    tick(30);
    EXPECT_EQ(truckLoad->transform().localScale(), load);
    EXPECT_EQ(GameConstants::RadCount, i + 1);
    if (i == 3) {
      EXPECT_EQ(watch->count(), 0) << "the wait is 2 s";
    }
  }
  tick(150);
  EXPECT_EQ(watch->frames, expected);
}

}  // namespace
}  // namespace quarry::test
