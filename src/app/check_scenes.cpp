// SPDX-License-Identifier: MIT
#include "app/check_scenes.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/walkthrough.h"
#include "level/game_controller.h"
#include "level/ui_handler.h"
#include "runtime/core/printable.h"
#include "runtime/scene_io/assets.h"
#include "runtime/scene_io/load_error.h"
#ifdef QUARRY_HAS_FRONTEND
#include "frontend/frontend.h"
#endif

namespace quarry::app {

namespace {

using scene_io::ObjectBlueprint;

/// The object at `path` (segments separated by '/') below `from`, or nullptr.
const ObjectBlueprint* below(const ObjectBlueprint* from, const std::string& path) {
  // Empty segments are skipped, so "Arm//Bucket" and "Arm/Bucket" find the same object and an
  // empty path gives `from` itself. A missing child makes `from` null, which ends the walk.
  std::size_t start = 0;
  while (from && start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string seg = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (!seg.empty()) from = from->child(seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return from;
}

/// The object a walkthrough names: relative to the level's root, or from the gameplay
/// scene's roots ("/HUD/Excav/Tools/DrillButton").
const ObjectBlueprint* resolve(const std::string& path, const ObjectBlueprint& levelRoot,
                               const scene_io::SceneBlueprint& gameplay) {
  if (!path.starts_with('/')) return below(&levelRoot, path);
  // "/HUD/Tools/Drill" splits into the root "HUD" and the rest "Tools/Drill"; "/HUD" alone names
  // the root itself. The first root with that name decides, even when the rest is not found below
  // it.
  const std::string rest = path.substr(1);
  const auto slash = rest.find('/');
  const std::string first = rest.substr(0, slash);
  for (const auto& r : gameplay.roots)
    if (r->name == first)
      return slash == std::string::npos ? r.get() : below(r.get(), rest.substr(slash + 1));
  return nullptr;
}

/// The value of the field `name` of the first component of type `type` on `o`, or nullptr.
const scene_io::ValueBlueprint* fieldOf(const ObjectBlueprint& o, std::string_view type,
                                        std::string_view name) {
  for (const auto& c : o.components)
    if (c.type->name == type)
      for (const auto& f : c.fields)
        if (f.desc->name == name) return &f.value;
  return nullptr;
}

/// The first object of the trees that carries a component of type `type`.
const ObjectBlueprint* carrier(const std::vector<std::unique_ptr<ObjectBlueprint>>& trees,
                               std::string_view type) {
  for (const auto& t : trees) {
    for (const auto& c : t->components)
      if (c.type->name == type) return t.get();
    if (const ObjectBlueprint* found = carrier(t->children, type)) return found;
  }
  return nullptr;
}

bool isWithin(const ObjectBlueprint* o, const ObjectBlueprint* ancestor) {
  for (; o; o = o->parent)
    if (o == ancestor) return true;
  return false;
}

/// A widget a step presses or drags on a machine panel (UIHandler's `Excav`, `RadLoader`,
/// `Damper`) that the game's own table never shows on the level: the autopilot would wait
/// on it until the step times out.
void checkPanel(const NamedObject& o, const ObjectBlueprint& found, int level,
                const scene_io::SceneBlueprint& gameplay, std::vector<std::string>& errors) {
  const ObjectBlueprint* hud = carrier(gameplay.roots, "UIHandler");
  if (!hud) return;
  const UIHandler::MachinePanels shown = UIHandler::PanelsOf(level);
  const std::pair<const char*, bool> panels[] = {
      {"Excav", shown.excav}, {"RadLoader", shown.loader}, {"Damper", shown.dumper}};
  for (const auto& [field, isShown] : panels) {
    const scene_io::ValueBlueprint* v = fieldOf(*hud, "UIHandler", field);
    if (isShown || !v || !v->target || !isWithin(&found, v->target)) continue;
    const char* kind = o.widget == NamedObject::Widget::Slider ? "slider" : "button";
    errors.push_back(scene_io::formatError(
        o.where, std::string(kind) + " \"" + o.path + "\" is on the panel \"/" +
                     v->target->pathName() + "\" (UIHandler." + field + "), which level " +
                     std::to_string(level) + " never shows"));
  }
}

/// Every vehicle of a level that unloads (a GameController with a load and a heap): the
/// load it starts with must last until the heap is full, or the level cannot end.
void checkUnloading(const ObjectBlueprint& o, const std::string& file,
                    std::vector<std::string>& errors) {
  const scene_io::ValueBlueprint* load = fieldOf(o, "GameController", "myMud");
  const scene_io::ValueBlueprint* heap = fieldOf(o, "GameController", "roadMud");
  if (load && heap && load->target && heap->target &&
      GameController::unloadingSteps(load->target->scale.z, heap->target->scale.x) < 0) {
    const auto number = [](float v) {
      std::ostringstream s;
      s << v;
      return s.str();
    };
    errors.push_back(file + ": " + o.pathName() + ": the dumper's load \"" +
                     load->target->pathName() + "\" (z scale " + number(load->target->scale.z) +
                     ") runs out before the heap \"" + heap->target->pathName() + "\" (x scale " +
                     number(heap->target->scale.x) + ") reaches " +
                     number(GameController::kHeapFull) + ": the unloading would never end");
  }
  for (const auto& c : o.children) checkUnloading(*c, file, errors);
}

/// Reads each level's walkthrough, and finds every object its steps name.
void checkWalkthroughs(const std::filesystem::path& dir, std::vector<std::string>& errors) {
  Assets assets;
  // A refused build order is reported on its own, not again at every tagged object.
  assets.openForCheck(dir);
  std::shared_ptr<const scene_io::SceneBlueprint> gameplay;
  try {
    for (const auto& s : assets.loadBuildOrder())
      if (s.name == "Gameplay") gameplay = assets.scene(s.file, &s.where);
  } catch (const scene_io::LoadError&) {
    // Reported by the check of that file; the objects of the steps go unchecked.
  }
  std::vector<Assets::LevelEntry> levels;
  try {
    levels = assets.loadLevelTable();
  } catch (const scene_io::LoadError&) {
    return;  // reported with the table
  }
  for (const auto& level : levels) {
    try {
      const std::string name = level.file.substr(0, level.file.size() - 5);
      const scene_io::TemplateBlueprint& root = assets.templateBlueprint(name, level.fileWhere);
      scene_io::JsonValue doc;
      scene_io::JsonSyntaxError syntax;
      std::string text;
      {
        std::ifstream in(dir / level.file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
      }
      if (!scene_io::parseJson(text, doc, syntax)) continue;  // the template's error
      const Walkthrough walk = readWalkthrough(level.file, doc);
      if (!gameplay) continue;
      // The level as the gameplay scene holds it (GamePlay's Levels), its references linked.
      if (const ObjectBlueprint* gp = carrier(gameplay->roots, "GamePlay")) {
        const scene_io::ValueBlueprint* roots = fieldOf(*gp, "GamePlay", "Levels");
        const auto k = static_cast<std::size_t>(level.level);
        if (roots && k < roots->items.size() && roots->items[k].target)
          checkUnloading(*roots->items[k].target, level.file, errors);
      }
      for (const auto& o : walk.objects) {
        const ObjectBlueprint* found = resolve(o.path, *root.root, *gameplay);
        const char* where = o.path.starts_with('/') ? "the gameplay scene" : "the level";
        if (!found) {
          errors.push_back(
              scene_io::formatError(o.where, "no object at path \"" + o.path + "\" in " + where));
        } else if (o.widget != NamedObject::Widget::Any) {
          const char* type = o.widget == NamedObject::Widget::Button ? "Button" : "Slider";
          if (!found->has(type))
            errors.push_back(
                scene_io::formatError(o.where, "object at path \"" + o.path + "\" has no " + type));
          else
            checkPanel(o, *found, level.level, *gameplay, errors);
        }
      }
    } catch (const scene_io::LoadError& e) {
      errors.push_back(e.what());
    }
  }
}

}  // namespace

SceneCheck checkAssets(const std::filesystem::path& dir) {
  Assets::Presentation names;
#ifdef QUARRY_HAS_FRONTEND
  names = frontend::presentationNames();
#endif
  Assets::CheckReport r = Assets::checkAll(dir, names);
  SceneCheck out;
  out.errors = std::move(r.errors);
  checkWalkthroughs(dir, out.errors);
  // A template read for several files reports its error once.
  std::vector<std::string> unique;
  for (auto& e : out.errors)
    if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(std::move(e));
  out.errors = std::move(unique);
  if (out.errors.empty())
    out.summary = "check-scenes: " + dir.string() + ": " + std::to_string(r.scenes) + " scenes, " +
                  std::to_string(r.templates) + " templates, " + std::to_string(r.controllers) +
                  " animator controllers, " + std::to_string(r.clipLists) + " audio lists, " +
                  std::to_string(r.levelTables) + " level table and its walkthroughs, " +
                  std::to_string(r.models) + " models, " + std::to_string(r.pictures) +
                  " textures, " + std::to_string(r.materials) + " materials" +
                  (names.sprites.empty() ? "" : ", the window's pictograms and sounds") +
                  ": all good";
  return out;
}

int checkScenes(const std::filesystem::path& dir) {
  const SceneCheck c = checkAssets(dir);
  for (const auto& e : c.errors) std::cerr << printableText(e) << "\n";
  if (!c.errors.empty()) return 1;
  std::cout << c.summary << "\n";
  return 0;
}

}  // namespace quarry::app
