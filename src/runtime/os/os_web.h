// SPDX-License-Identifier: MIT
#pragma once
// The web OS backend (the page): a checked URL opens in a new tab of the player's browser,
// with no access back to the game's page. There are no helper processes to collect.

#include <string>

#include "runtime/os/os_services.h"

namespace quarry {

class WebOsBackend : public OsBackend {
 public:
  /// Asks the page to open `url` in a new tab; with no browser window (node) one error line.
  void openUrl(const std::string& url) override;
};

}  // namespace quarry
