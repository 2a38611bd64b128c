// SPDX-License-Identifier: MIT
#pragma once
// A 64-bit digest of bytes (FNV-1a): the identity of a set of files and the checksum of a
// replay file. It catches accidents (a truncated copy, an edit, other data), not forgery.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarry {

class Digest {
 public:
  Digest& add(std::string_view bytes) {
    for (const char c : bytes) {
      value_ ^= static_cast<unsigned char>(c);
      value_ *= 0x100000001b3ULL;
    }
    return *this;
  }
  std::uint64_t value() const { return value_; }
  /// The value as 16 lowercase hex digits.
  std::string hex() const;

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace quarry
