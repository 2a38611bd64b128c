// SPDX-License-Identifier: MIT
#include "menus/privacy_policy.h"

#include "platform/ads_consent.h"
#include "platform/os.h"

namespace quarry {

QUARRY_DESCRIBE(PrivacyPolicy) {
  d.field("policyPanel", &PrivacyPolicy::policyPanel);
  d.operation("Accept", &PrivacyPolicy::Accept);
  d.operation("Later", &PrivacyPolicy::Later);
  d.operation("PrivacyPolicyRedirection", &PrivacyPolicy::PrivacyPolicyRedirection);
}

int PrivacyPolicy::GetPolicyValue() {
  return prefs::getInt(isPolicy);
}

void PrivacyPolicy::SetPolicyValue(int value) {
  prefs::setInt(isPolicy, value);
}

void PrivacyPolicy::onStarted() {
  showPanel(GetPolicyValue() == 0);
}

void PrivacyPolicy::Accept() {
  showPanel(false);
  SetPolicyValue(1);
}

void PrivacyPolicy::Later() {
  showPanel(false);
}

void PrivacyPolicy::PrivacyPolicyRedirection() {
  os::openUrl(os::setting("policyAddress"), "/privacy.html");
}

void PrivacyPolicy::onDestroyed() {
  // A panel that goes with its scene unanswered covers nothing any more.
  if (asking) adconsent::setPanelShown(false);
}

void PrivacyPolicy::showPanel(bool on) {
  SceneObject* panel = policyPanel.get();
  if (!panel) return log::error("PrivacyPolicy: no policy panel");
  panel->setActive(on);
  // Nothing covers the panel: full-screen ads wait while it asks (an ad shown over it
  // took the player's first answer).
  asking = on;
  adconsent::setPanelShown(on);
}

}  // namespace quarry
