#include "ground/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

bool text_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Texts compared are mostly equal as they stand, which one comparison of their bytes finds.
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (char_upper(a[i]) != char_upper(b[i])) return false;
  }
  return true;
}

bool text_iequal_n(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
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

bool char_in_set(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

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
  // Formatted input itself, not strtod: the two part ways on a "0x" that no hexadecimal digit
  // follows, which "%lf" refuses and strtod reads as 0.
  double value = 0.0;
  if (std::sscanf(copy.c_str(), "%lf", &value) != 1 || !std::isfinite(value)) return false;
  out = value;
  return true;
}

/// The powers of ten that a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// Appends the decimal digits from `at` on to `digits` (wrapping past 2^64) and returns the
/// first character that is not one. One subtraction and comparison a character, no table.
const char* append_digits(const char* at, const char* last, uint64_t& digits) {
  for (; at < last; ++at) {
    unsigned digit = static_cast<unsigned>(*at) - '0';
    if (digit >= 10) break;
    digits = digits * 10 + digit;
  }
  return at;
}

/// The value of a plain decimal: an optional "-", digits with at most one point among them and
/// nothing else, at most 19 digits in all forming an integer below 2^53, at most 22 of them after
/// the point. That integer and the power of ten are exact doubles, so the division's one rounding
/// gives the correctly rounded value, which is what the standard conversion gives. False for
/// every other text, which then takes the general conversion.
bool parse_plain_decimal(const char* first, const char* last, double& out) {
  bool negative = first < last && *first == '-';
  const char* at = negative ? first + 1 : first;
  const char* digits_first = at;
  uint64_t digits = 0;  // wraps on a twentieth digit, which is refused below
  at = append_digits(at, last, digits);
  std::ptrdiff_t count = at - digits_first;
  int decimals = 0;
  if (at < last) {
    if (*at != '.') return false;
    const char* decimals_first = ++at;
    at = append_digits(at, last, digits);
    if (at < last) return false;
    decimals = static_cast<int>(at - decimals_first);
    count += decimals;
  }
  // At most 19 digits, so at most 19 decimals too.
  if (count == 0 || count > 19 || digits > (uint64_t{1} << 53)) return false;
  double value = static_cast<double>(digits);
  if (decimals > 0) value /= exact_powers_of_ten[decimals];
  out = negative ? -value : value;
  return true;
}

/// Every text that is not a plain decimal, from its first character that is not white space
/// (there is one). Kept out of line, away from the short plain path.
[[gnu::noinline]] bool parse_double_general(std::string_view text, double& out) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  std::size_t digits_at = (*first == '-') ? 1 : 0;
  if (first[0] == '+' || (first + digits_at < last && (first[digits_at] == '0') && first + digits_at + 1 < last &&
                          (first[digits_at + 1] == 'x' || first[digits_at + 1] == 'X'))) {
    return parse_double_slow(text, out);
  }
  double value = 0.0;
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) return parse_double_slow(text, out);
  if (error != std::errc() || end == first) {
    // from_chars takes no inf or nan words; the standard conversion then decides.
    return parse_double_slow(text, out);
  }
  if (!std::isfinite(value)) return false;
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
  if (parse_plain_decimal(first, last, out)) return true;
  return parse_double_general(std::string_view(first, static_cast<std::size_t>(last - first)), out);
}

bool parse_int(std::string_view text, int32_t& out) {
  // Nearly every integer of a file is an optional "-" and one to nine digits, which fit 32 bits
  // whatever they are.
  const char* at = text.data();
  const char* last = at + text.size();
  bool minus = at < last && *at == '-';
  at += minus ? 1 : 0;
  if (last - at >= 1 && last - at <= 9) {
    uint64_t digits = 0;
    if (append_digits(at, last, digits) == last) {
      auto value = static_cast<int32_t>(digits);
      out = minus ? -value : value;
      return true;
    }
  }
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
  if (i - start > 10) return false;
  int64_t value = 0;
  for (std::size_t k = start; k < i; ++k) value = value * 10 + (text[k] - '0');
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool real_fits_float(double value) { return std::fabs(value) < 0x1.ffffffp127; }
