// The design model: everything the neutral file reader takes from the neutral file, as plain
// records in lists kept in file order. Nothing is removed; records live until the process ends,
// in the record arena, and hold their names in name fields: a large design has millions of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/geometry.h"
#include "ground/intrusive_list.h"
#include "ground/memory.h"
#include "ground/name_field.h"
#include "ground/record_arena.h"

// The fields of the records most numerous in a design are ordered so that no padding lies
// between them: names and 32-bit values first, then the doubles and the link. Lists of records
// are only appended to and walked forwards, so a record links to the next one only. Every name field
// begins at a multiple of 8 bytes, so the address of a long name's block, in its first 8 bytes,
// lies where a scan of memory for pointers (the leak checker's) finds it.

struct net_pin {
  name_field name;            ///< first field of the N_PIN line
  int32_t first_value = -1;   ///< fifth field
  name_field second_name;     ///< fourth field
  int32_t second_value = -1;  ///< sixth field; -1 when the line has none
  point location;             ///< second and third fields
  net_pin* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<net_pin> = true;

struct net_via {
  name_field pad_name;      ///< the pad that gives the via its shapes
  point location;           ///< board position of the via
  int32_t from_layer = -1;  ///< first physical layer number
  int32_t to_layer = -1;    ///< last physical layer number
  net_via* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<net_via> = true;

struct net {
  name_field name;
  intrusive_list<net_pin> pins;
  intrusive_list<net_via> vias;
  net* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<net> = true;

/// Mount codes of a footprint pin.
enum : int16_t { mount_other = 0, mount_thru = 1, mount_surf = 2, mount_blind = 3 };

struct geom_pin {
  name_field name;              ///< first field of the G_PIN line
  int16_t mount = mount_other;  ///< "Thru" 1, "Surf" 2, "Blind" 3, any other word 0
  name_field second_name;       ///< fourth field
  point location;               ///< second and third fields
  double real_value = 0.0;      ///< optional sixth field
  geom_pin* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<geom_pin> = true;

struct geom {
  name_field name;
  intrusive_list<geom_pin> pins;
  geom* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<geom> = true;

struct comp_pin {
  name_field name;           ///< the pin's name; becomes the terminal's name
  int32_t first_value = -1;  ///< fourth field; read by no output
  name_field pad_name;       ///< the pad used for this pin
  int32_t side = 0;          ///< 1 or 2: which layer range and extent of the pad; 2 mirrors
  name_field third_name;     ///< last field of the C_PIN line
  int32_t rotation = 0;      ///< whole degrees, counter-clockwise
  point location;            ///< board position of the pin
  comp_pin* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<comp_pin> = true;

struct comp {
  name_field name;
  int32_t first_value = 0;
  name_field second_name;
  int32_t second_value = 0;
  name_field third_name;
  bool placed = false;  ///< the COMP line carried the four placement fields
  alignas(8) name_field fourth_name;
  /// A design read for the board keeps the pins of a placed component as terminal pins, this
  /// many of them for this component, after those of the components before it.
  int32_t terminal_pin_count = 0;
  point location;
  intrusive_list<comp_pin> pins;
  comp* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<comp> = true;

/// What the terminal of a pin of a placed component takes from its C_PIN line, in a design read
/// only for its terminals (keep_terminals): the fields of a comp_pin that an
/// output reads, in two thirds of its bytes, kept in file order without a link.
struct terminal_pin {
  name_field name;       ///< the pin's name; becomes the terminal's name
  int32_t side = 0;      ///< 1 or 2: which layer range and extent of the pad; 2 mirrors
  name_field pad_name;   ///< the pad used for this pin
  int32_t rotation = 0;  ///< whole degrees, counter-clockwise
  point location;        ///< board position of the pin
};

/// What the terminal of a via takes from its N_VIA line, in a design read only for its terminals.
struct terminal_via {
  name_field pad_name;      ///< the pad that gives the via its shapes
  int32_t from_layer = -1;  ///< first physical layer number
  int32_t to_layer = -1;    ///< last physical layer number
  point location;           ///< board position of the via
};

/// An N_PIN line as the board page reads it (keep_board): its name, the number of its net (the
/// nets counted from 0 in file order) and its location, in two thirds of a net_pin's bytes, kept
/// in file order without a link. The page finds a pin's net through these alone.
struct board_net_pin {
  name_field name;   ///< first field of the N_PIN line
  int32_t net = -1;  ///< the number of its net
  point location;    ///< second and third fields
};

/// Shape kinds of a pad shape.
enum : int16_t { shape_other = 0, shape_circle = 1, shape_rectangle = 2 };

struct pad_shape {
  name_field pad_name;  ///< the pad name as written on the P_SHAPE line
  int16_t shape_kind = shape_other;
  alignas(8) name_field layer_name;  ///< the physical layer the shape lies on
  int32_t layer = -1;                ///< physical layer number of layer_name, set by pad preparation
  point offset;                      ///< centre of the shape relative to the pad's origin
  double width = 0.0;                ///< full size along x (a circle's diameter)
  double height = 0.0;               ///< full size along y (equal to width for a circle)
  pad_shape* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<pad_shape> = true;

/// Pad types: the pair of category and technology words of the PAD line.
enum : int16_t {
  pad_unknown = 0,
  pad_pin_thru = 1,
  pad_pin_surf = 2,
  pad_pin_blind = 3,
  pad_via_thru = 4,
  pad_via_seg = 5,
  pad_via_bur = 6,
};

struct pad {
  // The terminal walk looks up a pad for every pin and via and reads its kind, layer range and
  // extent: with its name they fill the record's first 64 bytes, one line of the processor's cache.
  name_field name;  ///< the key by which pins and vias find the pad
  int16_t pad_type = pad_unknown;
  int32_t side1_from = -1;  ///< physical layer numbers of the four names, set by pad preparation
  int32_t side1_to = -1;
  int32_t side2_from = -1;
  int32_t side2_to = -1;
  point side1_min;  ///< side extents in pad coordinates, set by pad preparation
  point side1_max;
  point side2_min;
  point side2_max;
  alignas(8) name_field side1_from_name;
  alignas(8) name_field side1_to_name;
  alignas(8) name_field side2_from_name;
  alignas(8) name_field side2_to_name;
  double pad_value = 0.0;  ///< fourth field of the PAD line; read by no output
  intrusive_list<pad_shape> shapes;
  bool unknown_reported = false;  ///< the writer has said once that this pad's kind is unknown
  bool polar_ready = false;       ///< side1_polar and side2_polar hold the side extents' corners
  /// The corners of the side extents in polar form, mirrored as a pin on that side places them,
  /// set by pad preparation: a placement the walk has not met yet starts from them.
  corners_polar side1_polar;
  corners_polar side2_polar;
  pad* next = nullptr;
};
template <>
inline constexpr bool record_in_arena<pad> = true;

static_assert(sizeof(void*) != 8 || (sizeof(net_pin) == 56 && sizeof(comp_pin) == 72 && sizeof(terminal_pin) == 48 &&
                                     sizeof(terminal_via) == 40 && sizeof(board_net_pin) == 32),
              "the pin records stay packed");
static_assert(offsetof(pad, side1_max) + sizeof(point) <= 64,
              "what the walk reads of a pad lies in its first 64 bytes");
static_assert(offsetof(net_pin, second_name) % 8 == 0 && offsetof(geom_pin, second_name) % 8 == 0 &&
                  offsetof(comp_pin, pad_name) % 8 == 0 && offsetof(terminal_pin, pad_name) % 8 == 0 &&
                  offsetof(comp_pin, third_name) % 8 == 0 && offsetof(comp, second_name) % 8 == 0 &&
                  offsetof(comp, third_name) % 8 == 0 && offsetof(comp, fourth_name) % 8 == 0 &&
                  offsetof(pad_shape, layer_name) % 8 == 0 && offsetof(pad, side1_from_name) % 8 == 0 &&
                  offsetof(pad, side1_to_name) % 8 == 0 && offsetof(pad, side2_from_name) % 8 == 0 &&
                  offsetof(pad, side2_to_name) % 8 == 0,
              "every name field begins at a multiple of 8 bytes");

/// One place of the pad index: a pad and the hash of its name; no pad marks a free place.
struct pad_index_slot {
  uint64_t hash = 0;
  pad* entry = nullptr;
};

/// Pad name (any case) -> first pad of that name: an open-addressing table whose size is a power
/// of two, at most half full, so find_pad costs no walk of `pads` and rarely more than one probe.
struct pad_index {
  std::vector<pad_index_slot> slots;
  std::size_t used = 0;  ///< places holding a pad
};

/// Keyed hash of a name that ignores the case of ASCII letters: names equal but for case hash
/// alike. The key is drawn anew for each run, so nothing written may follow the index's order.
uint64_t pad_name_hash(std::string_view name);

/// The long names of a design's records, each text once, for the records to show
/// (name_field::hold): a board's components name a few thousand footprints, each many times.
/// The texts lie close together in an arena of their own, where a lookup finds them sooner;
/// the index is an open-addressing table under their keyed hash, at most half full.
struct long_name_index {
  record_arena texts;
  std::vector<const char*> slots;  ///< blocks of name_field::write_held_block; none: a free place
  std::size_t used = 0;
};

/// The root of the model. It owns every record in it, and the arena they live in.
struct neutral_design {
  record_arena arena;  ///< the records of every list below
  intrusive_list<net> nets;
  intrusive_list<geom> geoms;
  intrusive_list<comp> comps;
  intrusive_list<pad> pads;
  /// A design read only for its terminals keeps these instead of components and nets: the pins
  /// of placed components and the vias, each in file order, which is the order of their owners.
  /// A design read for the board keeps its components and nets, and the pins of its placed
  /// components as terminal pins, which the components count.
  record_chunks<terminal_pin> terminal_pins;
  record_chunks<terminal_via> terminal_vias;
  /// A design read for the board page keeps its N_PIN lines here rather than in its nets, in an
  /// arena of their own with their long names: they go once the pins have found their nets
  /// (neutral_design_drop_board_net_pins), before the terminals are walked.
  record_chunks<board_net_pin> board_net_pins;
  record_arena board_net_pin_arena;
  pad_index pads_by_name;
  long_name_index long_names;
  /// Set once a record was made that may own the block of a long name (neutral_design_new):
  /// releasing the design then ends every record's life, which frees those blocks. Records whose
  /// names all show the design's shared copies own nothing, and the arena goes back whole.
  bool records_may_own_names = false;
};

/// A new, empty design.
neutral_design* create_neutral_design();

/// Releases the design with every record in it.
void neutral_design_free(neutral_design* design);

/// A new, value-initialised record of the design, in the design's arena; it is released with
/// the design. Its name fields may be given any text.
template <class T>
T* neutral_design_new(neutral_design& design) {
  static_assert(record_in_arena<T>);
  design.records_may_own_names = true;
  return record_arena_new<T>(design.arena);
}

/// As neutral_design_new, for a record whose name fields are set only through
/// neutral_design_set_name, so that it owns no block and its release costs nothing.
template <class T>
T* neutral_design_new_named(neutral_design& design) {
  static_assert(record_in_arena<T>);
  return record_arena_new<T>(design.arena);
}

/// As neutral_design_new_named, for a record of one of the design's chunk lists, added at its end.
template <class T>
T* neutral_design_append_named(neutral_design& design, record_chunks<T>& list) {
  return record_chunks_append(design.arena, list);
}

/// Sets a field of a design's record to the text: a short text is kept inside the field, a long
/// one shows the design's one copy of it, kept in long_names the first time.
void neutral_design_set_name(neutral_design& design, name_field& field, std::string_view text);

/// As neutral_design_set_name for a text that names one record alone (a component's, a net's,
/// a net pin's name): a long one gets a copy of its own beside the shared ones, unlooked for
/// among them. Such texts rarely repeat, and each look-up would cost a probe of the table.
void neutral_design_set_unshared_name(neutral_design& design, name_field& field, std::string_view text);

/// As neutral_design_set_unshared_name for a field of a record of `arena`, whose long text
/// goes in that arena too, and goes with it.
void neutral_design_set_name_in(record_arena& arena, name_field& field, std::string_view text);

/// A new board_net_pin at the end of the design's, in their own arena; its name fields may be
/// given any text.
board_net_pin* neutral_design_append_board_net_pin(neutral_design& design);
/// Ends the life of every board_net_pin of the design and gives back their arena.
void neutral_design_drop_board_net_pins(neutral_design& design);

/// Gives back what only the reading needed once the design is read: the index of the long names
/// (the texts stay where the records show them; a name set later looks only among those set
/// after this) and the memory past the last record of each arena.
void neutral_design_end_reading(neutral_design& design);

/// Puts everything `from` holds after what `into` holds, in order, and the records' memory with
/// it: its pads (indexed as appended), terminal pins and vias, components, footprints, nets and
/// board net pins (their nets' numbers counted on after those of `into`). `from` is left empty,
/// to be freed.
void neutral_design_take(neutral_design& into, neutral_design& from);

/// Appends the pad to the design's pads and indexes it under its name (the first of a name wins).
/// The pad's name must be set before.
void neutral_design_append_pad(neutral_design& design, pad* entry);

/// The first pad of the design whose name equals `name` ignoring case; none if no pad has it.
pad* find_pad(const neutral_design& design, std::string_view name);
/// find_pad for a name whose pad_name_hash is given.
pad* find_pad_hashed(const neutral_design& design, std::string_view name, uint64_t hash);
/// Asks the processor to bring into its cache, ahead of find_pad_hashed, the place of the index
/// where the search for a name of this hash begins; changes nothing.
void find_pad_prefetch_place(const neutral_design& design, uint64_t hash);
/// As find_pad_prefetch_place, for the pad that place holds (the place itself is read).
void find_pad_prefetch_pad(const neutral_design& design, uint64_t hash);
