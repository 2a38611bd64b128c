// SPDX-License-Identifier: MIT
#include "frontend/renderer_gl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "frontend/gl.h"
#include "frontend/mesh_shapes.h"
#include "frontend/picture_digest.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

// [SECTION] Shaders

namespace {

// The shaders are written in what GLSL 3.30 core and GLSL ES 3.00 have in common; their
// version line (and ES's default precision) is the context's, put before each at compile time
// with SCREEN_LINEAR: noperspective where there is one; ES has none, and its perspective-
// correct interpolation is the same where every corner's w is 1 (the sky's triangle).

// Light is worked out per vertex: the faces are flat (a box's vertices share their face's
// normal), and the software rasterizer pays for every instruction per pixel. So is the fog's
// share, from the depth along the view: depth is affine over a face, so its interpolated value
// is exact at every pixel (the ground and the roads are wide faces whose corners lie far
// away), and each pixel only clamps and blends.
const char* kMeshVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iN0;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform vec2 uFog;
out vec4 vColor;
out float vFog;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal);
  // Seen from behind (an open shape's inside), a face is lit as its front.
  if (dot(n, uCamPos - w.xyz) < 0.0) n = -n;
  float diffuse = max(dot(n, uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = iColor.rgb * (0.42 + 0.16 * sky + 0.5 * diffuse);
  vColor = vec4(mix(lit, iColor.rgb, iN0.w), iColor.a);
  vFog = (dot(w.xyz - uCamPos, uCamForward) - uFog.x) / (uFog.y - uFog.x);
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFragment = R"(in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(vColor.rgb, uFogColor, clamp(vFog, 0.0, 1.0) * 0.9), vColor.a);
}
)";

// The sky's view rays are worked out at the three corners of its triangle: the two ends of a
// ray, as homogeneous points, vary linearly across the screen, so each pixel only divides,
// normalizes and blends (the software rasterizer pays for each instruction per pixel).
const char* kSkyVertex = R"(uniform mat4 uInvViewProj;
SCREEN_LINEAR out vec4 vNear;
SCREEN_LINEAR out vec4 vFar;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNear = uInvViewProj * vec4(p, -1.0, 1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

const char* kSkyFragment = R"(SCREEN_LINEAR in vec4 vNear;
SCREEN_LINEAR in vec4 vFar;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float t = clamp(dir.y * 2.2, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

unsigned compile(GLenum kind, const char* src, std::string& error) {
  const GLuint s = glCreateShader(kind);
  const std::string_view version = glslVersionLine();
  const std::string header = std::string(version) +
                             "\nprecision highp float;\n#define SCREEN_LINEAR" +
                             (version.ends_with(" es") ? "\n" : " noperspective\n");
  const char* parts[] = {header.c_str(), src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned link(const char* vs, const char* fs, std::string& error) {
  const unsigned v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const unsigned f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return 0;
  }
  return p;
}

Vec3 hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

const Vec3 kSkyTop = hex(0x8EC9F0), kSkyHorizon = hex(0xDDEFFA), kGround = hex(0xC8A26B);
constexpr float kGroundSize = 6000.0f;

}  // namespace

const char* glslVersionLine() {
  // WebGL2 names itself "OpenGL ES 3.0 (WebGL 2.0)"; a desktop context "3.3 (Core Profile) ...".
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool es = version && std::string_view(version).starts_with("OpenGL ES");
  return es ? "#version 300 es" : "#version 330 core";
}

// [SECTION] Camera

CameraView activeCameraView(World& world, float aspect) {
  Camera* best = nullptr;
  for (SceneObject* o : world.objectsInOrder()) {
    if (!o->activeInHierarchy() || o->isPendingDestroy()) continue;
    for (const auto& component : o->components())
      if (auto* c = dynamic_cast<Camera*>(component.get());
          c && c->enabled() && (!best || c->priority > best->priority))
        best = c;
  }
  CameraView v;
  if (!best) {
    v.position = {0.0f, 40.0f, -60.0f};
    v.view = glm::lookAt(v.position, Vec3{0.0f}, Vec3{0, 1, 0});
    v.projection = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 3000.0f);
    return v;
  }
  const Transform& t = best->transform();
  v.position = t.position();
  // Our cameras look along +z; OpenGL's eye looks along -z: turn half a circle about y.
  const Mat4 eye = glm::translate(Mat4{1.0f}, v.position) * glm::mat4_cast(t.rotation()) *
                   glm::rotate(Mat4{1.0f}, glm::radians(180.0f), Vec3{0, 1, 0});
  v.view = glm::inverse(eye);
  const float nearClip = std::max(0.01f, best->nearClip);
  v.projection = glm::perspective(glm::radians(std::clamp(best->fieldOfView, 1.0f, 170.0f)), aspect,
                                  nearClip, std::max(nearClip + 1.0f, best->farClip));
  v.fromScene = true;
  return v;
}

// [SECTION] Quality

RenderQuality RenderQuality::forPreset(settings::Quality preset) {
  switch (preset) {
    case settings::Quality::Low:
      return {600.0f, 0};
    case settings::Quality::Medium:
      return {1200.0f, 1};
    case settings::Quality::High:
      break;
  }
  return {};
}

// [SECTION] Renderer

RendererGl::~RendererGl() {
  if (!meshProgram_) return;  // never set up: there may be no GL context at all
  for (auto& m : shapes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    const GLuint bufs[3] = {m.vbo, m.ibo, m.instances};
    if (m.vao) glDeleteBuffers(3, bufs);
  }
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool RendererGl::init(std::string& error) {
  meshProgram_ = link(kMeshVertex, kMeshFragment, error);
  if (!meshProgram_) return false;
  skyProgram_ = link(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;
  glGenVertexArrays(1, &skyVao_);

  ShapeGeometry geometry[kShapeCount] = {makeBox(),  makeSphere(), makeCylinder(), ShapeGeometry{},
                                         makeCone(), makePlane(),  makeGem()};
  for (int s = 0; s < kShapeCount; ++s) {
    if (geometry[s].indices.empty()) continue;  // capsules are drawn from other shapes
    windOutwards(geometry[s]);
    ShapeMesh& m = shapes_[s];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(geometry[s].vertices.size() * sizeof(ShapeVertex)),
                 geometry[s].vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(geometry[s].indices.size() * sizeof(std::uint32_t)),
                 geometry[s].indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(geometry[s].indices.size());

    glGenBuffers(1, &m.instances);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Per instance: model matrix (4 columns), normal matrix (3 columns), colour.
    for (int i = 0; i < 8; ++i) {
      const GLuint loc = static_cast<GLuint>(2 + i);
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(
          loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(static_cast<std::size_t>(i) * 4 * sizeof(float)));
      glVertexAttribDivisor(loc, 1);
    }
  }
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR || (error = "OpenGL error while setting up", false);
}

void RendererGl::upload(int shape) {
  ShapeMesh& m = shapes_[shape];
  upload_.clear();
  for (const auto* bucket : {&opaque_[shape], &twoSided_[shape], &translucent_[shape]})
    upload_.insert(upload_.end(), bucket->begin(), bucket->end());
  if (upload_.empty() || !m.vao) return;
  glBindBuffer(GL_ARRAY_BUFFER, m.instances);
  const std::size_t bytes = upload_.size() * sizeof(Instance);
  if (bytes > m.capacity) {
    m.capacity = std::max(bytes, m.capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());
}

void RendererGl::drawRange(int shape, std::size_t first, std::size_t count) {
  ShapeMesh& m = shapes_[shape];
  if (count == 0 || !m.vao) return;
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.instances);
  // The per-instance attributes start at the range's first instance.
  for (int i = 0; i < 8; ++i)
    glVertexAttribPointer(static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(first * sizeof(Instance) +
                                                  static_cast<std::size_t>(i) * 4 * sizeof(float)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
}

std::uint64_t RendererGl::prepare(World& world, int width, int height) {
  stats_ = {};
  width = std::max(1, width);
  height = std::max(1, height);

  const CameraView cam =
      activeCameraView(world, static_cast<float>(width) / static_cast<float>(height));
  const Mat4 viewProj = cam.projection * cam.view;
  // The camera's forward direction in the world (the view's -z): fog and draw distance go
  // by the depth along it.
  const Vec3 forward = -glm::normalize(Vec3(glm::transpose(cam.view)[2]));

  // Collect the meshes into one bucket per shape and pass.
  for (int s = 0; s < kShapeCount; ++s) {
    opaque_[s].clear();
    twoSided_[s].clear();
    translucent_[s].clear();
  }
  const double pulse = 2.0 * 3.14159265358979 * 0.8 * toSeconds(world.unscaledTime());
  // The view frustum's six planes (normals inwards), to leave out what the camera cannot see.
  std::array<glm::vec4, 6> planes;
  {
    const glm::mat4 t = glm::transpose(viewProj);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& pl : planes) pl /= glm::length(glm::vec3(pl));
  }
  auto radiusOf = [](const Mat4& model) {
    // Every shape fits the unit cube: its bounding sphere under the model matrix.
    return 0.87f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                             glm::length(Vec3(model[2]))});
  };
  auto visible = [&](const Mat4& model) {
    const Vec3 centre(model[3]);
    const float radius = radiusOf(model);
    for (const auto& pl : planes)
      if (glm::dot(Vec3(pl), centre) + pl.w < -radius) return false;
    return glm::dot(centre - cam.position, forward) - radius <= quality_.drawDistance;
  };
  // Pieces smaller than about two and a half pixels on screen are left out too: the
  // software rasterizer pays for each of their triangles as for a big one.
  const float pixelAngle =
      2.5f * 2.0f * std::tan(0.5f * glm::radians(60.0f)) / static_cast<float>(height);
  auto add = [&](const ShapePart& p, const Color& c, bool emissive) {
    if (!visible(p.model) ||
        radiusOf(p.model) < pixelAngle * glm::distance(Vec3(p.model[3]), cam.position)) {
      ++stats_.culled;
      return;
    }
    Instance in{};
    std::copy_n(glm::value_ptr(p.model), 16, in.model);
    const glm::mat3 n = glm::inverseTranspose(glm::mat3(p.model));
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) in.normal[col * 4 + row] = n[col][row];
    in.normal[3] = emissive ? 1.0f : 0.0f;
    in.color[0] = c.r;
    in.color[1] = c.g;
    in.color[2] = c.b;
    in.color[3] = c.a;
    // Distance to the camera, pushed back by the piece's size: wide pieces go last.
    in.sortKey = glm::distance(Vec3(p.model[3]), cam.position) + radiusOf(p.model);
    // A closed shape shows only its front faces, unless a mirroring scale turned it inside out.
    const bool oneSided = closedShape(p.shape) && glm::determinant(glm::mat3(p.model)) > 0.0f;
    (c.a < 0.999f ? translucent_
     : oneSided   ? opaque_
                  : twoSided_)[static_cast<int>(p.shape)]
        .push_back(in);
    ++stats_.instances;
  };
  // The ground: a wide plane a little under y = 0, so that scene terrain sits on top.
  add({MeshRenderer::Shape::Plane,
       glm::scale(glm::translate(Mat4{1.0f}, Vec3{cam.position.x, -0.02f, cam.position.z}),
                  Vec3{kGroundSize, 1.0f, kGroundSize})},
      Color{kGround.r, kGround.g, kGround.b, 1.0f}, false);
  for (SceneObject* o : world.objectsInOrder()) {
    if (!o->activeInHierarchy() || o->isPendingDestroy()) continue;
    bool placed = false;
    Mat4 toWorld{1.0f};
    for (const auto& component : o->components()) {
      auto* m = dynamic_cast<MeshRenderer*>(component.get());
      // A shape number the renderer has no geometry for (a scene's typo) draws nothing.
      if (!m || !m->enabled() || static_cast<unsigned>(m->shape) >= kShapeCount) continue;
      if (m->detail > quality_.detail) {
        ++stats_.lessDetail;
        continue;
      }
      if (!placed) toWorld = o->transform().localToWorld();
      placed = true;
      parts_.clear();
      partsOf(*m, toWorld, parts_);
      Color c = m->color;
      // Zones (glowing and see-through) breathe softly on the real clock.
      if (m->emissive && c.a < 0.999f) c.a *= 0.8f + 0.2f * std::sin(static_cast<float>(pulse));
      for (const auto& p : parts_) add(p, c, m->emissive);
      ++stats_.meshes;
    }
  }
  // Nearest first, so that the depth test spares the software rasterizer the pixels that
  // nearer meshes already cover (the terrain and the other wide pieces last of all).
  auto nearestFirst = [](const Instance& a, const Instance& b) { return a.sortKey < b.sortKey; };
  for (int s = 0; s < kShapeCount; ++s) {
    std::sort(opaque_[s].begin(), opaque_[s].end(), nearestFirst);
    std::sort(twoSided_[s].begin(), twoSided_[s].end(), nearestFirst);
  }
  width_ = width;
  height_ = height;
  viewProj_ = viewProj;
  camPosition_ = cam.position;
  camForward_ = forward;

  // The draws that draw() will make: one per shape and non-empty pass, and the sky.
  stats_.drawCalls = 1;
  for (int s = 0; s < kShapeCount; ++s)
    if (shapes_[s].vao)
      stats_.drawCalls += !opaque_[s].empty() + !twoSided_[s].empty() + !translucent_[s].empty();

  PictureDigest d;
  d.add(&width_, sizeof width_).add(&height_, sizeof height_);
  d.add(glm::value_ptr(viewProj_), sizeof(float) * 16).add(glm::value_ptr(camPosition_), 12);
  d.add(&quality_.drawDistance, sizeof(float));
  for (int s = 0; s < kShapeCount; ++s)
    for (const auto* bucket : {&opaque_[s], &twoSided_[s], &translucent_[s]}) {
      const std::size_t n = bucket->size();
      d.add(&n, sizeof n).add(bucket->data(), n * sizeof(Instance));
    }
  return d.value();
}

void RendererGl::draw() {
  const Mat4& viewProj = viewProj_;
  glViewport(0, 0, width_, height_);
  glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(viewProj));
  const Vec3 light =
      glm::normalize(Vec3{0.4f, 1.0f, -0.45f});  // from behind a camera that follows along +z
  glUniform3fv(glGetUniformLocation(meshProgram_, "uLightDir"), 1, glm::value_ptr(light));
  glUniform3fv(glGetUniformLocation(meshProgram_, "uCamPos"), 1, glm::value_ptr(camPosition_));
  glUniform3fv(glGetUniformLocation(meshProgram_, "uCamForward"), 1, glm::value_ptr(camForward_));
  glUniform3fv(glGetUniformLocation(meshProgram_, "uFogColor"), 1, glm::value_ptr(kSkyHorizon));
  // The fog thickens towards the draw distance, so that nothing pops in out of clear air.
  const float fogEnd = quality_.drawDistance;
  glUniform2f(glGetUniformLocation(meshProgram_, "uFog"), std::min(250.0f, 0.5f * fogEnd), fogEnd);
  glDepthMask(GL_TRUE);
  for (int s = 0; s < kShapeCount; ++s) upload(s);
  // The back faces of closed shapes are left out: they lie behind the front ones, and the
  // software rasterizer would shade them before the front ones cover them.
  glEnable(GL_CULL_FACE);
  for (int s = 0; s < kShapeCount; ++s) drawRange(s, 0, opaque_[s].size());
  glDisable(GL_CULL_FACE);  // planes and mirrored pieces are seen from both sides
  for (int s = 0; s < kShapeCount; ++s) drawRange(s, opaque_[s].size(), twoSided_[s].size());
  // Sky: one triangle over the screen at the far plane, where nothing solid was drawn.
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInvViewProj"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(viewProj)));
  glUniform3fv(glGetUniformLocation(skyProgram_, "uTop"), 1, glm::value_ptr(kSkyTop));
  glUniform3fv(glGetUniformLocation(skyProgram_, "uHorizon"), 1, glm::value_ptr(kSkyHorizon));
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glUseProgram(meshProgram_);
  // Translucent zones after everything solid, blended, without writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int s = 0; s < kShapeCount; ++s)
    drawRange(s, opaque_[s].size() + twoSided_[s].size(), translucent_[s].size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

std::vector<std::uint8_t> RendererGl::readPixels(int width, int height) {
  // Read as RGBA, the one format OpenGL ES (WebGL2) always reads; the alpha is dropped.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgba(pixels * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<std::uint8_t> out(pixels * 3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = rgba.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
    std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
  }
  return out;
}

}  // namespace quarry::frontend
