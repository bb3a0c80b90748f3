// The structure-aware mutator of the harnesses that read whole files: it changes a valid file
// line by line and field by field (a command or statement added from the grammar, a line
// copied, dropped or moved, a field swapped for a keyword, a name the file already uses, an
// awkward number or its own bytes mutated), and leaves one change in four to libFuzzer's own
// byte mutations, which use the dictionary. Most mutants stay files whose lines mean something,
// so that the runs reach placement, terminal generation and the writers, not only the readers'
// fault reports.
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "harness_support.h"

// libFuzzer's own mutation of the bytes, with its dictionary.
extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t max_size);

namespace fuzz {

namespace {

using random_source = std::minstd_rand;

template <std::size_t N>
std::string_view pick(random_source& random, const std::array<std::string_view, N>& words) {
  return words[random() % N];
}

// Names that the files share, so that a command added refers to what others define.
constexpr std::array<std::string_view, 8> layer_names = {"TOP", "BOTTOM", "GND", "INNER1", "INNER2", "VCC", "top", "X"};
constexpr std::array<std::string_view, 6> pad_names = {"P60", "V24", "S50X20", "B30", "VSEG", "VBUR"};
constexpr std::array<std::string_view, 4> geom_names = {"DIP4", "SOT3", "R0603", "CON2"};
constexpr std::array<std::string_view, 5> part_names = {"U1", "Q1", "R1", "J1", "TP1"};
constexpr std::array<std::string_view, 4> net_names = {"GND", "VCC", "N1", "\"A B\""};
constexpr std::array<std::string_view, 7> units = {"INCHES", "CM", "MM", "MILS", "TMILS", "MICRONS", "mils"};
constexpr std::array<std::string_view, 5> pad_kinds = {"THRU", "SURF", "BLIND", "SEG", "BUR"};
constexpr std::array<std::string_view, 3> pin_kinds = {"Thru", "Surf", "Blind"};
constexpr std::array<std::string_view, 24> numbers = {
    "0",    "1",    "2",   "-1",   "6",    "90",   "180",   "270", "45",         "360",         "-90",  "0.5",
    "12.5", "1000", "1e9", "-1e9", "1e38", "1e39", "1e309", "-0",  "2147483647", "-2147483648", "1e-9", "3.4028235e38"};

std::string number(random_source& random) {
  if (random() % 3 == 0) return std::to_string(static_cast<int>(random() % 4001) - 2000);
  return std::string(pick(random, numbers));
}

// A neutral file command, its fields drawn from the shared names and awkward numbers.
std::string neutral_command(random_source& random) {
  auto n = [&] { return number(random); };
  auto layer = [&] { return std::string(pick(random, layer_names)); };
  auto pad = [&] { return std::string(pick(random, pad_names)); };
  auto part = [&] { return std::string(pick(random, part_names)); };
  switch (random() % 12) {
    case 0: return "B_UNITS " + std::string(pick(random, units));
    case 1:
      return "PAD " + std::string(random() % 2 ? "PIN " : "VIA ") + pad() + " " + std::string(pick(random, pad_kinds)) +
             " " + (random() % 2 ? "none" : n()) + " " + layer() + " " + layer();
    case 2: return "P_SHAPE " + pad() + " " + layer() + " CIRCLE " + n();
    case 3:
      return "P_SHAPE " + pad() + " " + layer() + " RECTANGLE " + n() + " " + n() +
             (random() % 2 ? " X " + n() + " " + n() : "");
    case 4: return "GEOM " + std::string(pick(random, geom_names));
    case 5: return "G_PIN " + n() + " " + n() + " " + n() + " " + pad() + " " + std::string(pick(random, pin_kinds));
    case 6:
      return "COMP " + part() + " " + std::string(pick(random, geom_names)) + " V K" +
             (random() % 4 ? " " + n() + " " + n() + " " + n() + " " + (random() % 2 ? "0" : "1") : "");
    case 7:
    case 8:
      return "C_PIN " + n() + " " + n() + " " + n() + " -1 " + (random() % 2 ? "1" : "2") + " " + n() + " " + pad() +
             " " + n();
    case 9: return "NET " + std::string(pick(random, net_names));
    case 10: return "N_PIN " + part() + "-1 " + n() + " " + n() + " " + part() + " 1";
    default: return "N_VIA " + n() + " " + n() + " " + pad() + " " + n() + " " + n();
  }
}

// A rule statement of the tech file or the artwork order file.
std::string rule_statement(random_source& random, bool tech) {
  auto layer = [&] { return std::string(pick(random, layer_names)); };
  if (tech) {
    std::string statement = "$$define_physical_layer( " + std::to_string(random() % 9) + ", " + layer() + ", " +
                            (random() % 2 ? "SIGNAL_" : "POWER_") + layer();
    for (unsigned extra = random() % 3; extra > 0; --extra) statement += ", " + layer();
    return statement + " );";
  }
  constexpr std::array<std::string_view, 5> owners = {"create_board", "create_stackup", "create_component",
                                                      "create_via", "create_panel"};
  if (random() % 4 == 0)
    return "$$" + std::string(pick(random, owners)) + "( \"O" + std::to_string(random() % 3) + "\" );";
  char number_text[3];
  std::snprintf(number_text, sizeof number_text, "%02u", static_cast<unsigned>(random() % 12));
  std::string names = (random() % 2 ? "SIGNAL_" : "POWER_") + layer();
  if (random() % 2) names += ", " + layer();
  if (random() % 4 == 0) names += " [NEGATIVE]";
  return "$$attribute( ARTWORK_" + std::string(number_text) + "_LAYER_DEFINITION, \"" + names + "\", " +
         (random() % 2 ? "@mark" : "@nomark") + ", " + (random() % 2 ? "@scale" : "@noscale") + ", O" +
         std::to_string(random() % 3) + " );";
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The fields of a line: runs of characters between separators, as [start, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> fields_of(std::string_view line, std::string_view separators) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t start = line.find_first_not_of(separators, at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(separators, start);
    if (end == std::string_view::npos) end = line.size();
    fields.emplace_back(start, end);
    at = end;
  }
  return fields;
}

// Replaces one field of a line: by a number, a name, the same field of another line, or its own
// bytes mutated.
void mutate_field(random_source& random, std::vector<std::string>& lines, std::string& line,
                  std::string_view separators) {
  auto fields = fields_of(line, separators);
  if (fields.empty()) return;
  auto [start, end] = fields[random() % fields.size()];
  std::string replacement;
  switch (random() % 5) {
    case 0: replacement = number(random); break;
    case 1: replacement = pick(random, layer_names); break;
    case 2: replacement = pick(random, pad_names); break;
    case 3: {
      const std::string& other = lines[random() % lines.size()];
      auto others = fields_of(other, separators);
      if (!others.empty()) {
        auto [from, to] = others[random() % others.size()];
        replacement = other.substr(from, to - from);
      }
      break;
    }
    default: {
      replacement = line.substr(start, end - start);
      std::size_t length = replacement.size();
      replacement.resize(length + 16);
      replacement.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(replacement.data()), length, replacement.size()));
    }
  }
  line.replace(start, end - start, replacement);
}

// One change of a file's lines; `made` makes a new valid line of the file's kind.
template <class Maker>
std::string mutate_lines(random_source& random, std::string_view text, std::string_view separators, Maker&& made) {
  std::vector<std::string> lines = split_lines(text);
  bool ends_with_feed = !text.empty() && text.back() == '\n';
  std::size_t count = lines.size();
  auto any = [&] { return random() % count; };
  unsigned changes = 1 + random() % 3;
  for (unsigned change = 0; change < changes; ++change) {
    count = lines.size();
    unsigned choice = count == 0 ? 0 : random() % 8;
    switch (choice) {
      case 0:
      case 1: lines.insert(lines.begin() + static_cast<long>(count == 0 ? 0 : any()), made()); break;
      case 2: lines.insert(lines.begin() + static_cast<long>(any()), lines[any()]); break;
      case 3: lines.erase(lines.begin() + static_cast<long>(any())); break;
      case 4: std::swap(lines[any()], lines[any()]); break;
      default: mutate_field(random, lines, lines[any()], separators);
    }
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || ends_with_feed) out += '\n';
  }
  return out;
}

std::string mutate_file(random_source& random, file_kind kind, std::string_view text) {
  switch (kind) {
    case file_kind::neutral: return mutate_lines(random, text, " \t", [&] { return neutral_command(random); });
    case file_kind::tech: return mutate_lines(random, text, " \t,();", [&] { return rule_statement(random, true); });
    default: return mutate_lines(random, text, " \t,();\"", [&] { return rule_statement(random, false); });
  }
}

std::size_t put_back(const std::string& text, uint8_t* data, std::size_t size, std::size_t max_size) {
  if (text.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

// One change of a whole job: one of its three files is changed (or, one time in four, its bytes).
std::size_t mutate_job_once(random_source& random, uint8_t* data, std::size_t size, std::size_t max_size) {
  if (random() % 4 == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<std::string_view> parts = split_parts({reinterpret_cast<const char*>(data), size}, '\x1e', 3);
  // The neutral file holds most of the job: it is changed as often as both rule files.
  unsigned which = random() % 4;
  std::size_t part = which < 2 ? 2 : which - 2;
  const file_kind kinds[3] = {file_kind::order, file_kind::tech, file_kind::neutral};
  std::string changed = mutate_file(random, kinds[part], parts[part]);
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) out += '\x1e';
    out += i == part ? std::string_view(changed) : parts[i];
  }
  return put_back(out, data, size, max_size);
}

// A rule file's reader reports each character it does not know with the whole line it stands in
// and a caret under it: a long line of such characters, which byte mutations pile up generation
// after generation, makes a console that grows with the square of its length (a line of 1,281
// makes 3 MB) and a run a hundred times as long as others, to reach nothing that a few such
// characters do not. Past this many in one line, the odd characters (control characters and
// bytes above 127) of a mutant's rule file are dropped, except one mutant in 16.
constexpr std::size_t odd_characters_per_line = 32;

// The record separator between a job's files is none: it ends the file, and the count, as a line feed does.
bool odd_character(uint8_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1e) || c >= 0x7f; }

// Drops the odd characters of each line past the first `odd_characters_per_line`, from `begin` up
// to `end` of the data; returns the new end.
std::size_t trim_odd_characters(uint8_t* data, std::size_t begin, std::size_t end) {
  std::size_t out = begin;
  std::size_t in_line = 0;
  for (std::size_t at = begin; at < end; ++at) {
    uint8_t c = data[at];
    if (c == '\n' || c == 0x1e) in_line = 0;
    if (odd_character(c) && ++in_line > odd_characters_per_line) continue;
    data[out++] = c;
  }
  return out;
}

// Trims the rule files of a mutant (one in 16 is left whole); a job's neutral part is left alone.
std::size_t tame_rule_files(random_source& random, bool job, uint8_t* data, std::size_t size) {
  if (random() % 16 == 0) return size;
  if (!job) return trim_odd_characters(data, 0, size);
  // The first two parts, up to the second record separator, are the rule files.
  std::size_t end = 0;
  for (int separators = 0; end < size && separators < 2; ++end) separators += data[end] == 0x1e;
  std::size_t trimmed = trim_odd_characters(data, 0, end);
  std::memmove(data + trimmed, data + end, size - end);
  return trimmed + (size - end);
}

}  // namespace

std::size_t mutate_input(file_kind kind, uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  random_source random(seed);
  std::size_t mutated =
      random() % 4 == 0
          ? LLVMFuzzerMutate(data, size, max_size)
          : put_back(mutate_file(random, kind, {reinterpret_cast<const char*>(data), size}), data, size, max_size);
  return kind == file_kind::neutral ? mutated : tame_rule_files(random, false, data, mutated);
}

std::size_t mutate_job(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  random_source random(seed);
  return tame_rule_files(random, true, data, mutate_job_once(random, data, size, max_size));
}

}  // namespace fuzz
