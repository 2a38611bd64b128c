#pragma once
// The run's operating-system services behind platform/os.h: settings, the system
// browser (validated https URLs, started without a shell), quit, screen-awake wish.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace quarry {

class OsServices {
 public:
  /// Starts a program with an argument vector; returns 0 when it was started.
  using Spawner = std::function<int(const std::vector<std::string>& argv)>;

  /// The game's settings (assets/settings.json), flattened: "ads.bannerId" for nested keys.
  std::map<std::string, std::string, std::less<>> settings;
  /// Headless runs and tests: URLs are recorded, never opened.
  bool recordOnly = true;
  std::vector<std::string> openedUrls;
  bool screenAwake = false;

  /// Reads a settings file; false (and `error` set: file, what) when it is unreadable.
  bool loadSettings(const std::string& path, std::string& error);
  /// The URL for address + path + query, or nullopt with `error` when it is refused.
  static std::optional<std::string> buildUrl(std::string_view address, std::string_view path,
                                             std::initializer_list<os::QueryParam> query,
                                             std::string& error);
  static std::string percentEncode(std::string_view value);
  /// Opens (or records) a URL that buildUrl made.
  void open(const std::string& url);
  void setSpawner(Spawner s) { spawner_ = std::move(s); }

 private:
  Spawner spawner_;
};

/// The default spawner: posix_spawnp of argv[0] with argv, reaped in the background.
int spawnDetached(const std::vector<std::string>& argv);

}  // namespace quarry
