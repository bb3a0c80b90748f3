// The one list of the program: head, tail and count, with the links kept in the entries.
// Entries are only ever appended at the tail, so every list stays in file or declaration order
// and every lookup that walks it takes the first match from the head.
#pragma once

#include <cstdint>

#include "ground/memory.h"

/// An ordered list of entries of type T; T carries its own `next` pointer, and a `prev` pointer
/// where something walks the list backwards (the records a design holds by the million have none).
template <class T>
struct intrusive_list {
  T* head = nullptr;  ///< first entry, or none
  T* tail = nullptr;  ///< last entry, or none
  int32_t count = 0;  ///< number of entries
};

/// Links the entry at the tail of the list; the list takes ownership of it.
template <class T>
void list_append(intrusive_list<T>& list, T* entry) {
  entry->next = nullptr;
  if constexpr (requires { entry->prev; }) entry->prev = list.tail;
  if (list.tail != nullptr) {
    list.tail->next = entry;
  } else {
    list.head = entry;
  }
  list.tail = entry;
  ++list.count;
}

/// Links the entries of `from` after those of `list`, and leaves `from` empty: for an intrusive
/// list, or any list of the same shape whose nodes link by `next` (a chunk list of the record
/// arena), whose nodes live as long as both lists.
template <class List>
void list_join(List& list, List& from) {
  if (from.head == nullptr) return;
  (list.tail == nullptr ? list.head : list.tail->next) = from.head;
  list.tail = from.tail;
  list.count += from.count;
  from = List{};
}

/// Releases every entry from head to tail and leaves the list empty.
template <class T>
void list_free(intrusive_list<T>& list) {
  T* entry = list.head;
  while (entry != nullptr) {
    T* next = entry->next;
    record_delete(entry);
    entry = next;
  }
  list = intrusive_list<T>{};
}
