// SPDX-License-Identifier: MIT
#pragma once
// The drawn assets on the GPU: textures (PNG files read with stb_image, uploaded once with
// their mipmaps and shared by every model and material that names them), models (.glb files,
// one vertex array a primitive) and the materials table. Each is read when something drawn
// first needs it; the CPU copies are let go once uploaded. A file that cannot be read is
// reported once in the log and draws nothing (--check-scenes names what is wrong with it).

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scene_io/materials.h"
#include "runtime/scene_io/model_file.h"

namespace quarry {
class LogBuffer;
}

namespace quarry::frontend {

/// A texture's GL name and how many mip levels it was given (0: none, the file is missing).
struct GpuTexture {
  unsigned id = 0;
  int levels = 0;
};

/// Decodes a PNG's bytes to RGBA (8 bits a channel); false when it is not one.
bool decodePicture(const std::string& bytes, int& width, int& height,
                   std::vector<unsigned char>& rgba);

class TextureCache {
 public:
  ~TextureCache();
  void open(std::filesystem::path root, LogBuffer* log) {
    root_ = std::move(root);
    log_ = log;
  }
  /// Anisotropic filtering from now on (1: none); textures already made keep theirs.
  void setAnisotropy(float a) { anisotropy_ = a; }
  /// The texture of `file` (relative to the assets folder): base colours in sRGB, normal
  /// maps as they are. Uploaded at the first call; {0, 0} when the file cannot be read.
  GpuTexture get(const std::string& file, bool srgb);
  /// A 1 x 1 white texture, for what has none.
  unsigned white();
  std::size_t count() const { return textures_.size(); }

 private:
  std::filesystem::path root_;
  LogBuffer* log_ = nullptr;
  float anisotropy_ = 1.0f;
  std::map<std::string, GpuTexture> textures_;
  unsigned white_ = 0;
};

struct GpuPrimitive {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  int material = -1;
  Vec3 centre{0.0f};
  float radius = 0.0f;  ///< of the bounding sphere, model units
};

struct GpuMaterial {
  Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
  GpuTexture base, normal;
  Vec3 emissive{0.0f};
  float roughness = 1.0f, metallic = 0.0f;
  bool blend = false, doubleSided = false;
  std::vector<std::string> layers;  ///< terrain: names of the materials table
};

struct GpuModel {
  std::vector<scene_io::ModelNode> nodes;
  std::vector<int> roots;
  std::vector<std::vector<GpuPrimitive>> meshes;
  std::vector<GpuMaterial> materials;
  int findNode(const std::string& name) const;
};

class ModelCache {
 public:
  ~ModelCache();
  void open(std::filesystem::path root, LogBuffer* log, TextureCache* textures) {
    root_ = std::move(root);
    log_ = log;
    textures_ = textures;
  }
  /// The model of `file` ("models/x.glb"), read and uploaded at the first call; nullptr when
  /// it cannot be read (logged once).
  const GpuModel* get(const std::string& file);
  std::size_t count() const { return models_.size(); }

 private:
  std::filesystem::path root_;
  LogBuffer* log_ = nullptr;
  TextureCache* textures_ = nullptr;
  std::map<std::string, std::unique_ptr<GpuModel>> models_;  ///< nullptr: refused
};

/// The materials table, read at the first use; a surface of it with its textures.
class MaterialCache {
 public:
  void open(std::filesystem::path root, LogBuffer* log, TextureCache* textures) {
    root_ = std::move(root);
    log_ = log;
    textures_ = textures;
    read_ = false;
  }
  struct Surface {
    const scene_io::SurfaceMaterial* material = nullptr;
    GpuTexture base, normal;
  };
  /// The material `name`, or nullptr (no table, or no such name: logged once).
  const Surface* get(const std::string& name);

 private:
  std::filesystem::path root_;
  LogBuffer* log_ = nullptr;
  TextureCache* textures_ = nullptr;
  bool read_ = false;
  scene_io::MaterialTable table_;
  std::map<std::string, std::unique_ptr<Surface>> surfaces_;
};

}  // namespace quarry::frontend
