// SPDX-License-Identifier: MIT
// The settings file: nested sections as dotted keys, one clear message for a broken file,
// and the shipped file carries what the menus open.

#include "runtime/os/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/os/url.h"

namespace quarry::os {
namespace {

using ::testing::HasSubstr;

TEST(SettingsTest, NestedSectionsBecomeDottedKeys) {
  Settings s;
  std::string error;
  // An ASSERT, since every check below reads what this load stored.
  ASSERT_TRUE(s.loadText(R"({"storeAddress": "https://store.example.com",
                             "ads": {"nativeAppId": "n-1", "network2": {"gameId": 42}},
                             "flag": true})",
                         "settings.json", error))
      << error;
  EXPECT_EQ(s.get("storeAddress"), "https://store.example.com");
  EXPECT_EQ(s.get("ads.nativeAppId"), "n-1");
  // Values come back as text whatever their JSON type: the number 42 reads as "42" and the literal
  // true as "true".
  EXPECT_EQ(s.get("ads.network2.gameId"), "42");
  EXPECT_EQ(s.get("flag"), "true");
  // A section only lends its name as a prefix to the keys inside it; it is no setting itself.
  EXPECT_FALSE(s.has("ads"));
  // An unknown key reads as an empty string, not as a failure.
  EXPECT_EQ(s.get("nothing"), "");
}

TEST(SettingsTest, ABrokenFileIsRefusedWholeWithItsPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{\"a\": \"x\",\n \"b\": }", "settings.json:2:7: "},
      {"[1, 2]", "settings.json:1:1: expected an object of settings, found an array"},
      {"{\"a\": {\"b\": [1]}}", "settings.json:1:13: the setting \"a.b\" must be"},
      {"{\"a\": null}", "settings.json:1:7: the setting \"a\" must be"},
      {"{\"a.b\": \"x\"}", "settings.json:1:2: setting names may not be empty or contain '.'"},
  };
  for (const Case& c : cases) {
    Settings s;
    // Stored before the load, so a refused load that cleared the store would show.
    s.set("kept", "yes");
    std::string error;
    EXPECT_FALSE(s.loadText(c.text, "settings.json", error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
    EXPECT_EQ(s.get("kept"), "yes");  // nothing half-applied
  }
}

TEST(SettingsTest, AMissingFileNamesItsPath) {
  Settings s;
  std::string error;
  EXPECT_FALSE(s.loadFile("/nonexistent/quarry/settings.json", error));
  EXPECT_THAT(error, HasSubstr("/nonexistent/quarry/settings.json: cannot read the settings file"));
}

TEST(SettingsTest, TheShippedFileHasTheAddressesTheGameOpens) {
  Settings s;
  std::string error;
  ASSERT_TRUE(s.loadFile(std::string(QUARRY_SOURCE_DIR) + "/assets/settings.json", error)) << error;
  // The address must be a bare https host, as buildBrowserUrl refuses one that carries its own
  // path.
  for (const char* key : {"storeAddress", "policyAddress"})
    EXPECT_TRUE(buildBrowserUrl(s.get(key), "/privacy.html", {}).ok) << key << " = " << s.get(key);
  EXPECT_FALSE(s.get("studioName").empty());
  EXPECT_EQ(s.get("applicationIdentifier"), "com.quarrygames.quarry");
}

}  // namespace
}  // namespace quarry::os
