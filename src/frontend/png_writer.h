#pragma once
// PNG files for screenshots, written without a compression library: the image data
// goes into stored (uncompressed) deflate blocks, which every PNG reader accepts.

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::frontend {

/// Encodes `rgb` (width * height * 3 bytes, top row first) as a PNG file's bytes.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

/// Writes the image to `path`; false (and `error` says why) when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& error);

/// CRC-32 as PNG chunks use it (exposed for the tests).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace quarry::frontend
