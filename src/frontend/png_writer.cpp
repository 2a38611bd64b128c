// SPDX-License-Identifier: MIT
#include "frontend/png_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>

// The writer's functions stay private to this file: libstb's shared library, which the UI
// library links, exports the same names.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace quarry::frontend {

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> out;
  // The encoder reads width * 3 bytes a row without knowing the buffer's size, so a mismatch must
  // stop here. A 2 x 2 image needs exactly 12 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
    return out;
  const auto append = [](void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  if (!stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3)) out.clear();
  return out;
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& error) {
  // Encoding comes before opening, because opening truncates: an image that cannot be encoded
  // leaves an existing file untouched.
  const auto bytes = encodePng(width, height, rgb);
  if (bytes.empty()) {
    error = "screenshot " + path + ": no image to write";
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    error = "screenshot " + path + ": cannot open for writing (" + std::strerror(errno) + ")";
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing pushes buffered bytes out now, so a late write error is reported instead of being
  // lost in the destructor.
  if (!f.flush()) {
    error = "screenshot " + path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace quarry::frontend
