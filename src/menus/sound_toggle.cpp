// SPDX-License-Identifier: MIT
#include "menus/sound_toggle.h"

#include "state/pref_keys.h"

namespace quarry {

QUARRY_DESCRIBE(SoundToggle) {
  d.field("soundOn", &SoundToggle::soundOn);
  d.field("soundOff", &SoundToggle::soundOff);
  d.field("onLabel", &SoundToggle::onLabel);
  d.field("offLabel", &SoundToggle::offLabel);
  d.field("onMark", &SoundToggle::onMark);
  d.field("offMark", &SoundToggle::offMark);
  d.field("chosenColor", &SoundToggle::chosenColor);
  d.field("otherColor", &SoundToggle::otherColor);
  d.field("chosenText", &SoundToggle::chosenText);
  d.field("otherText", &SoundToggle::otherText);
}

void SoundToggle::show() {
  // The menu's buttons write 1.0 (on) or 0.0 (off); whatever is above nothing sounds.
  const bool on = prefs::getFloat(keys::kSound) > 0.0f;
  auto look = [this](const Ref<Image>& button, const Ref<Text>& label, const Ref<Image>& mark,
                     bool chosen) {
    // Each part is optional. The mark is switched through its image component, so its object stays
    // active.
    if (Image* b = button.get()) b->color = chosen ? chosenColor : otherColor;
    if (Text* t = label.get()) t->color = chosen ? chosenText : otherText;
    if (Image* m = mark.get()) m->setEnabled(chosen);
  };
  look(soundOn, onLabel, onMark, on);
  look(soundOff, offLabel, offMark, !on);
}

}  // namespace quarry
