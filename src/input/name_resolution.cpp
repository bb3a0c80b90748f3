#include "input/name_resolution.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ground/text.h"

namespace {

/// The marker that the first line of an attribute file begins with, in any case.
constexpr std::string_view attribute_marker = "#ATTRIBUTE";

/// An open attribute-file candidate, closed when the reader goes out of scope.
struct attribute_reader {
  std::FILE* stream = nullptr;
  ~attribute_reader() {
    if (stream != nullptr) std::fclose(stream);
  }
};

/// Opens the name for reading as text. Only regular files are examined: a directory reads as
/// nothing, and reading a pipe or a device here would take away what its reader is to get.
bool attribute_reader_open(attribute_reader& reader, std::string_view name) {
  std::string path(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  reader.stream = std::fopen(path.c_str(), "r");
  return reader.stream != nullptr;
}

/// Reads one line, its line feed kept, keeping at most `keep` characters of it (NUL bytes are
/// dropped, as the line reader drops them). False if the end of the file came first.
bool attribute_reader_line(attribute_reader& reader, std::string& out, std::size_t keep) {
  out.clear();
  bool read_any = false;
  for (int c = std::getc(reader.stream); c != EOF; c = std::getc(reader.stream)) {
    read_any = true;
    if (c == '\0') continue;
    if (out.size() < keep) out.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return read_any;
}

/// The UTF-8 byte-order mark, passed over at the very start of the file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// Reads the first line and tells whether it begins with the marker, ignoring case.
bool attribute_reader_marked(attribute_reader& reader) {
  std::string first;
  if (!attribute_reader_line(reader, first, byte_order_mark.size() + attribute_marker.size())) return false;
  std::string_view text = first;
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  return text_istarts_with(text, attribute_marker);
}

}  // namespace

bool is_attribute_file(std::string_view name) {
  attribute_reader reader;
  return attribute_reader_open(reader, name) && attribute_reader_marked(reader);
}

bool read_attribute_version(std::string_view name, int32_t& version) {
  version = 0;
  attribute_reader reader;
  if (!attribute_reader_open(reader, name) || !attribute_reader_marked(reader)) return false;
  std::string second;
  if (!attribute_reader_line(reader, second, std::string::npos)) return false;
  // Only blanks separate here: a tab stays in the field, where the conversion skips it, and a
  // number that ends the line is taken with its line feed, which the conversion ignores.
  std::string field;
  std::size_t position = 0;
  if (scan_fields(position, second, " ", {{&field, " "}}) == 0) return false;
  int32_t number = 0;
  if (parse_int(field, number)) version = number;
  return true;
}

void resolve_version_name(std::string& name) {
  int32_t version = 0;
  if (!is_attribute_file(name) || !read_attribute_version(name, version)) return;
  // Names are never cut: a resolved name may be longer than the 1283 characters of an operand.
  name.append(".");
  name.append(std::to_string(version));
}
