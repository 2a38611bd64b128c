// SPDX-License-Identifier: MIT
#pragma once
// The recording OS backend (headless runs and tests): a URL is written down, not opened.

#include <string>
#include <vector>

#include "runtime/os/os_services.h"

namespace quarry {

class RecordingOsBackend : public OsBackend {
 public:
  /// Appends `url` to the list and writes a debug line.
  void openUrl(const std::string& url) override;
  /// Every URL handed over, oldest first.
  const std::vector<std::string>& urls() const { return urls_; }
  void clear() { urls_.clear(); }

 private:
  std::vector<std::string> urls_;
};

}  // namespace quarry
