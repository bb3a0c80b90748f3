// quorbel-view: reads a board as quorbel does and writes one self-contained HTML page that draws
// every terminal, to pan, zoom, switch layers, hover and search.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ground/memory.h"
#include "ground/message.h"
#include "ground/process_setup.h"
#include "ground/version.h"
#include "input/name_resolution.h"
#include "program/conversion.h"
#include "view/view_board.h"
#include "view/view_encode.h"
#include "view/view_page.h"

namespace {

constexpr const char* program_name = "quorbel-view";

constexpr const char* usage_text =
    "usage: quorbel-view ARTWORK_ORDER TECH NEUTRAL [OUTPUT.html]\n"
    "\n"
    "Reads a board as quorbel does (the artwork order file, the tech file and the neutral\n"
    "file), computes every terminal and writes one self-contained HTML page that draws them:\n"
    "pan by dragging, zoom with the wheel, switch layers, hover a pad, search a component,\n"
    "net or pad. Faulty lines are reported as quorbel reports them. Without OUTPUT.html the\n"
    "page is written beside the neutral file, its extension replaced by .html.\n"
    "\n"
    "options:\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "exit status: 0 when every input was read and the page written; 1 when an input could\n"
    "not be opened (the page still shows what could be read) or the page could not be\n"
    "written; 2 for a faulty command line.\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program_name, text.c_str(), program_name);
  return 2;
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
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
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

  process_setup();
  std::string artwork_order_name = operands[0];
  std::string tech_name = operands[1];
  const std::string& neutral_name = operands[2];
  std::string output_name = operands.size() == 4 ? operands[3] : view_output_name(neutral_name);
  conversion* board = conversion_create(artwork_order_name, tech_name, neutral_name, output_name);
  // The page shows components, pins, nets, vias and pads: footprints, and the names no output
  // reads, would only be built, touched and freed again.
  board->neutral.keep = keep_board;
  conversion_resolve_names(*board);
  for (std::string_view text :
       {std::string_view(program_name), std::string_view(": "), std::string_view(board->artwork_order_name),
        std::string_view(" "), std::string_view(board->tech_name), std::string_view(" "),
        std::string_view(board->neutral_name)}) {
    console_print(text);
  }
  console_end_line();
  conversion_read(*board);
  bool inputs_read = conversion_opened_all(*board) && !conversion_input_failed(*board);

  view_board view;
  view_page_source source{base_name(neutral_name), quorbel_version};
  bool saved = view_page_save_board(*board, view, source);
  if (saved) {
    message_notef("Board page: %zu terminals (%lld pins, %lld vias) [From Write Board Page]", view_board_size(view),
                  static_cast<long long>(view.counts.pin_terminals), static_cast<long long>(view.counts.via_terminals));
  }
  conversion_release(board);
  console_flush();
  return inputs_read && saved ? 0 : 1;
}
