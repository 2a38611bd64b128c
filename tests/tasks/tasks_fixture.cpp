// SPDX-License-Identifier: MIT
#include "tasks/tasks_fixture.h"

#include <cstring>

#include "level/ui_handler.h"
#include "menus/scene_helpers.h"
#include "runtime/audio/audio_state.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry::test::tasks {

QUARRY_DESCRIBE(CompletionWatch) {}

// A playing jingle is met again on later frames, so only a voice id above lastVoice_ counts. This
// relies on newer voices having higher ids.
void CompletionWatch::onLateFrame() {
  SceneObject* sound = find("LevelCompleteSound");
  AudioSource* source = sound ? sound->getComponent<AudioSource>() : nullptr;
  if (!source) return;
  for (const auto& v : object().world().audio().voices())
    if (v.source == source->handle() && !v.oneShot && v.id > lastVoice_) {
      lastVoice_ = v.id;
      frames.push_back(time::frameCount());
      if (resumeTime) time::setScale(1.0f);
    }
}

CompletionWatch& makeHud(World& w, int level) {
  static const AudioClip jingle{"LevelComplete", 1.0e6f, "jingle"};
  GameConstants::CurrentLevel = level;
  prefs::setInt(keys::kLevels, level);
  auto& hud = w.createObject("HUD");
  auto& ui = hud.addComponent<UIHandler>();
  auto& complete = w.createObject("Complete", &hud);
  complete.setActive(false);
  auto& rateUs = w.createObject("RateUs", &hud);
  rateUs.setActive(false);
  ui.Complete = &complete;
  ui.RateUs = &rateUs;
  auto& sound = w.createObject("LevelCompleteSound");
  sound.addComponent<AudioSource>().clip = &jingle;
  return hud.addComponent<CompletionWatch>();
}

const Template& debrisTemplate() {
  static const Template t{"Debris", [](World& w) -> SceneObject& {
                            auto& o = w.createObject("Debris");
                            o.addComponent<ManageParticle>();
                            // The child has another name, so countNamed finds one "Debris" per
                            // puff.
                            w.createObject("Chips", &o);
                            return o;
                          }};
  return t;
}

int countNamed(World& w, const char* name) {
  int n = 0;
  for (SceneObject* o : w.objects()) n += o->name() == name ? 1 : 0;
  return n;
}

}  // namespace quarry::test::tasks
