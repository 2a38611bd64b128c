// SPDX-License-Identifier: MIT
#pragma once
// The OS services behind platform/os.h: one OsServices per run, a World service
// (OsServices::current()). It holds the run's settings, checks every URL the game wants
// opened (runtime/os/url.h) and hands the accepted ones to a backend:
//   - RecordingOsBackend (os_recording.h): keeps the URLs in a list; the default, used by
//     headless runs and tests;
//   - LinuxOsBackend (os_linux.h): starts xdg-open without a shell; window runs;
//   - WebOsBackend (os_web.h): opens a new tab; window runs of the web build.
// It also keeps the keep-screen-awake wish for the frontend. quit() and backKeyReleased()
// go to the World and its InputState.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/settings.h"
#include "runtime/os/url.h"

namespace quarry {

class World;

/// Where accepted URLs go.
class OsBackend {
 public:
  virtual ~OsBackend() = default;
  /// Opens a URL that buildBrowserUrl accepted. Failures are logged here, never raised.
  virtual void openUrl(const std::string& url) = 0;
  /// Once a frame, at its end: collects finished helper processes without blocking.
  virtual void poll() {}
};

class OsServices {
 public:
  /// Starts with a RecordingOsBackend and no settings.
  OsServices();
  ~OsServices();
  OsServices(const OsServices&) = delete;
  OsServices& operator=(const OsServices&) = delete;

  /// The running world's services (made on first use).
  static OsServices& current();

  /// The run's settings: the app loads assets/settings.json into them, tests set values.
  os::Settings& settings() { return settings_; }
  const os::Settings& settings() const { return settings_; }

  /// Replaces the backend (the window chooses windowOsBackend()).
  void setBackend(std::unique_ptr<OsBackend> backend);
  OsBackend& backend() { return *backend_; }

  /// Checks and opens a URL; a refused one is logged (with the reason) and nothing opens.
  void openUrl(std::string_view address, std::string_view path, const os::UrlQuery& query);
  /// The URLs that reached a RecordingOsBackend, oldest first (empty with another backend).
  const std::vector<std::string>& recordedUrls() const;

  /// The game asked the screen to stay awake (the frontend applies it).
  bool screenAwakeWanted() const { return screenAwake_; }
  void setScreenAwake(bool on) { screenAwake_ = on; }

 private:
  World* world_ = nullptr;
  os::Settings settings_;
  std::unique_ptr<OsBackend> backend_;
  bool screenAwake_ = false;
};

/// The backend of window runs on this platform: LinuxOsBackend on the desktop, WebOsBackend
/// in the web build (each defined beside its backend).
std::unique_ptr<OsBackend> windowOsBackend();

}  // namespace quarry
