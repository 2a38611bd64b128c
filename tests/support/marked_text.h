// SPDX-License-Identifier: MIT
#pragma once
// Text of a data file with one '@' marking where an error message must point: the text
// without the mark, and the mark's line and column (1-based, bytes), as scene_io counts.

#include <string>

#include "runtime/scene_io/json_doc.h"

namespace quarry::test {

struct Marked {
  std::string text;
  bool marked = false;
  scene_io::TextPos pos;
  /// "FILE:LINE:COL: " + `message`, as a refusal of `file` at the mark reads.
  std::string at(const std::string& file, const std::string& message) const {
    return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
           message;
  }
};

inline Marked unmark(const std::string& text) {
  Marked m;
  m.text = text;
  const auto at = text.find('@');
  if (at == std::string::npos) return m;
  m.marked = true;
  m.text.erase(at, 1);
  for (std::size_t k = 0; k < at; ++k) {
    if (text[k] == '\n') {
      ++m.pos.line;
      m.pos.column = 1;
    } else {
      ++m.pos.column;
    }
  }
  return m;
}

}  // namespace quarry::test
