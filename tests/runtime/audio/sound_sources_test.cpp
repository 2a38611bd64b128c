// SPDX-License-Identifier: MIT
// The world's own sounds follow what they listen to: the engine's revs and gears, backing
// up, the road under the tyres, the arm's sliders, the tool, material, landings, the
// countdown and the progress bars.

#include "runtime/audio/sound_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "runtime/audio/audio_state.h"
#include "support/physics_fixture.h"
#include "support/vehicle_builder.h"

namespace quarry {
namespace {

/// Clips by name for the components under test.
struct Clips {
  AudioClip engine{"engine_truck", 2.0f, "engine_truck"}, shift{"gear_shift", 0.4f, "gear_shift"},
      beep{"reverse_beep", 1.0f, "reverse_beep"}, gravel{"tyres_gravel", 2.0f, "tyres_gravel"},
      asphalt{"tyres_asphalt", 2.0f, "tyres_asphalt"}, whine{"hydraulic_whine", 2.0f, "x"},
      strain{"hydraulic_strain", 0.8f, "x"}, thud{"stone_thud", 0.6f, "x"}, grow{"pour", 2.0f, "x"},
      shrink{"slide", 2.0f, "x"}, beat{"countdown_tick", 0.18f, "x"},
      final{"countdown_last", 0.6f, "x"}, cue{"cue", 0.8f, "x"}, motor{"drill_motor", 1.0f, "x"},
      hammer{"drill", 0.35f, "x"};
};

class SoundSources : public test::PhysicsWorldTest, protected Clips {
 protected:
  /// The voices of `clip` sounding now.
  std::vector<const AudioState::Voice*> voicesOf(const AudioClip& clip) {
    std::vector<const AudioState::Voice*> out;
    for (const auto& v : world.audio().voices())
      if (v.clip == &clip) out.push_back(&v);
    return out;
  }
  /// Voices of `clip` started while `during` runs (its ticks looked at one by one).
  int startsOf(const AudioClip& clip, const std::function<void()>& during) {
    watching_ = true;
    started_.clear();
    seen_.clear();
    for (const auto& v : world.audio().voices()) seen_.insert(v.id);
    during();
    look();
    watching_ = false;
    return started_[&clip];
  }
  /// A tick that notes the voices it started (inside startsOf).
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.tick();
      look();
    }
  }
  void look() {
    if (!watching_) return;
    for (const auto& v : world.audio().voices())
      if (seen_.insert(v.id).second) ++started_[v.clip];
  }
  bool watching_ = false;
  std::map<const AudioClip*, int> started_;  ///< by clip, in the last startsOf
  std::set<std::uint64_t> seen_;
  MachineSound& truckWithSound(SceneObject& truck) {
    auto& s = truck.addComponent<MachineSound>();
    s.engine = &engine;
    s.gears = 5;
    s.gearShift = &shift;
    s.reverseBeep = &beep;
    s.gravel = &gravel;
    s.asphalt = &asphalt;
    return s;
  }
};

TEST_F(SoundSources, TheEngineRevsWithSpeedChangesGearAndBeepsBackingUp) {
  ground();
  SceneObject& truck = test::buildTruck(world, "Truck", {0, 0.6f, 0});
  MachineSound& sound = truckWithSound(truck);
  auto* vc = truck.getComponent<VehicleController>();
  tick(30);
  ASSERT_EQ(voicesOf(engine).size(), 1u) << "the engine idles";
  const float idle = sound.enginePitch();
  EXPECT_NEAR(idle, sound.idlePitch, 0.05f);
  EXPECT_TRUE(voicesOf(gravel).empty()) << "no tyre noise standing still";
  // Full throttle: pitch rises with speed, through the gears.
  vc->setExternalInput({1.0f, 0.0f, 0.0f});
  int shifts = 0;
  float lastPitch = idle;
  for (int second = 0; second < 8; ++second) {
    shifts += startsOf(shift, [&] { tick(60); });
    if (second == 1) {
      EXPECT_GT(sound.enginePitch(), idle + 0.1f);
    }
    lastPitch = sound.enginePitch();
  }
  EXPECT_GT(vc->speed(), 8.0f);
  EXPECT_GE(shifts, 2) << "up through the gears";
  EXPECT_GE(sound.gear(), 2);
  EXPECT_GT(lastPitch, idle + 0.3f);
  ASSERT_EQ(voicesOf(gravel).size(), 1u) << "tyres on gravel off the road";
  EXPECT_TRUE(voicesOf(beep).empty());
  // Stop, then back up: the beeper.
  vc->setExternalInput({0.0f, 0.0f, 1.0f});
  tick(240);
  vc->setExternalInput({-1.0f, 0.0f, 0.0f});
  tick(60);
  EXPECT_LT(vc->speed(), -0.3f);
  EXPECT_EQ(voicesOf(beep).size(), 1u);
  // A parked machine (its controller off) is silent.
  vc->setEnabled(false);
  tick();
  EXPECT_TRUE(voicesOf(engine).empty());
  EXPECT_TRUE(voicesOf(beep).empty());
  EXPECT_EQ(sound.enginePitch(), 0.0f);
}

TEST_F(SoundSources, AKnockAgainstAWallSoundsWhereItHappenedAndAHardOneDents) {
  AudioClip knock{"impact", 0.5f, "impact"}, dent{"damage", 0.9f, "damage"};
  ground();
  box("Wall", {0, 1.5f, 25}, 3.0f, /*kinematic=*/true);
  SceneObject& truck = test::buildTruck(world, "Truck", {0, 0.6f, 0});
  MachineSound& sound = truckWithSound(truck);
  sound.impact = &knock;
  sound.damage = &dent;
  tick(30);
  truck.getComponent<VehicleController>()->setExternalInput({1.0f, 0.0f, 0.0f});
  int frames = 0;
  const int dents = startsOf(dent, [&] {
    while (voicesOf(knock).empty() && ++frames < 300) tick();
  });
  ASSERT_FALSE(voicesOf(knock).empty()) << "no knock in 5 s";
  const AudioState::Voice& v = *voicesOf(knock)[0];
  EXPECT_TRUE(v.settings.placed) << "at the point of contact";
  EXPECT_NEAR(v.settings.position.z, 23.5f, 1.5f);
  EXPECT_EQ(dents, 1) << "at more than the body's impact speed";
}

TEST_F(SoundSources, TyresOnARoadSlabSoundOfAsphalt) {
  ground();
  auto& road = make("Road");
  road.transform().setPosition({0, 0.02f, 0});
  road.addComponent<MeshRenderer>().size = {8.0f, 0.04f, 400.0f};
  road.addComponent<RoadSurface>();
  SceneObject& truck = test::buildTruck(world, "Truck", {0, 0.6f, 0});
  truckWithSound(truck);
  tick(30);
  truck.getComponent<VehicleController>()->setExternalInput({1.0f, 0.0f, 0.0f});
  tick(180);
  ASSERT_EQ(voicesOf(asphalt).size(), 1u);
  EXPECT_TRUE(voicesOf(gravel).empty());

  struct Case {
    Vec3 at;
    MeshRenderer::Shape shape;
    bool covered;
  };
  auto& slab = make("Slab");
  slab.transform().setPosition({100, 0, 0});
  slab.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0}));
  auto& mesh = slab.addComponent<MeshRenderer>();
  mesh.size = {4.0f, 0.04f, 20.0f};
  auto& surface = slab.addComponent<RoadSurface>();
  for (const Case& c : {Case{{109, 0, 1}, MeshRenderer::Shape::Box, true},   // along its length
                        Case{{101, 0, 9}, MeshRenderer::Shape::Box, false},  // across it
                        Case{{101.2f, 0, 1.2f}, MeshRenderer::Shape::Cylinder, true},
                        Case{{103.5f, 0, 0}, MeshRenderer::Shape::Cylinder, false}}) {
    mesh.shape = c.shape;
    EXPECT_EQ(surface.covers(c.at), c.covered) << c.at.x << ", " << c.at.z;
  }
}

TEST_F(SoundSources, TheHydraulicsWhineWithTheSlidersSpeedAndStrainAtTheStop) {
  auto& panel = make("Slider");
  auto& slider = panel.addComponent<Slider>();
  auto& arm = make("Arm").addComponent<HydraulicSound>();
  arm.sliders = {Ref<Slider>(&slider)};
  arm.whine = &whine;
  arm.strain = &strain;
  tick(5);
  EXPECT_TRUE(voicesOf(whine).empty()) << "at rest";
  float pitchSlow = 0, pitchFast = 0;
  for (int i = 0; i < 30; ++i) {
    slider.setValue(slider.value() + 0.005f);
    tick();
  }
  ASSERT_EQ(voicesOf(whine).size(), 1u);
  pitchSlow = voicesOf(whine)[0]->settings.pitch;
  for (int i = 0; i < 30; ++i) {
    slider.setValue(slider.value() + 0.02f);
    tick();
  }
  pitchFast = voicesOf(whine)[0]->settings.pitch;
  EXPECT_GT(pitchFast, pitchSlow + 0.1f);
  EXPECT_GT(arm.activity(), 0.5f);
  const int strains = startsOf(strain, [&] {
    while (slider.value() < 1.0f) {
      slider.setValue(slider.value() + 0.02f);
      tick();
    }
    tick(30);
  });
  EXPECT_EQ(strains, 1) << "once, as it comes to the stop";
  tick(30);
  EXPECT_TRUE(voicesOf(whine).empty()) << "held at the stop: nothing moves";
}

TEST_F(SoundSources, AToolRunsItsMotorWhileItsOwnSoundPlaysAndThudsAsItTakesALoad) {
  auto& tool = make("Tool");
  auto& own = tool.addComponent<AudioSource>();
  own.clip = &hammer;
  auto& carried = make("Carried", &tool);
  carried.setActive(false);
  auto& sound = tool.addComponent<ToolSound>();
  sound.motor = &motor;
  sound.thud = &thud;
  sound.loads = {Ref<SceneObject>(&carried)};
  tick(2);
  EXPECT_TRUE(voicesOf(motor).empty());
  for (int i = 0; i < 60; ++i) {
    own.playOneShot(own.clip);  // what the drill does every frame while held
    tick();
  }
  ASSERT_EQ(voicesOf(motor).size(), 1u);
  EXPECT_TRUE(sound.running());
  const float running = voicesOf(motor)[0]->settings.pitch;
  tick(120);
  EXPECT_TRUE(voicesOf(motor).empty()) << "run down and stopped";
  EXPECT_GT(running, 0.9f);
  EXPECT_EQ(startsOf(thud,
                     [&] {
                       carried.setActive(true);
                       tick();
                     }),
            1);
}

TEST_F(SoundSources, MaterialSoundsWhileItGrowsOrShrinks) {
  auto& load = make("Load");
  auto& sound = load.addComponent<MaterialSound>();
  sound.grow = &grow;
  sound.shrink = &shrink;
  load.transform().setLocalScale(Vec3(60.0f));
  tick(5);
  EXPECT_TRUE(voicesOf(grow).empty() && voicesOf(shrink).empty());
  for (int i = 0; i < 30; ++i) {
    load.transform().setLocalScale(load.transform().localScale() + Vec3(2.0f));
    tick();
  }
  EXPECT_EQ(voicesOf(grow).size(), 1u);
  EXPECT_TRUE(voicesOf(shrink).empty());
  for (int i = 0; i < 30; ++i) {
    load.transform().setLocalScale(load.transform().localScale() - Vec3(2.0f));
    tick();
  }
  EXPECT_EQ(voicesOf(shrink).size(), 1u);
  EXPECT_TRUE(voicesOf(grow).empty());
  tick(60);
  EXPECT_TRUE(voicesOf(shrink).empty()) << "still again";
}

TEST_F(SoundSources, AFallingThingThatLandsThudsByItsSpeed) {
  struct Case {
    float speed;  // m/s it falls at
    bool heard;
  };
  float quieter = 0;
  for (const Case& c : {Case{0.5f, false}, Case{3.0f, true}, Case{9.0f, true}}) {
    SCOPED_TRACE(c.speed);
    auto& stone = make("Stone");
    stone.transform().setPosition({0, 20, 0});
    auto& sound = stone.addComponent<ImpactSound>();
    sound.clip = &thud;
    tick();
    const int n = startsOf(thud, [&] {
      for (int i = 0; i < 20; ++i) {
        stone.transform().setPosition(stone.transform().position() - Vec3{0, c.speed / 60.0f, 0});
        tick();
      }
      tick(5);  // landed: it stays
    });
    EXPECT_EQ(n, c.heard ? 1 : 0);
    if (c.heard) {
      const float v = voicesOf(thud).back()->settings.volume;
      EXPECT_GT(v, quieter) << "harder is louder";
      quieter = v;
    }
    world.destroy(stone);
    tick(60);
  }
}

TEST_F(SoundSources, TheCountdownWarnsEachOfItsLastTenSeconds) {
  struct Read {
    const char* text;
    bool ok;
    int seconds;
  };
  for (const Read& r : {Read{"04:00", true, 240}, Read{"00:09", true, 9}, Read{"-00:01", true, -1},
                        Read{"240", false, 0}, Read{"01:75", false, 0}, Read{"00:09x", false, 0}}) {
    int s = 0;
    EXPECT_EQ(readCountdown(r.text, s), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(s, r.seconds) << r.text;
    }
  }
  auto& timer = make("Timer");
  auto& text = timer.addComponent<Text>();
  auto& sound = make("HudSounds").addComponent<CountdownSound>();
  sound.timer = Ref<Text>(&text);
  sound.tick = &beat;
  sound.last = &final;
  const int ticks = startsOf(beat, [&] {
    for (int left = 14; left >= 0; --left) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "00:%02d", left);
      text.setText(shown);
      tick(60);
    }
  });
  const int lasts = started_[&final];
  EXPECT_EQ(ticks, 9) << "9 to 1";
  EXPECT_EQ(lasts, 1) << "and the last second";
}

TEST_F(SoundSources, ABarThatFillsCuesOnceEvenWhenItEmptiesAtOnce) {
  auto& zone = make("ZoneFill");
  auto& zoneBar = zone.addComponent<Image>();
  auto& hole = make("DrillBar");
  auto& holeBar = hole.addComponent<Image>();
  holeBar.setFillAmount(0.0f);
  zoneBar.setFillAmount(1.0f);  // full as it is first seen: nothing to cue
  tick();
  zoneBar.setFillAmount(0.0f);
  auto& cues = make("HudSounds").addComponent<ProgressCue>();
  cues.bars = {Ref<Image>(&zoneBar), Ref<Image>(&holeBar)};
  cues.cue = &cue;
  tick();
  auto fillTo = [&](Image& bar, float to) {
    for (float f = bar.fillAmount(); f < to; f += 0.05f) {
      bar.setFillAmount(std::min(f + 0.05f, to));
      tick();
    }
  };
  EXPECT_EQ(startsOf(cue, [&] { fillTo(zoneBar, 1.0f); }), 1) << "the zone's bar full";
  EXPECT_EQ(startsOf(cue,
                     [&] {
                       zoneBar.setFillAmount(0.0f);
                       tick(10);
                     }),
            0)
      << "and not again as it empties";
  tick(60);  // (one cue at a time: the same clip of the same component does not stack)
  EXPECT_EQ(startsOf(cue,
                     [&] {
                       fillTo(holeBar, 0.97f);
                       holeBar.setFillAmount(0.0f);  // a hole made within a physics step
                       tick();
                     }),
            1);
}

}  // namespace
}  // namespace quarry
