// Two revisions of a board, compared terminal by terminal: which terminals of the new one were
// added, moved or changed, and which of the old one were removed.
//
// A pin terminal is the same terminal in both revisions when its component's name and its own
// name are the same, ignoring the case of letters; a via terminal when its net's name (ignoring
// case) and its place are. Of several terminals of one name, the first of the old revision pairs
// with the first of the new one, the second with the second, and so on in file order.
//
// A pair moved when its place, its turn or its side changed. It changed when it stands where it
// stood but its pad (a pad's name, ignoring case), that pad's shapes on its layer range, its
// covered box or its layer range changed. Otherwise it is unchanged. A terminal without a pair is
// added (new) or removed (old), but a via left without a pair moved rather than went: when an
// unpaired via of its net in the new revision lies within its pad's size of its old place (the
// larger side of its old covered box), the nearest such via (the first in file order of equally
// near ones, among the first view_compare_via_candidates near its place) is its new place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/view_board.h"

/// What became of a terminal of the new revision.
enum view_compare_class : uint8_t {
  compare_unchanged = 0,
  compare_added = 1,
  compare_moved = 2,
  compare_changed = 3,
};

/// What changed of a pair that stands where it stood: bits of view_compare::changes.
enum : uint8_t {
  compare_changed_pad = 1,
  compare_changed_shapes = 2,
  compare_changed_box = 4,
  compare_changed_layers = 8,
};

/// Unpaired vias of a net looked at, at most, near an old via's place.
constexpr int view_compare_via_candidates = 64;

/// Names numbered by their text ignoring case: the first of each name gets the next number. The
/// table keeps its own copy of each name, so the numbers outlive the design they were read from.
struct view_compare_names {
  struct slot {
    uint64_t hash = 0;
    int32_t number = -1;  ///< -1 marks a free place
  };
  view_array<slot> slots = view_array<slot>(64);
  std::string text;              ///< the names, one after another
  view_array<std::size_t> ends;  ///< where each name ends in `text`
};

/// The numbers that both revisions' names share: components' and nets' names, pins' names, pads'.
struct view_compare_numbering {
  view_compare_names owners;
  view_compare_names pins;
  view_compare_names pads;
};

/// A pin terminal by the numbers of its component's name and its own name: 12 bytes, a board's
/// pins held twice while the comparison's memory is at its peak.
struct view_compare_pin {
  uint32_t owner = 0;  ///< the component's number
  uint32_t pin = 0;    ///< the pin name's number
  int32_t terminal = 0;
  bool same_pin(const view_compare_pin& other) const { return owner == other.owner && pin == other.pin; }
  bool operator<(const view_compare_pin& other) const {
    if (owner != other.owner) return owner < other.owner;
    if (pin != other.pin) return pin < other.pin;
    return terminal < other.terminal;
  }
};
static_assert(sizeof(view_compare_pin) == 12);

/// A via terminal by the number of its net's name and its place.
struct view_compare_via {
  int64_t net = -1;
  uint64_t x = 0;  ///< the place bit for bit, a zero of either sign as +0
  uint64_t y = 0;
  int32_t terminal = 0;
  bool same_via(const view_compare_via& other) const { return net == other.net && x == other.x && y == other.y; }
  bool operator<(const view_compare_via& other) const {
    if (net != other.net) return net < other.net;
    if (x != other.x) return x < other.x;
    if (y != other.y) return y < other.y;
    return terminal < other.terminal;
  }
};

/// A revision as the comparison reads it: its board's arrays, whose names it no longer needs
/// once read (the board's design may then go), and its terminals by name and place. Once read,
/// it no longer needs the board's locations; it reads the board's nets and pin names.
struct view_compare_revision {
  const view_board* board = nullptr;
  /// The locations, x and y of each terminal: the integers of the board's decimal step while
  /// its locations have one (scaled_xy, divided by `scale` when read), else the doubles (xy).
  view_array<int32_t> scaled_xy;
  std::vector<double> xy;
  double scale = 0;                      ///< 0 when the locations are the doubles
  std::vector<int32_t> pads;             ///< per pad of the board: its name's number
  std::vector<int32_t> components;       ///< per component of the board: its name's number
  std::vector<int32_t> pin_names;        ///< per pin name of the board: its number
  std::vector<int32_t> net_names;        ///< per net of the board: its name's number
  view_array<view_compare_pin> pins;     ///< sorted
  view_array<view_compare_via> vias;     ///< sorted

  /// The k-th coordinate of the locations: 2 t the x of terminal t, 2 t + 1 its y.
  double coordinate(std::size_t k) const {
    return scale != 0 ? static_cast<double>(scaled_xy[k]) / scale : xy[k];
  }
  /// The number of a terminal's net's name; -1 when it has none.
  int32_t net(std::size_t terminal) const {
    int32_t at = board->net[terminal];
    return at >= 0 ? net_names[static_cast<std::size_t>(at)] : -1;
  }
};

struct view_compare {
  view_array<uint8_t> classes;       ///< per terminal of the new revision: its view_compare_class
  view_array<uint8_t> changes;       ///< per terminal of the new revision: the compare_changed_ bits
  view_array<int32_t> old_terminal;  ///< per terminal of the new revision: its old one; -1 if added
  std::vector<int32_t> removed;       ///< terminals of the old revision without a new one, in order
  int64_t added = 0;
  int64_t moved = 0;
  int64_t changed = 0;
  int64_t unchanged = 0;
};

/// Numbers a revision's names in the numbering both revisions share: the board's names, and the
/// design they view, are not needed after.
void view_compare_name(view_compare_revision& side, const view_board& board, view_compare_numbering& numbering);
/// The text of a numbered name: its first spelling.
std::string_view view_compare_name_text(const view_compare_names& table, int32_t number);
/// Reads the named revision's terminals by name and place.
void view_compare_read(view_compare_revision& side);

/// Compares the old revision with the new one, the pairing by name in as many parts as threads,
/// side by side: the result is the same on any number of threads.
void view_compare_boards(view_compare& result, const view_compare_revision& old_side,
                         const view_compare_revision& new_side, int threads = 1);

/// The console's summary: "N added, N removed, N moved, N changed, N unchanged".
std::string view_compare_summary(const view_compare& result);
