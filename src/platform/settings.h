// SPDX-License-Identifier: MIT
#pragma once
// The player's settings, as the SETTINGS screen changes them: volumes, the window, the
// graphics quality, the controls and pausing when the window loses focus. The run keeps
// them in a settings file of their own beside the preference file; the window applies a
// change from the next frame on.

#include <string>

namespace quarry::settings {

/// All output, 0..1 (on top of the listener volume the sound switch sets); clamped.
float masterVolume();
void setMasterVolume(float volume);
/// The menu music, 0..1, on top of the master volume; clamped.
float musicVolume();
void setMusicVolume(float volume);
/// The machines, the work and the world's sounds, 0..1, on top of the master volume;
/// clamped. (The interface's clicks and the outcome jingles follow the master alone.)
float effectsVolume();
void setEffectsVolume(float volume);

bool fullscreen();
void setFullscreen(bool on);
bool vsync();
void setVsync(bool on);

/// The renderer's preset: draw distance and how much scenery it draws.
enum class Quality { Low = 0, Medium = 1, High = 2 };
Quality quality();
void setQuality(Quality q);

/// Losing the window's focus pauses a level (until the player resumes it).
bool pauseOnFocusLoss();
void setPauseOnFocusLoss(bool on);

/// The two excavator control patterns on a gamepad's sticks (up and down; the bucket
/// left and right; the left stick's sideways push steers). ISO: the left stick moves the
/// stick (arm), the right stick the boom and the bucket. SAE: the left stick moves the
/// boom, the right stick the stick (arm) and the bucket.
enum class ArmPattern { Iso = 0, Sae = 1 };
ArmPattern armPattern();
void setArmPattern(ArmPattern p);

// --- Controls -------------------------------------------------------------------------

enum class Device { Keyboard = 0, Gamepad = 1 };

/// The remappable controls (driving, the arm sliders, pause), in the window's order; none
/// in a run without a window.
int controlCount();
/// What control `i` does ("Accelerate"); "" for an index out of range.
std::string controlLabel(int i);
/// The key or gamepad button bound to control `i` now, as the player reads it ("W",
/// "Space", "A", "LB"); "–" when nothing is bound.
std::string boundName(int i, Device device);
/// The next key (or button) pressed becomes control `i`'s; a control that had it gets the
/// old one instead. Escape (on the gamepad: Back) cancels.
void captureNext(int i, Device device);
/// The control waiting for a press, or -1; `device` tells which kind it waits for.
int capturing(Device& device);
void cancelCapture();
/// Every key and button back to its default.
void resetControls();

}  // namespace quarry::settings
