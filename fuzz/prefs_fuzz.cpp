// SPDX-License-Identifier: MIT
// The preference file on any text: decoded or refused with a reason, never thrown; what
// decodes is written out again and reads back the same, value for value.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/prefs/prefs_file.h"

namespace {

bool same(const quarry::PrefValue& a, const quarry::PrefValue& b) {
  const float* fa = std::get_if<float>(&a);
  const float* fb = std::get_if<float>(&b);
  if (fa && fb && std::isnan(*fa)) return std::isnan(*fb);
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarry::FilePrefsBackend;
  quarry::fuzz::world();
  std::string reason;
  const auto values = FilePrefsBackend::decode(quarry::fuzz::text(data, size), reason);
  if (!values) {
    if (reason.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto again = FilePrefsBackend::decode(FilePrefsBackend::encode(*values), reason);
  if (!again || again->size() != values->size()) std::abort();
  for (const auto& [key, value] : *values) {
    const auto it = again->find(key);
    if (it == again->end() || !same(value, it->second)) std::abort();
  }
  return 0;
}
