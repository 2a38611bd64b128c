// SPDX-License-Identifier: MIT
#include "app/replay_run.h"

#ifndef __EMSCRIPTEN__
#include <link.h>
#endif

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game_run.h"
#include "level/game_controller.h"
#include "level/ui_handler.h"
#include "runtime/core/digest.h"
#include "runtime/core/printable.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"

namespace quarry::app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// The GNU build id note of the executable (hex), or "" when it has none (a WebAssembly
/// module is no ELF file).
std::string linkerBuildId() {
  std::string id;
#ifndef __EMSCRIPTEN__
  // dl_iterate_phdr stops as soon as the callback returns non-zero. Both returns here give 1, so
  // the shared libraries after the executable are never visited, and their build ids cannot be
  // mistaken for ours.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        // The first object is the executable itself.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          // Segment addresses in the program headers are relative to the load address, which
          // differs between runs of a position-independent executable, so the base is added.
          const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
          const unsigned char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            // The header is copied out rather than read through a cast pointer, which keeps clear
            // of alignment and aliasing trouble.
            ElfW(Nhdr) n;
            std::memcpy(&n, p, sizeof n);
            const unsigned char* name = p + sizeof n;
            // Name and descriptor are each padded to a multiple of 4 while their sizes are stored
            // unpadded: a 5-byte name takes 8 bytes, a 4-byte one takes 4.
            const unsigned char* desc = name + ((n.n_namesz + 3) & ~3u);
            // The name size counts the terminating NUL, so "GNU" has size 4 and the memcmp covers
            // the NUL too.
            if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
              std::string& s = *static_cast<std::string*>(out);
              char hex[3];
              for (unsigned k = 0; k < n.n_descsz; ++k) {
                std::snprintf(hex, sizeof hex, "%02x", desc[k]);
                s += hex;
              }
              return 1;
            }
            p = desc + ((n.n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &id);
#endif
  return id;
}

// Reads a file as raw bytes. `ok` turns false when the file could not be opened; an empty file
// that opens is a success with an empty string.
std::string readAll(const fs::path& p, bool& ok) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

// Hexadecimal notation writes a float exactly, so two values give the same text just when their
// bits agree (NaNs aside). 0.1f and the next float above it stay distinct, where "%f" would print
// both as 0.100000.
std::string hexFloat(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}

/// The outcome as the HUD shows it.
std::string outcomeOf(World& world) {
  if (world.activeSceneBuildNumber() != 2) return "not in a level";
  UIHandler* hud = UIHandler::manager.get();
  if (!hud) return "no HUD";
  auto up = [](const Ref<SceneObject>& o) { return o.get() && o->activeInHierarchy(); };
  // Completion is tested before the failures, so if panels of both sorts are active the run counts
  // as completed.
  if (up(hud->Complete) || up(hud->RateUs)) return "completed";
  if (up(hud->Fail)) return "failed";
  if (up(hud->TimeFail) || up(hud->HealthFail)) return "a failure offer is up";
  return "playing";
}

}  // namespace

// open() compares this whole string, so a changed version or a changed build id makes older
// recordings unplayable. The digest of the executable's bytes stands in when there is no linker
// id.
std::string buildIdentity() {
  std::string id = linkerBuildId();
  if (id.empty()) {
    bool ok = false;
    id = "exe-" + Digest().add(readAll("/proc/self/exe", ok)).hex();
  }
  return std::string("quarry ") + QUARRY_VERSION + " build " + id;
}

// Paths are hashed relative to `dir` and with forward slashes, so the same data in another folder
// gives the same digest, while renaming a file changes it.
std::string assetsDigest(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(dir, fs::directory_options::follow_directory_symlink, ec),
       end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no defined order; without the sort, the same files could give
  // different digests on two machines.
  std::sort(files.begin(), files.end());
  Digest d;
  for (const fs::path& f : files) {
    bool ok = false;
    const std::string bytes = readAll(f, ok);
    const std::string name = fs::relative(f, dir, ec).generic_string();
    // The NUL ends the name, so file "ab" holding "c" does not feed the digest the same bytes as
    // file "a" holding "bc".
    d.add(name).add(std::string(1, '\0')).add(std::to_string(bytes.size())).add(bytes);
  }
  return d.hex();
}

// verdict() compares these keys one by one, so nothing that varies between two identical runs,
// such as wall-clock time or a pointer, may go in. Floats are stored as hexFloat() text or
// digested as bytes, so passing through the file cannot round them.
json runSummary(World& world) {
  json s;
  s["frames"] = world.frame();
  s["gameTime"] = world.gameTime();
  s["scene"] = world.activeSceneName();
  s["level"] = GameConstants::CurrentLevel;
  s["outcome"] = outcomeOf(world);
  s["countdown"] = hexFloat(UIHandler::time);
  s["countdownText"] = UIHandler::TimeFormat(UIHandler::time);
  // Without a controller the keys "machine" and "position" are absent rather than empty, and
  // verdict() reports their presence on one side alone as a difference.
  if (GameController* gc = GameController::instance.get()) {
    const Vec3 p = gc->transform().position();
    s["machine"] = gc->object().name();
    s["position"] = {hexFloat(p.x), hexFloat(p.y), hexFloat(p.z)};
  }
  // Every object's place and turn, bit for bit, in creation order.
  Digest poses;
  for (SceneObject* o : world.objects()) {
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    poses.add(o->name()).add(o->activeInHierarchy() ? "1" : "0");
    // The seven floats go in as 28 raw bytes, so even 0.0 against -0.0 counts as a difference.
    poses.add(std::string_view(reinterpret_cast<const char*>(values), sizeof values));
  }
  s["poses"] = poses.hex();
  s["prefs"] = Digest().add(FilePrefsBackend::encode(world.prefs().values())).hex();
  return s;
}

// --- Recording ------------------------------------------------------------------------------

RunRecording::RunRecording(World& world, const RunPlan& plan)
    : world_(world), file_(plan.recordFile), recorder_(world) {
  header_ = replay::captureStart(world);
  header_["build"] = buildIdentity();
  header_["assets"] = assetsDigest(plan.data);
  header_["start"] =
      plan.level >= 0 ? json{{"how", "level"}, {"level", plan.level}} : json{{"how", "menu"}};
}

bool RunRecording::finish(std::string& error) {
  replay::Recording rec;
  rec.header = header_;
  rec.header["outcome"] = runSummary(world_);
  rec.runs = recorder_.takeRuns();
  const std::string bytes = replay::encode(std::move(rec));
  // Written whole to a temporary file and renamed: a file that is there is a whole one.
  const fs::path tmp = file_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      error = "--record: cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, file_, ec);
  if (ec) {
    error = "--record: cannot write " + file_ + " (" + ec.message() + ")";
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// --- Replay ---------------------------------------------------------------------------------

std::optional<replay::Recording> readReplay(std::string_view bytes, std::string& error) {
  auto rec = replay::decode(bytes, error);
  if (!rec) return std::nullopt;
  // Every field the replay reads, of the type it reads it as.
  const json& h = rec->header;
  const auto is = [](const json& j, const char* key, json::value_t type) {
    return j.contains(key) && (j[key].type() == type || (type == json::value_t::number_integer &&
                                                         j[key].is_number_integer()));
  };
  const json* start = h.contains("start") ? &h["start"] : nullptr;
  const bool started =
      start && start->is_object() && is(*start, "how", json::value_t::string) &&
      ((*start)["how"] == "menu" ||
       ((*start)["how"] == "level" && is(*start, "level", json::value_t::number_integer)));
  if (!is(h, "build", json::value_t::string) || !is(h, "assets", json::value_t::string) ||
      !started || !h.contains("seed") || !h["seed"].is_number_unsigned() ||
      !is(h, "outcome", json::value_t::object)) {
    error =
        "its header does not say which build and data made it, how the run started and how "
        "it ended";
    return std::nullopt;
  }
  return rec;
}

bool ReplaySession::open(const RunPlan& plan, std::string& error) {
  file_ = plan.replayFile;
  const std::string where = "--replay " + file_ + ": ";
  std::error_code ec;
  const fs::file_status st = fs::status(file_, ec);
  if (!fs::is_regular_file(st)) {
    error =
        where + (!fs::exists(st)        ? "no such file"
                 : fs::is_directory(st) ? "it is a folder, not a replay file"
                                        : "it is a device, a pipe or a socket, not a replay file");
    return false;
  }
  if (fs::file_size(file_, ec) > replay::kMaxFileBytes) {
    error = where + "it is larger than any replay (" + std::to_string(replay::kMaxFileBytes >> 20) +
            " MiB)";
    return false;
  }
  bool ok = false;
  const std::string bytes = readAll(file_, ok);
  if (!ok) {
    error = where + "cannot read it";
    return false;
  }
  std::string why;
  auto rec = readReplay(bytes, why);
  if (!rec) {
    error = where + why;
    return false;
  }
  const json& h = rec->header;
  const std::string build = h["build"].get<std::string>();
  if (build != buildIdentity()) {
    error = where + "it was recorded by another build (" + build + "); this is " + buildIdentity() +
            ": a replay plays only on the build that made it";
    return false;
  }
  const std::string assets = h["assets"].get<std::string>();
  const std::string here = assetsDigest(plan.data);
  if (assets != here) {
    error = where + "it was recorded with other game data (digest " + assets + "; the data in " +
            plan.data.string() + " is " + here + ")";
    return false;
  }
  recording_ = std::move(*rec);
  return true;
}

bool ReplaySession::start(World& world, std::string& error) {
  const json& h = recording_.header;
  const std::string where = "--replay " + file_ + ": ";
  world.setRandomSeed(h["seed"].get<std::uint32_t>());
  if (!replay::applyStart(world, h, error)) {
    error = where + error;
    return false;
  }
  player_ = std::make_unique<replay::Player>(world, recording_.runs);
  const json& start = h["start"];
  if (start["how"] == "level") {
    const json& level = start["level"];
    const auto count = static_cast<std::int64_t>(world.service<Assets>().loadLevelTable().size());
    if (level.is_number_unsigned()
            ? level.get<std::uint64_t>() >= static_cast<std::uint64_t>(count)
            : level.get<std::int64_t>() < 0 || level.get<std::int64_t>() >= count) {
      error = where + "its start names no level 0.." + std::to_string(count - 1);
      return false;
    }
    if (!enterLevel(world, level.get<int>(), error)) return false;
  } else {
    world.boot(0);
  }
  return true;
}

int ReplaySession::verdict(World& world, std::ostream& out) const {
  const json recorded = recording_.header["outcome"];
  const json replayed = runSummary(world);
  const auto line = [](const json& s) {
    // (The recorded end is the file's: any field may be of any type.)
    const auto text = [&](const char* key) {
      if (!s.contains(key)) return std::string();
      return s[key].is_string() ? s[key].get<std::string>() : s[key].dump();
    };
    std::string l = text("scene") + ", level " + text("level") + ": " + text("outcome") +
                    "; countdown " + text("countdownText") + " (" + text("countdown") + ")";
    if (s.contains("machine")) l += "; " + text("machine") + " at " + text("position");
    return l;
  };
  out << "replay: " << player_->played() << " frames, "
      << toSeconds(replayed.value("gameTime", TimeUnits{0})) << " s of game time\n";
  out << "replay: recorded " << line(recorded) << "\n";
  out << "replay: replayed " << line(replayed) << "\n";
  std::vector<std::string> differ;
  for (const auto& [key, value] : recorded.items())
    if (!replayed.contains(key) || replayed[key] != value) differ.push_back(key);
  for (const auto& [key, value] : replayed.items())
    if (!recorded.contains(key)) differ.push_back(key);
  if (differ.empty()) {
    out << "replay: the same end as recorded, bit for bit (poses "
        << replayed["poses"].get<std::string>() << ", preferences "
        << replayed["prefs"].get<std::string>() << ")\n";
    return 0;
  }
  std::string names;
  for (const auto& k : differ) names += (names.empty() ? "" : ", ") + k;
  out << "replay: the end differs from the recording in: " << names << "\n";
  return 1;
}

int runHeadlessReplay(const RunPlan& plan, std::ostream& out) {
  ReplaySession session;
  std::string error;
  if (!session.open(plan, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 2;
  }
  World::Options wo;
  wo.verboseLog = plan.verbose;
  World world(wo);
  if (!prepareWorld(world, plan, error) || !session.start(world, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  while (!session.finished() && !world.quitRequested()) world.tick();
  return session.verdict(world, out);
}

}  // namespace quarry::app
