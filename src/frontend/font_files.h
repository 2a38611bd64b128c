// SPDX-License-Identifier: MIT
#pragma once
// The UI's font files: found through fontconfig, as the desktop's other programs find theirs
// (the player's font configuration applies), DejaVu Sans asked for. In the web build the
// page's own copy of DejaVu Sans, packed with its data.

#include <string>

namespace quarry::frontend {

struct FontFiles {
  std::string regular, bold;  ///< empty when none was found
  bool found() const { return !regular.empty() && !bold.empty(); }
};

/// The regular and bold faces that fontconfig matches to DejaVu Sans. With
/// `configFile` (tests) that configuration is read instead of the desktop's. When none is
/// found, `note` gets one line saying so.
FontFiles findFontFiles(std::string& note, const std::string& configFile = {});

}  // namespace quarry::frontend
