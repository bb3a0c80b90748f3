// Number formatting without the cost of a format string: the reals and integers of a terminal
// statement, byte for byte as the printf conversions "%6.5lf" and "%d" write them.
#pragma once

#include <cstddef>
#include <cstdint>

/// Longest text of number_format_fixed5: the sign, 309 integer digits, the point and 5 decimals.
constexpr std::size_t number_format_fixed5_size = 316;
/// Longest text of number_format_int: the sign and 10 digits.
constexpr std::size_t number_format_int_size = 11;

/// Writes the value as "%6.5lf" does (five decimals rounded to nearest, ties to even on the exact
/// binary value; "-0.00000" for a negative value that rounds to zero; infinities and NaNs right
/// aligned in six places) at `out`, which has room for number_format_fixed5_size characters.
/// Returns the end of the text; no terminating NUL is written.
char* number_format_fixed5(char* out, double value);

/// Writes the value as "%d" does at `out`, which has room for number_format_int_size characters.
/// Returns the end of the text; no terminating NUL is written.
char* number_format_int(char* out, int32_t value);
