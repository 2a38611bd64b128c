#include "runtime/scene_io/reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

namespace quarry::scene_io {

namespace {

// [SECTION] Typed access to a document, failing with the file's positions

class Doc {
 public:
  explicit Doc(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  Where at(const JsonValue& v, const std::string& path) const { return {file_, v.pos, path}; }
  Where atKey(const JsonValue& obj, std::string_view key, const std::string& path) const {
    return {file_, obj.keyPos(key), memberPath(path, key)};
  }

  void object(const JsonValue& v, const std::string& path,
              std::string_view what = "an object") const {
    if (!v.isObject())
      fail(at(v, path), "expected " + std::string(what) + ", found " + v.typeName());
  }
  void array(const JsonValue& v, const std::string& path,
             std::string_view what = "an array") const {
    if (!v.isArray())
      fail(at(v, path), "expected " + std::string(what) + ", found " + v.typeName());
  }
  /// Refuses keys outside `allowed`.
  void keys(const JsonValue& obj, const std::string& path,
            std::initializer_list<std::string_view> allowed, std::string_view what) const {
    for (const auto& [m, v] : obj.members) {
      if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
      std::string list;
      for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      fail(atKey(obj, m.key, path), "unknown key \"" + m.key + "\" of " + std::string(what) +
                                        " (expected one of: " + list + ")");
    }
  }
  const JsonValue& need(const JsonValue& obj, std::string_view key, const std::string& path) const {
    const JsonValue* v = obj.get(key);
    if (!v) fail(at(obj, path), "missing \"" + std::string(key) + "\"");
    return *v;
  }
  std::string string(const JsonValue& v, const std::string& path) const {
    if (!v.isString()) fail(at(v, path), std::string("expected a string, found ") + v.typeName());
    return v.string;
  }
  std::string nonEmpty(const JsonValue& v, const std::string& path) const {
    std::string s = string(v, path);
    if (s.empty()) fail(at(v, path), "expected a non-empty string");
    return s;
  }
  // Every number of a data file ends up in a float or an int of the game: one beyond
  // their range is refused, never cast (to infinity, or wrapped round).
  double number(const JsonValue& v, const std::string& path) const {
    if (!v.isNumber()) fail(at(v, path), std::string("expected a number, found ") + v.typeName());
    if (!std::isfinite(v.number) || std::fabs(v.number) > std::numeric_limits<float>::max())
      fail(at(v, path), "expected a number within the float range, found one beyond it");
    return v.number;
  }
  long long integer(const JsonValue& v, const std::string& path) const {
    if (!v.isNumber() || !v.integral)
      fail(at(v, path), std::string("expected an integer, found ") +
                            (v.isNumber() ? "a fraction" : v.typeName()));
    if (v.integer < std::numeric_limits<int>::min() || v.integer > std::numeric_limits<int>::max())
      fail(at(v, path),
           "expected an integer within the 32-bit range, found " + std::to_string(v.integer));
    return v.integer;
  }
  bool boolean(const JsonValue& v, const std::string& path) const {
    if (!v.isBool())
      fail(at(v, path), std::string("expected true or false, found ") + v.typeName());
    return v.boolean;
  }
  template <int N>
  glm::vec<N, float> vec(const JsonValue& v, const std::string& path) const {
    const char* shape = N == 2 ? "[x, y]" : "[x, y, z]";
    if (!v.isArray() || v.items.size() != static_cast<std::size_t>(N))
      fail(at(v, path), std::string("expected ") + shape + ", found " +
                            (v.isArray() ? "an array of " + std::to_string(v.items.size())
                                         : std::string(v.typeName())));
    glm::vec<N, float> out(0.0f);
    for (int k = 0; k < N; ++k)
      out[k] = static_cast<float>(number(v.items[static_cast<std::size_t>(k)],
                                         itemPath(path, static_cast<std::size_t>(k))));
    return out;
  }
  Color color(const JsonValue& v, const std::string& path) const {
    const char* expected = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
    if (v.isString()) {
      const std::string& s = v.string;
      if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(at(v, path), expected);
      float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      for (std::size_t k = 1; k < s.size(); k += 2) {
        int byte = 0;
        for (std::size_t j = k; j < k + 2; ++j) {
          const char h = s[j];
          int d = 0;
          if (h >= '0' && h <= '9')
            d = h - '0';
          else if (h >= 'a' && h <= 'f')
            d = h - 'a' + 10;
          else if (h >= 'A' && h <= 'F')
            d = h - 'A' + 10;
          else
            fail(at(v, path), expected);
          byte = byte * 16 + d;
        }
        ch[(k - 1) / 2] = static_cast<float>(byte) / 255.0f;
      }
      return {ch[0], ch[1], ch[2], ch[3]};
    }
    if (v.isArray() && (v.items.size() == 3 || v.items.size() == 4)) {
      float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      for (std::size_t k = 0; k < v.items.size(); ++k) {
        ch[k] = static_cast<float>(number(v.items[k], itemPath(path, k)));
        if (ch[k] < 0.0f || ch[k] > 1.0f)
          fail(at(v.items[k], itemPath(path, k)), "expected a channel 0..1");
      }
      return {ch[0], ch[1], ch[2], ch[3]};
    }
    fail(at(v, path), expected);
  }

 private:
  std::string file_;
};

const char* kindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
      return "true or false";
    case FieldKind::Int:
      return "an integer";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a string";
    case FieldKind::Vec2:
      return "[x, y]";
    case FieldKind::Vec3:
      return "[x, y, z]";
    case FieldKind::Color:
      return "a colour";
    case FieldKind::Object:
      return "an object path or null";
    case FieldKind::Transform:
      return "an object path or null";
    case FieldKind::Component:
      return "an object path or null";
    case FieldKind::Template:
      return "a template name or null";
    case FieldKind::Clip:
      return "an audio clip name or null";
    case FieldKind::Controller:
      return "an animator controller name or null";
  }
  return "?";
}

// [SECTION] Objects, components, values, bindings, instances

struct Reader {
  Assets& assets;
  Doc doc;

  ValueBlueprint value(const FieldDesc& f, const JsonValue& v, const std::string& path,
                       bool element) {
    ValueBlueprint out;
    out.where = doc.at(v, path);
    if (f.isArray && !element) {
      if (!v.isArray())
        fail(out.where,
             std::string("expected an array of ") + kindName(f.kind) + ", found " + v.typeName());
      out.isArray = true;
      for (std::size_t k = 0; k < v.items.size(); ++k)
        out.items.push_back(value(f, v.items[k], itemPath(path, k), true));
      return out;
    }
    switch (f.kind) {
      case FieldKind::Bool:
        out.value.v = doc.boolean(v, path);
        break;
      case FieldKind::Int:
        out.value.v = doc.integer(v, path);
        break;
      case FieldKind::Float:
        out.value.v = doc.number(v, path);
        break;
      case FieldKind::String:
        out.value.v = doc.string(v, path);
        break;
      case FieldKind::Vec2:
        out.value.v = doc.vec<2>(v, path);
        break;
      case FieldKind::Vec3:
        out.value.v = doc.vec<3>(v, path);
        break;
      case FieldKind::Color:
        out.value.v = doc.color(v, path);
        break;
      case FieldKind::Object:
      case FieldKind::Transform:
      case FieldKind::Component:
        out.isReference = true;
        out.value.v = static_cast<SceneObject*>(nullptr);
        if (v.isNull())
          out.isNull = true;
        else if (v.isString())
          out.path = v.string;
        else
          fail(out.where, std::string("expected an object path or null, found ") + v.typeName());
        break;
      case FieldKind::Template:
        out.value.v = v.isNull() ? nullptr : &assets.templateFor(doc.nonEmpty(v, path), out.where);
        break;
      case FieldKind::Clip:
        out.value.v = v.isNull() ? nullptr : &assets.clipFor(doc.nonEmpty(v, path), out.where);
        break;
      case FieldKind::Controller:
        out.value.v =
            v.isNull() ? nullptr : &assets.controllerFor(doc.nonEmpty(v, path), out.where);
        break;
    }
    return out;
  }

  static const char* bindingKey(BindingBlueprint::Event e) {
    switch (e) {
      case BindingBlueprint::Event::Click:
        return "onClick";
      case BindingBlueprint::Event::Press:
        return "onPress";
      case BindingBlueprint::Event::Release:
        return "onRelease";
    }
    return "?";
  }

  void bindings(ComponentBlueprint& c, BindingBlueprint::Event event, const JsonValue& list,
                const std::string& path) {
    doc.array(list, path, "an array of bindings");
    // An override's list replaces the template's list for that event.
    std::erase_if(c.bindings, [event](const BindingBlueprint& b) { return b.event == event; });
    for (std::size_t k = 0; k < list.items.size(); ++k) {
      const JsonValue& b = list.items[k];
      const std::string bp = itemPath(path, k);
      doc.object(b, bp, "a binding {\"target\", \"call\", \"arg\"}");
      doc.keys(b, bp, {"target", "call", "arg"}, "a binding");
      BindingBlueprint out;
      out.event = event;
      out.where = doc.at(b, bp);
      const JsonValue& target = doc.need(b, "target", bp);
      out.target.where = doc.at(target, memberPath(bp, "target"));
      out.target.isReference = true;
      out.target.path = doc.nonEmpty(target, memberPath(bp, "target"));
      const JsonValue& call = doc.need(b, "call", bp);
      const std::string cp = memberPath(bp, "call");
      const std::string text = doc.string(call, cp);
      const auto dot = text.rfind('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        fail(doc.at(call, cp), "expected \"Type.Operation\", found \"" + text + "\"");
      const std::string typeName = text.substr(0, dot), opName = text.substr(dot + 1);
      out.type = ComponentRegistry::instance().find(typeName);
      if (!out.type) fail(doc.at(call, cp), "unknown component type \"" + typeName + "\"");
      out.op = out.type->operation(opName);
      if (!out.op) fail(doc.at(call, cp), typeName + " has no operation \"" + opName + "\"");
      const JsonValue* arg = b.get("arg");
      const std::string ap = memberPath(bp, "arg");
      switch (out.op->arg) {
        case ArgKind::None:
          if (arg) fail(doc.at(*arg, ap), text + " takes no argument");
          break;
        case ArgKind::Int:
          if (!arg || !arg->isNumber() || !arg->integral)
            fail(arg ? doc.at(*arg, ap) : out.where, text + " takes an integer \"arg\"");
          out.arg = static_cast<int>(doc.integer(*arg, ap));
          break;
        case ArgKind::Float:
          if (!arg || !arg->isNumber())
            fail(arg ? doc.at(*arg, ap) : out.where, text + " takes a number \"arg\"");
          out.arg = static_cast<float>(doc.number(*arg, ap));
          break;
        case ArgKind::String:
          if (!arg || !arg->isString())
            fail(arg ? doc.at(*arg, ap) : out.where, text + " takes a string \"arg\"");
          out.arg = arg->string;
          break;
      }
      c.bindings.push_back(std::move(out));
    }
  }

  /// The members of `obj` as fields (and bindings) of `c`; "type" is skipped.
  void fields(ComponentBlueprint& c, const JsonValue& obj, const std::string& path) {
    for (const auto& [m, v] : obj.members) {
      if (m.key == "type") continue;
      const std::string fp = memberPath(path, m.key);
      if (c.type->name == "Button" && !c.type->field(m.key)) {
        bool bound = false;
        for (auto e : {BindingBlueprint::Event::Click, BindingBlueprint::Event::Press,
                       BindingBlueprint::Event::Release})
          if (m.key == bindingKey(e)) {
            bindings(c, e, v, fp);
            bound = true;
          }
        if (bound) continue;
      }
      const FieldDesc* f = c.type->field(m.key);
      if (!f) {
        std::string list;
        for (const auto& d : c.type->fields) list += (list.empty() ? "" : ", ") + d.name;
        if (c.type->name == "Button") list += ", onClick, onPress, onRelease";
        fail({doc.file(), m.keyPos, fp},
             "unknown field \"" + m.key + "\" of " + c.type->name +
                 (list.empty() ? " (it has no fields)" : " (fields: " + list + ")"));
      }
      c.setField(f, value(*f, v, fp, false));
    }
  }

  const ComponentType& typeOf(const JsonValue& v, const std::string& path) {
    const std::string name = doc.string(v, path);
    const ComponentType* t = ComponentRegistry::instance().find(name);
    if (!t) fail(doc.at(v, path), "unknown component type \"" + name + "\"");
    return *t;
  }

  ComponentBlueprint component(const JsonValue& v, const std::string& path) {
    doc.object(v, path, "a component {\"type\": ...}");
    ComponentBlueprint c;
    c.where = doc.at(v, path);
    c.type = &typeOf(doc.need(v, "type", path), memberPath(path, "type"));
    fields(c, v, path);
    return c;
  }

  void components(ObjectBlueprint& o, const JsonValue& list, const std::string& path) {
    doc.array(list, path, "an array of components");
    for (std::size_t k = 0; k < list.items.size(); ++k)
      o.components.push_back(component(list.items[k], itemPath(path, k)));
  }

  /// name, tag, active and pose keys present in `v`.
  void header(ObjectBlueprint& o, const JsonValue& v, const std::string& path) {
    if (const JsonValue* n = v.get("name")) o.name = doc.nonEmpty(*n, memberPath(path, "name"));
    if (const JsonValue* t = v.get("tag")) {
      const std::string tp = memberPath(path, "tag");
      o.tag = doc.nonEmpty(*t, tp);
      if (!assets.tagDeclared(o.tag))
        fail(doc.at(*t, tp), "undeclared tag \"" + o.tag + "\" (declare it in build.json)");
    }
    if (const JsonValue* a = v.get("active"))
      o.active = doc.boolean(*a, memberPath(path, "active"));
    if (const JsonValue* p = v.get("position"))
      o.position = doc.vec<3>(*p, memberPath(path, "position"));
    if (const JsonValue* r = v.get("rotation"))
      o.rotation = doc.vec<3>(*r, memberPath(path, "rotation"));
    if (const JsonValue* s = v.get("scale")) o.scale = doc.vec<3>(*s, memberPath(path, "scale"));
  }

  void children(ObjectBlueprint& o, const JsonValue& list, const std::string& path) {
    doc.array(list, path, "an array of objects");
    for (std::size_t k = 0; k < list.items.size(); ++k)
      o.children.push_back(object(list.items[k], itemPath(path, k), &o));
  }

  std::unique_ptr<ObjectBlueprint> object(const JsonValue& v, const std::string& path,
                                          ObjectBlueprint* parent) {
    doc.object(v, path, "an object {\"name\": ...}");
    if (v.get("template")) return instance(v, path, parent);
    doc.keys(v, path,
             {"name", "tag", "active", "position", "rotation", "scale", "components", "children"},
             "an object");
    auto o = std::make_unique<ObjectBlueprint>();
    o->where = doc.at(v, path);
    o->parent = parent;
    doc.need(v, "name", path);
    header(*o, v, path);
    if (const JsonValue* c = v.get("components"))
      components(*o, *c, memberPath(path, "components"));
    if (const JsonValue* c = v.get("children")) children(*o, *c, memberPath(path, "children"));
    return o;
  }

  std::unique_ptr<ObjectBlueprint> instance(const JsonValue& v, const std::string& path,
                                            ObjectBlueprint* parent) {
    doc.keys(v, path,
             {"template", "name", "tag", "active", "position", "rotation", "scale", "override",
              "children"},
             "a template instance");
    const JsonValue& t = *v.get("template");
    const std::string tp = memberPath(path, "template");
    const std::string name = doc.nonEmpty(t, tp);
    const TemplateBlueprint& bp = assets.templateBlueprint(name, doc.at(t, tp));
    std::unique_ptr<ObjectBlueprint> root = clone(*bp.root);
    root->parent = parent;
    header(*root, v, path);
    if (const JsonValue* ov = v.get("override")) {
      const std::string op = memberPath(path, "override");
      doc.object(*ov, op, "an object of paths inside the instance");
      for (const auto& [m, change] : ov->members) {
        const std::string cp = memberPath(op, m.key);
        ObjectBlueprint* target = root.get();
        std::string rest = m.key;
        while (!rest.empty()) {
          const auto slash = rest.find('/');
          const std::string seg = rest.substr(0, slash);
          rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
          target = seg.empty() ? target : target->child(seg);
          if (!target)
            fail({doc.file(), m.keyPos, cp},
                 "no object at path \"" + m.key + "\" in template \"" + name + "\"");
        }
        overrideObject(*target, change, cp, name);
      }
    }
    if (const JsonValue* c = v.get("children")) children(*root, *c, memberPath(path, "children"));
    return root;
  }

  void overrideObject(ObjectBlueprint& o, const JsonValue& v, const std::string& path,
                      const std::string& templ) {
    doc.object(v, path, "an object of changes");
    doc.keys(
        v, path,
        {"name", "tag", "active", "position", "rotation", "scale", "components", "addComponents"},
        "an override");
    header(o, v, path);
    if (const JsonValue* cs = v.get("components")) {
      const std::string csp = memberPath(path, "components");
      doc.object(*cs, csp, "an object of component type -> fields");
      for (const auto& [m, fieldsObj] : cs->members) {
        const std::string fp = memberPath(csp, m.key);
        const ComponentType* type = ComponentRegistry::instance().find(m.key);
        if (!type) fail({doc.file(), m.keyPos, fp}, "unknown component type \"" + m.key + "\"");
        ComponentBlueprint* c = nullptr;
        for (auto& existing : o.components)
          if (existing.type == type) {
            c = &existing;
            break;
          }
        if (!c)
          fail({doc.file(), m.keyPos, fp}, "no " + m.key + " on \"" + o.pathName() +
                                               "\" of template \"" + templ +
                                               "\" (use addComponents)");
        doc.object(fieldsObj, fp, "an object of fields");
        if (fieldsObj.get("type"))
          fail(doc.atKey(fieldsObj, "type", fp), "unknown field \"type\" (the key names the type)");
        fields(*c, fieldsObj, fp);
      }
    }
    if (const JsonValue* add = v.get("addComponents"))
      components(o, *add, memberPath(path, "addComponents"));
  }
};

// [SECTION] Linking references

const ObjectBlueprint* resolve(const ValueBlueprint& v, const ObjectBlueprint& holder,
                               const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots,
                               bool& live) {
  const std::string& p = v.path;
  auto missing = [&] { fail(v.where, "no object at path \"" + p + "\""); };
  const ObjectBlueprint* at = nullptr;
  std::string rest;
  if (p.starts_with("/")) {
    if (!sceneRoots) {
      live = true;
      return nullptr;
    }
    rest = p.substr(1);
    const auto slash = rest.find('/');
    const std::string first = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    for (const auto& r : *sceneRoots)
      if (r->name == first) {
        at = r.get();
        break;
      }
    if (!at) missing();
  } else if (p == "~" || p.starts_with("~/")) {
    at = holder.instanceRoot;
    if (!at) fail(v.where, "path \"" + p + "\" starts with ~ outside a template instance");
    rest = p.size() > 1 ? p.substr(2) : "";
  } else if (p == "." || p == ".." || p.starts_with("./") || p.starts_with("../")) {
    at = &holder;
    rest = p;
  } else {
    fail(v.where, "path \"" + p + "\" must start with /, ./, ../ or ~/");
  }
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string seg = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      at = at->parent;
      if (!at) fail(v.where, "path \"" + p + "\" climbs above the top of the tree");
    } else {
      at = at->child(seg);
      if (!at) missing();
    }
  }
  return at;
}

void linkValue(ValueBlueprint& v, const ObjectBlueprint& holder, const FieldDesc* f,
               const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  if (v.isArray) {
    for (auto& item : v.items) linkValue(item, holder, f, sceneRoots);
    return;
  }
  if (!v.isReference || v.isNull) return;
  v.live = false;
  v.target = resolve(v, holder, sceneRoots, v.live);
  if (f && f->kind == FieldKind::Component && v.target && !v.target->has(f->componentType))
    fail(v.where, "object at path \"" + v.path + "\" has no " + f->componentType);
}

void linkTree(ObjectBlueprint& o, const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  for (auto& c : o.components) {
    for (auto& f : c.fields) linkValue(f.value, o, f.desc, sceneRoots);
    for (auto& b : c.bindings) {
      linkValue(b.target, o, nullptr, sceneRoots);
      if (b.target.target && !b.target.target->has(b.type->name))
        fail(b.target.where, "object at path \"" + b.target.path + "\" has no " + b.type->name);
    }
  }
  for (auto& ch : o.children) linkTree(*ch, sceneRoots);
}

void setInstanceRoot(ObjectBlueprint& o, ObjectBlueprint* root) {
  if (!o.instanceRoot) o.instanceRoot = root;
  for (auto& c : o.children) setInstanceRoot(*c, root);
}

}  // namespace

void link(const std::vector<ObjectBlueprint*>& trees,
          const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  for (ObjectBlueprint* t : trees) linkTree(*t, sceneRoots);
}

// [SECTION] Files

std::unique_ptr<SceneBlueprint> readScene(Assets& assets, const std::string& file,
                                          const JsonValue& doc) {
  Reader r{assets, Doc(file)};
  r.doc.object(doc, "$", "a scene {\"objects\": [...]}");
  r.doc.keys(doc, "$", {"objects"}, "a scene");
  const JsonValue& objects = r.doc.need(doc, "objects", "$");
  r.doc.array(objects, "$.objects", "an array of objects");
  auto scene = std::make_unique<SceneBlueprint>();
  scene->file = file;
  for (std::size_t k = 0; k < objects.items.size(); ++k)
    scene->roots.push_back(r.object(objects.items[k], itemPath("$.objects", k), nullptr));
  std::vector<ObjectBlueprint*> trees;
  for (auto& root : scene->roots) trees.push_back(root.get());
  link(trees, &scene->roots);
  return scene;
}

std::unique_ptr<TemplateBlueprint> readTemplate(Assets& assets, const std::string& name,
                                                const std::string& file, const JsonValue& doc) {
  Reader r{assets, Doc(file)};
  r.doc.object(doc, "$", "a template {\"root\": {...}}");
  r.doc.keys(doc, "$", {"root", "walkthrough"}, "a template");
  auto t = std::make_unique<TemplateBlueprint>();
  t->name = name;
  t->root = r.object(r.doc.need(doc, "root", "$"), "$.root", nullptr);
  setInstanceRoot(*t->root, t->root.get());
  return t;
}

std::unique_ptr<AnimatorController> readController(const std::string& name, const std::string& file,
                                                   const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "an animator controller {\"clips\", \"layers\"}");
  d.keys(doc, "$", {"clips", "layers"}, "an animator controller");
  auto ctl = std::make_unique<AnimatorController>();
  ctl->name = name;
  if (const JsonValue* clips = doc.get("clips")) {
    d.array(*clips, "$.clips");
    for (std::size_t k = 0; k < clips->items.size(); ++k) {
      const JsonValue& c = clips->items[k];
      const std::string cp = itemPath("$.clips", k);
      d.object(c, cp);
      d.keys(c, cp, {"name", "length", "loop", "tracks"}, "a clip");
      AnimationClip clip;
      clip.name = d.nonEmpty(d.need(c, "name", cp), memberPath(cp, "name"));
      for (const auto& other : ctl->clips)
        if (other.name == clip.name)
          fail(d.at(*c.get("name"), memberPath(cp, "name")), "a second clip \"" + clip.name + "\"");
      if (const JsonValue* l = c.get("length")) {
        clip.length = static_cast<float>(d.number(*l, memberPath(cp, "length")));
        if (!(clip.length > 0.0f))
          fail(d.at(*l, memberPath(cp, "length")), "expected a length above 0");
      }
      if (const JsonValue* l = c.get("loop")) clip.loop = d.boolean(*l, memberPath(cp, "loop"));
      if (const JsonValue* tracks = c.get("tracks")) {
        const std::string tsp = memberPath(cp, "tracks");
        d.array(*tracks, tsp);
        for (std::size_t j = 0; j < tracks->items.size(); ++j) {
          const JsonValue& t = tracks->items[j];
          const std::string tp = itemPath(tsp, j);
          d.object(t, tp);
          d.keys(t, tp, {"path", "keys"}, "a track");
          PoseTrack track;
          if (const JsonValue* p = t.get("path")) track.path = d.string(*p, memberPath(tp, "path"));
          track.animatesPosition = track.animatesRotation = false;
          const JsonValue& keys = d.need(t, "keys", tp);
          const std::string ksp = memberPath(tp, "keys");
          d.array(keys, ksp);
          for (std::size_t i = 0; i < keys.items.size(); ++i) {
            const JsonValue& key = keys.items[i];
            const std::string kp = itemPath(ksp, i);
            d.object(key, kp);
            d.keys(key, kp, {"t", "pos", "rot"}, "a key");
            PoseKey pk;
            pk.time = static_cast<float>(d.number(d.need(key, "t", kp), memberPath(kp, "t")));
            if (!track.keys.empty() && pk.time < track.keys.back().time)
              fail(d.at(*key.get("t"), memberPath(kp, "t")), "expected keys in ascending time");
            if (const JsonValue* p = key.get("pos")) {
              pk.position = d.vec<3>(*p, memberPath(kp, "pos"));
              track.animatesPosition = true;
            }
            if (const JsonValue* p = key.get("rot")) {
              pk.rotation = d.vec<3>(*p, memberPath(kp, "rot"));
              track.animatesRotation = true;
            }
            track.keys.push_back(pk);
          }
          clip.tracks.push_back(std::move(track));
        }
      }
      ctl->clips.push_back(std::move(clip));
    }
  }
  const JsonValue& layers = d.need(doc, "layers", "$");
  d.array(layers, "$.layers");
  for (std::size_t k = 0; k < layers.items.size(); ++k) {
    const JsonValue& l = layers.items[k];
    const std::string lp = itemPath("$.layers", k);
    d.object(l, lp);
    d.keys(l, lp, {"name", "default", "states"}, "a layer");
    AnimatorLayer layer;
    layer.name = d.nonEmpty(d.need(l, "name", lp), memberPath(lp, "name"));
    const JsonValue& states = d.need(l, "states", lp);
    const std::string ssp = memberPath(lp, "states");
    d.array(states, ssp);
    for (std::size_t j = 0; j < states.items.size(); ++j) {
      const JsonValue& s = states.items[j];
      const std::string sp = itemPath(ssp, j);
      d.object(s, sp);
      d.keys(s, sp, {"name", "clip", "speed"}, "a state");
      AnimatorState st;
      st.name = d.nonEmpty(d.need(s, "name", sp), memberPath(sp, "name"));
      if (const JsonValue* c = s.get("clip")) {
        const std::string clipName = d.string(*c, memberPath(sp, "clip"));
        for (std::size_t i = 0; i < ctl->clips.size(); ++i)
          if (ctl->clips[i].name == clipName) st.clip = static_cast<int>(i);
        if (st.clip < 0)
          fail(d.at(*c, memberPath(sp, "clip")), "no clip \"" + clipName + "\" in this controller");
      }
      if (const JsonValue* sp2 = s.get("speed"))
        st.speed = static_cast<float>(d.number(*sp2, memberPath(sp, "speed")));
      layer.states.push_back(std::move(st));
    }
    if (const JsonValue* def = l.get("default")) {
      const std::string dn = d.string(*def, memberPath(lp, "default"));
      layer.defaultState = -1;
      for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == dn) layer.defaultState = static_cast<int>(i);
      if (layer.defaultState < 0)
        fail(d.at(*def, memberPath(lp, "default")), "no state \"" + dn + "\" in this layer");
    }
    ctl->layers.push_back(std::move(layer));
  }
  return ctl;
}

std::vector<AudioClip> readClips(const std::string& file, const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "an audio list {\"clips\": [...]}");
  d.keys(doc, "$", {"clips"}, "an audio list");
  const JsonValue& clips = d.need(doc, "clips", "$");
  d.array(clips, "$.clips");
  std::vector<AudioClip> out;
  for (std::size_t k = 0; k < clips.items.size(); ++k) {
    const JsonValue& c = clips.items[k];
    const std::string cp = itemPath("$.clips", k);
    d.object(c, cp);
    d.keys(c, cp, {"name", "length", "synth"}, "an audio clip");
    AudioClip clip;
    clip.name = d.nonEmpty(d.need(c, "name", cp), memberPath(cp, "name"));
    for (const auto& other : out)
      if (other.name == clip.name)
        fail(d.at(*c.get("name"), memberPath(cp, "name")), "a second clip \"" + clip.name + "\"");
    clip.length = static_cast<float>(d.number(d.need(c, "length", cp), memberPath(cp, "length")));
    if (!(clip.length > 0.0f))
      fail(d.at(*c.get("length"), memberPath(cp, "length")), "expected a length above 0");
    if (const JsonValue* s = c.get("synth")) clip.synth = d.string(*s, memberPath(cp, "synth"));
    out.push_back(std::move(clip));
  }
  return out;
}

std::vector<Assets::SceneEntry> readBuildOrder(const std::string& file, const JsonValue& doc,
                                               std::vector<std::string>& tags) {
  Doc d(file);
  d.object(doc, "$", "a build order {\"scenes\", \"tags\"}");
  d.keys(doc, "$", {"scenes", "tags"}, "a build order");
  if (const JsonValue* t = doc.get("tags")) {
    d.array(*t, "$.tags", "an array of tag names");
    for (std::size_t k = 0; k < t->items.size(); ++k)
      tags.push_back(d.nonEmpty(t->items[k], itemPath("$.tags", k)));
  }
  const JsonValue& scenes = d.need(doc, "scenes", "$");
  d.array(scenes, "$.scenes");
  std::vector<Assets::SceneEntry> out;
  std::vector<const JsonValue*> buildValues;
  std::vector<std::string> buildPaths;
  for (std::size_t k = 0; k < scenes.items.size(); ++k) {
    const JsonValue& s = scenes.items[k];
    const std::string sp = itemPath("$.scenes", k);
    d.object(s, sp);
    d.keys(s, sp, {"build", "name", "file"}, "a scene entry");
    Assets::SceneEntry e;
    const JsonValue& b = d.need(s, "build", sp);
    const long long n = d.integer(b, memberPath(sp, "build"));
    if (n < 0 || n > 1000)
      fail(d.at(b, memberPath(sp, "build")), "expected a build number 0, 1, 2, ...");
    e.build = static_cast<int>(n);
    for (std::size_t j = 0; j < out.size(); ++j)
      if (out[j].build == e.build)
        fail(d.at(b, memberPath(sp, "build")),
             "build number " + std::to_string(n) + " is already taken by \"" + out[j].name + "\"");
    e.name = d.nonEmpty(d.need(s, "name", sp), memberPath(sp, "name"));
    const JsonValue& f = d.need(s, "file", sp);
    e.file = d.nonEmpty(f, memberPath(sp, "file"));
    e.where = d.at(f, memberPath(sp, "file"));
    out.push_back(std::move(e));
    buildValues.push_back(&b);
    buildPaths.push_back(memberPath(sp, "build"));
  }
  // 0, 1, 2, ... without gaps: the first entry past a missing number is the one to blame.
  for (std::size_t expected = 0; expected < out.size(); ++expected) {
    bool found = false;
    for (const auto& e : out) found = found || e.build == static_cast<int>(expected);
    if (found) continue;
    std::size_t blame = 0;
    int best = -1;
    for (std::size_t j = 0; j < out.size(); ++j)
      if (out[j].build > static_cast<int>(expected) && (best < 0 || out[j].build < best)) {
        best = out[j].build;
        blame = j;
      }
    fail(d.at(*buildValues[blame], buildPaths[blame]),
         "build numbers must run 0, 1, 2, ... without gaps: " + std::to_string(expected) +
             " is missing");
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.build < b.build; });
  return out;
}

}  // namespace quarry::scene_io
