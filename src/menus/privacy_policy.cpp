#include "menus/privacy_policy.h"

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

void PrivacyPolicy::showPanel(bool on) {
  if (SceneObject* panel = policyPanel.get())
    panel->setActive(on);
  else
    log::error("PrivacyPolicy: no policy panel");
}

}  // namespace quarry
