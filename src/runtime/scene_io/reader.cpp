// SPDX-License-Identifier: MIT
#include "runtime/scene_io/reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include "runtime/scene_io/typed_doc.h"

namespace quarry::scene_io {

namespace {

// The wording completes "expected an array of ..., found ...", the message for an array field
// given something else.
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
    case FieldKind::Calls:
      return "an array of calls {\"target\", \"call\", \"arg\"}";
  }
  return "?";
}

// [SECTION] Objects, components, values, bindings, instances

struct Reader {
  // Consulted during reading for declared tags, templates, clips and controllers.
  Assets& assets;
  // Carries the file name into every position, so one Reader serves one file.
  Doc doc;

  // Reads one field value by the field's kind. `element` is true when `v` is already an item of an
  // array field: the array test is then skipped, so an inner array is judged as a single value of
  // that kind and arrays of arrays are not unfolded.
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
        // Object, Transform and Component are read alike here. The value stays a null pointer, and
        // the path text is what linkValue() later resolves, where a Component's type is checked
        // too.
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
        // Asset names are looked up at once, unlike object paths, because they do not depend on
        // the tree being read. A JSON null still yields a null pointer of the asset's own type,
        // since both branches of the conditional share that type.
        out.value.v = v.isNull() ? nullptr : &assets.templateFor(doc.nonEmpty(v, path), out.where);
        break;
      case FieldKind::Clip:
        out.value.v = v.isNull() ? nullptr : &assets.clipFor(doc.nonEmpty(v, path), out.where);
        break;
      case FieldKind::Controller:
        out.value.v =
            v.isNull() ? nullptr : &assets.controllerFor(doc.nonEmpty(v, path), out.where);
        break;
      case FieldKind::Calls:
        // Bindings go into `calls`, not into `value`; linkValue() walks them separately.
        out.calls = bindings(v, path);
        break;
    }
    return out;
  }

  /// The calls a Calls field binds (a button's onClick), each checked: target, type,
  /// operation and argument.
  std::vector<BindingBlueprint> bindings(const JsonValue& list, const std::string& path) {
    doc.array(list, path, "an array of calls {\"target\", \"call\", \"arg\"}");
    std::vector<BindingBlueprint> calls;
    for (std::size_t k = 0; k < list.items.size(); ++k) {
      const JsonValue& b = list.items[k];
      const std::string bp = itemPath(path, k);
      doc.object(b, bp, "a binding {\"target\", \"call\", \"arg\"}");
      doc.keys(b, bp, {"target", "call", "arg"}, "a binding");
      BindingBlueprint out;
      out.where = doc.at(b, bp);
      const JsonValue& target = doc.need(b, "target", bp);
      out.target.where = doc.at(target, memberPath(bp, "target"));
      // Marks the target for linkValue(), which resolves the path and then checks that the object
      // found has the component type named in "call".
      out.target.isReference = true;
      out.target.path = doc.nonEmpty(target, memberPath(bp, "target"));
      const JsonValue& call = doc.need(b, "call", bp);
      const std::string cp = memberPath(bp, "call");
      const std::string text = doc.string(call, cp);
      // Splits at the last dot, so `A.B.Run` means type `A.B` and operation `Run`. A dot at either
      // end would leave one of the names empty and is refused.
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
      // Whether "arg" must be present depends on the operation, so it is fetched as optional and
      // judged here. When it is missing, the message points at the whole binding, as there is no
      // value to point at.
      switch (out.op->arg) {
        case ArgKind::None:
          if (arg) fail(doc.at(*arg, ap), text + " takes no argument");
          break;
        case ArgKind::Int:
          // `integral` is also set for whole numbers written as 3.0 or 1e3, so those are accepted;
          // 2.5 is not.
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
      calls.push_back(std::move(out));
    }
    return calls;
  }

  /// The members of `obj` as fields of `c`; "type" is skipped.
  void fields(ComponentBlueprint& c, const JsonValue& obj, const std::string& path) {
    for (const auto& [m, v] : obj.members) {
      // component() has already read this key, and overrideObject() refuses it before it calls
      // here.
      if (m.key == "type") continue;
      const std::string fp = memberPath(path, m.key);
      const FieldDesc* f = c.type->field(m.key);
      if (!f) {
        // The known fields are listed in the message so that a misspelt key can be corrected
        // without looking up the type. The position given is the key's, not the value's.
        std::string list;
        for (const auto& d : c.type->fields) list += (list.empty() ? "" : ", ") + d.name;
        fail({doc.file(), m.keyPos, fp},
             "unknown field \"" + m.key + "\" of " + c.type->name +
                 (list.empty() ? " (it has no fields)" : " (fields: " + list + ")"));
      }
      c.setField(f, value(*f, v, fp, false));
    }
  }

  // The blueprint keeps the address of the registry's entry. overrideObject() finds components by
  // comparing these addresses, so a type must not be copied.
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
    // The type comes first, wherever "type" stands in the file, because fields() looks each key up
    // in it.
    c.type = &typeOf(doc.need(v, "type", path), memberPath(path, "type"));
    fields(c, v, path);
    return c;
  }

  // Appends to what the object already has, which lets "addComponents" use it as well: the
  // template's components stay in front.
  void components(ObjectBlueprint& o, const JsonValue& list, const std::string& path) {
    doc.array(list, path, "an array of components");
    for (std::size_t k = 0; k < list.items.size(); ++k)
      o.components.push_back(component(list.items[k], itemPath(path, k)));
  }

  /// name, tag, active and pose keys present in `v`.
  void header(ObjectBlueprint& o, const JsonValue& v, const std::string& path) {
    // Keys that are absent leave `o` as it is. That is why one method serves a new object, which
    // keeps its defaults, and a cloned or overridden one, which keeps the template's values.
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

  // New children follow those already there, so in an instance the template's own come first. The
  // parent pointer stays good when the vectors grow, because each blueprint is held through a
  // unique_ptr.
  void children(ObjectBlueprint& o, const JsonValue& list, const std::string& path) {
    doc.array(list, path, "an array of objects");
    for (std::size_t k = 0; k < list.items.size(); ++k)
      o.children.push_back(object(list.items[k], itemPath(path, k), &o));
  }

  // Calls itself through children(); the depth is bounded by the nesting the JSON parser accepts.
  std::unique_ptr<ObjectBlueprint> object(const JsonValue& v, const std::string& path,
                                          ObjectBlueprint* parent) {
    doc.object(v, path, "an object {\"name\": ...}");
    // Decided before the keys are checked, because the two forms allow different ones: "override"
    // belongs to an instance, "components" to a plain object.
    if (v.get("template")) return instance(v, path, parent);
    doc.keys(v, path,
             {"name", "tag", "active", "position", "rotation", "scale", "components", "children"},
             "an object");
    auto o = std::make_unique<ObjectBlueprint>();
    o->where = doc.at(v, path);
    o->parent = parent;
    // header() treats the name as optional, so an object without a template must be asked for it
    // here. An instance may leave it out and keep the template's.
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
    // The copy keeps the template's blueprint unchanged for other instances. The order below
    // matters: the instance's own keys, then the overrides, then the extra children, so that
    // override paths are looked up among the template's objects and not among children added by
    // this instance.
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
        // Walks one segment at a time: `Panel/Title` goes from the root to `Panel` and on to
        // `Title`. An empty segment stays where it is, so an empty key changes the root itself.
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

  // Applies one entry of "override" to an object of the clone. Unlike in a plain object,
  // "components" here is keyed by type name, and its entries edit components that exist; new ones
  // go under "addComponents".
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
        // The first component of the type takes the changes. The pointer into the vector remains
        // valid because no component is added before the loop over the types is done.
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
        // fields() would pass over "type" without a word, so it has to be refused here.
        if (fieldsObj.get("type"))
          fail(doc.atKey(fieldsObj, "type", fp), "unknown field \"type\" (the key names the type)");
        fields(*c, fieldsObj, fp);
      }
    }
    // Comes after the edits, so "components" of the same override cannot reach a component added
    // here.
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
  } else if (p.starts_with("^")) {
    // "^Level13/ParkedDumper": from the nearest object of that name up the holder's tree.
    const auto slash = p.find('/');
    const std::string name = p.substr(1, slash == std::string::npos ? slash : slash - 1);
    if (name.empty()) fail(v.where, "path \"" + p + "\" names no object after ^");
    for (at = &holder; at && at->name != name; at = at->parent) {
    }
    if (!at)
      fail(v.where,
           "path \"" + p + "\": no object named \"" + name + "\" holds the object of this field");
    rest = slash == std::string::npos ? "" : p.substr(slash + 1);
  } else {
    fail(v.where, "path \"" + p + "\" must start with /, ./, ../, ~/ or ^NAME");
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

// `holder` is the object whose component carries the value, the one that relative paths start
// from. Items of an array are linked one by one with the same field description.
void linkValue(ValueBlueprint& v, const ObjectBlueprint& holder, const FieldDesc* f,
               const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  if (v.isArray) {
    for (auto& item : v.items) linkValue(item, holder, f, sceneRoots);
    return;
  }
  for (auto& b : v.calls) {
    // No field description is passed: the type a target must have comes from the binding and is
    // checked on the next line. A live target is null and passes unchecked.
    linkValue(b.target, holder, nullptr, sceneRoots);
    if (b.target.target && !b.target.target->has(b.type->name))
      fail(b.target.where, "object at path \"" + b.target.path + "\" has no " + b.type->name);
  }
  if (!v.isReference || v.isNull) return;
  // resolve() sets the flag but does not clear it, so it is reset before each pass.
  v.live = false;
  v.target = resolve(v, holder, sceneRoots, v.live);
  // Object and Transform fields accept whatever object the path finds; a Component field also
  // needs its type present there.
  if (f && f->kind == FieldKind::Component && v.target && !v.target->has(f->componentType))
    fail(v.where, "object at path \"" + v.path + "\" has no " + f->componentType);
}

void linkTree(ObjectBlueprint& o, const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  for (auto& c : o.components)
    for (auto& f : c.fields) linkValue(f.value, o, f.desc, sceneRoots);
  for (auto& ch : o.children) linkTree(*ch, sceneRoots);
}

void setInstanceRoot(ObjectBlueprint& o, ObjectBlueprint* root) {
  // A root set earlier is kept, so objects that already belong to an inner template instance go on
  // starting `~` paths at that inner root.
  if (!o.instanceRoot) o.instanceRoot = root;
  for (auto& c : o.children) setInstanceRoot(*c, root);
}

}  // namespace

void link(const std::vector<ObjectBlueprint*>& trees,
          const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots) {
  // The trees must be complete by now: targets are plain pointers into them, and a path may lead
  // to a later sibling or another root. `trees` says whose references to fill, `sceneRoots` where
  // paths with a leading `/` begin.
  for (ObjectBlueprint* t : trees) linkTree(*t, sceneRoots);
}

// [SECTION] Files

std::unique_ptr<SceneBlueprint> readScene(Assets& assets, const std::string& file,
                                          const JsonValue& doc) {
  Reader r{assets, Doc(file)};
  r.doc.object(doc, "$", "a scene {\"objects\": [...]}");
  r.doc.keys(doc, "$", {"generated", "objects"}, "a scene");
  r.doc.generatedNote(doc);
  const JsonValue& objects = r.doc.need(doc, "objects", "$");
  r.doc.array(objects, "$.objects", "an array of objects");
  auto scene = std::make_unique<SceneBlueprint>();
  scene->file = file;
  for (std::size_t k = 0; k < objects.items.size(); ++k)
    scene->roots.push_back(r.object(objects.items[k], itemPath("$.objects", k), nullptr));
  std::vector<ObjectBlueprint*> trees;
  for (auto& root : scene->roots) trees.push_back(root.get());
  // Runs after the last root is read, so the first object may refer to the last one. The targets
  // stay valid as long as the scene owns its roots.
  link(trees, &scene->roots);
  return scene;
}

std::unique_ptr<TemplateBlueprint> readTemplate(Assets& assets, const std::string& name,
                                                const std::string& file, const JsonValue& doc) {
  Reader r{assets, Doc(file)};
  r.doc.object(doc, "$", "a template {\"root\": {...}}");
  r.doc.keys(doc, "$", {"generated", "root", "walkthrough"}, "a template");
  r.doc.generatedNote(doc);
  auto t = std::make_unique<TemplateBlueprint>();
  t->name = name;
  // The root goes through object() like a scene's objects, so it may itself be an instance of
  // another template.
  t->root = r.object(r.doc.need(doc, "root", "$"), "$.root", nullptr);
  // Done on the finished tree, so children added to an inner instance get this root when they have
  // none of their own.
  setInstanceRoot(*t->root, t->root.get());
  return t;
}

}  // namespace quarry::scene_io
