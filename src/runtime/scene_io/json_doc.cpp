// SPDX-License-Identifier: MIT
#include "runtime/scene_io/json_doc.h"

#include "platform/engine/text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {

// Scans the members in file order. The pointer leads into `members`, so it holds good while that
// vector is not changed.
const JsonValue* JsonValue::get(std::string_view key) const {
  for (const auto& [m, v] : members)
    if (m.key == key) return &v;
  return nullptr;
}

// Falling back to the object's own position gives a message about an absent key a place to point
// at.
TextPos JsonValue::keyPos(std::string_view key) const {
  for (const auto& [m, v] : members)
    if (m.key == key) return m.keyPos;
  return pos;
}

const char* JsonValue::typeName() const {
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "true or false";
    case Type::Number:
      return "a number";
    case Type::String:
      return "a string";
    case Type::Array:
      return "an array";
    case Type::Object:
      return "an object";
  }
  return "?";
}

namespace {

// Deep documents are refused rather than overflowing the stack.
constexpr int kMaxDepth = 200;

// Cursor over the text. Reading goes through advance(), which keeps the offset, line and column in
// step, and the cursor does not move back.
class Reader {
 public:
  Reader(std::string_view text, JsonSyntaxError& error) : s_(text), error_(error) {}

  bool document(JsonValue& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    if (i_ < s_.size()) return fail("end of file after the top-level value");
    return true;
  }

 private:
  TextPos here() const { return {line_, col_}; }
  // Takes position and path as they are at the moment of the call, so call it before moving on. It
  // returns false so that a caller can write `return fail(...)`.
  bool fail(std::string what) {
    error_ = {here(), "bad JSON: expected " + std::move(what), pathNow()};
    return false;
  }
  bool atEnd() const { return i_ >= s_.size(); }
  // The '\0' at the end matches no JSON character, which lets most callers compare without an end
  // check. A NUL byte in the text looks the same, so atEnd() decides where the difference matters.
  char peek() const { return atEnd() ? '\0' : s_[i_]; }
  // Must not be called at the end of the text. Columns count bytes: a two-byte UTF-8 character
  // moves the column by 2.
  void advance() {
    if (s_[i_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++i_;
  }
  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      advance();
  }
  // Compares before moving, so the error points at the word's first letter. What follows is left
  // to the caller: in `[truex]` the literal is taken and array() then refuses the `x`.
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return fail("a value");
    for (std::size_t k = 0; k < word.size(); ++k) advance();
    return true;
  }

  // `out` must be fresh, since strings, items and members are appended to it. The top-level value
  // has depth 0, so depth 200 is still read and 201 is refused.
  bool value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return fail("less deeply nested values");
    out.pos = here();
    switch (peek()) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        out.type = JsonValue::Type::String;
        return string(out.string);
      case 't':
        out.type = JsonValue::Type::Bool;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.type = JsonValue::Type::Bool;
        out.boolean = false;
        return literal("false");
      case 'n':
        out.type = JsonValue::Type::Null;
        return literal("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(out);
        return fail(atEnd() ? "a value before the end of file" : "a value");
    }
  }

  bool object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Object;
    advance();  // {
    skipSpace();
    if (peek() == '}') {
      advance();
      return true;
    }
    for (;;) {
      skipSpace();
      if (peek() != '"') return fail("a member name in double quotes");
      JsonMember m;
      m.keyPos = here();
      if (!string(m.key)) return false;
      // Checked before the member is added, so the path in the message is the object's. The error
      // is filled by hand because the cursor already stands behind the key and the message should
      // point at its start.
      for (const auto& [other, v] : out.members)
        if (other.key == m.key) {
          error_ = {m.keyPos, "bad JSON: member \"" + m.key + "\" appears twice", pathNow()};
          return false;
        }
      skipSpace();
      if (peek() != ':') return fail("':' after the member name");
      advance();
      skipSpace();
      // The member goes into the vector before its value is read, so the step below can point at
      // the key in its final place. Nothing is added to this vector until the value is complete.
      out.members.push_back({std::move(m), JsonValue{}});
      steps_.push_back({&out.members.back().first.key, 0});
      if (!value(out.members.back().second, depth + 1)) return false;
      steps_.pop_back();
      skipSpace();
      // After a comma the loop demands another quoted name, which is what refuses `{"a": 1,}`.
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == '}') {
        advance();
        break;
      }
      return fail("',' or '}'");
    }
    return true;
  }

  bool array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Array;
    advance();  // [
    skipSpace();
    if (peek() == ']') {
      advance();
      return true;
    }
    for (;;) {
      skipSpace();
      // The size before the new item is added is that item's index.
      steps_.push_back({nullptr, out.items.size()});
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      steps_.pop_back();
      skipSpace();
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == ']') {
        advance();
        return true;
      }
      return fail("',' or ']'");
    }
  }

  static void putUtf8(std::string& out, unsigned cp) { text::appendUtf8(out, cp); }

  // Starts just behind the `u`. Each digit shifts the earlier ones up by four bits: `00e9` gives
  // 0, 0, 14 and then 14 * 16 + 9 = 233.
  bool hex4(unsigned& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = peek();
      unsigned d = 0;
      if (c >= '0' && c <= '9')
        d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<unsigned>(c - 'A' + 10);
      else
        return fail("four hexadecimal digits after \\u");
      out = out * 16 + d;
      advance();
    }
    return true;
  }

  bool string(std::string& out) {
    advance();  // opening quote
    for (;;) {
      if (atEnd()) return fail("'\"' closing the string");
      const char c = peek();
      if (c == '"') {
        advance();
        return true;
      }
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
      // would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail("'\"' closing the string on its line");
      if (c != '\\') {
        out += c;
        advance();
        continue;
      }
      advance();
      const char e = peek();
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          advance();
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && peek() == '\\' && s_.substr(i_, 2) == "\\u") {
            advance();
            advance();
            unsigned lo = 0;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          putUtf8(out, cp);
          // hex4() has already moved behind the last digit, so the advance() that ends the
          // one-letter escapes must be skipped.
          continue;
        }
        default:
          return fail("an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u)");
      }
      advance();
    }
  }

  // Walks the JSON grammar itself because strtod() alone would also take forms such as `0x10` or
  // `inf`. After a leading 0 no further digit is consumed, so `01` ends at the 0 and the caller
  // refuses the 1.
  bool number(JsonValue& out) {
    out.type = JsonValue::Type::Number;
    const std::size_t start = i_;
    bool integral = true;
    if (peek() == '-') advance();
    if (peek() == '0') {
      advance();
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') advance();
    } else {
      return fail("a digit");
    }
    if (peek() == '.') {
      integral = false;
      advance();
      if (!(peek() >= '0' && peek() <= '9')) return fail("a digit after '.'");
      while (peek() >= '0' && peek() <= '9') advance();
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      advance();
      if (peek() == '+' || peek() == '-') advance();
      if (!(peek() >= '0' && peek() <= '9')) return fail("a digit in the exponent");
      while (peek() >= '0' && peek() <= '9') advance();
    }
    // The view is not null-terminated, which strtod() and strtoll() need, hence the copy.
    const std::string token(s_.substr(start, i_ - start));
    out.number = std::strtod(token.c_str(), nullptr);
    if (integral) {
      errno = 0;
      out.integer = std::strtoll(token.c_str(), nullptr, 10);
      // An integer too large for long long, such as 9223372036854775808, stays a plain number with
      // `integral` false.
      out.integral = errno != ERANGE;
    } else if (std::isfinite(out.number) && std::trunc(out.number) == out.number &&
               std::fabs(out.number) < 9.0e15) {
      // The limit lies below 2^53, so the double holds the whole number exactly and the cast
      // cannot overflow: 1.5e3 becomes 1500.
      out.integral = true;  // 3.0 or 1e3 still names a whole number
      out.integer = static_cast<long long>(out.number);
    }
    return true;
  }

  std::string_view s_;
  JsonSyntaxError& error_;
  std::size_t i_ = 0;
  int line_ = 1;
  int col_ = 1;
  /// The way down to the value being read, innermost last: a member's key (kept by its
  /// object, which stands still while the member is read) or an item's index. Spelled out
  /// as a JSON path only for a message: most files have none to give.
  struct Step {
    // Null marks an array item, and `index` then counts; otherwise the key does.
    const std::string* key;
    std::size_t index;
  };
  std::vector<Step> steps_;
  // Steps for `objects`, index 2 and `name` give `$.objects[2].name`.
  std::string pathNow() const {
    std::string path = "$";
    for (const Step& s : steps_) path = s.key ? memberPath(path, *s.key) : itemPath(path, s.index);
    return path;
  }
};

}  // namespace

bool parseJson(std::string_view text, JsonValue& out, JsonSyntaxError& error) {
  // The reader appends, so anything left from an earlier parse would mix with the new document.
  out = JsonValue{};
  Reader r(text, error);
  return r.document(out);
}

}  // namespace quarry::scene_io
