// SPDX-License-Identifier: MIT
#pragma once
// The forward renderer (OpenGL 3.3 core): a sky gradient, a ground plane to the horizon,
// and every active MeshRenderer at its object's world transform, lit by one directional
// light with ambient, drawn from the active camera of highest priority. Meshes are
// drawn instanced: one draw call per shape and per opaque / translucent pass.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/mesh_shapes.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace quarry {
class World;
}

namespace quarry::frontend {

/// Where the scene is seen from. The camera looks along its object's local +z, with +y up.
struct CameraView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0.0f};
  bool fromScene = false;  ///< false: no active camera, a default overview
};

/// The active, enabled camera of highest priority (ties: the one created first).
CameraView activeCameraView(World& world, float aspect);

/// What the quality preset changes: how far meshes are drawn (the fog closes in before
/// that distance) and which scenery detail is drawn.
struct RenderQuality {
  float drawDistance =
      2200.0f;     ///< metres along the view from the camera to a mesh's bounding sphere
  int detail = 2;  ///< MeshRenderers of a higher `detail` are left out
  static RenderQuality forPreset(settings::Quality preset);
};

struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;      ///< MeshRenderers drawn
  int instances = 0;   ///< unit shapes drawn (a capsule is three)
  int culled = 0;      ///< unit shapes left out: outside the view or beyond the draw distance
  int lessDetail = 0;  ///< MeshRenderers left out by the quality preset's detail
};

/// The GLSL version line of the current context's shaders: "#version 300 es" on OpenGL ES
/// (WebGL2 in the web build), else "#version 330 core".
const char* glslVersionLine();

class RendererGl {
 public:
  RendererGl() = default;
  ~RendererGl();
  RendererGl(const RendererGl&) = delete;
  RendererGl& operator=(const RendererGl&) = delete;

  /// Compiles the shaders and uploads the unit shapes; needs a current GL context.
  bool init(std::string& error);
  /// Clears the framebuffer and draws the world into a viewport of width x height pixels.
  void render(World& world, int width, int height) {
    prepare(world, width, height);
    draw();
  }
  /// The first half of render: what the camera sees, gathered for drawing (no GL call).
  /// Returns a digest of everything draw() will put on screen: an equal digest, an equal
  /// picture.
  std::uint64_t prepare(World& world, int width, int height);
  /// The second half: clears the framebuffer and draws what prepare gathered.
  void draw();
  const RenderStats& stats() const { return stats_; }
  void setQuality(const RenderQuality& q) { quality_ = q; }
  /// The framebuffer's pixels as RGB, top row first.
  static std::vector<std::uint8_t> readPixels(int width, int height);

 private:
  struct Instance {
    float model[16];
    float normal[12];  // three columns; normal[3] carries the emissive flag
    float color[4];
    float sortKey;  // not sent: the order within a bucket
  };
  struct ShapeMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, instances = 0;
    int indexCount = 0;
    std::size_t capacity = 0;
  };
  /// Sends this frame's instances of one shape in one upload: its three buckets in a row.
  void upload(int shape);
  /// Draws `count` instances of the shape from the `first` of its upload on.
  void drawRange(int shape, std::size_t first, std::size_t count);

  unsigned meshProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
  ShapeMesh shapes_[kShapeCount];
  // Per shape: solid pieces with their back faces left out, solid pieces seen from both sides
  // (the plane, mirrored pieces), see-through ones. Kept from frame to frame for their room.
  std::vector<Instance> opaque_[kShapeCount], twoSided_[kShapeCount], translucent_[kShapeCount];
  std::vector<ShapePart> parts_;
  std::vector<Instance> upload_;
  // What prepare gathered for draw.
  int width_ = 1, height_ = 1;
  Mat4 viewProj_{1.0f};
  Vec3 camPosition_{0.0f}, camForward_{0.0f, 0.0f, -1.0f};
  RenderStats stats_;
  RenderQuality quality_;
};

}  // namespace quarry::frontend
