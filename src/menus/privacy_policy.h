// SPDX-License-Identifier: MIT
#pragma once
// PrivacyPolicy: the consent panel, shown at every start until the player accepts.

#include "platform/engine.h"

namespace quarry {

class PrivacyPolicy : public Component {
  QUARRY_COMPONENT(PrivacyPolicy)
 public:
  /// Preference key of the consent: 1 accepted, 0 or missing not.
  static constexpr const char* isPolicy = "POLICY";

  /// Set in the scene: the consent panel with its three buttons.
  Ref<SceneObject> policyPanel;

  /// Shows the panel unless the consent is stored.
  void onStarted() override;
  /// An unanswered panel that goes with its scene lets the held ads go up.
  void onDestroyed() override;

  /// The stored consent value, 0 when nothing is stored.
  static int GetPolicyValue();
  static void SetPolicyValue(int value);

  /// Accept button: hides the panel for good.
  void Accept();
  /// Later button: hides the panel until the next start.
  void Later();
  /// Opens the privacy-policy page in the system browser; the panel stays.
  void PrivacyPolicyRedirection();

 private:
  /// Shows or hides the panel; while it is up the ad networks hold their full-screen ads.
  void showPanel(bool on);
  bool asking = false;
};

}  // namespace quarry
