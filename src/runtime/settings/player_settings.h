// SPDX-License-Identifier: MIT
#pragma once
// The player's settings behind platform/settings.h: one PlayerSettings per run (a World
// service). The values live in a store of their own, saved like the preference file
// (FilePrefsBackend: temp file and rename, a previous copy, a broken file set aside and
// the defaults loaded) in settings.json beside it:
//   "masterVolume", "musicVolume",
//   "effectsVolume"                   float 0..1
//   "fullscreen", "vsync",
//   "pauseOnFocusLoss"                int 0 or 1
//   "quality"                         int 0 low, 1 medium, 2 high
//   "armPattern"                      int 0 ISO, 1 SAE
//   "key.<control>", "button.<control>"  string: a remapped key or gamepad button
//   "windowX", "windowY", "windowWidth",
//   "windowHeight", "windowMaximised" int: where the window was last (the window keeps them)
// A value of the wrong kind or out of range is reported in one line naming the file and
// the key, and replaced by its default; keys it does not know are kept as they are.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/settings.h"
#include "runtime/prefs/prefs_store.h"

namespace quarry {

/// The window's place and size when it was last a window (not fullscreen), in the desktop's
/// coordinates, and whether it was maximised. Unknown (width 0) until a window has been open.
struct WindowGeometry {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool maximised = false;
  bool known() const { return width > 0 && height > 0; }
  bool operator==(const WindowGeometry&) const = default;
  /// The smallest and largest window kept.
  static constexpr int kMinWidth = 320, kMinHeight = 180, kMaxSide = 16384, kMaxOffset = 65536;
};

struct SettingsValues {
  float masterVolume = 1.0f;
  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;
  bool fullscreen = false;
  bool vsync = true;
  settings::Quality quality = settings::Quality::Medium;
  bool pauseOnFocusLoss = true;
  settings::ArmPattern armPattern = settings::ArmPattern::Iso;
  WindowGeometry window;
};

/// One remappable control of the window: its name in the file, its label, its defaults.
struct InputControl {
  std::string id;             ///< "throttle": the file's "key.throttle", "button.throttle"
  std::string label;          ///< "Accelerate"
  std::string defaultKey;     ///< a key name ("W"); "" for none
  std::string defaultButton;  ///< a gamepad button name ("a"); "" for none
};

class PlayerSettings {
 public:
  /// Defaults, kept in memory only (tests, the autopilot's runs).
  PlayerSettings();
  ~PlayerSettings();

  /// Keeps the settings in `backend` from now on: loads them (a bad value is reported,
  /// naming `where`, and its default used). Any earlier values are dropped.
  void open(std::unique_ptr<PrefsBackend> backend, std::string where);
  /// Reads the values of a stored map; each bad value adds one line to `problems`.
  static SettingsValues decode(const PrefMap& stored, std::vector<std::string>& problems);

  const SettingsValues& values() const { return values_; }
  void setMasterVolume(float v);
  void setMusicVolume(float v);
  void setEffectsVolume(float v);
  void setFullscreen(bool on);
  void setVsync(bool on);
  void setQuality(settings::Quality q);
  void setPauseOnFocusLoss(bool on);
  void setArmPattern(settings::ArmPattern p);
  /// The window moved, was resized, maximised or restored: kept for the next start. Not a
  /// change the window applies (the revision stays); a geometry out of range is not kept.
  void setWindowGeometry(const WindowGeometry& g);

  // Controls: the window registers its table; bindings are names it understands.
  void setControls(std::vector<InputControl> controls);
  const std::vector<InputControl>& controls() const { return controls_; }
  /// Drops the remapped names `known` refuses (a file edited by hand, a name from another
  /// version), each with one error line naming the file, the control and the name: the
  /// control goes back to its default.
  void dropUnknownBindings(
      const std::function<bool(settings::Device, const std::string& name)>& known);
  /// A name a file binds to two controls of one device (edited by hand) stays with the first
  /// of them, as the settings screen keeps it; the other goes back to its default, or to
  /// none when that is taken too, with one error line naming the clash.
  void dropClashingBindings();
  /// The name bound to control `i` (its default unless remapped); "" for none.
  std::string bound(std::size_t i, settings::Device d) const;
  /// Binds `name` to control `i`; a control of the same device that had it gets `i`'s
  /// old name (a swap), so no name is bound twice.
  void bind(std::size_t i, settings::Device d, const std::string& name);
  void resetControls();
  struct Capture {
    std::size_t control = 0;
    settings::Device device = settings::Device::Keyboard;
  };
  void startCapture(std::size_t i, settings::Device d);
  const std::optional<Capture>& capture() const { return capture_; }
  void cancelCapture() { capture_.reset(); }
  /// The window's names as the player reads them ("Left Shift", "LB"); the name itself
  /// when unset.
  std::function<std::string(settings::Device, const std::string& name)> displayName;

  /// Counts the changes: the window applies the values when it moved on.
  std::uint64_t revision() const { return revision_; }
  /// At the end of a frame: writes the changed values, at most every half second of the
  /// unscaled clock (a dragged slider is not saved sixty times a second).
  void flush(TimeUnits unscaledNow);
  /// Writes the changed values now (and when the run ends).
  void flushNow();
  const PrefsStore& store() const { return *store_; }

 private:
  static std::string bindingKey(settings::Device d, const std::string& control);
  void changed() { ++revision_; }
  std::unique_ptr<PrefsStore> store_;
  SettingsValues values_;
  std::vector<InputControl> controls_;
  std::optional<Capture> capture_;
  std::uint64_t revision_ = 0;
  TimeUnits lastSave_ = 0;
  std::string where_ = "memory";  ///< the file, as messages name it
};

}  // namespace quarry
