#include "neutral/field_source.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ground/text.h"
#include "input/neutral_fields.h"

namespace {

/// Marks, for each of up to 64 bytes of `text`, whether it is a blank (bit set in `blanks`) and
/// whether it may be a byte the field parser treats apart (bit set in `odd`: every control byte
/// but the tab, quotes, commas and semicolons, which are then looked at one by one). The bytes
/// from `first` up to `text` may be read too.
void classify_window(const char* first, const char* text, std::size_t size, uint64_t& blanks, uint64_t& odd) {
  blanks = 0;
  odd = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i last_control = _mm_set1_epi8(31);
  const __m128i quote = _mm_set1_epi8('\'');
  const __m128i double_quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i semicolon = _mm_set1_epi8(';');
  auto classify = [&](__m128i bytes, std::size_t offset, int dropped) {
    __m128i is_tab = _mm_cmpeq_epi8(bytes, tab);
    __m128i is_blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), is_tab);
    __m128i is_control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, last_control), bytes);
    __m128i is_odd =
        _mm_or_si128(_mm_andnot_si128(is_tab, is_control),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, double_quote)),
                                  _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, semicolon))));
    blanks |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(is_blank)) >> dropped) << offset;
    odd |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(is_odd)) >> dropped) << offset;
  };
  for (; at + 16 <= size; at += 16) {
    classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)), at, 0);
  }
  if (at < size && static_cast<std::size_t>(text - first) + size >= 16) {
    // The last few bytes are looked at as the end of the 16 that end the text; the bytes taken
    // a second time are dropped.
    int dropped = static_cast<int>(16 - (size - at));
    classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16)), at, dropped);
    at = size;
  }
#endif
  for (; at < size; ++at) {
    if (char_is_blank(text[at])) blanks |= uint64_t{1} << at;
    if (char_is_apart(text[at])) odd |= uint64_t{1} << at;
  }
}

/// Splits the text into the source's fields; false if it is not a plain line (a byte of
/// char_class_apart, a continuation) or has more than `limit` fields. The text is
/// looked at 64 bytes at a time: a field begins after a blank and ends before the next one.
bool field_source_split(field_source& source, std::string_view text, int limit) {
  source.count = 0;
  source.next = 0;
  int count = 0;
  std::string_view* fields = source.fields;
  const char* field = nullptr;  // the start of a field that goes on past the window, or none
  for (std::size_t window = 0; window < text.size(); window += 64) {
    const char* base = text.data() + window;
    std::size_t size = text.size() - window < 64 ? text.size() - window : 64;
    uint64_t blanks = 0;
    uint64_t odd = 0;
    classify_window(text.data(), base, size, blanks, odd);
    for (; odd != 0; odd &= odd - 1) {
      if (char_is_apart(base[std::countr_zero(odd)])) return false;
    }
    uint64_t inside = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
    uint64_t text_bits = ~blanks & inside;
    // A field starts at a text byte after a blank (or at the window's start when no field goes on
    // into it) and ends at the first blank after a text byte (or at the text's end).
    uint64_t before = text_bits << 1 | (field != nullptr ? 1 : 0);  // the byte before is text
    uint64_t starts = text_bits & ~before;
    uint64_t ends = ~text_bits & before;
    for (;;) {
      if (field == nullptr) {
        if (starts == 0) break;
        field = base + std::countr_zero(starts);
        starts &= starts - 1;
      }
      if (ends == 0) break;  // the field goes on into the next window, or ends with the text
      const char* end = base + std::countr_zero(ends);
      ends &= ends - 1;
      if (count == limit) return false;
      fields[count++] = std::string_view(field, static_cast<std::size_t>(end - field));
      field = nullptr;
    }
  }
  if (field != nullptr) {
    if (count == limit) return false;
    fields[count++] = std::string_view(field, static_cast<std::size_t>(text.data() + text.size() - field));
  }
  source.count = count;
  // A last field that is the continuation character joins the next line.
  char continuation = source.file->continuation_char;
  return count == 0 || fields[count - 1] != std::string_view(&continuation, 1);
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

/// Keeps a copy of what the field parser put together, which its next value would overwrite.
void field_text_keep(field_text& out, std::string_view text) {
  out.kept.assign(text);
  out.text = out.kept;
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

bool field_source_begin_line(field_source& source, std::string_view& keyword, std::string_view line_context) {
  design_file& file = *source.file;
  source.context = line_context;
  if (source.split_plain_lines && field_source_split(source, file.line, field_source::capacity)) {
    if (source.count == 0) return false;
    if (source.fields[0].size() <= field_long_text_limit) {
      keyword = source.fields[0];
      source.next = 1;
      source.split = true;
      return true;
    }
  }
  // The field parser takes the keyword, and reports it when it cannot; the rest may still split.
  source.split = false;
  if (design_file_line_is_blank(file)) return false;
  if (!design_file_read_field_view(file, field_long_text, keyword, line_context)) return false;
  source.split =
      source.split_plain_lines &&
      field_source_split(source, std::string_view(file.line).substr(file.position), field_source::capacity - 1);
  return true;
}

bool field_source_parse_name(field_source& source, field_text& out, std::size_t capacity) {
  field_source_leave_split(source);
  std::string_view value;
  if (design_file_read_value_view(*source.file, value, capacity) == 1) {
    field_text_keep(out, value);
    return true;
  }
  // The value reader reports nothing: the caller reports with its context.
  design_file_report_error(*source.file, source.context);
  return false;
}

bool field_source_parse_word(field_source& source, field_text& out) {
  field_source_leave_split(source);
  std::string_view word;
  if (!design_file_read_field_view(*source.file, field_short_text, word, source.context)) return false;
  field_text_keep(out, word);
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
