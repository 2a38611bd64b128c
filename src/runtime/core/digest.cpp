// SPDX-License-Identifier: MIT
#include "runtime/core/digest.h"

#include <cstdio>

namespace quarry {

std::string Digest::hex() const {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value_));
  return buf;
}

}  // namespace quarry
