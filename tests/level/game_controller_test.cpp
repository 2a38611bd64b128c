// SPDX-License-Identifier: MIT
// GameController: zone fills and their actions, the worker pick-up, the dumper's
// unloading, hazard damage and its warnings, and what happens when a reference it
// relies on is missing. Contacts come from inside the physics step, as in a real run.
// Longer than most files: the vehicle chain is one component with many zones, each case
// on the same small fixture; split by zone, the fixture would be shared by four files.

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

/// A two-vehicle chain: `a` in use, `b` waiting inactive, a camera, the next marker.
class VehicleChain : public LevelTest {
 protected:
  Vehicle a, b;
  SceneObject *camObject = nullptr, *cp = nullptr, *worker = nullptr;
  FollowCamera* camera = nullptr;
  Image *fill = nullptr, *fade = nullptr, *health = nullptr, *warning = nullptr;

  /// Boots the chain; `more` adds zones and changes fields before the hooks run.
  void bootChain(int level, int levels, std::function<void(World&)> more = {}) {
    bootLevel(level, levels, [this, more](World& w) {
      a = vehicle(w, "Truck");
      b = vehicle(w, "Loader", false);
      // The waiting vehicle starts frozen with its driver off, so a test can tell whether a
      // hand-over really releases the body and enables the driver.
      b.body->setKinematic(true);
      b.driver->setEnabled(false);
      fill = &image(w, "Fill");
      fill->setFillAmount(0.0f);
      fade = &image(w, "Fade");
      health = &image(w, "HealthBar", true);
      warning = &image(w, "Warning");
      camObject = &obj(w, "Camera");
      camera = &camObject->addComponent<FollowCamera>();
      cp = &obj(w, "NextCP", nullptr, false);
      worker = &obj(w, "Worker");
      GameController& c = *a.controller;
      c.fill = fill;
      c.fade = fade;
      c.healthFill = health;
      c.warningPanel = warning;
      c.nextVehicle = &b.object->transform();
      c.nextCP = &cp->transform();
      c.cam = camObject;
      c.workerOnRoad = worker;
      // Both controllers share one fill and one health bar, as the bars belong to the screen and
      // not to a vehicle. After a hand-over the second controller works on the same images.
      b.controller->healthFill = health;
      b.controller->fill = fill;
      // Comes after the wiring above, so a test can clear a reference or set a flag without its
      // being overwritten.
      if (more) more(w);
    });
    tick();  // everything started
  }

  /// Enters `z`, then stays `stays` physics steps in it.
  void sit(Collider& z, int stays) {
    contacts->enter(*a.collider, z);
    // The extra step delivers the enter event; the stays that fill the zone's image follow it. A
    // step is 0.02 s, so 200 stays make four seconds.
    steps(1 + stays);
  }
  // The second vehicle boots inactive, so its being active is proof enough of a hand-over.
  bool handedOver() const { return b.object->activeSelf(); }
};

// --- Fills -----------------------------------------------------------------------------

TEST_F(VehicleChain, LeavingAZoneAfter3Point9SecondsDiscardsTheFill) {
  Collider* h = nullptr;
  bootChain(3, 3, [&](World& w) { h = &zone(w, "HandOver", "H"); });
  sit(*h, 195);  // 3.9 s
  EXPECT_TRUE(fill->object().activeSelf());
  // 195 stays of 0.005 each give 0.975.
  EXPECT_NEAR(fill->fillAmount(), 0.975f, 1e-4f);
  EXPECT_FALSE(handedOver());

  // Leaving must reset the fill as well as hide it, or the next visit to a zone would start nearly
  // full. The zone itself survives for another try.
  contacts->leave(*a.collider, *h);
  steps(1);
  EXPECT_FALSE(fill->object().activeSelf());
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  EXPECT_FALSE(handedOver());
  EXPECT_NE(find("HandOver"), nullptr);
}

TEST_F(VehicleChain, FourSecondsInAHandOverZoneHandControlToTheNextVehicle) {
  Collider* h = nullptr;
  bootChain(3, 3, [&](World& w) { h = &zone(w, "HandOver", "H"); });
  // A damaged bar and a hit count of 7 are set so that the resets to 1 and 0 at the hand-over can
  // be seen.
  health->setFillAmount(0.4f);
  GameController::collisionCount = 7;
  // 199 stays give 0.995, one step short of full.
  sit(*h, 199);  // 3.98 s
  EXPECT_FALSE(handedOver());
  EXPECT_LT(fill->fillAmount(), 1.0f);

  steps(2);  // the fill reaches exactly 1 within 4.02 s (float steps of 0.005)
  // Stops the test here when no hand-over came, as the checks below all describe its results.
  ASSERT_TRUE(handedOver());
  EXPECT_FALSE(b.body->isKinematic());
  EXPECT_TRUE(b.driver->enabled());
  EXPECT_EQ(camera->target(), b.object);
  EXPECT_EQ(Minimap::instance().playerTransform.get(), &b.object->transform());
  EXPECT_TRUE(cp->activeSelf());
  EXPECT_EQ(health->fillAmount(), 1.0f);
  EXPECT_EQ(find("HandOver"), nullptr);
  // The vehicle that handed over stays where it stopped, its controller still enabled.
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_TRUE(a.driver->enabled());
  EXPECT_FALSE(fill->object().activeSelf());
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  // The next vehicle's controller started: it is the vehicle in use now.
  EXPECT_EQ(GameController::instance.get(), b.controller);
  // The count is static and shared by the vehicles, so the new one must start from zero or its
  // first hit would raise no warning.
  EXPECT_EQ(GameController::collisionCount, 0);
}

TEST_F(VehicleChain, TheLastVehiclesHandOverZoneCompletesTheLevelASecondLater) {
  Collider* h = nullptr;
  bootChain(3, 3, [&](World& w) {
    h = &zone(w, "Drop", "H");
    // This flag alone turns the same zone from a hand-over into the end of the level.
    a.controller->isLastVehicle = true;
  });
  hud.ui->OK();
  sit(*h, 201);
  EXPECT_FALSE(handedOver());
  // The clock stops as soon as the zone is full, so time can't run out during the second before
  // the panel opens.
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_FALSE(hud.complete->activeSelf());
  // The two waits make 60 frames: the panel must still be closed after 57 and open by the 60th,
  // which pins the delay to about one second.
  tick(57);
  EXPECT_FALSE(hud.complete->activeSelf());
  tick(3);
  EXPECT_TRUE(hud.complete->activeSelf());
  // Completing level 3 while "Levels" is 3 raises the stored progress to 4.
  EXPECT_EQ(prefs::getInt(keys::kLevels), 4);
}

// --- Pick-up -------------------------------------------------------------------------------

TEST_F(VehicleChain, TheWorkerTruckPicksUpFreezesFadesAndBecomesTheLastVehicle) {
  // The pick-up works in two stages. When the fill completes, the zone goes, the truck freezes,
  // its content appears, the worker vanishes and the fade shows. When the fade ends, the truck is
  // released, the next marker appears and the truck becomes the last vehicle.
  Collider *p = nullptr, *drop = nullptr;
  bootChain(0, 0, [&](World& w) {
    p = &zone(w, "Worker pick-up", "P");
    drop = &zone(w, "MiningSite", "H");
    a.controller->isLabourTruck = true;
  });
  hud.ui->OK();
  sit(*p, 201);
  EXPECT_EQ(find("Worker pick-up"), nullptr);
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_FALSE(fill->object().activeSelf());
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  EXPECT_TRUE(fade->object().activeSelf());
  EXPECT_TRUE(a.content->activeSelf());
  EXPECT_FALSE(worker->activeSelf());
  // The flag and the marker must wait for the fade to end, so neither may have changed yet.
  EXPECT_FALSE(a.controller->isLastVehicle);
  EXPECT_FALSE(cp->activeSelf());

  tick(62);  // the fade lasts one second
  EXPECT_FALSE(fade->object().activeSelf());
  EXPECT_FALSE(a.body->isKinematic());
  EXPECT_TRUE(cp->activeSelf());
  EXPECT_TRUE(a.controller->isLastVehicle);

  // From now on its next hand-over zone completes the level.
  sit(*drop, 201);
  // The second hand-over completes the level through the one-second delay, and the next vehicle
  // stays inactive because this truck is now the last one.
  tick(61);
  EXPECT_FALSE(handedOver());
  EXPECT_TRUE(hud.complete->activeSelf());
  EXPECT_EQ(prefs::getInt(keys::kLevels), 1);
}

// Without isLabourTruck the pick-up runs its first stage only in part: the content appears, but
// the worker stays and nothing ends the fade or the freeze.
TEST_F(VehicleChain, AnotherVehicleCompletingAPickUpStaysFrozenBehindTheFade) {
  Collider* p = nullptr;
  bootChain(3, 3, [&](World& w) { p = &zone(w, "Pick", "P"); });
  sit(*p, 201);
  // Three times the length of the labour truck's fade, so a release that was merely late would
  // show up here.
  tick(180);
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_TRUE(fade->object().activeSelf());
  EXPECT_TRUE(a.content->activeSelf());
  EXPECT_TRUE(worker->activeSelf());
  EXPECT_FALSE(a.controller->isLastVehicle);
  EXPECT_FALSE(cp->activeSelf());
}

// --- Stop, accident, cut scene -----------------------------------------------------------

TEST_F(VehicleChain, AStopTriggerFreezesTheVehicleAndIsConsumed) {
  Collider* s = nullptr;
  bootChain(3, 3, [&](World& w) { s = &zone(w, "Stop", "S"); });
  contacts->enter(*a.collider, *s);
  steps(1);
  EXPECT_TRUE(a.body->isKinematic());
  // The trigger goes in the same step that freezes the body, so it can't stop the vehicle a second
  // time.
  EXPECT_EQ(find("Stop"), nullptr);
}

// Each accident starts its own two-second wait and a second one doesn't cancel or merge with the
// first. Both waits therefore end in a report of their own.
TEST_F(VehicleChain, TwoAccidentsBeforeTheWaitEndsReportFailureTwice) {
  Collider *w1 = nullptr, *w2 = nullptr;
  bootChain(2, 2, [&](World& w) {
    w1 = &zone(w, "River", "W");
    w2 = &zone(w, "Cliff", "W");
  });
  hud.ui->OK();
  UIHandler::isTimeFail = true;  // an accident closes a time-out offer's flag
  contacts->enter(*a.collider, *w1);
  steps(1);
  EXPECT_TRUE(UIHandler::otherFail);
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_FALSE(UIHandler::timeCheck);
  contacts->enter(*a.collider, *w2);
  steps(10);
  // Counted after both accidents, so the difference below holds only sounds started by the
  // reports.
  const auto sounds = soundsStarted();
  // The 11 physics steps so far come to 0.22 s, about 13 frames. Taking 20 off the two seconds
  // stops just short of the first report.
  tick(frames(2.0) - 20);
  EXPECT_FALSE(hud.fail->activeSelf());
  // The first report's interstitial holds the game; the second report comes after it.
  tickGame(frames(0.5));
  // Level 2 with "Levels" 2: both reports open the skip offer, each with its ad and sound.
  EXPECT_TRUE(hud.fail->activeSelf());
  EXPECT_EQ(hud.failPage(), 1);
  // Two ads and two sounds prove that both reports ran; the panel alone would look the same after
  // one.
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Fail"), 2u);
  EXPECT_EQ(soundsStarted() - sounds, 2u);
  EXPECT_TRUE(UIHandler::otherFail);
}

/// The gameplay scene's level roots: child 0 the driving content, child 1 the cut scene.
class CutSceneZone : public VehicleChain {
 protected:
  GamePlay* play = nullptr;
  std::vector<SceneObject*> roots;

  // Builds one inactive root per game level, in level order, so that roots[k] and Levels[k] are
  // the same object. Call it from the callback given to bootChain(), so that GamePlay exists
  // before the hooks run.
  void buildRoots(World& w) {
    roots.clear();
    play = &obj(w, "GamePlay").addComponent<GamePlay>();
    for (int k = 0; k < gameLevelCount(); ++k) {
      SceneObject& root = obj(w, "Level" + std::to_string(k), nullptr, false);
      // Creation order sets the child index, and the cut scene switches content by index: the
      // driving part must be child 0 and the cut scene child 1.
      SceneObject& driving = obj(w, "Driving", &root);
      obj(w, "FirstVehicle", &driving);
      obj(w, "CutScene", &root, false);
      play->Levels.push_back(&root.transform());
      roots.push_back(&root);
    }
  }
};

TEST_F(CutSceneZone, ACutSceneZoneStopsTheClockFadesAndSwitchesTheLevelsContent) {
  Collider* cs = nullptr;
  bootChain(7, 7, [&](World& w) {
    buildRoots(w);
    cs = &zone(w, "Factory door", "CS");
  });
  hud.ui->OK();
  // GamePlay must have activated level 7's root by now; otherwise the child checks below would be
  // about a root that isn't in play.
  ASSERT_TRUE(roots[7]->activeSelf());
  sit(*cs, 201);
  EXPECT_EQ(find("Factory door"), nullptr);
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_FALSE(fill->object().activeSelf());
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  EXPECT_TRUE(fade->object().activeSelf());
  EXPECT_FALSE(UIHandler::timeCheck);
  // The content is switched when the one-second fade ends, not when the zone fills. Driving goes
  // off and the cut scene comes on.
  tick(62);
  EXPECT_FALSE(fade->object().activeSelf());
  EXPECT_FALSE(roots[7]->transform().child(0).object().activeSelf());
  EXPECT_TRUE(roots[7]->transform().child(1).object().activeSelf());
  EXPECT_FALSE(UIHandler::timeCheck);  // the cut scene finishes the level itself
}

TEST_F(CutSceneZone, WithoutALevelLoaderTheCutSceneLogsAndStillLiftsTheFade) {
  Collider* cs = nullptr;
  // buildRoots() is left out on purpose, so there is no GamePlay to switch content. The routine
  // must skip just that step and carry on, or the screen would stay dark.
  bootChain(3, 3, [&](World& w) { cs = &zone(w, "Door", "CS"); });
  sit(*cs, 201);
  tick(62);
  EXPECT_FALSE(fade->object().activeSelf());
  EXPECT_TRUE(logged("GameController.cutScene: no GamePlay.manager, step skipped"));
}

// --- Unloading ---------------------------------------------------------------------------

/// A dumper: its parts animator holds the load (child 0) and the tipper (child 1, animated).
class DumperUnload : public VehicleChain {
 protected:
  Slider *body = nullptr, *base = nullptr;
  SceneObject *load = nullptr, *heap = nullptr;
  Animator *partsAnim = nullptr, *tipperAnim = nullptr;
  Collider* dt = nullptr;

  // Boots the chain at level 6 with the dumper's parts, two sliders and an unloading zone. The
  // scales are the starting sizes of the load and the heap, which the unloading steps change by 2
  // each and compare with their limits.
  void bootDumper(bool last, Vec3 loadScale, Vec3 heapScale) {
    bootChain(6, 6, [&, last, loadScale, heapScale](World& w) {
      SceneObject& parts = obj(w, "Parts", a.object);
      partsAnim = &parts.addComponent<Animator>();
      // The load must be created before the tipper, since the two are told apart by child index.
      load = &obj(w, "Mud", &parts);
      load->transform().setLocalScale(loadScale);
      tipperAnim = &obj(w, "Tipper", &parts).addComponent<Animator>();
      heap = &obj(w, "RoadMud");
      heap->transform().setLocalScale(heapScale);
      body = &obj(w, "MainBodySlider").addComponent<Slider>();
      base = &obj(w, "BaseSlider").addComponent<Slider>();
      a.controller->mainBody = body;
      a.controller->baseTrailer = base;
      a.controller->myMud = load;
      a.controller->roadMud = heap;
      a.controller->isLastVehicle = last;
      dt = &zone(w, "Unload", "DT");
    });
  }
};

// A step unloads when the base slider is at least 0.9, the body slider at least 0.6 and the load's
// z at least 50. The first three cases each miss one limit by a little (0.89, 0.59, 49.9); the
// last sits exactly on all three and still unloads.
TEST_F(DumperUnload, UnloadsOnlyWithBothSlidersUpAndEnoughLoad) {
  bootDumper(false, Vec3(60.0f, 60.0f, 50.0f), Vec3(10.0f));
  contacts->enter(*a.collider, *dt);
  steps(1);
  struct Case {
    float base, body, loadZ;
    bool unloads;
  };
  const Case cases[] = {
      {0.89f, 1.0f, 50.0f, false}, {0.9f, 0.59f, 50.0f, false}, {0.9f, 0.6f, 49.9f, false},
      {1.0f, 1.0f, 50.0f, true},   {0.9f, 0.6f, 50.0f, true},
  };
  for (const Case& c : cases) {
    base->setValue(c.base);
    body->setValue(c.body);
    load->transform().setLocalScale({60.0f, 60.0f, c.loadZ});
    heap->transform().setLocalScale(Vec3(10.0f));
    // Released before each step, so the check below shows that a stay in the zone freezes the
    // truck again, even when nothing is unloaded.
    a.body->setKinematic(false);
    steps(1);
    SCOPED_TRACE(testing::Message() << "base " << c.base << " body " << c.body << " z " << c.loadZ);
    EXPECT_TRUE(a.body->isKinematic());
    EXPECT_TRUE(hud.dumperInst->object().activeSelf());
    // Unloading moves 2 on each axis: the load goes from (60, 60, 50) to (58, 58, 48) and the heap
    // from 10 to 12.
    EXPECT_EQ(load->transform().localScale(),
              Vec3(60.0f, 60.0f, c.loadZ) - (c.unloads ? 2.0f : 0.0f));
    EXPECT_EQ(heap->transform().localScale(), Vec3(c.unloads ? 12.0f : 10.0f));
  }
  // The last case left z at 48: the next step checks before shrinking and stops.
  steps(1);
  EXPECT_EQ(load->transform().localScale().z, 48.0f);
  EXPECT_EQ(heap->transform().localScale(), Vec3(12.0f));
  EXPECT_FALSE(handedOver());
}

TEST_F(DumperUnload, AHeapOf250EndsTheUnloadingAndHandsOver) {
  bootDumper(false, Vec3(80.0f), Vec3(244.0f));
  // Cleared first so that the true below must come from the end of the unloading.
  UIHandler::isIn = false;
  contacts->enter(*a.collider, *dt);
  steps(1);
  base->setValue(1.0f);
  body->setValue(1.0f);
  // Both sliders were still down in the step that delivered the enter event, so the heap starts
  // from 244 here and reaches 248 in two steps.
  steps(2);
  EXPECT_EQ(heap->transform().localScale().x, 248.0f);
  EXPECT_FALSE(handedOver());
  steps(1);
  EXPECT_EQ(heap->transform().localScale().x, 250.0f);
  // Three unloading steps took 6 off 80. The load is still far above its limit of 50, so it was
  // the heap's size that ended the unloading.
  EXPECT_EQ(load->transform().localScale(), Vec3(74.0f));
  EXPECT_EQ(body->value(), 0.0f);
  EXPECT_EQ(base->value(), 0.0f);
  EXPECT_EQ(find("Unload"), nullptr);
  EXPECT_TRUE(UIHandler::isIn);
  EXPECT_FALSE(partsAnim->enabled());
  EXPECT_FALSE(tipperAnim->enabled());
  EXPECT_TRUE(handedOver());
  EXPECT_EQ(GameController::instance.get(), b.controller);
}

// The count the scene check trusts (unloadingSteps) is the count the zone takes.
TEST_F(DumperUnload, TheStepsOfAnUnloadingAreThoseTheZoneTakes) {
  struct Case {
    float loadZ, heapX;
    int steps;  ///< -1: the load runs out before the heap is full
  };
  const Case cases[] = {{252.0f, 50.0f, 100}, {248.0f, 50.0f, 100}, {247.0f, 50.0f, -1},
                        {80.0f, 244.0f, 3},   {50.0f, 248.0f, 1},   {49.0f, 248.0f, -1},
                        {60.0f, 250.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "load " << c.loadZ << " heap " << c.heapX);
    EXPECT_EQ(GameController::unloadingSteps(c.loadZ, c.heapX), c.steps);
    bootDumper(false, Vec3(c.loadZ), Vec3(c.heapX));
    contacts->enter(*a.collider, *dt);
    base->setValue(1.0f);
    body->setValue(1.0f);
    int unloaded = 0;
    for (int k = 0; k < 200 && !handedOver(); ++k) {
      const float before = heap->transform().localScale().x;
      steps(1);
      if (heap->transform().localScale().x != before) ++unloaded;
    }
    EXPECT_EQ(handedOver() ? unloaded : -1, c.steps);
  }
}

TEST_F(DumperUnload, TheLastDumperCompletesTheLevelInsteadOfHandingOver) {
  bootDumper(true, Vec3(80.0f), Vec3(248.0f));
  hud.ui->OK();
  contacts->enter(*a.collider, *dt);
  base->setValue(0.95f);
  body->setValue(0.7f);
  // The first step delivers the enter event and the second takes the heap from 248 to 250, which
  // ends the unloading.
  steps(2);
  EXPECT_EQ(find("Unload"), nullptr);
  EXPECT_FALSE(UIHandler::timeCheck);
  // The animators are switched off just when control passes on; the last dumper keeps both
  // running.
  EXPECT_TRUE(partsAnim->enabled());
  EXPECT_TRUE(tipperAnim->enabled());
  EXPECT_FALSE(handedOver());
  tick(62);
  EXPECT_TRUE(hud.complete->activeSelf());
}

// --- Hazards -----------------------------------------------------------------------------

class HazardHits : public VehicleChain {
 protected:
  Collider* rock = nullptr;
  Collider* fence = nullptr;

  void bootHazards() {
    bootChain(3, 3, [&](World& w) {
      SceneObject& r = obj(w, "Rock");
      r.setTag("Health");
      w.declareTag("Health");
      rock = &r.addComponent<Collider>();
      // The fence gets no tag, so hitting it shows that a contact alone does no damage.
      fence = &obj(w, "Fence").addComponent<Collider>();
    });
    hud.ui->OK();
  }
  void hitRock() {
    // One reported contact and one step to deliver it, so a call counts as exactly one hit.
    contacts->hit(*a.collider, *rock);
    steps(1);
  }
};

TEST_F(HazardHits, TheFirstAndTenthHitFreezeTheVehicleAndTheClockForTwoSeconds) {
  bootHazards();
  for (int n = 1; n <= 12; ++n) {
    // The bar is refilled before each hit; otherwise twelve hits could bring it down to the
    // failure limit and mix that outcome into the warnings.
    health->setFillAmount(1.0f);
    hitRock();
    SCOPED_TRACE(testing::Message() << "hit " << n);
    EXPECT_EQ(GameController::collisionCount, n);
    // Hits 11 and 12 are there to show that the warning doesn't keep coming once the tenth has
    // passed.
    const bool warns = n == 1 || n == 10;
    EXPECT_EQ(warning->object().activeSelf(), warns);
    EXPECT_EQ(a.body->isKinematic(), warns);
    EXPECT_EQ(UIHandler::timeCheck, !warns);
    // 1.9 s is inside the two-second freeze and the 0.2 s after it goes past the end, so both its
    // hold and its release are checked.
    tick(frames(1.9));
    EXPECT_EQ(a.body->isKinematic(), warns);
    EXPECT_EQ(UIHandler::timeCheck, !warns);
    tick(frames(0.2));
    EXPECT_FALSE(warning->object().activeSelf());
    EXPECT_FALSE(a.body->isKinematic());
    EXPECT_TRUE(UIHandler::timeCheck);
  }
}

// The damage varies from hit to hit, so the test samples thirty hits against the range instead of
// expecting one value. The 1e-6 allows for float rounding at the ends.
TEST_F(HazardHits, EachHitTakesBetweenOneAndTenPercentAndOtherTagsNothing) {
  bootHazards();
  contacts->hit(*a.collider, *fence);
  steps(1);
  EXPECT_EQ(GameController::collisionCount, 0);
  EXPECT_EQ(health->fillAmount(), 1.0f);
  for (int n = 0; n < 30; ++n) {
    health->setFillAmount(1.0f);
    hitRock();
    EXPECT_GE(1.0f - health->fillAmount(), 0.01f - 1e-6f);
    EXPECT_LE(1.0f - health->fillAmount(), 0.1f + 1e-6f);
  }
}

TEST_F(HazardHits, HealthFailsAtOrBelowFifteenPercent) {
  bootHazards();
  // 0.16 less any hit is at most 0.15: always a failure; 0.26 less any hit is at least
  // 0.16: never one. In between the outcome follows the bar's new value.
  for (float before :
       {0.16f, 0.26f, 0.2f, 0.21f, 0.22f, 0.23f, 0.24f, 0.25f, 0.17f, 0.18f, 0.19f}) {
    health->setFillAmount(before);
    // The flag, the panel and the clock are put back before each hit, so a failure left by the
    // previous value can't pass for a new one.
    UIHandler::isHealthFail = false;
    hud.healthFail->setActive(false);
    hud.ui->OK();
    hitRock();
    const bool fails = health->fillAmount() <= 0.15f;
    SCOPED_TRACE(testing::Message() << before << " -> " << health->fillAmount());
    if (before == 0.16f) {
      EXPECT_TRUE(fails);
    }
    if (before == 0.26f) {
      EXPECT_FALSE(fails);
    }
    EXPECT_EQ(UIHandler::isHealthFail, fails);
    EXPECT_EQ(hud.healthFail->activeSelf(), fails);
    // Waits out the two-second warning that the first and tenth hits raise, so the next value
    // starts with a moving vehicle.
    tick(frames(2.1));
  }
}

TEST_F(HazardHits, EveryHitAtLowHealthReportsTheFailureAgain) {
  bootHazards();
  health->setFillAmount(0.12f);
  hitRock();
  EXPECT_TRUE(UIHandler::isHealthFail);
  // Hiding the panel and clearing the flag by hand means that both can return only through a
  // second report.
  hud.healthFail->setActive(false);
  UIHandler::isHealthFail = false;
  hitRock();
  EXPECT_TRUE(UIHandler::isHealthFail);
  EXPECT_TRUE(hud.healthFail->activeSelf());
  EXPECT_EQ(health->fillAmount(), 0.0f);
}

TEST_F(HazardHits, AWarningEndingBehindAHealthFailureRestartsTheCountdown) {
  bootHazards();
  health->setFillAmount(0.16f);
  hitRock();  // first hit: warning, and health fails at once
  ASSERT_TRUE(UIHandler::isHealthFail);
  EXPECT_FALSE(UIHandler::timeCheck);
  // When the warning ends it restarts the clock without looking at the health failure. Code that
  // relies on a stopped clock while the offer is up can't count on it after a first or tenth hit.
  tick(frames(2.1));
  EXPECT_TRUE(hud.healthFail->activeSelf());
  EXPECT_TRUE(UIHandler::timeCheck);
  const float before = UIHandler::time;
  tick(30);
  EXPECT_LT(UIHandler::time, before);  // the countdown runs behind the offer
}

// --- Repair --------------------------------------------------------------------------------

TEST_F(VehicleChain, AZoneWithoutItsFillSaysSoOncePerVehicle) {
  Collider* h = nullptr;
  bootChain(3, 3, [&](World& w) {
    h = &zone(w, "HandOver", "H");
    a.controller->fill = nullptr;
  });
  sit(*h, 100);  // two seconds of stays, each a fill step
  // The missing image is met at each of the 100 stays, but the log must hold one line and not a
  // hundred.
  EXPECT_EQ(world.log().count("GameController.fill step: no fill, step skipped"), 1u);
  EXPECT_FALSE(handedOver());
}

TEST_F(VehicleChain, RepairRunsTheDamageRoutineOfItsOwnVehicle) {
  bootChain(3, 3);
  // Both vehicles ask for a repair, so the one still pending on the second shows that repair()
  // reaches only its own driver.
  a.driver->requestRepair();
  b.driver->requestRepair();
  a.controller->repair();
  EXPECT_FALSE(a.driver->repairPending());
  EXPECT_TRUE(b.driver->repairPending());
}

// --- Missing references ------------------------------------------------------------------

TEST_F(VehicleChain, WithoutAHudTheOutcomeCallsAreLoggedAndSkipped) {
  // Must be set before bootChain(), which builds the scene. With no HUD, this test can't press
  // OK() either and reads just the log and the static flags.
  withHud = false;
  Collider *w1 = nullptr, *h = nullptr;
  bootChain(3, 3, [&](World& w) {
    w1 = &zone(w, "River", "W");
    h = &zone(w, "Drop", "H");
    a.controller->isLastVehicle = true;
  });
  // No step runs before sit(), so the river and the zone are both entered in its first step. The
  // accident's wait then runs alongside the fill.
  contacts->enter(*a.collider, *w1);
  sit(*h, 201);
  // Long enough for the second before completion to pass as well, so both outcome calls have been
  // tried and logged.
  tick(frames(2.1));
  EXPECT_TRUE(logged("GameController.dia_Fail: no UIHandler.manager, step skipped"));
  EXPECT_TRUE(logged("GameController.dia_Complete: no UIHandler.manager, step skipped"));
  // The accident flag is static and is set even though there is no handler to show the failure.
  EXPECT_TRUE(UIHandler::otherFail);
}

TEST_F(VehicleChain, AHandOverWithoutCameraOrDriverStillActivatesTheNextVehicle) {
  Collider* h = nullptr;
  bootChain(3, 3, [&](World& w) {
    h = &zone(w, "HandOver", "H");
    a.controller->cam = nullptr;
    // The camera and the driver are removed together, to show that each gap is logged and skipped
    // by itself while the body, the marker and the minimap are still handled.
    destroy(*b.driver);
  });
  sit(*h, 201);
  EXPECT_TRUE(handedOver());
  EXPECT_FALSE(b.body->isKinematic());
  EXPECT_TRUE(cp->activeSelf());
  EXPECT_EQ(Minimap::instance().playerTransform.get(), &b.object->transform());
  EXPECT_TRUE(logged("GameController.NextCar: no follow camera, step skipped"));
  EXPECT_TRUE(logged("GameController.NextCar: no Loader vehicle controller, step skipped"));
}

TEST_F(VehicleChain, RepairWithoutADriverIsLogged) {
  bootChain(3, 3);
  destroy(*a.driver);
  // Lets the driver's removal take effect before repair() looks for it.
  tick();
  a.controller->repair();
  EXPECT_TRUE(logged("GameController.repair: no Truck vehicle controller, step skipped"));
}

}  // namespace
}  // namespace quarry::test
