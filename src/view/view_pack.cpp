/*
 * Packs a view's number columns into smaller forms. Coordinates become integers at the fewest
 * decimals that every value comes back from exactly. Index columns take 1, 2 or 4 bytes each.
 * Equal neighbours are stored as runs, and differences become zigzag varints, one lane per place
 * in a stride. view_packed_locations takes (x, y) pairs one at a time; when a new pair does not
 * fit its decimals, every stored value is decoded and packed again at a finer step, or as doubles.
 * Each delta depends on the `last` values carried between appends, so the bytes decode only from
 * their start with the same stride.
 */
#include "view/view_pack.h"

#include <cmath>
#include <cstring>

namespace {

// True when the value, times the scale and rounded, fits an int32 and divides back to the same
// double. A NaN fails the range test, because every comparison with it is false.
bool packs_with(double value, double scale) {
  double scaled = std::nearbyint(value * scale);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  // The page divides by the same power of ten: the value must come back to the last bit.
  // -0.0 comes back as +0.0, which is no harm to a location.
  return scaled / scale == value;
}

}  // namespace

int view_pack_decimals(const double* values, std::size_t count) {
  // Tries the coarsest step first. With count 0 the loop ends at once and gives 0 decimals, and -1
  // means no step up to the most holds every value.
  for (int decimals = 0; decimals <= view_pack_most_decimals; ++decimals) {
    double scale = view_pack_scales[decimals];
    std::size_t i = 0;
    while (i < count && packs_with(values[i], scale)) ++i;
    if (i == count) return decimals;
  }
  return -1;
}

view_array<int32_t> view_pack_scaled(const double* values, std::size_t count, int decimals) {
  view_array<int32_t> scaled(count);
  view_pack_scaled_into(values, count, decimals, scaled.data());
  return scaled;
}

void view_pack_scaled_into(const double* values, std::size_t count, int decimals, int32_t* out) {
  double scale = view_pack_scales[decimals];
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(std::nearbyint(values[i] * scale));
}

view_index_width view_pack_index_width(const int32_t* values, std::size_t count) {
  int32_t largest = -1;
  for (std::size_t i = 0; i < count; ++i) {
    // Only -1 can be shifted into an unsigned width, so any lower value forces four bytes.
    if (values[i] < -1) return index_i32;
    if (values[i] > largest) largest = values[i];
  }
  // Values are stored plus one, so 254 becomes 255, the largest byte. With {-1, 3} the bytes are 0
  // and 4.
  if (largest < 255) return index_u8;
  if (largest < 65535) return index_u16;
  return index_i32;
}

view_array<unsigned char> view_pack_index(const int32_t* values, std::size_t count, view_index_width width) {
  view_array<unsigned char> bytes(count * static_cast<std::size_t>(width));
  view_pack_index_into(values, count, width, bytes.data());
  return bytes;
}

void view_pack_index_into(const int32_t* values, std::size_t count, view_index_width width, unsigned char* out) {
  if (width == index_i32) {
    // The four-byte width is copied as it is, without the +1 shift and in the machine's byte
    // order.
    if (count > 0) std::memcpy(out, values, count * 4);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    auto shifted = static_cast<uint32_t>(values[i] + 1);
    out[i * static_cast<std::size_t>(width)] = static_cast<unsigned char>(shifted & 0xFF);
    // The two-byte width is written low byte first.
    if (width == index_u16) out[i * 2 + 1] = static_cast<unsigned char>(shifted >> 8);
  }
}

std::vector<int32_t> view_pack_runs(const int32_t* values, std::size_t count) {
  std::vector<int32_t> runs;
  for (std::size_t i = 0; i < count; ++i) {
    // Gives (index where a run starts, its value) pairs: {5, 5, 7} becomes {0, 5, 2, 7}.
    if (i == 0 || values[i] != values[i - 1]) {
      runs.push_back(static_cast<int32_t>(i));
      runs.push_back(values[i]);
    }
  }
  return runs;
}

std::size_t view_pack_varint_into(const int32_t* values, std::size_t count, std::size_t stride, int32_t* last,
                                  unsigned char* out) {
  unsigned char* at = out;
  std::size_t place = 0;  // i modulo the stride
  // Values are split into `stride` lanes in turn, and each is differenced against the last value
  // of its own lane. `last` holds stride entries and keeps them for the next call.
  for (std::size_t i = 0; i < count; ++i, place = place + 1 == stride ? 0 : place + 1) {
    int32_t& before = last[place];
    int64_t difference = int64_t{values[i]} - int64_t{before};
    before = values[i];
    // The zigzag of a difference of two 32-bit values takes 33 bits.
    auto zigzag = difference < 0 ? (static_cast<uint64_t>(-(difference + 1)) << 1) | 1 : static_cast<uint64_t>(difference) << 1;
    // Seven bits go into each byte, low first, and the high bit marks that more bytes follow. A
    // difference of -3 zigzags to 5, one byte 0x05; a difference of 64 zigzags to 128, bytes 0x80
    // 0x01.
    while (zigzag >= 0x80) {
      *at++ = static_cast<unsigned char>(zigzag | 0x80);
      zigzag >>= 7;
    }
    *at++ = static_cast<unsigned char>(zigzag);
  }
  return static_cast<std::size_t>(at - out);
}

void view_unpack_varints_into(const unsigned char* bytes, std::size_t size, std::size_t count, std::size_t stride,
                              int32_t* out) {
  // Lanes start at 0, as a packer's `last` must have, and at most 8 are kept.
  if (stride == 0 || stride > 8) stride = 1;  // the strides written are 1, 2 and placement_int_count
  int32_t last[8] = {};
  std::size_t at = 0;
  // The place within the stride goes round rather than being divided out of every value's.
  for (std::size_t i = 0, place = 0; i < count; ++i, place = place + 1 == stride ? 0 : place + 1) {
    uint64_t zigzag = 0;
    // Stops at the end of the input even in the middle of a value, so cut-off bytes give a partial
    // value rather than a read past `size`.
    for (int shift = 0; at < size && shift < 64; shift += 7) {
      unsigned char byte = bytes[at++];
      zigzag |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    int64_t difference = (zigzag & 1) != 0 ? -static_cast<int64_t>(zigzag >> 1) - 1 : static_cast<int64_t>(zigzag >> 1);
    int32_t& before = last[place];
    // The sum is cut back to 32 bits, which undoes the packer's 33-bit difference.
    before = static_cast<int32_t>(before + difference);
    out[i] = before;
  }
}

std::vector<int32_t> view_unpack_varints(const unsigned char* bytes, std::size_t size, std::size_t count,
                                         std::size_t stride) {
  std::vector<int32_t> values(count);
  view_unpack_varints_into(bytes, size, count, stride, values.data());
  return values;
}

namespace {

/// Appends coordinates with the packing's step, which they all have.
void locations_append(view_packed_locations& packed, const double* values, std::size_t count) {
  if (packed.decimals < 0) {
    packed.doubles.insert(packed.doubles.end(), values, values + count);
  } else {
    int32_t scaled[2];
    unsigned char bytes[2 * view_pack_varint_most];
    // Packs in pairs with stride 2, so x and y keep their own deltas in `packed.last`. An odd
    // count ends with a single value.
    for (std::size_t done = 0; done < count; done += 2) {
      std::size_t piece = count - done < 2 ? count - done : 2;
      view_pack_scaled_into(values + done, piece, packed.decimals, scaled);
      std::size_t size = view_pack_varint_into(scaled, piece, 2, packed.last, bytes);
      packed.varints.insert(packed.varints.end(), bytes, bytes + size);
    }
  }
  packed.count += count;
}

/// Packs every coordinate again with the fewest decimals from `decimals` on that they all
/// have, or as doubles when they have none.
void locations_repack(view_packed_locations& packed, int decimals) {
  std::vector<double> values = view_packed_location_values(packed);
  int step = decimals;
  // Starts from `decimals`, not from 0, so the step only grows and never goes back to a coarser
  // one.
  while (step <= view_pack_most_decimals) {
    std::size_t i = 0;
    while (i < values.size() && packs_with(values[i], view_pack_scales[step])) ++i;
    if (i == values.size()) break;
    ++step;
  }
  // Keeps the room already reserved, counted in pairs, across the reset below. Only the varint
  // buffer is measured.
  std::size_t reserved = packed.decimals >= 0 ? packed.varints.capacity() / (2 * view_pack_varint_most) : 0;
  // The reset also clears `last` and `count`, so the values are packed again as a fresh stream.
  packed = view_packed_locations{};
  packed.decimals = step <= view_pack_most_decimals ? step : -1;
  view_pack_locations_reserve(packed, reserved);
  locations_append(packed, values.data(), values.size());
}

}  // namespace

void view_pack_locations_reserve(view_packed_locations& packed, std::size_t terminals) {
  if (packed.decimals >= 0) {
    packed.varints.reserve(2 * terminals * view_pack_varint_most);
  } else {
    packed.doubles.reserve(2 * terminals);
  }
}

void view_pack_location_add(view_packed_locations& packed, double x, double y) {
  const double values[2] = {x, y};
  // Steps up one decimal at a time until the new pair fits too; reaching doubles (-1) ends the
  // loop.
  while (packed.decimals >= 0 && !(packs_with(x, view_pack_scales[packed.decimals]) &&
                                   packs_with(y, view_pack_scales[packed.decimals]))) {
    locations_repack(packed, packed.decimals + 1);
  }
  locations_append(packed, values, 2);
}

std::vector<double> view_packed_location_values(const view_packed_locations& packed) {
  if (packed.decimals < 0) return {packed.doubles.begin(), packed.doubles.end()};
  std::vector<int32_t> scaled = view_unpack_varints(packed.varints.data(), packed.varints.size(), packed.count, 2);
  std::vector<double> values(scaled.size());
  double scale = view_pack_scales[packed.decimals];
  for (std::size_t i = 0; i < scaled.size(); ++i) values[i] = scaled[i] / scale;
  return values;
}
