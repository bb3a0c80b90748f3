// The shape of the artwork terminal file, checked line by line whatever the input was.
#include <array>
#include <string>

#include "harness_support.h"

namespace fuzz {

namespace {

// Accepts an optional minus and then one to ten digits, with no leading zero unless the digit
// stands alone: "-0" and "42" pass, "007" and "" fail.
bool is_printed_int(std::string_view text) {
  if (text.starts_with("-")) text.remove_prefix(1);
  if (!all_digits(text) || text.size() > 10) return false;
  return text.size() == 1 || text[0] != '0';
}

// "%6.5lf": digits, a point and five decimals, a minus when negative, padded to six; a value
// that overflowed on the way prints as inf or nan.
bool is_printed_real(std::string_view text) {
  // Leading blanks are peeled off, so the field can be read without its padding.
  std::string_view body = text;
  while (body.starts_with(" ")) body.remove_prefix(1);
  // Padding is allowed only when the whole field is exactly six wide, as in "   inf"; an unpadded
  // field may be any length.
  if (body.size() != text.size() && text.size() != 6) return false;
  if (body.starts_with("-")) body.remove_prefix(1);
  if (body == "inf" || body == "nan") return true;
  std::size_t point = body.find('.');
  // Five decimals put the point six characters from the end: "12.50000" has its point at 2 in 8
  // characters.
  if (point == std::string_view::npos || body.size() - point != 6) return false;
  // all_digits rejects an empty side, so ".50000" and "3." fail.
  return all_digits(body.substr(0, point)) && all_digits(body.substr(point + 1));
}

// Splits "a,b,c)" at its commas up to the closing parenthesis, which must end the text.
bool split_arguments(std::string_view text, std::vector<std::string_view>& out) {
  // Without a closing ')' at the very end the split is refused and the caller reports the whole
  // line.
  if (text.empty() || text.back() != ')') return false;
  text.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    // Empty pieces are kept, so "a,,b)" gives three values. With no comma left, npos as the length
    // takes the rest of the text.
    out.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// Aborts through fail on the first field out of form, reading the line from left to right: indent
// and head, kind word, quoted name, then eight comma-separated values.
void check_terminal(std::string_view line) {
  std::string_view rest = line;
  constexpr std::string_view head = "        terminal(@";
  if (!rest.starts_with(head)) fail("terminal block holds a line that is no terminal", line);
  rest.remove_prefix(head.size());
  if (!rest.starts_with("Pin,\"") && !rest.starts_with("Via,\"")) fail("terminal kind word", line);
  // "Pin,\"" and "Via,\"" are both five characters, so one cut fits either kind.
  rest.remove_prefix(5);
  // The name: a double quote or a backslash inside it stands behind a backslash.
  std::size_t i = 0;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] != '\\') continue;
    if (i + 1 >= rest.size() || (rest[i + 1] != '"' && rest[i + 1] != '\\')) {
      fail("terminal name with a bare backslash", line);
    }
    // Skips the escaped character, so an escaped quote does not end the name.
    ++i;
  }
  // The closing quote must be followed by a comma. The values start two characters later.
  if (i >= rest.size() || i + 1 >= rest.size() || rest[i + 1] != ',') fail("terminal name not closed", line);
  std::vector<std::string_view> values;
  if (!split_arguments(rest.substr(i + 2), values) || values.size() != 8) {
    fail("terminal does not carry six reals and two layers", line);
  }
  // The first six values are reals, and the last two are layers printed as integers.
  for (std::size_t v = 0; v < 6; ++v) {
    if (!is_printed_real(values[v])) fail("terminal real out of form", line);
  }
  if (!is_printed_int(values[6]) || !is_printed_int(values[7])) fail("terminal layer out of form", line);
}

// Expects a line like `        artwork_layer("artwork_3",3)`: an integer name suffix and one
// integer argument.
void check_artwork_layer(std::string_view line) {
  constexpr std::string_view head = "        artwork_layer(\"artwork_";
  if (!line.starts_with(head)) fail("artwork layer block holds a line that is no artwork_layer", line);
  std::string_view rest = line.substr(head.size());
  std::size_t quote = rest.find("\",");
  if (quote == std::string_view::npos || !is_printed_int(rest.substr(0, quote))) {
    fail("artwork layer name out of form", line);
  }
  std::vector<std::string_view> values;
  if (!split_arguments(rest.substr(quote + 2), values) || values.size() != 1 || !is_printed_int(values[0])) {
    fail("artwork layer index out of form", line);
  }
}

}  // namespace

void check_artwork_terminal_file(std::string_view text) {
  // Because the text ends with a line feed, the split below yields no empty last line.
  if (text.empty() || text.back() != '\n') fail("output does not end with a line feed", text);
  // Kept from run to run, as an output of many terminals has as many lines.
  static std::vector<std::string_view>& lines = *new std::vector<std::string_view>;
  lines.clear();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  static const std::array<std::string_view, 4> fixed = {"//  Hexavane Release 4.x Artwork Terminal Data", "//",
                                                        "//  Developed by:", "//"};
  // Ten header lines, plus ten frame lines for the statements and braces even when both blocks are
  // empty.
  if (lines.size() < 10 + 10) fail("output shorter than its frame", text);
  for (std::size_t i = 0; i < 10; ++i) {
    bool ok = i < 4    ? lines[i] == fixed[i]
              : i < 7  ? lines[i].starts_with("//    ")
              : i == 8 ? lines[i].starts_with("//  Date Created: ")
                       : lines[i] == "//";
    if (!ok) fail("output header line out of form", lines[i]);
  }
  std::size_t i = 10;
  // Each expected line must match exactly. A missing one is reported as "(end of file)".
  auto expect = [&](std::string_view wanted) {
    if (i >= lines.size() || lines[i] != wanted) {
      fail("output statement or brace out of place", i < lines.size() ? lines[i] : "(end of file)");
    }
    ++i;
  };
  expect("artwork_database()");
  expect("  {");
  // The empty word allows "database_units()". Index 12 is in range because at least twenty lines
  // were checked.
  static const std::array<std::string_view, 7> units = {"", "@inches", "@cm", "@mm", "@mils", "@tmils", "@microns"};
  bool units_ok = false;
  for (std::string_view word : units) {
    units_ok = units_ok || lines[i] == "    database_units(" + std::string(word) + ")";
  }
  if (!units_ok) fail("database_units out of form", lines[i]);
  ++i;
  expect("    artwork_layers()");
  expect("      {");
  // The first "      }" ends the block, so a layer line can never be that brace.
  for (; i < lines.size() && lines[i] != "      }"; ++i) check_artwork_layer(lines[i]);
  expect("      }");
  expect("    terminals()");
  expect("      {");
  for (; i < lines.size() && lines[i] != "      }"; ++i) check_terminal(lines[i]);
  expect("      }");
  expect("  }");
  if (i != lines.size()) fail("output goes on after its last brace", lines[i]);
}

std::vector<std::string_view> split_parts(std::string_view data, char separator, std::size_t parts) {
  std::vector<std::string_view> out;
  // Only parts - 1 cuts are made, so further separators stay in the last part: "a,b,c,d" split
  // into 3 gives "a", "b", "c,d". Short input is padded with empty views.
  while (out.size() + 1 < parts) {
    std::size_t at = data.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(data.substr(0, at));
    data.remove_prefix(at + 1);
  }
  out.push_back(data);
  while (out.size() < parts) out.push_back({});
  return out;
}

}  // namespace fuzz
