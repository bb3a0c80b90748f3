// Fuzzes the whole job on three files made from the input: the artwork order file, the tech file
// and the neutral file, separated by record separators (0x1e). The steps run in the driver's
// order on records this harness owns, so that everything can be released after each run (the
// driver keeps its records to the end of the process, which millions of runs cannot afford).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness_support.h"
#include "input/name_resolution.h"
#include "neutral/neutral_reader.h"
#include "rules/layer_cross_reference.h"
#include "rules/artwork_order_file.h"
#include "rules/physical_rule_file.h"
#include "terminals/artwork_terminal_file.h"
#include "terminals/terminal_generation.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string order_path = fuzz::scratch_path("order.rules");
  static const std::string tech_path = fuzz::scratch_path("tech.rules");
  static const std::string neutral_path = fuzz::scratch_path("board.neutral");
  static const std::string output_path = fuzz::scratch_path("board.terminals");
  std::vector<std::string_view> parts =
      fuzz::split_parts({reinterpret_cast<const char*>(data), size}, '\x1e', 3);
  fuzz::write_file(order_path, parts[0]);
  fuzz::write_file(tech_path, parts[1]);
  fuzz::write_file(neutral_path, parts[2]);

  artwork_layer_list artwork_layers;
  physical_layer_list physical_layers;
  artwork_layer_list_init(artwork_layers);
  physical_layer_list_init(physical_layers);
  neutral_design* design = create_neutral_design();
  std::string order_name = order_path;
  std::string tech_name = tech_path;
  // Records kept from run to run: their read-ahead and write blocks are costly to take anew
  // under ASan, and every reading or writing starts by initialising its record.
  static artwork_order_reader artwork_reader;
  static physical_rule_reader physical_reader;
  static neutral_input neutral;
  static design_file output;

  fuzz::console_capture_begin();
  resolve_version_name(order_name);
  resolve_version_name(tech_name);
  read_artwork_order_file(artwork_reader, order_name, open_read_text, artwork_layers);
  read_physical_rule_file(physical_reader, tech_name, open_read_text, physical_layers);
  read_neutral_file(neutral, neutral_path, open_read_text, *design);
  assign_physical_layers(artwork_layers.head, physical_layers.head);
  resolve_pad_layers(*design, physical_layers);
  compute_pad_extents(*design, physical_layers);
  write_artwork_terminal_file(output, output_path, open_write_replace, neutral.units_code, artwork_layers,
                              *design);
  std::string console = fuzz::console_capture_end();

  fuzz::check_console(console, {});
  std::string written = fuzz::read_file(output_path);
  fuzz::check_artwork_terminal_file(written);
  std::string writing_note = "#   Writing: " + output_path + " [From Write Artwork Terminal File]\n";
  if (console.find(writing_note) == std::string::npos) fuzz::fail("no writing note", console);
  if (count_lines_starting(written, "        terminal(") != expected_terminals(*design)) {
    fuzz::fail("terminals lost or added", written);
  }
  fuzz::check_artwork_layers(artwork_layers);
  fuzz::check_physical_layers(physical_layers);
  fuzz::free_design(design);
  fuzz::free_artwork_layers(artwork_layers);
  fuzz::free_physical_layers(physical_layers);
  return 0;
}
