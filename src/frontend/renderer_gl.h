// SPDX-License-Identifier: MIT
#pragma once
// The forward renderer (OpenGL 3.3 core, or ES 3.0 in the browser): a sky with its sun, a
// ground plane to the horizon, every active MeshRenderer at its object's world transform
// (models, or primitive shapes plain or with a material) and the particles, drawn from the
// active camera of highest priority. The quality preset decides the look: LOW keeps flat
// per-vertex light; MEDIUM and HIGH light in linear space (sun, sky and ground ambient, the
// models' baked occlusion) through a filmic tone curve, with the sun's shadow map fitted to
// where the camera looks, textures with mipmaps, haze matched to the sky, particles and
// FXAA. Shapes are drawn instanced: one draw call per shape, material and pass.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/mesh_shapes.h"
#include "frontend/models_gl.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace quarry {
class World;
class LogBuffer;
}  // namespace quarry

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
/// that distance), which scenery detail is drawn, and the look's costly parts.
struct RenderQuality {
  float drawDistance =
      2200.0f;                ///< metres along the view from the camera to a mesh's bounding sphere
  int detail = 2;             ///< MeshRenderers of a higher `detail` are left out
  bool filmic = true;         ///< linear light, tone curve, sun in the sky; false: the flat look
  int shadowMapSize = 2048;   ///< texels a side of the sun's shadow map; 0 no shadows
  float shadowReach = 45.0f;  ///< m: half the side of the ground the shadow map covers
  bool softShadows = true;    ///< four filtered taps a pixel instead of one
  bool textures = true;       ///< models' and materials' textures (else their colours)
  float anisotropy = 8.0f;    ///< texture filtering (1 none)
  bool antialias = true;      ///< FXAA over the 3D picture
  bool normalMaps = true;     ///< light per pixel by the normal maps of models and materials
  bool ambientOcclusion = true;  ///< screen-space occlusion in the antialiasing pass (HIGH)
  float particles = 1.0f;        ///< share of each emitter's particles drawn (0 none)
  static RenderQuality forPreset(settings::Quality preset);
};

struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;      ///< MeshRenderers drawn
  int instances = 0;   ///< unit shapes drawn (a capsule is three)
  int culled = 0;      ///< unit shapes left out: outside the view or beyond the draw distance
  int lessDetail = 0;  ///< MeshRenderers left out by the quality preset's detail
  int primitives = 0;  ///< model primitives drawn
  int casters = 0;     ///< shapes and primitives drawn into the shadow map
  int particles = 0;   ///< particles drawn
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
  /// Where models, textures and the materials table are read from (first use), and where a
  /// file that cannot be read is reported.
  void setAssets(const std::string& root, LogBuffer* log);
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
  /// Takes effect at the next draw (the shaders of the new look are made then).
  void setQuality(const RenderQuality& q) { quality_ = q; }
  /// Compiles every program the preset's look uses; false with the compiler's message.
  bool compilePrograms(const RenderQuality& q, std::string& error);
  /// The texture of `file` as uploaded (its mip levels), for checks.
  GpuTexture texture(const std::string& file) { return textures_.get(file, true); }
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
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  /// Solid pieces with their back faces left out, solid pieces seen from both sides (the
  /// plane, mirrored pieces), see-through ones, and those casting into the shadow map.
  enum Pass { kOpaque, kTwoSided, kTranslucent, kCaster, kPassCount };
  /// One draw call's instances: a shape in a pass with a material (-1 none).
  struct Bucket {
    int shape = 0, pass = 0, material = -1;
    std::vector<Instance> instances;
    std::size_t first = 0;  ///< where its instances start in this frame's upload
  };
  struct ModelDraw {
    const GpuPrimitive* primitive;
    const GpuMaterial* material;  ///< nullptr: the default
    Mat4 model;
    Color tint;
    float sortKey;
    bool caster;   ///< drawn into the shadow map too
    bool visible;  ///< seen by the camera
  };
  struct ParticleRun {
    unsigned texture = 0;  ///< 0: the soft spot
    bool additive = false;
    std::size_t first = 0, count = 0;
    float depth = 0.0f;  ///< of the emitter, for drawing the far ones first
  };
  /// The programs of one look (a preset's), made when it is first drawn.
  struct Programs {
    unsigned flat = 0, textured = 0, box = 0, world = 0;  ///< meshes: colour / uv / box / world
    unsigned terrain = 0, water = 0;  ///< layers blended by weight; drifting ripples
    unsigned texturedBumps = 0, boxBumps = 0, worldBumps = 0;  ///< with normal maps (HIGH)
    unsigned depth = 0, sky = 0, particles = 0, fxaa = 0;
    bool failed = false;  ///< one would not compile (logged): no more tries
  };
  Bucket& bucket(int shape, int pass, int material);
  void drawBucket(const Bucket& b, unsigned program);
  /// Model primitives of one kind: plain, a terrain's layers, or normal-mapped.
  enum ModelKind { kPlain, kLayered, kBumpy };
  void drawModels(bool casters, bool blended, int kind, unsigned program);
  void useMeshProgram(unsigned program);
  void drawShadowMap();
  void ensureTargets();
  void releasePrograms(Programs& p);
  /// The program `which` of the current look, linked at its first use.
  unsigned program(unsigned Programs::*which);
  static unsigned linkProgram(const RenderQuality& q, unsigned Programs::*which,
                              std::string& error);

  Programs programs_;
  RenderQuality programsFor_;
  unsigned instanceBuffer_ = 0, particleBuffer_ = 0, particleVao_ = 0, skyVao_ = 0;
  std::size_t instanceCapacity_ = 0, particleCapacity_ = 0;
  ShapeMesh shapes_[kShapeCount];
  std::vector<Bucket> buckets_;
  std::vector<ShapePart> parts_;
  std::vector<Instance> upload_;
  std::vector<ModelDraw> models_;
  std::vector<float> particleData_;  ///< per particle: position and size, colour
  std::vector<ParticleRun> particleRuns_;
  std::vector<ParticleEmitter::Particle> scratch_;
  std::vector<std::string> materialNames_;  ///< bucket material index -> name
  std::vector<const MaterialCache::Surface*> surfaces_;
  LogBuffer* log_ = nullptr;
  TextureCache textures_;
  ModelCache modelCache_;
  MaterialCache materials_;
  // Shadow map and the 3D picture's target (for FXAA).
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int targetW_ = 0, targetH_ = 0;
  // What prepare gathered for draw.
  int width_ = 1, height_ = 1;
  Mat4 viewProj_{1.0f}, shadowViewProj_{1.0f}, projection_{1.0f};
  Vec3 camPosition_{0.0f}, camForward_{0.0f, 0.0f, -1.0f}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
  bool shadows_ = false;
  float seconds_ = 0.0f;  ///< the real clock, for the water's drift
  RenderStats stats_;
  RenderQuality quality_;
};

}  // namespace quarry::frontend
