// The board page: one self-contained HTML file made of the template, the style sheet, the board's
// data and the script. The data are a JSON record of names, layers and ranges, and the flat
// arrays of view_board as base64 of their little-endian bytes, each in HTML comments of its
// own (in the element "board-arrays": the first, with a header line, and those that follow it
// without one) that the script decodes into a typed array. The first comment's header says
// how to read it: "array id=NAME kind=KIND length=N" with the kind
// f64, f32, i32, u16 or u8 and the number of values, and, where the array is packed
// (view_pack.h), decimals=D (integers of that decimal step), shift=1 (values one above the
// true ones), runs=1 (pairs of a run's first position and its value) or varint=S (kind i32, the
// bytes the varints of each value's difference to the one S places before). The record's lists
// of names come last, each on a line of its own, so that the page reads the rest of the record
// first and the names once the board is drawn; on a page of two revisions only the comparison's
// field (view_compare_page.h), on a line of its own, follows them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "program/conversion.h"
#include "view/view_board.h"
#include "view/view_compare_page.h"

/// What the page says about where it came from.
struct view_page_source {
  std::string title;    ///< the board's name, shown as the page's title
  std::string version;  ///< the program's version
  /// For a page of two revisions, the comparison's data (view_compare_page.h); null for one
  /// board, whose page holds nothing of it.
  const view_compare_page* compare = nullptr;
};

/// The JSON record of everything but the flat arrays.
std::string view_page_board_json(const view_board& board, const view_page_source& source);

/// Writes the whole page on the stream; false if a piece of the template is missing (then
/// nothing is written). Write errors show on the stream.
bool view_page_write(std::FILE* stream, const view_board& board, const view_page_source& source);

/// Writes the page to the conversion's output as quorbel writes its own: refused when it names
/// an input, else through the output file (whole or not at all). Reports a failure on the
/// console and returns false.
bool view_page_save(const conversion& run, const view_board& board, const view_page_source& source);

/// As view_page_save for the board the conversion read, collected into `board` once the page is
/// open (view_board_collect): as quorbel computes its terminals while it writes them, the
/// terminal walk's reports follow the note that the page is written, and no page means no walk.
/// `prepare`, if given, runs on the collected board once the record's lists of names are
/// written, the last of the page that reads the board's names (which may then go with their
/// design), and before the comparison's field and the arrays: a comparison fills the source's
/// data there and frees what it no longer needs.
bool view_page_save_board(conversion& run, view_board& board, const view_page_source& source,
                          const std::function<void(view_board&)>& prepare = {});
