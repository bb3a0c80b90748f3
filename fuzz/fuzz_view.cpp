// Fuzzes quorbel-view's page on the whole job (the artwork order file, the tech file and the
// neutral file, separated by record separators, 0x1e), in memory: the board is read as the
// viewer reads it and its page written through the design file as the viewer writes it, and
// the same files are converted as quorbel converts them (the viewer's reading shares quorbel's
// reading of the rule files, as read once). The viewer's terminals must be
// quorbel's, in the same order at the same places; the page must hold its board's data where
// the page's reader looks for them. With QUORBEL_FUZZ_PAGES naming a folder, each page is also
// written there with what the board holds (NAME.html and NAME.json), for the page's own reader
// to decode under Node (fuzz/check_pages.mjs): fuzz/run does so over the grown corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "harness_support.h"
#include "program/conversion.h"
#include "view/view_board.h"
#include "view/view_compare.h"
#include "view/view_page.h"

namespace {

const std::string names[4] = {"order.rules", "tech.rules", "board.neutral", "board.terminals"};
const std::string page_name = "board.html";

/// Converts the files in the layer as quorbel does; the conversion is kept, as the board's
/// shares its reading of the rule files.
conversion* convert(file_layer& files) {
  conversion* run = conversion_create(names[0], names[1], names[2], names[3]);
  conversion_use_files(*run, files);
  run->neutral.keep = keep_terminals;
  conversion_read(*run);
  conversion_write(*run);
  return run;
}

/// The location of each terminal statement of the output, as the output prints it.
std::vector<std::string> terminal_locations(std::string_view output) {
  std::vector<std::string> locations;
  constexpr std::string_view head = "        terminal(@";
  for (std::size_t at = output.find(head); at != std::string_view::npos; at = output.find(head, at + 1)) {
    std::size_t end = output.find('\n', at);
    std::string_view line = output.substr(at, end - at);
    // The name is quoted with its quotes escaped: the six reals follow its closing quote.
    std::size_t close = line.rfind("\",");
    std::size_t first = line.find(',', close + 2);
    std::size_t second = line.find(',', first + 1);
    locations.emplace_back(line.substr(close + 2, second - close - 2));
  }
  return locations;
}

/// A location as the output prints it: "%6.5lf" twice.
std::string printed_location(double x, double y) {
  char text[2 * 330];
  std::snprintf(text, sizeof text, "%6.5lf,%6.5lf", x, y);
  return text;
}

/// True if the page's location prints as quorbel printed it. The page keeps no zero's sign, so
/// a zero of the page's stands where quorbel prints a zero of either sign.
bool prints_as(double x, double y, const std::string& printed) {
  for (int flips = 0; flips < 4; ++flips) {
    double shown_x = (flips & 1) != 0 && x == 0 ? -x : x;
    double shown_y = (flips & 2) != 0 && y == 0 ? -y : y;
    if (printed_location(shown_x, shown_y) == printed) return true;
  }
  return false;
}

/// The page written as quorbel-view writes it: through a design file in mode 4 (the layer's own
/// bytes).
std::string_view write_page(file_layer& files, const conversion& board, const view_board& view,
                            const std::string& name = page_name) {
  design_file page;
  design_file_init(page);
  page.layer = &files;
  design_file_set_path(page, name);
  design_file_set_mode(page, open_write_replace);
  design_file_open(page);
  if (page.stream == nullptr) fuzz::fail("the page could not be opened", "");
  if (!view_page_write(page.stream, view, {board.neutral_name, "fuzz"})) page.status |= design_file_write_failed;
  if (!design_file_close(page)) fuzz::fail("the page was not written", "");
  return *file_layer_find(files, name);
}

/// The viewer's reading of the board, under the rule files as quorbel read them, for the page
/// of that name.
conversion* open_board(file_layer& files, const conversion& quorbel, const std::string& page) {
  conversion* board = conversion_create_sharing_rules(quorbel, names[2], page);
  conversion_use_files(*board, files);
  board->neutral.keep = keep_board;
  return board;
}

/// One input in sixteen (threads cost a run dear): the board read and its page written again as
/// on a machine of two processors with a large file: read in stretches begun near offsets drawn
/// from the input, its pins' nets and its terminals found in stretches side by side. The page
/// and the console must be the first's.
void check_threaded_page(file_layer& files, const conversion& quorbel, std::string_view input, std::string_view page,
                         std::string_view console) {
  uint64_t hash = fuzz::input_hash(input);
  std::size_t size = file_layer_find(files, names[2])->size();
  if (size < 2 || hash % 16 != 1) return;
  // What the viewer's reading said: the console from its note of reading the neutral file on.
  // The note is a line of its own: a faulty line's echo may hold the same words.
  std::string said(console);
  const std::string note_line = "#   Reading: " + names[2] + " [From Read Neutral File]\n";
  std::size_t note = said.rfind(note_line);
  while (note != std::string::npos && note != 0 && said[note - 1] != '\n') {
    note = said.rfind(note_line, note - 1);
  }
  if (note == std::string::npos) fuzz::fail("the viewer did not say it read the neutral file", said);
  said.erase(0, note);
  const std::string first_page(page);
  const std::string threaded_name = "threaded.html";
  conversion* board = open_board(files, quorbel, threaded_name);
  board->threads = 2;
  // The threads cut each other's stretches while they read them, down to a few bytes.
  board->neutral.split_least = 1 + (hash >> 44) % 256;
  board->neutral.stretch_offsets = {1 + (hash >> 2) % (size - 1), 1 + (hash >> 33) % (size - 1)};
  if (board->neutral.stretch_offsets[0] > board->neutral.stretch_offsets[1]) {
    std::swap(board->neutral.stretch_offsets[0], board->neutral.stretch_offsets[1]);
  }
  console_sink_begin();
  conversion_read(*board);
  view_board view;
  view_board_collect(view, *board);
  std::string_view threaded_page = write_page(files, *board, view, threaded_name);
  std::string threaded_console = console_sink_end();
  if (threaded_console != said) fuzz::fail("the page's console differs on two threads", threaded_console);
  if (threaded_page != first_page) fuzz::fail("the page differs on two threads", "");
  conversion_release(board);
}

/// Where the text first holds "</script" in any case of its letters, as a browser ends a
/// script's text there; npos if nowhere.
std::size_t find_script_end(std::string_view text) {
  constexpr std::string_view tag = "script";
  for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1)) {
    std::string_view name = text.substr(at + 2, tag.size());
    bool same = name.size() == tag.size();
    for (std::size_t i = 0; same && i < tag.size(); ++i) {
      same = (name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]) == tag[i];
    }
    if (same) return at;
  }
  return std::string_view::npos;
}

/// The board's record as the page's reader finds it: the text of the element "board-data" up to
/// the first end tag of a script, which no name may bring forward.
void check_board_record(std::string_view page, const view_board& view) {
  constexpr std::string_view open = "<script type=\"application/json\" id=\"board-data\">";
  std::size_t start = page.find(open);
  if (start == std::string_view::npos) fuzz::fail("the page has no board record", "");
  start += open.size();
  std::string_view record = page.substr(start, find_script_end(page.substr(start)));
  if (!record.ends_with("\"end\":true}")) fuzz::fail("a name ends the page's board record early", record);
  // A comment opened in a script's text changes where the browser ends it.
  if (record.find("<!--") != std::string_view::npos) fuzz::fail("the board record opens a comment", record);
  std::string terminals = "\n\"terminals\":" + std::to_string(view_board_size(view)) + ",";
  if (record.find(terminals) == std::string_view::npos) fuzz::fail("the board record counts otherwise", record);
}

/// Writes the page and what its reader must find in it to the folder, named by the input.
void save_for_reader(const char* folder, std::string_view input, std::string_view page, const view_board& view) {
  uint64_t hash = fuzz::input_hash(input);
  char stem[32];
  std::snprintf(stem, sizeof stem, "/%016llx", static_cast<unsigned long long>(hash));
  // The page's legend tells pins from vias by their pads' kinds: a via may have a pin's pad.
  int64_t vias = 0;
  for (std::size_t i = 0; i < view_board_size(view); ++i) {
    auto pad = static_cast<std::size_t>(
        view.placement_ints[static_cast<std::size_t>(view.placement[i]) * placement_int_count + placement_pad]);
    vias += pad < view.pad_types.size() && view.pad_types[pad] >= pad_via_thru;
  }
  std::string expected = "{\"terminals\":" + std::to_string(view_board_size(view)) +
                         ",\"pins\":" + std::to_string(static_cast<int64_t>(view_board_size(view)) - vias) +
                         ",\"vias\":" + std::to_string(vias) +
                         ",\"placements\":" + std::to_string(view.placement_ints.size() / placement_int_count) +
                         ",\"shapes\":" + std::to_string(view.shape_ints.size() / shape_int_count) +
                         ",\"components\":" + std::to_string(view.components.size()) +
                         ",\"pinNames\":" + std::to_string(view.pin_names.size()) +
                         ",\"nets\":" + std::to_string(view.nets.size()) +
                         ",\"pads\":" + std::to_string(view.pads.size()) + ",\"xy\":\"";
  // The locations bit for bit, as hexadecimal of their little-endian bytes.
  std::vector<double> xy = view_packed_location_values(view.locations);
  for (std::size_t i = 0; i < xy.size(); ++i) {
    unsigned char bytes[8];
    std::memcpy(bytes, &xy[i], 8);
    char hex[17];
    for (int b = 0; b < 8; ++b) std::snprintf(hex + 2 * b, 3, "%02x", bytes[b]);
    expected += hex;
  }
  expected += "\"}\n";
  fuzz::write_file(std::string(folder) + stem + ".html", page);
  fuzz::write_file(std::string(folder) + stem + ".json", expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::put_job(input, names);
  file_layer& files = fuzz::memory_files();

  console_sink_begin();
  conversion* quorbel = convert(files);
  const std::string* written = file_layer_find(files, names[3]);
  if (written == nullptr) fuzz::fail("quorbel wrote no output", "");
  std::string_view output = *written;
  conversion* board = open_board(files, *quorbel, page_name);
  conversion_read(*board);
  view_board view;
  view_board_collect(view, *board);
  std::string_view page = write_page(files, *board, view);
  std::string_view console = console_sink_end_view();
  fuzz::check_console(console, {});
  check_threaded_page(files, *quorbel, input, page, console);

  // The viewer's terminals are quorbel's.
  std::vector<std::string> locations = terminal_locations(output);
  if (locations.size() != view_board_size(view)) fuzz::fail("the page counts other terminals than quorbel", output);
  std::vector<double> xy = view_packed_location_values(view.locations);
  if (xy.size() != 2 * locations.size()) fuzz::fail("a terminal of the page has no location", "");
  for (std::size_t i = 0; i < locations.size(); ++i) {
    if (prints_as(xy[2 * i], xy[2 * i + 1], locations[i])) continue;
    std::string shown = printed_location(xy[2 * i], xy[2 * i + 1]);
    fuzz::fail("a terminal of the page stands elsewhere", shown + "\n" + locations[i]);
  }
  if (view.counts.pin_terminals + view.counts.via_terminals != static_cast<int64_t>(view_board_size(view))) {
    fuzz::fail("pin and via terminals do not add up", "");
  }
  check_board_record(page, view);
  // The board compared with itself: every terminal pairs with itself, unchanged.
  view_compare_numbering numbering;
  view_compare_revision sides[2];
  for (view_compare_revision& side : sides) view_compare_name(side, view, numbering);
  for (view_compare_revision& side : sides) view_compare_read(side);
  view_compare same;
  view_compare_boards(same, sides[0], sides[1]);
  if (same.unchanged != static_cast<int64_t>(view_board_size(view)) || !same.removed.empty()) {
    fuzz::fail("a board compared with itself changed", view_compare_summary(same));
  }
  if (const char* folder = std::getenv("QUORBEL_FUZZ_PAGES")) save_for_reader(folder, input, page, view);
  conversion_release(board);
  conversion_release(quorbel);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
  return fuzz::mutate_job(data, size, max_size, seed);
}
