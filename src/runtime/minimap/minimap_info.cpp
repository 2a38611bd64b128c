// SPDX-License-Identifier: MIT
// A level's map data handed to the minimap.

#include "runtime/minimap/minimap_info.h"

namespace quarry {

void MinimapInfo::apply() {
  Minimap& map = Minimap::instance();
  // Roads and markers are appended below, so without this a second Apply would add them twice.
  map.clearLevel();
  // Component-wise min and max put swapped corners in order: (50, -10) and (-50, 10) become (-50,
  // -10) and (50, 10).
  map.boundsMin = glm::min(boundsMin, boundsMax);
  map.boundsMax = glm::max(boundsMin, boundsMax);
  for (const auto& r : roads) {
    const Transform* road = r.get();
    if (!road) continue;
    std::vector<Vec3> line;
    // The points are read once; a child that moves later changes the map only at the next apply().
    for (int i = 0; i < road->childCount(); ++i) line.push_back(road->child(i).position());
    // A road with fewer than two points has no stretch to draw and is left out.
    if (line.size() >= 2) map.roads.push_back(std::move(line));
  }
  for (const auto& m : markers)
    if (const Transform* t = m.get())
      map.markers.push_back({t->position(), t->object().name(), markerColor});
  map.target = target;
  map.laterTargets = laterTargets;
  const Transform* player = map.playerTransform.get();
  // `follow` takes over only when the map has no player or an inactive one, so a machine already
  // in play is kept.
  if (Transform* f = follow.get(); f && (!player || !player->object().activeInHierarchy()))
    map.playerTransform = f;
}

void MinimapInfo::setTarget(Transform* t) {
  Minimap::instance().target = t;
}

bool MinimapFrame::showing() const {
  const Transform* player = Minimap::instance().playerTransform.get();
  if (!player) return false;
  for (const auto& c : coveredBy)
    if (const SceneObject* o = c.get(); o && o->activeInHierarchy()) return false;
  return true;
}

void MinimapFrame::onLateFrame() {
  // Only the Image is switched, not its object: on an inactive object this hook would no longer
  // run and could not show the map again.
  if (Image* image = object().getComponent<Image>()) image->setEnabled(showing());
}

QUARRY_DESCRIBE(MinimapFrame) {
  d.field("coveredBy", &MinimapFrame::coveredBy);
}

QUARRY_DESCRIBE(MinimapInfo) {
  d.field("boundsMin", &MinimapInfo::boundsMin);
  d.field("boundsMax", &MinimapInfo::boundsMax);
  d.field("roads", &MinimapInfo::roads);
  d.field("markers", &MinimapInfo::markers);
  d.field("markerColor", &MinimapInfo::markerColor);
  d.field("target", &MinimapInfo::target);
  d.field("laterTargets", &MinimapInfo::laterTargets);
  d.field("follow", &MinimapInfo::follow);
  d.operation("Apply", &MinimapInfo::apply);
}

}  // namespace quarry
