// SPDX-License-Identifier: MIT
#pragma once
// Reads PNG files back in the tests, with stb's reader (not the code that wrote them).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quarry::test {

/// The RGB pixels (top row first) of a PNG's bytes; empty when the reader refuses them.
std::vector<std::uint8_t> decodePng(const std::vector<std::uint8_t>& png, int& width, int& height);
/// The same for a file.
std::vector<std::uint8_t> readPng(const std::filesystem::path& file, int& width, int& height);

}  // namespace quarry::test
