// SPDX-License-Identifier: MIT
// The platform's OS services in a run: settings, recorded URLs in headless runs, quit,
// the keep-awake wish and the back key.

#include "runtime/os/os_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os.h"
#include "runtime/core/input_state.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

// Calls the platform functions that game code uses and checks their effect on the services object,
// the world or the log. The os member is set up after the WorldTest base, so the world's services
// exist by the time current() is asked for them. Settings are filled in by each test, and what one
// call stores there is what the platform functions read back.
class OsServicesTest : public WorldTest {
 protected:
  OsServices& os = OsServices::current();
};

TEST_F(OsServicesTest, HeadlessRunsRecordAcceptedUrlsOnly) {
  os.settings().set("storeAddress", "https://store.example.com");
  os.settings().set("applicationIdentifier", "com.quarrygames.quarry");
  os.settings().set("policyAddress", "http://insecure.example.com");
  os::openUrl(os::setting("storeAddress"), "/store/apps/details",
              {{"id", os::applicationIdentifier()}});
  // Refused for its plain http address, not for its path: the next call opens the same path on the
  // https address and is recorded. The refusal accounts for the one error.
  os::openUrl(os::setting("policyAddress"), "/privacy.html");
  os::openUrl(os::setting("storeAddress"), "/privacy.html");
  EXPECT_THAT(os.recordedUrls(),
              ElementsAre("https://store.example.com/store/apps/details?id=com.quarrygames.quarry",
                          "https://store.example.com/privacy.html"));
  EXPECT_EQ(world.log().errorCount(), 1u);
}

TEST_F(OsServicesTest, SettingsAreReadThroughThePlatform) {
  os.settings().set("studioName", "Quarry Games Studio");
  os.settings().set("ads.nativeAppId", "native-1");
  EXPECT_EQ(os::setting("studioName"), "Quarry Games Studio");
  EXPECT_EQ(os::setting("ads.nativeAppId"), "native-1");
  // Checked before the missing name is read, because that lookup returns an empty string and also
  // logs a warning.
  EXPECT_EQ(world.log().warningCount(), 0u);
  EXPECT_EQ(os::setting("missing"), "");
  EXPECT_TRUE(logged("os: no setting \"missing\" in settings.json"));
  EXPECT_EQ(os::applicationIdentifier(), "");  // not set: empty, and a warning
}

TEST_F(OsServicesTest, QuitAskedOnceEndsTheRun) {
  EXPECT_FALSE(world.quitRequested());
  os::quit();
  // Quitting only raises a request on the world; the call itself returns to its caller.
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(OsServicesTest, KeepAwakeIsAWishForTheFrontend) {
  EXPECT_FALSE(os.screenAwakeWanted());
  os::keepScreenAwake(true);
  EXPECT_TRUE(os.screenAwakeWanted());
  // The last call decides: a single false withdraws the wish.
  os::keepScreenAwake(false);
  EXPECT_FALSE(os.screenAwakeWanted());
}

TEST_F(OsServicesTest, BackKeyReadsTheFramesInput) {
  EXPECT_FALSE(os::backKeyReleased());
  // Sets the world's input state by hand, in place of a real key event; the platform call reads it
  // at once, without a tick.
  world.service<InputState>().backReleased = true;
  EXPECT_TRUE(os::backKeyReleased());
}

}  // namespace
}  // namespace quarry::test
