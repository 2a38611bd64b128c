// SPDX-License-Identifier: MIT
#pragma once
// A scene made in code for the window's tests and benchmarks: a camera, a ground,
// rows of machines and props of every shape, and a HUD canvas with every widget kind.

#include <string>

#include "platform/engine.h"
#include "runtime/core/world.h"

namespace quarry::test {

// Takes 0xRRGGBB and scales the channels to 0..1, so 0xF2B705 becomes about (0.95, 0.72, 0.02).
// Bits above the lowest 24 are ignored; opacity comes in separately through `a`.
inline Color hex(unsigned rgb, float a = 1.0f) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

// Adds a new renderer at each call, so one object can carry several shapes, set apart by `offset`,
// as the truck's body and cab are.
inline MeshRenderer& addMesh(SceneObject& o, MeshRenderer::Shape shape, Vec3 size, Color c,
                             Vec3 offset = Vec3{0}) {
  auto& m = o.addComponent<MeshRenderer>();
  m.shape = shape;
  m.size = size;
  m.color = c;
  m.offset = offset;
  return m;
}

// Both anchors get the same point, so the rectangle keeps its `size` whatever its parent's size
// is. `position` counts from that point with y upwards: from the top right corner (1, 1), negative
// values lead into the canvas.
inline UIRect& addRect(SceneObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto& r = o.addComponent<UIRect>();
  r.anchorMin = r.anchorMax = anchor;
  r.position = position;
  r.size = size;
  return r;
}

/// The HUD's widgets; names are what the tests click and probe.
struct DemoHud {
  // The pointers are borrowed from the world and stay null until buildDemoHud fills them in; they
  // must not be used after their objects are destroyed.
  SceneObject* canvas = nullptr;
  Button* pause = nullptr;      ///< top right, yellow, "pause" pictogram
  Button* disabled = nullptr;   ///< bottom centre, not interactable
  Slider* slider = nullptr;     ///< right side, vertical
  Image* ring = nullptr;        ///< centre top, radial fill
  Image* healthFill = nullptr;  ///< top left, horizontal bar
};

inline DemoHud buildDemoHud(World& w) {
  DemoHud h;
  SceneObject& canvas = w.createObject("HUD");
  canvas.addComponent<Canvas>();
  h.canvas = &canvas;

  SceneObject& panel = w.createObject("Objective", &canvas);
  addRect(panel, {0.5f, 0.5f}, {0, -40}, {620, 220});
  auto& pi = panel.addComponent<Image>();
  pi.color = hex(0x1F2A36, 0.9f);
  pi.cornerRadius = 24;
  SceneObject& statement = w.createObject("Statement", &panel);
  addRect(statement, {0.5f, 0.5f}, {0, 30}, {560, 120});
  auto& st = statement.addComponent<Text>();
  st.setText("Pick The Worker And Drop To The Mining Site.");
  st.fontSize = 30;
  st.bold = true;

  SceneObject& ok = w.createObject("OK", &panel);
  addRect(ok, {0.5f, 0.0f}, {0, 55}, {200, 70});
  auto& oki = ok.addComponent<Image>();
  oki.color = hex(0xF2B705);
  oki.cornerRadius = 20;
  ok.addComponent<Button>();
  SceneObject& okText = w.createObject("Label", &ok);
  addRect(okText, {0.5f, 0.5f}, {0, 0}, {200, 70});
  auto& okt = okText.addComponent<Text>();
  okt.setText("OK");
  okt.color = hex(0x1F2A36);
  okt.fontSize = 34;
  okt.bold = true;

  SceneObject& pause = w.createObject("Pause", &canvas);
  addRect(pause, {1, 1}, {-60, -60}, {80, 80});
  auto& ppi = pause.addComponent<Image>();
  ppi.color = hex(0xF2B705);
  // Half of the 80 px side, which rounds the square into a circle.
  ppi.cornerRadius = 40;
  h.pause = &pause.addComponent<Button>();
  SceneObject& icon = w.createObject("Icon", &pause);
  addRect(icon, {0.5f, 0.5f}, {0, 0}, {50, 50});
  auto& ii = icon.addComponent<Image>();
  ii.color = hex(0x1F2A36);
  ii.sprite = "pause";
  // The icon lies over the middle of the button, so it is kept out of pointer hits and a press
  // there reaches the button.
  ii.raycastTarget = false;

  SceneObject& off = w.createObject("Locked", &canvas);
  addRect(off, {0.5f, 0}, {0, 60}, {220, 80});
  auto& offi = off.addComponent<Image>();
  offi.color = hex(0xF2B705);
  offi.cornerRadius = 20;
  h.disabled = &off.addComponent<Button>();
  h.disabled->setInteractable(false);

  SceneObject& health = w.createObject("HealthBack", &canvas);
  addRect(health, {0, 1}, {180, -50}, {300, 30});
  auto& hb = health.addComponent<Image>();
  hb.color = hex(0x1F2A36, 0.9f);
  hb.cornerRadius = 15;
  SceneObject& fill = w.createObject("HealthFill", &health);
  // As large as the bar's back and centred on it, so the dark back shows where the fill ends: at
  // 0.6 the green covers 180 of the 300 px.
  addRect(fill, {0.5f, 0.5f}, {0, 0}, {300, 30});
  h.healthFill = &fill.addComponent<Image>();
  h.healthFill->color = hex(0x3FB950);
  h.healthFill->cornerRadius = 15;
  h.healthFill->fillMethod = Image::FillMethod::Horizontal;
  h.healthFill->setFillAmount(0.6f);

  SceneObject& ring = w.createObject("Ring", &canvas);
  addRect(ring, {0.5f, 1}, {0, -80}, {120, 120});
  h.ring = &ring.addComponent<Image>();
  h.ring->color = hex(0xE5484D);
  h.ring->fillMethod = Image::FillMethod::Radial;
  // Seven tenths of the circle, an arc of 252 degrees.
  h.ring->setFillAmount(0.7f);

  SceneObject& arm = w.createObject("ArmSlider", &canvas);
  addRect(arm, {1, 0.5f}, {-80, 0}, {60, 300});
  h.slider = &arm.addComponent<Slider>();
  h.slider->direction = Slider::Direction::BottomToTop;
  h.slider->setValue(0.25f);

  const char* sprites[] = {"arrow_left", "arrow_right", "brake", "pedal",
                           "wheel",      "drill",       "lock",  "check"};
  // The count must match the length of `sprites`. A sprite's name also serves as its object's
  // name.
  for (int i = 0; i < 8; ++i) {
    SceneObject& s = w.createObject(sprites[i], &canvas);
    // Steps of 95 px with widgets 80 px wide leave gaps of 15 px; the eighth one stands at x = 70
    // + 7 * 95 = 735.
    addRect(s, {0, 0}, {70.0f + 95.0f * static_cast<float>(i), 150}, {80, 80});
    auto& im = s.addComponent<Image>();
    im.color = hex(0xFFFFFF);
    im.sprite = sprites[i];
    s.addComponent<Button>();
  }
  return h;
}

/// A camera looking down the road at a yard of `props` meshes of every shape.
inline void buildDemoWorld(World& w, int props) {
  SceneObject& cam = w.createObject("MainCamera");
  cam.transform().setPosition({0, 12, -30});
  // Pitched 18 degrees down from a height of 12, the line of sight meets the ground about 37 m
  // ahead, near z = 7, which puts the truck and the worker close to the middle of the picture.
  cam.transform().setRotation(eulerDegrees({18, 0, 0}));
  cam.addComponent<Camera>();

  SceneObject& road = w.createObject("Road");
  addMesh(road, MeshRenderer::Shape::Box, {10, 0.1f, 600}, hex(0x8B6B45));
  // The box is centred on its object, so 600 m of road around z = 280 run from -20 to 580,
  // starting in front of the camera.
  road.transform().setPosition({0, 0.0f, 280});

  SceneObject& truck = w.createObject("Truck");
  truck.transform().setPosition({0, 0, 0});
  addMesh(truck, MeshRenderer::Shape::Box, {2.3f, 1.6f, 6}, hex(0xF2B705), {0, 1.3f, 0});
  // The cab's underside is at 2.0 and the body's top at 2.1, so the two boxes overlap slightly and
  // leave no gap.
  addMesh(truck, MeshRenderer::Shape::Box, {2.2f, 1.2f, 1.8f}, hex(0x333333), {0, 2.6f, 1.8f});
  for (float x : {-1.2f, 1.2f})
    for (float z : {-2.0f, 2.0f}) {
      SceneObject& wheel = w.createObject("Wheel", &truck);
      wheel.transform().setLocalPosition({x, 0.5f, z});
      // A cylinder stands along y; the quarter turn about z lays it along x, as an axle. With a
      // diameter of 1 and its centre at 0.5, the wheel touches the ground.
      wheel.transform().setLocalRotation(eulerDegrees({0, 0, 90}));
      addMesh(wheel, MeshRenderer::Shape::Cylinder, {1, 0.5f, 1}, hex(0x111111));
    }
  SceneObject& worker = w.createObject("Worker");
  worker.transform().setPosition({4, 0.9f, 6});
  addMesh(worker, MeshRenderer::Shape::Capsule, {0.6f, 1.8f, 0.6f}, hex(0x3F7FBF));
  SceneObject& zone = w.createObject("Zone");
  zone.transform().setPosition({0, 0.1f, 20});
  // The alpha of 0.45 gives the scene a see-through mesh, and its top at 0.2 lies above the road's
  // surface at 0.05.
  addMesh(zone, MeshRenderer::Shape::Cylinder, {8, 0.2f, 8}, hex(0x3FB950, 0.45f)).emissive = true;

  const MeshRenderer::Shape shapes[] = {MeshRenderer::Shape::Box, MeshRenderer::Shape::Sphere,
                                        MeshRenderer::Shape::Cylinder, MeshRenderer::Shape::Cone,
                                        MeshRenderer::Shape::Capsule};
  // Needs as many entries as `shapes`, since both are indexed by i % 5. A shape therefore comes in
  // one colour throughout, and fewer than five props leave some shapes out.
  const unsigned colours[] = {0x7A7A7A, 0x5FE3F5, 0x1E1E1E, 0x2E7D32, 0xE5484D};
  for (int i = 0; i < props; ++i) {
    SceneObject& p = w.createObject("Prop" + std::to_string(i));
    const float side = (i % 2 == 0) ? -1.0f : 1.0f;
    // Ten props make a row across the road, five a side at 9, 13, 17, 21 and 25 m from the middle,
    // and rows are 6 m apart. Prop 13 is odd, so it goes to +x: (13 / 2) % 5 = 1 gives x = 13, and
    // 13 / 10 = 1 gives z = 16. The nearest props reach in to 8 m, clear of the road's edge at 5
    // m.
    p.transform().setPosition({side * (9.0f + static_cast<float>((i / 2) % 5) * 4.0f), 1.0f,
                               10.0f + static_cast<float>(i / 10) * 6.0f});
    addMesh(p, shapes[i % 5], {2, 2, 2}, hex(colours[i % 5]));
  }
}

}  // namespace quarry::test
