// Fuzzes the neutral file reader: the input is the neutral file, read from memory through the
// reader's own design file (a file layer), twice: whole, and for the terminals only, the latter
// (for three inputs of four) in stretches that begin near offsets drawn from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "harness_support.h"
#include "neutral/neutral_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "board.neutral";
  std::string_view content(reinterpret_cast<const char*>(data), size);
  file_layer& files = fuzz::memory_files();
  file_layer_put(files, path, content);

  neutral_design* design = create_neutral_design();
  // One record for every run, as its read-ahead block is costly to take anew under ASan; each
  // reading starts by initialising the record.
  static neutral_input input;
  input.file.layer = &files;
  console_sink_begin();
  read_neutral_file(input, path, open_read_text, *design);
  std::string console = console_sink_end();

  fuzz::check_console(console, {});
  fuzz::check_first_line(console, "#   Reading: " + path + " [From Read Neutral File]");
  fuzz::check_report_lines(console, content, true);
  fuzz::check_design(*design);
  switch (input.units_code) {
    case units_none:
    case units_inches:
    case units_cm:
    case units_mm:
    case units_mils:
    case units_tmils:
    case units_microns: break;
    default: fuzz::fail("units code out of its set", console);
  }
  // Read only for its terminals, the file gives the same reports and what the terminals need of
  // the design read whole, whatever stretches it is read in.
  uint64_t hash = fuzz::input_hash(content);
  if (size > 1 && hash % 4 != 0) {
    input.stretch_offsets = {1 + (hash >> 2) % (size - 1), 1 + (hash >> 33) % (size - 1)};
    if (input.stretch_offsets[0] > input.stretch_offsets[1]) std::swap(input.stretch_offsets[0], input.stretch_offsets[1]);
  }
  // One input in eight is read on two or three threads, which cut one another's stretches while
  // they read them, down to a few bytes.
  if (hash % 8 == 3) {
    input.threads = 2 + static_cast<int>((hash >> 40) % 2);
    input.split_least = 1 + (hash >> 44) % 256;
  }
  int16_t units_code = input.units_code;
  neutral_design* sources = create_neutral_design();
  input.keep = keep_terminals;
  console_sink_begin();
  read_neutral_file(input, path, open_read_text, *sources);
  std::string sources_console = console_sink_end();
  input.keep = keep_design;
  input.stretch_offsets.clear();
  input.threads = 1;
  input.split_least = neutral_split_least;
  if (sources_console != console) fuzz::fail("a reading for the terminals reports otherwise", sources_console);
  if (input.units_code != units_code) fuzz::fail("a reading for the terminals has other units", sources_console);
  fuzz::check_terminal_sources(*design, *sources);
  neutral_design_free(sources);
  neutral_design_free(design);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  return fuzz::mutate_input(fuzz::file_kind::neutral, data, size, max_size, seed);
}
