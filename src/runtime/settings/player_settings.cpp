// SPDX-License-Identifier: MIT
#include "runtime/settings/player_settings.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/core/world.h"

namespace quarry {

namespace {

constexpr TimeUnits kSaveEvery = 1'500'000;  // half a second of the unscaled clock

const char* const kMaster = "masterVolume";
const char* const kMusic = "musicVolume";
const char* const kEffects = "effectsVolume";
const char* const kFullscreen = "fullscreen";
const char* const kVsync = "vsync";
const char* const kQuality = "quality";
const char* const kPauseOnFocusLoss = "pauseOnFocusLoss";
const char* const kArmPattern = "armPattern";
const char* const kWindowX = "windowX";
const char* const kWindowY = "windowY";
const char* const kWindowWidth = "windowWidth";
const char* const kWindowHeight = "windowHeight";
const char* const kWindowMaximised = "windowMaximised";
constexpr std::size_t kLongestName = 64;
const char* const kUnbound = "none";  // a control whose default went to another one

// "%g" keeps six significant digits and drops trailing zeros, so messages say 0.5 or 1, not
// 0.500000.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

/// A stored value as the message about it shows it.
std::string shown(const PrefValue& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) return number(*f);
  std::string s = std::get<std::string>(v);
  // The cut counts bytes and may split a UTF-8 character; the loop below turns each byte outside
  // printable ASCII into '?', so no broken character or line break reaches the message.
  if (s.size() > 40) s = s.substr(0, 40) + "...";
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return "the text \"" + s + "\"";
}

bool isBinding(std::string_view key) {
  return key.starts_with("key.") || key.starts_with("button.");
}

/// A stored binding the window can look up: a name of a sensible length.
bool usableName(const PrefValue& v) {
  // The word "none" passes too: it is a legal stored value, which bound reads as no binding.
  const std::string* name = std::get_if<std::string>(&v);
  return name && !name->empty() && name->size() <= kLongestName;
}

World& world() {
  World* w = World::current();
  assert(w && "no world is running");
  return *w;
}

}  // namespace

// A memory backend from the start means store_ is never null, so setters and bindings work before
// open is called.
PlayerSettings::PlayerSettings()
    : store_(std::make_unique<PrefsStore>(std::make_unique<MemoryPrefsBackend>())) {}

// Changes made since the last throttled save would otherwise be lost at the end of the run.
PlayerSettings::~PlayerSettings() {
  flushNow();
}

// --- Reading the file -------------------------------------------------------------------

SettingsValues PlayerSettings::decode(const PrefMap& stored, std::vector<std::string>& problems) {
  SettingsValues v;
  auto find = [&](const char* key) -> const PrefValue* {
    auto it = stored.find(key);
    return it == stored.end() ? nullptr : &it->second;
  };
  auto volume = [&](const char* key, float& out) {
    const PrefValue* p = find(key);
    if (!p) return;
    double d = -1.0;
    if (const float* f = std::get_if<float>(p)) d = *f;
    if (const int* i = std::get_if<int>(p)) d = *i;
    if (std::isfinite(d) && d >= 0.0 && d <= 1.0) {
      out = static_cast<float>(d);
      return;
    }
    problems.push_back(std::string("\"") + key + "\" is " + shown(*p) +
                       ", not a volume from 0 to 1; using " + number(out));
  };
  // A whole number from 0 to count - 1; `names` says what each means.
  auto choice = [&](const char* key, int count, const char* names, int& out) {
    const PrefValue* p = find(key);
    if (!p) return;
    const int* i = std::get_if<int>(p);
    if (i && *i >= 0 && *i < count) {
      out = *i;
      return;
    }
    problems.push_back(std::string("\"") + key + "\" is " + shown(*p) + ", not " + names +
                       "; using " + std::to_string(out));
  };
  auto flag = [&](const char* key, bool& out) {
    int n = out ? 1 : 0;
    choice(key, 2, "0 (off) or 1 (on)", n);
    out = n == 1;
  };
  volume(kMaster, v.masterVolume);
  volume(kMusic, v.musicVolume);
  volume(kEffects, v.effectsVolume);
  flag(kFullscreen, v.fullscreen);
  flag(kVsync, v.vsync);
  flag(kPauseOnFocusLoss, v.pauseOnFocusLoss);
  int quality = static_cast<int>(v.quality), pattern = static_cast<int>(v.armPattern);
  choice(kQuality, 3, "0 (low), 1 (medium) or 2 (high)", quality);
  choice(kArmPattern, 2, "0 (ISO) or 1 (SAE)", pattern);
  v.quality = static_cast<settings::Quality>(quality);
  v.armPattern = static_cast<settings::ArmPattern>(pattern);
  // The window's geometry: all of it or none (a window is not placed by half a record).
  {
    using G = WindowGeometry;
    WindowGeometry g;
    const std::size_t before = problems.size();
    auto whole = [&](const char* key, int lo, int hi, int& out) {
      const PrefValue* p = find(key);
      if (!p) return false;
      const int* i = std::get_if<int>(p);
      if (i && *i >= lo && *i <= hi) {
        out = *i;
        return true;
      }
      problems.push_back(std::string("\"") + key + "\" is " + shown(*p) +
                         ", not a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + "; the window opens at its default place and size");
      return false;
    };
    const bool x = whole(kWindowX, -G::kMaxOffset, G::kMaxOffset, g.x);
    const bool y = whole(kWindowY, -G::kMaxOffset, G::kMaxOffset, g.y);
    const bool w = whole(kWindowWidth, G::kMinWidth, G::kMaxSide, g.width);
    const bool h = whole(kWindowHeight, G::kMinHeight, G::kMaxSide, g.height);
    flag(kWindowMaximised, g.maximised);
    if (x && y && w && h && problems.size() == before) v.window = g;
  }
  for (const auto& [key, value] : stored) {
    if (!isBinding(key) || usableName(value)) continue;
    problems.push_back("\"" + key + "\" is " + shown(value) +
                       ", not the name of a key or button; using the default");
  }
  return v;
}

void PlayerSettings::open(std::unique_ptr<PrefsBackend> backend, std::string where) {
  store_ = std::make_unique<PrefsStore>(std::move(backend));
  where_ = std::move(where);
  std::vector<std::string> problems;
  values_ = decode(store_->values(), problems);
  for (const std::string& p : problems) log::error("settings: " + where_ + ": " + p);
  if (!problems.empty()) {
    // The bad values give way to their defaults in the file too (its previous copy keeps them).
    std::vector<std::string> badBindings;
    for (const auto& [key, value] : store_->values())
      if (isBinding(key) && !usableName(value)) badBindings.push_back(key);
    for (const auto& key : badBindings) store_->deleteKey(key);
    const SettingsValues v = values_;
    setMasterVolume(v.masterVolume);
    setMusicVolume(v.musicVolume);
    setEffectsVolume(v.effectsVolume);
    setFullscreen(v.fullscreen);
    setVsync(v.vsync);
    setQuality(v.quality);
    setPauseOnFocusLoss(v.pauseOnFocusLoss);
    setArmPattern(v.armPattern);
    if (v.window.known()) {
      setWindowGeometry(v.window);
    } else {
      for (const char* key : {kWindowX, kWindowY, kWindowWidth, kWindowHeight, kWindowMaximised})
        store_->deleteKey(key);
    }
  }
  capture_.reset();
  changed();
}

// --- Values -----------------------------------------------------------------------------

void PlayerSettings::setMasterVolume(float v) {
  // std::clamp would let NaN through, so non-finite input becomes full volume first. Otherwise 1.7
  // gives 1 and -0.2 gives 0.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  values_.masterVolume = v;
  store_->setFloat(kMaster, v);
  changed();
}

void PlayerSettings::setMusicVolume(float v) {
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  values_.musicVolume = v;
  store_->setFloat(kMusic, v);
  changed();
}

void PlayerSettings::setEffectsVolume(float v) {
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  values_.effectsVolume = v;
  store_->setFloat(kEffects, v);
  changed();
}

void PlayerSettings::setFullscreen(bool on) {
  values_.fullscreen = on;
  store_->setInt(kFullscreen, on ? 1 : 0);
  changed();
}

void PlayerSettings::setVsync(bool on) {
  values_.vsync = on;
  store_->setInt(kVsync, on ? 1 : 0);
  changed();
}

void PlayerSettings::setQuality(settings::Quality q) {
  // An enum cast from an arbitrary int is pulled into range, so that decode accepts the stored
  // number at the next load.
  values_.quality = std::clamp(q, settings::Quality::Low, settings::Quality::High);
  store_->setInt(kQuality, static_cast<int>(values_.quality));
  changed();
}

void PlayerSettings::setPauseOnFocusLoss(bool on) {
  values_.pauseOnFocusLoss = on;
  store_->setInt(kPauseOnFocusLoss, on ? 1 : 0);
  changed();
}

void PlayerSettings::setArmPattern(settings::ArmPattern p) {
  values_.armPattern = p == settings::ArmPattern::Sae ? p : settings::ArmPattern::Iso;
  store_->setInt(kArmPattern, static_cast<int>(values_.armPattern));
  changed();
}

void PlayerSettings::setWindowGeometry(const WindowGeometry& g) {
  using G = WindowGeometry;
  if (g.width < G::kMinWidth || g.height < G::kMinHeight || g.width > G::kMaxSide ||
      g.height > G::kMaxSide || std::abs(g.x) > G::kMaxOffset || std::abs(g.y) > G::kMaxOffset)
    return;
  if (g == values_.window) return;
  values_.window = g;
  store_->setInt(kWindowX, g.x);
  store_->setInt(kWindowY, g.y);
  store_->setInt(kWindowWidth, g.width);
  store_->setInt(kWindowHeight, g.height);
  store_->setInt(kWindowMaximised, g.maximised ? 1 : 0);
}

// --- Controls ---------------------------------------------------------------------------

std::string PlayerSettings::bindingKey(settings::Device d, const std::string& control) {
  return (d == settings::Device::Keyboard ? "key." : "button.") + control;
}

// A pending capture holds an index into the old table, so it is dropped with it. Bindings survive
// a new table because they are stored by control id, not by position.
void PlayerSettings::setControls(std::vector<InputControl> controls) {
  controls_ = std::move(controls);
  capture_.reset();
  changed();
}

void PlayerSettings::dropUnknownBindings(
    const std::function<bool(settings::Device, const std::string&)>& known) {
  // Walks the registered controls, so it has to run after setControls; stored bindings of other
  // ids are left alone.
  for (const InputControl& c : controls_)
    for (settings::Device d : {settings::Device::Keyboard, settings::Device::Gamepad}) {
      const std::string key = bindingKey(d, c.id);
      const std::string name = store_->getString(key);
      // Neither an absent entry nor a deliberate "none" is a name for the window to know.
      if (name.empty() || name == kUnbound || known(d, name)) continue;
      const std::string& def = d == settings::Device::Keyboard ? c.defaultKey : c.defaultButton;
      log::error("settings: " + where_ + ": \"" + key + "\" is \"" + name + "\", no " +
                 (d == settings::Device::Keyboard ? "key" : "gamepad button") +
                 " this window knows; " + c.label + " goes back to " +
                 (def.empty() ? std::string("none") : "\"" + def + "\""));
      store_->deleteKey(key);
      changed();
    }
}

void PlayerSettings::dropClashingBindings() {
  for (settings::Device d : {settings::Device::Keyboard, settings::Device::Gamepad})
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      const std::string name = bound(i, d);
      std::size_t first = 0;
      while (first < i && bound(first, d) != name) ++first;
      if (name.empty() || first == i) continue;
      const InputControl& c = controls_[i];
      const std::string& def = d == settings::Device::Keyboard ? c.defaultKey : c.defaultButton;
      bool free = !def.empty();
      for (std::size_t k = 0; free && k < controls_.size(); ++k)
        free = k == i || bound(k, d) != def;
      log::error("settings: " + where_ + ": \"" + bindingKey(d, c.id) + "\" is \"" + name +
                 "\", as \"" + bindingKey(d, controls_[first].id) + "\" is; it stays with " +
                 controls_[first].label + ", and " + c.label + " gets " +
                 (free ? "\"" + def + "\"" : std::string("none")));
      if (free)
        store_->deleteKey(bindingKey(d, c.id));
      else
        store_->setString(bindingKey(d, c.id), kUnbound);
      changed();
    }
}

std::string PlayerSettings::bound(std::size_t i, settings::Device d) const {
  if (i >= controls_.size()) return {};
  const InputControl& c = controls_[i];
  const std::string stored = store_->getString(bindingKey(d, c.id));
  // "none" must be tested before the default is considered, or a control that lost its name in a
  // swap would get it back. An empty or overlong entry falls through to the default.
  if (stored == kUnbound) return {};
  if (!stored.empty() && stored.size() <= kLongestName) return stored;
  return d == settings::Device::Keyboard ? c.defaultKey : c.defaultButton;
}

void PlayerSettings::bind(std::size_t i, settings::Device d, const std::string& name) {
  if (i >= controls_.size() || name.empty() || name.size() > kLongestName) return;
  // Taken before anything is stored, because the other control receives it. With throttle on W and
  // brake on S, binding throttle to S puts brake on W; had throttle been unbound, brake would be
  // stored as "none".
  const std::string old = bound(i, d);
  if (old == name) return;
  auto store = [&](std::size_t k, const std::string& n) {
    const InputControl& c = controls_[k];
    const std::string& def = d == settings::Device::Keyboard ? c.defaultKey : c.defaultButton;
    // A name back at its default leaves the file: a later change of the defaults reaches it.
    if (n == def)
      store_->deleteKey(bindingKey(d, c.id));
    else
      store_->setString(bindingKey(d, c.id), n.empty() ? std::string(kUnbound) : n);
  };
  for (std::size_t k = 0; k < controls_.size(); ++k)
    if (k != i && bound(k, d) == name) store(k, old);
  store(i, name);
  changed();
}

// Removes bindings by key prefix, including those of controls absent from the current table.
void PlayerSettings::resetControls() {
  std::vector<std::string> keys;
  for (const auto& [key, value] : store_->values())
    if (isBinding(key)) keys.push_back(key);
  for (const auto& key : keys) store_->deleteKey(key);
  capture_.reset();
  changed();
}

void PlayerSettings::startCapture(std::size_t i, settings::Device d) {
  if (i >= controls_.size()) return;
  // Replaces any capture under way. bind does not end it; cancelCapture, setControls,
  // resetControls and open do.
  capture_ = Capture{i, d};
  changed();
}

// --- Saving -----------------------------------------------------------------------------

void PlayerSettings::flush(TimeUnits unscaledNow) {
  // After a save at 3,000,000, a change at 3,200,000 stays dirty until a call at 4,500,000 or
  // later. A clean store leaves lastSave_ alone, so a change after a long quiet spell is written
  // at once.
  if (!store_->dirty() || unscaledNow - lastSave_ < kSaveEvery) return;
  lastSave_ = unscaledNow;
  store_->flush();
}

void PlayerSettings::flushNow() {
  store_->flush();
}

// --- platform/settings.h ----------------------------------------------------------------

namespace {
// Looked up afresh on each call, so the functions below follow the current world; they need one to
// be running.
PlayerSettings& current() {
  return world().service<PlayerSettings>();
}
}  // namespace

float settings::masterVolume() {
  return current().values().masterVolume;
}
void settings::setMasterVolume(float v) {
  current().setMasterVolume(v);
}
float settings::musicVolume() {
  return current().values().musicVolume;
}
void settings::setMusicVolume(float v) {
  current().setMusicVolume(v);
}
float settings::effectsVolume() {
  return current().values().effectsVolume;
}
void settings::setEffectsVolume(float v) {
  current().setEffectsVolume(v);
}
bool settings::fullscreen() {
  return current().values().fullscreen;
}
void settings::setFullscreen(bool on) {
  current().setFullscreen(on);
}
bool settings::vsync() {
  return current().values().vsync;
}
void settings::setVsync(bool on) {
  current().setVsync(on);
}
settings::Quality settings::quality() {
  return current().values().quality;
}
void settings::setQuality(Quality q) {
  current().setQuality(q);
}
bool settings::pauseOnFocusLoss() {
  return current().values().pauseOnFocusLoss;
}
void settings::setPauseOnFocusLoss(bool on) {
  current().setPauseOnFocusLoss(on);
}
settings::ArmPattern settings::armPattern() {
  return current().values().armPattern;
}
void settings::setArmPattern(ArmPattern p) {
  current().setArmPattern(p);
}

int settings::controlCount() {
  return static_cast<int>(current().controls().size());
}
std::string settings::controlLabel(int i) {
  const auto& c = current().controls();
  return i >= 0 && static_cast<std::size_t>(i) < c.size() ? c[static_cast<std::size_t>(i)].label
                                                          : std::string();
}
std::string settings::boundName(int i, Device d) {
  if (i < 0) return "\xE2\x80\x93";
  PlayerSettings& s = current();
  const std::string name = s.bound(static_cast<std::size_t>(i), d);
  if (name.empty()) return "\xE2\x80\x93";  // an en dash: nothing bound
  // displayName is optional, and calling an empty std::function would throw.
  return s.displayName ? s.displayName(d, name) : name;
}
void settings::captureNext(int i, Device d) {
  if (i >= 0) current().startCapture(static_cast<std::size_t>(i), d);
}
int settings::capturing(Device& d) {
  const auto& c = current().capture();
  // Without a capture the result is -1 and d is left untouched. Otherwise the index is valid for
  // controlLabel, as startCapture checked it and a new table clears it.
  if (!c) return -1;
  d = c->device;
  return static_cast<int>(c->control);
}
void settings::cancelCapture() {
  current().cancelCapture();
}
void settings::resetControls() {
  current().resetControls();
}

}  // namespace quarry
