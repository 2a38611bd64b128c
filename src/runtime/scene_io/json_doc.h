// SPDX-License-Identifier: MIT
#pragma once
// A JSON document that remembers where every value and key stands in its file, so that
// a broken scene file can be reported as FILE:LINE:COL. Parsed with a small recursive
// descent reader of our own (RFC 8259; no comments, no trailing commas).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarry::scene_io {

/// 1-based line and column (in bytes) of a character of the file.
struct TextPos {
  int line = 1;
  int column = 1;
};

struct JsonMember {
  std::string key;
  TextPos keyPos;
};

struct JsonMemberValue;

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  TextPos pos;
  bool boolean = false;
  double number = 0.0;
  bool integral = false;  ///< a number written without fraction or exponent
  long long integer = 0;  ///< its value when integral
  std::string string;
  std::vector<JsonValue> items;          ///< array elements
  std::vector<JsonMemberValue> members;  ///< object members, file order

  bool isObject() const { return type == Type::Object; }
  bool isArray() const { return type == Type::Array; }
  bool isString() const { return type == Type::String; }
  bool isNumber() const { return type == Type::Number; }
  bool isBool() const { return type == Type::Bool; }
  bool isNull() const { return type == Type::Null; }
  /// The member `key` of an object, or nullptr.
  const JsonValue* get(std::string_view key) const;
  /// Where the key `key` of an object stands (the object's own position when absent).
  TextPos keyPos(std::string_view key) const;
  /// "object", "array", "string", "number", "true or false", "null".
  const char* typeName() const;
};

/// One member of an object. (A std::pair of the type being defined does not build with
/// every compiler and library.)
struct JsonMemberValue {
  JsonMember first;
  JsonValue second;
};

/// A syntax error: where and what was expected.
struct JsonSyntaxError {
  TextPos pos;
  std::string what;
  std::string path = "$";  ///< JSON path of the value being read when it went wrong
};

/// Parses `text`; on a syntax error returns false and fills `error`.
bool parseJson(std::string_view text, JsonValue& out, JsonSyntaxError& error);

}  // namespace quarry::scene_io
