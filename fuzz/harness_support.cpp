#include "harness_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ground/text.h"

namespace fuzz {

namespace {

constexpr std::size_t console_line_limit = 1281;

// Removes the prompts that stand at the start of a console line: a reply read from a file is
// not echoed, so whatever is printed next goes on behind the prompt.
std::string_view strip_prompts(std::string_view line, bool& stripped) {
  stripped = false;
  while (line.starts_with("#   Enter ")) {
    std::size_t open = line.find(" operand <");
    if (open == std::string_view::npos) break;
    std::size_t close = line.find(">: ", open);
    if (close == std::string_view::npos) break;
    line.remove_prefix(close + 3);
    stripped = true;
  }
  return line;
}

bool is_line_report(std::string_view line) {
  if (!line.starts_with("# ! (")) return false;
  std::size_t close = line.find(") ", 5);
  return close != std::string_view::npos && close >= 11 && all_digits(line.substr(5, close - 5));
}

// The column a caret line stands for when the writer cut its caret off: blanks to the end of
// the longest line.
constexpr std::size_t caret_cut = std::string_view::npos - 1;

// True if the text holds blanks alone. Caret lines are long runs of blanks, which a compare
// against blanks passes over faster than a look at each character.
bool all_blanks(std::string_view text) {
  static const std::string blanks(console_line_limit, ' ');
  while (!text.empty()) {
    std::size_t part = std::min(text.size(), blanks.size());
    if (std::memcmp(text.data(), blanks.data(), part) != 0) return false;
    text.remove_prefix(part);
  }
  return true;
}

// The caret column of a caret line, caret_cut for a caret line cut before its caret (the caret
// line is cut as its line is), or npos if the line is none.
std::size_t caret_column(std::string_view line) {
  if (line.starts_with("# ! ") && line.size() == console_line_limit && all_blanks(line.substr(4))) {
    return caret_cut;
  }
  if (!line.starts_with("# ! ") || line.size() < 4 + 9 + 1 || line.back() != '^') {
    return std::string_view::npos;
  }
  std::string_view blanks = line.substr(4, line.size() - 5);
  if (!all_blanks(blanks)) return std::string_view::npos;
  return blanks.size() < 9 ? std::string_view::npos : blanks.size() - 9;
}

void check_error_line(std::string_view line) {
  if (line.size() >= console_line_limit) return;  // cut by the writer or the message buffer
  std::string_view text = line.substr(4);
  if (!text.starts_with("Error: ") || text.back() != '!') fail("error line out of form", line);
}

// The lines of a text, as views into it: each ends before its line feed; a last line without
// one counts too. Every run checks whole consoles and files line by line: a copy of each line
// would cost more than the checks. The vector is the caller's, kept from run to run: a console of
// many thousand lines would otherwise take fresh pages for its lines on every run.
void line_views(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
    std::size_t end =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) : text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// A line of a file as a line report shows it: without its bytes 0 and its carriage returns at
// the end, each control character as "?".
std::string shown_file_line(std::string_view raw) {
  std::string line(raw);
  if (std::memchr(raw.data(), '\0', raw.size()) != nullptr) std::erase(line, '\0');
  while (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line) {
    if (char_is_control(c)) c = '?';
  }
  return line;
}

// A line report is followed by its caret line (neutral fields) or directly by its message.
void check_report_sequence(const std::vector<std::string_view>& lines, std::size_t index) {
  std::string_view report = lines[index];
  std::size_t next = index + 1;
  if (next < lines.size()) {
    std::size_t column = caret_column(lines[next]);
    if (column != std::string_view::npos) {
      std::size_t text_length = report.size() - (report.find(") ") + 2);
      if (column == caret_cut ? report.size() < console_line_limit
                              : report.size() < console_line_limit && column > text_length) {
        fail("caret stands past the end of its line", std::string(report) + "\n" + std::string(lines[next]));
      }
      ++next;
    }
  }
  if (next >= lines.size() || !lines[next].starts_with("# ! Error: ")) {
    fail("line report without its message", report);
  }
}

// Removes the scratch folder and its files when the process ends normally.
void remove_scratch() {
  const std::string& dir = scratch_dir();
  if (DIR* folder = ::opendir(dir.c_str())) {
    while (const dirent* entry = ::readdir(folder)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((dir + "/" + name).c_str());
    }
    ::closedir(folder);
  }
  ::rmdir(dir.c_str());
}

}  // namespace

const std::string& scratch_dir() {
  // Never destroyed: the handler that removes the folder at exit still needs its name.
  static const std::string& dir = *new std::string([] {
    // A memory-backed folder where there is one: every run writes and truncates files, which
    // on a disk costs waits that dwarf the run itself.
    const char* base = std::getenv("TMPDIR");
    struct stat info {};
    if (base == nullptr || *base == '\0') base = ::stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quorbel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }());
  static const bool removal_registered = std::atexit(remove_scratch) == 0;
  (void)removal_registered;
  return dir;
}

std::string scratch_path(std::string_view name) { return scratch_dir() + "/" + std::string(name); }

void write_file(const std::string& path, std::string_view data) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data.data(), 1, data.size(), file) != data.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

std::string read_file(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

file_layer& memory_files() {
  static file_layer& files = *new file_layer;
  return files;
}

std::vector<std::string_view> put_job(std::string_view input, const std::string (&names)[4]) {
  std::vector<std::string_view> parts = split_parts(input, '\x1e', 3);
  file_layer& files = memory_files();
  for (std::size_t i = 0; i < 3; ++i) file_layer_put(files, names[i], parts[i]);
  file_layer_remove(files, names[3]);
  return parts;
}

uint64_t input_hash(std::string_view input) {
  uint64_t hash = 1469598103934665603ull;
  for (char c : input) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

bool sampled(std::string_view input, uint32_t one_in) { return input_hash(input) % one_in == 0; }

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\n*** invariant broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size() > 4000 ? 4000 : detail.size()), detail.data());
  std::abort();
}

void check_console(std::string_view console, const console_rules& rules) {
  static std::vector<std::string_view>& lines = *new std::vector<std::string_view>;
  line_views(console, lines);
  if (!console.empty() && console.back() != '\n') {
    // Only a prompt whose reply was read may stand last without its line feed.
    bool prompted = false;
    if (!rules.prompts || !strip_prompts(lines.back(), prompted).empty() || !prompted) {
      fail("console does not end with a line feed", console);
    }
  }
  bool echo_seen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool prompted = false;
    std::string_view line = rules.prompts ? strip_prompts(lines[i], prompted) : lines[i];
    if (line.empty() && prompted) continue;  // the line feed after a prompt that got no reply
    if (rules.echo_line && !echo_seen && line.starts_with("quorbel: ")) {
      echo_seen = true;
      continue;
    }
    if (!line.starts_with("#   ") && !line.starts_with("# ! ")) fail("console line without prefix", line);
    // The shell's conversion errors are formatted in the message buffer, which cuts them at 1281
    // characters, and printed whole behind their prefix rather than through a writer.
    bool printed_whole = line.starts_with("# ! Error: Operand value") || line.starts_with("# ! Error: Argument value");
    if (line.size() > console_line_limit + (printed_whole ? 4 : 0)) {
      fail("console line longer than 1281 characters", line);
    }
    if (!line.starts_with("# ! ")) continue;
    if (is_line_report(line)) {
      lines[i] = line;
      check_report_sequence(lines, i);
    } else if (caret_column(line) != std::string_view::npos) {
      if (i == 0 || !is_line_report(lines[i - 1])) fail("caret line without its line", line);
    } else {
      check_error_line(line);
    }
  }
}

void check_report_lines(std::string_view console, std::string_view file, bool ordered) {
  // A byte-order mark at the very start of the file is passed over by the reader.
  if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
  // Only the lines a report cites are made as the console shows them.
  static std::vector<std::string_view>& file_lines = *new std::vector<std::string_view>;
  static std::vector<std::string_view>& console_lines = *new std::vector<std::string_view>;
  line_views(file, file_lines);
  line_views(console, console_lines);
  unsigned long previous = 0;
  // A line with many faults is cited once per fault, one report after the other: it is made as
  // the console shows it once for them all.
  unsigned long made_number = 0;
  std::string actual;
  for (std::string_view line : console_lines) {
    if (!is_line_report(line)) continue;
    std::size_t close = line.find(") ");
    unsigned long number = 0;
    std::from_chars(line.data() + 5, line.data() + close, number);
    if (number == 0 || number > file_lines.size()) fail("report cites a line the file does not have", line);
    if (ordered && number < previous) fail("reports go back in the file", line);
    previous = number;
    std::string_view shown = line.substr(close + 2);
    if (number != made_number) {
      actual = shown_file_line(file_lines[number - 1]);
      made_number = number;
    }
    bool cut = line.size() == console_line_limit;
    if (cut ? std::string_view(actual).substr(0, shown.size()) != shown : actual != shown) {
      fail("report shows another text than its line", std::string(line) + "\nline: " + std::string(actual));
    }
  }
}

void check_first_line(std::string_view console, std::string_view line) {
  if (!console.starts_with(line) || console.size() == line.size() || console[line.size()] != '\n') {
    fail("the console does not begin with its first line",
         std::string(line) + "\n---\n" + std::string(console.substr(0, 2000)));
  }
}

}  // namespace fuzz
