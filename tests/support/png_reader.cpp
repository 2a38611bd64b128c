// SPDX-License-Identifier: MIT
#include "support/png_reader.h"

#include <fstream>
#include <iterator>

// Private to this file: libstb's shared library exports the same names.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quarry::test {

std::vector<std::uint8_t> decodePng(const std::vector<std::uint8_t>& png, int& width, int& height) {
  int channels = 0;
  // The final 3 forces RGB, so a grey or RGBA image also yields three bytes a pixel; `channels`
  // receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 3);
  if (!pixels) return {};
  std::vector<std::uint8_t> out(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
  stbi_image_free(pixels);
  return out;
}

std::vector<std::uint8_t> readPng(const std::filesystem::path& file, int& width, int& height) {
  std::ifstream f(file, std::ios::binary);
  // A file that cannot be opened gives no bytes, which the decoder refuses, so the result is
  // empty.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  return decodePng(bytes, width, height);
}

}  // namespace quarry::test
