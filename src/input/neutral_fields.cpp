#include "input/neutral_fields.h"

#include "ground/text.h"

namespace {

/// Moves `position` past blanks and tabs, the separators of fields.
void skip_blanks(std::size_t& position, std::string_view text) {
  while (position < text.size() && char_is_blank(text[position])) ++position;
}

/// Moves `position` past blanks, line feeds and tabs, the separators around values.
void skip_value_gaps(std::size_t& position, std::string_view text) {
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t' || text[position] == '\n')) {
    ++position;
  }
}

/// The continuation check, with its common answer (no continuation character here) decided inline.
bool continue_line(design_file& file) {
  if (file.position >= file.line.size() || file.line[file.position] != file.continuation_char) return true;
  return design_file_continue_line(file);
}

bool field_fail(design_file& file, std::string_view context) {
  design_file_report_error(file, context);
  return false;
}

/// True if the continuation check at the position would read a continuation line.
bool continuation_ahead(const design_file& file) {
  return file.position < file.line.size() && file.line[file.position] == file.continuation_char;
}

/// Takes the next field as a view, following continuation lines before and after it;
/// `field_start` marks where the field was expected. Reports and fails when there is none. The
/// view lies in the current line, or in the file's field buffer when a continuation line followed.
bool design_file_take_field(design_file& file, std::string_view context, std::string_view& field) {
  file.field_start = file.position;
  if (!continue_line(file)) return field_fail(file, context);
  std::string_view line = file.line;
  std::size_t at = file.position;
  skip_blanks(at, line);
  if (at >= line.size()) return field_fail(file, context);
  std::size_t start = at;
  while (at < line.size() && !char_is_blank(line[at])) ++at;
  field = line.substr(start, at - start);
  skip_blanks(at, line);
  file.position = at;
  if (!continuation_ahead(file)) return true;
  // The line the field lies in is about to be replaced.
  file.field_buffer.assign(field);
  field = file.field_buffer;
  uint32_t line_before = file.line_number;
  if (!continue_line(file)) return field_fail(file, context);
  if (file.line_number != line_before) skip_blanks(file.position, file.line);
  // Once more, so that a continued line holding only a continuation is followed to the next.
  if (!continue_line(file)) return field_fail(file, context);
  return true;
}

bool kind_is_text(int16_t kind) { return kind == field_short_text || kind == field_long_text; }
bool kind_is_int32(int16_t kind) { return kind == field_int32 || kind == field_integer; }

/// The one place a field that does not convert is reported.
bool field_unconvertible(design_file& file, std::string_view context) { return field_fail(file, context); }

bool value_is_dash_word(std::string_view value) {
  if (value.empty() || value.front() != '-') return false;
  for (char c : value) {
    if (!char_is_digit(c) && c != '.' && c != '-' && c != '+') return true;
  }
  return false;
}

/// Removes white space from both ends of the text.
void trim_space(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && char_is_space(text[end - 1])) --end;
  text.resize(end);
  std::size_t begin = 0;
  while (begin < text.size() && char_is_space(text[begin])) ++begin;
  if (begin > 0) text.erase(0, begin);
}

/// Copies a quoted value with its quotes, a doubled quote giving one; true if it was closed.
bool copy_quoted(std::size_t& position, std::string_view text, std::string& out) {
  char quote = text[position];
  out.push_back(quote);
  ++position;
  while (position < text.size()) {
    char c = text[position];
    if (c == quote && position + 1 < text.size() && text[position + 1] == quote) {
      out.push_back(quote);
      position += 2;
    } else if (c == quote) {
      out.push_back(quote);
      ++position;
      return true;
    } else {
      out.push_back(c);
      ++position;
    }
  }
  return false;
}

/// Scans one value of `text` from `position` as scan_value does, giving a view of it: into
/// `text`, or into `buffer` for a quoted value, which is put together there.
int16_t scan_value_view(std::size_t& position, std::string_view text, bool strip_quotes, std::string_view& out,
                        std::string& buffer) {
  out = {};
  skip_value_gaps(position, text);
  if (position >= text.size()) return 0;
  char first = text[position];
  if (first == ',') {
    ++position;
    return 1;
  }
  if (first == ';') {
    out = ";";
    ++position;
    return 1;
  }
  bool leave_comma = false;
  if (first == '\'' || first == '"') {
    buffer.clear();
    bool fully_quoted = copy_quoted(position, text, buffer);
    leave_comma = !fully_quoted && value_is_dash_word(buffer);
    trim_space(buffer);
    if (fully_quoted && strip_quotes) strip_enclosing(buffer, first);
    out = buffer;
  } else {
    // An unquoted value holds no white space, so there is nothing to trim.
    std::size_t start = position;
    while (position < text.size() && !char_is_space(text[position]) && text[position] != ',' && text[position] != ';') {
      ++position;
    }
    out = text.substr(start, position - start);
    leave_comma = value_is_dash_word(out);
  }
  skip_value_gaps(position, text);
  if (position < text.size() && text[position] == ',' && !leave_comma) {
    ++position;
    skip_value_gaps(position, text);
  }
  return 1;
}

/// Reads one value as design_file_read_value does, giving a view of it (into the line, or into
/// `buffer` when it was put together or a continuation line followed); `scanned` tells whether
/// a value was scanned at all (the view then holds it, even when it is refused as too long).
int16_t read_value(design_file& file, std::string_view& out, std::string& buffer, std::size_t capacity, bool& scanned) {
  file.field_start = file.position;
  skip_value_gaps(file.position, file.line);
  if (!continue_line(file)) return 0;
  skip_value_gaps(file.position, file.line);
  std::size_t value_start = file.position;
  uint32_t value_line_number = file.line_number;
  int16_t result = scan_value_view(file.position, file.line, true, out, buffer);
  scanned = true;
  // An over-long value is refused only once it has been read whole, continuation lines and all,
  // so that none of its lines is taken for a line of its own.
  bool too_long = result == 1 && out.size() > capacity;
  skip_value_gaps(file.position, file.line);
  std::string first_line;
  if (continuation_ahead(file)) {
    // The line the value lies in is about to be replaced.
    if (out.data() != buffer.data()) {
      buffer.assign(out);
      out = buffer;
    }
    if (too_long) first_line = file.line;
  }
  bool continued = continue_line(file);
  if (too_long) {
    // The report cites the line the value began on, the caret under its first character.
    if (file.line_number != value_line_number) {
      file.report_line = std::move(first_line);
      file.report_line_number = value_line_number;
    }
    file.field_start = value_start;
    return 0;
  }
  if (!continued) return 0;
  skip_value_gaps(file.position, file.line);
  return result;
}

}  // namespace

bool design_file_read_field(design_file& file, int16_t kind, std::string& out, std::string_view context) {
  std::string_view field;
  if (!design_file_read_field_view(file, kind, field, context)) return false;
  out.assign(field);
  return true;
}

bool design_file_read_field_view(design_file& file, int16_t kind, std::string_view& out, std::string_view context) {
  std::string_view field;
  if (!design_file_take_field(file, context, field)) return false;
  if (!kind_is_text(kind)) return false;
  std::size_t limit = kind == field_short_text ? field_short_text_limit : field_long_text_limit;
  if (field.size() > limit) return field_fail(file, context);
  out = field;
  return true;
}

bool design_file_read_field(design_file& file, int16_t kind, int16_t& out, std::string_view context) {
  std::string_view field;
  if (!design_file_take_field(file, context, field)) return false;
  if (kind != field_int16) return false;
  int32_t value = 0;
  if (!parse_int(field, value)) return field_unconvertible(file, context);
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
  return true;
}

bool design_file_read_field(design_file& file, int16_t kind, int32_t& out, std::string_view context) {
  std::string_view field;
  if (!design_file_take_field(file, context, field)) return false;
  if (!kind_is_int32(kind)) return false;
  if (!parse_int(field, out)) return field_unconvertible(file, context);
  return true;
}

bool design_file_read_field(design_file& file, int16_t kind, float& out, std::string_view context) {
  std::string_view field;
  if (!design_file_take_field(file, context, field)) return false;
  if (kind != field_float) return false;
  double value = 0.0;
  // A value that rounds to an infinite float does not convert, as a non-finite one does not.
  if (!parse_double(field, value) || !real_fits_float(value)) {
    return field_unconvertible(file, context);
  }
  out = static_cast<float>(value);
  return true;
}

bool design_file_read_field(design_file& file, int16_t kind, double& out, std::string_view context) {
  std::string_view field;
  if (!design_file_take_field(file, context, field)) return false;
  if (kind != field_real) return false;
  if (!parse_double(field, out)) return field_unconvertible(file, context);
  return true;
}

int16_t design_file_read_value(design_file& file, std::string& out, std::size_t capacity) {
  std::string_view value;
  bool scanned = false;
  int16_t result = read_value(file, value, out, capacity, scanned);
  // A value put together lies in `out` already; a view of the line is copied.
  if (scanned && value.data() != out.data()) out.assign(value);
  return result;
}

int16_t design_file_read_value_view(design_file& file, std::string_view& out, std::size_t capacity) {
  bool scanned = false;
  std::string_view value;
  int16_t result = read_value(file, value, file.value_buffer, capacity, scanned);
  if (result == 1) out = value;
  return result;
}

int16_t scan_value(std::size_t& position, std::string_view text, bool strip_quotes, std::string& out) {
  std::string_view value;
  int16_t result = scan_value_view(position, text, strip_quotes, value, out);
  if (value.data() != out.data()) out.assign(value);
  return result;
}
