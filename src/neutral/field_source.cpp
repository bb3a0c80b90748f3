#include "neutral/field_source.h"

#include "ground/text.h"
#include "input/neutral_fields.h"

namespace {

/// Splits the text into the source's fields; false if it is not a plain line (a byte of
/// char_class_apart, a continuation) or has more fields than the source holds.
bool field_source_split(field_source& source, std::string_view text) {
  source.count = 0;
  source.next = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && char_is_blank(text[at])) ++at;
    if (at >= text.size()) break;
    std::size_t start = at;
    while (at < text.size() && !char_in_classes(text[at], char_class_blank | char_class_apart)) ++at;
    if (at < text.size() && char_is_apart(text[at])) return false;
    if (source.count == field_source::capacity) return false;
    source.fields[source.count++] = text.substr(start, at - start);
  }
  // A last field that is the continuation character joins the next line.
  char continuation = source.file->continuation_char;
  return source.count == 0 || source.fields[source.count - 1] != std::string_view(&continuation, 1);
}

/// Leaves the split fields for the field parser: the position goes where the parser would stand
/// after the fields handed out so far, which is the start of the next field (the one that
/// failed) or, when none is left, the end of the line (only blanks follow the last field).
void field_source_leave_split(field_source& source) {
  if (!source.split) return;
  design_file& file = *source.file;
  file.position = source.next < source.count
                      ? static_cast<std::size_t>(source.fields[source.next].data() - file.line.data())
                      : file.line.size();
  source.split = false;
}

}  // namespace

void field_source_init(field_source& source, design_file& file, bool split_plain_lines) {
  source.file = &file;
  source.context = {};
  source.split_plain_lines = split_plain_lines;
  source.split = false;
  source.count = 0;
  source.next = 0;
}

void field_source_begin(field_source& source, std::string_view context) {
  design_file& file = *source.file;
  source.context = context;
  source.split =
      source.split_plain_lines && field_source_split(source, std::string_view(file.line).substr(file.position));
}

bool field_source_parse_name(field_source& source, name_field& out, std::size_t capacity) {
  field_source_leave_split(source);
  std::string_view value;
  if (design_file_read_value_view(*source.file, value, capacity) == 1) {
    out.assign(value);
    return true;
  }
  // The value reader reports nothing: the caller reports with its context.
  design_file_report_error(*source.file, source.context);
  return false;
}

bool field_source_parse_word(field_source& source, name_field& out) {
  field_source_leave_split(source);
  std::string_view word;
  if (!design_file_read_field_view(*source.file, field_short_text, word, source.context)) return false;
  out.assign(word);
  return true;
}

bool field_source_parse_real(field_source& source, double& out) {
  field_source_leave_split(source);
  return design_file_read_field(*source.file, field_real, out, source.context);
}

bool field_source_parse_integer(field_source& source, int32_t& out) {
  field_source_leave_split(source);
  return design_file_read_field(*source.file, field_integer, out, source.context);
}

bool field_source_rest_blank(const field_source& source) {
  if (source.split) return source.next >= source.count;
  return design_file_rest_is_blank(*source.file);
}
