// SPDX-License-Identifier: MIT
// The engine's free functions, bound to the running world.

#include <cassert>

#include "platform/engine.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_store.h"

namespace quarry {

namespace {
// The functions below go through this pointer, which the World constructor sets and the destructor
// clears as its last step, so destroyed hooks run at shutdown can still use them.
World& w() {
  World* world = World::current();
  assert(world && "no world is running");
  return *world;
}
}  // namespace

SceneObject* find(std::string_view name) {
  return w().find(name);
}
// Inactive objects are left out, as in find.
std::vector<SceneObject*> findAllWithTag(std::string_view tag) {
  return w().findAllWithTag(tag);
}
// A positive delay is counted in game time. Without one the object is marked at once but stays in
// memory until the next destroy flush.
void destroy(SceneObject& object, float delaySeconds) {
  w().destroy(object, delaySeconds);
}
void destroy(Component& component) {
  w().destroy(component);
}
SceneObject* instantiate(const Template* t, Vec3 position, Quat rotation) {
  // Handled here because the world takes the template by reference.
  if (!t) {
    log::error("instantiate: no template");
    return nullptr;
  }
  return w().instantiate(*t, position, rotation);
}
void markSurvivesSceneLoads(SceneObject& rootObject) {
  w().markSurvivor(rootObject);
}

void scenes::load(int buildNumber) {
  // Only records the request: the old scene lasts until the end of the tick, and a later valid
  // request in the same tick replaces this one.
  w().requestSceneLoad(buildNumber);
}
int scenes::activeBuildNumber() {
  return w().activeSceneBuildNumber();
}
std::string scenes::activeName() {
  return w().activeSceneName();
}

float time::scale() {
  return w().timeScale();
}
void time::setScale(float s) {
  w().setTimeScale(s);
}
// Gives the length of a physics step while physics runs, otherwise the frame's scaled delta.
float time::deltaTime() {
  return w().deltaTime();
}
float time::unscaledDeltaTime() {
  return w().unscaledDeltaTime();
}
double time::now() {
  return w().now();
}
double time::unscaledNow() {
  return toSeconds(w().unscaledTime());
}
// Counts held ticks too, although the game's clocks stand still in them.
std::int64_t time::frameCount() {
  return w().frame();
}

int prefs::getInt(std::string_view key, int def) {
  return w().prefs().getInt(key, def);
}
// The world flushes the store at the end of every tick, so the setters need not.
void prefs::setInt(std::string_view key, int v) {
  w().prefs().setInt(key, v);
}
float prefs::getFloat(std::string_view key, float def) {
  return w().prefs().getFloat(key, def);
}
void prefs::setFloat(std::string_view key, float v) {
  w().prefs().setFloat(key, v);
}
std::string prefs::getString(std::string_view key, std::string_view def) {
  return w().prefs().getString(key, def);
}
void prefs::setString(std::string_view key, std::string_view v) {
  w().prefs().setString(key, v);
}
bool prefs::hasKey(std::string_view key) {
  return w().prefs().hasKey(key);
}
void prefs::deleteKey(std::string_view key) {
  w().prefs().deleteKey(key);
}
void prefs::deleteAll() {
  w().prefs().deleteAll();
}

void log::debug(std::string_view line) {
  w().log().add(LogBuffer::Level::Debug, line);
}
void log::warning(std::string_view line) {
  w().log().add(LogBuffer::Level::Warning, line);
}
void log::error(std::string_view line) {
  w().log().add(LogBuffer::Level::Error, line);
}

// Both ends can come up, and swapped bounds are put in order.
float random::range(float min, float max) {
  return w().randomRange(min, max);
}
int graphics::qualityLevel() {
  return w().qualityLevel();
}
void graphics::setQualityLevel(int level) {
  w().setQualityLevel(level);
}

float audio::listenerVolume() {
  return w().audio().listenerVolume();
}
void audio::setListenerVolume(float v) {
  w().audio().setListenerVolume(v);
}

}  // namespace quarry
