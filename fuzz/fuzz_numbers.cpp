// Differential fuzzing of the number conversions against the C library they stand in for: the
// terminal reals and layers must print byte for byte as "%6.5lf" and "%d" print them, and the
// field conversions must read what "%lf" and "%ld" read (a value that is not finite, or an
// integer outside 32 bits, does not convert). The input is 8 bytes of a double, 4 of an integer,
// and the rest a text to convert.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ground/number_format.h"
#include "ground/text.h"
#include "harness_support.h"

namespace {

void check_format(double value, int32_t integer) {
  char ours[number_format_fixed5_size + 1];
  char theirs[400];
  std::string got(ours, number_format_fixed5(ours, value));
  std::snprintf(theirs, sizeof theirs, "%6.5lf", value);
  if (got != theirs) fuzz::fail("number_format_fixed5 differs from %6.5lf", got + "\nwanted " + theirs);
  char ours_int[number_format_int_size + 1];
  std::string got_int(ours_int, number_format_int(ours_int, integer));
  std::snprintf(theirs, sizeof theirs, "%d", integer);
  if (got_int != theirs) fuzz::fail("number_format_int differs from %d", got_int + "\nwanted " + theirs);
}

void check_parse(const std::string& text) {
  double wanted = 0.0;
  bool converts = std::sscanf(text.c_str(), "%lf", &wanted) == 1 && std::isfinite(wanted);
  double got = 12345.0;
  bool converted = parse_double(text, got);
  if (converted != converts || (converts && std::memcmp(&got, &wanted, sizeof got) != 0)) {
    char detail[200];
    std::snprintf(detail, sizeof detail, "\nparse_double: %d %a, %%lf: %d %a", converted, got, converts, wanted);
    fuzz::fail("parse_double differs from %lf", text + detail);
  }
  long wanted_long = 0;
  bool converts_int =
      std::sscanf(text.c_str(), "%ld", &wanted_long) == 1 && wanted_long >= INT32_MIN && wanted_long <= INT32_MAX;
  int32_t got_int = 12345;
  bool converted_int = parse_int(text, got_int);
  if (converted_int != converts_int || (converts_int && got_int != wanted_long)) {
    fuzz::fail("parse_int differs from %ld",
               text + "\nparse_int: " + std::to_string(got_int) + " %ld: " + std::to_string(wanted_long));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  unsigned char head[12] = {};
  std::memcpy(head, data, size < sizeof head ? size : sizeof head);
  double value;
  int32_t integer;
  std::memcpy(&value, head, sizeof value);
  std::memcpy(&integer, head + 8, sizeof integer);
  check_format(value, integer);
  // The readers never hand a NUL byte to a conversion: lines lose them as they are read.
  std::string text;
  for (std::size_t i = sizeof head; i < size; ++i) {
    if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
  }
  check_parse(text);
  return 0;
}
