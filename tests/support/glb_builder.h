// SPDX-License-Identifier: MIT
#pragma once
// Small glTF binary files for the tests, written from a JSON document and a binary chunk:
// a valid little model to change one thing of at a time.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quarry::test {

/// The .glb of `doc` with `bin` as its binary chunk (both padded to four bytes).
inline std::string glbBytes(const nlohmann::json& doc, std::string bin) {
  std::string json = doc.dump();
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  std::string out;
  auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  const bool hasBin = !bin.empty();
  u32(0x46546C67);
  u32(2);
  u32(static_cast<std::uint32_t>(12 + 8 + json.size() + (hasBin ? 8 + bin.size() : 0)));
  u32(static_cast<std::uint32_t>(json.size()));
  u32(0x4E4F534A);
  out += json;
  if (hasBin) {
    u32(static_cast<std::uint32_t>(bin.size()));
    u32(0x004E4942);
    out += bin;
  }
  return out;
}

/// A model of one textured triangle twice over: node "Body" (at x = 1) with a child "Arm"
/// (turned a quarter about y, at y = 2), both drawing mesh 0; COLOR_0 as normalized bytes.
struct SampleModel {
  nlohmann::json doc;
  std::string bin;
  std::string bytes() const { return glbBytes(doc, bin); }
};

inline SampleModel sampleModel() {
  SampleModel m;
  auto floats = [&](std::initializer_list<float> v) {
    const std::size_t at = m.bin.size();
    for (float f : v) {
      char b[4];
      std::memcpy(b, &f, 4);
      m.bin.append(b, 4);
    }
    return at;
  };
  const std::size_t pos = floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  const std::size_t nrm = floats({0, 0, 1, 0, 0, 1, 0, 0, 1});
  const std::size_t uv = floats({0, 0, 1, 0, 0, 1});
  const std::size_t col = m.bin.size();
  m.bin += std::string("\xFF\x80\x00\xFF\xFF\x80\x00\xFF\xFF\x80\x00\xFF", 12);
  const std::size_t idx = m.bin.size();
  m.bin += std::string("\x00\x00\x01\x00\x02\x00\x00\x00", 8);  // 3 shorts and padding
  using nlohmann::json;
  m.doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", json::array({{{"nodes", {0}}}})},
      {"nodes",
       json::array({{{"name", "Body"}, {"mesh", 0}, {"translation", {1, 0, 0}}, {"children", {1}}},
                    {{"name", "Arm"},
                     {"mesh", 0},
                     {"translation", {0, 2, 0}},
                     {"rotation", {0, 0.70710678, 0, 0.70710678}}}})},
      {"meshes",
       json::array(
           {{{"name", "Tri"},
             {"primitives",
              json::array({{{"attributes",
                             {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}, {"COLOR_0", 3}}},
                            {"indices", 4},
                            {"material", 0}}})}}})},
      {"materials", json::array({{{"name", "Paint"},
                                  {"pbrMetallicRoughness",
                                   {{"baseColorFactor", {1, 0.5, 0.25, 1}},
                                    {"baseColorTexture", {{"index", 0}}},
                                    {"metallicFactor", 0.0},
                                    {"roughnessFactor", 0.6}}}}})},
      {"textures", json::array({{{"source", 0}, {"sampler", 0}}})},
      {"samplers", json::array({{{"wrapS", 10497}, {"wrapT", 10497}}})},
      {"images", json::array({{{"uri", "../textures/grid.png"}}})},
      {"buffers", json::array({{{"byteLength", m.bin.size()}}})},
      {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", pos}, {"byteLength", 36}},
                                   {{"buffer", 0}, {"byteOffset", nrm}, {"byteLength", 36}},
                                   {{"buffer", 0}, {"byteOffset", uv}, {"byteLength", 24}},
                                   {{"buffer", 0}, {"byteOffset", col}, {"byteLength", 12}},
                                   {{"buffer", 0}, {"byteOffset", idx}, {"byteLength", 6}}})},
      {"accessors",
       json::array(
           {{{"bufferView", 0},
             {"componentType", 5126},
             {"count", 3},
             {"type", "VEC3"},
             {"min", {0, 0, 0}},
             {"max", {1, 1, 0}}},
            {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
            {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
            {{"bufferView", 3},
             {"componentType", 5121},
             {"normalized", true},
             {"count", 3},
             {"type", "VEC4"}},
            {{"bufferView", 4}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})},
  };
  return m;
}

}  // namespace quarry::test
