// SPDX-License-Identifier: MIT
// The model files the renderer draws (glTF binary): a model within the subset reads as
// written (nodes and their transforms, every attribute, materials, images resolved inside
// the assets folder), and each way out of the subset is refused with one line naming the
// file, the JSON path and what is wrong. PNG headers and relative URIs too.

#include "runtime/scene_io/model_file.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/scene_io/load_error.h"
#include "support/glb_builder.h"

namespace quarry::scene_io {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

std::string refusal(const std::string& bytes) {
  try {
    readModel("models/sample.glb", bytes);
  } catch (const LoadError& e) {
    return e.what();
  }
  return "(read)";
}

TEST(ModelFile, AModelWithinTheSubsetReadsAsWritten) {
  const ModelData m = readModel("models/sample.glb", test::sampleModel().bytes());
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.roots, std::vector<int>{0});
  EXPECT_EQ(m.findNode("Arm"), 1);
  EXPECT_EQ(m.findNode("Boom"), -1);
  EXPECT_EQ(m.nodes[1].parent, 0);
  EXPECT_EQ(m.nodes[0].children, std::vector<int>{1});
  // The arm's TRS: a quarter turn about y, then up 2: its local +x points along -z.
  const glm::vec4 x = m.nodes[1].local * glm::vec4{1, 0, 0, 1};
  EXPECT_NEAR(x.x, 0.0f, 1e-5f);
  EXPECT_NEAR(x.y, 2.0f, 1e-5f);
  EXPECT_NEAR(x.z, -1.0f, 1e-5f);
  ASSERT_EQ(m.meshes.size(), 1u);
  const ModelPrimitive& p = m.meshes[0].primitives.at(0);
  EXPECT_EQ(p.vertexCount(), 3u);
  EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(p.uvs.size(), 6u);
  ASSERT_EQ(p.colors.size(), 12u);
  EXPECT_FLOAT_EQ(p.colors[0], 1.0f);
  EXPECT_NEAR(p.colors[1], 128.0f / 255.0f, 1e-6f);
  EXPECT_TRUE(p.tangents.empty());
  EXPECT_EQ(p.max, (Vec3{1, 1, 0}));
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_EQ(m.materials[0].baseColorTexture, 0);
  EXPECT_FLOAT_EQ(m.materials[0].roughness, 0.6f);
  EXPECT_FLOAT_EQ(m.materials[0].baseColor.g, 0.5f);
  EXPECT_EQ(m.images, std::vector<std::string>{"textures/grid.png"});
  // Checked without keeping the vertices: the bounds stay.
  const ModelData light = readModel("models/sample.glb", test::sampleModel().bytes(), false);
  EXPECT_TRUE(light.meshes[0].primitives[0].positions.empty());
  EXPECT_EQ(light.meshes[0].primitives[0].max, (Vec3{1, 1, 0}));
}

TEST(ModelFile, WhatLiesOutsideTheSubsetIsRefusedWithOneLine) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"glTF 1", [](json& d) { d["asset"]["version"] = "1.0"; },
       "$.asset.version: expected glTF 2.0"},
      {"a required extension",
       [](json& d) { d["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
       "$.extensionsRequired[0]: the extension KHR_draco_mesh_compression is not drawn"},
      {"a skin", [](json& d) { d["skins"] = json::array({json::object()}); },
       "$.skins: skins are not drawn"},
      {"animations", [](json& d) { d["animations"] = json::array({json::object()}); },
       "$.animations: animations are not drawn"},
      {"an external buffer", [](json& d) { d["buffers"][0]["uri"] = "sample.bin"; },
       "$.buffers[0].uri: expected the data inside the .glb"},
      {"lines", [](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; },
       "$.meshes[0].primitives[0].mode: expected triangles"},
      {"no normals", [](json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
       "$.meshes[0].primitives[0].attributes: missing \"NORMAL\""},
      {"a skinning attribute",
       [](json& d) { d["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = 0; },
       "unknown key \"JOINTS_0\" of the attributes the renderer draws"},
      {"textured without uvs",
       [](json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("TEXCOORD_0"); },
       "missing \"TEXCOORD_0\" for the textures of its material"},
      {"positions as shorts", [](json& d) { d["accessors"][0]["componentType"] = 5123; },
       "$.accessors[0]: expected float values"},
      {"normals of two values", [](json& d) { d["accessors"][1]["type"] = "VEC2"; },
       "$.accessors[1]: expected VEC3"},
      {"an accessor past its view", [](json& d) { d["accessors"][0]["count"] = 4; },
       "$.accessors[0]: the accessor runs past the end of its buffer view"},
      {"a view past the chunk", [](json& d) { d["bufferViews"][4]["byteLength"] = 4000; },
       "$.bufferViews[4]: the view runs past the end of the binary chunk"},
      {"a sparse accessor", [](json& d) { d["accessors"][0]["sparse"] = json::object(); },
       "$.accessors[0].sparse: sparse accessors are not drawn"},
      {"fewer normals than positions", [](json& d) { d["accessors"][1]["count"] = 2; },
       "NORMAL has 2 values for 3 positions"},
      {"an index past the vertices",
       [](json& d) {
         d["accessors"][4]["count"] = 3;
         d["accessors"][4]["componentType"] = 5121;  // bytes 0, 0, 1 of the shorts: fine
         d["accessors"][0]["count"] = 1;
         d["accessors"][1]["count"] = 1;
         d["accessors"][2]["count"] = 1;
         d["accessors"][3]["count"] = 1;
       },
       "$.meshes[0].primitives[0].indices: an index 1 past the 1 vertices"},
      {"an accessor that is not there",
       [](json& d) { d["meshes"][0]["primitives"][0]["indices"] = 9; },
       "$.meshes[0].primitives[0].indices: no accessor 9 in the file"},
      {"alpha masks", [](json& d) { d["materials"][0]["alphaMode"] = "MASK"; },
       "$.materials[0].alphaMode: expected OPAQUE or BLEND, found MASK"},
      {"a second uv set",
       [](json& d) {
         d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["texCoord"] = 1;
       },
       "baseColorTexture.texCoord: only TEXCOORD_0 is drawn"},
      {"an occlusion texture",
       [](json& d) {
         d["materials"][0]["occlusionTexture"] = {{"index", 0}};
       },
       "$.materials[0].occlusionTexture: occlusion textures are not drawn"},
      {"a picture inside the model",
       [](json& d) {
         d["images"][0] = {{"bufferView", 0}, {"mimeType", "image/png"}};
       },
       "$.images[0]: expected the picture as a PNG file by uri"},
      {"a JPEG", [](json& d) { d["images"][0]["uri"] = "../textures/grid.jpg"; },
       "$.images[0].uri: expected a .png file"},
      {"a picture outside the assets", [](json& d) { d["images"][0]["uri"] = "../../secret.png"; },
       "$.images[0].uri: \"../../secret.png\" is not a file inside the assets folder"},
      {"a data uri", [](json& d) { d["images"][0]["uri"] = "data:image/png;base64,AAAA.png"; },
       "is not a file inside the assets folder"},
      {"a clamping sampler", [](json& d) { d["samplers"][0]["wrapS"] = 33071; },
       "$.samplers[0].wrapS: expected REPEAT"},
      {"a node with two parents",
       [](json& d) {
         d["nodes"].push_back({{"name", "Other"}, {"children", {1}}});
       },
       "$.nodes[2].children[0]: node 1 has a second parent"},
      {"a cycle",
       [](json& d) {
         d["nodes"][1]["children"] = {0};
         d["scenes"][0]["nodes"] = json::array();
       },
       "the node is its own ancestor"},
      {"a node its own child", [](json& d) { d["nodes"][1]["children"] = {1}; },
       "has a second parent"},
      {"a child in the scene's list",
       [](json& d) {
         d["scenes"][0]["nodes"] = {0, 1};
       },
       "$.scenes[0].nodes[1]: a scene's node must have no parent"},
      {"a skinned node", [](json& d) { d["nodes"][0]["skin"] = 0; },
       "$.nodes[0].skin: skinned meshes are not drawn"},
      {"no scene",
       [](json& d) {
         d.erase("scenes");
         d.erase("scene");
       },
       "missing \"scenes\""},
      {"terrain layers without weights",
       [](json& d) {
         d["materials"][0]["extras"] = {{"quarry", {{"layers", {"sand"}}}}};
       },
       "missing \"_LAYERS\" for the layers of its material"},
      {"five terrain layers",
       [](json& d) {
         d["materials"][0]["extras"] = {{"quarry", {{"layers", {"a", "b", "c", "d", "e"}}}}};
       },
       "expected one to four material names"},
  };
  for (const auto& c : cases) {
    test::SampleModel m = test::sampleModel();
    c.change(m.doc);
    const std::string e = refusal(m.bytes());
    EXPECT_THAT(e, HasSubstr(c.message)) << c.what;
    EXPECT_THAT(e, ::testing::StartsWith("models/sample.glb:")) << c.what;
    EXPECT_EQ(e.find('\n'), std::string::npos) << c.what;
  }
}

TEST(ModelFile, ABrokenContainerIsRefused) {
  const std::string good = test::sampleModel().bytes();
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string wrongLength = good;
  wrongLength[8] = static_cast<char>(wrongLength[8] + 4);
  std::string version1 = good;
  version1[4] = 1;
  std::string badJson = test::glbBytes(json::object(), "");
  badJson.replace(20, 2, "{,");
  const Case cases[] = {
      {"a text file", std::string("{\"asset\": {\"version\": \"2.0\"}}"), "not a binary glTF file"},
      {"a cut file", good.substr(0, good.size() - 8), "the header says"},
      {"a wrong length", wrongLength, "the header says"},
      {"version 1", version1, "expected binary glTF version 2"},
      {"broken JSON", badJson, "models/sample.glb:1:2: $"},
      {"empty", std::string(), "not a binary glTF file"},
  };
  for (const auto& c : cases) EXPECT_THAT(refusal(c.bytes), HasSubstr(c.message)) << c.what;
}

TEST(ModelFile, PicturesAreCheckedByTheirHeader) {
  // A 3 x 2 PNG's first 33 bytes: the signature and the IHDR chunk.
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0\0\0\0\0", 33);
  int w = 0, h = 0;
  checkPicture("textures/a.png", png, w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  std::string huge = png;
  huge[18] = 0x7F;  // width 0x7F0003
  EXPECT_THROW(checkPicture("textures/a.png", huge, w, h), LoadError);
  EXPECT_THROW(checkPicture("textures/a.png", "GIF89a" + png, w, h), LoadError);
  EXPECT_THROW(checkPicture("textures/a.png", png.substr(0, 20), w, h), LoadError);
}

TEST(ModelFile, RelativePathsStayInsideTheAssetsFolder) {
  const struct {
    const char* from;
    const char* uri;
    const char* inside;
  } cases[] = {
      {"models/a.glb", "../textures/b.png", "textures/b.png"},
      {"models/a.glb", "b.png", "models/b.png"},
      {"models/x/a.glb", "./../../textures/./b.png", "textures/b.png"},
      {"models/a.glb", "../../b.png", ""},
      {"models/a.glb", "/etc/b.png", ""},
      {"models/a.glb", "file:///b.png", ""},
      {"models/a.glb", "..%2F..%2Fb.png", ""},
      {"models/a.glb", "..\\b.png", ""},
      {"models/a.glb", "..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveInside(c.from, c.uri), c.inside) << c.uri;
}

}  // namespace
}  // namespace quarry::scene_io
