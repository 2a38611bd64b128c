// SPDX-License-Identifier: MIT
#include "menus/typewriter.h"

#include <cstdint>

#include "platform/engine/text.h"

namespace quarry {

QUARRY_DESCRIBE(TextTyper) {
  d.field("letterPause", &TextTyper::letterPause);
  d.field("typeClip", &TextTyper::typeClip);
  d.field("textComp", &TextTyper::textComp);
  d.operation("SetTypeWriterText", &TextTyper::SetTypeWriterText);
}

QUARRY_DESCRIBE(ObjectiveTextTyper) {
  d.field("clip", &ObjectiveTextTyper::clip);
  d.field("letterSpeed", &ObjectiveTextTyper::letterSpeed);
}

namespace typewriter {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

using text::appendUtf8;

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Code points from 0x10000 up need two units of ten bits each. U+1F600 leaves 0xF600: the
    // upper bits 0x3D give 0xD83D, the lower bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// One code point starting at `i`; advances `i`. Malformed input yields U+FFFD and
// moves on by one byte.
char32_t decodeOne(const std::string& s, std::size_t& i) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
  // the range tests.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes; a smaller result means an overlong form.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // i + extra is the last byte needed. With 3 bytes in all, i = 1 and extra = 2, that is index 3,
  // one past the end.
  if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off at the end
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const std::uint8_t b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // Skips the lead byte only, so the byte that broke the sequence is decoded on its own: E2 41
      // 42 gives U+FFFD, then "AB".
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms (C0 80 would decode to 0), values beyond Unicode, and surrogates, which
  // are not characters by themselves.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

std::u16string toUtf16(const std::string& utf8) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and four-byte characters yield just
  // two.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) appendUtf16(out, decodeOne(utf8, i));
  return out;
}

Sequence typeText(Ref<Text> text, Ref<AudioSource> sound, const AudioClip* clip,
                  std::u16string message, float pause) {
  if (Text* t = text.get()) t->setText({});
  // The first half of a surrogate pair waits here until its second half is typed.
  char16_t pendingHigh = 0;
  for (const char16_t unit : message) {
    // A sound still running from an earlier letter is not restarted.
    if (AudioSource* s = sound.get(); s && !s->isPlaying()) s->playOneShot(clip);
    // Looked up again for each unit, because the widget can be destroyed during the wait.
    Text* t = text.get();
    if (!t) co_return;  // the widget went away with its component
    // Appended to whatever the widget shows now, also if someone else changed it.
    std::string shown = t->text();
    // A first half adds nothing visible yet but still takes its pause. If another first half was
    // already waiting, that one can no longer be completed and shows as U+FFFD.
    if (isHighSurrogate(unit)) {
      if (pendingHigh) appendUtf8(shown, kReplacement);
      pendingHigh = unit;
    } else if (isLowSurrogate(unit)) {
      if (pendingHigh) {
        // Reverses the split in appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        appendUtf8(shown, 0x10000 + ((static_cast<char32_t>(pendingHigh) - 0xD800) << 10) +
                              (static_cast<char32_t>(unit) - 0xDC00));
        pendingHigh = 0;
      } else {
        appendUtf8(shown, kReplacement);
      }
    } else {
      if (pendingHigh) appendUtf8(shown, kReplacement);
      pendingHigh = 0;
      appendUtf8(shown, unit);
    }
    t->setText(std::move(shown));
    co_await waitSeconds(pause);
  }
}

}  // namespace typewriter

// --- TextTyper --------------------------------------------------------------------

void TextTyper::onCreated() {
  textComp = object().getComponent<Text>();
  if (!object().getComponent<AudioSource>()) object().addComponent<AudioSource>();
  typeSound = object().getComponent<AudioSource>();
}

void TextTyper::SetTypeWriterText(const std::string& txt) {
  // Must come before the new start, or the old and new sequences would both append to the widget
  // and mix their letters.
  stopAllSequences();
  if (Text* t = textComp.get())
    t->setText({});
  else
    log::error("TextTyper on \"" + object().name() + "\": no text widget to type into");
  message = txt;
  startSequence(TypeText(), "TypeText");
}

Sequence TextTyper::TypeText() {
  // Not a coroutine itself: the conversion happens right here, and the sequence owns its copy of
  // the units.
  return typewriter::typeText(textComp, typeSound, typeClip, typewriter::toUtf16(message),
                              letterPause);
}

// --- ObjectiveTextTyper -------------------------------------------------------------

void ObjectiveTextTyper::onStarted() {
  textComp = object().getComponent<Text>();
  if (!object().getComponent<AudioSource>()) object().addComponent<AudioSource>();
  source = object().getComponent<AudioSource>();
  if (Text* t = textComp.get()) {
    // Copied before the sequence starts, because typeText begins by emptying the widget.
    whatText = t->text();
  } else {
    log::error("ObjectiveTextTyper on \"" + object().name() + "\": no text widget to type into");
    return;
  }
  startSequence(TypeText(), "TypeText");
}

Sequence ObjectiveTextTyper::TypeText() {
  return typewriter::typeText(textComp, source, clip, typewriter::toUtf16(whatText), letterSpeed);
}

}  // namespace quarry
