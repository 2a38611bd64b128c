// SPDX-License-Identifier: MIT
#pragma once
// Blueprints: a scene or template file read and checked, before anything is built.
// Reading validates everything (types, fields, value kinds, references, templates,
// bindings); building from a checked blueprint cannot fail, so a scene is never left
// half made.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {

struct ObjectBlueprint;
struct BindingBlueprint;

/// One field value as the file gave it. Plain values are final; references keep their
/// path until linking finds the object they name.
struct ValueBlueprint {
  Where where;
  FieldValue value;  ///< plain values (and arrays' shape)
  bool isArray = false;
  std::vector<ValueBlueprint> items;
  bool isReference = false;                 ///< object, transform or component
  bool isNull = false;                      ///< `null`: an empty reference
  std::string path;                         ///< as written
  const ObjectBlueprint* target = nullptr;  ///< set by linking
  bool live = false;  ///< an absolute path inside a free-standing template: looked up when built
  std::vector<BindingBlueprint> calls;  ///< a Calls field: the bindings, in file order
};

struct FieldBlueprint {
  const FieldDesc* desc = nullptr;
  ValueBlueprint value;
};

/// A binding of a Calls field: call `op` of the `type` component on `target` with `arg`.
struct BindingBlueprint {
  ValueBlueprint target;  ///< an object reference
  const ComponentType* type = nullptr;
  const OperationDesc* op = nullptr;
  OperationArg arg;
  Where where;
};

struct ComponentBlueprint {
  const ComponentType* type = nullptr;
  Where where;
  std::vector<FieldBlueprint> fields;
  /// Sets or replaces the value of one field.
  void setField(const FieldDesc* desc, ValueBlueprint v);
};

struct ObjectBlueprint {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{0.0f};
  Vec3 rotation{0.0f};  ///< Euler degrees
  Vec3 scale{1.0f};
  std::vector<ComponentBlueprint> components;
  std::vector<std::unique_ptr<ObjectBlueprint>> children;
  ObjectBlueprint* parent = nullptr;
  /// The root of the template instance this object belongs to (nullptr in a scene's own objects).
  ObjectBlueprint* instanceRoot = nullptr;
  Where where;

  ObjectBlueprint* child(std::string_view name) const;
  bool has(const std::string& typeName) const;
  /// "Canvas/Timer" from the tree's top, for messages.
  std::string pathName() const;
};

/// A deep copy; parents and instance roots point into the copy.
std::unique_ptr<ObjectBlueprint> clone(const ObjectBlueprint& source);

struct SceneBlueprint {
  std::string file;
  std::vector<std::unique_ptr<ObjectBlueprint>> roots;
};

struct TemplateBlueprint {
  std::string name;                       ///< "templates/fx/debris"
  std::unique_ptr<ObjectBlueprint> root;  ///< unlinked: linked per use
};

/// Resolves every reference of the trees; `sceneRoots` is null for a free-standing
/// template, whose absolute paths are then looked up when it is built.
void link(const std::vector<ObjectBlueprint*>& trees,
          const std::vector<std::unique_ptr<ObjectBlueprint>>* sceneRoots);

/// Releases what only reading and checking needed: the file, line and JSON path of every
/// object, component, field and binding of a linked scene, and the paths of the references
/// that linking resolved. Kept: what building can still report (an absolute path in a
/// free-standing template, looked up when built) and the paths a binding looks up again.
void forgetPlaces(SceneBlueprint& scene);

/// Creates the objects of a linked tree under `parent` (no hooks run: call inside
/// construction), then sets every field and binding. Returns the tree's root.
SceneObject& buildTree(World& world, const ObjectBlueprint& root, SceneObject* parent);
/// Creates every root of a linked scene, then sets fields and bindings.
void buildScene(World& world, const SceneBlueprint& scene);

}  // namespace quarry::scene_io
