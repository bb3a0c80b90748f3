#include "view/view_encode.h"

#include <cstdint>

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there are none.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = 0;
  uint32_t least = 0;
  uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond the last code point are no valid UTF-8.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void append_escape(std::string& out, unsigned value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u00";
  out += hex[(value >> 4) & 0xF];
  out += hex[value & 0xF];
}

}  // namespace

char* view_base64_encode(const unsigned char* bytes, std::size_t size, char* out) {
  std::size_t whole = size - size % 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    *out++ = base64_digits[group >> 18];
    *out++ = base64_digits[(group >> 12) & 63];
    *out++ = base64_digits[(group >> 6) & 63];
    *out++ = base64_digits[group & 63];
  }
  if (size % 3 != 0) {
    uint32_t group = static_cast<uint32_t>(bytes[whole]) << 16;
    if (size % 3 == 2) group |= static_cast<uint32_t>(bytes[whole + 1]) << 8;
    *out++ = base64_digits[group >> 18];
    *out++ = base64_digits[(group >> 12) & 63];
    *out++ = size % 3 == 2 ? base64_digits[(group >> 6) & 63] : '=';
    *out++ = '=';
  }
  return out;
}

void view_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    std::size_t length = utf8_sequence(text, at);
    if (length == 0) {
      // A stray byte: its Latin-1 character, in UTF-8.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++at;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(at, length));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == 0x7F) {
      append_escape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    at += length;
  }
  out += '"';
}

std::string view_output_name(std::string_view neutral_name) {
  std::size_t slash = neutral_name.find_last_of('/');
  std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = neutral_name.find_last_of('.');
  // A dot that begins the last part (a hidden file's name) marks no extension.
  bool has_extension = dot != std::string_view::npos && dot > base;
  std::string name(neutral_name.substr(0, has_extension ? dot : neutral_name.size()));
  name += ".html";
  // A neutral file named like a page keeps its name, and the page gets one of its own.
  if (name == neutral_name) name += ".html";
  return name;
}
