// SPDX-License-Identifier: MIT
// A level's MinimapInfo hands its bounds, roads, markers and target to the minimap.

#include <gmock/gmock.h>

#include "runtime/minimap/minimap_info.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

class MinimapData : public WorldTest {};

TEST_F(MinimapData, ALevelStartingHandsItsMapDataToTheMinimap) {
  SceneObject* zone = nullptr;
  bootScene([&](World& w) {
    auto& level = w.createObject("Level3");
    auto& info = level.addComponent<MinimapInfo>();
    info.boundsMin = {50.0f, 40.0f};  // corners given the wrong way round
    info.boundsMax = {-50.0f, -60.0f};
    auto& road = w.createObject("Road", &level);
    for (float z : {0.0f, 20.0f, 40.0f})
      w.createObject("P", &road).transform().setPosition({5.0f, 0.0f, z});
    auto& stub = w.createObject("Stub", &level);  // a road of one point draws nothing
    w.createObject("P", &stub);
    info.roads = {&road.transform(), &stub.transform()};
    auto& mine = w.createObject("Mine", &level);
    mine.transform().setPosition({-20.0f, 0.0f, 30.0f});
    info.markers = {&mine.transform()};
    zone = &w.createObject("Zone", &level);
    zone->transform().setPosition({0.0f, 0.0f, 45.0f});
    info.target = &zone->transform();
  });
  Minimap& map = Minimap::instance();
  EXPECT_TRUE(map.roads.empty());  // not before the level starts
  tick();
  EXPECT_EQ(map.boundsMin, Vec2(-50.0f, -60.0f));
  EXPECT_EQ(map.boundsMax, Vec2(50.0f, 40.0f));
  ASSERT_EQ(map.roads.size(), 1u);
  EXPECT_EQ(map.roads[0].back(), Vec3(5.0f, 0.0f, 40.0f));
  ASSERT_EQ(map.markers.size(), 1u);
  EXPECT_EQ(map.markers[0].label, "Mine");
  Vec3 at;
  ASSERT_TRUE(map.targetPosition(at));
  EXPECT_EQ(at, Vec3(0.0f, 0.0f, 45.0f));
  zone->setActive(false);  // a consumed or hidden target is not drawn
  EXPECT_FALSE(map.targetPosition(at));
  world.destroy(*zone);
  tick();
  EXPECT_FALSE(map.targetPosition(at));
}

}  // namespace
}  // namespace quarry::test
