// Fuzzes the tech file reader: the input is the tech file, read from memory through the reader's
// own design file (a file layer).
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "rules/physical_rule_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "tech.rules";
  file_layer& files = fuzz::memory_files();
  file_layer_put(files, path, {reinterpret_cast<const char*>(data), size});

  physical_layer_list layers;
  physical_layer_list_init(layers);
  console_sink_begin();
  // One reader for every run, as its read-ahead block is costly to take anew under ASan; each
  // reading starts by initialising the record.
  static physical_rule_reader reader;
  reader.file.layer = &files;
  read_physical_rule_file(reader, path, open_read_text, layers);
  std::string_view console = console_sink_end_view();

  fuzz::check_console(console, {});
  fuzz::check_report_lines(console, {reinterpret_cast<const char*>(data), size}, false);
  fuzz::check_first_line(console, "#   Reading: " + path + " [From Read Physical Rule File]");
  fuzz::check_physical_layers(layers);
  physical_layer_list_free(layers);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  return fuzz::mutate_input(fuzz::file_kind::tech, data, size, max_size, seed);
}
