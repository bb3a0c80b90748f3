// Fuzzes the artwork order file reader: the input is the artwork order file, read from memory
// through the reader's own design file (a file layer).
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "rules/artwork_order_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "order.rules";
  file_layer& files = fuzz::memory_files();
  file_layer_put(files, path, {reinterpret_cast<const char*>(data), size});

  artwork_layer_list layers;
  artwork_layer_list_init(layers);
  console_sink_begin();
  // One reader for every run, as its read-ahead block is costly to take anew under ASan; each
  // reading starts by initialising the record.
  static artwork_order_reader reader;
  reader.file.layer = &files;
  read_artwork_order_file(reader, path, open_read_text, layers);
  std::string_view console = console_sink_end_view();

  fuzz::check_console(console, {});
  fuzz::check_report_lines(console, {reinterpret_cast<const char*>(data), size}, false);
  fuzz::check_first_line(console, "#   Reading: " + path + " [From Read Artwork Order File]");
  fuzz::check_artwork_layers(layers);
  for (const artwork_layer* layer = layers.head; layer != nullptr; layer = layer->next) {
    // The number comes from two characters: it can be no more than two digits with a sign.
    if (layer->number < -9 || layer->number > 99) fuzz::fail("artwork layer number out of reach", console);
    if (layer->physical_index != -1) fuzz::fail("artwork layer tied before the cross-reference", console);
  }
  artwork_layer_list_free(layers);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  return fuzz::mutate_input(fuzz::file_kind::order, data, size, max_size, seed);
}
