#include "view/view_page.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ground/message.h"
#include "input/design_file.h"
#include "program/conversion.h"
#include "view/view_assets.h"
#include "view/view_encode.h"
#include "view/view_pack.h"

static_assert(std::endian::native == std::endian::little, "the page reads its arrays as little-endian bytes");

namespace {

/// The places of the template, in the order they stand in it.
constexpr std::string_view template_places[] = {"{{title}}", "{{style}}", "{{board}}", "{{arrays}}", "{{script}}"};
constexpr std::size_t template_place_count = std::size(template_places);

/// Bytes encoded at a time: a multiple of three, so the pieces join into one base64 text, and of
/// eight, so that a piece packed from a column holds whole values.
constexpr std::size_t base64_chunk = 3 * 16384;
static_assert(base64_chunk % 8 == 0);
/// Characters of the JSON record handed to the stream at a time: a board of many names never
/// has its whole record in memory.
constexpr std::size_t json_piece = std::size_t{1} << 16;

void put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

/// The text with the characters that HTML gives a meaning escaped.
std::string html_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

const char* units_name(int16_t units_code) {
  switch (units_code) {
    case 1: return "inches";
    case 2: return "cm";
    case 3: return "mm";
    case 4: return "mils";
    case 5: return "tmils";
    case 7: return "microns";
    default: return "";
  }
}

/// A number as JSON has it; one that is not finite, which JSON cannot write, as null.
void json_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
}

void json_int(std::string& out, int64_t value) { out += std::to_string(value); }

/// The layer ranges as a JSON array of [first, last, kind].
void json_ranges(std::string& out, const std::vector<view_range>& ranges) {
  out += '[';
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    json_int(out, ranges[i].first);
    out += ',';
    json_int(out, ranges[i].last);
    out += ',';
    view_json_string(out, view_range_word(ranges[i].kind));
    out += ']';
  }
  out += ']';
}

/// Hands what the record holds so far to the stream, if it is written to one and holds a piece.
void json_pass_on(std::string& out, std::FILE* stream) {
  if (stream == nullptr || out.size() < json_piece) return;
  put(stream, out);
  out.clear();
}

void json_names(std::string& out, std::FILE* stream, const char* key, const view_array<std::string_view>& names) {
  out += '"';
  out += key;
  out += "\":[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    view_json_string(out, names[i]);
    json_pass_on(out, stream);
  }
  out += "],\n";
}

void json_layers(std::string& out, const view_board& board) {
  out += "\"physicalLayers\":[";
  for (std::size_t i = 0; i < board.physical_layers.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"index\":";
    json_int(out, board.physical_layers[i].index);
    out += ",\"name\":";
    view_json_string(out, board.physical_layers[i].name);
    out += '}';
  }
  out += "],\n\"artworkLayers\":[";
  for (std::size_t i = 0; i < board.artwork_layers.size(); ++i) {
    const view_artwork_layer& layer = board.artwork_layers[i];
    if (i > 0) out += ',';
    out += "{\"name\":";
    view_json_string(out, "artwork_" + std::to_string(layer.number));
    out += ",\"physical\":";
    json_int(out, layer.physical);
    out += ",\"names\":";
    view_json_string(out, layer.names);
    out += '}';
  }
  out += "],\n\"stack\":[";
  json_int(out, board.stack_top);
  out += ',';
  json_int(out, board.stack_bottom);
  out += "],\n\"ranges\":";
  json_ranges(out, board.ranges);
  out += ",\n";
}

void json_counts(std::string& out, const view_counts& counts) {
  const std::pair<const char*, int64_t> fields[] = {{"components", counts.components},
                                                    {"unplacedComponents", counts.unplaced_components},
                                                    {"pins", counts.pins},
                                                    {"vias", counts.vias},
                                                    {"pinTerminals", counts.pin_terminals},
                                                    {"viaTerminals", counts.via_terminals},
                                                    {"pinsWithNet", counts.pins_with_net}};
  out += "\"counts\":{";
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += fields[i].first;
    out += "\":";
    json_int(out, fields[i].second);
  }
  out += "},\n";
}

/// One flat array as HTML comments (which a browser reads much faster than the text of an
/// element): a header line "array id=... kind=... length=..." with anything more the page needs
/// to read it back, then its bytes in base64 (which holds neither "--" nor ">"), 64 KiB of text
/// to a comment, the further ones without a header.
/// `size` bytes are written, asked of `bytes_at(at, piece, buffer)` a piece at a time: it returns
/// where the `piece` bytes from `at` on lie, which may be `buffer` (base64_chunk bytes) filled.
template <class Bytes>
void write_array_pieces(std::FILE* stream, const char* id, const char* kind, std::size_t count, const std::string& more,
                        std::size_t size, Bytes bytes_at) {
  char head[200];
  std::snprintf(head, sizeof head, "<!--array id=%s kind=%s length=%zu", id, kind, count);
  put(stream, head);
  put(stream, more);
  put(stream, "\n");
  // Buffers for the largest piece, no larger than the array: a small board's page takes little.
  std::size_t most = size < base64_chunk ? size : base64_chunk;
  auto buffer = std::make_unique<unsigned char[]>(most);
  auto text = std::make_unique<char[]>(view_base64_size(most));
  for (std::size_t at = 0; at < size; at += base64_chunk) {
    // Each further piece in a comment of its own: a browser reads many short comments faster
    // than one long one.
    if (at > 0) put(stream, "--><!--");
    std::size_t piece = size - at < base64_chunk ? size - at : base64_chunk;
    const unsigned char* bytes = bytes_at(at, piece, buffer.get());
    char* end = view_base64_encode(bytes, piece, text.get());
    std::fwrite(text.get(), 1, static_cast<std::size_t>(end - text.get()), stream);
  }
  put(stream, "-->\n");
}

/// A column of 32-bit values as the varints of its differences (view_pack_varint_into), header
/// "varint=STRIDE", with `more` after it. `values_at(at, piece, buffer)` returns where the
/// `piece` values from `at` on lie, which may be `buffer` (varint_piece values) filled.
constexpr std::size_t varint_piece = base64_chunk / 8;
static_assert(varint_piece % 6 == 0 && varint_piece * view_pack_varint_most <= base64_chunk);
static_assert(placement_int_count <= 8);

template <class Values>
void write_varint_array(std::FILE* stream, const char* id, std::size_t count, std::size_t stride,
                        const std::string& more, Values values_at) {
  if (stride == 0 || stride > 8) stride = 1;  // the strides used are 1, 2 and placement_int_count
  char head[200];
  std::snprintf(head, sizeof head, "<!--array id=%s kind=i32 length=%zu varint=%zu", id, count, stride);
  put(stream, head);
  put(stream, more);
  put(stream, "\n");
  // Bytes wait in `held` until a whole piece of base64_chunk can be encoded: the pieces but the
  // last are multiples of three bytes, so their texts join into one base64 text.
  // Buffers no larger than the column's varints at their longest: a small board's page takes
  // little.
  std::size_t held_most = count < 2 * base64_chunk / view_pack_varint_most ? count * view_pack_varint_most
                                                                            : 2 * base64_chunk;
  auto held = std::make_unique<unsigned char[]>(held_most);
  auto values = std::make_unique<int32_t[]>(count < varint_piece ? count : varint_piece);
  auto text = std::make_unique<char[]>(view_base64_size(held_most < base64_chunk ? held_most : base64_chunk));
  int32_t last[8] = {};
  std::size_t size = 0;
  bool first = true;
  auto encode = [&](std::size_t bytes) {
    if (!first) put(stream, "--><!--");
    first = false;
    char* end = view_base64_encode(held.get(), bytes, text.get());
    std::fwrite(text.get(), 1, static_cast<std::size_t>(end - text.get()), stream);
    std::memmove(held.get(), held.get() + bytes, size - bytes);
    size -= bytes;
  };
  for (std::size_t at = 0; at < count; at += varint_piece) {
    std::size_t piece = count - at < varint_piece ? count - at : varint_piece;
    size += view_pack_varint_into(values_at(at, piece, values.get()), piece, stride, last, held.get() + size);
    if (size >= base64_chunk) encode(base64_chunk);
  }
  if (size > 0) encode(size);
  put(stream, "-->\n");
}

/// A column of 32-bit numbers whose neighbours lie near each other, as varints.
void write_varint_column(std::FILE* stream, const char* id, const view_array<int32_t>& column, std::size_t stride) {
  const int32_t* data = column.data();
  write_varint_array(stream, id, column.size(), stride, "",
                     [data](std::size_t at, std::size_t, int32_t*) { return data + at; });
}

void write_array(std::FILE* stream, const char* id, const char* kind, std::size_t count, const std::string& more,
                 const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  write_array_pieces(stream, id, kind, count, more, size,
                     [bytes](std::size_t at, std::size_t, unsigned char*) { return bytes + at; });
}

template <class T>
void write_plain_array(std::FILE* stream, const char* id, const char* kind, const view_array<T>& values) {
  write_array(stream, id, kind, values.size(), "", values.data(), values.size() * sizeof(T));
}

/// A column of numbers from -1 up, in its narrowest width.
void write_index_array(std::FILE* stream, const char* id, const view_array<int32_t>& values) {
  view_index_width width = view_pack_index_width(values.data(), values.size());
  if (width == index_i32) {
    // As they are: no copy of a column of millions.
    write_array(stream, id, "i32", values.size(), "", values.data(), values.size() * 4);
    return;
  }
  // Packed a piece at a time, as it is written: no packed copy of the whole column.
  auto step = static_cast<std::size_t>(width);
  const int32_t* data = values.data();
  write_array_pieces(stream, id, width == index_u8 ? "u8" : "u16", values.size(), " shift=1", values.size() * step,
                     [data, width, step](std::size_t at, std::size_t piece, unsigned char* buffer) {
                       view_pack_index_into(data + at / step, piece / step, width, buffer);
                       return static_cast<const unsigned char*>(buffer);
                     });
}

/// The locations: as whole numbers of a decimal step when they all are, else as they are.
void write_locations(std::FILE* stream, const view_board& board) {
  const view_packed_locations& locations = board.locations;
  if (locations.decimals < 0) {
    write_array(stream, "terminal-xy", "f64", locations.count, "", locations.doubles.data(), locations.count * 8);
    return;
  }
  // Packed as they came: x and y each as the difference to the last terminal's.
  write_array(stream, "terminal-xy", "i32", locations.count,
              " varint=2 decimals=" + std::to_string(locations.decimals), locations.varints.data(),
              locations.varints.size());
}

/// The comparison's arrays, for a page of two revisions.
void write_compare_arrays(std::FILE* stream, const view_compare_page& compare) {
  const std::vector<int32_t>& runs = compare.diff_runs;
  write_array(stream, "terminal-diff", "i32", runs.size(), " runs=1", runs.data(), runs.size() * 4);
  write_array(stream, "old-xy", "f64", compare.old_xy.size(), "", compare.old_xy.data(), compare.old_xy.size() * 8);
  write_array(stream, "old-boxes", "f32", compare.old_boxes.size(), "", compare.old_boxes.data(),
              compare.old_boxes.size() * 4);
  const int32_t* ints = compare.old_ints.data();
  write_varint_array(stream, "old-ints", compare.old_ints.size(), compare_old_int_count, "",
                     [ints](std::size_t at, std::size_t, int32_t*) { return ints + at; });
}

void write_arrays(std::FILE* stream, const view_board& board) {
  write_locations(stream, board);
  write_varint_column(stream, "terminal-placement", board.placement, 1);
  std::vector<int32_t> runs = view_pack_runs(board.component.data(), board.component.size());
  write_array(stream, "terminal-component", "i32", runs.size(), " runs=1", runs.data(), runs.size() * 4);
  write_index_array(stream, "terminal-pin", board.pin_name);
  write_varint_column(stream, "terminal-net", board.net, 1);
  write_varint_column(stream, "placement-ints", board.placement_ints, placement_int_count);
  write_plain_array(stream, "placement-boxes", "f32", board.placement_boxes);
  write_plain_array(stream, "shape-reals", "f32", board.shape_reals);
  write_plain_array(stream, "shape-ints", "i32", board.shape_ints);
}

/// Splits the template at its places; false when one is missing or out of order.
bool split_template(std::string_view text, std::string_view (&pieces)[template_place_count + 1]) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < template_place_count; ++i) {
    std::size_t found = text.find(template_places[i], at);
    if (found == std::string_view::npos) return false;
    pieces[i] = text.substr(at, found - at);
    at = found + template_places[i].size();
  }
  pieces[template_place_count] = text.substr(at);
  return true;
}

/// The comparison's field of the record: the old revision's name, the counts, the old board's
/// layer ranges and the names its rows use.
void json_compare(std::string& out, std::FILE* stream, const view_compare_page& compare) {
  out += "\"compare\":{\"against\":";
  view_json_string(out, compare.against);
  const std::pair<const char*, int64_t> counts[] = {{"added", compare.added},
                                                    {"removed", compare.removed},
                                                    {"moved", compare.moved},
                                                    {"changed", compare.changed},
                                                    {"unchanged", compare.unchanged}};
  for (auto [key, value] : counts) {
    out += ",\"";
    out += key;
    out += "\":";
    json_int(out, value);
  }
  out += ",\"rows\":";
  json_int(out, static_cast<int64_t>(compare.old_xy.size() / 2));
  out += ",\"oldRanges\":";
  json_ranges(out, compare.old_ranges);
  out += ",\"names\":[";
  for (std::size_t i = 0; i < compare.names.size(); ++i) {
    if (i > 0) out += ',';
    view_json_string(out, compare.names[i]);
    json_pass_on(out, stream);
  }
  out += "]},\n";
}

/// The JSON record into `out`; with a stream, handed to it a piece at a time as it is made (the
/// rest stays in `out`). `names_written`, if given, runs once the lists of names are made (the
/// board's names are not read after it), before the comparison's field, which comes last.
void board_json(std::string& out, std::FILE* stream, const view_board& board, const view_page_source& source,
                const std::function<void(view_board&)>* names_written = nullptr, view_board* collected = nullptr) {
  out += "{\"format\":1,\n\"title\":";
  view_json_string(out, source.title);
  out += ",\n\"version\":";
  view_json_string(out, source.version);
  out += ",\n\"units\":";
  view_json_string(out, units_name(board.units_code));
  out += ",\n\"terminals\":";
  json_int(out, static_cast<int64_t>(view_board_size(board)));
  out += ",\n\"bounds\":[";
  const double bounds[] = {board.bounds.min.x, board.bounds.min.y, board.bounds.max.x, board.bounds.max.y};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) out += ',';
    json_number(out, bounds[i]);
  }
  out += "],\n";
  json_counts(out, board.counts);
  json_layers(out, board);
  out += "\"padTypes\":[";
  for (std::size_t i = 0; i < board.pad_types.size(); ++i) {
    if (i > 0) out += ',';
    json_int(out, board.pad_types[i]);
  }
  out += "],\n\"padDrills\":[";
  for (std::size_t i = 0; i < board.pad_drills.size(); ++i) {
    if (i > 0) out += ',';
    json_number(out, board.pad_drills[i]);
  }
  out += "],\n";
  json_names(out, stream, "pads", board.pads);
  json_names(out, stream, "components", board.components);
  json_names(out, stream, "pinNames", board.pin_names);
  json_names(out, stream, "nets", board.nets);
  if (names_written != nullptr && *names_written) (*names_written)(*collected);
  if (source.compare != nullptr) json_compare(out, stream, *source.compare);
  out += "\"end\":true}";
}

}  // namespace

std::string view_page_board_json(const view_board& board, const view_page_source& source) {
  std::string out;
  board_json(out, nullptr, board, source);
  return out;
}

namespace {

/// Writes the page (view_page_write), running `names_written` on the collected board, if given,
/// once its names are written.
bool write_page(std::FILE* stream, const view_board& board, const view_page_source& source,
                const std::function<void(view_board&)>* names_written, view_board* collected) {
  std::string_view pieces[template_place_count + 1];
  if (!split_template(view_asset_template, pieces)) return false;
  put(stream, pieces[0]);
  put(stream, html_text(source.title));
  put(stream, pieces[1]);
  put(stream, view_asset_style);
  put(stream, pieces[2]);
  std::string record;
  // Grown as a large board fills it, up to a little over a piece.
  record.reserve(json_piece / 4);
  board_json(record, stream, board, source, names_written, collected);
  put(stream, record);
  put(stream, pieces[3]);
  write_arrays(stream, board);
  if (source.compare != nullptr) write_compare_arrays(stream, *source.compare);
  put(stream, pieces[4]);
  put(stream, view_asset_script);
  put(stream, pieces[5]);
  return true;
}

}  // namespace

bool view_page_write(std::FILE* stream, const view_board& board, const view_page_source& source) {
  return write_page(stream, board, source, nullptr, nullptr);
}

namespace {

/// Opens the conversion's output as quorbel opens its own, says so on the console, has
/// `write(stream)` write the page (false: a piece of it is missing) and closes the output;
/// false, reported, when it was refused or could not be written.
template <class Write>
bool save_page(const conversion& run, Write write) {
  if (conversion_output_is_an_input(run, "Write Board Page")) return false;
  design_file page;
  design_file_init(page);
  design_file_set_path(page, run.output_name);
  design_file_set_mode(page, open_write_replace);
  design_file_open(page);
  if (page.stream == nullptr) return false;
  message_notef("Writing: %s [From Write Board Page]", page.path.c_str());
  if (!write(page.stream)) page.status |= design_file_write_failed;
  if (!design_file_close(page)) {
    message_errorf("Error: Can not write file: %s [From File I/O]!", page.path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool view_page_save(const conversion& run, const view_board& board, const view_page_source& source) {
  return save_page(run, [&](std::FILE* stream) { return view_page_write(stream, board, source); });
}

bool view_page_save_board(conversion& run, view_board& board, const view_page_source& source,
                          const std::function<void(view_board&)>& prepare) {
  return save_page(run, [&](std::FILE* stream) {
    view_board_collect(board, run);
    return write_page(stream, board, source, &prepare, &board);
  });
}
