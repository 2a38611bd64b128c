// SPDX-License-Identifier: MIT
#include "runtime/scene_io/assets.h"

#include "runtime/core/heap.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/scene_io/data_files.h"
#include "runtime/scene_io/drawn_check.h"
#include "runtime/scene_io/reader.h"

namespace quarry {

using scene_io::fail;
using scene_io::JsonValue;
using scene_io::LoadError;
using scene_io::Where;

/// What the worker of registerScenesReadingLater hands back.
struct Assets::LaterScenes {
  struct Read {
    std::unique_ptr<Assets> assets;
    std::vector<std::shared_ptr<const scene_io::SceneBlueprint>> scenes;  ///< by build number
    std::string error;
  };
  // A future gives its result once, so get moves it into read and sets done. The scene callbacks
  // and later_ share this object.
  std::future<Read> pending;
  Read read;
  bool done = false;
  /// The worker's result, waited for once (game thread only).
  Read& get() {
    if (!done) {
      read = pending.get();
      done = true;
    }
    return read;
  }
};

// Opening an empty root sets up the four built-in tags even if open is not called again.
Assets::Assets() {
  open({});
}
// Callbacks in a World may still share later_, so dropping it here would not by itself wait for
// the reading to end.
Assets::~Assets() {
  if (later_ && !later_->done) later_->pending.wait();
}

// Starts over on another folder. A reading still under way is finished first and its error
// dropped, as it belongs to the old folder. Texts set earlier are cleared too, so setFileText has
// to come after open.
void Assets::open(std::filesystem::path root) {
  if (later_) {
    std::string ignored;
    finishReading(ignored);
  }
  root_ = std::move(root);
  buildOrder_.clear();
  buildOrderRead_ = false;
  levelTable_.clear();
  levelTableRead_ = false;
  anyTag_ = false;
  tags_ = {"Untagged", "Player", "MainCamera", "EditorOnly"};
  texts_.clear();
  loading_.clear();
  retireAll();
}

// Callers hold references to templates, controllers and clips, so these move to the retired lists
// and keep their addresses; destroying them would leave the references dangling. Scenes are shared
// pointers and can simply be let go.
void Assets::retireAll() {
  for (auto& [n, e] : templates_) retiredTemplates_.push_back(std::move(e));
  for (auto& [n, c] : controllers_) retiredControllers_.push_back(std::move(c));
  for (auto& [n, c] : clips_) retiredClips_.push_back(std::move(c));
  templates_.clear();
  controllers_.clear();
  clips_.clear();
  clipsRead_ = false;
  scenes_.clear();
}

bool Assets::openForCheck(const std::filesystem::path& dir) {
  open(dir);
  try {
    loadBuildOrder();
    return true;
  } catch (const LoadError&) {
    anyTag_ = true;
    return false;
  }
}

bool Assets::tagDeclared(const std::string& tag) const {
  return anyTag_ || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

namespace {
/// Data files name other files relative to the assets folder and never leave it.
bool insideFolder(const std::string& file) {
  // Both "../a.json" and "x/../a.json" are refused, though the second would stay inside.
  const std::filesystem::path p(file);
  if (p.is_absolute() || file.empty()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

// A missing or refused file is blamed on from, the place that named it, or on the file's own start
// when from is null. Bad syntax is reported at its position inside the file in both cases. Code
// after a call to fail counts on it throwing.
JsonValue Assets::readJson(const std::string& file, const Where* from, const std::string& missing) {
  if (!insideFolder(file)) {
    const std::string what =
        "\"" + file + "\" is not a file inside the assets folder (no \"..\", no leading \"/\")";
    if (from) fail(*from, what);
    throw LoadError(file + ":1:1: $: " + what);
  }
  std::string text;
  if (auto it = texts_.find(file); it != texts_.end()) {
    text = it->second;
  } else {
    std::ifstream in(root_ / file, std::ios::binary);
    if (!in) {
      if (from) fail(*from, missing);
      throw LoadError(file + ":1:1: $: " + missing);
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  JsonValue doc;
  scene_io::JsonSyntaxError error;
  if (!scene_io::parseJson(text, doc, error)) fail({file, error.pos, error.path}, error.what);
  return doc;
}

// [SECTION] Build order and scenes

const std::vector<Assets::SceneEntry>& Assets::loadBuildOrder() {
  // The flag is set after a successful read, so a failed one is tried again on the next call. The
  // vector behind the returned reference is emptied by open and by setFileText on build.json.
  if (buildOrderRead_) return buildOrder_;
  const JsonValue doc =
      readJson("build.json", nullptr,
               "cannot read the build order (no file " + (root_ / "build.json").string() + ")");
  std::vector<std::string> tags;
  auto order = scene_io::readBuildOrder("build.json", doc, tags);
  for (auto& t : tags)
    if (!tagDeclared(t)) tags_.push_back(std::move(t));
  buildOrder_ = std::move(order);
  buildOrderRead_ = true;
  return buildOrder_;
}

const std::vector<Assets::LevelEntry>& Assets::loadLevelTable() {
  if (levelTableRead_) return levelTable_;
  const JsonValue doc =
      readJson("levels.json", nullptr,
               "cannot read the level table (no file " + (root_ / "levels.json").string() + ")");
  levelTable_ = scene_io::readLevelTable("levels.json", doc);
  levelTableRead_ = true;
  return levelTable_;
}

void Assets::deliverLevelTable() {
  std::vector<LevelRow> rows;
  for (const auto& l : loadLevelTable()) rows.push_back({l.countdown, l.missionStatement});
  LevelTableReceivers::instance().deliver(rows);
}

void Assets::announce(World& world) {
  for (const auto& t : tags_) world.declareTag(t);
  deliverLevelTable();
}

// Every scene is read before the world is touched, so a LoadError leaves the world as it was. The
// level table is loaded first for the same reason: announce then delivers it from the cache.
void Assets::registerScenes(World& world) {
  loadLevelTable();
  const auto& order = loadBuildOrder();
  std::vector<std::shared_ptr<const scene_io::SceneBlueprint>> read;
  for (const auto& e : order) read.push_back(scene(e.file, &e.where));
  // Done after the loop, so that a template shared by several scenes need not be read again for
  // each.
  if (!keepPlaces_) dropInstancedTemplates();
  announce(world);
  for (std::size_t k = 0; k < order.size(); ++k) {
    auto bp = read[k];
    // The callback holds the scene by shared_ptr, so it survives retireAll clearing scenes_.
    world.addScene(order[k].name, [bp](World& w) { Assets::build(w, *bp); });
  }
}

// Reads the first scene at once and leaves the rest for later. An error in the first comes out as
// a LoadError; an error in the rest is held until a scene callback logs it or finishReading
// returns it.
void Assets::registerScenesReadingLater(World& world) {
  loadLevelTable();
  const auto& order = loadBuildOrder();
  if (order.empty()) return registerScenes(world);
  auto first = scene(order[0].file, &order[0].where);
  if (!keepPlaces_) dropInstancedTemplates();
  auto later = std::make_shared<LaterScenes>();
#ifdef __EMSCRIPTEN__
  // The web build has no threads: the later scenes are read when first asked for.
  constexpr auto kReadLater = std::launch::deferred;
#else
  constexpr auto kReadLater = std::launch::async;
#endif
  // The worker gets copies and an Assets of its own, so the two sides share no caches and need no
  // lock. A LoadError travels back as text in Read.
  later->pending =
      std::async(kReadLater, [root = root_, texts = texts_, order, keep = keepPlaces_] {
        LaterScenes::Read r;
        r.assets = std::make_unique<Assets>();
        r.assets->open(root);
        // open clears texts_, so this has to follow it.
        r.assets->texts_ = texts;
        r.assets->keepPlaces_ = keep;
        // Indexed by build number; entry 0 stays null, because that scene is built from first.
        r.scenes.resize(order.size());
        try {
          // Needed for the tags the file declares; the order itself was copied in.
          r.assets->loadBuildOrder();
          for (std::size_t k = 1; k < order.size(); ++k)
            r.scenes[k] = r.assets->scene(order[k].file, &order[k].where);
          if (!keep) r.assets->dropInstancedTemplates();
        } catch (const LoadError& e) {
          r.error = e.what();
        }
        // The files' text and parse trees are gone: their pages go back to the system
        // now, not after the first frame, while the window's driver takes its own.
        releaseFreeHeap();
        return r;
      });
  later_ = later;
  announce(world);
  world.addScene(order[0].name, [first](World& w) { Assets::build(w, *first); });
  for (std::size_t k = 1; k < order.size(); ++k) {
    world.addScene(order[k].name, [later, k](World& w) {
      // Waits for all the later scenes, not just scene k.
      const LaterScenes::Read& r = later->get();
      // A refused file ends the run (finishReading); until then there is nothing to build.
      if (!r.error.empty()) return w.log().add(LogBuffer::Level::Error, r.error);
      Assets::build(w, *r.scenes[k]);
    });
  }
}

// Waits for the later scenes and reports their error once; a second call finds nothing pending and
// returns true. Their Assets is kept in adopted_, even after an error, so that what it owns is not
// freed.
bool Assets::finishReading(std::string& error) {
  if (!later_) return true;
  LaterScenes::Read& r = later_->get();
  later_.reset();
  if (r.assets) adopted_.push_back(std::move(r.assets));
  if (r.error.empty()) return true;
  error = r.error;
  return false;
}

std::shared_ptr<const scene_io::SceneBlueprint> Assets::scene(const std::string& file,
                                                              const Where* from) {
  if (auto it = scenes_.find(file); it != scenes_.end()) return it->second;
  // Declared outside the block so that the parse tree is freed at the block's end while the
  // blueprint goes on. If reading throws, nothing is cached and the next call tries again.
  std::unique_ptr<scene_io::SceneBlueprint> read;
  {
    const JsonValue doc = readJson(file, from, "no scene file " + file);
    read = scene_io::readScene(*this, file, doc);
  }
  if (!keepPlaces_) scene_io::forgetPlaces(*read);
  std::shared_ptr<const scene_io::SceneBlueprint> bp = std::move(read);
  scenes_[file] = bp;
  return bp;
}

// Keeps entries whose object was handed out by templateFor, as those references must stay valid.
// The others are erased and read again if asked for, so no reference from templateBlueprint to one
// of them may be in use here.
void Assets::dropInstancedTemplates() {
  std::erase_if(templates_, [](const auto& entry) { return !entry.second->object; });
}

// Replaces one scene and leaves templates and the other caches alone, unlike setFileText. Holders
// of the old scene keep it through their shared_ptr.
std::shared_ptr<const scene_io::SceneBlueprint> Assets::sceneFromText(const std::string& file,
                                                                      const std::string& text) {
  texts_[file] = text;
  scenes_.erase(file);
  return scene(file);
}

void Assets::build(World& world, const scene_io::SceneBlueprint& scene) {
  scene_io::buildScene(world, scene);
}

// [SECTION] Templates

void Assets::addTemplateText(const std::string& name, std::string text) {
  setFileText(name + ".json", std::move(text));
}

void Assets::setFileText(const std::string& file, std::string text) {
  texts_[file] = std::move(text);
  // Anything may have been read through the old text: read again on next use.
  retireAll();
  // retireAll does not touch the build order or the level table, so each is dropped when its own
  // file changes.
  if (file == "build.json") {
    buildOrderRead_ = false;
    buildOrder_.clear();
  }
  if (file == "levels.json") {
    levelTableRead_ = false;
    levelTable_.clear();
  }
}

// A name already in loading_ is refused as a cycle. With X, A and B being read, asking for A
// reports "A -> B -> A"; X is left out because it is not part of the loop.
const scene_io::TemplateBlueprint& Assets::templateBlueprint(const std::string& name,
                                                             const Where& where) {
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
    std::string chain;
    for (auto it = std::find(loading_.begin(), loading_.end(), name); it != loading_.end(); ++it)
      chain += *it + " -> ";
    fail(where, "template cycle: " + chain + name);
  }
  auto it = templates_.find(name);
  if (it == templates_.end())
    it = templates_.emplace(name, std::make_unique<TemplateEntry>()).first;
  // The entry exists before its file is read, so that templateFor finds it for a self-reference. e
  // stays valid while nested reads add entries, as the map holds pointers.
  TemplateEntry& e = *it->second;
  if (e.blueprint) return *e.blueprint;
  const std::string file = name + ".json";
  loading_.push_back(name);
  try {
    const JsonValue doc =
        readJson(file, &where, "no template \"" + name + "\" (no file " + file + ")");
    e.blueprint = scene_io::readTemplate(*this, name, file, doc);
    loading_.pop_back();
    // Its own fields handed out the Template while it was read: complete it now.
    if (e.object) finishTemplate(e);
  } catch (...) {
    // The name may be gone already, since finishTemplate runs after the normal pop; the test keeps
    // an outer template's name from being removed instead.
    if (!loading_.empty() && loading_.back() == name) loading_.pop_back();
    templates_.erase(name);
    throw;
  }
  return *e.blueprint;
}

// Gives a finished Template if it is ready or can be read now, but an unfinished one, with just
// its name set, while that template is being read. So fields may refer in a circle where
// templateBlueprint would report a cycle.
const Template& Assets::templateFor(const std::string& name, const Where& where) {
  auto it = templates_.find(name);
  if (it != templates_.end() && it->second->ready) return *it->second->object;
  // A template that names itself in a field (a puff that spawns puffs) gets the object
  // being made; templateBlueprint completes it before anything can instantiate it.
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
    TemplateEntry& e = *templates_.at(name);
    if (!e.object) e.object = std::make_unique<Template>();
    e.object->name = name;
    return *e.object;
  }
  templateBlueprint(name, where);
  TemplateEntry& e = *templates_.at(name);
  if (!e.ready) finishTemplate(e);
  return *e.object;
}

// Fills e.object in place if it was already handed out, so references taken during the read see
// the finished Template. build keeps a raw pointer into e.linked, so the entry must live as long
// as the Template is used; retireAll keeps it for that reason.
void Assets::finishTemplate(TemplateEntry& e) {
  auto linked = scene_io::clone(*e.blueprint->root);
  scene_io::link({linked.get()}, nullptr);
  e.linked = std::move(linked);
  if (!e.object) e.object = std::make_unique<Template>();
  e.object->name = e.blueprint->name;
  const scene_io::ObjectBlueprint* root = e.linked.get();
  e.object->build = [root](World& w) -> SceneObject& {
    return scene_io::buildTree(w, *root, nullptr);
  };
  e.ready = true;
}

// For callers with no referring file: a missing template is reported against its own file.
const Template& Assets::templ(const std::string& name) {
  return templateFor(name, {name + ".json", {}, "$"});
}

// [SECTION] Animator controllers and audio clips

const AnimatorController& Assets::controllerFor(const std::string& name, const Where& where) {
  if (auto it = controllers_.find(name); it != controllers_.end()) return *it->second;
  const std::string file = "animators/" + name + ".json";
  const JsonValue doc =
      readJson(file, &where, "no animator controller \"" + name + "\" (no file " + file + ")");
  auto ctl = scene_io::readController(name, file, doc);
  return *controllers_.emplace(name, std::move(ctl)).first->second;
}

const AnimatorController& Assets::controller(const std::string& name) {
  return controllerFor(name, {"animators/" + name + ".json", {}, "$"});
}

void Assets::loadClips() {
  if (clipsRead_) return;
  std::error_code ec;
  // A missing audio.json is allowed and gives an empty list; asking for a clip by name then fails
  // in clipFor. A text set in memory counts as the file.
  if (!texts_.count("audio.json") && !std::filesystem::exists(root_ / "audio.json", ec)) {
    clipsRead_ = true;
    return;
  }
  const JsonValue doc = readJson("audio.json", nullptr, "cannot read audio.json");
  for (auto& c : scene_io::readClips("audio.json", doc)) {
    // Copied first, because c is moved from in the same call. emplace keeps the earlier clip if a
    // name comes twice.
    std::string n = c.name;
    clips_.emplace(std::move(n), std::make_unique<AudioClip>(std::move(c)));
  }
  clipsRead_ = true;
}

const AudioClip& Assets::clipFor(const std::string& name, const Where& where) {
  loadClips();
  auto it = clips_.find(name);
  if (it == clips_.end()) fail(where, "no audio clip \"" + name + "\" in audio.json");
  return *it->second;
}

const AudioClip& Assets::clip(const std::string& name) {
  return clipFor(name, {"audio.json", {}, "$"});
}

// [SECTION] Checking a whole folder

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

/// Every Image sprite of the tree must be a pictogram the presentation draws.
void checkSprites(const scene_io::ObjectBlueprint& o, const std::vector<std::string>& sprites,
                  std::vector<std::string>& errors) {
  // Errors are collected and not thrown, so one tree can report several. An empty sprite name
  // passes.
  const ComponentType& image = Image::staticType();
  for (const auto& c : o.components) {
    if (c.type != &image) continue;
    for (const auto& f : c.fields) {
      if (f.desc != image.field("sprite")) continue;
      const auto& name = std::get<std::string>(f.value.value.v);
      if (!name.empty() && !listed(sprites, name))
        errors.push_back(scene_io::formatError(
            f.value.where,
            "no pictogram \"" + name + "\" to draw (the window draws " + joined(sprites) + ")"));
    }
  }
  for (const auto& ch : o.children) checkSprites(*ch, sprites, errors);
}

}  // namespace

Assets::CheckReport Assets::checkAll(const std::filesystem::path& dir, const Presentation& names) {
  CheckReport report;
  auto attempt = [&](auto&& f) {
    try {
      f();
    } catch (const LoadError& e) {
      report.errors.push_back(e.what());
    }
  };
  auto fresh = [&](Assets& a) {
    if (!a.openForCheck(dir)) {
      try {
        a.loadBuildOrder();
      } catch (const LoadError& e) {
        report.errors.push_back(e.what());
      }
    }
  };
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    report.errors.push_back(dir.string() + ": not a folder");
    return report;
  }
  {
    Assets a;
    fresh(a);
    if (std::filesystem::exists(dir / "audio.json", ec)) {
      ++report.clipLists;
      attempt([&] {
        a.loadClips();
        if (names.synths.empty()) return;
        // Each clip is made from a recipe the presentation knows (else it beeps).
        const JsonValue doc = a.readJson("audio.json", nullptr, "cannot read audio.json");
        const JsonValue& clips = *doc.get("clips");
        for (std::size_t k = 0; k < clips.items.size(); ++k)
          if (const JsonValue* synth = clips.items[k].get("synth");
              synth && !listed(names.synths, synth->string))
            fail({"audio.json", synth->pos,
                  scene_io::memberPath(scene_io::itemPath("$.clips", k), "synth")},
                 "no sound recipe \"" + synth->string +
                     "\" to make the clip from (the window has " + joined(names.synths) + ")");
      });
    }
  }
  // The drawn assets: the materials table, the models and the pictures, then what the
  // scenes' objects name of them.
  const scene_io::DrawnCheck drawn(dir, report.errors);
  report.models = drawn.models();
  report.pictures = drawn.pictures();
  report.materials = drawn.materials();
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    const std::string rel = std::filesystem::relative(p, dir).generic_string();
    const std::string stem = rel.substr(0, rel.size() - 5);
    // Each file on its own reader, so one broken file does not hide another's errors.
    Assets a;
    fresh(a);
    if (rel.starts_with("animators/")) {
      ++report.controllers;
      attempt([&] { a.controller(stem.substr(10)); });
    } else if (rel.starts_with("scenes/") || rel.starts_with("templates/")) {
      attempt([&] {
        const JsonValue doc = a.readJson(rel, nullptr, "cannot read the file");
        if (doc.isObject() && doc.get("root")) {
          ++report.templates;
          a.templ(stem);
          const auto& root = *a.templateBlueprint(stem, {rel, {}, "$"}).root;
          if (!names.sprites.empty()) checkSprites(root, names.sprites, report.errors);
          drawn.tree(root, report.errors);
        } else {
          ++report.scenes;
          const auto scene = a.scene(rel);
          for (const auto& root : scene->roots) {
            if (!names.sprites.empty()) checkSprites(*root, names.sprites, report.errors);
            drawn.tree(*root, report.errors);
          }
        }
      });
    }
  }
  {
    // Scenes named by the build order must exist, and so must the levels' files.
    Assets a;
    a.open(dir);
    attempt([&] {
      for (const auto& e : a.loadBuildOrder()) {
        std::error_code ec2;
        if (!std::filesystem::exists(dir / e.file, ec2)) fail(e.where, "no scene file " + e.file);
      }
    });
    ++report.levelTables;
    attempt([&] {
      for (const auto& l : a.loadLevelTable()) {
        if (!insideFolder(l.file))
          fail(l.fileWhere, "\"" + l.file + "\" is not a file inside the assets folder");
        std::error_code ec2;
        if (!std::filesystem::exists(dir / l.file, ec2))
          fail(l.fileWhere, "no level file " + l.file);
      }
    });
  }
  // The same build.json error is found by every reader: report it once.
  std::vector<std::string> unique;
  for (auto& e : report.errors)
    if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(std::move(e));
  report.errors = std::move(unique);
  return report;
}

}  // namespace quarry
