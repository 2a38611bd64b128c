// SPDX-License-Identifier: MIT
#pragma once
// A canvas to put widgets on, for the UI tests.

#include "runtime/ui/ui_system.h"
#include "support/world_fixture.h"

#include <ostream>

namespace quarry::ui {
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
}
}  // namespace quarry::ui

namespace quarry::test {

class UiTest : public WorldTest {
 protected:
  UiSystem& ui = UiSystem::current();

  SceneObject& canvas(std::string name = "Canvas", int sortOrder = 0) {
    SceneObject& o = make(std::move(name));
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
  }
  /// An object with a UIRect (anchors, pivot, position, size as given).
  SceneObject& rect(std::string name, SceneObject& parent, Vec2 position, Vec2 size,
                    Vec2 anchorMin = Vec2(0.5f), Vec2 anchorMax = Vec2(0.5f),
                    Vec2 pivot = Vec2(0.5f)) {
    SceneObject& o = make(std::move(name), &parent);
    UIRect& r = o.addComponent<UIRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.position = position;
    r.size = size;
    return o;
  }
  /// A button as the scenes have it: rect, image, button; counts its events.
  struct Counted {
    SceneObject* object;
    Button* button;
    int presses = 0, releases = 0, clicks = 0;
  };
  Counted& button(std::string name, SceneObject& parent, Vec2 position, Vec2 size = {200, 80}) {
    SceneObject& o = rect(std::move(name), parent, position, size);
    o.addComponent<Image>();
    auto c = std::make_unique<Counted>();
    c->object = &o;
    c->button = &o.addComponent<Button>();
    Counted* raw = c.get();
    c->button->onPress.add([raw] { ++raw->presses; });
    c->button->onRelease.add([raw] { ++raw->releases; });
    c->button->onClick.add([raw] { ++raw->clicks; });
    counted_.push_back(std::move(c));
    return *raw;
  }
  /// Canvas point of a rect-relative point (0..1 each way).
  Vec2 at(SceneObject& o, Vec2 fraction = Vec2(0.5f)) {
    const ui::Rect r = ui::rectOf(o);
    return r.min + fraction * r.size();
  }

 private:
  std::vector<std::unique_ptr<Counted>> counted_;
};

}  // namespace quarry::test
