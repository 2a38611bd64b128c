// SPDX-License-Identifier: MIT
// The consent panel: shown until accepted, put off by "later", the policy page.

#include <gmock/gmock.h>

#include "menus/menus_fixture.h"
#include "menus/privacy_policy.h"
#include "state/pref_keys.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

// Checks the consent panel in a small scene that holds the panel object and a PrivacyPolicy
// component pointing at it. The decision lives in the stored preference under keys::kPolicy: zero
// or no entry shows the panel at the start, while the other values tried here hide it. bootPanel()
// must run before a test touches panel or policy, and before restartScene(), because the scene
// builder it registers is what a reload runs again.
class Consent : public WorldTest {
 protected:
  Consent() { menus::useGameSettings(world); }
  /// A menu scene with the panel (shown in the scene), booted and started.
  void bootPanel() {
    world.addScene("MainMenu", [this](World& w) {
      panel = &w.createObject("PolicyPanel");
      policy = &w.createObject("Policy").addComponent<PrivacyPolicy>();
      policy->policyPanel = panel;
    });
    world.boot(0);
    tick();
  }
  /// The menu again: a new start of the component.
  void restartScene() {
    // The builder makes new objects and reassigns panel and policy, so a pointer copied before the
    // reload must not be used after it.
    world.requestSceneLoad(0);
    tick(2);
  }

  SceneObject* panel = nullptr;
  PrivacyPolicy* policy = nullptr;
};

TEST_F(Consent, FreshInstallationShowsThePanel) {
  bootPanel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(PrivacyPolicy::GetPolicyValue(), 0);
  EXPECT_FALSE(world.prefs().hasKey(keys::kPolicy));
}

TEST_F(Consent, AcceptHidesThePanelForGood) {
  bootPanel();
  policy->Accept();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(world.prefs().getInt(keys::kPolicy), 1);
  restartScene();
  EXPECT_FALSE(panel->activeSelf()) << "not shown again";
}

TEST_F(Consent, LaterHidesThePanelUntilTheNextStart) {
  bootPanel();
  policy->Later();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(world.prefs().hasKey(keys::kPolicy)) << "nothing is stored";
  restartScene();
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Consent, StoredValuesOtherThanZeroHideThePanel) {
  // Zero comes first and boots the scene, as panel is still null then; 1, 2 and -1 each reload it.
  for (const int stored : {0, 1, 2, -1}) {
    SCOPED_TRACE(stored);
    PrivacyPolicy::SetPolicyValue(stored);
    EXPECT_EQ(world.prefs().getInt(keys::kPolicy), stored);
    EXPECT_EQ(PrivacyPolicy::GetPolicyValue(), stored);
    if (!panel)
      bootPanel();
    else
      restartScene();
    EXPECT_EQ(panel->activeSelf(), stored == 0);
  }
}

TEST_F(Consent, PolicyPageOpensAndThePanelStaysForADecision) {
  bootPanel();
  policy->PrivacyPolicyRedirection();
  const auto urls = menus::openedUrls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], menus::setting("policyAddress") + "/privacy.html");
  EXPECT_TRUE(panel->activeSelf());
  // Accept is called through its registered name here, as a binding by name would do it.
  PrivacyPolicy::staticType().operation("Accept")->call(*policy, {});
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(PrivacyPolicy::GetPolicyValue(), 1);
}

}  // namespace
}  // namespace quarry::test
