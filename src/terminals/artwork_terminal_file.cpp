#include "terminals/artwork_terminal_file.h"

#include <cstdio>
#include <string>

#include "ground/message.h"
#include "terminals/terminal_generation.h"
#include "ground/string_list.h"

namespace {

/// The ten comment lines above the body; the date goes into line 9.
constexpr const char* header_lines[] = {
    "//  Hexavane Release 4.x Artwork Terminal Data\n",
    "//\n",
    "//  Developed by:\n",
    "//\n",
    "//    The quorbel developers\n",
    "//    See README.md for building, running and testing\n",
    "//    Released under the MIT License; see the file LICENSE\n",
    "//\n",
};

/// The argument of the database_units statement for a units code; empty when the code names none.
const char* units_word(int16_t units_code) {
  switch (units_code) {
    case 1: return "@inches";
    case 2: return "@cm";
    case 3: return "@mm";
    case 4: return "@mils";
    case 5: return "@tmils";
    case 7: return "@microns";
    default: return "";
  }
}

void write_header(std::FILE* stream) {
  for (const char* line : header_lines) std::fputs(line, stream);
  char stamp[84];
  date_stamp(stamp, sizeof stamp);
  std::fprintf(stream, "//  Date Created: %s\n", stamp);
  std::fputs("//\n", stream);
}

void write_artwork_layers(std::FILE* stream, const std::string& indent,
                          const artwork_layer_list& layers) {
  std::fprintf(stream, "%sartwork_layers()\n", indent.c_str());
  std::fprintf(stream, "%s  {\n", indent.c_str());
  std::string inner = indent + "    ";
  for (const artwork_layer* layer = layers.head; layer != nullptr; layer = layer->next) {
    if (!artwork_layer_qualifies(*layer)) continue;
    char name[32];
    std::snprintf(name, sizeof name, "artwork_%d", layer->number);
    std::fprintf(stream, "%sartwork_layer(\"%s\",%d)\n", inner.c_str(), name,
                 layer->physical_index);
  }
  std::fprintf(stream, "%s  }\n", indent.c_str());
}

void write_terminals(design_file& output, const std::string& indent, neutral_design& design) {
  std::fprintf(output.stream, "%sterminals()\n", indent.c_str());
  std::fprintf(output.stream, "%s  {\n", indent.c_str());
  std::string inner = indent + "    ";
  write_pin_terminals(output, design, inner);
  write_via_terminals(output, design, inner);
  std::fprintf(output.stream, "%s  }\n", indent.c_str());
}

/// The artwork_database statement and its block, with the indentation of the enclosing level.
void write_body(design_file& output, const std::string& indent, int16_t units_code,
                const artwork_layer_list& layers, neutral_design& design) {
  std::FILE* stream = output.stream;
  std::fprintf(stream, "%sartwork_database()\n", indent.c_str());
  std::fprintf(stream, "%s  {\n", indent.c_str());
  std::string inner = indent + "    ";
  std::fprintf(stream, "%sdatabase_units(%s)\n", inner.c_str(), units_word(units_code));
  write_artwork_layers(stream, inner, layers);
  write_terminals(output, inner, design);
  std::fprintf(stream, "%s  }\n", indent.c_str());
}

}  // namespace

bool artwork_layer_qualifies(const artwork_layer& layer) {
  return string_list_find_n(layer.names.head, "SIGNAL_", 7) != nullptr ||
         string_list_find_n(layer.names.head, "POWER_", 6) != nullptr;
}

void write_artwork_terminal_file(design_file& output, std::string_view path, int16_t mode,
                                 int16_t units_code, const artwork_layer_list& layers,
                                 neutral_design& design) {
  design_file_init(output);
  design_file_set_path(output, path);
  design_file_set_mode(output, mode);
  design_file_open(output);
  if (output.stream == nullptr) {
    // The open has been reported; nothing is written.
    design_file_close(output);
    return;
  }
  message_notef("Writing: %s [From Write Artwork Terminal File]", output.path.c_str());
  write_header(output.stream);
  write_body(output, "", units_code, layers, design);
  // Output goes through a large buffer, so a full disk often shows only when the file is closed.
  if (!design_file_close(output)) {
    message_errorf("Error: Can not write file: %s [From File I/O]!", output.path.c_str());
  }
}
