// Texts the page is made of: base64 of byte arrays, JSON strings that are valid UTF-8 and safe
// inside a script element, and the page's default file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Characters of the base64 form of `size` bytes (with padding).
constexpr std::size_t view_base64_size(std::size_t size) { return (size + 2) / 3 * 4; }
/// Writes the base64 form of the bytes at `out` (view_base64_size(size) characters); returns the
/// end of what it wrote.
char* view_base64_encode(const unsigned char* bytes, std::size_t size, char* out);

/// Appends the text as a JSON string, quotes included. Bytes that are no valid UTF-8 are taken
/// as the Latin-1 characters of their values; control characters, quotes, backslashes and '<'
/// are escaped, so the string can stand inside a script element.
void view_json_string(std::string& out, std::string_view text);

/// The page's name when none is given: the neutral file's name with its last extension
/// replaced by ".html", or ".html" appended when its last part has none or the name would
/// be the neutral file's own.
std::string view_output_name(std::string_view neutral_name);
