// SPDX-License-Identifier: MIT
// How material looks as it flows: a load that grows in each time it is shown, and looks
// that show a source's scale as a share between empty and full, whatever the source's own
// scale (the dumper's load the game shrinks only to its last step looks emptied).

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace quarry::test {
namespace {

class Flow : public WorldTest {};

TEST_F(Flow, GrowInGrowsFromItsStartToFullEachTimeItIsShown) {
  SceneObject* load = nullptr;
  GrowIn* grow = nullptr;
  bootScene([&](World& w) {
    load = &w.createObject("Load");
    load->transform().setLocalScale(Vec3(2.0f));
    grow = &load->addComponent<GrowIn>();
    grow->seconds = 0.5f;
    grow->from = 0.25f;
    load->setActive(false);
  });
  tick();
  load->setActive(true);
  EXPECT_FLOAT_EQ(load->transform().localScale().x, 0.5f);  // a quarter of its full 2
  tick(frames(0.25));
  const float half = load->transform().localScale().x;
  EXPECT_GT(half, 0.5f);
  EXPECT_LT(half, 2.0f);
  tick(frames(0.3));
  EXPECT_FLOAT_EQ(load->transform().localScale().x, 2.0f);
  tick(30);
  EXPECT_FLOAT_EQ(load->transform().localScale().x, 2.0f);  // and stays full
  // Shown again: it grows in again, from the same start.
  load->setActive(false);
  tick();
  load->setActive(true);
  EXPECT_FLOAT_EQ(load->transform().localScale().x, 0.5f);
}

TEST_F(Flow, ScaleFollowShowsTheSourcesShareBetweenEmptyAndFull) {
  ScaleFollow f;
  f.empty = 50.0f;
  f.full = 250.0f;
  struct Case {
    float s, share;
  };
  for (Case c : {Case{0.0f, 0.0f}, Case{50.0f, 0.0f}, Case{150.0f, 0.5f}, Case{250.0f, 1.0f},
                 Case{400.0f, 1.0f}})
    EXPECT_FLOAT_EQ(f.share(c.s), c.share) << c.s;
}

TEST_F(Flow, InsideItsSourceItMakesUpForTheSourcesScale) {
  SceneObject *load = nullptr, *coal = nullptr, *heap = nullptr, *pile = nullptr;
  bootScene([&](World& w) {
    load = &w.createObject("Load");
    load->transform().setLocalScale(Vec3(252.0f));
    coal = &w.createObject("Coal", load);
    auto& f = coal->addComponent<ScaleFollow>();
    f.source = &load->transform();
    f.empty = 52.0f;
    f.full = 252.0f;
    // Beside its source: the share alone.
    heap = &w.createObject("Heap");
    heap->transform().setLocalScale(Vec3(50.0f));
    pile = &w.createObject("Pile");
    pile->transform().setLocalScale(Vec3(3.0f));
    auto& g = pile->addComponent<ScaleFollow>();
    g.source = &heap->transform();
    g.empty = 50.0f;
    g.full = 250.0f;
    g.insideSource = false;
  });
  tick();
  // The coal's size on screen: its parent's scale times its own.
  auto shown = [&] { return load->transform().localScale().x * coal->transform().localScale().x; };
  EXPECT_FLOAT_EQ(shown(), 252.0f);
  EXPECT_FLOAT_EQ(pile->transform().localScale().x, 0.0f);  // no heap before the unloading
  load->transform().setLocalScale(Vec3(152.0f));
  heap->transform().setLocalScale(Vec3(150.0f));
  tick();
  EXPECT_FLOAT_EQ(shown(), 126.0f);  // half the coal left: half its full size
  EXPECT_FLOAT_EQ(pile->transform().localScale().x, 1.5f);
  load->transform().setLocalScale(Vec3(52.0f));
  heap->transform().setLocalScale(Vec3(250.0f));
  tick();
  EXPECT_FLOAT_EQ(shown(), 0.0f);  // the game stops at 52: nothing left to see
  EXPECT_FLOAT_EQ(pile->transform().localScale().x, 3.0f);
}

}  // namespace
}  // namespace quarry::test
