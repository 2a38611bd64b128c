// SPDX-License-Identifier: MIT
#pragma once
// The game's icon on its window (the title bar, the task bar, the window switcher): the
// application icon's 128-pixel PNG (packaging/icons), built into the program.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace quarry::frontend {

/// The icon's pixels, RGBA, top row first; empty when its PNG cannot be decoded.
std::vector<std::uint8_t> windowIconPixels(int& width, int& height);
/// Sets the icon on `window` (X11: its _NET_WM_ICON); false when it cannot be.
bool setWindowIcon(SDL_Window* window);

/// The PNG's bytes (a file the build writes from packaging/icons/quarry-128.png).
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

}  // namespace quarry::frontend
