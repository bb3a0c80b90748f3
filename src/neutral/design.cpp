#include "neutral/design.h"

#include "ground/keyed_hash.h"
#include "ground/text.h"

namespace {

/// Places the pad at the first free place of its probe sequence (the table has room).
void pad_index_place(std::vector<pad_index_slot>& slots, uint64_t hash, pad* entry) {
  std::size_t mask = slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash) & mask;
  while (slots[at].entry != nullptr) at = (at + 1) & mask;
  slots[at] = {hash, entry};
}

/// Doubles the table (or makes its first), placing every pad again.
void pad_index_grow(pad_index& index) {
  std::vector<pad_index_slot> larger(index.slots.empty() ? 64 : index.slots.size() * 2);
  for (const pad_index_slot& slot : index.slots) {
    if (slot.entry != nullptr) pad_index_place(larger, slot.hash, slot.entry);
  }
  index.slots.swap(larger);
}

uint64_t long_name_hash(std::string_view text) { return keyed_hash(text, keyed_hash_run_key()); }

/// Doubles the long name table (or makes its first), placing every text again.
void long_name_index_grow(long_name_index& index) {
  std::vector<const char*> larger(index.slots.empty() ? 1024 : index.slots.size() * 2, nullptr);
  std::size_t mask = larger.size() - 1;
  for (const char* block : index.slots) {
    if (block == nullptr) continue;
    std::size_t at = static_cast<std::size_t>(long_name_hash(name_field::held_text(block))) & mask;
    while (larger[at] != nullptr) at = (at + 1) & mask;
    larger[at] = block;
  }
  index.slots.swap(larger);
}

/// The design's one copy of a long text, made the first time the text comes.
const char* neutral_design_long_name(neutral_design& design, std::string_view text) {
  long_name_index& index = design.long_names;
  if (2 * (index.used + 1) > index.slots.size()) long_name_index_grow(index);
  std::size_t mask = index.slots.size() - 1;
  uint64_t hash = long_name_hash(text);
  std::size_t at = static_cast<std::size_t>(hash) & mask;
  for (; index.slots[at] != nullptr; at = (at + 1) & mask) {
    if (name_field::held_text(index.slots[at]) == text) return index.slots[at];
  }
  char* block =
      static_cast<char*>(record_arena_alloc(index.texts, name_field::held_block_size(text.size()), alignof(uint64_t)));
  name_field::write_held_block(block, text);
  index.slots[at] = block;
  ++index.used;
  return block;
}

/// Ends the life of every record of the design, which frees the blocks their names own.
void neutral_design_end_records(neutral_design& design) {
  for (net* entry = design.nets.head; entry != nullptr; entry = entry->next) {
    list_free(entry->pins);
    list_free(entry->vias);
  }
  for (geom* entry = design.geoms.head; entry != nullptr; entry = entry->next) list_free(entry->pins);
  for (comp* entry = design.comps.head; entry != nullptr; entry = entry->next) list_free(entry->pins);
  for (pad* entry = design.pads.head; entry != nullptr; entry = entry->next) list_free(entry->shapes);
  record_chunks_end(design.terminal_pins);
  record_chunks_end(design.terminal_vias);
  record_chunks_end(design.board_net_pins);
  list_free(design.nets);
  list_free(design.geoms);
  list_free(design.comps);
  list_free(design.pads);
}

}  // namespace

void neutral_design_set_name(neutral_design& design, name_field& field, std::string_view text) {
  if (text.size() <= name_field::inside_limit) {
    field.assign(text);
  } else {
    field.hold(neutral_design_long_name(design, text));
  }
}

void neutral_design_set_unshared_name(neutral_design& design, name_field& field, std::string_view text) {
  neutral_design_set_name_in(design.long_names.texts, field, text);
}

void neutral_design_set_name_in(record_arena& arena, name_field& field, std::string_view text) {
  if (text.size() <= name_field::inside_limit) {
    field.assign(text);
    return;
  }
  char* block =
      static_cast<char*>(record_arena_alloc(arena, name_field::held_block_size(text.size()), alignof(uint64_t)));
  name_field::write_held_block(block, text);
  field.hold(block);
}

board_net_pin* neutral_design_append_board_net_pin(neutral_design& design) {
  return record_chunks_append(design.board_net_pin_arena, design.board_net_pins);
}

void neutral_design_drop_board_net_pins(neutral_design& design) {
  record_chunks_end(design.board_net_pins);
  record_arena_free(design.board_net_pin_arena);
}

uint64_t pad_name_hash(std::string_view name) {
  // Pad names come from the input: a hash anyone could predict would let a file put every pad on
  // one run of the index, and each pad read would then walk all those before it.
  return keyed_hash_folded(name, keyed_hash_run_key());
}

neutral_design* create_neutral_design() { return record_new<neutral_design>(); }

void neutral_design_free(neutral_design* design) {
  if (design == nullptr) return;
  if (design->records_may_own_names) neutral_design_end_records(*design);
  record_arena_free(design->arena);
  record_arena_free(design->long_names.texts);
  neutral_design_drop_board_net_pins(*design);
  record_delete(design);
}

void neutral_design_end_reading(neutral_design& design) {
  std::vector<const char*>().swap(design.long_names.slots);
  design.long_names.used = 0;
  record_arena_trim(design.arena);
  record_arena_trim(design.long_names.texts);
}

void neutral_design_take(neutral_design& into, neutral_design& from) {
  record_arena_adopt(into.arena, from.arena);
  record_arena_adopt(into.long_names.texts, from.long_names.texts);
  for (pad* entry = from.pads.head; entry != nullptr;) {
    pad* next = entry->next;
    neutral_design_append_pad(into, entry);
    entry = next;
  }
  from.pads = {};
  from.pads_by_name = {};
  list_join(into.terminal_pins, from.terminal_pins);
  list_join(into.terminal_vias, from.terminal_vias);
  // A board's N_PIN line names its net by number, counted from the first net of its own design.
  auto nets_before = static_cast<int32_t>(into.nets.count);
  for (auto* chunk = from.board_net_pins.head; chunk != nullptr; chunk = chunk->next) {
    for (int32_t i = 0; i < chunk->count; ++i) chunk->record_at(i)->net += nets_before;
  }
  record_arena_adopt(into.board_net_pin_arena, from.board_net_pin_arena);
  list_join(into.board_net_pins, from.board_net_pins);
  list_join(into.nets, from.nets);
  list_join(into.geoms, from.geoms);
  list_join(into.comps, from.comps);
  into.records_may_own_names = into.records_may_own_names || from.records_may_own_names;
}

void neutral_design_append_pad(neutral_design& design, pad* entry) {
  list_append(design.pads, entry);
  // The first pad of a name stays the one found: a later pad of the same name is not indexed.
  uint64_t hash = pad_name_hash(entry->name);
  if (find_pad_hashed(design, entry->name, hash) != nullptr) return;
  pad_index& index = design.pads_by_name;
  if (2 * (index.used + 1) > index.slots.size()) pad_index_grow(index);
  pad_index_place(index.slots, hash, entry);
  ++index.used;
}

pad* find_pad(const neutral_design& design, std::string_view name) {
  return find_pad_hashed(design, name, pad_name_hash(name));
}

pad* find_pad_hashed(const neutral_design& design, std::string_view name, uint64_t hash) {
  const std::vector<pad_index_slot>& slots = design.pads_by_name.slots;
  if (slots.empty()) return nullptr;
  std::size_t mask = slots.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash) & mask; slots[at].entry != nullptr; at = (at + 1) & mask) {
    if (slots[at].hash == hash && text_iequal(slots[at].entry->name, name)) return slots[at].entry;
  }
  return nullptr;
}

void find_pad_prefetch_place(const neutral_design& design, uint64_t hash) {
  const std::vector<pad_index_slot>& slots = design.pads_by_name.slots;
  if (!slots.empty()) __builtin_prefetch(&slots[static_cast<std::size_t>(hash) & (slots.size() - 1)]);
}

void find_pad_prefetch_pad(const neutral_design& design, uint64_t hash) {
  const std::vector<pad_index_slot>& slots = design.pads_by_name.slots;
  if (slots.empty()) return;
  const pad_index_slot& slot = slots[static_cast<std::size_t>(hash) & (slots.size() - 1)];
  if (slot.entry == nullptr) return;
  // What the walk reads of a pad lies in its first 64 bytes, which may begin inside a line.
  __builtin_prefetch(slot.entry);
  __builtin_prefetch(reinterpret_cast<const char*>(slot.entry) + 63);
}
