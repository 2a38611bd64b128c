// SPDX-License-Identifier: MIT
#include "tasks/arm_controllers.h"

#include <sstream>
#include <string>

#include "state/game_constants.h"

namespace quarry {

void ArmController::onStarted() {
  if (!slider)
    log::error(std::string(componentType().name) + " on \"" + object().name() +
               "\": no slider set in the scene, the part stays where it is");
  anim = object().getComponent<Animator>();
  m_Animator = object().getComponent<Animator>();
  if (!m_Animator) {
    log::error(std::string(componentType().name) + " on \"" + object().name() +
               "\": no animator on the object, the part cannot be posed");
    return;
  }
  m_CurrentClipInfo = m_Animator->currentClipInfo(0);
  // Without a clip on layer 0 there is no length: the slider still poses, but never creeps.
  if (m_CurrentClipInfo.empty()) return;
  m_CurrentClipLength = m_CurrentClipInfo.front().length;
  std::ostringstream line;
  line << componentType().name << " clip length " << m_CurrentClipLength;
  log::debug(line.str());
  // A clip of no length has no speed to creep at (the quotient would be infinite).
  if (m_CurrentClipLength > 0.0f) timer = (1.0f / m_CurrentClipLength) / 60.0f;
}

void ArmController::onFrame() {
  Slider* s = slider.get();
  if (!s) return;
  const float t = s->normalizedValue();
  if (Animator* a = anim.get()) a->play(stateName_, 0, t);
  // The creep is per frame; the slider clamps it at 1.
  s->setNormalizedValue(s->normalizedValue() + timer);
}

void ExcavPanjaController::onStarted() {
  GameConstants::StoneCount = 0;
  ArmController::onStarted();
}

QUARRY_DESCRIBE(DumpBaseController) {
  describeArm(d);
}
QUARRY_DESCRIBE(DumpMainController) {
  describeArm(d);
}
QUARRY_DESCRIBE(ExcavDrillerController) {
  describeArm(d);
}
QUARRY_DESCRIBE(ExcavMainContoller) {
  describeArm(d);
}
QUARRY_DESCRIBE(ExcavPanjaController) {
  describeArm(d);
}
QUARRY_DESCRIBE(RadLoaderBaseController) {
  describeArm(d);
}
QUARRY_DESCRIBE(RadLoaderController) {
  describeArm(d);
}

}  // namespace quarry
