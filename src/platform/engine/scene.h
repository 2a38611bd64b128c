// SPDX-License-Identifier: MIT
#pragma once
// Finding, copying, destroying and keeping scene objects; loading scenes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

/// A blueprint of an object tree (a machine, a UI panel, a debris puff); owned by the
/// run's assets and valid for the whole run.
struct Template;

/// An active object with exactly this name (lowest creation number wins), or nullptr.
SceneObject* find(std::string_view name);
/// All active objects with this tag, in creation order.
std::vector<SceneObject*> findAllWithTag(std::string_view tag);
/// Marks the object and its subtree for destruction at the end of the frame
/// (after `delaySeconds` of game time when positive).
void destroy(SceneObject& object, float delaySeconds = 0.0f);
/// Removes one component at the end of the frame.
void destroy(Component& component);
/// A new copy of `t` as a root object at the given world pose; its created hooks run
/// before this returns when it is active. nullptr (and an error line) for a null template.
SceneObject* instantiate(const Template* t, Vec3 position, Quat rotation);
/// Keeps a root object (and its subtree) alive through later scene loads.
void markSurvivesSceneLoads(SceneObject& rootObject);

namespace scenes {
/// Replaces the loaded scene at the end of this frame; an unknown number is an error.
void load(int buildNumber);
int activeBuildNumber();
std::string activeName();
}  // namespace scenes

}  // namespace quarry
