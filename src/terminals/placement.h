// The placement transform: a pad's extent, known around the pad origin, carried to its place on
// the board: mirrored for the far side, turned by whole degrees through the polar form, moved to
// the pin's or via's location, and boxed again as an axis-parallel rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ground/geometry.h"

/// Values closer than this count as equal in compare_within.
constexpr double placement_tolerance = 5e-7;
/// Degrees to radians: pi / 180.
constexpr double placement_degree = 0.017453292519943295;
/// A right angle in radians: pi / 2.
constexpr double placement_right_angle = 1.5707963267948966;
/// A straight angle in radians: pi.
constexpr double placement_straight_angle = 3.141592653589793;

/// The side value of the far side of the board, whose pads are mirrored.
constexpr int32_t placement_far_side = 2;

/// 0 if a lies below b by more than the tolerance, 2 if above by more, 1 otherwise.
int16_t compare_within(double a, double b);
/// Degrees times pi / 180.
double degrees_to_radians(double degrees);
/// The angle of the point about the origin in radians; axes within the tolerance are exact.
double point_angle(const point& p);
/// Negates x if bit 0 of `mirror` is set, then y if bit 1 is set.
void mirror_point(point& p, int32_t mirror);
/// Turns the point about the origin by `rotation` degrees, counter-clockwise, in polar form.
void rotate_point(point& p, int32_t rotation);
/// Moves the point by (dx, dy).
void translate_point(point& p, double dx, double dy);
/// Mirrors, turns, then moves the point by the offset.
void transform_point(point& p, const point& offset, int32_t rotation, int32_t mirror);
/// Replaces the rectangle by the bounding box of its four transformed corners.
void transform_extent(point& min, point& max, const point& offset, int32_t rotation, int32_t mirror);
/// The mirror bits of a placement on `side`: the far side mirrors left to right.
int32_t placement_mirror(int32_t side);
/// The polar form of the extent's corners, each first mirrored by `mirror`.
void corners_polar_of(const point& min, const point& max, int32_t mirror, corners_polar& out);

/// The extent of a pad placed at `location` turned by `rotation` on `side` (2 mirrors); the
/// inputs stay unchanged.
void place_extent(const point& location, int32_t rotation, int32_t side, const point& extent_min,
                  const point& extent_max, point& out_min, point& out_max);

/// Remembers the turned corners of recent placements. Every placement of the same extent with
/// the same rotation and side turns the same four corners, which then only move to the location;
/// a board places each pad in a handful of ways, many thousand times.
struct placement_memo {
  struct entry {
    double key[5] = {};   ///< the extent's min x, min y, max x, max y and the turn in degrees
    int32_t mirror = -1;  ///< the mirror bits; -1 while the entry holds nothing
    point corners[4];     ///< the corners mirrored and turned, not yet moved
  };
  std::vector<entry> entries;  ///< direct-mapped by a hash of the key; a power of two long
};

/// Most entries of a placement memo, which a board with thousands of placed pins fills.
constexpr std::size_t placement_memo_largest = 4096;

/// Entries of a direct-mapped memo for at most `keys` different keys: a power of two of at
/// least 16, twice the keys where that stays within `largest` (a power of two), else `largest`.
std::size_t memo_size_for(std::size_t keys, std::size_t largest);
/// Empties the memo and sizes it for `placements` placements at most (the pins and vias of a
/// board); a small board then takes only a few pages for it.
void placement_memo_prepare(placement_memo& memo, std::size_t placements);
/// As place_extent, with the same result to the last bit, taking the turned corners from the
/// memo when it holds them (a memo not yet prepared is prepared for the most placements). `polar`, if given, is
/// corners_polar_of the extent under the placement's mirror, which a miss then turns without working it out again.
void place_extent_memo(placement_memo& memo, const point& location, int32_t rotation, int32_t side,
                       const point& extent_min, const point& extent_max, point& out_min, point& out_max,
                       const corners_polar* polar = nullptr);
/// Asks the processor to bring into its cache, ahead of place_extent_memo, the memo's entry for
/// such a placement; changes nothing.
void place_extent_memo_prefetch(const placement_memo& memo, int32_t rotation, int32_t side, const point& extent_min,
                                const point& extent_max);
