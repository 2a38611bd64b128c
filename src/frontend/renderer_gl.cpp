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
#include "runtime/core/cameras.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

// [SECTION] Shaders

namespace {

// The shaders are written in what GLSL 3.30 core and GLSL ES 3.00 have in common; their
// version line (and ES's default precision) is the context's, put before each at compile time
// with SCREEN_LINEAR: noperspective where there is one; ES has none, and its perspective-
// correct interpolation is the same where every corner's w is 1 (the sky's triangle). Each
// look's variant is chosen by defines: FILMIC (linear light and the tone curve), SHADOWS,
// SOFT (four shadow taps), TEXMODE (0 colour only, 1 the model's uv, 2 a box projection at
// the material's size, 3 a world projection, 4 a terrain's layers blended by its vertices'
// weights, each from above at its own size), RIPPLES (water: the texture twice, drifting).

// Light is worked out per vertex: the faces are flat (a box's vertices share their face's
// normal), and the software rasterizer pays for every instruction per pixel. Only the sun's
// shadow, the texture and the tone curve are per pixel. So is the fog's share, from the depth
// along the view: depth is affine over a face, so its interpolated value is exact at every
// pixel (the ground and the roads are wide faces whose corners lie far away).
const char* kMeshVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iN0;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec2 aUV;
layout(location = 11) in vec4 aColor;
layout(location = 13) in vec4 aLayers;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform vec2 uFog;
out vec4 vColor;
out float vFog;
#ifdef FILMIC
uniform vec3 uSun;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform vec3 uHaze;
uniform vec3 uSunHaze;
out vec3 vDirect;
out vec3 vHaze;
#endif
#ifdef SHADOWS
uniform mat4 uShadow;
out vec3 vShadow;
#endif
#if TEXMODE > 0
uniform float uTile;
out vec2 vUV;
#endif
#if TEXMODE == 4
out vec4 vLayers;
#endif
#ifdef NORMALMAP
layout(location = 12) in vec4 aTangent;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBitangent;
out vec3 vAlbedo;
out float vOcclusion;
#endif
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal);
  // Seen from behind (an open shape's inside), a face is lit as its front.
  if (dot(n, uCamPos - w.xyz) < 0.0) n = -n;
  float diffuse = max(dot(n, uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec4 base = iColor * aColor;
  float depth = dot(w.xyz - uCamPos, uCamForward);
  vFog = (depth - uFog.x) / (uFog.y - uFog.x);
#ifdef FILMIC
  // Base colours are sRGB: squared, near enough to linear. The baked occlusion (the
  // model's vertex colour) darkens the ambient more than the sun.
  vec3 albedo = iColor.rgb * iColor.rgb * aColor.rgb * aColor.rgb;
  float occlusion = aColor.a;
  vec3 ambient = mix(uGroundLight, uSkyLight, sky) * occlusion;
  vec3 lit = albedo * ambient;
  vDirect = albedo * uSun * diffuse;
  // Emissive pieces (zones, glow) keep their colour, tone curve or not.
  vColor = vec4(mix(lit, iColor.rgb * iColor.rgb * 0.8, iN0.w), base.a);
  vDirect *= 1.0 - iN0.w;
  vec3 view = normalize(w.xyz - uCamPos);
  vHaze = mix(uHaze, uSunHaze, pow(max(dot(view, uLightDir), 0.0), 6.0));
#else
  vec3 lit = base.rgb * (0.42 + 0.16 * sky + 0.5 * diffuse);
  vColor = vec4(mix(lit, base.rgb, iN0.w), base.a);
#endif
#ifdef SHADOWS
  // Pushed off the surface along its normal, so a face does not shadow itself.
  vShadow = (uShadow * vec4(w.xyz + n * 0.06, 1.0)).xyz;
#endif
#if TEXMODE == 1
  vUV = aUV;
#elif TEXMODE == 2
  // The shape's own metres, from the side its face looks to.
  vec3 s = vec3(length(iModel[0].xyz), length(iModel[1].xyz), length(iModel[2].xyz));
  vec3 p = aPos * s;
  vec3 a = abs(aNormal);
  vUV = (a.x > a.y && a.x > a.z ? p.zy : (a.y > a.z ? p.xz : p.xy)) * uTile;
#elif TEXMODE == 3
  vec3 a = abs(n);
  vUV = (a.x > a.y && a.x > a.z ? w.zy : (a.y > a.z ? w.xz : w.xy)) * uTile;
#elif TEXMODE == 4
  vUV = w.xz;
  vLayers = aLayers / max(dot(aLayers, vec4(1.0)), 0.001);
#endif
#ifdef NORMALMAP
  // The surface's frame for its normal map: the model's tangents, or the axes along which
  // a projection lays its picture on.
  vNormal = n;
#if TEXMODE == 1
  vTangent = normalize(mat3(iModel) * aTangent.xyz);
  vBitangent = cross(n, vTangent) * aTangent.w;
#else
#if TEXMODE == 2
  vec3 f = abs(aNormal);
  mat3 axes = mat3(iModel);
#else
  vec3 f = abs(n);
  mat3 axes = mat3(1.0);
#endif
  bool fx = f.x > f.y && f.x > f.z, fy = !fx && f.y > f.z;
  vTangent = normalize(axes * (fx ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0)));
  vBitangent = normalize(axes * (fy ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0)));
#endif
  vAlbedo = albedo;
  vOcclusion = occlusion;
#endif
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFragment = R"(in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
#ifdef FILMIC
in vec3 vDirect;
in vec3 vHaze;
#endif
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
in vec3 vShadow;
float sunLight() {
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef SOFT
  float t = 0.75 * uShadowTexel;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(t, -t), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-t, t), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(t, t), p.z));
  return 0.25 * s;
#else
  return texture(uShadowMap, p);
#endif
}
#endif
#if TEXMODE > 0
uniform sampler2D uBase;
in vec2 vUV;
#endif
#if TEXMODE == 4
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerTile;
uniform vec3 uLayerColor[4];
in vec4 vLayers;
#endif
#ifdef RIPPLES
uniform vec2 uDrift;
#endif
#ifdef NORMALMAP
uniform sampler2D uNormalMap;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBitangent;
in vec3 vAlbedo;
in float vOcclusion;
#endif
// A filmic curve with the display's gamma in it (no pow per pixel).
vec3 filmic(vec3 x) {
  x = max(vec3(0.0), x - 0.004);
  return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
void main() {
  float fog = clamp(vFog, 0.0, 1.0) * 0.9;
#ifdef FILMIC
#ifdef NORMALMAP
  // Light per pixel, by the normal map's normal.
  vec3 tn = texture(uNormalMap, vUV).xyz * 2.0 - 1.0;
  vec3 n = normalize(vTangent * tn.x + vBitangent * tn.y + vNormal * tn.z);
  vec3 lit = vAlbedo * mix(uGroundLight, uSkyLight, 0.5 + 0.5 * n.y) * vOcclusion;
  vec3 direct = vAlbedo * uSun * max(dot(n, uLightDir), 0.0);
#else
  vec3 lit = vColor.rgb;
  vec3 direct = vDirect;
#endif
#ifdef SHADOWS
  lit += direct * sunLight();
#else
  lit += direct;
#endif
#if TEXMODE == 4
  lit *= texture(uBase, vUV * uLayerTile.x).rgb * uLayerColor[0] * vLayers.x +
         texture(uLayer1, vUV * uLayerTile.y).rgb * uLayerColor[1] * vLayers.y +
         texture(uLayer2, vUV * uLayerTile.z).rgb * uLayerColor[2] * vLayers.z +
         texture(uLayer3, vUV * uLayerTile.w).rgb * uLayerColor[3] * vLayers.w;
#elif defined(RIPPLES)
  // Two copies of the water's picture drifting across each other: moving ripples.
  lit *= 0.5 * (texture(uBase, vUV + uDrift).rgb + texture(uBase, vUV * 1.37 - uDrift.yx).rgb);
#elif TEXMODE > 0
  lit *= texture(uBase, vUV).rgb;
#endif
  fragColor = vec4(filmic(mix(lit, vHaze, fog)), vColor.a);
#else
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a);
#endif
}
)";

// Depth only, from the sun: shapes (instanced) and model primitives alike.
const char* kDepthVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
}
)";

const char* kDepthFragment = R"(out vec4 fragColor;
void main() {
  fragColor = vec4(1.0);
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
#ifdef FILMIC
uniform vec3 uSunDir;
uniform vec3 uSunHaze;
vec3 filmic(vec3 x) {
  x = max(vec3(0.0), x - 0.004);
  return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
#endif
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float t = clamp(dir.y * 2.2, 0.0, 1.0);
#ifdef FILMIC
  // Linear light: the horizon's haze (warmer towards the sun), the zenith's blue, the sun's
  // disc and its glow; the same haze the ground fades into.
  float toSun = max(dot(dir, uSunDir), 0.0);
  vec3 c = mix(mix(uHorizon, uSunHaze, pow(toSun, 6.0)), uTop, sqrt(t));
  c += vec3(1.0, 0.9, 0.7) * (pow(toSun, 400.0) * 6.0 + pow(toSun, 24.0) * 0.35);
  fragColor = vec4(filmic(c), 1.0);
#else
  fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
#endif
}
)";

// Particles: camera-facing squares, a soft round spot or a picture, faded by their colour.
const char* kParticleVertex = R"(layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 c = vec2((gl_VertexID == 1 || gl_VertexID == 3) ? 1.0 : -1.0,
                (gl_VertexID >= 2) ? 1.0 : -1.0);
  vCorner = c;
  vColor = iColor;
  vec3 p = iPosSize.xyz + (uRight * c.x + uUp * c.y) * (0.5 * iPosSize.w);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(in vec2 vCorner;
in vec4 vColor;
uniform sampler2D uPicture;
uniform float uPictured;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float spot = 1.0 - smoothstep(0.2, 1.0, r);
  vec4 p = texture(uPicture, vCorner * 0.5 + 0.5);
  vec4 c = mix(vec4(1.0, 1.0, 1.0, spot), p, uPictured);
  fragColor = vec4(vColor.rgb * c.rgb, vColor.a * c.a);
}
)";

// FXAA: edges found by the luma of the four diagonal neighbours, blurred along them.
const char* kFxaaVertex = R"(out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUV = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// With AO (HIGH) the same pass darkens creases and contact: each pixel's distance against
// four pairs around it, a third of a metre away in the world, from the picture's depth.
const char* kFxaaFragment = R"(in vec2 vUV;
uniform sampler2D uPicture;
uniform vec2 uTexel;
out vec4 fragColor;
#ifdef AO
uniform sampler2D uDepth;
uniform vec2 uDepthToDistance;
uniform float uFocal;
float distanceAt(vec2 uv) {
  return uDepthToDistance.x / (texture(uDepth, uv).r * 2.0 - 1.0 + uDepthToDistance.y);
}
float occlusion() {
  float d = texture(uDepth, vUV).r;
  if (d >= 1.0) return 1.0;
  float z = uDepthToDistance.x / (d * 2.0 - 1.0 + uDepthToDistance.y);
  vec2 r = uTexel * clamp(0.3 * uFocal / z, 1.5, 24.0);
  // The ring turned from pixel to pixel, so that no copy of an edge shows.
  float turn = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  float hidden = 0.0;
  for (int k = 0; k < 4; ++k) {
    float a = (float(k) + turn) * 0.785398;
    vec2 o = vec2(cos(a), sin(a)) * r;
    // A pair reaching past the picture's edge says nothing (its depth is the edge's).
    vec2 far = abs(vUV - 0.5) + abs(o);
    if (far.x > 0.5 || far.y > 0.5) continue;
    float za = distanceAt(vUV + o);
    float zb = distanceAt(vUV - o);
    // Across a plane the reciprocal of the distance is linear on screen: in a crease the
    // pixel lies behind the midpoint of two samples on either side (metres behind it).
    float crease = (0.5 * (1.0 / za + 1.0 / zb) - 1.0 / z) * z * z;
    float apart = max(abs(za - z), abs(zb - z));
    hidden += clamp(crease * 4.0, 0.0, 1.0) * (1.0 - smoothstep(0.4, 1.2, apart));
  }
  return 1.0 - 0.4 * hidden * 0.25;
}
#else
float occlusion() { return 1.0; }
#endif
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 antialiased() {
  // The pixel and its diagonal neighbours fetched whole (no filtering to pay for).
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uPicture, 0) - 1;
  vec3 m = texelFetch(uPicture, at, 0).rgb;
  float nw = luma(texelFetch(uPicture, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float ne = luma(texelFetch(uPicture, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float sw = luma(texelFetch(uPicture, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float se = luma(texelFetch(uPicture, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.04, hi * 0.12)) return m;
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
  vec3 a = 0.5 * (texture(uPicture, vUV - dir * (1.0 / 6.0)).rgb +
                  texture(uPicture, vUV + dir * (1.0 / 6.0)).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uPicture, vUV - dir * 0.5).rgb +
                             texture(uPicture, vUV + dir * 0.5).rgb);
  float lb = luma(b);
  return (lb < lo || lb > hi) ? a : b;
}
void main() {
  fragColor = vec4(antialiased() * occlusion(), 1.0);
}
)";

unsigned compile(GLenum kind, const char* src, const std::string& defines, std::string& error) {
  const GLuint s = glCreateShader(kind);
  const std::string_view version = glslVersionLine();
  const bool es = version.ends_with(" es");
  const std::string header = std::string(version) + "\nprecision highp float;\n" +
                             (es ? "precision highp sampler2DShadow;\n" : "") +
                             "#define SCREEN_LINEAR" + (es ? "\n" : " noperspective\n") + defines;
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

unsigned link(const char* vs, const char* fs, const std::string& defines, std::string& error) {
  const unsigned v = compile(GL_VERTEX_SHADER, vs, defines, error);
  if (!v) return 0;
  const unsigned f = compile(GL_FRAGMENT_SHADER, fs, defines, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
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
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

Vec3 hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

const Vec3 kSkyTop = hex(0x8EC9F0), kSkyHorizon = hex(0xDDEFFA), kGround = hex(0xC8A26B);
constexpr float kGroundSize = 6000.0f;
// The sun: from behind a camera that follows along +z, high enough for short, readable
// shadows beside the machines.
const Vec3 kSunDir = glm::normalize(Vec3{0.45f, 0.9f, -0.55f});
// Linear light of the filmic look: the sun, the sky's and the ground's ambient, the haze.
const Vec3 kSunLight{1.55f, 1.45f, 1.25f}, kSkyLight{0.5f, 0.6f, 0.78f},
    kGroundLight{0.34f, 0.29f, 0.24f};
const Vec3 kHazeLinear{0.62f, 0.76f, 0.9f}, kSunHazeLinear{0.95f, 0.88f, 0.74f},
    kTopLinear{0.18f, 0.42f, 0.8f};

}  // namespace

const char* glslVersionLine() {
  // WebGL2 names itself "OpenGL ES 3.0 (WebGL 2.0)"; a desktop context "3.3 (Core Profile) ...".
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool es = version && std::string_view(version).starts_with("OpenGL ES");
  return es ? "#version 300 es" : "#version 330 core";
}

// [SECTION] Camera

CameraView activeCameraView(World& world, float aspect) {
  const Camera* best = activeCamera(world);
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
  RenderQuality q;
  switch (preset) {
    case settings::Quality::Low:
      // The flat look of old, at its cost: per-vertex light, colours, nothing per pixel.
      q.drawDistance = 600.0f;
      q.detail = 0;
      q.filmic = false;
      q.shadowMapSize = 0;
      q.softShadows = false;
      q.textures = false;
      q.anisotropy = 1.0f;
      q.antialias = false;
      q.normalMaps = false;
      q.ambientOcclusion = false;
      q.particles = 0.0f;
      return q;
    case settings::Quality::Medium:
      q.drawDistance = 1200.0f;
      q.detail = 1;
      q.shadowMapSize = 1024;
      q.shadowReach = 30.0f;
      q.softShadows = false;
      q.anisotropy = 4.0f;
      q.particles = 0.5f;
      q.normalMaps = false;
      q.ambientOcclusion = false;

      return q;
    case settings::Quality::High:
      break;
  }
  return q;
}

// [SECTION] Renderer

namespace {
/// The programs' keys: what changes a shader.
bool sameLook(const RenderQuality& a, const RenderQuality& b) {
  return a.filmic == b.filmic && (a.shadowMapSize > 0) == (b.shadowMapSize > 0) &&
         a.softShadows == b.softShadows && a.normalMaps == b.normalMaps &&
         a.ambientOcclusion == b.ambientOcclusion;
}
}  // namespace

void RendererGl::releasePrograms(Programs& p) {
  for (unsigned prog : {p.flat, p.textured, p.box, p.world, p.terrain, p.water, p.texturedBumps,
                        p.boxBumps, p.worldBumps, p.depth, p.sky, p.particles, p.fxaa})
    if (prog) glDeleteProgram(prog);
  p = Programs{};
}

RendererGl::~RendererGl() {
  if (!skyVao_) return;  // never set up: there may be no GL context at all
  for (auto& m : shapes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    const GLuint bufs[2] = {m.vbo, m.ibo};
    if (m.vao) glDeleteBuffers(2, bufs);
  }
  const GLuint bufs[2] = {instanceBuffer_, particleBuffer_};
  glDeleteBuffers(2, bufs);
  glDeleteVertexArrays(1, &skyVao_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  releasePrograms(programs_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteTextures(1, &sceneDepth_);
}

unsigned RendererGl::linkProgram(const RenderQuality& q, unsigned Programs::*which,
                                 std::string& error) {
  std::string look = q.filmic ? "#define FILMIC\n" : "";
  if (q.shadowMapSize > 0) look += "#define SHADOWS\n";
  if (q.shadowMapSize > 0 && q.softShadows) look += "#define SOFT\n";
  auto mesh = [&](int texmode, const char* more = "") {
    return link(kMeshVertex, kMeshFragment,
                look + more + "#define TEXMODE " + std::to_string(texmode) + "\n", error);
  };
  using P = Programs;
  if (which == &P::flat) return mesh(0);
  if (which == &P::textured) return mesh(1);
  if (which == &P::box) return mesh(2);
  if (which == &P::world) return mesh(3);
  if (which == &P::terrain) return mesh(4);
  if (which == &P::water) return mesh(3, "#define RIPPLES\n");
  if (which == &P::texturedBumps) return mesh(1, "#define NORMALMAP\n");
  if (which == &P::boxBumps) return mesh(2, "#define NORMALMAP\n");
  if (which == &P::worldBumps) return mesh(3, "#define NORMALMAP\n");
  if (which == &P::depth) return link(kDepthVertex, kDepthFragment, "", error);
  if (which == &P::sky) return link(kSkyVertex, kSkyFragment, look, error);
  if (which == &P::particles) return link(kParticleVertex, kParticleFragment, "", error);
  return link(kFxaaVertex, kFxaaFragment, q.ambientOcclusion ? "#define AO\n" : "", error);
}

unsigned RendererGl::program(unsigned Programs::*which) {
  unsigned& id = programs_.*which;
  if (!id && !programs_.failed) {
    std::string error;
    id = linkProgram(programsFor_, which, error);
    if (!id) {
      programs_.failed = true;  // reported once; what it would draw is left out
      if (log_) log_->add(LogBuffer::Level::Error, error);
    }
  }
  return id;
}

bool RendererGl::compilePrograms(const RenderQuality& q, std::string& error) {
  using P = Programs;
  std::vector<unsigned P::*> all = {&P::flat,  &P::textured, &P::box, &P::world,     &P::terrain,
                                    &P::water, &P::depth,    &P::sky, &P::particles, &P::fxaa};
  if (q.filmic && q.normalMaps)
    all.insert(all.end(), {&P::texturedBumps, &P::boxBumps, &P::worldBumps});
  Programs p;
  for (auto which : all)
    if (!(p.*which = linkProgram(q, which, error))) {
      releasePrograms(p);
      return false;
    }
  releasePrograms(programs_);
  programs_ = p;
  programsFor_ = q;
  return true;
}

bool RendererGl::init(std::string& error) {
  // The plain programs now (a context that cannot make them fails here); the others when a
  // frame first draws what needs them.
  programsFor_ = quality_;
  if (!(programs_.flat = linkProgram(quality_, &Programs::flat, error)) ||
      !(programs_.sky = linkProgram(quality_, &Programs::sky, error)))
    return false;
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &particleBuffer_);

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
    // Per instance: model matrix (4 columns), normal matrix (3 columns), colour; pointed at
    // each draw's range of the shared instance buffer when it is drawn.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int i = 0; i < 8; ++i) {
      const GLuint loc = static_cast<GLuint>(2 + i);
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
  }
  // Particles: a position and size, a colour a particle; four corners made by the shader.
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  for (GLuint loc : {0u, 1u}) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR || (error = "OpenGL error while setting up", false);
}

void RendererGl::setAssets(const std::string& root, LogBuffer* log) {
  log_ = log;
  textures_.open(root, log);
  modelCache_.open(root, log, &textures_);
  materials_.open(root, log, &textures_);
}

RendererGl::Bucket& RendererGl::bucket(int shape, int pass, int material) {
  for (auto& b : buckets_)
    if (b.shape == shape && b.pass == pass && b.material == material) return b;
  buckets_.push_back({shape, pass, material, {}, 0});
  return buckets_.back();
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
  const Vec3 right = glm::normalize(Vec3(glm::transpose(cam.view)[0]));
  const Vec3 up = glm::normalize(Vec3(glm::transpose(cam.view)[1]));

  for (auto& b : buckets_) b.instances.clear();
  models_.clear();
  particleData_.clear();
  particleRuns_.clear();
  const double pulse = 2.0 * 3.14159265358979 * 0.8 * toSeconds(world.unscaledTime());
  seconds_ = static_cast<float>(std::fmod(toSeconds(world.unscaledTime()), 10000.0));
  // The view frustum's six planes (normals inwards), to leave out what the camera cannot see.
  std::array<glm::vec4, 6> planes;
  {
    const glm::mat4 t = glm::transpose(viewProj);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& pl : planes) pl /= glm::length(glm::vec3(pl));
  }
  // The sun's shadow map covers a square of ground around where the camera looks, snapped to
  // whole texels so that shadow edges stand still while the camera glides.
  shadows_ = quality_.shadowMapSize > 0;
  const float reach = quality_.shadowReach;
  Mat4 lightView{1.0f};
  if (shadows_) {
    Vec3 flat{forward.x, 0.0f, forward.z};
    flat = glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec3{0, 0, 1};
    Vec3 focus = Vec3{cam.position.x, 0.0f, cam.position.z} + flat * (0.55f * reach);
    lightView = glm::lookAt(Vec3{0.0f} + kSunDir * 200.0f, Vec3{0.0f}, Vec3{0, 1, 0});
    const float texel = 2.0f * reach / static_cast<float>(quality_.shadowMapSize);
    Vec3 f = Vec3(lightView * glm::vec4(focus, 1.0f));
    f.x = std::round(f.x / texel) * texel;
    f.y = std::round(f.y / texel) * texel;
    const Mat4 proj = glm::ortho(f.x - reach, f.x + reach, f.y - reach, f.y + reach, -f.z - 250.0f,
                                 -f.z + 250.0f);
    shadowViewProj_ = proj * lightView;
  }
  auto radiusOf = [](const Mat4& model) {
    // Every shape fits the unit cube: its bounding sphere under the model matrix.
    return 0.87f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                             glm::length(Vec3(model[2]))});
  };
  auto seen = [&](const Vec3& centre, float radius) {
    for (const auto& pl : planes)
      if (glm::dot(Vec3(pl), centre) + pl.w < -radius) return false;
    return glm::dot(centre - cam.position, forward) - radius <= quality_.drawDistance;
  };
  // Within the shadow map's square (from the sun): it may cast into the picture.
  auto castsHere = [&](const Vec3& centre, float radius) {
    if (!shadows_) return false;
    const glm::vec4 c = shadowViewProj_ * glm::vec4(centre, 1.0f);
    const float r = radius / reach;
    return std::fabs(c.x) < 1.0f + r && std::fabs(c.y) < 1.0f + r;
  };
  // Pieces smaller than about two and a half pixels on screen are left out too: the
  // software rasterizer pays for each of their triangles as for a big one.
  const float pixelAngle =
      2.5f * 2.0f * std::tan(0.5f * glm::radians(60.0f)) / static_cast<float>(height);
  auto add = [&](const ShapePart& p, const Color& c, bool emissive, int material, bool caster) {
    const Vec3 centre(p.model[3]);
    const float radius = radiusOf(p.model);
    const bool tiny = radius < pixelAngle * glm::distance(centre, cam.position);
    const bool visible = !tiny && seen(centre, radius);
    // Zones and see-through pieces cast nothing; nor do wide flat pieces (the ground's).
    const bool casts = caster && !emissive && c.a >= 0.999f && castsHere(centre, radius) &&
                       !(glm::length(Vec3(p.model[1])) < 0.3f && radius > 8.0f);
    if (!visible) ++stats_.culled;
    if (!visible && !casts) return;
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
    in.sortKey = glm::distance(centre, cam.position) + radius;
    const int shape = static_cast<int>(p.shape);
    if (casts) {
      bucket(shape, kCaster, -1).instances.push_back(in);
      ++stats_.casters;
    }
    if (!visible) return;
    // A closed shape shows only its front faces, unless a mirroring scale turned it inside out.
    const bool oneSided = closedShape(p.shape) && glm::determinant(glm::mat3(p.model)) > 0.0f;
    const int pass = c.a < 0.999f ? kTranslucent : oneSided ? kOpaque : kTwoSided;
    bucket(shape, pass, material).instances.push_back(in);
    ++stats_.instances;
  };
  auto materialIndex = [&](const std::string& name) {
    if (name.empty() || !quality_.textures) return -1;
    for (std::size_t k = 0; k < materialNames_.size(); ++k)
      if (materialNames_[k] == name) return surfaces_[k] ? static_cast<int>(k) : -1;
    materialNames_.push_back(name);
    surfaces_.push_back(materials_.get(name));
    return surfaces_.back() ? static_cast<int>(surfaces_.size() - 1) : -1;
  };
  // A model's nodes: from `node` down, the first with the object's transform in place of its own.
  std::vector<std::pair<int, Mat4>> stack;
  auto addModel = [&](const GpuModel& model, const MeshRenderer& m, const Mat4& toWorld) {
    const Mat4 at = glm::translate(toWorld, m.offset);
    stack.clear();
    if (!m.node.empty()) {
      const int n = model.findNode(m.node);
      if (n < 0) return;
      stack.emplace_back(n, at);
    } else {
      for (int r : model.roots)
        stack.emplace_back(r, at * model.nodes[static_cast<std::size_t>(r)].local);
    }
    while (!stack.empty()) {
      const auto [n, matrix] = stack.back();
      stack.pop_back();
      const scene_io::ModelNode& node = model.nodes[static_cast<std::size_t>(n)];
      for (int c : node.children)
        stack.emplace_back(c, matrix * model.nodes[static_cast<std::size_t>(c)].local);
      if (node.mesh < 0) continue;
      const float scale = std::max({glm::length(Vec3(matrix[0])), glm::length(Vec3(matrix[1])),
                                    glm::length(Vec3(matrix[2]))});
      for (const GpuPrimitive& p : model.meshes[static_cast<std::size_t>(node.mesh)]) {
        const Vec3 centre(matrix * glm::vec4(p.centre, 1.0f));
        const float radius = p.radius * scale;
        const bool tiny = radius < pixelAngle * glm::distance(centre, cam.position);
        const bool visible = !tiny && seen(centre, radius);
        const GpuMaterial* mat =
            p.material >= 0 ? &model.materials[static_cast<std::size_t>(p.material)] : nullptr;
        const bool blend = (mat && mat->blend) || m.color.a < 0.999f;
        const bool casts = !blend && !m.emissive && castsHere(centre, radius);
        if (!visible) ++stats_.culled;
        if (!visible && !casts) continue;
        models_.push_back(
            {&p, mat, matrix, m.color, glm::distance(centre, cam.position), casts, visible});
        stats_.primitives += visible;
        stats_.casters += casts;
      }
    }
  };
  // The ground: a wide plane a little under y = 0, so that scene terrain sits on top.
  add({MeshRenderer::Shape::Plane,
       glm::scale(glm::translate(Mat4{1.0f}, Vec3{cam.position.x, -0.02f, cam.position.z}),
                  Vec3{kGroundSize, 1.0f, kGroundSize})},
      Color{kGround.r, kGround.g, kGround.b, 1.0f}, false, -1, false);
  const float share = quality_.particles;
  for (SceneObject* o : world.objectsInOrder()) {
    if (!o->activeInHierarchy() || o->isPendingDestroy()) continue;
    bool placed = false;
    Mat4 toWorld{1.0f};
    for (const auto& component : o->components()) {
      if (auto* e = componentCast<ParticleEmitter>(component.get())) {
        if (!e->enabled() || share <= 0.0f || e->aliveCount() == 0) continue;
        e->particles(scratch_);
        ParticleRun run;
        run.additive = e->additive;
        if (!e->texture.empty() && quality_.textures)
          run.texture = textures_.get(e->texture, true).id;
        run.first = particleData_.size() / 8;
        // A share of them, each a little larger, so that the cloud keeps its body.
        const std::size_t step =
            share >= 1.0f ? 1 : static_cast<std::size_t>(std::lround(1.0f / share));
        const float grow = share >= 1.0f ? 1.0f : 1.25f;
        for (std::size_t k = 0; k < scratch_.size(); k += step) {
          const auto& q = scratch_[k];
          if (q.color.a <= 0.002f || q.size <= 0.0f || !seen(q.position, q.size)) continue;
          particleData_.insert(particleData_.end(),
                               {q.position.x, q.position.y, q.position.z, q.size * grow, q.color.r,
                                q.color.g, q.color.b, q.color.a});
        }
        run.count = particleData_.size() / 8 - run.first;
        run.depth = glm::dot(o->transform().position() - cam.position, forward);
        if (run.count) particleRuns_.push_back(run);
        stats_.particles += static_cast<int>(run.count);
        continue;
      }
      auto* m = componentCast<MeshRenderer>(component.get());
      // A shape number the renderer has no geometry for (a scene's typo) draws nothing.
      if (!m || !m->enabled() || static_cast<unsigned>(m->shape) >= kShapeCount) continue;
      if (m->detail > quality_.detail) {
        ++stats_.lessDetail;
        continue;
      }
      if (!placed) toWorld = o->transform().localToWorld();
      placed = true;
      if (!m->model.empty()) {
        if (const GpuModel* model = modelCache_.get(m->model)) addModel(*model, *m, toWorld);
        ++stats_.meshes;
        continue;
      }
      parts_.clear();
      partsOf(*m, toWorld, parts_);
      Color c = m->color;
      // Zones (glowing and see-through) breathe softly on the real clock.
      if (m->emissive && c.a < 0.999f) c.a *= 0.8f + 0.2f * std::sin(static_cast<float>(pulse));
      const int material = materialIndex(m->material);
      for (const auto& p : parts_) add(p, c, m->emissive, material, true);
      ++stats_.meshes;
    }
  }
  // Nearest first, so that the depth test spares the software rasterizer the pixels that
  // nearer meshes already cover (the terrain and the other wide pieces last of all).
  auto nearestFirst = [](const Instance& a, const Instance& b) { return a.sortKey < b.sortKey; };
  for (auto& b : buckets_)
    if (b.pass != kTranslucent) std::sort(b.instances.begin(), b.instances.end(), nearestFirst);
  std::sort(models_.begin(), models_.end(),
            [](const ModelDraw& a, const ModelDraw& b) { return a.sortKey < b.sortKey; });
  // See-through particles far first; light-adding ones in any order.
  std::sort(particleRuns_.begin(), particleRuns_.end(),
            [](const ParticleRun& a, const ParticleRun& b) { return a.depth > b.depth; });
  width_ = width;
  height_ = height;
  viewProj_ = viewProj;
  projection_ = cam.projection;
  camPosition_ = cam.position;
  camForward_ = forward;
  camRight_ = right;
  camUp_ = up;

  // The draws that draw() will make: one per non-empty bucket, model primitive and particle
  // run, the sky, and the picture's copy through FXAA.
  stats_.drawCalls = 1 + (quality_.antialias ? 1 : 0) + static_cast<int>(particleRuns_.size());
  for (const auto& b : buckets_) stats_.drawCalls += !b.instances.empty();
  for (const auto& d : models_) stats_.drawCalls += d.visible + d.caster;

  PictureDigest d;
  d.add(&width_, sizeof width_).add(&height_, sizeof height_);
  d.add(glm::value_ptr(viewProj_), sizeof(float) * 16).add(glm::value_ptr(camPosition_), 12);
  d.add(&quality_.drawDistance, sizeof(float)).add(&quality_.filmic, sizeof(bool));
  d.add(&quality_.shadowMapSize, sizeof(int)).add(&quality_.antialias, sizeof(bool));
  for (const auto& b : buckets_) {
    const std::size_t n = b.instances.size();
    d.add(&b.shape, sizeof b.shape).add(&b.pass, sizeof b.pass).add(&b.material, sizeof b.material);
    d.add(&n, sizeof n).add(b.instances.data(), n * sizeof(Instance));
  }
  for (const auto& m : models_) {
    d.add(&m.primitive, sizeof m.primitive).add(glm::value_ptr(m.model), sizeof(float) * 16);
    d.add(&m.tint, sizeof m.tint).add(&m.visible, sizeof m.visible);
  }
  d.add(particleData_.data(), particleData_.size() * sizeof(float));
  // Water moves with the clock: while any is in view, every frame is a new picture.
  for (const auto& b : buckets_)
    if (b.material >= 0 && !b.instances.empty() &&
        surfaces_[static_cast<std::size_t>(b.material)]->material->ripples) {
      d.add(&seconds_, sizeof seconds_);
      break;
    }
  return d.value();
}

void RendererGl::useMeshProgram(unsigned program) {
  glUseProgram(program);
  auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
  glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform3fv(loc("uLightDir"), 1, glm::value_ptr(kSunDir));
  glUniform3fv(loc("uCamPos"), 1, glm::value_ptr(camPosition_));
  glUniform3fv(loc("uCamForward"), 1, glm::value_ptr(camForward_));
  glUniform3fv(loc("uFogColor"), 1, glm::value_ptr(kSkyHorizon));
  // The fog thickens towards the draw distance, so that nothing pops in out of clear air.
  const float fogEnd = quality_.drawDistance;
  glUniform2f(loc("uFog"), std::min(250.0f, 0.5f * fogEnd), fogEnd);
  glUniform3fv(loc("uSun"), 1, glm::value_ptr(kSunLight));
  glUniform3fv(loc("uSkyLight"), 1, glm::value_ptr(kSkyLight));
  glUniform3fv(loc("uGroundLight"), 1, glm::value_ptr(kGroundLight));
  glUniform3fv(loc("uHaze"), 1, glm::value_ptr(kHazeLinear));
  glUniform3fv(loc("uSunHaze"), 1, glm::value_ptr(kSunHazeLinear));
  if (shadows_) {
    // From clip space to the shadow map's texture coordinates and depth.
    const Mat4 bias = glm::translate(Mat4{1.0f}, Vec3{0.5f}) * glm::scale(Mat4{1.0f}, Vec3{0.5f});
    glUniformMatrix4fv(loc("uShadow"), 1, GL_FALSE, glm::value_ptr(bias * shadowViewProj_));
    glUniform1f(loc("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_));
    glUniform1i(loc("uShadowMap"), 1);
  }
  glUniform1i(loc("uBase"), 0);
  glUniform1i(loc("uNormalMap"), 6);
}

void RendererGl::drawBucket(const Bucket& b, unsigned program) {
  const ShapeMesh& m = shapes_[b.shape];
  if (b.instances.empty() || !m.vao) return;
  if (b.material >= 0 && b.pass != kCaster) {
    const auto* surface = surfaces_[static_cast<std::size_t>(b.material)];
    if (surface->normal.id) {
      glActiveTexture(GL_TEXTURE6);
      glBindTexture(GL_TEXTURE_2D, surface->normal.id);
      glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, surface->base.id ? surface->base.id : textures_.white());
    glUniform1f(glGetUniformLocation(program, "uTile"), 1.0f / surface->material->tile);
    if (surface->material->ripples)
      glUniform2f(glGetUniformLocation(program, "uDrift"), 0.021f * seconds_, 0.013f * seconds_);
    const Color& tint = surface->material->color;
    glVertexAttrib4f(11, tint.r, tint.g, tint.b, 1.0f);
  } else {
    glVertexAttrib4f(11, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // The per-instance attributes start at the bucket's first instance.
  for (int i = 0; i < 8; ++i)
    glVertexAttribPointer(static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(b.first * sizeof(Instance) +
                                                  static_cast<std::size_t>(i) * 4 * sizeof(float)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(b.instances.size()));
}

void RendererGl::drawModels(bool casters, bool blended, int kind, unsigned program) {
  const bool layered = kind == kLayered;
  // The layered ground (terrain, roads) fills the lower half of the picture at grazing
  // angles: anisotropic sampling of its four layers there costs a software rasterizer ~35
  // times the frame (level 9 on llvmpipe: 8 s a frame against 0.25 s), so it samples them
  // trilinear; everything else keeps the preset's anisotropy.
  if (layered && !casters) {
    if (!groundSampler_) {
      glGenSamplers(1, &groundSampler_);
      glSamplerParameteri(groundSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glSamplerParameteri(groundSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glSamplerParameteri(groundSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glSamplerParameteri(groundSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    for (GLuint unit = 2; unit < 6; ++unit) glBindSampler(unit, groundSampler_);
  }
  drawModelsOf(casters, blended, kind, program);
  if (layered && !casters)
    for (GLuint unit = 2; unit < 6; ++unit) glBindSampler(unit, 0);
}

void RendererGl::drawModelsOf(bool casters, bool blended, int kind, unsigned program) {
  const bool layered = kind == kLayered;
  for (const ModelDraw& d : models_) {
    if (casters ? !d.caster : !d.visible) continue;
    const GpuMaterial* mat = d.material;
    // Layered ones are drawn apart, and (when they are drawn) normal-mapped ones.
    const bool bumpy = mat && mat->normal.id && quality_.normalMaps && quality_.filmic;
    int its = mat && !mat->layers.empty() ? kLayered : bumpy ? kBumpy : kPlain;
    if (blended && its == kBumpy) its = kPlain;  // see-through ones in one pass, after the rest
    if (casters ? (its == kLayered) != layered : its != kind) continue;
    if (kind == kBumpy) {
      glActiveTexture(GL_TEXTURE6);
      glBindTexture(GL_TEXTURE_2D, mat->normal.id);
      glActiveTexture(GL_TEXTURE0);
    }
    if (layered && !casters) {
      // Each layer's picture and size from the materials table; a missing one is white.
      float tile[4] = {1, 1, 1, 1};
      float color[12];
      static const char* const kUnits[4] = {"uBase", "uLayer1", "uLayer2", "uLayer3"};
      for (int k = 0; k < 4; ++k) {
        const MaterialCache::Surface* s =
            k < static_cast<int>(mat->layers.size()) && quality_.textures
                ? materials_.get(mat->layers[static_cast<std::size_t>(k)])
                : nullptr;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE2 + k));
        glBindTexture(GL_TEXTURE_2D, s && s->base.id ? s->base.id : textures_.white());
        glUniform1i(glGetUniformLocation(program, kUnits[k]), 2 + k);
        tile[k] = s ? 1.0f / s->material->tile : 1.0f;
        const Color c = s ? s->material->color : Color{1, 1, 1, 1};
        color[3 * k] = c.r;
        color[3 * k + 1] = c.g;
        color[3 * k + 2] = c.b;
      }
      glActiveTexture(GL_TEXTURE0);
      glUniform4fv(glGetUniformLocation(program, "uLayerTile"), 1, tile);
      glUniform3fv(glGetUniformLocation(program, "uLayerColor"), 4, color);
    }
    const bool blend = (mat && mat->blend) || d.tint.a < 0.999f;
    if (!casters && blend != blended) continue;
    // The instance attributes as constants: a model is drawn one primitive at a time.
    for (int col = 0; col < 4; ++col)
      glVertexAttrib4fv(static_cast<GLuint>(2 + col), glm::value_ptr(d.model[col]));
    const glm::mat3 n = glm::inverseTranspose(glm::mat3(d.model));
    const float emissive = mat && glm::length(mat->emissive) > 0.01f ? 1.0f : 0.0f;
    glVertexAttrib4f(6, n[0][0], n[0][1], n[0][2], emissive);
    glVertexAttrib4f(7, n[1][0], n[1][1], n[1][2], 0.0f);
    glVertexAttrib4f(8, n[2][0], n[2][1], n[2][2], 0.0f);
    // A glowing part (a lamp) shows its emissive colour, unlit.
    Color base = mat ? mat->baseColor : Color{1, 1, 1, 1};
    if (emissive > 0.0f) base = Color{mat->emissive.r, mat->emissive.g, mat->emissive.b, base.a};
    glVertexAttrib4f(9, base.r * d.tint.r, base.g * d.tint.g, base.b * d.tint.b, base.a * d.tint.a);
    if (!casters) {
      const unsigned texture =
          mat && quality_.textures && mat->base.id ? mat->base.id : textures_.white();
      glBindTexture(GL_TEXTURE_2D, texture);
      if (mat && mat->doubleSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    glBindVertexArray(d.primitive->vao);
    glDrawElements(GL_TRIANGLES, d.primitive->indexCount, GL_UNSIGNED_INT, nullptr);
  }
}

void RendererGl::drawShadowMap() {
  if (shadowSize_ != quality_.shadowMapSize) {
    if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    shadowSize_ = quality_.shadowMapSize;
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  const unsigned depth = program(&Programs::depth);
  glUseProgram(depth);
  glUniformMatrix4fv(glGetUniformLocation(depth, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(shadowViewProj_));
  for (const auto& b : buckets_)
    if (b.pass == kCaster) drawBucket(b, depth);
  drawModels(true, false, kPlain, depth);
  drawModels(true, false, kLayered, depth);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void RendererGl::ensureTargets() {
  if (targetW_ == width_ && targetH_ == height_ && sceneFbo_) return;
  targetW_ = width_;
  targetH_ = height_;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenTextures(1, &sceneDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Depth as a texture: the ambient occlusion of HIGH reads it.
  glBindTexture(GL_TEXTURE_2D, sceneDepth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_, 0);
}

void RendererGl::draw() {
  if (!sameLook(programsFor_, quality_)) {
    releasePrograms(programs_);  // the new look's are made as they are needed
    programsFor_ = quality_;
  }
  textures_.setAnisotropy(quality_.anisotropy);
  // Every instance of the frame in one upload, bucket after bucket.
  upload_.clear();
  for (auto& b : buckets_) {
    b.first = upload_.size();
    upload_.insert(upload_.end(), b.instances.begin(), b.instances.end());
  }
  if (!upload_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t bytes = upload_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
      instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());
  }
  glDisable(GL_BLEND);
  if (shadows_) drawShadowMap();

  const bool fxaa = quality_.antialias;
  if (fxaa) ensureTargets();
  glBindFramebuffer(GL_FRAMEBUFFER, fxaa ? sceneFbo_ : 0);
  glViewport(0, 0, width_, height_);
  glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows_ ? shadowTexture_ : 0);
  glActiveTexture(GL_TEXTURE0);
  auto programFor = [&](int material) {
    if (material < 0) return program(&Programs::flat);
    const auto* m = surfaces_[static_cast<std::size_t>(material)]->material;
    if (m->ripples) return program(&Programs::water);
    const bool world = m->projection == scene_io::SurfaceMaterial::Projection::World;
    if (quality_.normalMaps && quality_.filmic &&
        surfaces_[static_cast<std::size_t>(material)]->normal.id)
      return world ? program(&Programs::worldBumps) : program(&Programs::boxBumps);
    return world ? program(&Programs::world) : program(&Programs::box);
  };
  // The back faces of closed shapes are left out: they lie behind the front ones, and the
  // software rasterizer would shade them before the front ones cover them. Planes and
  // mirrored pieces are seen from both sides.
  unsigned current = 0;
  for (int pass : {kOpaque, kTwoSided}) {
    if (pass == kOpaque)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    for (const auto& b : buckets_) {
      if (b.pass != pass || b.instances.empty()) continue;
      const unsigned program = programFor(b.material);
      if (program != current) useMeshProgram(current = program);
      drawBucket(b, program);
    }
  }
  if (!models_.empty()) {
    useMeshProgram(current = program(&Programs::textured));
    drawModels(false, false, kPlain, current);
    useMeshProgram(current = program(&Programs::terrain));
    drawModels(false, false, kLayered, current);
    if (quality_.normalMaps && quality_.filmic) {
      useMeshProgram(current = program(&Programs::texturedBumps));
      drawModels(false, false, kBumpy, current);
    }
  }
  glDisable(GL_CULL_FACE);
  // Sky: one triangle over the screen at the far plane, where nothing solid was drawn.
  glDepthMask(GL_FALSE);
  const unsigned sky = program(&Programs::sky);
  glUseProgram(sky);
  glUniformMatrix4fv(glGetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(viewProj_)));
  const bool filmic = quality_.filmic;
  glUniform3fv(glGetUniformLocation(sky, "uTop"), 1, glm::value_ptr(filmic ? kTopLinear : kSkyTop));
  glUniform3fv(glGetUniformLocation(sky, "uHorizon"), 1,
               glm::value_ptr(filmic ? kHazeLinear : kSkyHorizon));
  glUniform3fv(glGetUniformLocation(sky, "uSunDir"), 1, glm::value_ptr(kSunDir));
  glUniform3fv(glGetUniformLocation(sky, "uSunHaze"), 1, glm::value_ptr(kSunHazeLinear));
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Translucent zones and glass after everything solid, blended, without writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  current = 0;
  for (const auto& b : buckets_) {
    if (b.pass != kTranslucent || b.instances.empty()) continue;
    const unsigned program = programFor(b.material);
    if (program != current) useMeshProgram(current = program);
    drawBucket(b, program);
  }
  if (!models_.empty()) {
    useMeshProgram(current = program(&Programs::textured));
    drawModels(false, true, kPlain, current);
  }
  glDisable(GL_CULL_FACE);
  // Particles: see-through ones far first, then light added by sparks and glints.
  if (!particleRuns_.empty()) {
    const GLuint p = program(&Programs::particles);
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj_));
    glUniform3fv(glGetUniformLocation(p, "uRight"), 1, glm::value_ptr(camRight_));
    glUniform3fv(glGetUniformLocation(p, "uUp"), 1, glm::value_ptr(camUp_));
    glUniform1i(glGetUniformLocation(p, "uPicture"), 0);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    const std::size_t bytes = particleData_.size() * sizeof(float);
    if (bytes > particleCapacity_) {
      particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData_.data());
    for (bool additive : {false, true})
      for (const auto& run : particleRuns_) {
        if (run.additive != additive) continue;
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, run.texture ? run.texture : textures_.white());
        glUniform1f(glGetUniformLocation(p, "uPictured"), run.texture ? 1.0f : 0.0f);
        const std::size_t stride = 8 * sizeof(float);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(run.first * stride));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(run.first * stride + 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count));
      }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (fxaa) {
    // The 3D picture onto the screen through FXAA; the UI is drawn over it there.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    const unsigned fxaaProgram = program(&Programs::fxaa);
    glUseProgram(fxaaProgram);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glUniform1i(glGetUniformLocation(fxaaProgram, "uPicture"), 0);
    glUniform2f(glGetUniformLocation(fxaaProgram, "uTexel"), 1.0f / static_cast<float>(width_),
                1.0f / static_cast<float>(height_));
    if (quality_.ambientOcclusion) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, sceneDepth_);
      glActiveTexture(GL_TEXTURE0);
      glUniform1i(glGetUniformLocation(fxaaProgram, "uDepth"), 1);
      // From the depth buffer's value to the distance along the view: the projection's terms.
      glUniform2f(glGetUniformLocation(fxaaProgram, "uDepthToDistance"), projection_[3][2],
                  projection_[2][2]);
      glUniform1f(glGetUniformLocation(fxaaProgram, "uFocal"),
                  projection_[1][1] * 0.5f * static_cast<float>(height_));
    }
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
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
