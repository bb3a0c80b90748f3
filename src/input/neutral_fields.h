// The neutral field parser: takes the fields of the current line of a design file one at a time,
// left to right, following continuation lines, and converts them to the kind the caller asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "input/design_file.h"

/// Field kinds of design_file_read_field.
enum : int16_t {
  field_short_text = 1,  ///< text of at most 81 characters
  field_long_text = 2,   ///< text of at most 1281 characters
  field_int16 = 3,       ///< decimal integer, low 16 bits kept
  field_int32 = 4,       ///< decimal integer
  field_integer = 5,     ///< decimal integer (as kind 4)
  field_float = 6,       ///< real, rounded to single precision
  field_real = 7,        ///< real
};

/// Longest text of kind 1 and of kind 2.
constexpr std::size_t field_short_text_limit = 81;
constexpr std::size_t field_long_text_limit = 1281;
/// No limit on the length of a value.
constexpr std::size_t value_unlimited = std::numeric_limits<std::size_t>::max();

/// Takes one blank- or tab-separated field as text (kinds 1 and 2). On failure reports the line,
/// a caret under the field and the context, and leaves `out` unchanged. A kind that is not one of
/// the output's kinds takes the field and fails without a report.
bool design_file_read_field(design_file& file, int16_t kind, std::string& out, std::string_view context);
/// As design_file_read_field of kinds 1 and 2, giving a view of the field instead of a copy; the
/// view stays valid until the next field or value is read from the file.
bool design_file_read_field_view(design_file& file, int16_t kind, std::string_view& out, std::string_view context);
/// Takes one field as a 16-bit integer (kind 3).
bool design_file_read_field(design_file& file, int16_t kind, int16_t& out, std::string_view context);
/// Takes one field as a 32-bit integer (kinds 4 and 5).
bool design_file_read_field(design_file& file, int16_t kind, int32_t& out, std::string_view context);
/// Takes one field as a single-precision real (kind 6).
bool design_file_read_field(design_file& file, int16_t kind, float& out, std::string_view context);
/// Takes one field as a double-precision real (kind 7).
bool design_file_read_field(design_file& file, int16_t kind, double& out, std::string_view context);

/// Takes one value that may be quoted and that ends at white space, ',' or ';' (quotes removed).
/// 1 if a value of at most `capacity` characters was taken (possibly empty); 0 if the line had
/// nothing left, a needed continuation line is missing, or the value is longer than `capacity`.
/// Reports nothing: the caller reports with its context.
int16_t design_file_read_value(design_file& file, std::string& out, std::size_t capacity = value_unlimited);

/// As design_file_read_value, giving a view of the value (set only when 1 is returned); the view
/// stays valid until the next field or value is read from the file.
int16_t design_file_read_value_view(design_file& file, std::string_view& out, std::size_t capacity = value_unlimited);

/// Scans one value of `text` from `position` into `out` and moves `position` past it and a
/// comma that follows; 0 if nothing is left. Quotes come off a fully quoted value when asked.
int16_t scan_value(std::size_t& position, std::string_view text, bool strip_quotes, std::string& out);
