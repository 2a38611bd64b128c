// SPDX-License-Identifier: MIT
#include "frontend/window_icon.h"

#include <SDL.h>

// The PNG reader's functions stay private to this file (libstb's shared library exports
// the same names), and it reads nothing but PNG.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quarry::frontend {

std::vector<std::uint8_t> windowIconPixels(int& width, int& height) {
  int channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(kWindowIconPng, static_cast<int>(kWindowIconPngSize),
                                        &width, &height, &channels, 4);
  if (!rgba) return {};
  std::vector<std::uint8_t> out(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(rgba);
  return out;
}

bool setWindowIcon(SDL_Window* window) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels = windowIconPixels(w, h);
  if (pixels.empty()) return false;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return false;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace quarry::frontend
