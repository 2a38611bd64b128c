// SPDX-License-Identifier: MIT
#include "runtime/scene_io/typed_doc.h"

namespace quarry::scene_io {

Color Doc::color(const JsonValue& v, const std::string& path) const {
  const char* expected = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
  if (v.isString()) {
    const std::string& s = v.string;
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(at(v, path), expected);
    float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t k = 1; k < s.size(); k += 2) {
      int byte = 0;
      for (std::size_t j = k; j < k + 2; ++j) {
        const char h = s[j];
        int d = 0;
        if (h >= '0' && h <= '9')
          d = h - '0';
        else if (h >= 'a' && h <= 'f')
          d = h - 'a' + 10;
        else if (h >= 'A' && h <= 'F')
          d = h - 'A' + 10;
        else
          fail(at(v, path), expected);
        byte = byte * 16 + d;
      }
      // k sits on the first digit of each pair, so 1, 3, 5, 7 become channels 0 to 3. "#FF8000"
      // gives 1, 128/255 and 0, and alpha keeps its 1.
      ch[(k - 1) / 2] = static_cast<float>(byte) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  if (v.isArray() && (v.items.size() == 3 || v.items.size() == 4)) {
    float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t k = 0; k < v.items.size(); ++k) {
      ch[k] = static_cast<float>(number(v.items[k], itemPath(path, k)));
      // The message names the element, not the whole array; three elements leave alpha at 1.
      if (ch[k] < 0.0f || ch[k] > 1.0f)
        fail(at(v.items[k], itemPath(path, k)), "expected a channel 0..1");
    }
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  fail(at(v, path), expected);
}

}  // namespace quarry::scene_io
