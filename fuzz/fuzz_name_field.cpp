// Differential fuzzing of the name field, the compact text of the design records, against
// std::string: a sequence of assignments, copies, moves and assignments from a part of a field's
// own text, read from the input, is run on four fields and on four strings, which must agree
// after every step (text, size, terminating NUL).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ground/name_field.h"
#include "harness_support.h"

namespace {

constexpr std::size_t slots = 4;

void check_same(const name_field (&fields)[slots], const std::string (&model)[slots]) {
  for (std::size_t i = 0; i < slots; ++i) {
    const name_field& field = fields[i];
    if (field.view() != model[i] || field.size() != model[i].size() || field.empty() != model[i].empty() ||
        field.c_str()[field.size()] != '\0') {
      fuzz::fail("name field differs from its string", "field " + std::string(field.view()) + "\nstring " + model[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  name_field fields[slots];
  std::string model[slots];
  std::size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    uint8_t op = next();
    std::size_t a = (op >> 3) % slots;
    std::size_t b = (op >> 5) % slots;
    switch (op % 6) {
      case 0: {  // assign a text of the input; lengths reach past the short form
        std::size_t length = next();
        if (length > size - at) length = size - at;
        std::string_view text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        fields[a].assign(text);
        model[a].assign(text);
        break;
      }
      case 1: {  // copy construction
        name_field copy(fields[b]);
        fields[a] = std::move(copy);
        model[a] = model[b];
        break;
      }
      case 2:  // copy assignment, itself included
        fields[a] = fields[b];
        model[a] = std::string(model[b]);
        break;
      case 3:  // move assignment; the source is left empty
        if (a != b) {
          fields[a] = std::move(fields[b]);
          model[a] = std::move(model[b]);
          model[b].clear();
        }
        break;
      case 4: {  // move construction
        name_field moved(std::move(fields[b]));
        model[a] = model[b];
        if (a != b) model[b].clear();
        fields[a] = std::move(moved);
        break;
      }
      default: {  // assignment from a part of a field's own text
        std::size_t from = next();
        std::size_t length = next();
        std::string_view own = fields[b].view();
        from = own.empty() ? 0 : from % (own.size() + 1);
        std::string part = model[b].substr(from, length);
        fields[a].assign(own.substr(from, length));
        model[a] = part;
        break;
      }
    }
    check_same(fields, model);
  }
  return 0;
}
