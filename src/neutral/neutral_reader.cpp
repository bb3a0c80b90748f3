#include "neutral/neutral_reader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
  /// A stretch read by itself: each pad shape goes here with the pad it found, to be given to
  /// its pad once the stretches before it are read; none: each goes to its pad at once.
  std::vector<std::pair<pad_shape*, pad*>>* deferred_shapes = nullptr;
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
  if (owner == nullptr && reading.deferred_shapes == nullptr) return report_missing_owner(reading, "PAD", "P_SHAPE");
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
  if (reading.deferred_shapes != nullptr) return reading.deferred_shapes->push_back({entry, owner});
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

/// Reads every line left to the reading's file.
void read_lines(neutral_reading& reading) {
  std::string_view keyword;
  while (design_file_next_line(reading.file)) {
    if (!field_source_begin_line(reading.fields, keyword, line_context)) continue;
    int command = neutral_command_of(keyword);
    if (command != command_none) read_command(reading, command);
  }
}

// A large file kept for its terminals or its board is read in stretches side by side. The calling
// thread reads the first stretch, and straight on any stretch after it that no other thread has
// taken when it comes to it. Every other stretch is read by the thread that takes it, silently,
// from a line that starts afresh, into a design of its own, as if nothing came before it; its
// pad shapes wait for their pads. In order, each stretch read so is then taken as it is when
// what it read depends on nothing before it: no line of it was reported (a line whose owner came
// before the stretch is one), and each pad shape finds its pad (the first of its name before the
// stretch, else the stretch's own). Any other stretch is read again by the calling thread, which
// goes on from where the stretches before it left everything: the design and the console are
// those of one reading front to back.
//
// The file is cut into a stretch for each thread, and a thread that has read its stretch while
// another is still reading one cuts that one at a line near the middle of what is left of it and
// reads the second part: the threads end together however fast each of them went.

/// Bytes of a stretch below which a file is not cut: a thread costs more than a small read.
constexpr std::size_t stretch_smallest = std::size_t{1} << 20;
/// Bytes looked through, from where a stretch would begin, for the line it begins at.
constexpr std::size_t stretch_search = std::size_t{64} << 10;
/// A stretch's units until it reads a B_UNITS line that names known ones.
constexpr int16_t units_unread = -1;

/// Where a stretch stands.
enum : int8_t {
  stretch_waiting,  ///< no thread has taken it yet
  stretch_taken,    ///< a thread reads it: another may cut it
  stretch_done,     ///< read, waiting to be taken in order
};

/// One stretch of the file.
struct neutral_stretch {
  std::size_t begin = 0;  ///< offset of its first byte, the start of a line
  stream_stretch bytes;   ///< its end, and how far its reader took its bytes
  int8_t state = stretch_waiting;
  bool uncut = false;  ///< no line to cut it at was found near the middle of what was left
  design_file file;
  neutral_design* design = nullptr;
  int16_t units_code = units_unread;  ///< of its last B_UNITS line that named a known unit
  bool net_read = false;              ///< the owners its lines leave for the lines after it
  bool geometry_read = false;
  bool component_read = false;
  bool component_placed = false;
  bool whole = false;  ///< read to its end, nothing reported, no read failed
  /// Its pad shapes in order, each with the first pad of its name before it in the stretch, if any.
  std::vector<std::pair<pad_shape*, pad*>> shapes;
  bool read_on = false;  ///< read by the calling thread straight on from the stretches before it
};

/// A reading of the file into the design, keeping what `keep` (neutral_keep) says.
neutral_reading start_reading(design_file& file, neutral_design& design, int16_t& units_code, int16_t keep,
                              bool split_plain_lines) {
  neutral_reading reading{file,
                          design,
                          units_code,
                          keep == keep_terminals,
                          keep == keep_design,
                          keep == keep_design,
                          keep != keep_board,
                          keep == keep_board};
  field_source_init(reading.fields, file, split_plain_lines);
  return reading;
}

void read_stretch(neutral_stretch& stretch, int16_t keep, bool split_plain_lines) {
  neutral_reading reading =
      start_reading(stretch.file, *stretch.design, stretch.units_code, keep, split_plain_lines);
  reading.deferred_shapes = &stretch.shapes;
  read_lines(reading);
  // What it read waits for the calling thread, in as little memory as it takes.
  neutral_design_end_reading(*stretch.design);
  stretch.net_read = reading.net_read;
  stretch.geometry_read = reading.geometry_read;
  stretch.component_read = reading.component_read;
  stretch.component_placed = reading.component_placed;
  // A failed read is the calling thread's to report, when it reads the stretch again.
  bool failed = stretch.file.reader.failed;
  stretch.file.reader.failed = false;
  design_file_close(stretch.file);
  stretch.whole = !failed && !stretch.file.reported;
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

/// True if the line begins with a keyword that gives the lines after it their owner, in
/// capitals and followed by a blank: a stretch begun there relies on no line before it.
bool begins_with_owner(std::string_view line) {
  for (std::string_view keyword : {"COMP", "NET", "GEOM", "PAD"}) {
    if (line.size() > keyword.size() && line.starts_with(keyword) &&
        (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
      return true;
    }
  }
  return false;
}

/// The offset of the first line at or after `near` that a stretch may begin at, or 0 if none
/// lies close after it: a line after a line feed, whose line before does not end with what
/// may be a continuation mark, and (unless `any_line`) that gives its lines an owner.
std::size_t stretch_start(const design_file& file, std::size_t near, bool any_line) {
  if (near == 0) return 0;
  std::string bytes = design_file_bytes_at(file, near - 1, stretch_search);
  for (std::size_t feed = bytes.find('\n'); feed != std::string::npos; feed = bytes.find('\n', feed + 1)) {
    std::size_t last = feed;
    while (last > 0 && is_blank_byte(bytes[last - 1])) --last;
    // The line before must show its last mark within what was read, and it must not be one.
    if (last == 0 || bytes[last - 1] == '-') continue;
    std::string_view line(bytes);
    line.remove_prefix(feed + 1);
    if (std::size_t end = line.find('\n'); end != std::string_view::npos) {
      line = line.substr(0, end);
    } else if (!any_line) {
      break;
    }
    if (any_line || begins_with_owner(line)) return near + feed;
  }
  return 0;
}

/// Where the stretches after the first begin, in order: none when the file is
/// read front to back.
std::vector<std::size_t> plan_stretches(const design_file& file, const neutral_input& input, std::size_t& size) {
  std::vector<std::size_t> starts;
  if (input.keep == keep_design || !design_file_size(file, size)) return starts;
  bool forced = !input.stretch_offsets.empty();
  std::vector<std::size_t> near = input.stretch_offsets;
  if (!forced && input.threads > 1) {
    std::size_t cuts = std::min(static_cast<std::size_t>(input.threads), size / stretch_smallest);
    for (std::size_t k = 1; k < cuts; ++k) near.push_back(size / cuts * k);
  }
  for (std::size_t offset : near) {
    if (offset >= size) continue;
    std::size_t start = stretch_start(file, offset, forced);
    if (start > (starts.empty() ? 0 : starts.back()) && start < size) starts.push_back(start);
  }
  return starts;
}

/// The pad a shape of the stretch goes to after everything before the stretch, which `reading`
/// holds: the first of its name there, else the one the stretch found; none if neither has one.
pad* stretch_shape_owner(const neutral_reading& reading, const std::pair<pad_shape*, pad*>& shape) {
  pad* earlier = find_pad(reading.design, shape.first->pad_name);
  return earlier != nullptr ? earlier : shape.second;
}

/// True if the stretch, read by itself, read what a reading front to back would have read there
/// after everything before it, which `reading` holds: every line as it would, and each pad shape
/// with a pad to go to.
bool stretch_fits(const neutral_reading& reading, const neutral_stretch& stretch) {
  if (!stretch.whole) return false;
  for (const std::pair<pad_shape*, pad*>& shape : stretch.shapes) {
    if (stretch_shape_owner(reading, shape) == nullptr) return false;
  }
  return true;
}

/// Takes a stretch that fits into the reading: its records, its pad shapes given to their pads,
/// its line count, its owners, its units.
void take_stretch(neutral_reading& reading, neutral_stretch& stretch) {
  for (const std::pair<pad_shape*, pad*>& shape : stretch.shapes) {
    list_append(stretch_shape_owner(reading, shape)->shapes, shape.first);
  }
  neutral_design_take(reading.design, *stretch.design);
  reading.file.line_number += stretch.file.line_number;
  reading.net_read = reading.net_read || stretch.net_read;
  reading.geometry_read = reading.geometry_read || stretch.geometry_read;
  if (stretch.component_read) {
    reading.component_read = true;
    reading.component_placed = stretch.component_placed;
  }
  if (stretch.units_code != units_unread) reading.units_code = stretch.units_code;
}

/// Reads the stretch's lines into the reading, which goes on from where the stretches before it
/// left everything; nothing once the file failed to read. Another thread may cut the stretch
/// while it is read if `cuttable`.
void read_on(neutral_reading& reading, neutral_stretch& stretch, bool cuttable) {
  stream_reader& reader = reading.file.reader;
  if (reader.failed) return;
  std::size_t end = 0;
  {
    std::lock_guard bytes(stretch.bytes.lock);
    end = stretch.bytes.end;
  }
  if (stretch.begin == 0 || stream_reader_seek(reader, stretch.begin, end - stretch.begin)) {
    reader.stretch = cuttable ? &stretch.bytes : nullptr;
    read_lines(reading);
    reader.stretch = nullptr;
  } else {
    // The stretch cannot be read again: the file failed to read, as the close reports.
    reader.failed = true;
  }
}

/// The stretches of one reading and the threads that read them.
struct stretch_reading {
  std::mutex lock;
  std::condition_variable changed;
  /// The stretches in the file's order; a stretch is only ever added, after the one it was cut from.
  std::vector<std::unique_ptr<neutral_stretch>> order;
  const design_file& file;
  const neutral_input& input;
  bool forced = false;    ///< the stretches asked for by the caller
  bool stopped = false;   ///< no thread takes or cuts a stretch any more
};

/// Claims the first stretch no thread has taken, if any. Under the lock.
neutral_stretch* claim_waiting(stretch_reading& work) {
  if (work.stopped) return nullptr;
  for (std::unique_ptr<neutral_stretch>& stretch : work.order) {
    if (stretch->state == stretch_waiting) {
      stretch->state = stretch_taken;
      return stretch.get();
    }
  }
  return nullptr;
}

/// For a thread with nothing to read: cuts the stretch being read with the most bytes left at a
/// line near the middle of them, and claims the part after the cut. None if no stretch has
/// `split_least` bytes left, or none of those can be cut.
neutral_stretch* cut_stretch(stretch_reading& work) {
  for (;;) {
    neutral_stretch* cut = nullptr;
    std::size_t middle = 0;
    std::size_t end = 0;
    {
      std::lock_guard hold(work.lock);
      if (work.stopped) return nullptr;
      std::size_t most = 0;
      for (std::unique_ptr<neutral_stretch>& stretch : work.order) {
        if (stretch->state != stretch_taken || stretch->uncut) continue;
        std::lock_guard bytes(stretch->bytes.lock);
        std::size_t left = stretch->bytes.end - stretch->bytes.taken;
        if (left > most) {
          most = left;
          cut = stretch.get();
          middle = stretch->bytes.taken + left / 2;
          end = stretch->bytes.end;
        }
      }
      if (cut == nullptr || most < work.input.split_least) return nullptr;
    }
    // The bytes are looked at with the stretch's reader going on meanwhile.
    std::size_t start = stretch_start(work.file, middle, work.forced);
    std::lock_guard hold(work.lock);
    std::lock_guard bytes(cut->bytes.lock);
    if (start == 0 || start >= end) {
      cut->uncut = true;
      continue;
    }
    // Its reader took the bytes past the line meanwhile, or another thread cut it before it.
    if (cut->state != stretch_taken || start <= cut->bytes.taken || start >= cut->bytes.end) continue;
    auto piece = std::make_unique<neutral_stretch>();
    piece->begin = start;
    piece->bytes.taken = start;
    piece->bytes.end = cut->bytes.end;
    piece->bytes.step = cut->bytes.step;
    piece->state = stretch_taken;
    cut->bytes.end = start;
    auto after = std::find_if(work.order.begin(), work.order.end(),
                              [&](const std::unique_ptr<neutral_stretch>& stretch) { return stretch.get() == cut; });
    return work.order.insert(after + 1, std::move(piece))->get();
  }
}

/// Tells the threads waiting for it that the stretch is read.
void mark_done(stretch_reading& work, neutral_stretch& stretch) {
  {
    std::lock_guard hold(work.lock);
    stretch.state = stretch_done;
  }
  work.changed.notify_all();
}

/// Reads a claimed stretch by itself, silently, into a design of its own; a stretch that cannot
/// be opened is left without one, for the calling thread to read on. It is then done.
void read_alone(stretch_reading& work, neutral_stretch& stretch) {
  std::size_t end = 0;
  {
    std::lock_guard bytes(stretch.bytes.lock);
    end = stretch.bytes.end;
  }
  if (design_file_open_stretch(stretch.file, work.file, stretch.begin, end - stretch.begin)) {
    stretch.file.reader.stretch = &stretch.bytes;
    stretch.design = create_neutral_design();
    read_stretch(stretch, work.input.keep, work.input.split_plain_lines);
  }
  mark_done(work, stretch);
}

/// Reads a claimed stretch on the calling thread straight on from the stretches before it; it
/// is then done.
void read_in_line(stretch_reading& work, neutral_reading& reading, neutral_stretch& stretch, bool cuttable) {
  read_on(reading, stretch, cuttable);
  stretch.read_on = true;
  mark_done(work, stretch);
}

/// A helper's loop: it reads the stretches no thread has taken, then parts cut from those that
/// are still being read, until there is none.
void help_read(stretch_reading& work) {
  for (;;) {
    neutral_stretch* stretch = nullptr;
    {
      std::lock_guard hold(work.lock);
      stretch = claim_waiting(work);
    }
    if (stretch == nullptr) stretch = cut_stretch(work);
    if (stretch == nullptr) return;
    read_alone(work, *stretch);
  }
}

/// Makes stretch `index` done, reading it on the calling thread unless a helper reads it (a
/// part cut from some stretch is read meanwhile, if there is one), with every stretch before it
/// finished. The stretch, or none once every stretch is done.
neutral_stretch* stretch_done_at(stretch_reading& work, neutral_reading& reading, std::size_t index) {
  for (;;) {
    neutral_stretch* stretch = nullptr;
    {
      std::unique_lock hold(work.lock);
      if (index == work.order.size()) return nullptr;
      stretch = work.order[index].get();
      if (stretch->state == stretch_done) return stretch;
      if (stretch->state == stretch_waiting) {
        stretch->state = stretch_taken;
        hold.unlock();
        // It is read straight on, unless the stretches are asked for.
        if (work.forced) {
          read_alone(work, *stretch);
        } else {
          read_in_line(work, reading, *stretch, true);
        }
        return stretch;
      }
    }
    if (neutral_stretch* piece = cut_stretch(work)) {
      read_alone(work, *piece);
      continue;
    }
    std::unique_lock hold(work.lock);
    work.changed.wait(hold, [&] { return stretch->state == stretch_done; });
    return stretch;
  }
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
    neutral_reading reading = start_reading(file, design, input.units_code, input.keep, input.split_plain_lines);
    std::size_t size = 0;
    std::vector<std::size_t> starts = plan_stretches(file, input, size);
    stretch_reading work{{}, {}, {}, file, input, !input.stretch_offsets.empty()};
    // A reader takes a cuttable stretch's bytes a block at a time, and a cut needs bytes left.
    std::size_t step = std::max<std::size_t>(input.split_least / 4, 1);
    for (std::size_t i = 0; i <= starts.size(); ++i) {
      auto& stretch = *work.order.emplace_back(std::make_unique<neutral_stretch>());
      stretch.begin = i == 0 ? 0 : starts[i - 1];
      stretch.bytes.taken = stretch.begin;
      stretch.bytes.end = i < starts.size() ? starts[i] : size;
      stretch.bytes.step = step;
    }
    // Helpers are started only for a file cut in stretches: a smaller one is read by the
    // calling thread alone.
    std::vector<std::thread> helpers;
    struct joined {
      stretch_reading& work;
      std::vector<std::thread>& helpers;
      ~joined() {
        {
          std::lock_guard hold(work.lock);
          work.stopped = true;
        }
        for (std::thread& helper : helpers) helper.join();
      }
    } join_helpers{work, helpers};
    // The first stretch is the calling thread's, read straight on.
    neutral_stretch* first = work.order.front().get();
    first->state = stretch_taken;
    if (input.threads > 1 && !starts.empty()) {
      for (int i = 1; i < input.threads; ++i) {
        try {
          helpers.emplace_back(help_read, std::ref(work));
        } catch (const std::system_error&) {
          break;  // the system has no room for another thread: those started do the work
        }
      }
    }
    // A file read whole (its size may be unknown) is read to its end, and no helper could cut it.
    read_in_line(work, reading, *first, !starts.empty());
    for (std::size_t i = 0;; ++i) {
      neutral_stretch* stretch = stretch_done_at(work, reading, i);
      if (stretch == nullptr) break;
      // While the stretches after it are read, the block the first one ended in waits half used.
      if (i == 0 && !starts.empty()) record_arena_trim(design.arena);
      if (stretch->read_on) continue;
      bool fits = !file.reader.failed && stretch->design != nullptr && stretch_fits(reading, *stretch);
      if (fits) take_stretch(reading, *stretch);
      neutral_design_free(stretch->design);
      stretch->design = nullptr;
      if (!fits) read_on(reading, *stretch, false);
    }
  }
  design_file_close(file);
}

std::vector<std::string_view> neutral_command_keywords() {
  std::vector<std::string_view> keywords;
  for (const neutral_command& command : neutral_commands) keywords.push_back(command.keyword);
  return keywords;
}
