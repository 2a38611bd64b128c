// SPDX-License-Identifier: MIT
#pragma once
// A file read back whole, as the tests compare what the game wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quarry::test {

/// The bytes of `path`; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quarry::test
