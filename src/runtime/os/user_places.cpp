// SPDX-License-Identifier: MIT
#include "runtime/os/user_places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "runtime/records/records_store.h"

namespace quarry {

namespace fs = std::filesystem;

namespace {

fs::path homeFolder() {
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

/// A base folder: the variable when it holds an absolute path, else `fallback` under home.
fs::path baseFolder(const EnvLookup& env, const char* variable, const fs::path& home,
                    const char* fallback) {
  if (const char* v = env(variable); v && v[0] == '/') return v;
  return home.empty() ? fs::path() : home / fallback;
}

/// The value of `XDG_PICTURES_DIR="..."` in a user-dirs.dirs file: "$HOME/..." or an
/// absolute path; empty for anything else.
fs::path picturesFromUserDirs(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
    const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value == "$HOME" || value == "$HOME/") return home;
    if (value.starts_with("$HOME/")) return home.empty() ? fs::path() : home / value.substr(6);
    if (value.starts_with("/")) return value;
    return {};
  }
  return {};
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

/// Renames `from` to `to`, or copies and removes it across file systems.
bool moveFile(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    why = ec.message();
    return false;
  }
  ec.clear();
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) {
    why = ec.message();
    fs::remove(to, ec);
    return false;
  }
  fs::remove(from, ec);
  return true;
}

}  // namespace

UserPlaces userPlaces(const EnvLookup& env, const fs::path& home) {
  UserPlaces p;
  const fs::path config = baseFolder(env, "XDG_CONFIG_HOME", home, ".config");
  const fs::path data = baseFolder(env, "XDG_DATA_HOME", home, ".local/share");
  const fs::path state = baseFolder(env, "XDG_STATE_HOME", home, ".local/state");
  const fs::path cache = baseFolder(env, "XDG_CACHE_HOME", home, ".cache");
  if (!config.empty()) p.config = config / "quarry";
  if (!data.empty()) p.data = data / "quarry";
  if (!state.empty()) p.state = state / "quarry";
  if (!cache.empty()) p.cache = cache / "quarry";
  if (const char* v = env("XDG_PICTURES_DIR"); v && v[0] == '/')
    p.pictures = v;
  else if (!config.empty())
    p.pictures = picturesFromUserDirs(config / "user-dirs.dirs", home);
  // The home folder itself is user-dirs' way of saying there is no such folder.
  if (!home.empty() && p.pictures.lexically_normal() == home.lexically_normal()) p.pictures.clear();
  return p;
}

UserPlaces userPlaces() {
  return userPlaces([](const char* name) { return std::getenv(name); }, homeFolder());
}

PlayerFiles playerFiles(const UserPlaces& places, const fs::path& prefsOverride) {
  PlayerFiles f;
  const bool own = !prefsOverride.empty();
  f.prefs = own ? prefsOverride : places.data.empty() ? fs::path() : places.data / "prefs.json";
  if (!f.prefs.empty()) f.records = recordsPathFor(f.prefs);
  const fs::path beside = f.prefs.parent_path();
#ifdef __EMSCRIPTEN__
  // The page keeps one folder in the browser's storage: everything is in it.
  if (!f.prefs.empty()) f.settings = beside / "settings.json";
  (void)own;
#else
  if (own) {
    f.settings = beside / "settings.json";
    f.logs = beside;
  } else {
    if (!places.config.empty()) f.settings = places.config / "settings.json";
    if (!places.data.empty()) f.oldSettings = places.data / "settings.json";
    f.logs = places.state;
  }
  if (!places.config.empty()) f.controllerMappings = places.config / "gamecontrollerdb.txt";
  f.screenshots = !places.pictures.empty() ? places.pictures / "Quarry"
                  : !places.data.empty()   ? places.data / "screenshots"
                                           : fs::path();
  f.cache = places.cache;
#endif
  return f;
}

PlayerFiles playerFiles(const fs::path& prefsOverride) {
  return playerFiles(userPlaces(), prefsOverride);
}

std::string moveOldSettings(PlayerFiles& files) {
  if (files.oldSettings.empty() || files.settings.empty() || files.oldSettings == files.settings)
    return "";
  if (!present(files.oldSettings) || present(files.settings)) return "";
  std::error_code ec;
  fs::create_directories(files.settings.parent_path(), ec);
  std::string why;
  if (ec || !moveFile(files.oldSettings, files.settings, why)) {
    const std::string line = "settings: cannot move " + files.oldSettings.string() + " to " +
                             files.settings.string() + " (" + (ec ? ec.message() : why) +
                             "); kept where it is";
    files.settings = files.oldSettings;
    return line;
  }
  // Its previous copy goes along, so that a broken file still has its fallback.
  fs::path oldBackup = files.oldSettings, newBackup = files.settings;
  oldBackup += ".bak";
  newBackup += ".bak";
  if (present(oldBackup) && !present(newBackup)) moveFile(oldBackup, newBackup, why);
  return "settings: moved " + files.oldSettings.string() + " to " + files.settings.string();
}

}  // namespace quarry
