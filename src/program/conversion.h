// One conversion: everything that turning one board's three input files into its artwork
// terminal file needs, owned in one place. The driver creates it, runs the steps on it and
// releases it, which frees everything; a second conversion in the same process starts from
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "input/design_file.h"
#include "neutral/design.h"
#include "neutral/neutral_reader.h"
#include "rules/artwork_layer.h"
#include "rules/artwork_order_file.h"
#include "rules/physical_layer.h"
#include "rules/physical_rule_file.h"

struct conversion {
  std::string artwork_order_name;     ///< the artwork order file, resolved against attribute files
  std::string tech_name;              ///< the tech file, resolved against attribute files
  std::string neutral_name;           ///< the neutral file
  std::string output_name;            ///< the artwork terminal file
  std::string artwork_order_operand;  ///< the artwork order name as given, before resolution
  std::string tech_operand;           ///< the tech name as given, before resolution
  artwork_order_reader artwork_reader;
  physical_rule_reader physical_reader;
  neutral_input neutral;
  artwork_layer_list artwork_layers;
  physical_layer_list physical_layers;
  neutral_design* design = nullptr;
  int16_t units_code = 0;  ///< the neutral file's database units code
  design_file output;      ///< the artwork terminal file, with its write buffer
  /// The conversion whose reading of the rule files this one shares, or none: then the layer
  /// lists are that conversion's, which frees them.
  const conversion* rules = nullptr;
  int threads = 1;         ///< threads that read the neutral file (conversion_read) and compute the
                           ///< terminals conversion_write writes
};

/// A new conversion of the four named files: empty layer lists, an empty design.
conversion* conversion_create(const std::string& artwork_order_name, const std::string& tech_name,
                              const std::string& neutral_name, const std::string& output_name);
/// A new conversion of another neutral file and output under the rule files that `rules` has
/// read (conversion_read): it reads only its neutral file and shares the layer lists of `rules`,
/// which must outlive it. An artwork order or tech file that `rules` could not open or read
/// counts as one for this conversion too, and its output may name neither.
conversion* conversion_create_sharing_rules(const conversion& rules, const std::string& neutral_name,
                                            const std::string& output_name);
/// Hands the conversion a file layer: its three inputs are then read from the layer and its
/// output written into it, through the same readers and writers as files on disk. The layer
/// must outlive the conversion.
void conversion_use_files(conversion& run, file_layer& files);
/// Resolves the two rule-file names against attribute files.
void conversion_resolve_names(conversion& run);
/// Reads the three inputs (reporting every fault and going on), ties the artwork layers to
/// physical layers and prepares the pads, ready for terminal generation. A conversion sharing
/// another's rule files reads only its neutral file.
void conversion_read(conversion& run);
/// True if each of the three input files could be opened.
bool conversion_opened_all(const conversion& run);
/// True if an input could not be read to its end: an output would hold only part of the board.
bool conversion_input_failed(const conversion& run);
/// True, with the error reported in the name of the writer, if the output names a file that is
/// read as an input (itself, through a link, or a hard link of it; in a file layer, the same
/// path): writing it would destroy that input.
bool conversion_output_is_an_input(const conversion& run, const char* writer);
/// Writes the artwork terminal file, unless an input failed to read or the output names one of
/// the inputs (reported): then every file stays as it was.
void conversion_write(conversion& run);
/// Releases the conversion and everything it holds.
void conversion_release(conversion* run);
/// Gives back the design that was read, keeping the names of the files and the layer lists: for
/// a conversion whose board was taken in another form.
void conversion_drop_design(conversion& run);
