// Character classes, case-insensitive comparison, the character-set scanners and the two number
// converters. Only the 7-bit set has letters, digits and white space; bytes above 127 are none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

enum : uint8_t {
  char_class_space = 1,     ///< blank, tab, line feed, vertical tab, form feed, carriage return
  char_class_digit = 2,     ///< 0-9
  char_class_upper = 4,     ///< A-Z
  char_class_lower = 8,     ///< a-z
  char_class_blank = 16,    ///< blank and tab: the separators of neutral fields
  char_class_control = 32,  ///< bytes 1 to 31 but tab, and 127: shown on the console as "?"
  char_class_apart = 64,    ///< bytes the neutral field parser treats apart from field text besides
                            ///< blank and tab: quotes, "," and ";" around values, white space other
                            ///< than blank and tab, and NUL; a line holding one is not split in one pass
};

/// One entry per byte value; bytes above 127 belong to no class.
inline constexpr std::array<uint8_t, 256> char_classes = [] {
  std::array<uint8_t, 256> table{};
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<std::size_t>(c)] |= char_class_space;
  table[' '] |= char_class_blank;
  table['\t'] |= char_class_blank;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] |= char_class_digit;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] |= char_class_upper;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] |= char_class_lower;
  for (int c = 1; c < 32; ++c) {
    if (c != '\t') table[static_cast<std::size_t>(c)] |= char_class_control;
  }
  table[127] |= char_class_control;
  for (int c : {'\n', '\v', '\f', '\r', '\'', '"', ',', ';', '\0'}) {
    table[static_cast<std::size_t>(c)] |= char_class_apart;
  }
  return table;
}();

inline bool char_is_space(char c) { return char_classes[static_cast<unsigned char>(c)] & char_class_space; }
inline bool char_is_blank(char c) { return char_classes[static_cast<unsigned char>(c)] & char_class_blank; }
inline bool char_is_digit(char c) { return char_classes[static_cast<unsigned char>(c)] & char_class_digit; }
inline bool char_is_control(char c) { return char_classes[static_cast<unsigned char>(c)] & char_class_control; }
inline bool char_is_apart(char c) { return char_classes[static_cast<unsigned char>(c)] & char_class_apart; }
/// True if the character belongs to any of the classes (an or of char_class_ values).
inline bool char_in_classes(char c, uint8_t classes) { return char_classes[static_cast<unsigned char>(c)] & classes; }
inline bool char_is_alpha(char c) {
  return char_classes[static_cast<unsigned char>(c)] & (char_class_upper | char_class_lower);
}
/// The upper-case form of an ASCII letter; every other byte unchanged.
inline char char_upper(char c) {
  return (char_classes[static_cast<unsigned char>(c)] & char_class_lower) ? static_cast<char>(c - 32) : c;
}

/// Whole texts equal, ignoring the case of ASCII letters.
bool text_iequal(std::string_view a, std::string_view b);
/// The first n characters equal ignoring case; the comparison stops early, equal, where both texts
/// end together, and unequal where only one of them ends.
bool text_iequal_n(std::string_view a, std::string_view b, std::size_t n);
/// The text begins with the prefix, ignoring case.
bool text_istarts_with(std::string_view text, std::string_view prefix);
/// The upper-case form of a text (ASCII letters only).
std::string text_upper(std::string_view text);

/// True if the character occurs in the set; the NUL character never belongs to a set.
bool char_in_set(std::string_view set, char c);
/// Moves the position forward while the character there belongs to the set.
void skip_chars(std::size_t& position, std::string_view text, std::string_view set);
/// Copies characters from the position into `out` up to the first character of the set (not
/// consumed) or the end of the text.
void copy_until(std::size_t& position, std::string_view text, std::string_view set, std::string& out);

/// One (output, separator set) pair of scan_fields.
struct scan_field {
  std::string* out;
  std::string_view separators;
};
/// Skips the leading set, then takes one field per pair, each ended by a run of its own
/// separators; returns the number of fields taken. Outputs of unused pairs stay untouched.
int16_t scan_fields(std::size_t& position, std::string_view text, std::string_view leading,
                    std::initializer_list<scan_field> pairs);

/// Removes the character from the start of the text if it stands there, then from the end.
void strip_enclosing(std::string& text, char c);

/// Reads a number as "%lf" does (leading white space, sign, digits, point, exponent; hexadecimal,
/// inf and nan forms too); true only for a finite number; `out` is written only then.
bool parse_double(std::string_view text, double& out);
/// Reads a decimal integer as "%d" does; true only if it lies in the signed 32-bit range.
bool parse_int(std::string_view text, int32_t& out);
/// Whether the finite real rounds to a finite single-precision float: its magnitude lies below
/// 0x1.ffffffp127, halfway between the largest float and 2^128, where rounding reaches infinity.
bool real_fits_float(double value);
