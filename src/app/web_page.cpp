// SPDX-License-Identifier: MIT
#include "app/web_page.h"

#include <emscripten.h>

#include <cstdint>

#include "runtime/prefs/durable_file.h"

namespace quarry::app::web {

namespace {

// clang-format off
EM_JS(void, quarryPageEvent, (const char* what, int value), {
  // The page's handlers (index.html); a page without them (node) has nothing to do.
  const handler = Module['quarry'] && Module['quarry'][UTF8ToString(what)];
  if (handler) handler(value);
});
// clang-format on

std::uint64_t savesPersisted = 0;

void persistSaves() {
  const std::uint64_t saves = DurableFile::savesCompleted();
  if (saves == savesPersisted) return;
  savesPersisted = saves;
  quarryPageEvent("persist", 0);
}

}  // namespace

void afterFrame(bool first) {
  if (first) quarryPageEvent("firstFrame", 0);
  persistSaves();
}

void runEnded(int code) {
  persistSaves();
  quarryPageEvent("ended", code);
}

}  // namespace quarry::app::web
