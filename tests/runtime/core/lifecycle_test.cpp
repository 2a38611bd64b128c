// SPDX-License-Identifier: MIT
// The lifecycle contract: created, started, frame order, activation, destroy, loads.

#include <gmock/gmock.h>

#include "support/probe.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

// Builds small scenes out of labelled probes, moves the world on by ticks and checks what the
// probes wrote down. Hooks append "label.hook" to one static journal, which outlives a single
// test, so SetUp must empty it first. A test fills its scene in a builder, boots it and then
// compares either the whole journal or the entries of one hook. The later tests use the same boot
// and tick cycle to check the clocks, references, lookups and scene loads.
class Lifecycle : public WorldTest {
 protected:
  void SetUp() override { Probe::journal().clear(); }
  static std::vector<std::string> only(const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& l : Probe::journal())
      if (l.ends_with("." + hook)) out.push_back(l);
    return out;
  }
  Probe& probe(SceneObject& o, std::string label) {
    auto& p = o.addComponent<Probe>();
    p.label = std::move(label);
    return p;
  }
};

TEST_F(Lifecycle, CreatedHooksOfASceneRunBeforeAnyStartedAndStartedBeforeFirstFrame) {
  bootScene([&](World& w) {
    probe(w.createObject("A"), "A");
    probe(w.createObject("B"), "B");
  });
  // Booting alone runs created and enabled, object by object. The probes get their labels after
  // addComponent, so these entries also show that the hooks wait until the scene builder has
  // returned.
  EXPECT_THAT(Probe::journal(), ElementsAre("A.created", "A.enabled", "B.created", "B.enabled"));
  tick();
  // An exact match works here because the first tick simulates no physics step, so no physics
  // entries come between.
  EXPECT_THAT(Probe::journal(),
              ElementsAre("A.created", "A.enabled", "B.created", "B.enabled", "A.started",
                          "B.started", "A.frame", "B.frame", "A.late", "B.late"));
}

TEST_F(Lifecycle, ObjectActivatedInACreatedHookIsCreatedInsideTheCall) {
  bootScene([&](World& w) {
    auto& a = w.createObject("A");
    auto& b = w.createObject("B");
    b.setActive(false);
    auto& c = w.createObject("C");
    auto& d = w.createObject("D", &c);
    probe(a, "A").created = [&b](Probe&) {
      // B is still inactive and uncreated at this point, so the activation itself has to run its
      // created hook before returning to A.
      b.setActive(true);
      Probe::journal().push_back("A.after-activate");
    };
    probe(b, "B");
    probe(c, "C");
    probe(d, "D");
  });
  // B appears once: the boot pass does not create it again when it gets past A.
  EXPECT_THAT(only("created"), ElementsAre("A.created", "B.created", "C.created", "D.created"));
  EXPECT_EQ(Probe::journal()[1], "B.created");  // nested, before A continues
  tick();
  EXPECT_THAT(only("started"), ElementsAre("A.started", "B.started", "C.started", "D.started"));
}

TEST_F(Lifecycle, InactiveObjectGetsCreatedOnFirstActivationOnly) {
  SceneObject* b = nullptr;
  bootScene([&](World& w) {
    b = &w.createObject("B");
    b->setActive(false);
    probe(*b, "B");
  });
  // Frames passing do not create an inactive object; only the activation below does.
  tick(2);
  EXPECT_TRUE(only("created").empty());
  b->setActive(true);
  b->setActive(false);
  b->setActive(true);
  EXPECT_THAT(only("created"), ElementsAre("B.created"));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
  Probe* p = nullptr;
  bootScene([&](World& w) {
    p = &probe(w.createObject("A"), "A");
    // Disabled before the created hooks run, yet created depends on the object being active, not
    // on the component being enabled.
    p->setEnabled(false);
  });
  tick(3);
  EXPECT_THAT(only("created"), ElementsAre("A.created"));
  EXPECT_TRUE(only("started").empty());
  p->setEnabled(true);
  tick();
  EXPECT_THAT(only("started"), ElementsAre("A.started"));
}

// L joins while the frame step is running, so it is created, enabled and started but gets no
// L.frame. It does take part in the late step, ahead of T because it is the older object.
TEST_F(Lifecycle, ActivatedDuringFrameStepStartsAtT9AndGetsThatFramesLateStep) {
  SceneObject* later = nullptr;
  bootScene([&](World& w) {
    later = &w.createObject("Later");
    later->setActive(false);
    probe(*later, "L");
    probe(w.createObject("Trigger"), "T").frame = [&](Probe&) { later->setActive(true); };
  });
  tick();
  EXPECT_THAT(Probe::journal(),
              ElementsAre("T.created", "T.enabled", "T.started", "T.frame", "L.created",
                          "L.enabled", "L.started", "L.late", "T.late"));
}

TEST_F(Lifecycle, PhysicsStepsFollowTheFixedClockPattern) {
  bootScene([](World&) {});
  std::vector<int> steps;
  for (int k = 1; k <= 12; ++k) {
    tick();
    steps.push_back(world.physicsStepsLastTick());
  }
  // A tick adds 50'000 units and a step needs 60'000. Tick 1 falls short; ticks 2 to 6 reach
  // 60'000 to 300'000, one step each, the last exactly on the boundary; tick 7 stands at 350'000,
  // short of 360'000. Twelve ticks and ten steps both come to 600'000, so the pattern repeats
  // without remainder.
  EXPECT_THAT(steps, ElementsAre(0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1));
  EXPECT_EQ(world.gameTime(), 12 * 50'000);
  EXPECT_EQ(world.fixedTime(), 10 * 60'000);
}

TEST_F(Lifecycle, HalfTimeScaleRunsFiveStepsPerTwelveTicks) {
  bootScene([](World&) {});
  world.setTimeScale(0.5f);
  std::vector<int> steps;
  for (int k = 1; k <= 12; ++k) {
    tick();
    steps.push_back(world.physicsStepsLastTick());
  }
  // Ticks now add 25'000 units, so the first step comes at tick 3 (75'000) and the second at tick
  // 5 (125'000, past 120'000). Tick 12 lands exactly on 300'000, the fifth step.
  EXPECT_THAT(steps, ElementsAre(0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  SceneObject* victim = nullptr;
  bootScene([&](World& w) {
    victim = &w.createObject("Victim");
    probe(*victim, "V");
    probe(w.createObject("Killer"), "K").frame = [&](Probe&) {
      if (world.frame() == 2) destroy(*victim);
    };
  });
  tick();
  // Drops the boot hooks and frame 1, so that the journal holds only the frame of the destroy.
  Probe::journal().clear();
  Ref<SceneObject> ref = victim;
  tick();
  // Frame 2 does simulate a physics step; its entries are removed because only the order around
  // the destroy matters here.
  std::erase_if(Probe::journal(), [](const std::string& l) { return l.ends_with(".physics"); });
  // V still gets its late step after being destroyed in K's frame hook; disabled and destroyed
  // follow once all late hooks are done.
  EXPECT_THAT(Probe::journal(),
              ElementsAre("V.frame", "K.frame", "V.late", "K.late", "V.disabled", "V.destroyed"));
  EXPECT_FALSE(ref);
  EXPECT_EQ(find("Victim"), nullptr);
}

TEST_F(Lifecycle, RefsReadEmptyAfterDestroyOfObjectOrComponent) {
  bootScene([](World&) {});
  SceneObject& o = make("O");
  auto& p = o.addComponent<Probe>();
  Ref<SceneObject> ro = &o;
  Ref<Transform> rt = &o.transform();
  Ref<Probe> rp = &p;
  EXPECT_EQ(rp.get(), &p);
  EXPECT_EQ(rt.get(), &o.transform());
  // Destroying a component leaves its object alive, so only rp turns empty. Destroying the object
  // below takes its transform along.
  destroy(p);
  tick();
  EXPECT_FALSE(rp);
  EXPECT_TRUE(ro);
  destroy(o);
  tick();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rt);
}

TEST_F(Lifecycle, FindSkipsInactiveObjectsAndPrefersTheOldest) {
  bootScene([](World&) {});
  SceneObject& parent = make("Parent");
  make("Hidden", &parent);
  SceneObject& first = make("Twin");
  make("Twin");
  parent.setActive(false);
  // Hidden's own active flag was never touched; the inactive parent is enough to keep it out of
  // the search.
  EXPECT_EQ(find("Hidden"), nullptr);
  EXPECT_EQ(find("Twin"), &first);
  parent.setActive(true);
  EXPECT_NE(find("Hidden"), nullptr);
  first.setTag("Music");
  EXPECT_EQ(findAllWithTag("Music").size(), 1u);
  first.setActive(false);
  EXPECT_TRUE(findAllWithTag("Music").empty());
}

TEST_F(Lifecycle, SceneLoadIsDeferredAndKeepsSurvivors) {
  SceneObject* keeper = nullptr;
  world.addScene("Zero", [&](World& w) {
    keeper = &w.createObject("Keeper");
    probe(*keeper, "K").started = [](Probe& p) { markSurvivesSceneLoads(p.object()); };
    probe(w.createObject("Plain"), "P");
  });
  world.addScene("One", [&](World& w) { probe(w.createObject("New"), "N"); });
  // Boots directly instead of through bootScene because the test needs two scenes, numbered in the
  // order they were added.
  world.boot(0);
  tick();
  scenes::load(1);
  EXPECT_EQ(scenes::activeBuildNumber(), 0);  // still the old scene this frame
  EXPECT_NE(find("Plain"), nullptr);
  Probe::journal().clear();
  tick();
  EXPECT_EQ(scenes::activeBuildNumber(), 1);
  EXPECT_EQ(scenes::activeName(), "One");
  EXPECT_EQ(find("Plain"), nullptr);
  EXPECT_EQ(find("Keeper"), keeper);
  EXPECT_NE(find("New"), nullptr);
  EXPECT_THAT(only("created"), ElementsAre("N.created"));
  tick();
  // K.started would show up here if the load restarted the survivor, since the journal was cleared
  // after its first start.
  EXPECT_THAT(only("started"), ElementsAre("N.started"));  // the survivor is not started again
}

TEST_F(Lifecycle, InvalidSceneLoadIsIgnoredWithAnError) {
  bootScene([](World&) {});
  scenes::load(7);
  tick();
  EXPECT_EQ(scenes::activeBuildNumber(), 0);
  EXPECT_EQ(world.log().errorCount(), 1u);
}

TEST_F(Lifecycle, NegativeTimeScaleIsRefusedAndLargeOnesClamped) {
  bootScene([](World&) {});
  time::setScale(-1.0f);
  // A refused value leaves the earlier scale in place, while one that is too large is replaced by
  // the limit of 100.
  EXPECT_EQ(time::scale(), 1.0f);
  time::setScale(500.0f);
  EXPECT_EQ(time::scale(), 100.0f);
}

TEST_F(Lifecycle, TimeScaleChangeTakesEffectNextFrame) {
  std::vector<float> deltas;
  bootScene([&](World& w) {
    probe(w.createObject("A"), "A").frame = [&](Probe&) {
      deltas.push_back(time::deltaTime());
      if (deltas.size() == 1) time::setScale(0.0f);
    };
  });
  tick(2);
  // Two entries mean that frame hooks go on running at scale zero; only their delta becomes 0.
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_FLOAT_EQ(deltas[0], 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(deltas[1], 0.0f);
}

}  // namespace
}  // namespace quarry::test
