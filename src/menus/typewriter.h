// SPDX-License-Identifier: MIT
#pragma once
// Typewriter texts: a text widget that appears letter by letter with a typing sound.
// TextTyper types any message handed to it; ObjectiveTextTyper retypes, once, what its
// own widget holds when it starts. Both use the same typing sequence.

#include <string>

#include "platform/engine.h"

namespace quarry {

namespace typewriter {
/// The message as UTF-16 code units, the units in which it is typed. Bytes that are
/// not valid UTF-8 become U+FFFD.
std::u16string toUtf16(const std::string& utf8);

/// Types `message` into `text`, one UTF-16 code unit every `pause` seconds of game
/// time, playing `clip` on `sound` whenever the source is silent. Each unit is appended
/// to the widget's current string, kept valid UTF-8: the first half of a surrogate pair
/// shows as nothing until its second half arrives.
Sequence typeText(Ref<Text> text, Ref<AudioSource> sound, const AudioClip* clip,
                  std::u16string message, float pause);
}  // namespace typewriter

class TextTyper : public Component {
  QUARRY_COMPONENT(TextTyper)
 public:
  /// Seconds between two letters.
  float letterPause = 0.05f;
  /// Set in the scene: the typing sound.
  const AudioClip* typeClip = nullptr;
  /// The text widget of the own object, taken when created.
  Ref<Text> textComp;

  /// Takes the own text widget and audio source (adding a source when there is none).
  void onCreated() override;
  /// Starts typing `txt` from its first letter, abandoning a typing in progress.
  void SetTypeWriterText(const std::string& txt);

 private:
  Sequence TypeText();

  Ref<AudioSource> typeSound;
  std::string message;
};

class ObjectiveTextTyper : public Component {
  QUARRY_COMPONENT(ObjectiveTextTyper)
 public:
  /// Set in the scene: the typing sound.
  const AudioClip* clip = nullptr;
  /// Seconds between two letters.
  float letterSpeed = 0.05f;

  /// Takes the own widget and audio source and retypes the widget's current string.
  void onStarted() override;

 private:
  Sequence TypeText();

  Ref<Text> textComp;
  std::string whatText;
  Ref<AudioSource> source;
};

}  // namespace quarry
