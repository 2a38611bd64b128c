// SPDX-License-Identifier: MIT
// The renderer's look under a display (CTest runs these under Xvfb): every program of every
// quality preset compiles, a box casts its shadow on the ground where the sun throws it (at
// the presets with shadows, not at LOW), textures get their mip levels, and a model draws
// all its primitives or one node's.

#include "frontend/renderer_gl.h"

#include <gtest/gtest.h>

#include <fstream>

#include "frontend/gl.h"
#include "frontend/png_writer.h"
#include "frontend/window_sdl.h"
#include "support/glb_builder.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace quarry {
namespace {

using frontend::RendererGl;
using frontend::RenderQuality;

class FrontendWindowLook : public test::WorldTest {
 protected:
  void SetUp() override {
    if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    frontend::WindowOptions o;
    o.vsync = false;
    std::string error;
    ASSERT_TRUE(window.open(o, error)) << error;
    window.drawableSize(width, height);
    ASSERT_TRUE(renderer.init(error)) << error;
    renderer.setAssets(assets.path().string(), &world.log());
  }
  /// The mean brightness (0..765) of the pixels around the world point `p`.
  int brightnessAt(const Vec3& p, const std::vector<std::uint8_t>& rgb) {
    const frontend::CameraView v =
        frontend::activeCameraView(world, static_cast<float>(width) / static_cast<float>(height));
    const glm::vec4 c = v.projection * v.view * glm::vec4(p, 1.0f);
    const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width));
    const int y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * static_cast<float>(height));
    int sum = 0, n = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const std::size_t i = (static_cast<std::size_t>(std::clamp(y + dy, 0, height - 1)) *
                                   static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(std::clamp(x + dx, 0, width - 1))) *
                              3;
        sum += rgb[i] + rgb[i + 1] + rgb[i + 2];
        ++n;
      }
    return sum / n;
  }
  std::vector<std::uint8_t> drawn(settings::Quality preset) {
    renderer.setQuality(RenderQuality::forPreset(preset));
    renderer.prepare(world, width, height);
    renderer.draw();
    return RendererGl::readPixels(width, height);
  }

  test::ScratchDir assets{"quarry_renderer_assets"};
  frontend::WindowSdl window;
  RendererGl renderer;
  int width = 0, height = 0;
};

TEST_F(FrontendWindowLook, EveryProgramOfEveryPresetCompiles) {
  for (auto preset : {settings::Quality::Low, settings::Quality::Medium, settings::Quality::High}) {
    std::string error;
    EXPECT_TRUE(renderer.compilePrograms(RenderQuality::forPreset(preset), error))
        << static_cast<int>(preset) << ": " << error;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrontendWindowLook, ABoxCastsItsShadowOnTheGroundWhereTheSunThrowsIt) {
  bootScene([](World& w) {
    SceneObject& cam = w.createObject("Camera");
    cam.addComponent<Camera>();
    // High above, looking straight down (+z of the camera towards -y).
    cam.transform().setPosition({0, 30, 0});
    cam.transform().setRotation(glm::quat(glm::radians(Vec3{90, 0, 0})));
    SceneObject& box = w.createObject("Box");
    box.transform().setPosition({0, 2, 0});
    box.addComponent<MeshRenderer>().size = {2, 4, 2};
  });
  tick();
  // The sun shines from +x, -z and above: the box's shadow falls towards -x, +z, about as
  // long as the box is high; the ground as far on the other side is in the sun.
  const Vec3 shade{-2.2f, 0.0f, 2.6f}, sun{2.2f, 0.0f, -2.6f};
  for (auto preset : {settings::Quality::Medium, settings::Quality::High}) {
    const auto rgb = drawn(preset);
    EXPECT_LT(brightnessAt(shade, rgb), brightnessAt(sun, rgb) - 60) << static_cast<int>(preset);
    EXPECT_GT(renderer.stats().casters, 0);
  }
  const auto flat = drawn(settings::Quality::Low);
  EXPECT_NEAR(brightnessAt(shade, flat), brightnessAt(sun, flat), 6) << "LOW keeps its flat look";
  EXPECT_EQ(renderer.stats().casters, 0);
}

TEST_F(FrontendWindowLook, TexturesGetTheirMipLevelsOnce) {
  std::filesystem::create_directories(assets.path() / "textures");
  std::vector<std::uint8_t> rgb(64 * 32 * 3, 200);
  std::string error;
  ASSERT_TRUE(
      frontend::writePng((assets.path() / "textures/grid.png").string(), 64, 32, rgb, error))
      << error;
  const frontend::GpuTexture t = renderer.texture("textures/grid.png");
  ASSERT_NE(t.id, 0u);
  EXPECT_EQ(t.levels, 7);  // 64 x 32 down to 1 x 1
#ifndef __EMSCRIPTEN__     // OpenGL ES 3.0 cannot ask a level's size
  glBindTexture(GL_TEXTURE_2D, t.id);
  GLint w = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 1);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 32);
#endif
  EXPECT_EQ(renderer.texture("textures/grid.png").id, t.id) << "uploaded once, then shared";
  EXPECT_EQ(renderer.texture("textures/none.png").id, 0u);
}

TEST_F(FrontendWindowLook, AModelDrawsItsNodesOrOneNodesSubtree) {
  std::filesystem::create_directories(assets.path() / "models");
  std::ofstream(assets.path() / "models/sample.glb", std::ios::binary)
      << test::sampleModel().bytes();
  MeshRenderer *whole = nullptr, *arm = nullptr;
  bootScene([&](World& w) {
    SceneObject& cam = w.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 1, -6});
    SceneObject& a = w.createObject("Whole");
    whole = &a.addComponent<MeshRenderer>();
    whole->model = "models/sample.glb";
    SceneObject& b = w.createObject("Arm");
    arm = &b.addComponent<MeshRenderer>();
    arm->model = "models/sample.glb";
    arm->node = "Arm";
    arm->setEnabled(false);
  });
  tick();
  drawn(settings::Quality::High);
  EXPECT_EQ(renderer.stats().primitives, 2) << "the body and the arm below it";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  whole->setEnabled(false);
  arm->setEnabled(true);
  drawn(settings::Quality::Medium);
  EXPECT_EQ(renderer.stats().primitives, 1);
  arm->model = "models/missing.glb";
  drawn(settings::Quality::Medium);
  EXPECT_EQ(renderer.stats().primitives, 0);
  EXPECT_TRUE(logged("no model models/missing.glb; drawn as nothing"));
}

TEST_F(FrontendWindowLook, ATerrainDrawsTheTextureOfItsLayers) {
  std::filesystem::create_directories(assets.path() / "models");
  std::filesystem::create_directories(assets.path() / "textures");
  std::string error;
  // One layer of blue ground over a white vertex colour: what is drawn is the layer's blue.
  std::vector<std::uint8_t> blue(8 * 8 * 3, 0);
  for (std::size_t k = 2; k < blue.size(); k += 3) blue[k] = 230;
  ASSERT_TRUE(frontend::writePng((assets.path() / "textures/blue.png").string(), 8, 8, blue, error))
      << error;
  std::ofstream(assets.path() / "materials.json")
      << R"({"materials": [{"name": "blue", "baseColor": "textures/blue.png", "tile": 2}]})";
  test::SampleModel m = test::sampleModel();
  const std::size_t at = m.bin.size();
  for (int v = 0; v < 3; ++v)
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f}) m.bin.append(reinterpret_cast<const char*>(&f), 4);
  m.doc["buffers"][0]["byteLength"] = m.bin.size();
  m.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", 48}});
  m.doc["accessors"].push_back(
      {{"bufferView", 5}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
  m.doc["meshes"][0]["primitives"][0]["attributes"]["_LAYERS"] = 5;
  m.doc["meshes"][0]["primitives"][0]["attributes"].erase("COLOR_0");
  m.doc["materials"][0]["pbrMetallicRoughness"].erase("baseColorTexture");
  m.doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, 1, 1};
  m.doc["materials"][0]["extras"] = {{"quarry", {{"layers", {"blue"}}}}};
  std::ofstream(assets.path() / "models/ground.glb", std::ios::binary) << m.bytes();
  bootScene([&](World& w) {
    SceneObject& cam = w.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0.3f, 0.3f, 2.0f});  // the node drawn at the origin
    cam.transform().setRotation(glm::quat(glm::radians(Vec3{0, 180, 0})));
    SceneObject& g = w.createObject("Ground");
    auto& r = g.addComponent<MeshRenderer>();
    r.model = "models/ground.glb";
    r.node = "Body";
  });
  tick();
  const auto rgb = drawn(settings::Quality::Medium);
  if (const char* dir = std::getenv("QUARRY_SHOT_DIR"))
    frontend::writePng(std::string(dir) + "/terrain.png", width, height, rgb, error);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::size_t i = (static_cast<std::size_t>(height / 2) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(width / 2)) *
                        3;
  EXPECT_GT(rgb[i + 2], rgb[i] + 80) << "red " << int(rgb[i]) << " blue " << int(rgb[i + 2]);
  const auto flat = drawn(settings::Quality::Low);
  EXPECT_NEAR(flat[i], flat[i + 2], 30) << "LOW draws the colours alone";
}

TEST_F(FrontendWindowLook, NormalMapsTurnTheLightAtHigh) {
  std::filesystem::create_directories(assets.path() / "textures");
  std::string error;
  // A normal map whose normals lean far along the surface: the sun, high above, lights it
  // less than the flat face it lies on.
  std::vector<std::uint8_t> lean(8 * 8 * 3);
  for (std::size_t k = 0; k < lean.size(); k += 3)
    lean[k] = 255, lean[k + 1] = 128, lean[k + 2] = 150;
  ASSERT_TRUE(frontend::writePng((assets.path() / "textures/lean.png").string(), 8, 8, lean, error))
      << error;
  std::ofstream(assets.path() / "materials.json")
      << R"({"materials": [{"name": "lean", "normal": "textures/lean.png", "tile": 1}]})";
  bootScene([](World& w) {
    SceneObject& cam = w.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 12, 0});
    cam.transform().setRotation(glm::quat(glm::radians(Vec3{90, 0, 0})));
    SceneObject& slab = w.createObject("Slab");
    slab.transform().setPosition({0, 0.5f, 0});
    auto& m = slab.addComponent<MeshRenderer>();
    m.size = {6, 1, 6};
    m.color = Color{0.7f, 0.7f, 0.7f, 1.0f};
    m.material = "lean";
  });
  tick();
  const Vec3 top{0.0f, 1.0f, 0.0f};
  const int medium = brightnessAt(top, drawn(settings::Quality::Medium));
  const int high = brightnessAt(top, drawn(settings::Quality::High));
  EXPECT_LT(high, medium - 40) << "medium " << medium << " high " << high;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrontendWindowLook, ParticlesAreDrawnByThePresetsShare) {
  ParticleEmitter* dust = nullptr;
  bootScene([&](World& w) {
    SceneObject& cam = w.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 2, -8});
    SceneObject& e = w.createObject("Dust");
    dust = &e.addComponent<ParticleEmitter>();
    dust->rate = 60.0f;
    dust->lifetime = 2.0f;
    dust->sizeStart = dust->sizeEnd = 1.5f;
    dust->colorStart = dust->colorEnd = Color{0.2f, 0.1f, 0.05f, 0.9f};
  });
  tick(60);
  ASSERT_GT(dust->aliveCount(), 40u);
  const int centre = (height / 2 * width + width / 2) * 3;
  const auto high = drawn(settings::Quality::High);
  const int all = renderer.stats().particles;
  EXPECT_EQ(all, static_cast<int>(dust->aliveCount()));
  drawn(settings::Quality::Medium);
  EXPECT_NEAR(renderer.stats().particles, all / 2, 1) << "every other one at MEDIUM";
  const auto low = drawn(settings::Quality::Low);
  EXPECT_EQ(renderer.stats().particles, 0);
  // The cloud darkens the picture where it stands (it is drawn over the sky and ground).
  EXPECT_LT(high[centre] + high[centre + 1] + high[centre + 2],
            low[centre] + low[centre + 1] + low[centre + 2] - 90);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace quarry
