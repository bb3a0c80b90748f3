// What every fuzz harness shares: a private scratch folder for the files it hands the program,
// the console sink of the tests (support/console_sink.h), the checks of the invariants that hold whatever the input
// (console lines, line reports, the artwork terminal file's shape), and the release of what the
// readers built, so that millions of runs in one process do not pile up memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/file_layer.h"
#include "neutral/design.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"
#include "support/console_sink.h"

namespace fuzz {

/// The harness's own folder, made once per process under the system's temporary folder.
const std::string& scratch_dir();
/// A path in the scratch folder.
std::string scratch_path(std::string_view name);
/// Writes the bytes to the path, replacing the file.
void write_file(const std::string& path, std::string_view data);
/// The whole content of a file; empty if it cannot be read.
std::string read_file(const std::string& path);

/// The harness's file layer (input/file_layer.h): the files a run hands the readers and the
/// conversion, in memory.
file_layer& memory_files();
/// Puts the three inputs of a whole job (the input's parts between record separators, in the
/// order artwork order, tech, neutral) into the memory files under the first three names, and
/// takes an earlier output, named fourth, away; returns the three parts.
std::vector<std::string_view> put_job(std::string_view input, const std::string (&names)[4]);
/// A 64-bit FNV-1a hash of the input: the same input, the same number, on every run.
uint64_t input_hash(std::string_view input);
/// Whether the input is one of the sample, about one in `one_in`, that a harness also runs a
/// costlier way: chosen by the input's bytes, so that a finding reproduces from its input alone.
bool sampled(std::string_view input, uint32_t one_in);

/// The three files of a job.
enum class file_kind { order, tech, neutral };
/// libFuzzer's custom mutation of one file of the kind: lines and fields of its commands or
/// statements changed, or (one time in four) its bytes (harness_mutator.cpp). In a rule file,
/// the control characters and bytes above 127 of a line past its 32nd are then dropped, but in
/// one mutant of 16: a report for each, each citing the whole line, would make a huge console.
std::size_t mutate_input(file_kind kind, uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed);
/// The same for a whole job, the three files separated by record separators (0x1e): one of them
/// is changed (its rule files trimmed alike).
std::size_t mutate_job(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed);

/// Reports a broken invariant with the offending text on standard error and aborts, so that
/// libFuzzer keeps the input as a crash.
[[noreturn]] void fail(std::string_view what, std::string_view detail);

/// What a console may hold besides the prefixed lines.
struct console_rules {
  bool echo_line = false;  ///< one "quorbel: " line may stand among them (uncut)
  bool prompts = false;    ///< lines may begin with prompts, whose reply is not echoed
};

/// Every line ends with a line feed and carries its prefix; lines from the message writers are
/// at most 1281 characters; every error line is a line report, a caret line or "Error: ...!";
/// every line report is followed by its message, and a caret never stands past its line.
void check_console(std::string_view console, const console_rules& rules);

/// Every line report cites a line of the file by its number and shows that line as read (NUL
/// bytes dropped, trailing carriage returns removed; cut where the writer cuts). With `ordered`
/// the numbers never go down from one report to the next.
void check_report_lines(std::string_view console, std::string_view file, bool ordered);

/// The console begins with the line (a reader's note once its file has opened).
void check_first_line(std::string_view console, std::string_view line);

/// The artwork terminal file has its ten header lines, the statements and braces in their places
/// and one well-formed terminal or artwork_layer statement per line of its blocks.
void check_artwork_terminal_file(std::string_view text);

/// Whether the text is one or more decimal digits.
bool all_digits(std::string_view text);

/// Splits the data at the first `parts - 1` occurrences of the separator; missing parts are empty.
std::vector<std::string_view> split_parts(std::string_view data, char separator, std::size_t parts);

/// Checks the list links and counts of the design and that find_pad agrees with a walk of the
/// pads (first match from the head, ignoring case).
void check_design(const neutral_design& design);
/// Checks that a design read only for its terminals holds what the same file read whole gives the
/// terminals: a terminal pin for each pin of a placed component and a terminal via for each via,
/// in order and field for field, the same pads, and no components, nets or footprints.
void check_terminal_sources(const neutral_design& whole, const neutral_design& sources);
/// Checks the list links and counts of the layers and that the name lookups agree with walks.
void check_physical_layers(const physical_layer_list& list);
void check_artwork_layers(const artwork_layer_list& list);

}  // namespace fuzz
