// The kind of a terminal's physical layer range (through, blind, buried, one outer layer),
// which picks its colour family on the board page.
#pragma once

#include <cstdint>
#include <string_view>

/// Kinds of a terminal's physical layer range.
enum view_range_kind : int16_t {
  range_through = 0,  ///< a through pad, or a range from the top to the bottom layer
  range_top = 1,      ///< the top layer alone
  range_bottom = 2,   ///< the bottom layer alone
  range_blind = 3,    ///< from one outer layer into the board
  range_buried = 4,   ///< inner layers only
  range_unknown = 5,  ///< layers that are not in the stack, or a range that runs backwards
};

/// The kind of the range [first, last] in a stack whose outer layers are `top` and `bottom`
/// (top below bottom in number); a through pad is always range_through.
view_range_kind view_range_classify(bool through, int32_t first, int32_t last, int32_t top, int32_t bottom);
/// The word the page shows for a range kind.
std::string_view view_range_word(view_range_kind kind);
