// SPDX-License-Identifier: MIT
#pragma once
// PNG files for screenshots, compressed by the stb image writer (Debian's libstb-dev,
// compiled into this one file).

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::frontend {

/// Encodes `rgb` (width * height * 3 bytes, top row first) as a PNG file's bytes;
/// empty when the image is empty or its size does not match.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

/// Writes the image to `path`; false (and `error` says why) when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& error);

}  // namespace quarry::frontend
