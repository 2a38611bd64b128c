// SPDX-License-Identifier: MIT
#include "runtime/os/url.h"

#include <cstddef>

namespace quarry::os {

namespace {

// Plain range checks do not depend on the locale, and bytes outside ASCII fail them.
bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// percentEncode leaves exactly these characters as they are, and safePath accepts them plus '/'.
bool isUnreserved(char c) {
  return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A DNS name: dot-separated labels of letters, digits and inner hyphens (1..63 each,
// 253 in all). Dotted IPv4 numbers pass as well; anything else (userinfo, brackets,
// spaces, quotes, percent signs, control characters) does not.
bool plainHost(std::string_view host, std::string& reason) {
  if (host.empty()) {
    reason = "no host";
    return false;
  }
  if (host.size() > 253) {
    reason = "host name too long";
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // A trailing or doubled dot shows up here as an empty label: "example.com." gives "example",
    // "com" and "".
    if (label.empty() || label.size() > 63) {
      reason = "empty or too long label in the host";
      return false;
    }
    for (char c : label)
      if (!isAlnum(c) && c != '-') {
        reason = "character not allowed in a host name";
        return false;
      }
    if (label.front() == '-' || label.back() == '-') {
      reason = "host label starts or ends with '-'";
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool validPort(std::string_view port) {
  // At most five digits keeps `value` at 99999 or less, so the sum below cannot overflow.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool safePath(std::string_view path, std::string& reason) {
  if (path.empty()) return true;
  if (path.front() != '/') {
    reason = "path does not start with '/'";
    return false;
  }
  // '%', '?' and '#' fail here, so a path can bring neither a query or fragment of its own nor an
  // encoded "..".
  for (char c : path)
    if (!isUnreserved(c) && c != '/') {
      reason = "character not allowed in the path";
      return false;
    }
  // No climbing out of the given page's folder: a ".." segment is refused.
  std::size_t start = 0;
  // Whole segments are compared: "/a/../b" is refused, "/a..b" passes. After a trailing slash
  // `start` equals the size, which gives one last empty segment and then ends the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start) == "..") {
      reason = "'..' in the path";
      return false;
    }
    start = slash + 1;
  }
  return true;
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isUnreserved(c)) {
      out += c;
    } else {
      // Without the unsigned byte a negative char would index outside kHex. A space (0x20) becomes
      // "%20".
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    }
  }
  return out;
}

std::string printable(std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a "\x22" in the output can only stand for a quote.
    if (b < 0x20 || b > 0x7e || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += c;
    }
  }
  return out;
}

BuiltUrl buildBrowserUrl(std::string_view address, std::string_view path, const UrlQuery& query) {
  BuiltUrl r;
  constexpr std::string_view kScheme = "https://";
  // Strictly longer than the scheme: something must follow it, and the loop below can index the
  // address without a further length check.
  bool https = address.size() > kScheme.size();
  for (std::size_t i = 0; https && i < kScheme.size(); ++i)
    if (lower(address[i]) != kScheme[i]) https = false;
  if (!https) {
    r.reason = "not an https address";
    return r;
  }
  std::string_view authority = address.substr(kScheme.size());
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  // Tested before the split at ':', or "user:pw@host" would be reported as a bad port.
  if (authority.find('@') != std::string_view::npos) {
    r.reason = "user information in the address";
    return r;
  }
  std::string_view host = authority;
  std::string_view port;
  // The split is at the first colon; a second one lands in the port and fails as a non-digit.
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!validPort(port)) {
      r.reason = "bad port in the address";
      return r;
    }
  }
  if (!plainHost(host, r.reason)) return r;
  if (!safePath(path, r.reason)) return r;

  r.url = "https://";
  // Only the host is lower-cased; the path keeps its case.
  for (char c : host) r.url += lower(c);
  if (!port.empty()) {
    r.url += ':';
    r.url += port;
  }
  r.url += path;
  char sep = '?';
  for (const auto& [key, value] : query) {
    if (key.empty()) {
      // Drops the partly built URL, so a refused result carries only its reason.
      r = {};
      r.reason = "empty query key";
      return r;
    }
    r.url += sep;
    r.url += percentEncode(key);
    r.url += '=';
    r.url += percentEncode(value);
    // The first pair follows '?', later ones '&': a=1 and b=2 give "?a=1&b=2".
    sep = '&';
  }
  r.ok = true;
  return r;
}

}  // namespace quarry::os
