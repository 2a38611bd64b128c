// SPDX-License-Identifier: MIT
// The small scene helpers: the level intro and level 9's narration, the blade level's
// completion, effects that remove themselves, delayed re-parenting, spinning, the AI
// chaser's freeze and the frame-rate readout.

#include <gmock/gmock.h>

#include "level/game_controller.h"
#include "menus/menus_fixture.h"
#include "menus/scene_helpers.h"
#include "platform/vehicle.h"
#include "runtime/audio/audio_state.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/physics_fixture.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

// Steps small scene components frame by frame and checks what they changed, mostly one frame
// before a delay ends and again on the frame that ends it. The fixtures build their objects in
// code, and the first tick starts the components, so the delays are counted from that tick. At 60
// frames a second, frames(x) turns seconds of game time into ticks. Level completion is not
// observed directly but read from the stopped game clock. Rotations are compared by the absolute
// dot product of their quaternions, because q and -q are the same rotation; this tolerance serves
// those checks and the positions.
constexpr float kEps = 1e-4f;

// Base of most fixtures here. A test that needs the fade or the HUD has to call
// makeLevelServices() while its scene is being built; the others do without.
class SceneHelpers : public WorldTest {
 protected:
  SceneHelpers() { menus::useGameSettings(world); }
  /// The vehicle in use with its fade image (hidden), and the HUD.
  void makeLevelServices(World& w) {
    auto& vehicle = w.createObject("Vehicle");
    vehicle.setActive(false);  // only its fade matters here
    auto& controller = vehicle.addComponent<GameController>();
    auto& fade = w.createObject("Fade");
    fade.setActive(false);
    controller.fade = &fade.addComponent<Image>();
    // fadeObject() goes through this static pointer, so it may be called only after the services
    // were made.
    GameController::instance = &controller;
    menus::makeHud(w);
  }
  SceneObject* fadeObject() { return &GameController::instance->fade->object(); }
  // A completed level stops the clock, so a time scale of zero counts as completion. A test that
  // sets the scale to zero itself would read as completed too.
  bool completed() { return world.timeScale() == 0.0f; }
};

// --- Misc -------------------------------------------------------------------------

class MiscIntro : public SceneHelpers {
 protected:
  // The stored level count and the current level are set before the scene is built, so that Misc
  // finds them when it starts. A count of 0 makes it a first play, which runs the intro; level 9
  // runs the narration. Without services there is neither a vehicle with a fade nor a HUD.
  void bootMisc(int levelsDone, int level, bool services = true) {
    world.prefs().setInt(keys::kLevels, levelsDone);
    GameConstants::CurrentLevel = level;
    narrationClip.length = 18.0f;
    bootScene([&](World& w) {
      if (services) makeLevelServices(w);
      scene1 = &w.createObject("Intro");
      scene2 = &w.createObject("Play");
      scene2->setActive(false);
      drag = &w.createObject("UI_Drag");
      auto& info = w.createObject("Info");
      info.setActive(false);
      auto& narration = info.addComponent<AudioSource>();
      narration.clip = &narrationClip;
      auto& misc = w.createObject("Misc").addComponent<Misc>();
      misc.scene1 = scene1;
      misc.scene2 = scene2;
      misc.UI_Drag = drag;
      misc.Info = &info.addComponent<Image>();
      infoObject = &info;
    });
  }
  // Names the active views in a fixed order. "intro " and "play " bring their own space, so the
  // intro alone reads "intro " with the space at the end, and the expected strings must keep it.
  std::string views() {
    return std::string(scene1->activeSelf() ? "intro " : "") +
           (scene2->activeSelf() ? "play " : "") + (drag->activeSelf() ? "drag" : "");
  }

  SceneObject *scene1 = nullptr, *scene2 = nullptr, *drag = nullptr, *infoObject = nullptr;
  AudioClip narrationClip{"narration", 18.0f, "voice"};
};

TEST_F(MiscIntro, FirstPlayHidesTheDragControlsFor29SecondsOfRunningTime) {
  bootMisc(0, 0);
  // The clock stops before the first tick, so the component starts its wait at game time 0 and the
  // 600 frames below add nothing to it.
  world.setTimeScale(0.0f);  // the HUD starts paused until its objective panel is confirmed
  tick();
  EXPECT_EQ(views(), "intro ");
  tick(600);
  EXPECT_EQ(views(), "intro ") << "no game time has run";
  world.setTimeScale(1.0f);  // the wait began at game time 0
  // 29 s are 1740 frames: after 1739 of them the intro still stands, and the next one swaps the
  // views.
  tick(frames(29.0) - 1);
  EXPECT_EQ(views(), "intro ");
  tick();
  EXPECT_EQ(views(), "play drag");
}

TEST_F(MiscIntro, LaterPlaysChangeNothing) {
  bootMisc(1, 0);
  tick(frames(60.0));
  EXPECT_EQ(views(), "intro drag");
  EXPECT_FALSE(infoObject->activeSelf());
  EXPECT_FALSE(completed());
}

// The 24 s are 5 s of waiting, 18 s for the length of the narration clip and 1 s of fade. Each
// part is checked one frame early and then on its frame, so a change of the clip's length moves
// both later parts.
TEST_F(MiscIntro, LevelNineNarratesThenFadesAndCompletes24SecondsAfterTheStart) {
  bootMisc(9, 9);
  tick();  // started
  tick(frames(5.0) - 1);
  EXPECT_FALSE(infoObject->activeSelf());
  tick();
  EXPECT_TRUE(infoObject->activeSelf());
  EXPECT_TRUE(infoObject->getComponent<AudioSource>()->isPlaying()) << "the narration plays";
  tick(frames(18.0) - 1);
  EXPECT_FALSE(fadeObject()->activeSelf());
  tick();
  EXPECT_TRUE(fadeObject()->activeSelf());
  EXPECT_FALSE(infoObject->activeSelf());
  tick(frames(1.0) - 1);
  EXPECT_FALSE(completed());
  tick();
  EXPECT_TRUE(completed());
  // Completing level 9 with 9 stored raises the stored count to 10.
  EXPECT_EQ(world.prefs().getInt(keys::kLevels), 10);
  EXPECT_FALSE(fadeObject()->activeSelf()) << "hidden right after the completion call";
  EXPECT_EQ(views(), "intro drag") << "not a first play";
}

// The two sequences run one after the other: 29 s of intro, then the 24 s of the narration, 53 s
// in all. The last tick call covers the 18 s of narration and the 1 s of fade together.
TEST_F(MiscIntro, FirstPlayOfLevelNineRunsTheIntroFirst) {
  bootMisc(0, 9);
  tick();
  tick(frames(29.0));
  EXPECT_EQ(views(), "play drag");
  EXPECT_FALSE(infoObject->activeSelf());
  tick(frames(5.0));
  EXPECT_TRUE(infoObject->activeSelf());
  tick(frames(19.0));
  EXPECT_TRUE(completed());
}

// A missing service costs only its own step. The waits still run their full 24 s, and the
// information picture is shown and taken away as usual; with no HUD there is nothing to stop the
// clock.
TEST_F(MiscIntro, LevelNineWithoutVehicleOrHudSaysWhatIsMissingAndGoesOn) {
  bootMisc(9, 9, /*services=*/false);
  tick();
  tick(frames(24.0));
  EXPECT_TRUE(logged("Misc: no GameController instance, step skipped"));
  EXPECT_TRUE(logged("Misc: no UIHandler manager, step skipped"));
  EXPECT_FALSE(infoObject->activeSelf()) << "the information picture is still taken away";
  EXPECT_FALSE(completed());
}

TEST_F(MiscIntro, DeactivatedBeforeTheEndTheSequenceDoesNotComeBack) {
  bootMisc(9, 9);
  tick();
  // At 10 s the narration is on, since it runs from 5 s to 23 s. The 20 s that follow pass the
  // moment of completion, so a sequence still alive would show itself.
  tick(frames(10.0));
  world.find("Misc")->setActive(false);
  tick(frames(20.0));
  EXPECT_TRUE(infoObject->activeSelf()) << "left as it was";
  EXPECT_FALSE(completed());
}

// --- Mics1 ------------------------------------------------------------------------

TEST_F(SceneHelpers, Mics1CompletesTheLevelOnlyFromTheSecondLargeStone) {
  struct Case {
    int bigStones;
    bool completes;
    int stonesAfter;
  };
  for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{2, true, 0}, Case{3, true, 0}}) {
    SCOPED_TRACE(c.bigStones);
    // A case that completes leaves the clock stopped, and the 2 s wait of the next one would never
    // end without this.
    world.setTimeScale(1.0f);
    world.prefs().setInt(keys::kLevels, 10);
    GameConstants::CurrentLevel = 10;
    GameConstants::BigStone = c.bigStones;
    world.beginConstruction();
    makeLevelServices(world);
    auto& stoneCut = world.createObject("Cut");
    stoneCut.addComponent<Mics1>();
    world.endConstruction();
    tick();  // started
    // The count is judged when the 2 s are over, not at the start, so until then it must stand
    // unchanged.
    tick(frames(2.0) - 1);
    EXPECT_FALSE(completed());
    EXPECT_EQ(GameConstants::BigStone, c.bigStones);
    tick();
    EXPECT_EQ(completed(), c.completes);
    // A count below two is kept, so one stone stays one; from two on it goes back to zero, whether
    // it was 2 or 3.
    EXPECT_EQ(GameConstants::BigStone, c.stonesAfter);
    EXPECT_EQ(world.prefs().getInt(keys::kLevels), c.completes ? 11 : 10);
    // The old component has to go before the next case sets its own count, or two of them would be
    // at work on the same static number.
    world.destroy(stoneCut);
    tick();
  }
}

TEST_F(SceneHelpers, Mics1WithoutHudStillResetsTheCount) {
  GameConstants::BigStone = 2;
  bootScene([](World& w) { w.createObject("Cut").addComponent<Mics1>(); });
  // The extra frame is the one that starts the component; the 2 s are counted after it.
  tick(frames(2.0) + 1);
  EXPECT_TRUE(logged("Mics1: no UIHandler manager, step skipped"));
  EXPECT_EQ(GameConstants::BigStone, 0);
}

// --- ManageParticle ---------------------------------------------------------------

TEST_F(SceneHelpers, ParticleRemovesItself0_75SecondsAfterItStarts) {
  bootScene([](World&) {});
  // These frames move the game time away from zero. A delay counted from the start of the world
  // instead of the start of the component would end five frames early and fail the check below.
  tick(5);
  make("Debris").addComponent<ManageParticle>();
  tick();  // started
  tick(frames(0.75) - 1);
  EXPECT_NE(world.find("Debris"), nullptr);
  tick();
  EXPECT_EQ(world.find("Debris"), nullptr);
}

TEST_F(SceneHelpers, ParticleStaysWhileGameTimeStands) {
  bootScene([](World&) {});
  world.setTimeScale(0.0f);
  make("Debris").addComponent<ManageParticle>();
  // 600 frames are 10 s of real time, far beyond the 0.75 s, so the delay must be counted in game
  // time.
  tick(600);
  EXPECT_NE(world.find("Debris"), nullptr);
}

// --- SetParent / ColliderSetting --------------------------------------------------

class Reparenting : public SceneHelpers {
 protected:
  // Gives the holder an offset, a quarter turn and a scale of 2, so that a change of parent which
  // kept the local values would be noticed: the rock's height of 2 would become 4 in the world.
  void SetUp() override {
    bootScene([this](World& w) {
      holder = &w.createObject("Holder");
      holder->transform().setPosition({10.0f, 0.0f, 0.0f});
      holder->transform().setLocalRotation(eulerDegrees({0.0f, 90.0f, 0.0f}));
      holder->transform().setLocalScale(Vec3(2.0f));
      rock = &w.createObject("Rock");
      rock->transform().setPosition({1.0f, 2.0f, 3.0f});
      rock->transform().setLocalRotation(eulerDegrees({0.0f, 0.0f, 30.0f}));
    });
  }
  // The numbers are the pose that SetUp gives the rock, so they must change together with it.
  void expectWorldPoseKept(const SceneObject& o) {
    const Vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, 1.0f, kEps);
    EXPECT_NEAR(p.y, 2.0f, kEps);
    EXPECT_NEAR(p.z, 3.0f, kEps);
    EXPECT_NEAR(std::abs(glm::dot(o.transform().rotation(), eulerDegrees({0.0f, 0.0f, 30.0f}))),
                1.0f, kEps);
  }

  SceneObject* holder = nullptr;
  SceneObject* rock = nullptr;
};

// The component sits on the child and names its parent. The 0.5 s are 30 frames: after 29 the rock
// is still a root object.
TEST_F(Reparenting, SetParentMovesTheObjectUnderItsParentAfterTheDelay) {
  auto& sp = rock->addComponent<SetParent>();
  sp.parent = &holder->transform();
  sp.delay = 0.5f;
  tick();  // started
  tick(frames(0.5) - 1);
  EXPECT_EQ(rock->transform().parent(), nullptr);
  tick();
  EXPECT_EQ(rock->transform().parent(), &holder->transform());
  expectWorldPoseKept(*rock);
}

TEST_F(Reparenting, SetParentWithItsParentGoneSaysSoAndStays) {
  auto& sp = rock->addComponent<SetParent>();
  sp.parent = &holder->transform();
  sp.delay = 0.5f;
  // The holder goes before the component has even started, so the end of the delay meets a parent
  // that no longer exists. The rock must then stay a root object and the log must name it.
  world.destroy(*holder);
  tick(frames(0.5) + 1);
  EXPECT_EQ(rock->transform().parent(), nullptr);
  EXPECT_TRUE(logged("SetParent on \"Rock\": no parent to move under"));
}

// Works the other way round from SetParent: the component sits on the future parent and looks up
// the child by its name.
TEST_F(Reparenting, ColliderSettingAdoptsTheNamedActiveObjectAfterTheDelay) {
  auto& cs = holder->addComponent<ColliderSetting>();
  cs.delay = 1.0f;
  cs.name = "Rock";
  tick();
  tick(frames(1.0) - 1);
  EXPECT_EQ(rock->transform().parent(), nullptr);
  tick();
  EXPECT_EQ(rock->transform().parent(), &holder->transform());
  expectWorldPoseKept(*rock);
}

// One name belongs to an object that is inactive, the other to none at all. Both end the same way,
// without a new child and without an error in the log.
TEST_F(Reparenting, ColliderSettingFindsNoInactiveOrUnknownObject) {
  for (const char* name : {"Rock", "Nothing"}) {
    SCOPED_TRACE(name);
    rock->setActive(false);
    auto& cs = holder->addComponent<ColliderSetting>();
    cs.name = name;
    tick(3);
    EXPECT_EQ(rock->transform().parent(), nullptr);
  }
  EXPECT_EQ(world.log().errorCount(), 0u);
}

// The holder already hangs under the rock, so adopting the rock would close a loop in the
// hierarchy. The request is refused with one logged error and both parents stay as they were.
TEST_F(Reparenting, ColliderSettingNeverAdoptsItsOwnAncestor) {
  holder->transform().setParent(&rock->transform());
  auto& cs = holder->addComponent<ColliderSetting>();
  cs.name = "Rock";
  tick(3);
  EXPECT_EQ(holder->transform().parent(), &rock->transform());
  EXPECT_EQ(rock->transform().parent(), nullptr);
  EXPECT_EQ(world.log().errorCount(), 1u);
}

// --- Rotation ---------------------------------------------------------------------

TEST_F(SceneHelpers, RotationTurnsByItsAmountEveryFrameWhateverTheTimeScale) {
  struct Case {
    const char* what;
    TimeUnits frame;
    float scale;
    float expectDegrees;  // after one second of real time
  };
  for (const Case c : {Case{"60 fps", 50'000, 1.0f, 120.0f}, Case{"30 fps", 100'000, 1.0f, 60.0f},
                       Case{"paused", 50'000, 0.0f, 120.0f}}) {
    SCOPED_TRACE(c.what);
    world.setTimeScale(c.scale);
    auto& spinner = make(c.what);
    auto& r = spinner.addComponent<Rotation>();
    r.y = 2.0f;
    // One second of real time in frames of the given length: 50'000 units make 60 frames, 100'000
    // make 30.
    const int count = static_cast<int>(kUnitsPerSecond / c.frame);
    for (int i = 0; i < count; ++i) world.tickWith(c.frame);
    const Quat expected = glm::angleAxis(glm::radians(c.expectDegrees), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::abs(glm::dot(spinner.transform().localRotation(), expected)), 1.0f, kEps);
    spinner.setActive(false);
  }
}

TEST_F(SceneHelpers, RotationIsAboutTheObjectsOwnAxes) {
  auto& spinner = make("Spinner");
  spinner.transform().setLocalRotation(eulerDegrees({90.0f, 0.0f, 0.0f}));
  auto& r = spinner.addComponent<Rotation>();
  r.z = 1.0f;
  world.tick(90);
  // 90 frames of 1 degree make a quarter turn. It is multiplied on the right of the starting
  // rotation, which applies it about the object's own z axis; on the left it would turn about the
  // parent's axis.
  const Quat expected =
      eulerDegrees({90.0f, 0.0f, 0.0f}) * glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  EXPECT_NEAR(std::abs(glm::dot(spinner.transform().localRotation(), expected)), 1.0f, kEps);
}

// --- AIController -----------------------------------------------------------------

class ChaserFreeze : public SceneHelpers {
 protected:
  void SetUp() override {
    // The tag has to be known before a car is given it below.
    world.declareTag("AI");
    bootScene([this](World& w) {
      auto& chaser = w.createObject("Chaser");
      ai = &chaser.addComponent<AIDrivingController>();
      body = &chaser.addComponent<Rigidbody>();
      driving = &chaser.addComponent<VehicleController>();
      auto& zone = w.createObject("Zone");
      zoneCollider = &zone.addComponent<Collider>();
      zoneCollider->setTrigger(true);
      zone.addComponent<AIController>().chaser = &chaser;
      for (const char* tag : {"AI", "Player", "Untagged"}) {
        auto& o = w.createObject(std::string("Car ") + tag);
        o.setTag(tag);
        o.addComponent<Rigidbody>();
        colliders[tag] = &o.addComponent<Collider>();
      }
    });
    tick();
  }
  void contact(ContactEvent::Kind kind, const char* tag) {
    // The volume comes first and the car second; the tag picks the car's collider from the map.
    world.deliverContacts({ContactEvent{kind, zoneCollider, colliders[tag]}});
  }
  // Lists what is on, in a fixed order: "ai driving" is the free chaser and "kinematic ", with its
  // space at the end, the frozen one.
  std::string chaserState() {
    return std::string(ai->enabled() ? "ai " : "") + (body->isKinematic() ? "kinematic " : "") +
           (driving->enabled() ? "driving" : "");
  }

  AIDrivingController* ai = nullptr;
  Rigidbody* body = nullptr;
  VehicleController* driving = nullptr;
  Collider* zoneCollider = nullptr;
  std::map<std::string, Collider*> colliders;
};

// Freezing switches both controllers off and makes the body kinematic; leaving turns all three
// back. A Stay contact in between changes nothing.
TEST_F(ChaserFreeze, AnAICarInTheVolumeFreezesTheChaserUntilItLeaves) {
  ASSERT_EQ(chaserState(), "ai driving");
  contact(ContactEvent::Kind::Enter, "AI");
  EXPECT_EQ(chaserState(), "kinematic ");
  contact(ContactEvent::Kind::Stay, "AI");
  EXPECT_EQ(chaserState(), "kinematic ");
  contact(ContactEvent::Kind::Leave, "AI");
  EXPECT_EQ(chaserState(), "ai driving");
}

TEST_F(ChaserFreeze, OtherTagsAreIgnored) {
  for (const char* tag : {"Player", "Untagged"}) {
    contact(ContactEvent::Kind::Enter, tag);
    EXPECT_EQ(chaserState(), "ai driving") << tag;
  }
  contact(ContactEvent::Kind::Enter, "AI");
  contact(ContactEvent::Kind::Leave, "Player");
  EXPECT_EQ(chaserState(), "kinematic ") << "only an AI car's leaving releases";
}

TEST_F(ChaserFreeze, TheFirstAICarToLeaveReleasesTheChaser) {
  auto& second = make("Second AI");
  second.setTag("AI");
  second.addComponent<Rigidbody>();
  Collider& secondCollider = second.addComponent<Collider>();
  contact(ContactEvent::Kind::Enter, "AI");
  // The second car has the same tag as the first, so it is not in the map and its contact is built
  // by hand. It never leaves, yet the first one's leaving frees the chaser.
  world.deliverContacts({ContactEvent{ContactEvent::Kind::Enter, zoneCollider, &secondCollider}});
  contact(ContactEvent::Kind::Leave, "AI");
  EXPECT_EQ(chaserState(), "ai driving") << "no count is kept";
}

// Each part is handled on its own: with both controllers gone the body is still frozen, and each
// missing controller gets its own message.
TEST_F(ChaserFreeze, AChaserWithoutItsPartsIsReportedNotCrashed) {
  world.destroy(*driving);
  world.destroy(*ai);
  tick();
  contact(ContactEvent::Kind::Enter, "AI");
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(logged("AIController: chaser \"Chaser\" has no AI driving controller"));
  EXPECT_TRUE(logged("AIController: chaser \"Chaser\" has no driving controller"));
}

class ChaserFreezeInPhysics : public PhysicsWorldTest {};

TEST_F(ChaserFreezeInPhysics, AnAICarDrivingThroughTheVolumeHoldsTheChaserMeanwhile) {
  auto& chaser = make("Chaser");
  auto& ai = chaser.addComponent<AIDrivingController>();
  auto& body = chaser.addComponent<Rigidbody>();
  body.setUseGravity(false);
  auto& driving = chaser.addComponent<VehicleController>();
  // Far from the volume, so that the chaser itself never touches it and only the cars cause
  // contacts.
  chaser.transform().setPosition({0.0f, 0.0f, 100.0f});
  zone("Zone", "Untagged", {0.0f, 1.0f, 0.0f}, {16.0f, 4.0f, 16.0f})
      .addComponent<AIController>()
      .chaser = &chaser;
  world.declareTag("AI");
  auto& player = box("Player car", {0.0f, 1.0f, 0.0f}, 1.0f, /*kinematic=*/true);
  player.setTag("Player");
  auto& car = box("AI car", {-30.0f, 1.0f, 0.0f}, 1.0f, /*kinematic=*/true);
  car.setTag("AI");
  tick(10);
  EXPECT_TRUE(ai.enabled() && driving.enabled() && !body.isKinematic())
      << "a player car is ignored";

  // The car is placed, not driven: from x = -30, outside the volume, to its middle, and later out
  // to x = 30. A few frames after each jump let the physics step find the change and deliver the
  // contact.
  car.transform().setPosition({0.0f, 1.0f, 0.0f});
  tick(3);
  EXPECT_FALSE(ai.enabled());
  EXPECT_FALSE(driving.enabled());
  EXPECT_TRUE(body.isKinematic());
  tick(30);  // stays frozen while the car is inside
  EXPECT_TRUE(body.isKinematic());

  car.transform().setPosition({30.0f, 1.0f, 0.0f});
  tick(3);
  EXPECT_TRUE(ai.enabled());
  EXPECT_TRUE(driving.enabled());
  EXPECT_FALSE(body.isKinematic());
}

// --- FPSScript --------------------------------------------------------------------

TEST_F(SceneHelpers, FpsReadoutFormat) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case c :
       {Case{1.0f / 60.0f, "16.7 ms (60 fps)"}, Case{0.05f, "50.0 ms (20 fps)"},
        Case{0.1f, "100.0 ms (10 fps)"}, Case{1.0f / 144.0f, "6.9 ms (144 fps)"},
        Case{1.0f / 30.0f, "33.3 ms (30 fps)"}, Case{0.0f, "0.0 ms (\xE2\x88\x9E fps)"}}) {
    EXPECT_EQ(FPSScript::Readout(c.seconds), c.text) << c.seconds;
  }
}

TEST_F(SceneHelpers, FpsAtASteady60SettlesAt16_7MsAndTopQuality) {
  // A start between the two levels used here shows that the component raises the quality by
  // itself.
  world.setQualityLevel(3);
  auto& readout = make("Readout").addComponent<Text>();
  make("Fps").addComponent<FPSScript>().text = &readout;
  tick(frames(3.0));
  EXPECT_EQ(readout.text(), "16.7 ms (60 fps)");
  EXPECT_EQ(world.qualityLevel(), 6);
}

TEST_F(SceneHelpers, FpsSlowFramesDropTheQualityUntilTheAverageRecovers) {
  auto& readout = make("Readout").addComponent<Text>();
  make("Fps").addComponent<FPSScript>().text = &readout;
  // Three seconds of quick frames let the average settle first, so that the count of slow frames
  // below starts from a known value.
  tick(frames(3.0));
  // Frames of 0.1 s: the average passes 0.05 s (20 fps) on the fifth one.
  for (int i = 0; i < 4; ++i) world.tickWith(300'000);
  EXPECT_EQ(world.qualityLevel(), 6) << readout.text();
  world.tickWith(300'000);
  EXPECT_EQ(world.qualityLevel(), 0) << readout.text();
  // Five more slow frames push the average further past 0.05 s. One quick frame cannot bring it
  // back, but a second of them does, and the quality returns to 6.
  for (int i = 0; i < 5; ++i) world.tickWith(300'000);
  tick();
  EXPECT_EQ(world.qualityLevel(), 0) << "one quick frame leaves the average below 20 fps";
  tick(frames(1.0));
  EXPECT_EQ(world.qualityLevel(), 6);
}

}  // namespace
}  // namespace quarry::test
