// The field source of the neutral reader: hands the fields of the line being read to the command
// that reads it, one at a time and in order, in the forms the commands ask for (name, word, real,
// integer), and tells whether anything is left of the line.
//
// A plain line (no quotes, commas, semicolons, white space other than blank and tab, and no
// continuation) is split in one pass, keyword and all, and its fields are handed out from there: on such a
// line the field parser takes exactly these fields, as fields and as values alike, and stands at
// the start of the next one after each. Every other line is read through the field parser. When
// a field of a split line fails (missing, too long, not converting), the source puts the line's
// position where the parser would stand before that field and reads the field through the
// parser, which reports what failed exactly as it does when it reads the whole line; the rest of
// the line, if the command goes on, is the parser's too. So a command is written once, and reads
// and reports alike whether or not its line was split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ground/text.h"
#include "input/design_file.h"
#include "input/neutral_fields.h"

/// Longest name a record keeps, except the NET name and the last C_PIN field, which have none.
constexpr std::size_t field_source_name_limit = 83;

/// A text a command takes from its line: a view of the split field itself, or of `kept`, a copy of
/// a value the field parser put together (its next value would overwrite the parser's own). It
/// stays good while the line is read.
struct field_text {
  std::string_view text;
  std::string kept;
  operator std::string_view() const { return text; }
};

struct field_source {
  /// Most fields a split line can hand out, the keyword and twelve more; a line with more is read
  /// through the field parser.
  static constexpr int capacity = 13;
  design_file* file = nullptr;        ///< the file whose current line is read
  std::string_view context;           ///< the context message of the command being read, for reports
  bool split_plain_lines = true;      ///< plain lines are split in one pass; false: every line is parsed
  bool split = false;                 ///< the fields of the current line come from `fields`
  std::string_view fields[capacity];  ///< the split fields, views into the file's current line
  int count = 0;                      ///< fields split
  int next = 0;                       ///< the next split field to hand out
};

/// Makes the source read from the file, splitting plain lines or not.
void field_source_init(field_source& source, design_file& file, bool split_plain_lines);
/// Starts on the current line: its first field is the keyword. A plain line is split whole, the
/// keyword its first field; any other line's keyword is taken by the field parser, which reports
/// it with `line_context` when it cannot, and the rest of the line is split if it is plain.
/// False for a blank line and for a keyword not taken.
bool field_source_begin_line(field_source& source, std::string_view& keyword, std::string_view line_context);
/// Goes on with the rest of the line for a command whose failures are reported with `context`
/// (which must outlive the line).
inline void field_source_begin_command(field_source& source, std::string_view context) { source.context = context; }
/// The field parser's reading of each form, for a line that is not split or a split field that
/// failed (the source then leaves the split fields); the field_source_ operations below hand out
/// the split fields themselves and come here for everything else.
bool field_source_parse_name(field_source& source, field_text& out, std::size_t capacity);
bool field_source_parse_word(field_source& source, field_text& out);
bool field_source_parse_real(field_source& source, double& out);
bool field_source_parse_integer(field_source& source, int32_t& out);

/// The next split field, if the line is split and has one left.
inline const std::string_view* field_source_split_next(const field_source& source) {
  return source.split && source.next < source.count ? &source.fields[source.next] : nullptr;
}

/// The next split field as `out`, if there is one of at most `limit` characters.
inline bool field_source_split_text(field_source& source, field_text& out, std::size_t limit) {
  const std::string_view* field = field_source_split_next(source);
  if (field == nullptr || field->size() > limit) return false;
  out.text = *field;
  ++source.next;
  return true;
}

/// A name: one value that may be quoted (quotes removed) of at most `capacity` characters.
inline bool field_source_name(field_source& source, field_text& out, std::size_t capacity = field_source_name_limit) {
  return field_source_split_text(source, out, capacity) || field_source_parse_name(source, out, capacity);
}

/// A word: one blank- or tab-separated field of at most 81 characters.
inline bool field_source_word(field_source& source, field_text& out) {
  return field_source_split_text(source, out, field_short_text_limit) || field_source_parse_word(source, out);
}

/// A real: one field converted as "%lf" does.
inline bool field_source_real(field_source& source, double& out) {
  const std::string_view* field = field_source_split_next(source);
  if (field == nullptr || !parse_double(*field, out)) return field_source_parse_real(source, out);
  ++source.next;
  return true;
}

/// An integer: one field converted as "%ld" does, within 32 bits.
inline bool field_source_integer(field_source& source, int32_t& out) {
  const std::string_view* field = field_source_split_next(source);
  if (field == nullptr || !parse_int(*field, out)) return field_source_parse_integer(source, out);
  ++source.next;
  return true;
}

/// True if nothing but white space is left of the line: optional fields are absent.
bool field_source_rest_blank(const field_source& source);
