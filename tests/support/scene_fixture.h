// SPDX-License-Identifier: MIT
#pragma once
// SceneTest: a fixed-clock world whose scene is written inline as JSON, in the same
// format as the game's scene files (assets/README.md). Component tests read like the
// scene they need:
//
//   class HoleBarTest : public SceneTest {};
//   TEST_F(HoleBarTest, FillsWhileTheDrillIsHeld) {
//     addTemplate("templates/test/bit", R"({"root": {"name": "Bit", "tag": "Drill"}})");
//     bootJson(R"({"objects": [
//       {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
//         {"name": "Fill", "components": [{"type": "Image", "fillAmount": 0}]}]},
//       {"name": "Rock", "components": [{"type": "Stone", "fill": "/HUD/Fill"}]},
//       {"template": "templates/test/bit", "position": [0, 1, 0]}]})");
//     tick();
//     EXPECT_EQ(get<Image>("/HUD/Fill").fillAmount(), 0.0f);
//   }
//
// The world's Assets service is opened on the game's own assets folder, so the real
// build.json tags, templates, animator controllers and audio clips are there too;
// inline templates stand in for (or add to) the template files, and so may other files
// (`assets.setFileText("audio.json", ...)`). A scene that does not load throws LoadError
// out of bootJson: the test fails with the file's one message. Scenes to switch to are
// added with addSceneJson (it returns the build number for scenes::load).

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/scene_io/assets.h"
#include "support/world_fixture.h"

namespace quarry::test {

class SceneTest : public WorldTest {
 protected:
  SceneTest() {
    assets.open(QUARRY_SOURCE_DIR "/assets");
    assets.loadBuildOrder();  // the game's tags
    for (const auto& t : assets.tags()) world.declareTag(t);
  }

  Assets& assets = world.service<Assets>();

  /// Text standing in for the template file `name` ("templates/test/crate").
  void addTemplate(const std::string& name, std::string json) {
    assets.addTemplateText(name, std::move(json));
  }
  /// Reads `json` as a scene file called `file` and appends it to the build order;
  /// returns its build number (for scenes::load). Throws LoadError when refused.
  int addSceneJson(const std::string& json, const std::string& file = "inline.json") {
    auto scene = assets.sceneFromText(file, json);
    return world.addScene(file, [scene](World& w) { Assets::build(w, *scene); });
  }
  /// addSceneJson, then boots that scene (once per test): created hooks have run,
  /// started hooks run at the first tick.
  void bootJson(const std::string& json, const std::string& file = "inline.json") {
    world.boot(addSceneJson(json, file));
  }
  /// The message `json` is refused with, or "" when it loads (nothing is built).
  std::string loadError(const std::string& json, const std::string& file = "inline.json") {
    try {
      assets.sceneFromText(file, json);
    } catch (const scene_io::LoadError& e) {
      return e.what();
    }
    return "";
  }
  /// The object at "/Root/Child/..." among the live roots (active or not); throws when absent.
  SceneObject& at(std::string_view path) {
    std::string_view rest = path.substr(path.starts_with('/') ? 1 : 0);
    const auto slash = rest.find('/');
    const std::string_view first = rest.substr(0, slash);
    for (SceneObject* o : world.objects()) {
      if (o->transform().parent() || o->name() != first) continue;
      if (slash == std::string_view::npos) return *o;
      if (Transform* t = o->transform().findChild(rest.substr(slash + 1))) return t->object();
    }
    throw std::runtime_error("no object at \"" + std::string(path) + "\"");
  }
  /// The component T of the object at `path`; throws when absent.
  template <class T>
  T& get(std::string_view path) {
    if (T* c = at(path).getComponent<T>()) return *c;
    throw std::runtime_error("no such component at \"" + std::string(path) + "\"");
  }
};

}  // namespace quarry::test
