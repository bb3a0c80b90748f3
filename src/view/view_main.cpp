// quorbel-view: reads a board as quorbel does and writes one self-contained HTML page that draws
// every terminal, to pan, zoom, switch layers, hover and search.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ground/memory.h"
#include "ground/message.h"
#include "ground/ordered_work.h"
#include "ground/process_setup.h"
#include "ground/version.h"
#include "input/name_resolution.h"
#include "program/conversion.h"
#include "view/view_board.h"
#include "view/view_compare.h"
#include "view/view_compare_page.h"
#include "view/view_encode.h"
#include "view/view_page.h"

namespace {

constexpr const char* program_name = "quorbel-view";

constexpr const char* usage_text =
    "usage: quorbel-view [--against OLD_NEUTRAL [--against-order FILE] [--against-tech FILE]]\n"
    "                    ARTWORK_ORDER TECH NEUTRAL [OUTPUT.html]\n"
    "\n"
    "Reads a board as quorbel does (the artwork order file, the tech file and the neutral\n"
    "file), computes every terminal and writes one self-contained HTML page that draws them:\n"
    "pan by dragging, zoom with the wheel, switch layers, hover a pad, search a component,\n"
    "net or pad. Faulty lines are reported as quorbel reports them. Without OUTPUT.html the\n"
    "page is written beside the neutral file, its extension replaced by .html.\n"
    "\n"
    "options:\n"
    "  --against OLD_NEUTRAL   compare with an older revision of the board: its neutral\n"
    "                          file is read too, and the console sums up which terminals\n"
    "                          were added, removed, moved or changed\n"
    "  --against-order FILE    the older revision's own artwork order file\n"
    "  --against-tech FILE     the older revision's own tech file\n"
    "  -h, --help              print this help and exit\n"
    "  --version               print the version and exit\n"
    "\n"
    "exit status: 0 when every input was read and the page written; 1 when an input could\n"
    "not be opened (the page still shows what could be read) or the page could not be\n"
    "written; 2 for a faulty command line.\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program_name, text.c_str(), program_name);
  return 2;
}

/// The value of an option that takes one, if the word is that option: the rest of the word
/// after '=', or else the next word. False when it has none.
bool option_value(std::string_view word, std::string_view name, int& i, int argc, char** argv, std::string& value,
                  bool& matched) {
  matched = false;
  if (word == name) {
    matched = true;
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return !value.empty();
  }
  if (word.size() > name.size() && word.substr(0, name.size()) == name && word[name.size()] == '=') {
    matched = true;
    value = std::string(word.substr(name.size() + 1));
  }
  return !matched || !value.empty();
}

/// Creates a revision's conversion, kept as the page needs it, with its names resolved.
conversion* open_revision(const std::string& artwork_order_name, const std::string& tech_name,
                          const std::string& neutral_name, const std::string& output_name) {
  conversion* board = conversion_create(artwork_order_name, tech_name, neutral_name, output_name);
  // The page shows components, pins, nets, vias and pads: footprints, and the names no output
  // reads, would only be built, touched and freed again.
  board->neutral.keep = keep_board;
  board->threads = process_threads();
  conversion_resolve_names(*board);
  return board;
}

/// The last part of a path: the board's name on the page.
std::string base_name(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

int main(int argc, char** argv) {
  // Memory running out is a failed run for the viewer, from the first allocation on: even the
  // command line's words are copied.
  memory_control_init(1);
  // A design given back while the program goes on (the N_PIN lines, an older revision's whole
  // design) must go back to the system: with the threshold fixed, every block of the arenas is
  // a mapping of its own, not heap that a later, larger block cannot reuse.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  // The threads that read a large neutral file allocate little: an allocator arena each would
  // only hold memory.
  mallopt(M_ARENA_MAX, 1);
  std::vector<std::string> operands;
  std::string against;  // the older revision's neutral file, and its own rule files if given
  std::string against_order;
  std::string against_tech;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!options_done) {
      bool matched = false;
      for (auto [name, value] : {std::pair{"--against", &against}, std::pair{"--against-order", &against_order},
                                 std::pair{"--against-tech", &against_tech}}) {
        if (!option_value(word, name, i, argc, argv, *value, matched)) {
          return usage_error("option " + std::string(name) + " needs a file");
        }
        if (matched) break;
      }
      if (matched) continue;
    }
    if (!options_done && (word == "-h" || word == "--help")) {
      std::fputs(usage_text, stdout);
      return 0;
    }
    if (!options_done && word == "--version") {
      std::printf("%s %s\n", program_name, quorbel_version);
      return 0;
    }
    if (!options_done && word == "--") {
      options_done = true;
    } else if (!options_done && word.size() > 1 && word[0] == '-') {
      return usage_error("unknown option: " + std::string(word));
    } else {
      operands.emplace_back(word);
    }
  }
  if (operands.size() < 3 || operands.size() > 4) {
    return usage_error(operands.size() < 3 ? "missing operands" : "too many operands");
  }
  if (against.empty() && (!against_order.empty() || !against_tech.empty())) {
    return usage_error("--against-order and --against-tech go with --against");
  }

  process_setup();
  std::string artwork_order_name = operands[0];
  std::string tech_name = operands[1];
  const std::string& neutral_name = operands[2];
  std::string output_name = operands.size() == 4 ? operands[3] : view_output_name(neutral_name);
  conversion* board = open_revision(artwork_order_name, tech_name, neutral_name, output_name);
  for (std::string_view text :
       {std::string_view(program_name), std::string_view(": "), std::string_view(board->artwork_order_name),
        std::string_view(" "), std::string_view(board->tech_name), std::string_view(" "),
        std::string_view(board->neutral_name)}) {
    console_print(text);
  }
  console_end_line();

  // An older revision is read first, whole, into its own page data; every report between the
  // two notes belongs to it.
  conversion* old_board = nullptr;
  view_board old_view;
  view_compare_numbering numbering;
  view_compare_revision old_side;
  bool inputs_read = true;
  if (!against.empty()) {
    old_board = open_revision(against_order.empty() ? artwork_order_name : against_order,
                              against_tech.empty() ? tech_name : against_tech, against, output_name);
    message_notef("Old revision: %s %s %s [From Compare Revisions]", old_board->artwork_order_name.c_str(),
                  old_board->tech_name.c_str(), old_board->neutral_name.c_str());
    conversion_read(*old_board);
    inputs_read = conversion_opened_all(*old_board) && !conversion_input_failed(*old_board);
    view_board_collect(old_view, *old_board);
    // What the comparison needs of the older revision is numbered and kept; its design goes
    // before the new one is read. Its columns wait as the board has them (packed places, and
    // a number per terminal), not read into the comparison's larger lists, while the new
    // revision is read: the most the run holds at once.
    view_compare_name(old_side, old_view, numbering);
    view_board_drop_names(old_view);
    conversion_drop_design(*old_board);
    message_notef("New revision: %s %s %s [From Compare Revisions]", board->artwork_order_name.c_str(),
                  board->tech_name.c_str(), board->neutral_name.c_str());
  }
  conversion_read(*board);
  inputs_read = inputs_read && conversion_opened_all(*board) && !conversion_input_failed(*board);

  view_board view;
  view_page_source source{base_name(neutral_name), quorbel_version};
  // Two revisions: the comparison is made once the new board is collected and its names are
  // written, before the page's comparison and arrays, which show it; what it needed of either
  // side goes before the arrays are written.
  view_compare_page compare_page;
  auto compare = [&](view_board& collected) {
    view_compare_revision new_side;
    view_compare_name(new_side, collected, numbering);
    // The page has written the board's names: they and their design go before the comparison.
    view_board_drop_names(collected);
    conversion_drop_design(*board);
    // The two sides are read side by side (on one thread, the older first); once it is read,
    // the comparison has the older board's places for good (it reads its nets and pin names).
    ordered_work_run<int>(
        2, board->threads, 2, [&](int&, std::size_t side, bool) { view_compare_read(side == 0 ? old_side : new_side); },
        [&](std::size_t side) {
          if (side != 0) return;
          old_view.locations = {};
        });
    view_compare changes;
    view_compare_boards(changes, old_side, new_side, board->threads);
    new_side = view_compare_revision{};
    compare_page.against = base_name(against);
    view_compare_page_make(compare_page, changes, old_side, numbering);
    changes = view_compare{};
    old_side = view_compare_revision{};
    old_view = view_board{};
  };
  std::function<void(view_board&)> prepare;
  if (old_board != nullptr) {
    source.compare = &compare_page;
    prepare = compare;
  }
  // The page may name no input of either revision.
  bool saved = !(old_board != nullptr && conversion_output_is_an_input(*old_board, "Write Board Page")) &&
               view_page_save_board(*board, view, source, prepare);
  if (saved) {
    message_notef("Board page: %zu terminals (%lld pins, %lld vias) [From Write Board Page]", view_board_size(view),
                  static_cast<long long>(view.counts.pin_terminals), static_cast<long long>(view.counts.via_terminals));
  }
  if (old_board != nullptr && saved) {
    message_notef("%s [From Compare Revisions]", compare_page.summary.c_str());
  }
  conversion_release(old_board);
  conversion_release(board);
  console_flush();
  return inputs_read && saved ? 0 : 1;
}
