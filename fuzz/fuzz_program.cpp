// Fuzzes the whole job on three files made from the input: the artwork order file, the tech file
// and the neutral file, separated by record separators (0x1e). Each input runs one conversion,
// the driver's own, which releases everything it took when it is released.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness_support.h"
#include "program/conversion.h"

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
  std::vector<std::string_view> parts = fuzz::split_parts({reinterpret_cast<const char*>(data), size}, '\x1e', 3);
  fuzz::write_file(order_path, parts[0]);
  fuzz::write_file(tech_path, parts[1]);
  fuzz::write_file(neutral_path, parts[2]);

  console_sink_begin();
  conversion* run = conversion_create(order_path, tech_path, neutral_path, output_path);
  conversion_resolve_names(*run);
  conversion_read(*run);
  conversion_write(*run);
  std::string console = console_sink_end();

  fuzz::check_console(console, {});
  std::string written = fuzz::read_file(output_path);
  fuzz::check_artwork_terminal_file(written);
  std::string writing_note = "#   Writing: " + output_path + " [From Write Artwork Terminal File]\n";
  if (console.find(writing_note) == std::string::npos) fuzz::fail("no writing note", console);
  if (count_lines_starting(written, "        terminal(") != expected_terminals(*run->design)) {
    fuzz::fail("terminals lost or added", written);
  }
  fuzz::check_artwork_layers(run->artwork_layers);
  fuzz::check_physical_layers(run->physical_layers);
  conversion_release(run);
  return 0;
}
