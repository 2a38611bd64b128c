// SPDX-License-Identifier: MIT
#pragma once
// A quick 64-bit digest of what a frame puts on screen (the 3D instances, the UI's vertices),
// so that a frame equal to the one on screen need not be drawn again. Eight bytes a step:
// it runs over every frame's data, some hundreds of kilobytes in a level.

#include <cstdint>
#include <cstring>

namespace quarry::frontend {

class PictureDigest {
 public:
  PictureDigest& add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; p += 8, bytes -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    std::uint64_t tail = 0;
    if (bytes > 0) std::memcpy(&tail, p, bytes);  // (an empty vector's data may be null)
    mix(tail ^ (static_cast<std::uint64_t>(bytes) << 56));
    return *this;
  }
  std::uint64_t value() const { return value_; }

 private:
  void mix(std::uint64_t w) {
    value_ = (value_ ^ w) * 0x9E3779B97F4A7C15ULL;
    value_ ^= value_ >> 29;
  }
  std::uint64_t value_ = 0x243F6A8885A308D3ULL;
};

}  // namespace quarry::frontend
