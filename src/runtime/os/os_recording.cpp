// SPDX-License-Identifier: MIT
#include "runtime/os/os_recording.h"

#include "platform/engine.h"

namespace quarry {

void RecordingOsBackend::openUrl(const std::string& url) {
  urls_.push_back(url);
  log::debug("os: open " + url + " (recorded, not opened)");
}

}  // namespace quarry
