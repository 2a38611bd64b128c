// SPDX-License-Identifier: MIT
// Typewriter texts: timing of the letters, the typing sound, restarts, pauses and
// messages beyond ASCII.

#include <gmock/gmock.h>

#include "menus/typewriter.h"
#include "runtime/audio/audio_state.h"
#include "state/game_constants.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

/// Well-formed UTF-8: lead bytes followed by their continuation bytes, surrogates excluded.
bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte tell how many bytes follow: 0xC3 is 110xxxxx and takes one,
    // 0xF0 takes three. A continuation byte in the lead position gives -1 and is rejected.
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // Rejects a sequence cut off by the end of the string: a lone 0xC3 has i + 1 = 1, which is not
    // below the size of 1. For a plain ASCII byte the added 1 keeps the condition false.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
        return false;
    // 0xED followed by 0xA0 or more encodes U+D800 to U+DFFF. Reading the next byte is in range,
    // as 0xED needs two more and the length was checked above.
    if (b == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;  // a surrogate
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Puts a text widget and a typer on one object and lets a test follow the widget letter by letter.
// The first letter comes without a pause, so letter n stands after (n - 1) * kPause frames.
class Typewriter : public WorldTest {
 protected:
  /// Frames per letter at the default pause (0.05 s).
  static constexpr int kPause = 3;

  /// An object with a text widget holding `initial`, booted; typer added by the caller.
  template <class Typer>
  Typer& bootTyper(std::string initial = {}, bool withSource = false) {
    Typer* typer = nullptr;
    bootScene([&](World& w) {
      auto& o = w.createObject("Statement");
      text = &o.addComponent<Text>();
      // Set before the typer is added, because the objective typer takes its message from the
      // widget itself.
      text->setText(initial);
      if (withSource) o.addComponent<AudioSource>();
      typer = &o.addComponent<Typer>();
    });
    return *typer;
  }
  std::uint64_t soundsStarted() { return world.audio().voicesStarted(); }

  Text* text = nullptr;
  AudioClip click{"click", 0.01f, "click"};
};

// The first of the 44 letters comes at once and the other 43 follow at 0.05 s each, which makes
// 2.15 s.
TEST_F(Typewriter, ObjectiveTypesTheMissionStatementIn2_15Seconds) {
  const std::string& statement = GameConstants::MissionStatement[0];
  ASSERT_EQ(statement.size(), 44u);
  bootTyper<ObjectiveTextTyper>(statement);
  tick();  // started: the first letter at once
  EXPECT_EQ(text->text(), "P");
  tick(kPause - 1);
  EXPECT_EQ(text->text(), "P");
  tick();
  EXPECT_EQ(text->text(), "Pi");
  // 2.15 s are 129 frames. Three have run, and 125 more lead to frame 128, one before the last
  // letter.
  tick(frames(2.15) - kPause - 1);
  EXPECT_EQ(text->text(), statement.substr(0, 43));
  tick();  // 2.15 s after the start
  EXPECT_EQ(text->text(), statement);
  EXPECT_EQ(world.liveSequenceCount(), 1) << "the last letter's pause still runs";
  tick(kPause);
  EXPECT_EQ(world.liveSequenceCount(), 0);
  EXPECT_EQ(text->text(), statement);
}

// A letter starts a sound only when the last one has ended. With a sound of four pauses, letters
// a, e and i start one, so ten letters make three sounds.
TEST_F(Typewriter, ALongClipIsNotRestartedForEveryLetter) {
  auto& typer = bootTyper<ObjectiveTextTyper>("abcdefghij");
  AudioClip longClick{"long", 0.2f, "click"};  // four pauses long
  typer.clip = &longClick;
  tick();
  EXPECT_EQ(soundsStarted(), 1u);
  tick(3 * kPause);  // letters b, c, d: the first sound still runs
  EXPECT_EQ(text->text(), "abcd");
  EXPECT_EQ(soundsStarted(), 1u);
  tick(kPause);  // letter e: the sound ended exactly now, a new one starts
  EXPECT_EQ(text->text(), "abcde");
  EXPECT_EQ(soundsStarted(), 2u);
  tick(5 * kPause);
  EXPECT_EQ(text->text(), "abcdefghij");
  EXPECT_EQ(soundsStarted(), 3u);  // e and i
}

TEST_F(Typewriter, AShortClipSoundsOnEveryLetterAndAnAudioSourceIsAddedWhenMissing) {
  auto& typer = bootTyper<TextTyper>();
  // The object was built without an audio source, so the typer must have added it, and done so by
  // the end of the boot.
  ASSERT_NE(typer.object().getComponent<AudioSource>(), nullptr);
  typer.typeClip = &click;
  tick();
  typer.SetTypeWriterText("Dig");
  tick(3 * kPause);
  EXPECT_EQ(text->text(), "Dig");
  // The click of 0.01 s is over long before the next letter at 0.05 s, so each of the three
  // letters gets its own.
  EXPECT_EQ(soundsStarted(), 3u);
  EXPECT_EQ(typer.object().getComponents<AudioSource>().size(), 1u);
}

TEST_F(Typewriter, AnExistingAudioSourceIsUsed) {
  auto& typer = bootTyper<ObjectiveTextTyper>("ab", /*withSource=*/true);
  typer.clip = &click;
  tick();
  EXPECT_EQ(typer.object().getComponents<AudioSource>().size(), 1u);
  EXPECT_EQ(soundsStarted(), 1u);
}

TEST_F(Typewriter, SetTypeWriterTextMidTypingStartsTheNewMessageAfresh) {
  auto& typer = bootTyper<TextTyper>();
  tick();
  EXPECT_EQ(text->text(), "") << "created, it types nothing by itself";
  typer.SetTypeWriterText("Excavator");
  // E came with the call itself, and two pauses add x and c.
  tick(2 * kPause);
  EXPECT_EQ(text->text(), "Exc");
  typer.SetTypeWriterText("Drill");
  EXPECT_EQ(text->text(), "D") << "emptied, the first letter of the new message at once";
  // Collects each change of the text once. A sequence left over from the first message would mix
  // its letters in and break the exact list below.
  std::vector<std::string> seen;
  for (int i = 0; i < 8 * kPause; ++i) {
    tick();
    if (seen.empty() || seen.back() != text->text()) seen.push_back(text->text());
  }
  EXPECT_THAT(seen, ElementsAre("D", "Dr", "Dri", "Dril", "Drill"));
  EXPECT_EQ(world.liveSequenceCount(), 0);
}

TEST_F(Typewriter, SetTypeWriterTextIsBoundByName) {
  auto& typer = bootTyper<TextTyper>();
  tick();
  TextTyper::staticType().operation("SetTypeWriterText")->call(typer, std::string("Go"));
  EXPECT_EQ(text->text(), "G");
}

// The old text must go even though no letter follows, and without a letter there is no sound
// although a clip is set.
TEST_F(Typewriter, AnEmptyMessageLeavesTheWidgetEmptyWithoutSound) {
  auto& typer = bootTyper<TextTyper>();
  typer.typeClip = &click;
  tick();
  text->setText("old");
  typer.SetTypeWriterText("");
  EXPECT_EQ(text->text(), "");
  tick();
  EXPECT_EQ(world.liveSequenceCount(), 0);
  EXPECT_EQ(soundsStarted(), 0u);
}

// The typer adds its next letter to whatever the widget holds and does not write the message up to
// that point again. After "Lo" is replaced by "X", the third letter of "Load" gives "Xa".
TEST_F(Typewriter, ALetterIsAppendedToAStringChangedFromOutside) {
  bootTyper<ObjectiveTextTyper>("Load");
  tick(kPause + 1);
  ASSERT_EQ(text->text(), "Lo");
  text->setText("X");
  tick(kPause);
  EXPECT_EQ(text->text(), "Xa");
}

// The first letter needs no game time, so it appears even with the clock stopped; the pauses after
// it do need it.
TEST_F(Typewriter, PausedGameHoldsTheTypingAfterTheFirstLetter) {
  bootTyper<ObjectiveTextTyper>("Mine");
  world.setTimeScale(0.0f);
  tick(100);
  EXPECT_EQ(text->text(), "M");
  world.setTimeScale(1.0f);
  tick();  // the scale applies from this frame
  tick(kPause);
  EXPECT_EQ(text->text(), "Mi");
  tick(2 * kPause);
  EXPECT_EQ(text->text(), "Mine");
}

TEST_F(Typewriter, ObjectiveTypesOnceAndKeepsTheLettersWhenDeactivated) {
  auto& typer = bootTyper<ObjectiveTextTyper>("Truck");
  tick(kPause + 1);
  ASSERT_EQ(text->text(), "Tr");
  typer.object().setActive(false);
  // Deactivating ends the typing for good: ten pauses would be enough for the three missing
  // letters, both here and after the object is active again.
  tick(10 * kPause);
  EXPECT_EQ(text->text(), "Tr");
  typer.object().setActive(true);
  tick(10 * kPause);
  EXPECT_EQ(text->text(), "Tr") << "not typed again";
}

TEST_F(Typewriter, NonAsciiMessageIsTypedByUtf16UnitsAndAlwaysShowsValidUtf8) {
  // "Grüße ⛏😀!": ü, ß and ⛏ are one unit each, the emoji two (a surrogate pair).
  const std::string message =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x9B\x8F\xF0\x9F\x98\x80!";
  // Six units for the word and the space, one for the pickaxe, two for the emoji and one for the
  // exclamation mark make ten, so the first letter and nine pauses type it all.
  ASSERT_EQ(typewriter::toUtf16(message).size(), 10u);
  bootTyper<ObjectiveTextTyper>(message);
  std::vector<std::string> steps;
  tick();
  steps.push_back(text->text());
  for (int i = 0; i < 9; ++i) {
    tick(kPause);
    steps.push_back(text->text());
  }
  // Half of a surrogate pair has no valid UTF-8 form, so the eighth step must repeat the seventh
  // and the emoji appears whole with the ninth.
  for (const auto& s : steps) EXPECT_TRUE(validUtf8(s)) << s;
  EXPECT_THAT(steps, ElementsAre("G", "Gr", "Gr\xC3\xBC", "Gr\xC3\xBC\xC3\x9F",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e ",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x9B\x8F",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x9B\x8F",  // the first half: nothing yet
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x9B\x8F\xF0\x9F\x98\x80",
                                 message));
}

TEST_F(Typewriter, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // In these cases each byte that cannot be decoded gives its own U+FFFD: the cut-off sequence of
  // two bytes gives two, and the encoded surrogate gives three. Decoding goes on afterwards, as
  // the b behind 0xFF shows. The last case is valid and becomes a surrogate pair.
  for (const Case& c :
       {Case{"a\xFF"
             "b",
             u"a\uFFFDb"},
        Case{"\xC3", u"\uFFFD"}, Case{"\xE2\x9B", u"\uFFFD\uFFFD"},
        Case{"\xC0\xAF", u"\uFFFD\uFFFD"}, Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Case{"\xF0\x9F\x98\x80", u"\U0001F600"}}) {
    EXPECT_EQ(typewriter::toUtf16(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace quarry::test
