// Fuzzes the neutral file reader: the input is the neutral file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "neutral/neutral_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch_path("board.neutral");
  std::string_view content(reinterpret_cast<const char*>(data), size);
  fuzz::write_file(path, content);

  neutral_design* design = create_neutral_design();
  // One record for every run, as its read-ahead block is costly to take anew under ASan; each
  // reading starts by initialising the record.
  static neutral_input input;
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
  // the design read whole.
  neutral_design* sources = create_neutral_design();
  input.keep = keep_terminals;
  console_sink_begin();
  read_neutral_file(input, path, open_read_text, *sources);
  std::string sources_console = console_sink_end();
  input.keep = keep_design;
  if (sources_console != console) fuzz::fail("a reading for the terminals reports otherwise", sources_console);
  fuzz::check_terminal_sources(*design, *sources);
  neutral_design_free(sources);
  neutral_design_free(design);
  return 0;
}
