#include "neutral/neutral_reader.h"

#include <cstdio>
#include <string>
#include <utility>

#include "ground/message.h"
#include "ground/text.h"
#include "input/neutral_fields.h"

namespace {

/// The commands of the neutral file, in the order their keywords are tried.
enum neutral_command : int16_t {
  command_none = -1,
  command_b_units,
  command_net,
  command_n_pin,
  command_n_via,
  command_geom,
  command_g_pin,
  command_comp,
  command_c_pin,
  command_pad,
  command_p_shape,
};

constexpr std::string_view command_keywords[] = {"B_UNITS", "NET",  "N_PIN", "N_VIA", "GEOM",
                                                 "G_PIN",   "COMP", "C_PIN", "PAD",   "P_SHAPE"};

constexpr std::string_view line_context = "Parsing neutral file line [From Read Neutral File]";
constexpr std::string_view command_contexts[] = {
    "Parsing B_UNITS command [From Read Neutral File]", "Parsing NET command [From Read Neutral File]",
    "Parsing N_PIN command [From Read Neutral File]",   "Parsing N_VIA command [From Read Neutral File]",
    "Parsing GEOM command [From Read Neutral File]",    "Parsing G_PIN command [From Read Neutral File]",
    "Parsing COMP command [From Read Neutral File]",    "Parsing C_PIN command [From Read Neutral File]",
    "Parsing PAD command [From Read Neutral File]",     "Parsing P_SHAPE command [From Read Neutral File]",
};

/// Longest name a record keeps, except the NET name and the last C_PIN field.
constexpr std::size_t name_limit = 83;

/// The fields of the rest of a plain line, split in one pass. On a plain line (no byte of class
/// char_class_apart, no continuation) the field parser takes exactly these fields, as fields and as
/// values alike, so the commands read them from here without its per-field work.
struct plain_fields {
  static constexpr int capacity = 12;
  std::string_view fields[capacity];
  int count = 0;  ///< fields found
  int next = 0;   ///< the next field to hand out
};

/// Splits the text into fields; false if it is not a plain line, or has too many fields.
bool plain_fields_take(std::string_view text, char continuation, plain_fields& out) {
  out.count = 0;
  out.next = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && char_is_blank(text[at])) ++at;
    if (at >= text.size()) break;
    std::size_t start = at;
    while (at < text.size() && !char_in_classes(text[at], char_class_blank | char_class_apart)) ++at;
    if (at < text.size() && char_is_apart(text[at])) return false;
    if (out.count == plain_fields::capacity) return false;
    out.fields[out.count++] = text.substr(start, at - start);
  }
  // A last field that is the continuation character joins the next line.
  return out.count == 0 || out.fields[out.count - 1] != std::string_view(&continuation, 1);
}

/// The state of one reading: the file, the design it fills, and the fields of the line being
/// read, each copied once from the line and moved into the record the line adds. A plain line is
/// read from its split fields; when that fails (a field missing, too long or not converting) the
/// command reads the line again through the field parser, which reports what failed.
struct neutral_reading {
  design_file& file;
  neutral_design& design;
  int16_t& units_code;
  std::string_view context;  ///< the context message of the command being read
  bool split_plain_lines;    ///< plain lines are read from their split fields
  bool plain = false;        ///< the line is read from `fields`
  bool again = false;        ///< reading from `fields` failed: the line is to be read again
  plain_fields fields{};
  name_field names[4]{};
  name_field words[4]{};
  name_field layers[4]{};  ///< the layer names of a PAD line: side-1 from and to, side-2 from and to
  double reals[4] = {};
  int32_t integers[3] = {};
};

/// The command whose keyword begins with the whole field, ignoring case; the first in keyword
/// order wins. Only the keywords of the field's first letter need a look.
neutral_command neutral_command_of(std::string_view field) {
  int first = command_none;
  int last = command_none;
  switch (char_upper(field.empty() ? '\0' : field[0])) {
    case 'B': first = last = command_b_units; break;
    case 'N': first = command_net, last = command_n_via; break;
    case 'G': first = command_geom, last = command_g_pin; break;
    case 'C': first = command_comp, last = command_c_pin; break;
    case 'P': first = command_pad, last = command_p_shape; break;
    default: return command_none;
  }
  for (int command = first; command <= last; ++command) {
    if (text_istarts_with(command_keywords[command], field)) return static_cast<neutral_command>(command);
  }
  return command_none;
}

/// The next field of a plain line; none (and the line is to be read again) when there is none.
const std::string_view* plain_next(neutral_reading& reading) {
  if (reading.fields.next < reading.fields.count) return &reading.fields.fields[reading.fields.next++];
  reading.again = true;
  return nullptr;
}

/// Fails the reading of a plain line, which is then read again through the field parser.
bool plain_fail(neutral_reading& reading) {
  reading.again = true;
  return false;
}

bool read_name(neutral_reading& reading, name_field& out, std::size_t capacity = name_limit) {
  if (reading.plain) {
    const std::string_view* field = plain_next(reading);
    if (field == nullptr || field->size() > capacity) return plain_fail(reading);
    out.assign(*field);
    return true;
  }
  std::string_view value;
  if (design_file_read_value_view(reading.file, value, capacity) == 1) {
    out.assign(value);
    return true;
  }
  design_file_report_error(reading.file, reading.context);
  return false;
}

bool read_word(neutral_reading& reading, name_field& out) {
  if (reading.plain) {
    const std::string_view* field = plain_next(reading);
    if (field == nullptr || field->size() > field_short_text_limit) return plain_fail(reading);
    out.assign(*field);
    return true;
  }
  std::string_view word;
  if (!design_file_read_field_view(reading.file, field_short_text, word, reading.context)) return false;
  out.assign(word);
  return true;
}

bool read_real(neutral_reading& reading, double& out) {
  if (reading.plain) {
    const std::string_view* field = plain_next(reading);
    return (field != nullptr && parse_double(*field, out)) || plain_fail(reading);
  }
  return design_file_read_field(reading.file, field_real, out, reading.context);
}

bool read_integer(neutral_reading& reading, int32_t& out) {
  if (reading.plain) {
    const std::string_view* field = plain_next(reading);
    return (field != nullptr && parse_int(*field, out)) || plain_fail(reading);
  }
  return design_file_read_field(reading.file, field_integer, out, reading.context);
}

/// True if nothing but white space is left of the line.
bool rest_is_blank(const neutral_reading& reading) {
  if (reading.plain) return reading.fields.next >= reading.fields.count;
  return design_file_rest_is_blank(reading.file);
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
  } units[] = {{"inches", units_inches}, {"cm", units_cm},     {"mm", units_mm},
               {"mils", units_mils},     {"tmil", units_tmils}, {"microns", units_microns}};
  std::string_view unit;
  if (!design_file_read_field_view(reading.file, field_short_text, unit, reading.context)) return;
  for (const auto& known : units) {
    if (text_istarts_with(unit, known.name)) {
      reading.units_code = known.code;
      return;
    }
  }
}

void read_net(neutral_reading& reading) {
  if (!read_name(reading, reading.names[0], value_unlimited)) return;
  net* entry = record_new<net>();
  entry->name = std::move(reading.names[0]);
  list_append(reading.design.nets, entry);
}

void read_n_pin(neutral_reading& reading) {
  int32_t second_value = -1;
  if (!read_name(reading, reading.names[0]) || !read_real(reading, reading.reals[0]) ||
      !read_real(reading, reading.reals[1]) || !read_name(reading, reading.names[1]) ||
      !read_integer(reading, reading.integers[0])) {
    return;
  }
  if (!rest_is_blank(reading) && !read_integer(reading, second_value)) return;
  net* owner = reading.design.nets.tail;
  if (owner == nullptr) return report_missing_owner(reading, "NET", "N_PIN");
  net_pin* entry = record_new<net_pin>();
  entry->name = std::move(reading.names[0]);
  entry->second_name = std::move(reading.names[1]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->first_value = reading.integers[0];
  entry->second_value = second_value;
  list_append(owner->pins, entry);
}

void read_n_via(neutral_reading& reading) {
  if (!read_real(reading, reading.reals[0]) || !read_real(reading, reading.reals[1]) ||
      !read_name(reading, reading.names[0]) || !read_integer(reading, reading.integers[0]) ||
      !read_integer(reading, reading.integers[1])) {
    return;
  }
  net* owner = reading.design.nets.tail;
  if (owner == nullptr) return report_missing_owner(reading, "NET", "N_VIA");
  net_via* entry = record_new<net_via>();
  entry->pad_name = std::move(reading.names[0]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->from_layer = reading.integers[0];
  entry->to_layer = reading.integers[1];
  list_append(owner->vias, entry);
}

void read_geom(neutral_reading& reading) {
  if (!read_name(reading, reading.names[0])) return;
  geom* entry = record_new<geom>();
  entry->name = std::move(reading.names[0]);
  list_append(reading.design.geoms, entry);
}

int16_t mount_of(std::string_view word) {
  if (text_iequal(word, "Thru")) return mount_thru;
  if (text_iequal(word, "Surf")) return mount_surf;
  if (text_iequal(word, "Blind")) return mount_blind;
  return mount_other;
}

void read_g_pin(neutral_reading& reading) {
  double real_value = 0.0;
  if (!read_name(reading, reading.names[0]) || !read_real(reading, reading.reals[0]) ||
      !read_real(reading, reading.reals[1]) || !read_name(reading, reading.names[1]) ||
      !read_word(reading, reading.words[0])) {
    return;
  }
  if (!rest_is_blank(reading) && !read_real(reading, real_value)) return;
  geom* owner = reading.design.geoms.tail;
  if (owner == nullptr) return report_missing_owner(reading, "GEOM", "G_PIN");
  geom_pin* entry = record_new<geom_pin>();
  entry->name = std::move(reading.names[0]);
  entry->second_name = std::move(reading.names[1]);
  entry->mount = mount_of(reading.words[0]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->real_value = real_value;
  list_append(owner->pins, entry);
}

void read_comp(neutral_reading& reading) {
  for (name_field& name : reading.names) {
    if (!read_name(reading, name)) return;
  }
  bool placed = !rest_is_blank(reading);
  point location;
  int32_t values[2] = {0, 0};
  if (placed && (!read_real(reading, location.x) || !read_real(reading, location.y) ||
                 !read_integer(reading, values[0]) || !read_integer(reading, values[1]))) {
    return;
  }
  comp* entry = record_new<comp>();
  entry->name = std::move(reading.names[0]);
  entry->second_name = std::move(reading.names[1]);
  entry->third_name = std::move(reading.names[2]);
  entry->fourth_name = std::move(reading.names[3]);
  entry->placed = placed;
  entry->location = location;
  entry->first_value = values[0];
  entry->second_value = values[1];
  list_append(reading.design.comps, entry);
}

void read_c_pin(neutral_reading& reading) {
  int32_t* values = reading.integers;
  if (!read_name(reading, reading.names[0]) || !read_real(reading, reading.reals[0]) ||
      !read_real(reading, reading.reals[1]) || !read_integer(reading, values[0]) ||
      !read_integer(reading, values[1]) || !read_integer(reading, values[2]) ||
      !read_name(reading, reading.names[1]) || !read_name(reading, reading.names[2], value_unlimited)) {
    return;
  }
  comp* owner = reading.design.comps.tail;
  if (owner == nullptr) return report_missing_owner(reading, "COMP", "C_PIN");
  comp_pin* entry = record_new<comp_pin>();
  entry->name = std::move(reading.names[0]);
  entry->pad_name = std::move(reading.names[1]);
  entry->third_name = std::move(reading.names[2]);
  entry->location = {reading.reals[0], reading.reals[1]};
  entry->first_value = values[0];
  entry->side = values[1];
  entry->rotation = values[2];
  list_append(owner->pins, entry);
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
  name_field& category = reading.words[0];
  name_field& technology = reading.words[1];
  name_field& value = reading.words[2];
  name_field* layers = reading.layers;
  if (!read_word(reading, category) || !read_name(reading, reading.names[0]) ||
      !read_word(reading, technology) || !read_word(reading, value)) {
    return;
  }
  for (int i = 0; i < 4; ++i) string_field_empty(layers[i]);
  bool pin = text_iequal(category, "PIN");
  if (pin && (!read_word(reading, layers[0]) || !read_word(reading, layers[1]))) return;
  if (pin && text_iequal(technology, "SURF") && (!read_word(reading, layers[2]) || !read_word(reading, layers[3]))) {
    return;
  }
  pad* entry = record_new<pad>();
  entry->name = std::move(reading.names[0]);
  entry->pad_type = pad_type_of(category, technology);
  double number = 0.0;
  if (!text_iequal(value, "none") && parse_double(value, number)) entry->pad_value = number;
  if (entry->pad_type != pad_pin_surf) {
    layers[2] = layers[0];
    layers[3] = layers[1];
  }
  entry->side1_from_name = std::move(layers[0]);
  entry->side1_to_name = std::move(layers[1]);
  entry->side2_from_name = std::move(layers[2]);
  entry->side2_to_name = std::move(layers[3]);
  neutral_design_append_pad(reading.design, entry);
}

void read_p_shape(neutral_reading& reading) {
  name_field& layer = reading.words[0];
  name_field& shape = reading.words[1];
  double& width = reading.reals[0];
  double height = 0.0;
  point offset;
  if (!read_name(reading, reading.names[0]) || !read_word(reading, layer) || !read_word(reading, shape) ||
      !read_real(reading, width)) {
    return;
  }
  bool rectangle = text_iequal(shape, "RECTANGLE");
  if (rectangle && !read_real(reading, height)) return;
  if (!rest_is_blank(reading) &&
      (!read_word(reading, reading.words[2]) || !read_real(reading, offset.x) || !read_real(reading, offset.y))) {
    return;
  }
  pad* owner = find_pad(reading.design, reading.names[0]);
  if (owner == nullptr) return report_missing_owner(reading, "PAD", "P_SHAPE");
  pad_shape* entry = record_new<pad_shape>();
  entry->pad_name = std::move(reading.names[0]);
  if (text_iequal(shape, "CIRCLE")) {
    entry->shape_kind = shape_circle;
    height = width;
  } else if (rectangle) {
    entry->shape_kind = shape_rectangle;
  }
  entry->offset = offset;
  entry->width = width;
  entry->height = height;
  entry->layer_name = std::move(layer);
  list_append(owner->shapes, entry);
}

void read_command_fields(neutral_reading& reading, neutral_command command) {
  switch (command) {
    case command_b_units: return read_b_units(reading);
    case command_net: return read_net(reading);
    case command_n_pin: return read_n_pin(reading);
    case command_n_via: return read_n_via(reading);
    case command_geom: return read_geom(reading);
    case command_g_pin: return read_g_pin(reading);
    case command_comp: return read_comp(reading);
    case command_c_pin: return read_c_pin(reading);
    case command_pad: return read_pad(reading);
    case command_p_shape: return read_p_shape(reading);
    case command_none: return;
  }
}

/// Reads the fields of one line of the command into the design: from its split fields when the
/// line is plain, and through the field parser when it is not or when that fails.
void read_command(neutral_reading& reading, neutral_command command) {
  reading.context = command_contexts[command];
  design_file& file = reading.file;
  reading.again = false;
  reading.plain = reading.split_plain_lines && command != command_b_units &&
                  plain_fields_take(std::string_view(file.line).substr(file.position), file.continuation_char,
                                    reading.fields);
  read_command_fields(reading, command);
  if (!reading.again) return;
  // Reading the split fields leaves the file's position where the fields begin.
  reading.plain = false;
  read_command_fields(reading, command);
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
    neutral_reading reading{file, design, input.units_code, line_context, input.split_plain_lines};
    std::string_view keyword;
    while (design_file_next_line(file)) {
      if (design_file_line_is_blank(file)) continue;
      if (!design_file_read_field_view(file, field_long_text, keyword, line_context)) continue;
      neutral_command command = neutral_command_of(keyword);
      if (command != command_none) read_command(reading, command);
    }
  }
  design_file_close(file);
}
