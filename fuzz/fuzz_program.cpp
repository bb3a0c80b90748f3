// Fuzzes the whole job on three files made from the input: the artwork order file, the tech file
// and the neutral file, separated by record separators (0x1e). Each input runs one conversion,
// the driver's own, on files in memory (a file layer handed to the conversion: the same readers
// and writer as the program's), which releases everything it took when it is released. A sample
// of the inputs runs again as the program runs (its driver on real files of the same names), which
// must give the same console, around its banner, and the same output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness_support.h"
#include "input/name_resolution.h"
#include "program/conversion.h"
#include "program/driver.h"

namespace {

// The terminals the design must give: one per pin of a placed component and per via whose pad
// exists and is of a known kind.
std::size_t expected_terminals(const neutral_design& design) {
  std::size_t count = 0;
  auto counts = [&](const std::string& pad_name) {
    const pad* found = find_pad(design, pad_name);
    return found != nullptr && found->pad_type != pad_unknown;
  };
  for (const comp* entry = design.comps.head; entry != nullptr; entry = entry->next) {
    if (!entry->placed) continue;
    for (const comp_pin* pin = entry->pins.head; pin != nullptr; pin = pin->next) count += counts(pin->pad_name);
  }
  for (const net* entry = design.nets.head; entry != nullptr; entry = entry->next) {
    for (const net_via* via = entry->vias.head; via != nullptr; via = via->next) count += counts(via->pad_name);
  }
  return count;
}

std::size_t count_lines_starting(std::string_view text, std::string_view head) {
  std::size_t count = 0;
  for (std::size_t at = text.find(head); at != std::string_view::npos; at = text.find(head, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

/// The console and the output of one conversion of the three files named in the parts' order:
/// views of the console sink's text (until its next catch) and of the output file's bytes.
struct job_result {
  std::string_view console;
  std::string_view output;
};

const std::string names[4] = {fuzz::scratch_path("job/order.rules"), fuzz::scratch_path("job/tech.rules"),
                              fuzz::scratch_path("job/board.neutral"), fuzz::scratch_path("job/board.terminals")};

/// Checks what every run gives: a console of well-formed lines, a writing note and an output of
/// the right shape.
void check_job(const job_result& result, const fuzz::console_rules& rules) {
  fuzz::check_console(result.console, rules);
  fuzz::check_artwork_terminal_file(result.output);
  std::string writing_note = "#   Writing: " + names[3] + " [From Write Artwork Terminal File]\n";
  if (result.console.find(writing_note) == std::string_view::npos) fuzz::fail("no writing note", result.console);
}

job_result run_in_memory(file_layer& files) {
  job_result result;
  console_sink_begin();
  conversion* run = conversion_create(names[0], names[1], names[2], names[3]);
  conversion_use_files(*run, files);
  conversion_resolve_names(*run);
  conversion_read(*run);
  conversion_write(*run);
  result.console = console_sink_end_view();
  const std::string* written = file_layer_find(files, names[3]);
  if (written == nullptr) fuzz::fail("no output", result.console);
  result.output = *written;
  check_job(result, {});
  if (count_lines_starting(result.output, "        terminal(") != expected_terminals(*run->design)) {
    fuzz::fail("terminals lost or added", result.output);
  }
  fuzz::check_artwork_layers(run->artwork_layers);
  fuzz::check_physical_layers(run->physical_layers);
  conversion_release(run);
  return result;
}

/// The whole program, its driver included, on the files written to disk; its output is kept in
/// `output`.
job_result run_on_disk(std::string& output) {
  job_result result;
  std::string words[5] = {"quorbel", names[0], names[1], names[2], names[3]};
  char* argv[6] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
  console_sink_begin();
  run_driver(5, argv);
  result.console = console_sink_end_view();
  output = fuzz::read_file(names[3]);
  result.output = output;
  if (::unlink(names[3].c_str()) != 0) fuzz::fail("no output on disk", result.console);
  check_job(result, {.echo_line = true});
  return result;
}

/// The output without its date line, which two runs a second apart write differently.
std::string without_date(std::string_view output) {
  std::string text(output);
  std::size_t at = text.find("\n//  Date Created: ");
  if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts = fuzz::put_job(input, names);
  file_layer& files = fuzz::memory_files();
  job_result in_memory = run_in_memory(files);

  // One input in 64 runs again as the program runs, on real files of the same names; what the
  // run in memory gave is kept for the comparison, as the second run's console takes the sink.
  if (!fuzz::sampled(input, 64)) return 0;
  std::string memory_console(in_memory.console);
  std::string memory_output(in_memory.output);
  ::mkdir(fuzz::scratch_path("job").c_str(), 0700);
  for (std::size_t i = 0; i < 3; ++i) fuzz::write_file(names[i], parts[i]);
  // Attribute files are read from disk alone: a rule file that is one names another file there.
  bool resolved = is_attribute_file(names[0]) || is_attribute_file(names[1]);
  std::string disk_output;
  job_result on_disk = run_on_disk(disk_output);
  for (std::size_t i = 0; i < 3; ++i) ::unlink(names[i].c_str());
  if (resolved) return 0;
  // The program's console has its banner and echo line around the conversion's.
  if (on_disk.console.find(memory_console) == std::string_view::npos) {
    fuzz::fail("the console differs between files in memory and on disk",
               std::string(on_disk.console) + "\n---\n" + memory_console);
  }
  if (without_date(on_disk.output) != without_date(memory_output)) {
    fuzz::fail("the output differs between files in memory and on disk", on_disk.output);
  }
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  return fuzz::mutate_job(data, size, max_size, seed);
}
