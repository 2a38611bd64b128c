// SPDX-License-Identifier: MIT
// The window's desktop habits under an X server (CTest runs these under Xvfb, without a
// window manager, at three screen sizes): fullscreen covers the whole screen whatever its
// size and gives the window its place back, F11 and Alt+Enter toggle it, F12 saves the frame
// with a notice, the window carries the game's icon, and it opens where it last was.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "frontend/frontend.h"
#include "frontend/window_icon.h"
#include "frontend/window_sdl.h"
#include "runtime/settings/player_settings.h"
#include "support/demo_scene.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

// Last: Xlib's macros (None, Bool, True, ...) would meet the names above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// SDL's rectangles compared and printed (they live in the global namespace).
bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::ostream& operator<<(std::ostream& o, const SDL_Rect& r) {
  return o << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}

namespace quarry {
namespace {

namespace fs = std::filesystem;
using frontend::Frontend;

/// Where the X server has the window (not where SDL believes it is), in root coordinates.
SDL_Rect xGeometry(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* d = info.info.x11.display;
  XSync(d, False);
  XWindowAttributes a{};
  XGetWindowAttributes(d, info.info.x11.window, &a);
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

/// The window's _NET_WM_ICON: width, height, then the pixels (empty when it has none).
std::vector<unsigned long> netWmIcon(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* d = info.info.x11.display;
  XSync(d, False);
  const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, info.info.x11.window, icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &items, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + items);
  }
  if (data) XFree(data);
  return out;
}

class FrontendDesktop : public test::WorldTest {
 protected:
  void SetUp() override {
    if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    bootScene([](World& w) {
      test::buildDemoWorld(w, 40);
      test::buildDemoHud(w);
    });
  }
  void open(frontend::FrontendOptions o = {}) {
    o.audio = false;
    o.window.vsync = false;
    std::string error;
    front = Frontend::open(world, o, error);
    ASSERT_TRUE(front) << error;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      front->pollEvents();
      tick();
      front->endFrame();
      front->present();
    }
  }
  void press(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  SDL_Window* window() const { return SDL_GL_GetCurrentWindow(); }
  SDL_Rect screen() const {
    SDL_Rect r{};
    SDL_GetDisplayBounds(0, &r);
    return r;
  }
  std::unique_ptr<Frontend> front;
};

TEST_F(FrontendDesktop, FullscreenCoversTheScreenAndTheWindowComesBack) {
  open();
  frame();
  const SDL_Rect windowed = xGeometry(window());
  ASSERT_GT(windowed.w, 0);
  PlayerSettings& s = world.service<PlayerSettings>();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool fullscreen;
  };
  const Step steps[] = {
      {"the setting", [&] { s.setFullscreen(true); }, true},
      {"F11 back", [&] { press(SDLK_F11); }, false},
      {"Alt+Enter", [&] { press(SDLK_RETURN, KMOD_LALT); }, true},
      {"Alt+Enter back", [&] { press(SDLK_RETURN, KMOD_RALT); }, false},
      {"F11", [&] { press(SDLK_F11); }, true},
      {"the setting back", [&] { s.setFullscreen(false); }, false},
  };
  for (const Step& step : steps) {
    step.act();
    frame(3);
    EXPECT_EQ(s.values().fullscreen, step.fullscreen) << step.what << ": kept as the setting";
    EXPECT_EQ(xGeometry(window()), step.fullscreen ? screen() : windowed) << step.what;
    const Uint32 flags = SDL_GetWindowFlags(window());
    EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0 ||
                  (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
              step.fullscreen)
        << step.what;
    int w = 0, h = 0;
    front->drawSize(w, h);
    const SDL_Rect shown = xGeometry(window());
    EXPECT_EQ(w, shown.w) << step.what << ": the picture is drawn at the window's size";
    EXPECT_EQ(h, shown.h) << step.what;
  }
  // Enter alone is the game's, not the window's.
  press(SDLK_RETURN);
  frame(3);
  EXPECT_FALSE(s.values().fullscreen);
}

TEST_F(FrontendDesktop, F12SavesTheFrameAndSaysWhere) {
  const test::ScratchDir scratch("quarry_f12");
  frontend::FrontendOptions o;
  o.screenshots = scratch.path() / "Pictures/Quarry";
  open(o);
  frame();
  EXPECT_EQ(front->screenshotNotice(), "");
  press(SDLK_F12);
  frame(2);
  const fs::path file = front->lastScreenshot();
  ASSERT_FALSE(file.empty()) << front->screenshotNotice();
  EXPECT_EQ(file.parent_path(), o.screenshots);
  EXPECT_TRUE(file.filename().string().starts_with("quarry-")) << file;
  int w = 0, h = 0, dw = 0, dh = 0;
  EXPECT_FALSE(test::readPng(file, w, h).empty());
  front->drawSize(dw, dh);
  EXPECT_EQ(w, dw);
  EXPECT_EQ(h, dh);
  EXPECT_EQ(front->screenshotNotice(), "Screenshot saved to " + file.string());
  // The frame with its notice, to look at, when QUARRY_SHOT_DIR names a folder.
  if (const char* dir = std::getenv("QUARRY_SHOT_DIR")) {
    std::string error;
    EXPECT_TRUE(front->saveScreenshot(std::string(dir) + "/f12-notice.png", error)) << error;
  }
  // A second one within the same second gets a name of its own.
  press(SDLK_F12);
  frame(2);
  EXPECT_NE(front->lastScreenshot(), file);
  EXPECT_TRUE(fs::exists(file));

  // A folder that cannot be made: the notice says so, nothing is written.
  std::ofstream(scratch.path() / "blocked") << "";
  front.reset();
  o.screenshots = scratch.path() / "blocked/Quarry";
  open(o);
  press(SDLK_F12);
  frame(2);
  EXPECT_TRUE(front->lastScreenshot().empty());
  EXPECT_TRUE(front->screenshotNotice().starts_with("Screenshot not saved: cannot make "))
      << front->screenshotNotice();
}

TEST_F(FrontendDesktop, TheWindowCarriesTheGamesIcon) {
  open();
  frame();
  int w = 0, h = 0;
  const auto pixels = frontend::windowIconPixels(w, h);
  ASSERT_EQ(w, 128);
  ASSERT_EQ(h, 128);
  const auto icon = netWmIcon(window());
  ASSERT_EQ(icon.size(), 2u + 128u * 128u) << "no _NET_WM_ICON of the 128-pixel icon";
  EXPECT_EQ(icon[0], 128u);
  EXPECT_EQ(icon[1], 128u);
  // The middle pixel is the PNG's (ARGB in the property, RGBA in the file).
  const std::size_t mid = 64 * 128 + 64;
  const unsigned long argb = icon[2 + mid];
  EXPECT_EQ((argb >> 16) & 0xFF, pixels[mid * 4 + 0]);
  EXPECT_EQ((argb >> 8) & 0xFF, pixels[mid * 4 + 1]);
  EXPECT_EQ(argb & 0xFF, pixels[mid * 4 + 2]);
}

TEST_F(FrontendDesktop, TheWindowOpensWhereItWasAndItsMovesAreKept) {
  PlayerSettings& s = world.service<PlayerSettings>();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // to see the screen
  const SDL_Rect scr = screen();
  struct Case {
    const char* what;
    WindowGeometry remembered;
    bool atItsPlace;
  };
  const Case cases[] = {
      {"on the screen", {scr.x + 30, scr.y + 20, 400, 240, false}, true},
      {"on a screen since unplugged", {scr.x + scr.w + 3000, 40, 400, 240, false}, false},
  };
  for (const Case& c : cases) {
    s.setWindowGeometry(c.remembered);
    frontend::FrontendOptions o;
    o.rememberWindow = true;
    open(o);
    frame();
    const SDL_Rect at = xGeometry(window());
    EXPECT_EQ(at.w, 400) << c.what;
    EXPECT_EQ(at.h, 240) << c.what;
    if (c.atItsPlace) {
      EXPECT_EQ(at.x, c.remembered.x) << c.what;
      EXPECT_EQ(at.y, c.remembered.y) << c.what;
    } else {
      EXPECT_EQ(at.x, scr.x + (scr.w - 400) / 2) << c.what << ": centred on the first screen";
    }
    front.reset();
  }
  // The player moves and resizes it: the settings follow, for the next start.
  frontend::FrontendOptions o;
  o.rememberWindow = true;
  open(o);
  SDL_SetWindowPosition(window(), scr.x + 10, scr.y + 12);
  SDL_SetWindowSize(window(), 480, 300);
  frame(3);
  EXPECT_EQ(s.values().window, (WindowGeometry{scr.x + 10, scr.y + 12, 480, 300, false}));
  // Fullscreen is not a place to come back to.
  s.setFullscreen(true);
  frame(3);
  EXPECT_EQ(s.values().window, (WindowGeometry{scr.x + 10, scr.y + 12, 480, 300, false}));
  front.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace quarry
