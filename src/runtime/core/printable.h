// SPDX-License-Identifier: MIT
#pragma once
// Outside text made safe for a terminal or a log line: what a file or a flag holds must not
// reach them as raw bytes (control characters, escape sequences, broken UTF-8).

#include <string>
#include <string_view>

namespace quarry {

/// `text` with every byte that is not part of printable UTF-8 written as `\xNN`: control
/// characters (tab and newline too), DEL, the C1 controls and malformed or overlong
/// sequences. Bidirectional overrides are written as `\u202E` and the like.
std::string printableText(std::string_view text);

}  // namespace quarry
