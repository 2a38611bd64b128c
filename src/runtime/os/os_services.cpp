// SPDX-License-Identifier: MIT
#include "runtime/os/os_services.h"

#include "platform/engine.h"
#include "platform/os.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/os/os_recording.h"

namespace quarry {

// The stage reads `backend_` each time it runs, so it polls whichever backend setBackend put there
// last. It captures `this`, so the services must live as long as the world runs its stages.
OsServices::OsServices()
    : world_(World::current()), backend_(std::make_unique<RecordingOsBackend>()) {
  // Helper processes are collected once a frame, after the frame's work.
  if (world_) world_->addEndOfFrameStage([this] { backend_->poll(); });
}

OsServices::~OsServices() = default;

OsServices& OsServices::current() {
  return World::current()->service<OsServices>();
}

void OsServices::setBackend(std::unique_ptr<OsBackend> backend) {
  // A null backend is ignored; `backend_` therefore always holds one and is used without a check.
  if (backend) backend_ = std::move(backend);
}

void OsServices::openUrl(std::string_view address, std::string_view path,
                         const os::UrlQuery& query) {
  const os::BuiltUrl built = os::buildBrowserUrl(address, path, query);
  if (!built.ok) {
    // The refused parts are escaped by printable(), so quotes or line breaks in them cannot
    // disturb the log line.
    log::error("os: refused to open a page: " + built.reason + " (address \"" +
               os::printable(address) + "\", path \"" + os::printable(path) + "\")");
    return;
  }
  backend_->openUrl(built.url);
}

const std::vector<std::string>& OsServices::recordedUrls() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::vector<std::string> kNone;
  const auto* rec = dynamic_cast<const RecordingOsBackend*>(backend_.get());
  return rec ? rec->urls() : kNone;
}

// --- platform/os.h ------------------------------------------------------------------

std::string os::setting(std::string_view key) {
  const os::Settings& s = OsServices::current().settings();
  // get() returns "" for a missing key and for an empty value alike; has() tells them apart, so
  // only the missing one is warned about.
  if (!s.has(key)) log::warning("os: no setting \"" + std::string(key) + "\" in settings.json");
  return s.get(key);
}

void os::openUrl(std::string_view address, std::string_view path,
                 std::initializer_list<QueryParam> query) {
  os::UrlQuery q;
  for (const auto& [k, v] : query) q.emplace_back(std::string(k), std::string(v));
  OsServices::current().openUrl(address, path, q);
}

std::string os::applicationIdentifier() {
  return os::setting("applicationIdentifier");
}

void os::quit() {
  World::current()->requestQuit();
}

void os::keepScreenAwake(bool on) {
  OsServices::current().setScreenAwake(on);
}

bool os::backKeyReleased() {
  return World::current()->service<InputState>().backReleased;
}

bool os::windowFocusLost() {
  return World::current()->service<InputState>().focusLost;
}

}  // namespace quarry
