// SPDX-License-Identifier: MIT
#include "runtime/scene_io/materials.h"

#include "runtime/scene_io/load_error.h"
#include "runtime/scene_io/typed_doc.h"

namespace quarry::scene_io {

const SurfaceMaterial* MaterialTable::find(const std::string& name) const {
  for (const auto& m : materials)
    if (m.name == name) return &m;
  return nullptr;
}

MaterialTable readMaterialTable(const std::string& file, const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "a materials table {\"materials\": [...]}");
  d.keys(doc, "$", {"generated", "materials"}, "a materials table");
  d.generatedNote(doc);
  MaterialTable table;
  const JsonValue& list = d.need(doc, "materials", "$");
  d.array(list, "$.materials");
  for (std::size_t k = 0; k < list.items.size(); ++k) {
    const JsonValue& e = list.items[k];
    const std::string p = itemPath("$.materials", k);
    d.object(e, p);
    d.keys(e, p,
           {"name", "baseColor", "normal", "tile", "roughness", "metallic", "color", "projection",
            "ripples"},
           "a material");
    SurfaceMaterial m;
    m.where = d.at(e, p);
    m.name = d.nonEmpty(d.need(e, "name", p), memberPath(p, "name"));
    if (table.find(m.name))
      d.refuse(*e.get("name"), memberPath(p, "name"), "a second material \"" + m.name + "\"");
    auto picture = [&](const char* key, std::string& out) {
      if (const JsonValue* v = e.get(key)) {
        out = d.nonEmpty(*v, memberPath(p, key));
        if (!out.starts_with("textures/") || !out.ends_with(".png") ||
            out.find("..") != std::string::npos)
          d.refuse(*v, memberPath(p, key),
                   "expected a PNG of the textures folder (\"textures/NAME.png\")");
      }
    };
    picture("baseColor", m.baseColor);
    picture("normal", m.normal);
    auto unitRange = [&](const char* key, float& out) {
      if (const JsonValue* v = e.get(key)) {
        out = static_cast<float>(d.number(*v, memberPath(p, key)));
        if (out < 0.0f || out > 1.0f)
          d.refuse(*v, memberPath(p, key), "expected a number from 0 to 1");
      }
    };
    if (const JsonValue* v = e.get("tile")) {
      m.tile = static_cast<float>(d.number(*v, memberPath(p, "tile")));
      if (!(m.tile >= 0.01f && m.tile <= 1000.0f))
        d.refuse(*v, memberPath(p, "tile"), "expected metres from 0.01 to 1000");
    }
    unitRange("roughness", m.roughness);
    unitRange("metallic", m.metallic);
    if (const JsonValue* v = e.get("color")) m.color = d.color(*v, memberPath(p, "color"));
    if (const JsonValue* v = e.get("projection")) {
      const std::string s = d.string(*v, memberPath(p, "projection"));
      if (s == "world")
        m.projection = SurfaceMaterial::Projection::World;
      else if (s != "box")
        d.refuse(*v, memberPath(p, "projection"),
                 "expected \"box\" or \"world\", found \"" + s + "\"");
    }
    if (const JsonValue* v = e.get("ripples")) m.ripples = d.boolean(*v, memberPath(p, "ripples"));
    table.materials.push_back(std::move(m));
  }
  return table;
}

}  // namespace quarry::scene_io
