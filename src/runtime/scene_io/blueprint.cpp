// SPDX-License-Identifier: MIT
#include "runtime/scene_io/blueprint.h"

#include <functional>
#include <unordered_map>

#include "runtime/core/world.h"

namespace quarry::scene_io {

// Fields are matched by descriptor address. A replaced value keeps its place in the list, and so
// its turn when finish sets the fields.
void ComponentBlueprint::setField(const FieldDesc* desc, ValueBlueprint v) {
  for (auto& f : fields)
    if (f.desc == desc) {
      f.value = std::move(v);
      return;
    }
  fields.push_back({desc, std::move(v)});
}

// Looks at direct children only; when names repeat, the first in order wins.
ObjectBlueprint* ObjectBlueprint::child(std::string_view n) const {
  for (const auto& c : children)
    if (c->name == n) return c.get();
  return nullptr;
}

bool ObjectBlueprint::has(const std::string& typeName) const {
  for (const auto& c : components)
    if (c.type->name == typeName) return true;
  return false;
}

// Has no leading slash, unlike the absolute paths that findLive takes.
std::string ObjectBlueprint::pathName() const {
  std::string p = name;
  for (const ObjectBlueprint* o = parent; o; o = o->parent) p = o->name + "/" + p;
  return p;
}

namespace {

// `map` collects source-to-copy pairs for remapRoots. Components are copied by value, so a
// `target` set by linking would still point into the source tree: link the copy after cloning.
std::unique_ptr<ObjectBlueprint> copyTree(
    const ObjectBlueprint& s, ObjectBlueprint* parent,
    std::unordered_map<const ObjectBlueprint*, ObjectBlueprint*>& map) {
  auto o = std::make_unique<ObjectBlueprint>();
  o->name = s.name;
  o->tag = s.tag;
  o->active = s.active;
  o->position = s.position;
  o->rotation = s.rotation;
  o->scale = s.scale;
  o->components = s.components;
  o->parent = parent;
  o->instanceRoot = s.instanceRoot;  // remapped below when it lies inside the copy
  o->where = s.where;
  map[&s] = o.get();
  for (const auto& c : s.children) o->children.push_back(copyTree(*c, o.get(), map));
  return o;
}

// Runs only once the whole tree is in `map`. A root outside the copy, or none, isn't found there
// and stays as it is.
void remapRoots(ObjectBlueprint& o,
                const std::unordered_map<const ObjectBlueprint*, ObjectBlueprint*>& map) {
  if (auto it = map.find(o.instanceRoot); it != map.end()) o.instanceRoot = it->second;
  for (auto& c : o.children) remapRoots(*c, map);
}

// [SECTION] Building

struct Made {
  // Points into the blueprint tree, which must stay alive and unchanged until finish has run.
  struct Part {
    const ComponentBlueprint* blueprint;
    Component* component;
    const ObjectBlueprint* holder;
  };
  std::unordered_map<const ObjectBlueprint*, SceneObject*> objects;
  std::vector<Part> parts;
};

// Creates parents before children. No field is set here, since its value may refer to an object
// that doesn't exist yet.
SceneObject& create(World& world, const ObjectBlueprint& b, SceneObject* parent, Made& made) {
  SceneObject& o = world.createObject(b.name, parent);
  o.setTag(b.tag);
  if (!b.active) o.setActive(false);
  Transform& t = o.transform();
  t.setLocalPosition(b.position);
  t.setLocalRotation(eulerDegrees(b.rotation));
  t.setLocalScale(b.scale);
  made.objects[&b] = &o;
  for (const auto& c : b.components) {
    Component& comp = o.attach(c.type->create());
    made.parts.push_back({&c, &comp, &b});
  }
  for (const auto& ch : b.children) create(world, *ch, &o, made);
  return o;
}

/// An absolute path of a free-standing template, looked up among the live root objects.
SceneObject* findLive(World& world, const std::string& path) {
  // Drops the leading slash, so the path can't be empty. "/Canvas/Timer" gives the root name
  // "Canvas" and leaves "Timer" for findChild.
  const std::string rest = path.substr(1);
  const auto slash = rest.find('/');
  const std::string first = rest.substr(0, slash);
  for (SceneObject* o : world.objects()) {
    // Passes over objects about to be destroyed, so a surviving root of the same name can be
    // found. If a matching root lacks the rest of the path, the search goes on to the next one.
    if (o->transform().parent() || o->isPendingDestroy() || o->name() != first) continue;
    if (slash == std::string::npos) return o;
    if (Transform* t = o->transform().findChild(rest.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// Declared early because valueOf and bind call each other.
BoundCall bind(World& world, const BindingBlueprint& b, const Made& made);

FieldValue valueOf(World& world, const ValueBlueprint& v, const FieldDesc* f, const Made& made) {
  if (f && f->kind == FieldKind::Calls) {
    BoundCalls calls;
    for (const auto& b : v.calls) calls.push_back(bind(world, b, made));
    return {std::move(calls)};
  }
  if (v.isArray) {
    FieldValue::Array items;
    items.reserve(v.items.size());
    // Items get the array's own descriptor, so component references inside an array are checked
    // like a single one.
    for (const auto& item : v.items) items.push_back(valueOf(world, item, f, made));
    return {std::move(items)};
  }
  if (!v.isReference) return v.value;
  // Stays null for a `null` reference and for a live path that finds nothing; the latter is logged
  // and building goes on.
  SceneObject* target = nullptr;
  if (v.target) {
    target = made.objects.at(v.target);
  } else if (v.live) {
    target = findLive(world, v.path);
    if (!target)
      world.log().add(LogBuffer::Level::Error, v.where.file + ": " + v.where.path +
                                                   ": no object at path \"" + v.path +
                                                   "\"; left empty");
    else if (f && f->kind == FieldKind::Component && !f->pickComponent(*target))
      world.log().add(LogBuffer::Level::Error, v.where.file + ": " + v.where.path +
                                                   ": object at path \"" + v.path + "\" has no " +
                                                   f->componentType + "; left empty");
  }
  // Object, transform and component references all yield the object here.
  return {target};
}

Component* componentOfType(SceneObject& o, const ComponentType& type) {
  for (const auto& c : o.components())
    if (&c->componentType() == &type || c->componentType().name == type.name) return c.get();
  return nullptr;
}

/// The handler of one binding: the target's component of the type, looked up when it fires.
BoundCall bind(World& world, const BindingBlueprint& b, const Made& made) {
  // Needs the target to be an object reference: any other kind of value would make std::get throw.
  Ref<SceneObject> target(std::get<SceneObject*>(valueOf(world, b.target, nullptr, made).v));
  // The handler copies these pointers and the strings, not the blueprint, so the blueprint may go
  // away while the type and operation must not.
  const ComponentType* type = b.type;
  const OperationDesc* op = b.op;
  OperationArg arg = b.arg;
  std::string label = type->name + "." + op->name + " on \"" + b.target.path + "\"";
  const std::string path = b.target.path;
  auto handler = [target, type, op, arg, label, path] {
    SceneObject* o = target.get();
    // A target that went away (a copy that yielded to the one surviving from an earlier
    // scene) is looked up again by its absolute path among the live root objects.
    if (!o && path.starts_with('/'))
      if (World* w = World::current()) o = findLive(*w, path);
    Component* c = o ? componentOfType(*o, *type) : nullptr;
    if (!c) {
      if (World* w = World::current())
        w->log().add(LogBuffer::Level::Error, "button: no target for " + label);
      return;
    }
    op->call(*c, arg);
  };
  return {handler, type->name + "." + op->name};
}

void finish(World& world, const Made& made) {
  for (const auto& part : made.parts) {
    for (const auto& f : part.blueprint->fields)
      f.desc->set(*part.component, valueOf(world, f.value, f.desc, made));
  }
}

}  // namespace

namespace {

// clear() would keep the allocated buffer; swapping with a fresh string gives it back.
void release(std::string& s) {
  std::string().swap(s);
}

void release(Where& w) {
  release(w.file);
  release(w.path);
}

// A live value keeps its place and path because valueOf searches by the one and reports with both.
// `binding` keeps a button target's path even when linked, for bind's label and its later lookup.
void forgetPlaces(ValueBlueprint& v, bool binding) {
  if (!v.live) {
    release(v.where);
    if (!binding && v.target) release(v.path);
  }
  for (auto& item : v.items) forgetPlaces(item, false);
  for (auto& call : v.calls) {
    release(call.where);
    forgetPlaces(call.target, true);
  }
}

void forgetPlaces(ObjectBlueprint& o) {
  release(o.where);
  for (auto& c : o.components) {
    release(c.where);
    for (auto& f : c.fields) forgetPlaces(f.value, false);
  }
  for (auto& child : o.children) forgetPlaces(*child);
}

}  // namespace

void forgetPlaces(SceneBlueprint& scene) {
  for (auto& r : scene.roots) forgetPlaces(*r);
}

std::unique_ptr<ObjectBlueprint> clone(const ObjectBlueprint& source) {
  std::unordered_map<const ObjectBlueprint*, ObjectBlueprint*> map;
  auto copy = copyTree(source, nullptr, map);
  remapRoots(*copy, map);
  return copy;
}

SceneObject& buildTree(World& world, const ObjectBlueprint& root, SceneObject* parent) {
  Made made;
  SceneObject& o = create(world, root, parent, made);
  finish(world, made);
  return o;
}

// One Made serves all roots: finishing root by root would make a reference to a later root throw
// in valueOf.
void buildScene(World& world, const SceneBlueprint& scene) {
  Made made;
  for (const auto& r : scene.roots) create(world, *r, nullptr, made);
  finish(world, made);
}

}  // namespace quarry::scene_io
