// SPDX-License-Identifier: MIT
// The player's settings file: values survive a run, a bad value is named and gives way
// to its default, a broken file is set aside with one line and the defaults load, saving
// waits for a dragged slider to rest, and remapping swaps instead of binding twice.

#include "runtime/settings/player_settings.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/prefs/prefs_file.h"
#include "support/file_text.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using settings::Device;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a directory of its own with a settings file in it, and lets it play several runs
// of the game by opening that file again and again.
class SettingsFile : public WorldTest {
 protected:
  fs::path dir, file;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files. Ids are reused by the system, so leftovers under the same name are cleared first.
    dir = fs::temp_directory_path() /
          ("quarry-settings-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  /// A fresh PlayerSettings reading the file, as the next run would.
  std::unique_ptr<PlayerSettings> reopen() {
    auto s = std::make_unique<PlayerSettings>();
    // The path is passed a second time as the name of the store in messages, which is why the
    // expected errors begin with "settings: " and the full path.
    s->open(std::make_unique<FilePrefsBackend>(file, "settings"), file.string());
    return s;
  }
  static void write(const fs::path& p, std::string_view text) {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the next line opens the file.
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const fs::path& p) { return fileText(p); }
  // Collects the error lines alone, so lines of other levels do not upset the exact lists the
  // tests compare. The cast is there because this helper is const.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& l : const_cast<World&>(world).log().lines())
      if (l.level == LogBuffer::Level::Error) out.push_back(l.text);
    return out;
  }
};

TEST_F(SettingsFile, EveryValueSurvivesTheNextRun) {
  {
    auto s = reopen();
    EXPECT_EQ(s->values().masterVolume, 1.0f) << "defaults without a file";
    EXPECT_TRUE(s->values().vsync);
    EXPECT_EQ(s->values().quality, settings::Quality::Medium);
    s->setMasterVolume(0.25f);
    s->setMusicVolume(0.5f);
    s->setFullscreen(true);
    s->setVsync(false);
    s->setQuality(settings::Quality::Low);
    s->setPauseOnFocusLoss(false);
    s->setArmPattern(settings::ArmPattern::Sae);
    EXPECT_FALSE(s->values().window.known()) << "no window has been open";
    s->setWindowGeometry({-40, 1100, 1600, 900, true});  // left of and below the first screen
    s->setWindowGeometry({0, 0, 100, 100, false});       // too small to be a game window: not kept
  }                                                      // saved when the run ends
  auto s = reopen();
  const SettingsValues& v = s->values();
  EXPECT_EQ(v.masterVolume, 0.25f);
  EXPECT_EQ(v.musicVolume, 0.5f);
  EXPECT_TRUE(v.fullscreen);
  EXPECT_FALSE(v.vsync);
  EXPECT_EQ(v.quality, settings::Quality::Low);
  EXPECT_FALSE(v.pauseOnFocusLoss);
  EXPECT_EQ(v.armPattern, settings::ArmPattern::Sae);
  EXPECT_EQ(v.window, (WindowGeometry{-40, 1100, 1600, 900, true}));
  EXPECT_THAT(errors(), ElementsAre());
}

TEST_F(SettingsFile, ABadValueIsNamedAndGivesWayToItsDefault) {
  struct Case {
    const char* entry;
    const char* message;
  };
  const Case cases[] = {
      {R"("masterVolume": {"float": 7.0})",
       "\"masterVolume\" is 7, not a volume from 0 to 1; using 1"},
      {R"("musicVolume": {"string": "loud"})",
       "\"musicVolume\" is the text \"loud\", not a volume from 0 to 1; using 1"},
      {R"("musicVolume": {"float": "nan"})",
       "\"musicVolume\" is nan, not a volume from 0 to 1; using 1"},
      {R"("quality": {"int": 5})",
       "\"quality\" is 5, not 0 (low), 1 (medium) or 2 (high); using 1"},
      {R"("vsync": {"float": 1.0})", "\"vsync\" is 1, not 0 (off) or 1 (on); using 1"},
      {R"("armPattern": {"int": -1})", "\"armPattern\" is -1, not 0 (ISO) or 1 (SAE); using 0"},
      {R"("key.throttle": {"int": 3})",
       "\"key.throttle\" is 3, not the name of a key or button; using the default"},
      {R"("windowX": {"int": 10}, "windowY": {"int": 10}, "windowWidth": {"int": 50},
          "windowHeight": {"int": 400})",
       "\"windowWidth\" is 50, not a whole number from 320 to 16384; the window opens at its "
       "default place and size"},
      {R"("windowX": {"int": 10}, "windowY": {"float": 1.5}, "windowWidth": {"int": 800},
          "windowHeight": {"int": 400})",
       "\"windowY\" is 1.5, not a whole number from -65536 to 65536; the window opens at its "
       "default place and size"},
      {R"("windowMaximised": {"int": 2})",
       "\"windowMaximised\" is 2, not 0 (off) or 1 (on); using 0"},
  };
  for (const Case& c : cases) {
    world.log().clear();
    write(file, std::string(R"({"quarryPrefs": 1, "values": {"fullscreen": {"int": 1}, )") +
                    c.entry + "}}");
    {
      auto s = reopen();
      EXPECT_THAT(errors(), ElementsAre("settings: " + file.string() + ": " + c.message));
      EXPECT_TRUE(s->values().fullscreen) << "the good values are kept: " << c.entry;
      EXPECT_EQ(s->values().masterVolume, 1.0f);
      EXPECT_EQ(s->values().quality, settings::Quality::Medium);
      EXPECT_FALSE(s->values().window.known()) << c.entry;
    }
    // The file now holds the default, its previous copy the value as it was.
    world.log().clear();
    auto again = reopen();
    EXPECT_THAT(errors(), ElementsAre()) << c.entry;
    EXPECT_THAT(read(fs::path(file.string() + ".bak")), HasSubstr(c.entry));
    fs::remove(fs::path(file.string() + ".bak"));
  }
}

TEST_F(SettingsFile, ABrokenFileIsSetAsideWithOneLineAndTheDefaultsLoad) {
  write(file, "{\"quarryPrefs\": 1, \"values\": {\"masterVolume\": ");
  auto s = reopen();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], ::testing::StartsWith("settings: " + file.string() + " is unusable"));
  EXPECT_THAT(errors()[0], HasSubstr("starting from the defaults"));
  EXPECT_EQ(s->values().masterVolume, 1.0f);
  bool aside = false;
  for (const auto& e : fs::directory_iterator(dir))
    aside = aside || e.path().filename().string().starts_with("settings.json.corrupt-");
  EXPECT_TRUE(aside) << "the broken file is kept for a look";
  EXPECT_FALSE(fs::exists(file));
  s->setQuality(settings::Quality::High);
  s->flushNow();
  EXPECT_EQ(reopen()->values().quality, settings::Quality::High);
}

TEST_F(SettingsFile, ADraggedSliderIsSavedOnceItRests) {
  auto s = std::make_unique<PlayerSettings>();
  // Kept outside the backend because the settings take that over; the backend counts through a
  // pointer.
  int saves = 0;
  struct Counting : MemoryPrefsBackend {
    int* saves;
    explicit Counting(int* n) : saves(n) {}
    bool save(const PrefMap& v) override {
      ++*saves;
      return MemoryPrefsBackend::save(v);
    }
  };
  s->open(std::make_unique<Counting>(&saves), "memory");
  const TimeUnits frame = toUnits(1.0 / 60.0);
  TimeUnits now = toUnits(10.0);
  s->flush(now);
  EXPECT_EQ(saves, 0) << "nothing changed";
  // The volume falls by 0.01 a frame, from 1.00 to 0.41, and flush is called after each step as a
  // game loop would do.
  for (int f = 0; f < 60; ++f) {  // a second of dragging
    s->setMasterVolume(1.0f - static_cast<float>(f) / 100.0f);
    s->flush(now += frame);
  }
  // Both bounds matter. A long drag must reach the store before it ends, and yet sixty changes may
  // cost no more than three writes.
  EXPECT_GE(saves, 1);
  EXPECT_LE(saves, 3) << "not sixty files for one drag";
  const int during = saves;
  // A second without a change lets the pending value through. The same step again below writes
  // nothing, as there is nothing new.
  s->flush(now += toUnits(1.0));
  EXPECT_EQ(saves, during + 1) << "the last value reaches the store";
  s->flush(now += toUnits(1.0));
  EXPECT_EQ(saves, during + 1);
}

class Controls : public WorldTest {
 protected:
  PlayerSettings s;
  void SetUp() override {
    // The tests use the position in this list: 0 is throttle, 1 is brake and 2 is pause. The first
    // text forms the stored names, such as "key.throttle" and "button.throttle"; the last two are
    // the default key and gamepad button.
    s.setControls({{"throttle", "Accelerate", "W", "righttrigger"},
                   {"brake", "Brake", "Space", "lefttrigger"},
                   {"pause", "Pause", "P", "start"}});
  }
};

TEST_F(Controls, RemappingSwapsWithTheControlThatHadTheName) {
  EXPECT_EQ(s.bound(0, Device::Keyboard), "W");
  s.bind(0, Device::Keyboard, "Up");
  EXPECT_EQ(s.bound(0, Device::Keyboard), "Up");
  // Up belongs to control 0 by now, so the two trade: the brake takes Up and hands over Space. No
  // key ends up on two controls.
  s.bind(1, Device::Keyboard, "Up");
  EXPECT_EQ(s.bound(1, Device::Keyboard), "Up");
  EXPECT_EQ(s.bound(0, Device::Keyboard), "Space") << "the brake's old key went to accelerate";
  // The gamepad's bindings are apart from the keyboard's.
  s.bind(2, Device::Gamepad, "righttrigger");
  EXPECT_EQ(s.bound(2, Device::Gamepad), "righttrigger");
  EXPECT_EQ(s.bound(0, Device::Gamepad), "start");
  EXPECT_EQ(s.bound(2, Device::Keyboard), "P");
  // Back at a default, a binding leaves the store.
  s.bind(0, Device::Gamepad, "righttrigger");
  // The call named control 0 alone, but the swap gave pause its "start" back as well. Both are at
  // their defaults again, so neither keeps an entry.
  EXPECT_FALSE(s.store().hasKey("button.throttle"));
  EXPECT_FALSE(s.store().hasKey("button.pause"));
  s.resetControls();
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(s.bound(i, Device::Keyboard), s.controls()[i].defaultKey);
  // The brake was on Up until the reset, so this entry did exist and had to be removed.
  EXPECT_FALSE(s.store().hasKey("key.brake"));
}

TEST_F(SettingsFile, ANameTheWindowDoesNotKnowIsNamedAndTheDefaultComesBack) {
  write(file, R"({"quarryPrefs": 1, "values": {"key.throttle": {"string": "Banana"},
                  "key.brake": {"string": "B"}, "button.pause": {"string": "wiggle"}}})");
  auto s = reopen();
  s->setControls({{"throttle", "Accelerate", "W", "righttrigger"},
                  {"brake", "Brake", "Space", ""},
                  {"pause", "Pause", "P", "start"}});
  // Stands in for the window: a key is known if its name is one character long, a button if it is
  // "start" or "a". "B" therefore passes, while "Banana" and "wiggle" do not. The controls must be
  // set first, as the messages use their shown names and defaults.
  s->dropUnknownBindings([](Device d, const std::string& name) {
    return d == Device::Keyboard ? name.size() == 1 : name == "start" || name == "a";
  });
  EXPECT_THAT(errors(),
              ElementsAre("settings: " + file.string() +
                              ": \"key.throttle\" is \"Banana\", no key this window knows; "
                              "Accelerate goes back to \"W\"",
                          "settings: " + file.string() +
                              ": \"button.pause\" is \"wiggle\", no gamepad button this window "
                              "knows; Pause goes back to \"start\""));
  EXPECT_EQ(s->bound(0, Device::Keyboard), "W");
  EXPECT_EQ(s->bound(1, Device::Keyboard), "B") << "a name it knows stays";
  EXPECT_EQ(s->bound(2, Device::Gamepad), "start");
  // The bad name is taken out of the store and the default is not written in its place, so the
  // next run has nothing to report.
  EXPECT_FALSE(s->store().hasKey("key.throttle"));
}

TEST_F(SettingsFile, ANameBoundToTwoControlsStaysWithTheFirstAndTheClashIsNamed) {
  // Edited by hand: the brake on W (accelerate's default), pause on the right trigger
  // (accelerate's too) and the brake's Space given to pause's key... which is the brake's
  // default, so the brake has none left.
  write(file, R"({"quarryPrefs": 1, "values": {"key.brake": {"string": "W"},
                  "button.pause": {"string": "righttrigger"}, "key.pause": {"string": "Space"}}})");
  auto s = reopen();
  s->setControls({{"throttle", "Accelerate", "W", "righttrigger"},
                  {"brake", "Brake", "Space", "lefttrigger"},
                  {"pause", "Pause", "P", "start"}});
  s->dropClashingBindings();
  const std::string at = "settings: " + file.string() + ": ";
  EXPECT_THAT(errors(),
              ElementsAre(at + "\"key.brake\" is \"W\", as \"key.throttle\" is; it stays with "
                               "Accelerate, and Brake gets none",
                          at + "\"button.pause\" is \"righttrigger\", as \"button.throttle\" "
                               "is; it stays with Accelerate, and Pause gets \"start\""));
  EXPECT_EQ(s->bound(0, Device::Keyboard), "W");
  EXPECT_EQ(s->bound(1, Device::Keyboard), "") << "Space is pause's now";
  EXPECT_EQ(s->bound(2, Device::Keyboard), "Space");
  EXPECT_EQ(s->bound(0, Device::Gamepad), "righttrigger");
  EXPECT_EQ(s->bound(2, Device::Gamepad), "start");
  // Every name on one control now, and so in the file the next run reads.
  s->flushNow();
  auto next = reopen();
  next->setControls(s->controls());
  next->dropClashingBindings();
  EXPECT_EQ(errors().size(), 2u) << "no clash left in the file";
  EXPECT_EQ(next->bound(1, Device::Keyboard), "");
}

TEST_F(Controls, AControlWithoutAKeyReadsAsNone) {
  s.setControls({{"throttle", "Accelerate", "W", ""}, {"horn", "Horn", "", ""}});
  // Horn has no key to give in return, so the swap leaves throttle with an empty name instead of
  // its default W.
  s.bind(1, Device::Keyboard, "W");
  EXPECT_EQ(s.bound(1, Device::Keyboard), "W");
  EXPECT_EQ(s.bound(0, Device::Keyboard), "") << "accelerate gave its key away and has none";
  // boundName works on the world's own settings and not on the fixture's object, so the same
  // controls and the same swap are set up there.
  world.service<PlayerSettings>().setControls(s.controls());
  world.service<PlayerSettings>().bind(1, Device::Keyboard, "W");
  EXPECT_EQ(settings::boundName(0, Device::Keyboard), "\xE2\x80\x93");
  EXPECT_EQ(settings::boundName(1, Device::Keyboard), "W");
  // Only controls 0 and 1 exist. A position past the end gives the same mark as a control without
  // a key.
  EXPECT_EQ(settings::boundName(7, Device::Keyboard), "\xE2\x80\x93");
}

}  // namespace
}  // namespace quarry::test
