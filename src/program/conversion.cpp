/*
 * Carries one conversion through its steps: create it, or create it sharing another conversion's
 * rule-file reading; optionally give it a file layer; resolve names; read; write; release. A
 * conversion with `rules` set never reads the rule files itself and borrows that conversion's
 * layer lists. So its input-status checks look at the rule readers through `rules`, and releasing
 * it leaves the lists alone.
 */
#include "program/conversion.h"

#include "ground/message.h"
#include "ground/output_file.h"
#include "input/name_resolution.h"
#include "rules/layer_cross_reference.h"
#include "terminals/artwork_terminal_file.h"
#include "terminals/terminal_generation.h"

namespace {

/// True if the status of one of the three input files has the bit.
bool conversion_an_input_has(const conversion& run, uint32_t status_bit) {
  // A sharing conversion never opens its own rule readers, so their open and read status is taken
  // from the conversion that read them.
  const conversion& rules = run.rules != nullptr ? *run.rules : run;
  for (const design_file* file : {&rules.artwork_reader.file, &rules.physical_reader.file, &run.neutral.file}) {
    if ((file->status & status_bit) != 0) return true;
  }
  return false;
}

}  // namespace

conversion* conversion_create(const std::string& artwork_order_name, const std::string& tech_name,
                              const std::string& neutral_name, const std::string& output_name) {
  conversion* run = record_new<conversion>();
  run->artwork_order_name = artwork_order_name;
  run->tech_name = tech_name;
  run->neutral_name = neutral_name;
  run->output_name = output_name;
  // The operands keep the names as given, and conversion_resolve_names rewrites only the name
  // fields, so both forms are later compared against the output name.
  run->artwork_order_operand = artwork_order_name;
  run->tech_operand = tech_name;
  artwork_layer_list_init(run->artwork_layers);
  physical_layer_list_init(run->physical_layers);
  run->design = create_neutral_design();
  return run;
}

conversion* conversion_create_sharing_rules(const conversion& rules, const std::string& neutral_name,
                                            const std::string& output_name) {
  conversion* run = conversion_create(rules.artwork_order_name, rules.tech_name, neutral_name, output_name);
  run->artwork_order_operand = rules.artwork_order_operand;
  run->tech_operand = rules.tech_operand;
  run->rules = &rules;
  // The list records are copied, so their heads point at the same layers, which only `rules` frees
  // in conversion_release.
  run->artwork_layers = rules.artwork_layers;
  run->physical_layers = rules.physical_layers;
  return run;
}

void conversion_use_files(conversion& run, file_layer& files) {
  for (design_file* file : {&run.artwork_reader.file, &run.physical_reader.file, &run.neutral.file, &run.output}) {
    file->layer = &files;
  }
}

void conversion_resolve_names(conversion& run) {
  resolve_version_name(run.artwork_order_name);
  resolve_version_name(run.tech_name);
}

void conversion_read(conversion& run) {
  if (run.rules == nullptr) {
    read_artwork_order_file(run.artwork_reader, run.artwork_order_name, open_read_text, run.artwork_layers);
    read_physical_rule_file(run.physical_reader, run.tech_name, open_read_text, run.physical_layers);
  }
  run.neutral.threads = run.threads;
  read_neutral_file(run.neutral, run.neutral_name, open_read_text, *run.design);
  // Nothing is named after the file is read: the long names' index would only hold memory.
  neutral_design_end_reading(*run.design);
  run.units_code = run.neutral.units_code;
  // Only the conversion that read the rule files ties the layers; a sharing one finds its borrowed
  // artwork layers already tied.
  if (run.rules == nullptr) assign_physical_layers(run.artwork_layers.head, run.physical_layers.head);
  // Pads are resolved against the physical layer list, so this must follow the reading of the tech
  // file, here or in `rules`.
  resolve_pad_layers(*run.design, run.physical_layers);
  compute_pad_extents(*run.design);
}

bool conversion_output_is_an_input(const conversion& run, const char* writer) {
  for (const std::string* input :
       {&run.artwork_order_operand, &run.artwork_order_name, &run.tech_operand, &run.tech_name, &run.neutral_name}) {
    // In a file layer only equal paths count; on disk output_file_same_file decides, so a link to
    // an input also matches.
    bool same =
        run.output.layer != nullptr ? run.output_name == *input : output_file_same_file(run.output_name, *input);
    if (same) {
      message_errorf("Error: Output file is also an input file: %s [From %s]!", run.output_name.c_str(), writer);
      return true;
    }
  }
  return false;
}

bool conversion_opened_all(const conversion& run) { return !conversion_an_input_has(run, design_file_open_failed); }

bool conversion_input_failed(const conversion& run) { return conversion_an_input_has(run, design_file_read_failed); }

void conversion_write(conversion& run) {
  // Both checks come before write_artwork_terminal_file opens the output for replacement, so on
  // either one the existing file stays as it was.
  if (conversion_input_failed(run) || conversion_output_is_an_input(run, "Write Artwork Terminal File")) return;
  write_artwork_terminal_file(run.output, run.output_name, open_write_replace, run.units_code, run.artwork_layers,
                              *run.design, run.threads);
}

void conversion_drop_design(conversion& run) {
  neutral_design_free(run.design);
  // Nulled so that conversion_release does not free the same design a second time.
  run.design = nullptr;
}

void conversion_release(conversion* run) {
  if (run == nullptr) return;
  // Sharing conversions hold only copies of the list heads, so freeing them here would free the
  // layers of `rules`.
  if (run->rules == nullptr) {
    artwork_layer_list_free(run->artwork_layers);
    physical_layer_list_free(run->physical_layers);
  }
  neutral_design_free(run->design);
  record_delete(run);
}
