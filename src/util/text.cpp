/*
 * Case-insensitive comparison, set-based scanning and field splitting over string views, with
 * positions passed by reference so that scans chain, plus number parsing. parse_double takes the
 * std::from_chars path and hands the forms it cannot read to strtod on a copy. parse_int sums
 * digits in 64 bits and checks the 32-bit range itself.
 */
#include "util/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

bool text_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (char_upper(a[i]) != char_upper(b[i])) return false;
  }
  return true;
}

bool text_iequal_n(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // Past either view's end a character counts as '\0', so "AB" and "ab" match for n = 5: at
    // index 2 both are '\0' and the comparison stops there.
    char ca = i < a.size() ? a[i] : '\0';
    char cb = i < b.size() ? b[i] : '\0';
    if (char_upper(ca) != char_upper(cb)) return false;
    if (ca == '\0') return true;
  }
  return true;
}

bool text_istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text_iequal(text.substr(0, prefix.size()), prefix);
}

std::string text_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = char_upper(c);
  return upper;
}

bool char_in_set(std::string_view set, char c) {
  return c != '\0' && set.find(c) != std::string_view::npos;
}

void skip_chars(std::size_t& position, std::string_view text, std::string_view set) {
  while (position < text.size() && char_in_set(set, text[position])) ++position;
}

void copy_until(std::size_t& position, std::string_view text, std::string_view set, std::string& out) {
  std::size_t start = position;
  while (position < text.size() && text[position] != '\0' && !char_in_set(set, text[position])) ++position;
  out.assign(text.substr(start, position - start));
}

int16_t scan_fields(std::size_t& position, std::string_view text, std::string_view leading,
                    std::initializer_list<scan_field> pairs) {
  // Returns the number of fields filled, and a null out ends the list early. With text "a,b" and
  // "," as separators for three pairs, two fields are filled and the loop stops at the end of the
  // text, so the third keeps its old value.
  int16_t count = 0;
  skip_chars(position, text, leading);
  if (position >= text.size()) return 0;
  for (const scan_field& pair : pairs) {
    if (pair.out == nullptr) break;
    copy_until(position, text, pair.separators, *pair.out);
    ++count;
    skip_chars(position, text, pair.separators);
    if (position >= text.size()) break;
  }
  return count;
}

void strip_enclosing(std::string& text, char c) {
  if (!text.empty() && text.front() == c) text.erase(0, 1);
  if (!text.empty() && text.back() == c) text.pop_back();
}

namespace {
// The rare forms that std::from_chars does not take ("+", hexadecimal, inf, nan, underflow) go
// through the standard conversion on a terminated copy, which reads exactly as "%lf" does.
bool parse_double_slow(std::string_view text, double& out) {
  std::string copy(text);
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return false;
  out = value;
  return true;
}
}  // namespace

bool parse_double(std::string_view text, double& out) {
  std::size_t i = 0;
  while (i < text.size() && char_is_space(text[i])) ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first == last) return false;
  std::size_t digits_at = (*first == '-') ? 1 : 0;
  // A leading '+', or a 0x or 0X prefix after an optional '-', goes to strtod, because from_chars
  // with the general format rejects both.
  if (first[0] == '+' || (first + digits_at < last && (first[digits_at] == '0') &&
                          first + digits_at + 1 < last &&
                          (first[digits_at + 1] == 'x' || first[digits_at + 1] == 'X'))) {
    return parse_double_slow(text.substr(i), out);
  }
  double value = 0.0;
  // Only a prefix needs to be a number, and the characters after end are not checked, so "2.5mm"
  // yields 2.5.
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // An out-of-range value goes to strtod: overflow there gives infinity and fails, while underflow
  // gives a finite value and succeeds.
  if (error == std::errc::result_out_of_range) return parse_double_slow(text.substr(i), out);
  if (error != std::errc() || end == first) {
    // from_chars takes no inf or nan words; the standard conversion then decides.
    return parse_double_slow(text.substr(i), out);
  }
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

bool parse_int(std::string_view text, int32_t& out) {
  std::size_t i = 0;
  while (i < text.size() && char_is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < text.size() && char_is_digit(text[i])) ++i;
  if (i == start) return false;
  // Leading zeros carry no value; the rest must stay within 32 bits.
  while (start < i - 1 && text[start] == '0') ++start;
  // After the leading zeros, more than ten digits always exceed the 32-bit range, and ten or fewer
  // cannot overflow the 64-bit sum. So "-2147483648" parses, while "2147483648" fails the check
  // below.
  if (i - start > 10) return false;
  int64_t value = 0;
  for (std::size_t k = start; k < i; ++k) value = value * 10 + (text[k] - '0');
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}
