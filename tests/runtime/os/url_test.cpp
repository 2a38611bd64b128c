// SPDX-License-Identifier: MIT
// Browser URLs: only plain https hosts and safe paths get through; query values are
// percent-encoded so nothing in a setting can add parameters or break out of the URL.

#include "runtime/os/url.h"

#include <gtest/gtest.h>

namespace quarry::os {
namespace {

TEST(BrowserUrl, RefusesAnythingButAPlainHttpsHostAndASafePath) {
  struct Case {
    const char* address;
    const char* path;
  };
  const Case refused[] = {
      {"http://store.example.com", "/store/apps/details"},  // not https
      {"ftp://store.example.com", "/x"},
      {"store.example.com", "/x"},  // no scheme
      {"https://", "/x"},           // no host
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"https://user:pw@store.example.com", "/x"},  // userinfo
      {"https://evil.example@store.example.com", "/x"},
      {"https://store.example.com/extra", "/x"},  // a path in the address
      {"https://store.example.com?a=b", "/x"},
      {"https://store.example.com#frag", "/x"},
      {"https://store example.com", "/x"},    // space
      {"https://store.example.com\n", "/x"},  // newline
      {"https://store.example.com\r\nX: y", "/x"},
      {"https://\"store.example.com\"", "/x"},  // quotes
      {"https://'store.example.com'", "/x"},
      {"https://store.example.com;rm -rf ~", "/x"},  // shell separator
      {"https://store.example.com&x", "/x"},
      {"https://store.example.com$(id)", "/x"},
      {"https://store.example.com`id`", "/x"},
      {"https://-store.example.com", "/x"},  // label starts with '-'
      {"https://store..example.com", "/x"},  // empty label
      {"https://store.example.com:", "/x"},  // empty port
      {"https://store.example.com:99999", "/x"},
      {"https://store.example.com:80a", "/x"},
      {"https://[::1]", "/x"},  // not a plain host name
      {"https://st%6Fre.example.com", "/x"},
      {"https://store.example.com", "store/apps"},   // no leading '/'
      {"https://store.example.com", "/store apps"},  // space in path
      {"https://store.example.com", "/a?b=c"},       // query in path
      {"https://store.example.com", "/a#b"},
      {"https://store.example.com", "/a;b"},
      {"https://store.example.com", "/a\"b"},
      {"https://store.example.com", "/a\nb"},
      {"https://store.example.com", "/%2e%2e/x"},
      {"https://store.example.com", "/../etc"},
  };
  for (const Case& c : refused) {
    const BuiltUrl r = buildBrowserUrl(c.address, c.path, {{"id", "x"}});
    EXPECT_FALSE(r.ok) << printable(c.address) << " + " << printable(c.path) << " gave " << r.url;
    EXPECT_FALSE(r.reason.empty());
    EXPECT_TRUE(r.url.empty());
  }
}

TEST(BrowserUrl, AcceptsPlainHostsWithPortAndTrailingSlash) {
  struct Case {
    const char* address;
    const char* path;
    const char* expect;
  };
  const Case accepted[] = {
      {"https://store.example.com", "/store/apps/details",
       "https://store.example.com/store/apps/details"},
      {"https://store.example.com/", "/privacy.html", "https://store.example.com/privacy.html"},
      {"HTTPS://Store.Example.COM", "/x", "https://store.example.com/x"},
      {"https://localhost:8443", "/a-b_c.d~e/", "https://localhost:8443/a-b_c.d~e/"},
      {"https://127.0.0.1", "", "https://127.0.0.1"},
  };
  for (const Case& c : accepted) {
    const BuiltUrl r = buildBrowserUrl(c.address, c.path, {});
    ASSERT_TRUE(r.ok) << c.address << ": " << r.reason;
    EXPECT_EQ(r.url, c.expect);
  }
}

TEST(BrowserUrl, QueryValuesArePercentEncoded) {
  struct Case {
    const char* value;
    const char* encoded;
  };
  // Studio names and application identifiers as a careless settings file might carry them.
  const Case values[] = {
      {"com.quarrygames.quarry", "com.quarrygames.quarry"},
      {"Quarry Games Studio", "Quarry%20Games%20Studio"},
      {"Rock & Roll", "Rock%20%26%20Roll"},
      {"a&id=evil", "a%26id%3Devil"},
      {"\"quoted\" 'too'", "%22quoted%22%20%27too%27"},
      {"x; rm -rf ~", "x%3B%20rm%20-rf%20~"},
      {"line\nbreak\r", "line%0Abreak%0D"},
      {"$(id)`id`|<>", "%24%28id%29%60id%60%7C%3C%3E"},
      {"100%/#?+", "100%25%2F%23%3F%2B"},
      {"Steinbr\xc3\xbc"
       "che",
       "Steinbr%C3%BCche"},        // UTF-8 bytes one by one
      {"A-Z_a.z~0", "A-Z_a.z~0"},  // unreserved stays
      {"", ""},
  };
  for (const Case& c : values) {
    const BuiltUrl r =
        buildBrowserUrl("https://store.example.com", "/store/apps/developer", {{"id", c.value}});
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.url, std::string("https://store.example.com/store/apps/developer?id=") + c.encoded)
        << printable(c.value);
    // Whatever the value, the URL holds only unreserved characters, '%' escapes and the
    // URL's own separators: nothing a launcher or a shell would read specially.
    for (char ch : r.url)
      EXPECT_NE(std::string_view(
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~%:/?=&")
                    .find(ch),
                std::string_view::npos)
          << "character " << int(ch) << " in " << printable(r.url);
  }
}

TEST(BrowserUrl, SeveralParametersKeepTheirOrderAndKeysAreEncodedToo) {
  const BuiltUrl r = buildBrowserUrl("https://store.example.com", "/p",
                                     {{"id", "a b"}, {"hl", "en"}, {"k&=", "v"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.url, "https://store.example.com/p?id=a%20b&hl=en&k%26%3D=v");
  EXPECT_FALSE(buildBrowserUrl("https://store.example.com", "/p", {{"", "v"}}).ok);
}

TEST(BrowserUrl, PrintableShowsControlCharactersAndQuotes) {
  EXPECT_EQ(printable("a\nb\"c\x01"), "a\\x0ab\\x22c\\x01");
}

}  // namespace
}  // namespace quarry::os
