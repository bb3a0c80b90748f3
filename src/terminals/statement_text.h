// Statement text: the lines of the artwork terminal file put together in memory, one way for
// every statement ("<indent><keyword>(<arguments>)" and the brace lines of its block) and one
// way of quoting a name. Each call appends at `at`, which has room for what it appends, and
// returns the end of the text; no terminating NUL is written. The terminal writer appends
// millions of statements, so these stay inline.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

/// Room statement_text_quoted needs for a name of `size` characters: every one escaped, and the
/// two quotes.
constexpr std::size_t statement_text_quoted_size(std::size_t size) { return 2 * size + 2; }

/// Appends the text as it is.
inline char* statement_text_append(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

/// Appends the name between double quotes, with a backslash before every double quote and
/// backslash in it, so that the quoted name stays one well-formed string.
inline char* statement_text_quoted(char* at, std::string_view name) {
  *at++ = '"';
  for (char c : name) {
    if (c == '"' || c == '\\') *at++ = '\\';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

/// Appends the head of a statement: the indentation, the keyword and "(".
inline char* statement_text_open(char* at, std::string_view indent, std::string_view keyword) {
  at = statement_text_append(at, indent);
  at = statement_text_append(at, keyword);
  *at++ = '(';
  return at;
}

/// Appends the end of a statement: ")" and the line feed.
inline char* statement_text_close(char* at) {
  *at++ = ')';
  *at++ = '\n';
  return at;
}

/// Appends a brace line of the block under a statement: the indentation, two blanks, the brace
/// ('{' or '}') and the line feed.
inline char* statement_text_brace(char* at, std::string_view indent, char brace) {
  at = statement_text_append(at, indent);
  at = statement_text_append(at, "  ");
  *at++ = brace;
  *at++ = '\n';
  return at;
}
