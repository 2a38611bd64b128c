// SPDX-License-Identifier: MIT
// Implements OsBackend for the page (the web build):
//  - openUrl: window.open in a new tab, "noopener" so the store or policy page cannot reach
//    back into the game's page.

#include "runtime/os/os_web.h"

#include <emscripten.h>

#include "platform/engine.h"

namespace quarry {

// clang-format off
EM_JS(int, quarryOpenTab, (const char* url), {
  // A page that embeds the game may open the tabs itself (Module.openUrl: a launcher).
  const address = UTF8ToString(url);
  if (Module['openUrl']) return Module['openUrl'](address) ? 1 : 0;
  if (typeof window == 'undefined') return 0;
  // With noopener the call returns null whether the tab opened or not.
  window.open(address, '_blank', 'noopener');
  return 1;
});
// clang-format on

void WebOsBackend::openUrl(const std::string& url) {
  if (!quarryOpenTab(url.c_str())) {
    log::error("os: cannot open " + url + ": the page has no browser window to open it in");
    return;
  }
  log::debug("os: open " + url + " (new tab)");
}

std::unique_ptr<OsBackend> windowOsBackend() {
  return std::make_unique<WebOsBackend>();
}

}  // namespace quarry
