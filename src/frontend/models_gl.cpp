// SPDX-License-Identifier: MIT
#include "frontend/models_gl.h"

#include <algorithm>
#include <cmath>

#include "frontend/gl.h"
#include "runtime/core/log_buffer.h"
#include "runtime/scene_io/load_error.h"

// The reader's functions stay private to this file: libstb's shared library, which the UI
// library links, exports the same names.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace quarry::frontend {

namespace {

void warn(LogBuffer* log, const std::string& text) {
  if (log) log->add(LogBuffer::Level::Warning, text);
}

bool anisotropyAvailable() {
  static const bool has = [] {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
      const auto* e =
          reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
      if (e && (std::string_view(e) == "GL_EXT_texture_filter_anisotropic" ||
                std::string_view(e) == "GL_ARB_texture_filter_anisotropic"))
        return true;
    }
    return false;
  }();
  return has;
}

}  // namespace

bool decodePicture(const std::string& bytes, int& width, int& height,
                   std::vector<unsigned char>& rgba) {
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) return false;
  rgba.assign(pixels,
              pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

// [SECTION] Textures

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
  if (white_) glDeleteTextures(1, &white_);
}

unsigned TextureCache::white() {
  if (!white_) {
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

GpuTexture TextureCache::get(const std::string& file, bool srgb) {
  const std::string key = (srgb ? "s:" : "l:") + file;
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  GpuTexture& t = textures_[key];
  std::string bytes;
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  if (!scene_io::readFileBytes(root_ / file, bytes) || !decodePicture(bytes, w, h, rgba)) {
    warn(log_, "cannot read the picture " + file + "; drawn without it");
    return t;
  }
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (anisotropy_ > 1.0f && anisotropyAvailable())
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, anisotropy_);
  t.levels = 1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(w, h)))));
  return t;
}

// [SECTION] Models

int GpuModel::findNode(const std::string& name) const {
  for (std::size_t k = 0; k < nodes.size(); ++k)
    if (nodes[k].name == name) return static_cast<int>(k);
  return -1;
}

ModelCache::~ModelCache() {
  for (auto& [name, m] : models_) {
    if (!m) continue;
    for (auto& mesh : m->meshes)
      for (auto& p : mesh) {
        glDeleteVertexArrays(1, &p.vao);
        const GLuint bufs[2] = {p.vbo, p.ibo};
        glDeleteBuffers(2, bufs);
      }
  }
}

const GpuModel* ModelCache::get(const std::string& file) {
  if (auto it = models_.find(file); it != models_.end()) return it->second.get();
  std::unique_ptr<GpuModel>& slot = models_[file];
  std::string bytes;
  if (!scene_io::readFileBytes(root_ / file, bytes)) {
    warn(log_, "no model " + file + "; drawn as nothing");
    return nullptr;
  }
  scene_io::ModelData data;
  try {
    data = scene_io::readModel(file, bytes);
  } catch (const scene_io::LoadError& e) {
    warn(log_, std::string(e.what()) + "; drawn as nothing");
    return nullptr;
  }
  auto m = std::make_unique<GpuModel>();
  for (const auto& mat : data.materials) {
    GpuMaterial g;
    g.baseColor = mat.baseColor;
    if (mat.baseColorTexture >= 0)
      g.base = textures_->get(data.images[static_cast<std::size_t>(mat.baseColorTexture)], true);
    if (mat.normalTexture >= 0)
      g.normal = textures_->get(data.images[static_cast<std::size_t>(mat.normalTexture)], false);
    g.emissive = mat.emissive;
    g.roughness = mat.roughness;
    g.metallic = mat.metallic;
    g.blend = mat.blend;
    g.doubleSided = mat.doubleSided;
    g.layers = mat.layers;
    m->materials.push_back(std::move(g));
  }
  for (const auto& mesh : data.meshes) {
    std::vector<GpuPrimitive> prims;
    for (const auto& p : mesh.primitives) {
      const std::size_t n = p.vertexCount();
      const bool layers = !p.layers.empty();
      const std::size_t stride = layers ? 20 : 16;
      std::vector<float> v(n * stride, 0.0f);
      for (std::size_t i = 0; i < n; ++i) {
        float* o = v.data() + i * stride;
        std::copy_n(&p.positions[3 * i], 3, o);
        std::copy_n(&p.normals[3 * i], 3, o + 3);
        if (!p.uvs.empty()) std::copy_n(&p.uvs[2 * i], 2, o + 6);
        if (!p.colors.empty())
          std::copy_n(&p.colors[4 * i], 4, o + 8);
        else
          std::fill_n(o + 8, 4, 1.0f);
        if (!p.tangents.empty())
          std::copy_n(&p.tangents[4 * i], 4, o + 12);
        else
          o[12] = 1.0f, o[15] = 1.0f;
        if (layers) std::copy_n(&p.layers[4 * i], 4, o + 16);
      }
      GpuPrimitive g;
      g.material = p.material;
      g.centre = 0.5f * (p.min + p.max);
      g.radius = 0.5f * glm::length(p.max - p.min);
      g.indexCount = static_cast<int>(p.indices.size());
      glGenVertexArrays(1, &g.vao);
      glBindVertexArray(g.vao);
      glGenBuffers(1, &g.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                   GL_STATIC_DRAW);
      const auto s = static_cast<GLsizei>(stride * sizeof(float));
      auto attr = [&](GLuint loc, int size, std::size_t at) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(at * sizeof(float)));
      };
      attr(0, 3, 0);
      attr(1, 3, 3);
      attr(10, 2, 6);
      attr(11, 4, 8);
      attr(12, 4, 12);
      if (layers) attr(13, 4, 16);
      glGenBuffers(1, &g.ibo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(p.indices.size() * sizeof(std::uint32_t)),
                   p.indices.data(), GL_STATIC_DRAW);
      glBindVertexArray(0);
      prims.push_back(g);
    }
    m->meshes.push_back(std::move(prims));
  }
  m->nodes = std::move(data.nodes);
  m->roots = std::move(data.roots);
  slot = std::move(m);
  return slot.get();
}

// [SECTION] Materials

const MaterialCache::Surface* MaterialCache::get(const std::string& name) {
  if (auto it = surfaces_.find(name); it != surfaces_.end()) return it->second.get();
  if (!read_) {
    read_ = true;
    std::string text;
    if (scene_io::readFileBytes(root_ / "materials.json", text)) {
      scene_io::JsonValue doc;
      scene_io::JsonSyntaxError syntax;
      try {
        if (!scene_io::parseJson(text, doc, syntax))
          scene_io::fail({"materials.json", syntax.pos, syntax.path}, syntax.what);
        table_ = scene_io::readMaterialTable("materials.json", doc);
      } catch (const scene_io::LoadError& e) {
        warn(log_, std::string(e.what()) + "; shapes are drawn without materials");
      }
    }
  }
  std::unique_ptr<Surface>& slot = surfaces_[name];
  const scene_io::SurfaceMaterial* m = table_.find(name);
  if (!m) {
    warn(log_, "no material \"" + name + "\" in materials.json; drawn in its colour");
    return nullptr;
  }
  slot = std::make_unique<Surface>();
  slot->material = m;
  if (!m->baseColor.empty()) slot->base = textures_->get(m->baseColor, true);
  if (!m->normal.empty()) slot->normal = textures_->get(m->normal, false);
  return slot.get();
}

}  // namespace quarry::frontend
