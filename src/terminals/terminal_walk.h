// The terminal walk: every terminal of a design, computed one at a time in the order of the
// artwork terminal file (the pins of placed components, then the vias of nets), without writing
// anything. A design read only for its terminals gives them from its terminal pins and vias. The file writer formats
// each terminal it gives; the board viewer packs them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "neutral/design.h"
#include "terminals/placement.h"

/// One terminal, as the walk computed it. The pointers lead into the design the walk runs over;
/// a design read only for its terminals has no components or nets to lead to.
struct terminal {
  const pad* entry = nullptr;     ///< the pad that gives the terminal its shapes and kind
  const comp* part = nullptr;     ///< the component of a pin terminal, if the design has it; none for a via
  const comp_pin* pin = nullptr;  ///< the component pin; none for a via
  const net* wire = nullptr;      ///< the net of a via terminal; none for a pin
  const net_via* via = nullptr;   ///< the via; none for a pin
  std::string_view name;          ///< the pin's name; empty for a via
  point location;                 ///< the pin's or via's location, unchanged
  int32_t rotation = 0;           ///< whole degrees; 0 for a via
  int32_t side = 1;               ///< the pin's side; 1 for a via
  point extent_min;               ///< the pad's extent around its origin, before placement
  point extent_max;
  point min;  ///< the placed extent on the board
  point max;
  int32_t first_layer = -1;  ///< the layer range the extent was taken over (through pads
  int32_t last_layer = -1;   ///< keep theirs here; the file writes them as -1, -1)
  /// The pin's place among the pins the walk takes (terminal_walk_next_pin: every pin of a placed
  /// component in order, those that give no terminal too), from 0; -1 for a via.
  int64_t pin_number = -1;
};

/// Where a walk stands. Start it with terminal_walk_start; it remembers placements and pad
/// lookups of recent terminals, which change no result. It looks up the pads of the next few
/// dozen pins or vias together, so that the processor fetches the places of the pad index and
/// the pads they lead to side by side rather than one after another.
struct terminal_walk {
  /// A pin or via taken ahead, with what its terminal needs of it, and its pad.
  struct ahead_item {
    const comp* part = nullptr;     ///< a pin's component, if the design has it
    const comp_pin* pin = nullptr;  ///< the pin, if the design has it as a comp_pin
    const net* wire = nullptr;      ///< a via's net, if the design has it
    const net_via* via = nullptr;   ///< the via, if the design has it as a net_via
    std::string_view name;          ///< a pin's name
    std::string_view pad_name;
    point location;
    int32_t rotation = 0;     ///< a pin's
    int32_t side = 1;         ///< a pin's
    int32_t first_layer = 0;  ///< a via's
    int32_t last_layer = 0;   ///< a via's
    uint64_t hash = 0;        ///< pad_name_hash of its pad name
    pad* entry = nullptr;     ///< its pad; none when no pad has the name
  };
  /// Pins or vias taken ahead at a time.
  static constexpr int ahead_capacity = 32;

  /// Remembers the extents of a pad's shapes over recent layer ranges of vias: a board's vias
  /// use a few thousand pairs of pad and layer range, each many times.
  struct via_extent_entry {
    const pad* owner = nullptr;  ///< none while the entry holds nothing
    int32_t first_layer = 0;
    int32_t last_layer = 0;
    point min;
    point max;
  };

  bool pins = true;                                  ///< walking pins; vias once they are done
  bool vias = true;                                  ///< go on to the vias after the pins
  const comp* part = nullptr;                        ///< the component whose pins are walked
  const comp_pin* pin = nullptr;                     ///< the next pin to take
  const net* wire = nullptr;                         ///< the net whose vias are walked
  const net_via* via = nullptr;                      ///< the next via to take
  const net_via* end_via = nullptr;                  ///< the via of a net the walk stops at, if any
  record_chunks_cursor<terminal_pin> terminal_pins;  ///< the next terminal pin, once the components are done
  const comp* terminal_part = nullptr;               ///< the component of the next terminal pin, if counted
  int32_t terminal_part_left = 0;                    ///< its terminal pins still to take
  int64_t pins_taken = 0;                            ///< pins taken so far
  int64_t ahead_first_pin = 0;                       ///< the number of the first pin taken ahead
  record_chunks_cursor<terminal_via> terminal_vias;  ///< the next terminal via, once the nets are done
  ahead_item ahead[ahead_capacity];                  ///< pins or vias taken, from ahead_next on still to give
  int ahead_count = 0;
  int ahead_next = 0;
  placement_memo memo;
  std::vector<via_extent_entry> via_extents;  ///< direct-mapped; a power of two long
  /// When set, a pad of unknown kind is added here each time a pin or via of it is passed
  /// over, for whoever writes the terminals to say so in order, rather than said at once.
  std::vector<pad*>* unknown_pads = nullptr;
};

/// A stretch of a design's terminal pins (whole chunks of them), of its nets' vias or of its
/// terminal vias (whole chunks), which a walk can start at without taking the ones before.
/// Writers cut the walk into stretches to compute them side by side.
struct terminal_walk_stretch {
  record_chunks_cursor<terminal_pin> pins;  ///< from its chunk to its end; empty for vias
  record_chunks_cursor<terminal_via> vias;  ///< empty for pins
  int64_t first_pin = 0;                    ///< the number of its first pin among the walk's pins
  const comp* part = nullptr;               ///< the component of its first pin, when components count them
  int32_t part_left = 0;                    ///< that component's pins from its first pin on
  const net* first_wire = nullptr;          ///< the net of its first via, for a stretch of nets' vias
  const net_via* first_via = nullptr;       ///< that via
  const net_via* end_via = nullptr;         ///< the via after its last one (none: to the end)
};

/// Which terminals a walk gives.
enum terminal_walk_part : int16_t { walk_pins_and_vias = 0, walk_pins = 1, walk_vias = 2 };

/// True for the pad types of pin pads (1 to 3) and of via pads (4 to 6).
bool pad_type_is_pin(int16_t pad_type);
bool pad_type_is_via(int16_t pad_type);
/// True for the through pad types (1 and 4), which occupy every layer.
bool pad_type_is_through(int16_t pad_type);
/// Says that the terminals of a pad of unknown kind are not written, the first time it is
/// asked for that pad.
void report_unknown_pad(pad& entry);

/// Starts a walk over the design's terminals (pins, vias or both).
void terminal_walk_start(terminal_walk& walk, const neutral_design& design,
                         terminal_walk_part which = walk_pins_and_vias);
/// The stretches of about `chunks` chunks' worth of terminals each that make up the walk's pins
/// (or vias, or both, pins first), in order. A design whose components hold pins of their own
/// (the whole design model) cannot be cut: none then.
std::vector<terminal_walk_stretch> terminal_walk_stretches(const neutral_design& design, terminal_walk_part which,
                                                           int chunks);
/// Sets a started walk to give the terminals of the stretch alone; what it remembers stays.
void terminal_walk_restart(terminal_walk& walk, const terminal_walk_stretch& stretch);

/// A thread's walk over the stretches it takes, started at its first, so that what it remembers
/// of placements and pads serves the later ones.
struct terminal_stretch_walk {
  terminal_walk walk;
  bool started = false;
};
/// Starts the thread's walk if it has not started and sets it to the stretch; with none, the
/// walk is the whole walk (a design that cannot be cut, taken as one stretch).
void terminal_walk_take_stretch(terminal_stretch_walk& own, const neutral_design& design, terminal_walk_part which,
                                const terminal_walk_stretch* stretch);
/// Computes the next terminal into `out`; false when none is left. A pin or via whose pad is
/// missing gives none; one whose pad is of unknown kind gives none, and the first time that pad
/// is met, says once that its terminals are left out.
bool terminal_walk_next(terminal_walk& walk, const neutral_design& design, terminal& out);
/// Takes the next pin of a walk over pins without computing its terminal: its component (when
/// the design has it), name and location, in `out`; false when the pins are done. Every pin of a
/// placed component comes, whatever its pad, numbered from 0 in `number`; a walk that gives
/// terminals gives each of those pins' terminals the same pin_number.
bool terminal_walk_next_pin(terminal_walk& walk, terminal_walk::ahead_item& out, int64_t& number);
