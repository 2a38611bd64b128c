// SPDX-License-Identifier: MIT
#pragma once
// Building the URLs that the game opens in the system browser. Only a plain https host,
// a path from a fixed safe set of characters and percent-encoded query values get through,
// so nothing from the settings file can change what the browser launcher is asked to do.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarry::os {

/// One query parameter: key and value, both percent-encoded when the URL is built.
using UrlQuery = std::vector<std::pair<std::string, std::string>>;

struct BuiltUrl {
  bool ok = false;
  std::string url;     ///< the complete URL when ok
  std::string reason;  ///< why it was refused when not ok
};

/// "https://" + host[:port] from `address` (one trailing '/' allowed), then `path`, then
/// "?k=v&..." with keys and values percent-encoded. Refuses any other address or path.
BuiltUrl buildBrowserUrl(std::string_view address, std::string_view path, const UrlQuery& query);

/// RFC 3986 percent-encoding: unreserved characters (A-Z a-z 0-9 - . _ ~) are kept, every
/// other byte becomes %XX (upper-case hex).
std::string percentEncode(std::string_view text);

/// `text` with control characters, quotes and bytes above 0x7e shown as \xNN, for log lines.
std::string printable(std::string_view text);

}  // namespace quarry::os
