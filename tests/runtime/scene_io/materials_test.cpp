// SPDX-License-Identifier: MIT
// The materials table (materials.json): read as written with its defaults, and refused whole
// at the first wrong entry with its line, column and JSON path.

#include "runtime/scene_io/materials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {
namespace {

using ::testing::HasSubstr;

MaterialTable parse(const std::string& text) {
  JsonValue doc;
  JsonSyntaxError syntax;
  EXPECT_TRUE(parseJson(text, doc, syntax)) << syntax.what;
  return readMaterialTable("materials.json", doc);
}

std::string refusal(const std::string& entries) {
  try {
    parse("{\"materials\": [" + entries + "]}");
  } catch (const LoadError& e) {
    return e.what();
  }
  return "(read)";
}

TEST(MaterialTable, ReadsAsWrittenWithDefaults) {
  const MaterialTable t = parse(R"({"generated": "by hand", "materials": [
    {"name": "asphalt", "baseColor": "textures/asphalt.png", "normal": "textures/asphalt_normal.png",
     "tile": 4, "roughness": 0.9, "color": "#808080", "projection": "world"},
    {"name": "rock"}, {"name": "water", "ripples": true}]})");
  ASSERT_EQ(t.materials.size(), 3u);
  EXPECT_TRUE(t.find("water")->ripples);
  const SurfaceMaterial* a = t.find("asphalt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->normal, "textures/asphalt_normal.png");
  EXPECT_FLOAT_EQ(a->tile, 4.0f);
  EXPECT_NEAR(a->color.r, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(a->projection, SurfaceMaterial::Projection::World);
  const SurfaceMaterial* r = t.find("rock");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->baseColor.empty());
  EXPECT_FLOAT_EQ(r->tile, 1.0f);
  EXPECT_FLOAT_EQ(r->roughness, 0.8f);
  EXPECT_EQ(r->projection, SurfaceMaterial::Projection::Box);
  EXPECT_FALSE(r->ripples);
  EXPECT_EQ(t.find("sand"), nullptr);
}

TEST(MaterialTable, AWrongEntryIsRefusedAtItsPlace) {
  const struct {
    const char* entries;
    const char* message;
  } cases[] = {
      {R"({"tile": 2})", "materials.json:1:16: $.materials[0]: missing \"name\""},
      {R"({"name": ""})", "$.materials[0].name: expected a non-empty string"},
      {R"({"name": "a"}, {"name": "a"})", "$.materials[1].name: a second material \"a\""},
      {R"({"name": "a", "shine": 1})", "$.materials[0].shine: unknown key \"shine\" of a material"},
      {R"({"name": "a", "tile": 0})", "$.materials[0].tile: expected metres from 0.01 to 1000"},
      {R"({"name": "a", "roughness": 1.5})",
       "$.materials[0].roughness: expected a number from 0 to 1"},
      {R"({"name": "a", "metallic": -1})",
       "$.materials[0].metallic: expected a number from 0 to 1"},
      {R"({"name": "a", "baseColor": "textures/a.jpg"})",
       "$.materials[0].baseColor: expected a PNG of the textures folder"},
      {R"({"name": "a", "normal": "textures/../../a.png"})",
       "$.materials[0].normal: expected a PNG of the textures folder"},
      {R"({"name": "a", "baseColor": "models/a.png"})", "expected a PNG of the textures folder"},
      {R"({"name": "a", "projection": "sphere"})",
       "$.materials[0].projection: expected \"box\" or \"world\""},
      {R"({"name": "a", "color": "red"})", "$.materials[0].color:"},
      {R"({"name": "a", "ripples": 1})", "$.materials[0].ripples: expected true or false"},
  };
  for (const auto& c : cases) EXPECT_THAT(refusal(c.entries), HasSubstr(c.message)) << c.entries;
  JsonValue doc;
  JsonSyntaxError syntax;
  ASSERT_TRUE(parseJson(R"({"materials": {}})", doc, syntax));
  EXPECT_THROW(readMaterialTable("materials.json", doc), LoadError);
}

}  // namespace
}  // namespace quarry::scene_io
