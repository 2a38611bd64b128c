// SPDX-License-Identifier: MIT
#include "frontend/window_sdl.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "frontend/gl.h"
#include "frontend/window_icon.h"

namespace quarry::frontend {

bool displayAvailable() {
#ifdef __EMSCRIPTEN__
  // The page's canvas; node (the tests' runs) has none.
  // clang-format off
  return EM_ASM_INT({ return typeof document != 'undefined' ? 1 : 0; }) != 0;
  // clang-format on
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::jthread preloadGlLibraries() {
#ifdef __EMSCRIPTEN__
  return {};  // the page's WebGL2 has no driver libraries to load
#else
  return std::jthread([] {
    // The handles are kept for the run: the window takes the same libraries.
    if (!dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL)) return;
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!glx) return;
    // Mesa's drivers sit in dri/ beside its GLX library (or where LIBGL_DRIVERS_PATH says);
    // the software one is loaded under X servers without a GPU, and on Mesa's single-file
    // builds it shares its file with the hardware ones.
    std::filesystem::path dir;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
      dir = std::string(env).substr(0, std::string(env).find(':'));
    } else {
      link_map* map = nullptr;
      if (dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
      dir = std::filesystem::path(map->l_name).parent_path() / "dri";
    }
    std::error_code ec;
    const auto driver = dir / "swrast_dri.so";
    if (std::filesystem::exists(driver, ec)) dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
#endif
}

namespace {

#ifndef __EMSCRIPTEN__
/// A window manager runs on the window's X display (it names its own window on the root
/// window, as the desktop's window managers do). Other video drivers always have one.
bool windowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return found;
}
#endif

/// How much of `r` lies on some screen (the larger overlap's smaller side, in pixels).
int onScreen(const SDL_Rect& r) {
  int best = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect d, overlap;
    if (SDL_GetDisplayUsableBounds(i, &d) == 0 && SDL_IntersectRect(&r, &d, &overlap))
      best = std::max(best, std::min(overlap.w, overlap.h));
  }
  return best;
}

}  // namespace

WindowSdl::~WindowSdl() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool WindowSdl::startVideo(std::string& error) {
  if (videoStarted_) return true;
#ifndef __EMSCRIPTEN__
  // Only a real display: SDL's fallbacks (offscreen, kmsdrm) would run the game unseen.
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); !chosen || !*chosen) {
    const char* w = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, (w && *w) ? "wayland,x11" : "x11");
  }
#endif
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // touches reach us as touches, mouse as mouse
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot open a window on display \"") +
            (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "\": " + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  return true;
}

bool WindowSdl::open(const WindowOptions& options, std::string& error) {
  if (!startVideo(error)) return false;
#ifdef __EMSCRIPTEN__
  // The page's WebGL2, which is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The remembered place, while enough of it (a title bar's worth) is on a screen: a screen
  // unplugged since puts the window back in the middle of the first one.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int width = options.width, height = options.height;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (const WindowGeometry& g = options.remembered; g.known()) {
    width = g.width;
    height = g.height;
    if (onScreen({g.x, g.y, g.width, g.height}) >= 48) {
      x = g.x;
      y = g.y;
    }
    SDL_Rect screen;
    if (SDL_GetDisplayUsableBounds(0, &screen) == 0 && x == SDL_WINDOWPOS_CENTERED) {
      width = std::min(width, screen.w);
      height = std::min(height, screen.h);
    }
    if (g.maximised) flags |= SDL_WINDOW_MAXIMIZED;
  }
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  normal_ = {x, y, width, height, false};
  noteGeometry();
#ifndef __EMSCRIPTEN__
  managed_ = windowManagerRuns(window_);
  setWindowIcon(window_);
#endif
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core (or WebGL2) context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  vsync_ = options.vsync;
  applySwapInterval();
  if (const auto* r = glGetString(GL_RENDERER)) renderer_ = reinterpret_cast<const char*>(r);
  return true;
}

void WindowSdl::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (managed_) {
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // No manager to ask: the window covers its screen itself, without its border, and
  // returns to its place.
  if (on) {
    noteGeometry();
    SDL_Rect screen;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayBounds(display, &screen) != 0) return;
    fullscreen_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
  } else {
    fullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, normal_.width, normal_.height);
    SDL_SetWindowPosition(window_, normal_.x, normal_.y);
  }
}

void WindowSdl::noteGeometry() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (fullscreen_ ||
      (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)))
    return;
  SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
  SDL_GetWindowSize(window_, &normal_.width, &normal_.height);
}

WindowGeometry WindowSdl::geometry() const {
  WindowGeometry g = normal_;
  g.maximised = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  return g;
}

void WindowSdl::setVsync(bool on) {
  if (on == vsync_) return;
  vsync_ = on;
  applySwapInterval();
}

void WindowSdl::applySwapInterval() {
#ifndef __EMSCRIPTEN__
  // (In the page the browser paces the frames: there the swap interval would be the main
  // loop's timing, which only the browser's own frame callback suits.)
  SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
#endif
}

void WindowSdl::swap() {
  SDL_GL_SwapWindow(window_);
}

void WindowSdl::drawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
}

}  // namespace quarry::frontend
