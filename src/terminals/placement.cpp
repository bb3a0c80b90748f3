#include "terminals/placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ground/keyed_hash.h"

int16_t compare_within(double a, double b) {
  if (a < b - placement_tolerance) return 0;
  if (a > b + placement_tolerance) return 2;
  return 1;
}

double degrees_to_radians(double degrees) { return degrees * placement_degree; }

double point_angle(const point& p) {
  int16_t sx = compare_within(p.x, 0.0);
  int16_t sy = compare_within(p.y, 0.0);
  if (sx == 1 && sy == 1) return 0.0;
  if (sx == 1) return sy == 2 ? placement_right_angle : -placement_right_angle;
  if (sy == 1) return sx == 2 ? 0.0 : placement_straight_angle;
  return std::atan2(p.y, p.x);
}

void mirror_point(point& p, int32_t mirror) {
  if ((mirror & 1) != 0) p.x = -p.x;
  if ((mirror & 2) != 0) p.y = -p.y;
}

namespace {
// The turns below carry their whole degrees as a double, which holds every 32-bit rotation and
// its negation exactly (the far side negates the rotation, and -(-2^31) is no 32-bit value).
/// The point at the angle and distance from the origin, turned on by the degrees.
point turned_from_polar(double angle, double radius, double degrees) {
  angle = angle + degrees_to_radians(degrees);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

/// As rotate_point_by, for a point whose distance from the origin, hypot(p.x, p.y), is known.
void rotate_point_at_radius(point& p, double radius, double degrees) {
  p = turned_from_polar(point_angle(p), radius, degrees);
}

void rotate_point_by(point& p, double degrees) {
  // Even a turn by 0 goes through the polar form, so every point is treated alike: a point
  // within the tolerance of an axis comes back exactly on it.
  rotate_point_at_radius(p, std::hypot(p.x, p.y), degrees);
}

void transform_point_by(point& p, const point& offset, double degrees, int32_t mirror) {
  mirror_point(p, mirror);
  rotate_point_by(p, degrees);
  translate_point(p, offset.x, offset.y);
}

/// The corners of their polar form turned by the degrees (not yet moved).
void turn_polar(const corners_polar& polar, double degrees, point corners[4]) {
  for (int i = 0; i < 4; ++i) corners[i] = turned_from_polar(polar.angle[i], polar.radius[i], degrees);
}

/// The extent's corners in their fixed order, each mirrored and turned (not yet moved).
void turn_corners(const point& min, const point& max, double degrees, int32_t mirror, point corners[4]) {
  corners_polar polar;
  corners_polar_of(min, max, mirror, polar);
  turn_polar(polar, degrees, corners);
}

/// Moves the turned corners by the offset and boxes them.
void move_and_box(const point turned[4], const point& offset, point& min, point& max) {
  point corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = turned[i];
    translate_point(corners[i], offset.x, offset.y);
  }
  // A bound is replaced only by a strictly smaller or greater value, so of -0.0 and +0.0 the
  // earlier corner's stays.
  point low = corners[0];
  point high = corners[0];
  for (int i = 1; i < 4; ++i) {
    low.x = std::min(low.x, corners[i].x);
    low.y = std::min(low.y, corners[i].y);
    high.x = std::max(high.x, corners[i].x);
    high.y = std::max(high.y, corners[i].y);
  }
  min = low;
  max = high;
}

void transform_extent_by(point& min, point& max, const point& offset, double degrees, int32_t mirror) {
  point turned[4];
  turn_corners(min, max, degrees, mirror, turned);
  move_and_box(turned, offset, min, max);
}

/// The mirror bits and the turn of a placement on a side.
void placement_turn(int32_t rotation, int32_t side, int32_t& mirror, double& degrees) {
  mirror = placement_mirror(side);
  degrees = static_cast<double>(rotation);
  // Mirroring first and turning the other way equals turning and then mirroring left to right.
  if (side == placement_far_side) degrees = -degrees;
}

std::size_t placement_memo_slot(const double key[5], int32_t mirror, std::size_t entries) {
  uint64_t hash = static_cast<uint64_t>(static_cast<uint32_t>(mirror));
  for (int i = 0; i < 5; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &key[i], sizeof bits);
    hash = memo_hash_mix(hash, bits);
  }
  return static_cast<std::size_t>(hash) & (entries - 1);
}

/// What a placement is remembered by: the extent, the turn and the mirror bits, and the memo
/// entry they fall on.
struct placement_key {
  double key[5];  ///< as a memo entry keeps it: the extent's min x, min y, max x, max y, the turn
  int32_t mirror = 0;
  std::size_t slot = 0;
};

placement_key placement_key_of(int32_t rotation, int32_t side, const point& extent_min, const point& extent_max,
                               std::size_t entries) {
  placement_key found{{extent_min.x, extent_min.y, extent_max.x, extent_max.y, 0.0}};
  placement_turn(rotation, side, found.mirror, found.key[4]);
  found.slot = placement_memo_slot(found.key, found.mirror, entries);
  return found;
}

}  // namespace

int32_t placement_mirror(int32_t side) { return side == placement_far_side ? 1 : 0; }

void corners_polar_of(const point& min, const point& max, int32_t mirror, corners_polar& out) {
  const point corners[4] = {{min.x, min.y}, {max.x, min.y}, {min.x, max.y}, {max.x, max.y}};
  // The distance depends on the sizes of the coordinates alone, so the corners of an extent
  // centred on the origin share theirs: it is worked out once for each pair of sizes.
  double sizes[2] = {-1.0, -1.0};
  double radius = 0.0;
  for (int i = 0; i < 4; ++i) {
    point corner = corners[i];
    mirror_point(corner, mirror);
    double x_size = std::fabs(corner.x);
    double y_size = std::fabs(corner.y);
    if (x_size != sizes[0] || y_size != sizes[1]) {
      radius = std::hypot(corner.x, corner.y);
      sizes[0] = x_size;
      sizes[1] = y_size;
    }
    out.angle[i] = point_angle(corner);
    out.radius[i] = radius;
  }
}

void rotate_point(point& p, int32_t rotation) { rotate_point_by(p, static_cast<double>(rotation)); }

void translate_point(point& p, double dx, double dy) {
  p.x = p.x + dx;
  p.y = p.y + dy;
}

void transform_point(point& p, const point& offset, int32_t rotation, int32_t mirror) {
  transform_point_by(p, offset, static_cast<double>(rotation), mirror);
}

void transform_extent(point& min, point& max, const point& offset, int32_t rotation, int32_t mirror) {
  transform_extent_by(min, max, offset, static_cast<double>(rotation), mirror);
}

void place_extent(const point& location, int32_t rotation, int32_t side, const point& extent_min,
                  const point& extent_max, point& out_min, point& out_max) {
  out_min = extent_min;
  out_max = extent_max;
  int32_t mirror = 0;
  double degrees = 0.0;
  placement_turn(rotation, side, mirror, degrees);
  transform_extent_by(out_min, out_max, location, degrees, mirror);
}

std::size_t memo_size_for(std::size_t keys, std::size_t largest) {
  std::size_t size = 16;
  while (size < largest && size < 2 * keys) size *= 2;
  return size;
}

void placement_memo_prepare(placement_memo& memo, std::size_t placements) {
  memo.entries.assign(memo_size_for(placements, placement_memo_largest), {});
}

void place_extent_memo_prefetch(const placement_memo& memo, int32_t rotation, int32_t side, const point& extent_min,
                                const point& extent_max) {
  if (memo.entries.empty()) return;
  const placement_memo::entry& entry =
      memo.entries[placement_key_of(rotation, side, extent_min, extent_max, memo.entries.size()).slot];
  __builtin_prefetch(&entry);
  __builtin_prefetch(reinterpret_cast<const char*>(&entry) + sizeof entry - 1);
}

void place_extent_memo(placement_memo& memo, const point& location, int32_t rotation, int32_t side,
                       const point& extent_min, const point& extent_max, point& out_min, point& out_max,
                       const corners_polar* polar) {
  if (memo.entries.empty()) placement_memo_prepare(memo, placement_memo_largest);
  const placement_key placed = placement_key_of(rotation, side, extent_min, extent_max, memo.entries.size());
  placement_memo::entry& entry = memo.entries[placed.slot];
  // The key is compared bit for bit: -0.0 and +0.0, and NaNs, are told apart as they turn.
  if (entry.mirror != placed.mirror || std::memcmp(entry.key, placed.key, sizeof placed.key) != 0) {
    std::memcpy(entry.key, placed.key, sizeof placed.key);
    entry.mirror = placed.mirror;
    if (polar != nullptr) {
      turn_polar(*polar, placed.key[4], entry.corners);
    } else {
      turn_corners(extent_min, extent_max, placed.key[4], placed.mirror, entry.corners);
    }
  }
  move_and_box(entry.corners, location, out_min, out_max);
}
