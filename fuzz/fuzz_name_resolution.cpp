// Fuzzes the resolution of versioned names: the input is the file the name names. The result is
// checked against a plain reading of the attribute file's two lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness_support.h"
#include "input/name_resolution.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Line `index` (0 or 1) of the text with its line feed and without NUL bytes; false if the text
// has no such line.
bool nth_line(std::string_view text, int index, std::string& line) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) return false;
    start = feed + 1;
  }
  if (start >= text.size()) return false;
  std::size_t feed = text.find('\n', start);
  std::string_view raw = text.substr(start, feed == std::string_view::npos ? feed : feed - start + 1);
  line.clear();
  for (char c : raw) {
    if (c != '\0') line.push_back(c);
  }
  return true;
}

// "%d" of the field, refusing what does not fit 32 bits.
bool convert(std::string_view field, long long& value) {
  std::size_t i = 0;
  while (i < field.size() && is_space(field[i])) ++i;
  bool negative = i < field.size() && field[i] == '-';
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  if (i >= field.size() || field[i] < '0' || field[i] > '9') return false;
  value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  return value >= -2147483648LL && value <= 2147483647LL;
}

// The name the file should resolve to.
std::string expected_name(const std::string& name, std::string_view content) {
  std::string first;
  std::string second;
  if (!nth_line(content, 0, first)) return name;
  // A UTF-8 byte-order mark at the very start of the file is passed over.
  if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
  if (first.size() < 10) return name;
  for (std::size_t i = 0; i < 10; ++i) {
    char c = first[i] >= 'a' && first[i] <= 'z' ? static_cast<char>(first[i] - 32) : first[i];
    if (c != "#ATTRIBUTE"[i]) return name;
  }
  if (!nth_line(content, 1, second)) return name;
  std::size_t start = second.find_first_not_of(' ');
  if (start == std::string::npos) return name;
  std::size_t end = second.find(' ', start);
  long long version = 0;
  if (!convert(std::string_view(second).substr(start, end == std::string::npos ? end : end - start), version)) {
    version = 0;
  }
  return name + "." + std::to_string(version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch_path("rules");
  std::string_view content(reinterpret_cast<const char*>(data), size);
  fuzz::write_file(path, content);

  std::string name = path;
  console_sink_begin();
  resolve_version_name(name);
  std::string console = console_sink_end();

  if (!console.empty()) fuzz::fail("name resolution printed something", console);
  std::string expected = expected_name(path, content);
  if (name != expected) fuzz::fail("resolved name", "got " + name + "\nwanted " + expected);
  return 0;
}
