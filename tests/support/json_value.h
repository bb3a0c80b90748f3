// A strict reader of JSON text (RFC 8259), for tests that check a record as a whole: the text
// must be one value and nothing more, with no number that JSON lacks (NaN, Infinity), no
// trailing comma and no raw control character in a string. Only the standard library.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// One JSON value. Objects keep their members by name (a name given twice is an error).
struct json_value {
  enum kind_type { null, boolean, number, string, array, object } kind = null;
  bool flag = false;
  double value = 0;
  std::string text;
  std::vector<json_value> items;
  std::map<std::string, json_value> members;

  /// The member of an object; a null value when there is none.
  const json_value& operator[](const std::string& name) const;
  /// The item of an array; a null value when there is none.
  const json_value& operator[](std::size_t index) const;
};

/// Reads the text as one JSON value into `out`; false with the place and reason in `error`.
bool json_parse(std::string_view text, json_value& out, std::string& error);
