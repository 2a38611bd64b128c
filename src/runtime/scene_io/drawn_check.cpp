// SPDX-License-Identifier: MIT
#include "runtime/scene_io/drawn_check.h"

#include <algorithm>

#include "platform/engine.h"
#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {

namespace {

std::vector<std::string> filesUnder(const std::filesystem::path& dir, const char* folder,
                                    const char* extension) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir / folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == extension)
      out.push_back(std::filesystem::relative(it->path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

const std::string& stringField(const ComponentBlueprint& c, const char* name, const Where*& where) {
  static const std::string kNone;
  for (const auto& f : c.fields)
    if (f.desc == c.type->field(name)) {
      where = &f.value.where;
      return std::get<std::string>(f.value.value.v);
    }
  where = nullptr;
  return kNone;
}

}  // namespace

DrawnCheck::DrawnCheck(const std::filesystem::path& dir, std::vector<std::string>& errors)
    : dir_(dir) {
  auto attempt = [&](auto&& f) {
    try {
      f();
    } catch (const LoadError& e) {
      errors.push_back(e.what());
    }
  };
  for (const auto& file : filesUnder(dir, "textures", ".png")) {
    pictures_[file] = false;
    attempt([&] {
      std::string bytes;
      if (!readFileBytes(dir / file, bytes)) throw LoadError(file + ": cannot read the file");
      int w = 0, h = 0;
      checkPicture(file, bytes, w, h);
      pictures_[file] = true;
    });
  }
  auto pictureThere = [&](const Where& where, const std::string& file) {
    if (!pictures_.contains(file)) fail(where, "no picture " + file + " in the assets folder");
  };
  std::error_code ec;
  if (std::filesystem::exists(dir / "materials.json", ec))
    attempt([&] {
      std::string text;
      if (!readFileBytes(dir / "materials.json", text))
        throw LoadError("materials.json: cannot read the file");
      JsonValue doc;
      JsonSyntaxError syntax;
      if (!parseJson(text, doc, syntax))
        fail({"materials.json", syntax.pos, syntax.path}, syntax.what);
      table_ = readMaterialTable("materials.json", doc);
      tableRead_ = true;
      for (const auto& m : table_.materials) {
        if (!m.baseColor.empty()) pictureThere(m.where, m.baseColor);
        if (!m.normal.empty()) pictureThere(m.where, m.normal);
      }
    });
  for (const auto& file : filesUnder(dir, "models", ".glb")) {
    models_[file] = nullptr;
    attempt([&] {
      std::string bytes;
      if (!readFileBytes(dir / file, bytes)) throw LoadError(file + ": cannot read the file");
      auto model = std::make_unique<ModelData>(readModel(file, bytes, false));
      for (std::size_t k = 0; k < model->images.size(); ++k)
        pictureThere({file, {}, itemPath("$.images", k)}, model->images[k]);
      for (std::size_t k = 0; k < model->materials.size(); ++k)
        for (const auto& layer : model->materials[k].layers)
          if (!table_.find(layer))
            fail({file, {}, itemPath("$.materials", k) + ".extras.quarry.layers"},
                 "no material \"" + layer + "\" in materials.json for a terrain layer");
      models_[file] = std::move(model);
    });
  }
}

void DrawnCheck::tree(const ObjectBlueprint& o, std::vector<std::string>& errors) const {
  const ComponentType& mesh = MeshRenderer::staticType();
  const ComponentType& particles = ParticleEmitter::staticType();
  for (const auto& c : o.components) {
    if (c.type == &mesh) {
      const Where *modelAt = nullptr, *nodeAt = nullptr, *materialAt = nullptr;
      const std::string& model = stringField(c, "model", modelAt);
      const std::string& node = stringField(c, "node", nodeAt);
      const std::string& material = stringField(c, "material", materialAt);
      if (!model.empty()) {
        const auto it = models_.find(model);
        if (it == models_.end()) {
          errors.push_back(formatError(
              *modelAt, "no model " + model + " (models are .glb files under models/)"));
        } else if (it->second && !node.empty() && it->second->findNode(node) < 0) {
          errors.push_back(formatError(*nodeAt, "no node \"" + node + "\" in " + model));
        }
        if (!material.empty())
          errors.push_back(formatError(
              *materialAt, "a model brings its own materials (material is for shapes)"));
      } else if (!node.empty()) {
        errors.push_back(formatError(*nodeAt, "a node without a model"));
      }
      if (!material.empty() && model.empty() && tableRead_ && !table_.find(material))
        errors.push_back(
            formatError(*materialAt, "no material \"" + material + "\" in materials.json"));
      if (!material.empty() && model.empty() && !tableRead_ &&
          !std::filesystem::exists(dir_ / "materials.json"))
        errors.push_back(
            formatError(*materialAt, "no materials.json for the material \"" + material + "\""));
    } else if (c.type == &particles) {
      const Where* at = nullptr;
      const std::string& texture = stringField(c, "texture", at);
      if (!texture.empty() && !pictures_.contains(texture))
        errors.push_back(formatError(*at, "no picture " + texture + " in the assets folder"));
    }
  }
  for (const auto& ch : o.children) tree(*ch, errors);
}

}  // namespace quarry::scene_io
