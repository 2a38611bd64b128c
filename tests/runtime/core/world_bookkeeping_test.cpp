// SPDX-License-Identifier: MIT
// What the world keeps to save work in every frame, checked against what it stands for:
// type checks by the described type's table (classes under classes, and one without a
// description of its own), the lists of components with steps (in creation order, what
// one component showed of its class standing for all of them), the order of objects after
// destroys, and the world poses kept between changes.

#include <gmock/gmock.h>

#include <random>

#include "runtime/core/cameras.h"
#include "support/probe.h"
#include "support/world_fixture.h"

namespace quarry::test {

// A described class, one described under it, and one under that without a description.
class Tool : public Component {
  QUARRY_COMPONENT(Tool)
};
class Drill : public Tool {
  QUARRY_COMPONENT(Drill)
};
class Bit : public Drill {};

// Only a physics step; counts them.
class Pusher : public Component {
  QUARRY_COMPONENT(Pusher)
 public:
  int steps = 0;
  void onPhysicsStep() override { ++steps; }
};

QUARRY_DESCRIBE(Tool) {}
QUARRY_DESCRIBE(Drill) {}
QUARRY_DESCRIBE(Pusher) {}

namespace {

using ::testing::ElementsAre;

class WorldBookkeeping : public WorldTest {
 protected:
  void SetUp() override { Probe::journal().clear(); }
};

TEST_F(WorldBookkeeping, TypeChecksFindClassesAndTheClassesUnderThem) {
  SceneObject& tool = make("Tool");
  SceneObject& drill = make("Drill");
  SceneObject& bit = make("Bit");
  Tool* t = &tool.addComponent<Tool>();
  drill.addComponent<Probe>();
  Drill* d = &drill.addComponent<Drill>();
  Bit* b = &bit.addComponent<Bit>();
  // Twice over: the first answers are worked out, the second read back from the table.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(tool.getComponent<Tool>(), t);
    EXPECT_EQ(tool.getComponent<Drill>(), nullptr);
    EXPECT_EQ(tool.getComponent<Bit>(), nullptr);
    EXPECT_EQ(drill.getComponent<Tool>(), d);
    EXPECT_EQ(drill.getComponent<Drill>(), d);
    EXPECT_EQ(drill.getComponent<Bit>(), nullptr);
    EXPECT_EQ(bit.getComponent<Tool>(), b);
    EXPECT_EQ(bit.getComponent<Drill>(), b);
    EXPECT_EQ(bit.getComponent<Bit>(), b);
    EXPECT_EQ(bit.getComponent<Probe>(), nullptr);
    EXPECT_EQ(componentCast<Drill>(static_cast<Component*>(t)), nullptr);
    EXPECT_EQ(componentCast<Tool>(static_cast<const Component*>(d)), d);
  }
  // A second drill is answered from what the first one taught.
  SceneObject& more = make("More");
  more.addComponent<Tool>();
  Drill* d2 = &more.addComponent<Drill>();
  more.addComponent<Bit>();
  EXPECT_EQ(more.getComponent<Drill>(), d2);
  EXPECT_EQ(more.getComponents<Tool>().size(), 3u);
  EXPECT_EQ(more.getComponents<Drill>().size(), 2u);
  EXPECT_EQ(more.getComponents<Bit>().size(), 1u);
}

TEST_F(WorldBookkeeping, StepsGoInCreationOrderAndOneComponentSpeaksForItsClassOnly) {
  SceneObject& older = make("Older");
  SceneObject& newer = make("Newer");
  newer.addComponent<Probe>().label = "N";
  Pusher& first = make("Pusher").addComponent<Pusher>();
  tick(3);  // the pusher has shown that its class has no frame or late step
  // Attached later to the older object, a probe still steps before the newer one's.
  Probe& o = older.addComponent<Probe>();
  o.label = "O";
  auto frameHooks = [] {
    std::vector<std::string> out;
    for (const auto& l : Probe::journal())
      if (!l.ends_with(".physics")) out.push_back(l);
    Probe::journal().clear();
    return out;
  };
  Probe::journal().clear();
  tick();
  EXPECT_THAT(frameHooks(), ElementsAre("O.started", "O.frame", "N.frame", "O.late", "N.late"));
  // A new pusher takes its physics steps though its class has no frame step.
  Pusher& second = make("Second").addComponent<Pusher>();
  const int before = first.steps;
  tick(6);
  EXPECT_GT(first.steps, before);
  EXPECT_EQ(second.steps, first.steps - before);
  // Gone from the middle of the lists, the others step on.
  world.destroy(o);
  tick();
  frameHooks();
  const int was = second.steps;
  tick(2);
  EXPECT_THAT(frameHooks(), ElementsAre("N.frame", "N.late", "N.frame", "N.late"));
  EXPECT_GT(second.steps, was);
  world.destroy(older);
  tick();
  EXPECT_THAT(frameHooks(), ElementsAre("N.frame", "N.late"));
}

TEST_F(WorldBookkeeping, ObjectsKeepTheirCreationOrderAcrossDestroys) {
  std::vector<SceneObject*> made;
  for (int i = 0; i < 8; ++i) made.push_back(&make("O" + std::to_string(i)));
  make("Child", made[2]);
  world.destroy(*made[2]);  // and its child
  world.destroy(*made[5]);
  tick();
  SceneObject& late = make("Late");
  std::vector<std::string> names;
  for (SceneObject* o : world.objects()) names.push_back(o->name());
  EXPECT_THAT(names, ElementsAre("O0", "O1", "O3", "O4", "O6", "O7", "Late"));
  EXPECT_EQ(world.objectsInOrder().back(), &late);
}

TEST_F(WorldBookkeeping, TheActiveCameraIsTheEnabledShownOneOfHighestPriorityFirstMade) {
  EXPECT_EQ(activeCamera(world), nullptr);
  Camera& a = make("A").addComponent<Camera>();
  SceneObject& hidden = make("Hidden");
  hidden.setActive(false);
  Camera& h = hidden.addComponent<Camera>();  // joins the list only once shown
  h.priority = 5;
  Camera& b = make("B").addComponent<Camera>();
  EXPECT_EQ(activeCamera(world), &a) << "equal priorities: the one made first";
  b.priority = 1;
  EXPECT_EQ(activeCamera(world), &b);
  hidden.setActive(true);
  EXPECT_EQ(activeCamera(world), &h);
  h.setEnabled(false);
  EXPECT_EQ(activeCamera(world), &b);
  world.destroy(b.object());
  tick();
  EXPECT_EQ(activeCamera(world), &a);
}

// The world pose from the locals up the chain, as it stands now.
Mat4 chainPose(const Transform& t) {
  const Mat4 m = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                 glm::scale(Mat4(1.0f), t.localScale());
  return t.parent() ? chainPose(*t.parent()) * m : m;
}
Quat chainRotation(const Transform& t) {
  return t.parent() ? chainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

TEST_F(WorldBookkeeping, WorldPosesFollowEveryChangeOfTheChain) {
  // Moves, turns, scales and re-parentings in a random order, the poses asked for between
  // them (so that kept poses meet the changes above them).
  std::vector<Transform*> nodes;
  for (int i = 0; i < 12; ++i)
    nodes.push_back(
        &make("N" + std::to_string(i), i ? &nodes[(i - 1) / 2]->object() : nullptr).transform());
  std::mt19937 random(7);
  auto any = [&] { return nodes[std::uniform_int_distribution<std::size_t>(0, 11)(random)]; };
  auto value = [&] { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(random); };
  for (int step = 0; step < 400; ++step) {
    Transform* t = any();
    switch (step % 6) {
      case 0:
        t->setLocalPosition({value(), value(), value()});
        break;
      case 1:
        t->setLocalRotation(eulerDegrees({value() * 40, value() * 40, value() * 40}));
        break;
      case 2:
        t->setLocalScale({1.0f + 0.2f * value(), 1.0f, 1.0f - 0.2f * value()});
        break;
      case 3:
        t->setPosition({value(), value(), value()});
        break;
      case 4:
        if (Transform* p = any(); !p->isUnder(*t)) t->setParent(p, step % 4 == 0);
        break;
      case 5:
        t->setParent(nullptr);
        break;
    }
    for (int k = 0; k < 3; ++k) {
      const Transform* q = any();
      ASSERT_EQ(q->localToWorld(), chainPose(*q)) << "step " << step;
      ASSERT_EQ(q->rotation(), chainRotation(*q)) << "step " << step;
      if (q->parent()) {
        ASSERT_EQ(q->position(), Vec3(chainPose(*q->parent()) * glm::vec4(q->localPosition(), 1)));
      }
    }
  }
}

}  // namespace
}  // namespace quarry::test
