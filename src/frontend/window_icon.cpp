// SPDX-License-Identifier: MIT
#include "frontend/window_icon.h"

#include <SDL.h>

#include <string>

#include "frontend/models_gl.h"

namespace quarry::frontend {

std::vector<std::uint8_t> windowIconPixels(int& width, int& height) {
  std::vector<unsigned char> rgba;
  const std::string png(reinterpret_cast<const char*>(kWindowIconPng), kWindowIconPngSize);
  if (!decodePicture(png, width, height, rgba)) return {};
  return rgba;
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
