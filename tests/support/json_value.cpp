/*
 * Parses JSON text by recursive descent over one shared cursor: read_value looks at the next
 * character and hands off to the object, array, string or number reader, and the object and array
 * readers call read_value again one level deeper. Each reader returns false at its first error,
 * and fail records only the first position and reason. json_parse starts at depth zero and rejects
 * anything but blanks after the value, and the lookups return a shared null value instead of
 * failing.
 */
#include "support/json_value.h"

#include <cstdlib>

namespace {

struct json_reader {
  std::string_view text;
  std::size_t at = 0;
  std::string error;
};

// Keeps only the first reason, so outer readers that return through fail after an inner failure
// cannot overwrite it; the position is the cursor at the moment of failure.
bool fail(json_reader& reader, const std::string& why) {
  if (reader.error.empty()) reader.error = "at " + std::to_string(reader.at) + ": " + why;
  return false;
}

void skip_space(json_reader& reader) {
  while (reader.at < reader.text.size() && (reader.text[reader.at] == ' ' || reader.text[reader.at] == '\t' ||
                                            reader.text[reader.at] == '\n' || reader.text[reader.at] == '\r')) {
    ++reader.at;
  }
}

// Moves past the word only on an exact match; substr clips at the end of the text, so a word
// running past it simply fails to match.
bool take(json_reader& reader, std::string_view word) {
  if (reader.text.substr(reader.at, word.size()) != word) return false;
  reader.at += word.size();
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool read_digits(json_reader& reader) {
  std::size_t start = reader.at;
  while (reader.at < reader.text.size() && is_digit(reader.text[reader.at])) ++reader.at;
  return reader.at > start;
}

// Checks the JSON number grammar first and only then hands the matched span, sign included, to
// strtod; "-0.5e+3" passes every step and reads as -500.
bool read_number(json_reader& reader, json_value& out) {
  std::size_t start = reader.at;
  take(reader, "-");
  if (take(reader, "0")) {
    // A "0" may not be followed by a digit, so "01" fails while "0", "-0" and "0.5" pass.
    if (reader.at < reader.text.size() && is_digit(reader.text[reader.at])) return fail(reader, "leading zero");
  } else if (!read_digits(reader)) {
    return fail(reader, "not a value");
  }
  // A point needs digits after it, so "1." fails; ".5" has already failed above, since no digit
  // starts it.
  if (take(reader, ".") && !read_digits(reader)) return fail(reader, "no digits after the point");
  if (take(reader, "e") || take(reader, "E")) {
    if (!take(reader, "+")) take(reader, "-");
    if (!read_digits(reader)) return fail(reader, "no digits in the exponent");
  }
  out.kind = json_value::number;
  out.value = std::strtod(std::string(reader.text.substr(start, reader.at - start)).c_str(), nullptr);
  return true;
}

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes a code point as UTF-8; 0xE9 gives the bytes 0xC3 then 0xA9.
void put_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Expects the cursor on the opening quote and appends the decoded characters to out, stopping just
// after the closing quote.
bool read_string(json_reader& reader, std::string& out) {
  if (!take(reader, "\"")) return fail(reader, "expected a string");
  while (reader.at < reader.text.size()) {
    char c = reader.text[reader.at++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < 0x20) return fail(reader, "a control character in a string");
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end of the text leaves the loop and is reported as a string without
    // its end.
    if (reader.at >= reader.text.size()) break;
    char escape = reader.text[reader.at++];
    switch (escape) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          int digit = reader.at < reader.text.size() ? hex_digit(reader.text[reader.at++]) : -1;
          if (digit < 0) return fail(reader, "a bad \\u escape");
          code = code << 4 | static_cast<unsigned>(digit);
        }
        put_utf8(out, code);
        break;
      }
      default: return fail(reader, "an unknown escape");
    }
  }
  return fail(reader, "a string without its end");
}

bool read_value(json_reader& reader, json_value& out, int depth);

bool read_array(json_reader& reader, json_value& out, int depth) {
  out.kind = json_value::array;
  skip_space(reader);
  if (take(reader, "]")) return true;
  for (;;) {
    out.items.emplace_back();
    if (!read_value(reader, out.items.back(), depth + 1)) return false;
    skip_space(reader);
    if (take(reader, "]")) return true;
    if (!take(reader, ",")) return fail(reader, "expected , or ]");
  }
}

bool read_object(json_reader& reader, json_value& out, int depth) {
  out.kind = json_value::object;
  skip_space(reader);
  if (take(reader, "}")) return true;
  for (;;) {
    skip_space(reader);
    std::string name;
    if (!read_string(reader, name)) return false;
    skip_space(reader);
    if (!take(reader, ":")) return fail(reader, "expected :");
    json_value member;
    if (!read_value(reader, member, depth + 1)) return false;
    // emplace keeps the first member and reports false for a repeated name, which becomes an
    // error.
    if (!out.members.emplace(name, std::move(member)).second) return fail(reader, "the name " + name + " twice");
    skip_space(reader);
    if (take(reader, "}")) return true;
    if (!take(reader, ",")) return fail(reader, "expected , or }");
  }
}

bool read_value(json_reader& reader, json_value& out, int depth) {
  // The depth cap bounds the recursion, so thousands of nested "[" fail with a message instead of
  // exhausting the stack.
  if (depth > 200) return fail(reader, "nested too deep");
  skip_space(reader);
  if (take(reader, "{")) return read_object(reader, out, depth);
  if (take(reader, "[")) return read_array(reader, out, depth);
  if (reader.at < reader.text.size() && reader.text[reader.at] == '"') {
    out.kind = json_value::string;
    return read_string(reader, out.text);
  }
  if (take(reader, "true") || take(reader, "false")) {
    out.kind = json_value::boolean;
    out.flag = reader.text[reader.at - 2] == 'u';  // "true", not "false"
    return true;
  }
  if (take(reader, "null")) {
    out.kind = json_value::null;
    return true;
  }
  // Anything else is tried as a number, so an unknown word such as "tru" fails there as "not a
  // value".
  return read_number(reader, out);
}

// One shared default (null) value, so the lookups can return a reference for a missing member or
// item, and chained lookups such as v["a"][3] stay null.
const json_value& none() {
  static const json_value nothing;
  return nothing;
}

}  // namespace

const json_value& json_value::operator[](const std::string& name) const {
  auto found = members.find(name);
  return found == members.end() ? none() : found->second;
}

const json_value& json_value::operator[](std::size_t index) const {
  return index < items.size() ? items[index] : none();
}

bool json_parse(std::string_view text, json_value& out, std::string& error) {
  json_reader reader{text, 0, ""};
  // Resets out, so a value reused across calls keeps nothing from its last parse.
  out = json_value{};
  bool read = read_value(reader, out, 0);
  if (read) {
    skip_space(reader);
    if (reader.at != text.size()) read = fail(reader, "more after the value");
  }
  error = reader.error;
  return read;
}
