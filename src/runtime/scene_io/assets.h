// SPDX-License-Identifier: MIT
#pragma once
// The run's data files: the build order, scenes, templates, animator controllers and
// audio clips of one assets folder. Everything is read and checked before it is used;
// a broken file throws LoadError with one message "FILE:LINE:COL: JSONPATH: what".
//
// Held as a World service (`world.service<Assets>()`), so the templates, clips and
// controllers that components point at live as long as the run's objects.

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "runtime/core/world.h"
#include "runtime/scene_io/blueprint.h"
#include "runtime/scene_io/json_doc.h"

namespace quarry {

class Assets {
 public:
  struct SceneEntry {
    int build = 0;
    std::string name;
    std::string file;       ///< relative to the assets folder
    scene_io::Where where;  ///< of `file` in build.json
  };
  /// A level of the level table (levels.json).
  struct LevelEntry {
    int level = 0;
    int countdown = 0;  ///< whole seconds
    std::string missionStatement;
    std::string file;           ///< the level file, relative to the assets folder
    int column = 0, row = 0;    ///< the tile's place in the level selection's grid
    scene_io::Where where;      ///< of the entry in levels.json
    scene_io::Where fileWhere;  ///< of its `file`
  };
  /// The names a presentation of the game knows: Image::sprite pictograms and the sound
  /// recipes of audio clips ("synth"). An empty list is not checked (no window built).
  struct Presentation {
    std::vector<std::string> sprites, synths;
  };
  /// What --check-scenes went through.
  struct CheckReport {
    std::vector<std::string> errors;  ///< one line each
    int scenes = 0, templates = 0, controllers = 0, clipLists = 0, levelTables = 0;
    int models = 0, pictures = 0, materials = 0;  ///< of models/, textures/, materials.json
  };

  Assets();
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  /// Points at an assets folder and forgets everything read from the previous one.
  void open(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  /// Reads build.json (build numbers 0, 1, 2, ... and the declared tags). Throws LoadError.
  const std::vector<SceneEntry>& loadBuildOrder();
  /// Reads levels.json, the level table: one entry a level, in level order. Throws LoadError.
  const std::vector<LevelEntry>& loadLevelTable();
  /// Reads the level table and hands it to its receivers (LevelTableReceivers), as a run
  /// does before its first scene; for what builds scenes without registerScenes.
  void deliverLevelTable();
  /// Reads and checks the level table and every scene of the build order, then adds the
  /// scenes to `world` in build order, declares the tags and hands the level table to the
  /// game (LevelTableReceivers). Nothing is added when any file is refused (LoadError).
  void registerScenes(World& world);
  /// registerScenes for a window's start: the level table and the first scene of the build
  /// order are read and checked now, the other scenes on a worker thread (with an Assets of
  /// its own, so nothing here is shared with it) while the window opens. A scene still being
  /// read when it is loaded is waited for. Call finishReading before anything else can load.
  void registerScenesReadingLater(World& world);
  /// Waits for the scenes that registerScenesReadingLater left to the worker: false with the
  /// one-line message when one of them was refused (the run must end with it). True at once
  /// when nothing is being read.
  bool finishReading(std::string& error);
  /// A run's reading: its scenes keep nothing of their files' places (forgetPlaces), and
  /// the templates that were only copied into them are let go once they are read.
  void readForARun() { keepPlaces_ = false; }
  /// Lets go of the templates that no component holds (instanced in a scene only: the
  /// scene has its own copy); one asked for again is read again.
  void dropInstancedTemplates();

  /// A checked scene from a file of the assets folder, or from text standing in for it.
  /// `from`: where the file was named (for a missing file), if anywhere.
  std::shared_ptr<const scene_io::SceneBlueprint> scene(const std::string& file,
                                                        const scene_io::Where* from = nullptr);
  std::shared_ptr<const scene_io::SceneBlueprint> sceneFromText(const std::string& file,
                                                                const std::string& text);
  /// Builds a checked scene into `world` (inside construction: a scene source).
  static void build(World& world, const scene_io::SceneBlueprint& scene);

  /// The template "templates/fx/debris" (file templates/fx/debris.json). Throws LoadError.
  const Template& templ(const std::string& name);
  /// Text that stands in for the template file `name` (tests); replaces an earlier one.
  void addTemplateText(const std::string& name, std::string text);
  /// Text that stands in for any file of the folder ("build.json", "audio.json", ...);
  /// forgets what was read from files, so the next use reads the new text.
  void setFileText(const std::string& file, std::string text);
  const AnimatorController& controller(const std::string& name);
  const AudioClip& clip(const std::string& name);

  /// Tags allowed in files: Untagged, Player, MainCamera and those of build.json.
  /// (Any tag passes while checking a folder whose build.json was refused: that one
  /// error is reported, not one per tagged object.)
  bool tagDeclared(const std::string& tag) const;
  /// open() for a check of the folder: reads its build order, and when that is refused
  /// (the check's one error about it) takes every tag as declared and returns false.
  bool openForCheck(const std::filesystem::path& dir);
  void declareTag(std::string tag) { tags_.push_back(std::move(tag)); }
  const std::vector<std::string>& tags() const { return tags_; }

  /// Checks every scene, template, animator controller and audio list, and the level table
  /// (whose levels' files must exist), under `dir` (a separate read: this object's own
  /// folder is unchanged); every sprite and sound recipe named must be one of `names`.
  static CheckReport checkAll(const std::filesystem::path& dir, const Presentation& names = {});

  // --- Used by the reader ----------------------------------------------------------
  /// The unlinked blueprint of a template, for an instance at `where`; detects cycles.
  const scene_io::TemplateBlueprint& templateBlueprint(const std::string& name,
                                                       const scene_io::Where& where);
  const Template& templateFor(const std::string& name, const scene_io::Where& where);
  const AnimatorController& controllerFor(const std::string& name, const scene_io::Where& where);
  const AudioClip& clipFor(const std::string& name, const scene_io::Where& where);

 private:
  struct LaterScenes;
  struct TemplateEntry {
    std::unique_ptr<scene_io::TemplateBlueprint> blueprint;
    std::unique_ptr<scene_io::ObjectBlueprint> linked;  ///< what Template::build makes
    std::unique_ptr<Template> object;
    bool ready = false;
  };

  /// Reads `file` of the assets folder (or its stand-in text) as JSON; `from` is where
  /// it was asked for, for a missing file.
  scene_io::JsonValue readJson(const std::string& file, const scene_io::Where* from,
                               const std::string& missing);
  void loadClips();
  /// Declares the tags in `world` and hands the level table to the game.
  void announce(World& world);
  /// Links a read template on its own and gives its Template a build.
  void finishTemplate(TemplateEntry& e);
  /// Forgets what was read, keeping the assets alive: live components may point at them.
  void retireAll();

  std::filesystem::path root_;
  std::vector<SceneEntry> buildOrder_;
  bool buildOrderRead_ = false;
  std::vector<LevelEntry> levelTable_;
  bool levelTableRead_ = false;
  bool anyTag_ = false;
  std::vector<std::string> tags_;
  std::map<std::string, std::string, std::less<>> texts_;  ///< stand-in files
  std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates_;
  std::vector<std::string> loading_;  ///< templates being read, outermost first
  std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>> controllers_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  bool clipsRead_ = false;
  std::map<std::string, std::shared_ptr<const scene_io::SceneBlueprint>, std::less<>> scenes_;
  std::vector<std::unique_ptr<TemplateEntry>> retiredTemplates_;
  std::vector<std::unique_ptr<AnimatorController>> retiredControllers_;
  std::vector<std::unique_ptr<AudioClip>> retiredClips_;
  /// Scenes being read on the worker, and the Assets that read them (its templates, clips and
  /// controllers live as long as this one: the scenes' objects point at them).
  std::shared_ptr<LaterScenes> later_;
  std::vector<std::unique_ptr<Assets>> adopted_;
  bool keepPlaces_ = true;  ///< false in a run: see readForARun
};

}  // namespace quarry
