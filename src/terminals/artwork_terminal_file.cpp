#include "terminals/artwork_terminal_file.h"

#include <cstdio>
#include <string>

#include "ground/message.h"
#include "ground/number_format.h"
#include "ground/string_list.h"
#include "terminals/statement_text.h"
#include "terminals/terminal_generation.h"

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

/// Room for one statement line of the frame: a short indentation, a keyword and its few
/// arguments (the longest is an artwork_layer statement).
constexpr std::size_t frame_line_size = 128;

void put_line(std::FILE* stream, const char* line, const char* end) {
  std::fwrite(line, 1, static_cast<std::size_t>(end - line), stream);
}

/// Writes "<indent><keyword>(<argument>)".
void write_statement(std::FILE* stream, std::string_view indent, std::string_view keyword,
                     std::string_view argument = {}) {
  char line[frame_line_size];
  char* at = statement_text_open(line, indent, keyword);
  at = statement_text_append(at, argument);
  put_line(stream, line, statement_text_close(at));
}

/// Writes a brace line of the block under a statement of the indentation.
void write_brace(std::FILE* stream, std::string_view indent, char brace) {
  char line[frame_line_size];
  put_line(stream, line, statement_text_brace(line, indent, brace));
}

/// Writes artwork_layer("artwork_<number>",<physical index>).
void write_artwork_layer(std::FILE* stream, std::string_view indent, const artwork_layer& layer) {
  char name[8 + number_format_int_size];
  char* name_end = number_format_int(statement_text_append(name, "artwork_"), layer.number);
  char line[frame_line_size];
  char* at = statement_text_open(line, indent, "artwork_layer");
  at = statement_text_quoted(at, std::string_view(name, static_cast<std::size_t>(name_end - name)));
  *at++ = ',';
  at = number_format_int(at, layer.physical_index);
  put_line(stream, line, statement_text_close(at));
}

void write_artwork_layers(std::FILE* stream, const std::string& indent, const artwork_layer_list& layers) {
  write_statement(stream, indent, "artwork_layers");
  write_brace(stream, indent, '{');
  std::string inner = indent + "    ";
  for (const artwork_layer* layer = layers.head; layer != nullptr; layer = layer->next) {
    if (artwork_layer_qualifies(*layer)) write_artwork_layer(stream, inner, *layer);
  }
  write_brace(stream, indent, '}');
}

void write_terminals(design_file& output, const std::string& indent, neutral_design& design, int threads) {
  write_statement(output.stream, indent, "terminals");
  write_brace(output.stream, indent, '{');
  std::string inner = indent + "    ";
  write_all_terminals(output, design, inner, threads);
  write_brace(output.stream, indent, '}');
}

/// The artwork_database statement and its block, with the indentation of the enclosing level.
void write_body(design_file& output, const std::string& indent, int16_t units_code, const artwork_layer_list& layers,
                neutral_design& design, int threads) {
  std::FILE* stream = output.stream;
  write_statement(stream, indent, "artwork_database");
  write_brace(stream, indent, '{');
  std::string inner = indent + "    ";
  write_statement(stream, inner, "database_units", units_word(units_code));
  write_artwork_layers(stream, inner, layers);
  write_terminals(output, inner, design, threads);
  write_brace(stream, indent, '}');
}

}  // namespace

bool artwork_layer_qualifies(const artwork_layer& layer) {
  return string_list_find_n(layer.names.head, "SIGNAL_", 7) != nullptr ||
         string_list_find_n(layer.names.head, "POWER_", 6) != nullptr;
}

void write_artwork_terminal_file(design_file& output, std::string_view path, int16_t mode, int16_t units_code,
                                 const artwork_layer_list& layers, neutral_design& design, int threads) {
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
  write_body(output, "", units_code, layers, design, threads);
  // Output goes through a large buffer, so a full disk often shows only when the file is closed.
  if (!design_file_close(output)) {
    message_errorf("Error: Can not write file: %s [From File I/O]!", output.path.c_str());
  }
}
