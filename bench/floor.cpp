// The parse-only floor of the benchmark: the least work any reader of a neutral file must do.
// It reads the file in large blocks, cuts lines and blank- or tab-separated fields in place,
// converts every numeric-looking field with std::from_chars, and prints a checksum of lines,
// fields and values so that none of the work can be optimised away.
//
// usage: floor NEUTRAL_FILE

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

/// What the floor computed: its printed checksum.
struct floor_totals {
  uint64_t lines = 0;
  uint64_t fields = 0;
  uint64_t numbers = 0;
  double sum = 0.0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// True if a field starts like a number: a digit, or a sign or point followed by a digit.
bool looks_numeric(const char* begin, const char* end) {
  if (is_digit(*begin)) return true;
  if (*begin != '-' && *begin != '+' && *begin != '.') return false;
  if (begin + 1 < end && is_digit(begin[1])) return true;
  return *begin != '.' && begin + 2 < end && begin[1] == '.' && is_digit(begin[2]);
}

void scan_field(const char* begin, const char* end, floor_totals& totals) {
  ++totals.fields;
  if (!looks_numeric(begin, end)) return;
  if (*begin == '+') ++begin;  // from_chars takes no leading plus
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec == std::errc()) {
    ++totals.numbers;
    totals.sum += value;
  }
}

void scan_line(const char* begin, const char* end, floor_totals& totals) {
  ++totals.lines;
  const char* p = begin;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    const char* field = p;
    while (p < end && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    if (p > field) scan_field(field, p, totals);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor NEUTRAL_FILE\n");
    return 2;
  }
  FILE* stream = std::fopen(argv[1], "rb");
  if (stream == nullptr) {
    std::fprintf(stderr, "floor: can not open %s\n", argv[1]);
    return 1;
  }
  constexpr size_t block_size = size_t{1} << 22;
  std::vector<char> buffer(block_size);
  floor_totals totals;
  size_t kept = 0;  // bytes of an unfinished line carried to the front of the buffer
  for (;;) {
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than a block
    const size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, stream);
    const char* begin = buffer.data();
    const char* end = begin + kept + got;
    if (got == 0) {
      if (kept > 0) scan_line(begin, end, totals);  // last line without a line feed
      break;
    }
    const char* line = begin;
    for (;;) {
      const auto* feed = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
      if (feed == nullptr) break;
      scan_line(line, feed, totals);
      line = feed + 1;
    }
    kept = static_cast<size_t>(end - line);
    std::memmove(buffer.data(), line, kept);
  }
  std::fclose(stream);
  std::printf("lines %llu fields %llu numbers %llu sum %.6e\n", static_cast<unsigned long long>(totals.lines),
              static_cast<unsigned long long>(totals.fields), static_cast<unsigned long long>(totals.numbers),
              totals.sum);
  return 0;
}
