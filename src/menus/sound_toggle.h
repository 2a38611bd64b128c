// SPDX-License-Identifier: MIT
#pragma once
// SoundToggle: the main menu's SOUND ON / SOUND OFF pair shows which of the two is in
// effect: the chosen button in the accent colour with its check mark, the other dimmed.
// It follows the stored "Sound" value, whoever changed it.

#include "platform/engine.h"

namespace quarry {

class SoundToggle : public Component {
  QUARRY_COMPONENT(SoundToggle)
 public:
  /// Set in the scene: the two buttons' images, their labels and their check marks.
  Ref<Image> soundOn, soundOff;
  Ref<Text> onLabel, offLabel;
  Ref<Image> onMark, offMark;
  /// The chosen button's colours, and the other's.
  Color chosenColor{0.949f, 0.718f, 0.020f, 1.0f}, otherColor{0.227f, 0.278f, 0.337f, 1.0f};
  Color chosenText{0.106f, 0.122f, 0.141f, 1.0f}, otherText{0.788f, 0.820f, 0.851f, 1.0f};

  void onStarted() override { show(); }
  void onFrame() override { show(); }

 private:
  void show();
};

}  // namespace quarry
