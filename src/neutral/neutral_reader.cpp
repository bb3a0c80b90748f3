#include "neutral/neutral_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ground/message.h"
#include "ground/text.h"
#include "input/neutral_fields.h"
#include "neutral/field_source.h"

namespace {

constexpr std::string_view line_context = "Parsing neutral file line [From Read Neutral File]";
/// The state of one reading: the file, the design it fills, the source of the fields of the
/// line being read, and those fields, as texts of the line, copied into the record the line adds.
struct neutral_reading {
  design_file& file;
  neutral_design& design;
  int16_t& units_code;
  bool terminals_only = false;    ///< keep_terminals: only terminal pins and vias, and pads
  bool keep_footprints = true;    ///< keep_design: GEOM and G_PIN records
  bool keep_unread_names = true;  ///< keep_design: the names no output reads
  bool share_own_names = true;    ///< not keep_board: a record's own long name is looked for among the shared ones
  bool board_net_pins = false;    ///< keep_board: N_PIN lines as board_net_pins, pins as terminal pins
  // Whether the owners of the lines that follow were read, kept or not.
  bool net_read = false;          ///< a NET line was read: N_PIN and N_VIA lines have an owner
  bool geometry_read = false;     ///< a GEOM line was read: G_PIN lines have an owner
  bool component_read = false;    ///< a COMP line was read: C_PIN lines have an owner
  bool component_placed = false;  ///< the last COMP line placed its component
  field_source fields{};
  field_text names[4]{};
  field_text words[4]{};
  field_text layers[4]{};  ///< the layer names of a PAD line: side-1 from and to, side-2 from and to
  double reals[4] = {};
  int32_t integers[3] = {};
};

/// Sets the record's field to a name the line gave; a long one shows the design's one copy of it.
void take_name(neutral_reading& reading, name_field& field, std::string_view name) {
  neutral_design_set_name(reading.design, field, name);
}

/// Sets the record's field to the name of that record alone (a component's, a net's, a net
/// pin's). The board page's reading copies a long one without looking for an equal one: on a
/// board of long names nearly all of them are such names, and nearly all differ.
void take_own_name(neutral_reading& reading, name_field& field, std::string_view name) {
  if (reading.share_own_names) return neutral_design_set_name(reading.design, field, name);
  neutral_design_set_unshared_name(reading.design, field, name);
}

/// Reports a line whose owner record is missing and passes it over.
void report_missing_owner(neutral_reading& reading, std::string_view owner, std::string_view command) {
  char message[128];
  std::snprintf(message, sizeof message,
                "Error: %.*s command definition must preceed a %.*s command definition [From Read Neutral File]!",
                static_cast<int>(owner.size()), owner.data(), static_cast<int>(command.size()), command.data());
  design_file_report_message(reading.file, message);
}

void read_b_units(neutral_reading& reading) {
  static constexpr struct {
    std::string_view name;
    int16_t code;
  } units[] = {{"inches", units_inches}, {"cm", units_cm},      {"mm", units_mm},
               {"mils", units_mils},     {"tmil", units_tmils}, {"microns", units_microns}};
  field_text& unit = reading.words[0];
  if (!field_source_word(reading.fields, unit)) return;
  for (const auto& known : units) {
    if (text_istarts_with(unit, known.name)) {
      reading.units_code = known.code;
      return;
    }
  }
}

void read_net(neutral_reading& reading) {
  if (!field_source_name(reading.fields, reading.names[0], value_unlimited)) return;
  reading.net_read = true;
  if (reading.terminals_only) return;
  net* entry = neutral_design_new_named<net>(reading.design);
  take_own_name(reading, entry->name, reading.names[0]);
  list_append(reading.design.nets, entry);
}

void read_n_pin(neutral_reading& reading) {
  field_source& fields = reading.fields;
  int32_t second_value = -1;
  if (!field_source_name(fields, reading.names[0]) || !field_source_real(fields, reading.reals[0]) ||
      !field_source_real(fields, reading.reals[1]) || !field_source_name(fields, reading.names[1]) ||
      !field_source_integer(fields, reading.integers[0])) {
    return;
  }
  if (!field_source_rest_blank(fields) && !field_source_integer(fields, second_value)) return;
  if (!reading.net_read) return report_missing_owner(reading, "NET", "N_PIN");
  if (reading.terminals_only) return;
  if (reading.board_net_pins) {
    board_net_pin* line = neutral_design_append_board_net_pin(reading.design);
    if (reading.share_own_names) {
      neutral_design_set_name(reading.design, line->name, reading.names[0]);
    } else {
      neutral_design_set_name_in(reading.design.board_net_pin_arena, line->name, reading.names[0]);
    }
    line->net = static_cast<int32_t>(reading.design.nets.count - 1);
    line->location = {reading.reals[0], reading.reals[1]};
    return;
  }
  net_pin* entry = neutral_design_new_named<net_pin>(reading.design);
  take_own_name(reading, entry->name, reading.names[0]);
  if (reading.keep_unread_names) take_name(reading, entry->second_name, reading.names[1]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->first_value = reading.integers[0];
  entry->second_value = second_value;
  list_append(reading.design.nets.tail->pins, entry);
}

/// Fills a net_via or terminal_via from the fields of its N_VIA line.
template <class via>
void fill_via(neutral_reading& reading, via& entry) {
  take_name(reading, entry.pad_name, reading.names[0]);
  entry.location = {reading.reals[0], reading.reals[1]};
  entry.from_layer = reading.integers[0];
  entry.to_layer = reading.integers[1];
}

void read_n_via(neutral_reading& reading) {
  field_source& fields = reading.fields;
  if (!field_source_real(fields, reading.reals[0]) || !field_source_real(fields, reading.reals[1]) ||
      !field_source_name(fields, reading.names[0]) || !field_source_integer(fields, reading.integers[0]) ||
      !field_source_integer(fields, reading.integers[1])) {
    return;
  }
  if (!reading.net_read) return report_missing_owner(reading, "NET", "N_VIA");
  if (reading.terminals_only) {
    return fill_via(reading, *neutral_design_append_named(reading.design, reading.design.terminal_vias));
  }
  net_via* entry = neutral_design_new_named<net_via>(reading.design);
  fill_via(reading, *entry);
  list_append(reading.design.nets.tail->vias, entry);
}

void read_geom(neutral_reading& reading) {
  if (!field_source_name(reading.fields, reading.names[0])) return;
  reading.geometry_read = true;
  if (!reading.keep_footprints) return;
  geom* entry = neutral_design_new_named<geom>(reading.design);
  take_name(reading, entry->name, reading.names[0]);
  list_append(reading.design.geoms, entry);
}

int16_t mount_of(std::string_view word) {
  if (text_iequal(word, "Thru")) return mount_thru;
  if (text_iequal(word, "Surf")) return mount_surf;
  if (text_iequal(word, "Blind")) return mount_blind;
  return mount_other;
}

void read_g_pin(neutral_reading& reading) {
  field_source& fields = reading.fields;
  double real_value = 0.0;
  if (!field_source_name(fields, reading.names[0]) || !field_source_real(fields, reading.reals[0]) ||
      !field_source_real(fields, reading.reals[1]) || !field_source_name(fields, reading.names[1]) ||
      !field_source_word(fields, reading.words[0])) {
    return;
  }
  if (!field_source_rest_blank(fields) && !field_source_real(fields, real_value)) return;
  if (!reading.geometry_read) return report_missing_owner(reading, "GEOM", "G_PIN");
  if (!reading.keep_footprints) return;
  geom_pin* entry = neutral_design_new_named<geom_pin>(reading.design);
  take_name(reading, entry->name, reading.names[0]);
  take_name(reading, entry->second_name, reading.names[1]);
  entry->mount = mount_of(reading.words[0]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->real_value = real_value;
  list_append(reading.design.geoms.tail->pins, entry);
}

void read_comp(neutral_reading& reading) {
  field_source& fields = reading.fields;
  for (field_text& name : reading.names) {
    if (!field_source_name(fields, name)) return;
  }
  bool placed = !field_source_rest_blank(fields);
  point location;
  int32_t values[2] = {0, 0};
  if (placed && (!field_source_real(fields, location.x) || !field_source_real(fields, location.y) ||
                 !field_source_integer(fields, values[0]) || !field_source_integer(fields, values[1]))) {
    return;
  }
  reading.component_read = true;
  reading.component_placed = placed;
  if (reading.terminals_only) return;
  comp* entry = neutral_design_new_named<comp>(reading.design);
  take_own_name(reading, entry->name, reading.names[0]);
  if (reading.keep_unread_names) {
    take_name(reading, entry->second_name, reading.names[1]);
    take_name(reading, entry->third_name, reading.names[2]);
    take_name(reading, entry->fourth_name, reading.names[3]);
  }
  entry->placed = placed;
  entry->location = location;
  entry->first_value = values[0];
  entry->second_value = values[1];
  list_append(reading.design.comps, entry);
}

/// Fills what a comp_pin and a terminal_pin share from the fields of its C_PIN line.
template <class pin>
void fill_pin(neutral_reading& reading, pin& entry) {
  take_name(reading, entry.name, reading.names[0]);
  take_name(reading, entry.pad_name, reading.names[1]);
  entry.location = {reading.reals[0], reading.reals[1]};
  entry.side = reading.integers[1];
  entry.rotation = reading.integers[2];
}

void read_c_pin(neutral_reading& reading) {
  field_source& fields = reading.fields;
  int32_t* values = reading.integers;
  if (!field_source_name(fields, reading.names[0]) || !field_source_real(fields, reading.reals[0]) ||
      !field_source_real(fields, reading.reals[1]) || !field_source_integer(fields, values[0]) ||
      !field_source_integer(fields, values[1]) || !field_source_integer(fields, values[2]) ||
      !field_source_name(fields, reading.names[1]) || !field_source_name(fields, reading.names[2], value_unlimited)) {
    return;
  }
  if (!reading.component_read) return report_missing_owner(reading, "COMP", "C_PIN");
  if (reading.terminals_only || reading.board_net_pins) {
    // The pins of a component left unplaced give no terminal.
    if (!reading.component_placed) return;
    fill_pin(reading, *neutral_design_append_named(reading.design, reading.design.terminal_pins));
    if (reading.board_net_pins) ++reading.design.comps.tail->terminal_pin_count;
    return;
  }
  comp_pin* entry = neutral_design_new_named<comp_pin>(reading.design);
  fill_pin(reading, *entry);
  if (reading.keep_unread_names) take_name(reading, entry->third_name, reading.names[2]);
  entry->first_value = values[0];
  list_append(reading.design.comps.tail->pins, entry);
}

int16_t pad_type_of(std::string_view category, std::string_view technology) {
  if (text_iequal(category, "PIN")) {
    if (text_iequal(technology, "THRU")) return pad_pin_thru;
    if (text_iequal(technology, "SURF")) return pad_pin_surf;
    if (text_iequal(technology, "BLIND")) return pad_pin_blind;
  } else if (text_iequal(category, "VIA")) {
    if (text_iequal(technology, "THRU")) return pad_via_thru;
    if (text_iequal(technology, "SEG")) return pad_via_seg;
    if (text_iequal(technology, "BUR")) return pad_via_bur;
  }
  return pad_unknown;
}

void read_pad(neutral_reading& reading) {
  field_source& fields = reading.fields;
  field_text& category = reading.words[0];
  field_text& technology = reading.words[1];
  field_text& value = reading.words[2];
  field_text* layers = reading.layers;
  if (!field_source_word(fields, category) || !field_source_name(fields, reading.names[0]) ||
      !field_source_word(fields, technology) || !field_source_word(fields, value)) {
    return;
  }
  for (int i = 0; i < 4; ++i) layers[i].text = {};
  bool pin = text_iequal(category, "PIN");
  if (pin && (!field_source_word(fields, layers[0]) || !field_source_word(fields, layers[1]))) return;
  if (pin && text_iequal(technology, "SURF") &&
      (!field_source_word(fields, layers[2]) || !field_source_word(fields, layers[3]))) {
    return;
  }
  pad* entry = neutral_design_new_named<pad>(reading.design);
  take_name(reading, entry->name, reading.names[0]);
  entry->pad_type = pad_type_of(category, technology);
  double number = 0.0;
  if (!text_iequal(value, "none") && parse_double(value, number)) entry->pad_value = number;
  if (entry->pad_type != pad_pin_surf) {
    layers[2].text = layers[0].text;
    layers[3].text = layers[1].text;
  }
  take_name(reading, entry->side1_from_name, layers[0]);
  take_name(reading, entry->side1_to_name, layers[1]);
  take_name(reading, entry->side2_from_name, layers[2]);
  take_name(reading, entry->side2_to_name, layers[3]);
  neutral_design_append_pad(reading.design, entry);
}

void read_p_shape(neutral_reading& reading) {
  field_source& fields = reading.fields;
  field_text& layer = reading.words[0];
  field_text& shape = reading.words[1];
  double& width = reading.reals[0];
  double height = 0.0;
  point offset;
  if (!field_source_name(fields, reading.names[0]) || !field_source_word(fields, layer) ||
      !field_source_word(fields, shape) || !field_source_real(fields, width)) {
    return;
  }
  bool rectangle = text_iequal(shape, "RECTANGLE");
  if (rectangle && !field_source_real(fields, height)) return;
  if (!field_source_rest_blank(fields) &&
      (!field_source_word(fields, reading.words[2]) || !field_source_real(fields, offset.x) ||
       !field_source_real(fields, offset.y))) {
    return;
  }
  pad* owner = find_pad(reading.design, reading.names[0]);
  if (owner == nullptr) return report_missing_owner(reading, "PAD", "P_SHAPE");
  pad_shape* entry = neutral_design_new_named<pad_shape>(reading.design);
  take_name(reading, entry->pad_name, reading.names[0]);
  if (text_iequal(shape, "CIRCLE")) {
    entry->shape_kind = shape_circle;
    height = width;
  } else if (rectangle) {
    entry->shape_kind = shape_rectangle;
  }
  entry->offset = offset;
  entry->width = width;
  entry->height = height;
  take_name(reading, entry->layer_name, layer);
  list_append(owner->shapes, entry);
}

/// One command of the neutral file: its keyword, in capitals, the context its faulty lines are
/// reported with, and the function that reads the rest of its line into the design.
struct neutral_command {
  std::string_view keyword;
  std::string_view context;
  void (*read)(neutral_reading&);
};

/// The commands of the neutral file, in the order their keywords are tried: a keyword written in
/// part is the first one it begins. Everything else about the keywords is worked out from here.
constexpr neutral_command neutral_commands[] = {
    {"B_UNITS", "Parsing B_UNITS command [From Read Neutral File]", read_b_units},
    {"NET", "Parsing NET command [From Read Neutral File]", read_net},
    {"N_PIN", "Parsing N_PIN command [From Read Neutral File]", read_n_pin},
    {"N_VIA", "Parsing N_VIA command [From Read Neutral File]", read_n_via},
    {"GEOM", "Parsing GEOM command [From Read Neutral File]", read_geom},
    {"G_PIN", "Parsing G_PIN command [From Read Neutral File]", read_g_pin},
    {"COMP", "Parsing COMP command [From Read Neutral File]", read_comp},
    {"C_PIN", "Parsing C_PIN command [From Read Neutral File]", read_c_pin},
    {"PAD", "Parsing PAD command [From Read Neutral File]", read_pad},
    {"P_SHAPE", "Parsing P_SHAPE command [From Read Neutral File]", read_p_shape},
};
constexpr int command_count = static_cast<int>(std::size(neutral_commands));
constexpr int command_none = -1;

/// Whether every keyword is a word in capitals that no keyword before it begins with: the
/// lookup takes a keyword written out in capitals, as nearly every line has it, at once.
constexpr bool keywords_sound() {
  for (int command = 0; command < command_count; ++command) {
    std::string_view keyword = neutral_commands[command].keyword;
    if (keyword.empty()) return false;
    for (char c : keyword) {
      if (char_classes[static_cast<unsigned char>(c)] & char_class_lower) return false;
    }
    for (int earlier = 0; earlier < command; ++earlier) {
      if (neutral_commands[earlier].keyword.starts_with(keyword)) return false;
    }
  }
  return true;
}
static_assert(keywords_sound(), "a neutral keyword must be in capitals, and no keyword before it may begin with it");
static_assert(command_count < 128, "the keyword index holds a command in one byte");

/// The keywords grouped by their first letter, in table order within a group: those beginning
/// with a byte, a letter in either case, are `keywords[begin[byte]]` to `keywords[end[byte] - 1]`.
struct keyword_index {
  std::array<uint8_t, 256> begin{};
  std::array<uint8_t, 256> end{};
  std::array<std::string_view, command_count> keywords{};
  std::array<int8_t, command_count> commands{};  ///< the command of each keyword
};

constexpr keyword_index keyword_index_of_commands() {
  keyword_index index;
  int at = 0;
  for (int first = 0; first < 256; ++first) {
    uint8_t classes = char_classes[static_cast<std::size_t>(first)];
    if (classes & char_class_lower) continue;  // a keyword in capitals begins with none
    auto begin = static_cast<uint8_t>(at);
    for (int command = 0; command < command_count; ++command) {
      if (static_cast<unsigned char>(neutral_commands[command].keyword[0]) != first) continue;
      index.keywords[static_cast<std::size_t>(at)] = neutral_commands[command].keyword;
      index.commands[static_cast<std::size_t>(at++)] = static_cast<int8_t>(command);
    }
    auto end = static_cast<uint8_t>(at);
    index.begin[static_cast<std::size_t>(first)] = begin;
    index.end[static_cast<std::size_t>(first)] = end;
    if (classes & char_class_upper) {
      index.begin[static_cast<std::size_t>(first + 32)] = begin;
      index.end[static_cast<std::size_t>(first + 32)] = end;
    }
  }
  return index;
}
constexpr keyword_index keyword_lookup = keyword_index_of_commands();

/// The command whose keyword begins with the whole field, ignoring case; the first in table
/// order wins. Only the keywords of the field's first letter need a look.
int neutral_command_of(std::string_view field) {
  if (field.empty()) return command_none;
  auto first = static_cast<unsigned char>(field[0]);
  int begin = keyword_lookup.begin[first];
  int end = keyword_lookup.end[first];
  for (int at = begin; at < end; ++at) {
    if (field == keyword_lookup.keywords[static_cast<std::size_t>(at)]) {
      return keyword_lookup.commands[static_cast<std::size_t>(at)];
    }
  }
  for (int at = begin; at < end; ++at) {
    if (text_istarts_with(keyword_lookup.keywords[static_cast<std::size_t>(at)], field)) {
      return keyword_lookup.commands[static_cast<std::size_t>(at)];
    }
  }
  return command_none;
}

/// Reads the rest of the current line as a line of the command, into the design. The command
/// takes its fields from the field source, which splits a plain line in one pass.
void read_command(neutral_reading& reading, int command) {
  const neutral_command& row = neutral_commands[command];
  field_source_begin_command(reading.fields, row.context);
  row.read(reading);
}

}  // namespace

void read_neutral_file(neutral_input& input, std::string_view path, int16_t mode, neutral_design& design) {
  design_file& file = input.file;
  design_file_init(file);
  input.units_code = units_none;
  design_file_set_path(file, path);
  design_file_set_mode(file, mode);
  design_file_set_continuation(file, '-');
  design_file_open(file);
  if (file.stream != nullptr) {
    message_notef("Reading: %s [From Read Neutral File]", file.path.c_str());
    neutral_reading reading{file,
                            design,
                            input.units_code,
                            input.keep == keep_terminals,
                            input.keep == keep_design,
                            input.keep == keep_design,
                            input.keep != keep_board,
                            input.keep == keep_board};
    field_source_init(reading.fields, file, input.split_plain_lines);
    std::string_view keyword;
    while (design_file_next_line(file)) {
      if (!field_source_begin_line(reading.fields, keyword, line_context)) continue;
      int command = neutral_command_of(keyword);
      if (command != command_none) read_command(reading, command);
    }
  }
  design_file_close(file);
}

std::vector<std::string_view> neutral_command_keywords() {
  std::vector<std::string_view> keywords;
  for (const neutral_command& command : neutral_commands) keywords.push_back(command.keyword);
  return keywords;
}
