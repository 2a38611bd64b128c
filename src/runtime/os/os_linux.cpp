// OS services on Linux: the system browser through xdg-open, started with posix_spawnp
// and an argument vector (never a shell).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"

extern char** environ;

namespace quarry {

namespace {

bool hostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool pathChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void flatten(const nlohmann::json& j, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) flatten(*it, key, out);
    else if (it->is_string()) out[key] = it->get<std::string>();
    else out[key] = it->dump();
  }
}

OsServices& services() { return World::current()->service<OsServices>(); }

}  // namespace

bool OsServices::loadSettings(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + ": not a JSON object";
    return false;
  }
  flatten(j, "", settings);
  return true;
}

std::string OsServices::percentEncode(std::string_view value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> OsServices::buildUrl(std::string_view address, std::string_view path,
                                                std::initializer_list<os::QueryParam> query,
                                                std::string& error) {
  constexpr std::string_view kScheme = "https://";
  if (!address.starts_with(kScheme)) {
    error = "only https addresses are opened: \"" + std::string(address) + "\"";
    return std::nullopt;
  }
  std::string_view host = address.substr(kScheme.size());
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty() || host.front() == '.' || host.front() == '-') {
    error = "no host in \"" + std::string(address) + "\"";
    return std::nullopt;
  }
  for (char c : host)
    if (!hostChar(c)) {
      error = "not a plain host name: \"" + std::string(address) + "\"";
      return std::nullopt;
    }
  if (path.empty() || path.front() != '/' || path.find("..") != std::string_view::npos) {
    error = "bad path \"" + std::string(path) + "\"";
    return std::nullopt;
  }
  for (char c : path)
    if (!pathChar(c)) {
      error = "bad path \"" + std::string(path) + "\"";
      return std::nullopt;
    }
  std::string url = std::string(kScheme) + std::string(host) + std::string(path);
  char sep = '?';
  for (const auto& [k, v] : query) {
    url += sep;
    url += percentEncode(k);
    url += '=';
    url += percentEncode(v);
    sep = '&';
  }
  return url;
}

void OsServices::open(const std::string& url) {
  openedUrls.push_back(url);
  log::debug("open url: " + url);
  if (recordOnly) return;
  const Spawner& spawn = spawner_ ? spawner_ : Spawner(spawnDetached);
  if (spawn({"xdg-open", url}) != 0)
    log::error("open url: could not start the system browser (xdg-open) for " + url);
}

int spawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Children are not waited for; let the kernel reap them.
  signal(SIGCHLD, SIG_IGN);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  return rc;
}

// --- platform/os.h ----------------------------------------------------------------------

std::string os::setting(std::string_view key) {
  auto& s = services().settings;
  auto it = s.find(key);
  if (it == s.end()) {
    log::error("settings: no value for \"" + std::string(key) + "\"");
    return {};
  }
  return it->second;
}

void os::openUrl(std::string_view address, std::string_view path,
                 std::initializer_list<QueryParam> query) {
  std::string error;
  if (auto url = OsServices::buildUrl(address, path, query, error)) services().open(*url);
  else log::error("open url refused: " + error);
}

std::string os::applicationIdentifier() { return setting("applicationIdentifier"); }

void os::quit() { World::current()->requestQuit(); }

void os::keepScreenAwake(bool on) { services().screenAwake = on; }

bool os::backKeyReleased() { return World::current()->service<InputState>().backReleased; }

}  // namespace quarry
