// Packing the page's large arrays small: the board page is read by a browser, whose time grows
// with the page's size. Locations that are whole numbers of hundredths (or any decimal step down
// to a millionth) travel as 32-bit integers with their step; numbers into name tables travel in
// the narrowest unsigned width, shifted by one so that "none" (-1) is 0; a column that holds
// long runs of one value travels as its runs; a column whose neighbours lie near each other
// (locations, placements, nets in file order) travels as the varints of its differences. Each
// packing is exact: the page gets back the
// very values of view_board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/view_array.h"

/// Decimal digits after the point that view_pack_decimals tries, at most.
constexpr int view_pack_most_decimals = 6;
/// 10^d for d decimals (0 to view_pack_most_decimals): a packed integer n stands for n / 10^d.
constexpr double view_pack_scales[view_pack_most_decimals + 1] = {1, 10, 100, 1000, 1e4, 1e5, 1e6};

/// The fewest decimals d (0 to 6) such that every value is an integer n in the 32-bit range
/// with n / 10^d giving back the value exactly; -1 when there is none.
int view_pack_decimals(const double* values, std::size_t count);
/// The integers n of view_pack_decimals for d decimals.
view_array<int32_t> view_pack_scaled(const double* values, std::size_t count, int decimals);
/// view_pack_scaled into `out` (count integers), so that a column is packed a piece at a time.
void view_pack_scaled_into(const double* values, std::size_t count, int decimals, int32_t* out);

/// Widths of a packed column of numbers from -1 up.
enum view_index_width : int16_t { index_u8 = 1, index_u16 = 2, index_i32 = 4 };
/// The narrowest width for the values (all -1 or more): u8 or u16 hold the value plus one.
view_index_width view_pack_index_width(const int32_t* values, std::size_t count);
/// The bytes of the column in that width, little-endian.
view_array<unsigned char> view_pack_index(const int32_t* values, std::size_t count, view_index_width width);
/// view_pack_index into `out` (count times the width bytes), so that a column is packed a piece
/// at a time.
void view_pack_index_into(const int32_t* values, std::size_t count, view_index_width width, unsigned char* out);

/// The column as runs: pairs of the first position of a run and its value.
std::vector<int32_t> view_pack_runs(const int32_t* values, std::size_t count);

/// Most bytes that view_pack_varint_into writes for one value.
constexpr std::size_t view_pack_varint_most = 5;
/// Writes each value as the difference to the value `stride` places before it (to `last[k]` for
/// the k-th of the first `stride`), zigzagged (0, -1, 1, -2, ... become 0, 1, 2, 3, ...) and
/// written 7 bits a byte, the lowest first, a set high bit telling that more follow: 1 to 5
/// bytes a value. `last` holds `stride` values (zeros before the first piece) and is left
/// holding the piece's last ones, so that a column is packed a piece at a time, every piece but
/// the last a whole number of strides. Returns the bytes written.
std::size_t view_pack_varint_into(const int32_t* values, std::size_t count, std::size_t stride, int32_t* last,
                                  unsigned char* out);

/// The integers that view_pack_varint_into wrote, from zeros, `count` values with that stride
/// (1 to 8; any other is taken as 1), into `out` (room for `count`).
void view_unpack_varints_into(const unsigned char* bytes, std::size_t size, std::size_t count, std::size_t stride,
                              int32_t* out);
/// view_unpack_varints_into, as a new column.
std::vector<int32_t> view_unpack_varints(const unsigned char* bytes, std::size_t size, std::size_t count,
                                         std::size_t stride);

/// The terminals' locations packed as they come, two coordinates a terminal: while every
/// coordinate so far is a whole number of one decimal step (the fewest decimals, as
/// view_pack_decimals finds them for all of them), the varints of those integers' differences,
/// x to x and y to y (view_pack_varint_into, stride 2); once one has no such step, the doubles
/// themselves. A board's locations then take about a third of their doubles' room, and the page
/// writes them as they are.
struct view_packed_locations {
  int decimals = 0;                   ///< the step; -1 once the coordinates are kept as doubles
  std::size_t count = 0;              ///< coordinates, two a terminal
  view_array<unsigned char> varints;  ///< while decimals >= 0
  view_array<double> doubles;         ///< once decimals < 0
  int32_t last[2] = {};               ///< the integers of the last x and y
};

/// Room for that many terminals, which the system backs only as it is written.
void view_pack_locations_reserve(view_packed_locations& packed, std::size_t terminals);
/// Adds a terminal's location. A coordinate that needs a finer step packs every one before it
/// again with that step; one that has none turns them all into doubles.
void view_pack_location_add(view_packed_locations& packed, double x, double y);
/// The coordinates, x and y of each terminal in turn, as they were added.
std::vector<double> view_packed_location_values(const view_packed_locations& packed);
