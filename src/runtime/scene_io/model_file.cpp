// SPDX-License-Identifier: MIT
#include "runtime/scene_io/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>

#include "runtime/scene_io/json_doc.h"
#include "runtime/scene_io/load_error.h"
#include "runtime/scene_io/typed_doc.h"

namespace quarry::scene_io {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;
constexpr long long kFloat = 5126, kUByte = 5121, kUShort = 5123, kUInt = 5125;
constexpr long long kRepeat = 10497;

std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

[[noreturn]] void refuseFile(const std::string& file, std::string_view what) {
  throw LoadError(file + ": " + std::string(what));
}

int componentsOf(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4") return 4;
  if (type == "MAT4") return 16;
  return 0;
}

std::size_t bytesOf(long long componentType) {
  switch (componentType) {
    case kUByte:
    case 5120:
      return 1;
    case kUShort:
    case 5122:
      return 2;
    case kUInt:
    case kFloat:
      return 4;
    default:
      return 0;
  }
}

/// The parts of one file being read: its JSON with positions, and its binary chunk.
class Reader {
 public:
  Reader(const std::string& file, const JsonValue& root, std::string_view bin)
      : d_(file), root_(root), bin_(bin) {}

  ModelData read(bool geometry);

 private:
  const JsonValue* list(const char* key) const {
    const JsonValue* v = root_.get(key);
    if (v) d_.array(*v, memberPath("$", key));
    return v;
  }
  int index(const JsonValue& v, const std::string& path, const JsonValue* within,
            const char* what) const {
    const long long i = d_.integer(v, path);
    if (!within || i < 0 || i >= static_cast<long long>(within->items.size()))
      d_.refuse(v, path, "no " + std::string(what) + " " + std::to_string(i) + " in the file");
    return static_cast<int>(i);
  }
  /// Reads accessor `i` as floats (normalized integers scaled to 0..1), `comps` a vertex.
  std::vector<float> floats(const JsonValue& ref, const std::string& refPath, int comps,
                            std::initializer_list<int> allowedComps, bool normalizedOk,
                            std::size_t& count);
  std::vector<std::uint32_t> indices(const JsonValue& ref, const std::string& refPath);
  struct View {
    std::size_t offset = 0, length = 0, stride = 0;
  };
  struct Accessor {
    const JsonValue* v = nullptr;
    std::string path;
    long long componentType = 0;
    int comps = 0;
    std::size_t count = 0;
    bool normalized = false;
    View view;
    std::size_t offset = 0;
  };
  Accessor accessor(const JsonValue& ref, const std::string& refPath);
  void readMaterial(const JsonValue& m, const std::string& path, ModelMaterial& out,
                    const JsonValue* textures);
  int textureImage(const JsonValue& info, const std::string& path, const JsonValue* textures);
  void readNode(const JsonValue& n, const std::string& path, ModelNode& out,
                const JsonValue* meshes);

  Doc d_;
  const JsonValue& root_;
  std::string_view bin_;
  const JsonValue* accessors_ = nullptr;
  const JsonValue* views_ = nullptr;
  std::vector<int> imageOfTexture_;
};

Reader::Accessor Reader::accessor(const JsonValue& ref, const std::string& refPath) {
  Accessor a;
  const int i = index(ref, refPath, accessors_, "accessor");
  a.path = itemPath("$.accessors", static_cast<std::size_t>(i));
  a.v = &accessors_->items[static_cast<std::size_t>(i)];
  const JsonValue& v = *a.v;
  d_.object(v, a.path);
  if (v.get("sparse"))
    d_.refuse(*v.get("sparse"), memberPath(a.path, "sparse"),
              "sparse accessors are not drawn (write the values out)");
  const JsonValue& bv = d_.need(v, "bufferView", a.path);
  const int vi = index(bv, memberPath(a.path, "bufferView"), views_, "buffer view");
  const std::string vp = itemPath("$.bufferViews", static_cast<std::size_t>(vi));
  const JsonValue& view = views_->items[static_cast<std::size_t>(vi)];
  d_.object(view, vp);
  if (const JsonValue* b = view.get("buffer"); !b || d_.integer(*b, memberPath(vp, "buffer")) != 0)
    d_.refuse(view, vp, "expected the buffer 0 (the file's own binary chunk)");
  if (const JsonValue* o = view.get("byteOffset"))
    a.view.offset =
        static_cast<std::size_t>(std::max(0LL, d_.integer(*o, memberPath(vp, "byteOffset"))));
  a.view.length = static_cast<std::size_t>(
      std::max(0LL, d_.integer(d_.need(view, "byteLength", vp), memberPath(vp, "byteLength"))));
  if (a.view.offset > bin_.size() || a.view.length > bin_.size() - a.view.offset)
    d_.refuse(view, vp,
              "the view runs past the end of the binary chunk (" + std::to_string(bin_.size()) +
                  " bytes)");
  if (const JsonValue* s = view.get("byteStride"))
    a.view.stride =
        static_cast<std::size_t>(std::max(0LL, d_.integer(*s, memberPath(vp, "byteStride"))));
  a.componentType =
      d_.integer(d_.need(v, "componentType", a.path), memberPath(a.path, "componentType"));
  const std::string type = d_.string(d_.need(v, "type", a.path), memberPath(a.path, "type"));
  a.comps = componentsOf(type);
  if (!a.comps || !bytesOf(a.componentType))
    d_.refuse(v, a.path, "unknown accessor type " + type + " / " + std::to_string(a.componentType));
  const long long count = d_.integer(d_.need(v, "count", a.path), memberPath(a.path, "count"));
  if (count < 1)
    d_.refuse(*v.get("count"), memberPath(a.path, "count"), "expected a count of 1 or more");
  a.count = static_cast<std::size_t>(count);
  if (const JsonValue* n = v.get("normalized"))
    a.normalized = d_.boolean(*n, memberPath(a.path, "normalized"));
  if (const JsonValue* o = v.get("byteOffset"))
    a.offset =
        static_cast<std::size_t>(std::max(0LL, d_.integer(*o, memberPath(a.path, "byteOffset"))));
  const std::size_t element = bytesOf(a.componentType) * static_cast<std::size_t>(a.comps);
  if (a.view.stride == 0) a.view.stride = element;
  if (a.view.stride < element)
    d_.refuse(view, vp, "a byteStride smaller than one element of its accessor");
  // The last element must end inside the view.
  const std::size_t last = a.offset + (a.count - 1) * a.view.stride + element;
  if (last > a.view.length)
    d_.refuse(v, a.path, "the accessor runs past the end of its buffer view");
  return a;
}

std::vector<float> Reader::floats(const JsonValue& ref, const std::string& refPath, int comps,
                                  std::initializer_list<int> allowedComps, bool normalizedOk,
                                  std::size_t& count) {
  const Accessor a = accessor(ref, refPath);
  if (std::find(allowedComps.begin(), allowedComps.end(), a.comps) == allowedComps.end())
    d_.refuse(*a.v, a.path,
              "expected " +
                  std::string(comps == 2   ? "VEC2"
                              : comps == 3 ? "VEC3"
                                           : "VEC4") +
                  " values here");
  const bool asFloat = a.componentType == kFloat;
  const bool asNorm =
      normalizedOk && a.normalized && (a.componentType == kUByte || a.componentType == kUShort);
  if (!asFloat && !asNorm)
    d_.refuse(*a.v, a.path,
              normalizedOk ? "expected floats or normalized unsigned bytes or shorts"
                           : "expected float values");
  count = a.count;
  std::vector<float> out(a.count * static_cast<std::size_t>(comps), 1.0f);
  const char* base = bin_.data() + a.view.offset + a.offset;
  for (std::size_t i = 0; i < a.count; ++i) {
    const char* e = base + i * a.view.stride;
    for (int c = 0; c < a.comps; ++c) {
      float f = 0.0f;
      if (asFloat) {
        std::memcpy(&f, e + 4 * c, 4);
        if (!std::isfinite(f)) d_.refuse(*a.v, a.path, "a value that is not a finite number");
      } else if (a.componentType == kUByte) {
        f = static_cast<unsigned char>(e[c]) / 255.0f;
      } else {
        std::uint16_t s;
        std::memcpy(&s, e + 2 * c, 2);
        f = s / 65535.0f;
      }
      if (c < comps) out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = f;
    }
  }
  return out;
}

std::vector<std::uint32_t> Reader::indices(const JsonValue& ref, const std::string& refPath) {
  const Accessor a = accessor(ref, refPath);
  if (a.comps != 1 ||
      (a.componentType != kUByte && a.componentType != kUShort && a.componentType != kUInt))
    d_.refuse(*a.v, a.path, "expected indices as unsigned byte, short or int SCALARs");
  std::vector<std::uint32_t> out(a.count);
  const char* base = bin_.data() + a.view.offset + a.offset;
  for (std::size_t i = 0; i < a.count; ++i) {
    const char* e = base + i * a.view.stride;
    if (a.componentType == kUByte) {
      out[i] = static_cast<unsigned char>(*e);
    } else if (a.componentType == kUShort) {
      std::uint16_t s;
      std::memcpy(&s, e, 2);
      out[i] = s;
    } else {
      std::memcpy(&out[i], e, 4);
    }
  }
  return out;
}

int Reader::textureImage(const JsonValue& info, const std::string& path,
                         const JsonValue* textures) {
  d_.object(info, path);
  const int t = index(d_.need(info, "index", path), memberPath(path, "index"), textures, "texture");
  if (const JsonValue* tc = info.get("texCoord");
      tc && d_.integer(*tc, memberPath(path, "texCoord")) != 0)
    d_.refuse(*tc, memberPath(path, "texCoord"), "only TEXCOORD_0 is drawn");
  if (info.get("extensions"))
    d_.refuse(*info.get("extensions"), memberPath(path, "extensions"),
              "texture extensions are not drawn");
  return imageOfTexture_[static_cast<std::size_t>(t)];
}

void Reader::readMaterial(const JsonValue& m, const std::string& path, ModelMaterial& out,
                          const JsonValue* textures) {
  d_.object(m, path);
  d_.keys(m, path,
          {"name", "pbrMetallicRoughness", "normalTexture", "emissiveFactor", "alphaMode",
           "doubleSided", "extras", "occlusionTexture", "emissiveTexture", "alphaCutoff"},
          "a material");
  if (const JsonValue* v = m.get("occlusionTexture"))
    d_.refuse(*v, memberPath(path, "occlusionTexture"),
              "occlusion textures are not drawn (bake ambient occlusion into COLOR_0)");
  if (const JsonValue* v = m.get("emissiveTexture"))
    d_.refuse(*v, memberPath(path, "emissiveTexture"),
              "emissive textures are not drawn (use emissiveFactor)");
  if (const JsonValue* v = m.get("name")) out.name = d_.string(*v, memberPath(path, "name"));
  if (const JsonValue* pbr = m.get("pbrMetallicRoughness")) {
    const std::string pp = memberPath(path, "pbrMetallicRoughness");
    d_.object(*pbr, pp);
    d_.keys(*pbr, pp, {"baseColorFactor", "baseColorTexture", "metallicFactor", "roughnessFactor"},
            "pbrMetallicRoughness (metallicRoughnessTexture is not drawn)");
    if (const JsonValue* c = pbr->get("baseColorFactor")) {
      const std::string cp = memberPath(pp, "baseColorFactor");
      if (!c->isArray() || c->items.size() != 4) d_.refuse(*c, cp, "expected [r, g, b, a]");
      float f[4];
      for (std::size_t k = 0; k < 4; ++k)
        f[k] = static_cast<float>(d_.number(c->items[k], itemPath(cp, k)));
      out.baseColor = Color{f[0], f[1], f[2], f[3]};
    }
    if (const JsonValue* t = pbr->get("baseColorTexture"))
      out.baseColorTexture = textureImage(*t, memberPath(pp, "baseColorTexture"), textures);
    if (const JsonValue* v = pbr->get("metallicFactor"))
      out.metallic = static_cast<float>(d_.number(*v, memberPath(pp, "metallicFactor")));
    if (const JsonValue* v = pbr->get("roughnessFactor"))
      out.roughness = static_cast<float>(d_.number(*v, memberPath(pp, "roughnessFactor")));
  }
  if (const JsonValue* t = m.get("normalTexture")) {
    out.normalTexture = textureImage(*t, memberPath(path, "normalTexture"), textures);
    if (const JsonValue* s = t->get("scale"))
      out.normalScale =
          static_cast<float>(d_.number(*s, memberPath(memberPath(path, "normalTexture"), "scale")));
  }
  if (const JsonValue* e = m.get("emissiveFactor"))
    out.emissive = d_.vec<3>(*e, memberPath(path, "emissiveFactor"));
  if (const JsonValue* a = m.get("alphaMode")) {
    const std::string mode = d_.string(*a, memberPath(path, "alphaMode"));
    if (mode == "BLEND")
      out.blend = true;
    else if (mode != "OPAQUE")
      d_.refuse(*a, memberPath(path, "alphaMode"), "expected OPAQUE or BLEND, found " + mode);
  }
  if (const JsonValue* v = m.get("doubleSided"))
    out.doubleSided = d_.boolean(*v, memberPath(path, "doubleSided"));
  if (const JsonValue* ex = m.get("extras"); ex && ex->isObject())
    if (const JsonValue* q = ex->get("quarry")) {
      const std::string qp = memberPath(memberPath(path, "extras"), "quarry");
      d_.object(*q, qp);
      d_.keys(*q, qp, {"layers"}, "the game's material extras");
      if (const JsonValue* l = q->get("layers")) {
        const std::string lp = memberPath(qp, "layers");
        d_.array(*l, lp);
        if (l->items.empty() || l->items.size() > 4)
          d_.refuse(*l, lp, "expected one to four material names");
        for (std::size_t k = 0; k < l->items.size(); ++k)
          out.layers.push_back(d_.nonEmpty(l->items[k], itemPath(lp, k)));
      }
    }
}

void Reader::readNode(const JsonValue& n, const std::string& path, ModelNode& out,
                      const JsonValue* meshes) {
  d_.object(n, path);
  for (const char* refused : {"skin", "weights"})
    if (const JsonValue* v = n.get(refused))
      d_.refuse(*v, memberPath(path, refused), "skinned meshes are not drawn");
  if (const JsonValue* v = n.get("name")) out.name = d_.string(*v, memberPath(path, "name"));
  if (const JsonValue* v = n.get("mesh"))
    out.mesh = index(*v, memberPath(path, "mesh"), meshes, "mesh");
  auto numbers = [&](const JsonValue& v, const std::string& p, std::size_t count) {
    if (!v.isArray() || v.items.size() != count)
      d_.refuse(v, p, "expected an array of " + std::to_string(count) + " numbers");
    std::vector<float> f(count);
    for (std::size_t k = 0; k < count; ++k)
      f[k] = static_cast<float>(d_.number(v.items[k], itemPath(p, k)));
    return f;
  };
  if (const JsonValue* m = n.get("matrix")) {
    const auto f = numbers(*m, memberPath(path, "matrix"), 16);
    out.local = glm::make_mat4(f.data());
  } else {
    Mat4 t{1.0f};
    if (const JsonValue* v = n.get("translation")) {
      const auto f = numbers(*v, memberPath(path, "translation"), 3);
      t = glm::translate(t, Vec3{f[0], f[1], f[2]});
    }
    if (const JsonValue* v = n.get("rotation")) {
      const auto f = numbers(*v, memberPath(path, "rotation"), 4);
      Quat q{f[3], f[0], f[1], f[2]};  // glTF writes x, y, z, w
      if (glm::length(q) < 1e-6f)
        d_.refuse(*v, memberPath(path, "rotation"), "expected a unit quaternion");
      t = t * glm::mat4_cast(glm::normalize(q));
    }
    if (const JsonValue* v = n.get("scale")) {
      const auto f = numbers(*v, memberPath(path, "scale"), 3);
      t = glm::scale(t, Vec3{f[0], f[1], f[2]});
    }
    out.local = t;
  }
}

ModelData Reader::read(bool geometry) {
  ModelData model;
  model.file = d_.file();
  d_.object(root_, "$", "a glTF document");
  const JsonValue& asset = d_.need(root_, "asset", "$");
  d_.object(asset, "$.asset");
  const std::string version = d_.string(d_.need(asset, "version", "$.asset"), "$.asset.version");
  if (version != "2.0")
    d_.refuse(*asset.get("version"), "$.asset.version", "expected glTF 2.0, found " + version);
  if (const JsonValue* req = root_.get("extensionsRequired")) {
    d_.array(*req, "$.extensionsRequired");
    if (!req->items.empty())
      d_.refuse(req->items[0], "$.extensionsRequired[0]",
                "the extension " + req->items[0].string + " is not drawn");
  }
  for (const char* refused : {"skins", "animations"})
    if (const JsonValue* v = root_.get(refused); v && v->isArray() && !v->items.empty())
      d_.refuse(*v, memberPath("$", refused),
                std::string(refused) + " are not drawn (rig parts are nodes moved by the scene)");
  if (const JsonValue* buffers = list("buffers")) {
    if (buffers->items.size() > 1)
      d_.refuse(buffers->items[1], "$.buffers[1]", "expected one buffer, the file's binary chunk");
    for (std::size_t k = 0; k < buffers->items.size(); ++k)
      if (const JsonValue* uri = buffers->items[k].get("uri"))
        d_.refuse(*uri, memberPath(itemPath("$.buffers", k), "uri"),
                  "expected the data inside the .glb, not in another file");
  }
  accessors_ = list("accessors");
  views_ = list("bufferViews");

  // Images and textures: PNG files beside the model, by relative path.
  if (const JsonValue* images = list("images"))
    for (std::size_t k = 0; k < images->items.size(); ++k) {
      const JsonValue& im = images->items[k];
      const std::string ip = itemPath("$.images", k);
      d_.object(im, ip);
      if (im.get("bufferView"))
        d_.refuse(im, ip, "expected the picture as a PNG file by uri, not inside the model");
      const JsonValue& uri = d_.need(im, "uri", ip);
      const std::string u = d_.nonEmpty(uri, memberPath(ip, "uri"));
      if (!u.ends_with(".png"))
        d_.refuse(uri, memberPath(ip, "uri"), "expected a .png file, found \"" + u + "\"");
      const std::string resolved = resolveInside(d_.file(), u);
      if (resolved.empty())
        d_.refuse(uri, memberPath(ip, "uri"),
                  "\"" + u + "\" is not a file inside the assets folder");
      model.images.push_back(resolved);
    }
  const JsonValue* samplers = list("samplers");
  if (samplers)
    for (std::size_t k = 0; k < samplers->items.size(); ++k)
      for (const char* wrap : {"wrapS", "wrapT"})
        if (const JsonValue* w = samplers->items[k].get(wrap);
            w && d_.integer(*w, memberPath(itemPath("$.samplers", k), wrap)) != kRepeat)
          d_.refuse(*w, memberPath(itemPath("$.samplers", k), wrap), "expected REPEAT (10497)");
  const JsonValue* images = root_.get("images");
  const JsonValue* textures = list("textures");
  if (textures)
    for (std::size_t k = 0; k < textures->items.size(); ++k) {
      const JsonValue& t = textures->items[k];
      const std::string tp = itemPath("$.textures", k);
      d_.object(t, tp);
      if (t.get("extensions")) d_.refuse(t, tp, "texture extensions are not drawn");
      imageOfTexture_.push_back(
          index(d_.need(t, "source", tp), memberPath(tp, "source"), images, "image"));
      if (const JsonValue* s = t.get("sampler"))
        index(*s, memberPath(tp, "sampler"), samplers, "sampler");
    }

  const JsonValue* materials = list("materials");
  if (materials)
    for (std::size_t k = 0; k < materials->items.size(); ++k) {
      ModelMaterial m;
      readMaterial(materials->items[k], itemPath("$.materials", k), m, textures);
      model.materials.push_back(std::move(m));
    }

  const JsonValue* meshes = list("meshes");
  if (meshes)
    for (std::size_t k = 0; k < meshes->items.size(); ++k) {
      const JsonValue& m = meshes->items[k];
      const std::string mp = itemPath("$.meshes", k);
      d_.object(m, mp);
      ModelMesh mesh;
      if (const JsonValue* v = m.get("name")) mesh.name = d_.string(*v, memberPath(mp, "name"));
      if (m.get("weights"))
        d_.refuse(*m.get("weights"), memberPath(mp, "weights"), "morph targets are not drawn");
      const JsonValue& prims = d_.need(m, "primitives", mp);
      const std::string psp = memberPath(mp, "primitives");
      d_.array(prims, psp);
      for (std::size_t j = 0; j < prims.items.size(); ++j) {
        const JsonValue& p = prims.items[j];
        const std::string pp = itemPath(psp, j);
        d_.object(p, pp);
        if (const JsonValue* mode = p.get("mode");
            mode && d_.integer(*mode, memberPath(pp, "mode")) != 4)
          d_.refuse(*mode, memberPath(pp, "mode"), "expected triangles (mode 4)");
        if (p.get("targets"))
          d_.refuse(*p.get("targets"), memberPath(pp, "targets"), "morph targets are not drawn");
        ModelPrimitive prim;
        if (const JsonValue* mat = p.get("material"))
          prim.material = index(*mat, memberPath(pp, "material"), materials, "material");
        const JsonValue& attrs = d_.need(p, "attributes", pp);
        const std::string ap = memberPath(pp, "attributes");
        d_.object(attrs, ap);
        d_.keys(attrs, ap, {"POSITION", "NORMAL", "TEXCOORD_0", "TANGENT", "COLOR_0", "_LAYERS"},
                "the attributes the renderer draws");
        std::size_t count = 0, other = 0;
        auto same = [&](const char* name) {
          if (other != count)
            d_.refuse(*attrs.get(name), memberPath(ap, name),
                      std::string(name) + " has " + std::to_string(other) + " values for " +
                          std::to_string(count) + " positions");
        };
        prim.positions = floats(d_.need(attrs, "POSITION", ap), memberPath(ap, "POSITION"), 3, {3},
                                false, count);
        if (!attrs.get("NORMAL"))
          d_.refuse(attrs, ap, "missing \"NORMAL\" (the renderer lights by it)");
        prim.normals = floats(*attrs.get("NORMAL"), memberPath(ap, "NORMAL"), 3, {3}, false, other);
        same("NORMAL");
        if (const JsonValue* a = attrs.get("TEXCOORD_0")) {
          prim.uvs = floats(*a, memberPath(ap, "TEXCOORD_0"), 2, {2}, false, other);
          same("TEXCOORD_0");
        }
        if (const JsonValue* a = attrs.get("TANGENT")) {
          prim.tangents = floats(*a, memberPath(ap, "TANGENT"), 4, {4}, false, other);
          same("TANGENT");
        }
        if (const JsonValue* a = attrs.get("COLOR_0")) {
          prim.colors = floats(*a, memberPath(ap, "COLOR_0"), 4, {3, 4}, true, other);
          same("COLOR_0");
        }
        if (const JsonValue* a = attrs.get("_LAYERS")) {
          prim.layers = floats(*a, memberPath(ap, "_LAYERS"), 4, {4}, false, other);
          same("_LAYERS");
        }
        if (prim.material >= 0) {
          const ModelMaterial& mat = model.materials[static_cast<std::size_t>(prim.material)];
          if (prim.uvs.empty() && (mat.baseColorTexture >= 0 || mat.normalTexture >= 0))
            d_.refuse(attrs, ap, "missing \"TEXCOORD_0\" for the textures of its material");
          if (!mat.layers.empty() && prim.layers.empty())
            d_.refuse(attrs, ap, "missing \"_LAYERS\" for the layers of its material");
        }
        if (const JsonValue* ind = p.get("indices")) {
          prim.indices = indices(*ind, memberPath(pp, "indices"));
          for (std::uint32_t i : prim.indices)
            if (i >= count)
              d_.refuse(*ind, memberPath(pp, "indices"),
                        "an index " + std::to_string(i) + " past the " + std::to_string(count) +
                            " vertices");
        } else {
          for (std::uint32_t i = 0; i < count; ++i) prim.indices.push_back(i);
        }
        if (prim.indices.size() % 3 != 0)
          d_.refuse(p, pp, "expected whole triangles (a multiple of 3 indices)");
        prim.min = prim.max = Vec3{prim.positions[0], prim.positions[1], prim.positions[2]};
        for (std::size_t v = 0; v < count; ++v) {
          const Vec3 q{prim.positions[3 * v], prim.positions[3 * v + 1], prim.positions[3 * v + 2]};
          prim.min = glm::min(prim.min, q);
          prim.max = glm::max(prim.max, q);
        }
        if (!geometry) {
          const Vec3 lo = prim.min, hi = prim.max;
          prim = ModelPrimitive{};
          prim.min = lo;
          prim.max = hi;
        }
        mesh.primitives.push_back(std::move(prim));
      }
      model.meshes.push_back(std::move(mesh));
    }

  const JsonValue* nodes = list("nodes");
  if (nodes) {
    model.nodes.resize(nodes->items.size());
    for (std::size_t k = 0; k < nodes->items.size(); ++k)
      readNode(nodes->items[k], itemPath("$.nodes", k), model.nodes[k], meshes);
    for (std::size_t k = 0; k < nodes->items.size(); ++k)
      if (const JsonValue* ch = nodes->items[k].get("children")) {
        const std::string cp = memberPath(itemPath("$.nodes", k), "children");
        d_.array(*ch, cp);
        for (std::size_t j = 0; j < ch->items.size(); ++j) {
          const int c = index(ch->items[j], itemPath(cp, j), nodes, "node");
          if (model.nodes[static_cast<std::size_t>(c)].parent >= 0 || c == static_cast<int>(k))
            d_.refuse(ch->items[j], itemPath(cp, j),
                      "node " + std::to_string(c) + " has a second parent (a node tree has one)");
          model.nodes[static_cast<std::size_t>(c)].parent = static_cast<int>(k);
          model.nodes[k].children.push_back(c);
        }
      }
    // A cycle leaves its nodes without a way up to a node without parent.
    for (std::size_t k = 0; k < model.nodes.size(); ++k) {
      int at = static_cast<int>(k);
      for (std::size_t steps = 0; at >= 0; ++steps) {
        if (steps > model.nodes.size())
          d_.refuse(nodes->items[k], itemPath("$.nodes", k), "the node is its own ancestor");
        at = model.nodes[static_cast<std::size_t>(at)].parent;
      }
    }
  }
  const JsonValue* scenes = list("scenes");
  std::size_t sceneIndex = 0;
  if (const JsonValue* s = root_.get("scene"))
    sceneIndex = static_cast<std::size_t>(index(*s, "$.scene", scenes, "scene"));
  if (!scenes || scenes->items.empty())
    d_.refuse(root_, "$", "missing \"scenes\" (the nodes to draw)");
  const JsonValue& scene = scenes->items[sceneIndex];
  const std::string sp = itemPath("$.scenes", sceneIndex);
  d_.object(scene, sp);
  if (const JsonValue* top = scene.get("nodes")) {
    d_.array(*top, memberPath(sp, "nodes"));
    for (std::size_t j = 0; j < top->items.size(); ++j) {
      const int n = index(top->items[j], itemPath(memberPath(sp, "nodes"), j), nodes, "node");
      if (model.nodes[static_cast<std::size_t>(n)].parent >= 0)
        d_.refuse(top->items[j], itemPath(memberPath(sp, "nodes"), j),
                  "a scene's node must have no parent");
      model.roots.push_back(n);
    }
  }
  return model;
}

}  // namespace

bool readFileBytes(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

int ModelData::findNode(std::string_view name) const {
  for (std::size_t k = 0; k < nodes.size(); ++k)
    if (nodes[k].name == name) return static_cast<int>(k);
  return -1;
}

std::string resolveInside(const std::string& from, const std::string& uri) {
  if (uri.empty() || uri.starts_with('/') || uri.find(':') != std::string::npos ||
      uri.find('\\') != std::string::npos || uri.find('%') != std::string::npos)
    return {};
  std::vector<std::string> parts;
  auto push = [&](std::string_view path, bool dropLast) {
    std::size_t start = 0;
    std::vector<std::string> segs;
    while (start <= path.size()) {
      const auto slash = path.find('/', start);
      segs.emplace_back(
          path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    if (dropLast && !segs.empty()) segs.pop_back();
    for (auto& s : segs) {
      if (s.empty() || s == ".") continue;
      if (s == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
      } else {
        parts.push_back(s);
      }
    }
    return true;
  };
  if (!push(from, true) || !push(uri, false) || parts.empty()) return {};
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

ModelData readModel(const std::string& file, std::string_view bytes, bool geometry) {
  if (bytes.size() < 20 || le32(bytes, 0) != kGlbMagic)
    refuseFile(file, "not a binary glTF file (a .glb starts with \"glTF\")");
  if (le32(bytes, 4) != 2)
    refuseFile(file, "expected binary glTF version 2, found " + std::to_string(le32(bytes, 4)));
  const std::size_t length = le32(bytes, 8);
  if (length != bytes.size())
    refuseFile(file, "the header says " + std::to_string(length) + " bytes, the file has " +
                         std::to_string(bytes.size()));
  const std::size_t jsonLength = le32(bytes, 12);
  if (le32(bytes, 16) != kChunkJson || jsonLength > bytes.size() - 20)
    refuseFile(file, "expected the JSON chunk first, inside the file");
  const std::string_view json = bytes.substr(20, jsonLength);
  std::string_view bin;
  std::size_t at = 20 + jsonLength;
  if (at + 8 <= bytes.size()) {
    const std::size_t binLength = le32(bytes, at);
    if (le32(bytes, at + 4) != kChunkBin || binLength > bytes.size() - at - 8)
      refuseFile(file, "expected a binary chunk after the JSON, inside the file");
    bin = bytes.substr(at + 8, binLength);
  }
  JsonValue doc;
  JsonSyntaxError syntax;
  if (!parseJson(json, doc, syntax)) fail({file, syntax.pos, syntax.path}, syntax.what);
  return Reader(file, doc, bin).read(geometry);
}

void checkPicture(const std::string& file, std::string_view bytes, int& width, int& height) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    refuseFile(file, "not a PNG picture");
  if (bytes.substr(12, 4) != "IHDR") refuseFile(file, "a PNG picture without its header chunk");
  auto be32 = [&](std::size_t p) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[p + k]);
    return v;
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 8192 || h > 8192)
    refuseFile(file, "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                         " pixels (expected 1 to 8192 a side)");
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

}  // namespace quarry::scene_io
