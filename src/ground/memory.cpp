#include "ground/memory.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "ground/pending_file.h"

namespace {
constexpr char out_of_memory_text[] = "# ! Error: Memory allocation error: out of memory [From Memory Control]!\n";
int exhausted_status = 0;
}  // namespace

void memory_exhausted() {
  // Whatever is still buffered goes out first so the console keeps its order; nothing is
  // released or closed, and nothing here may allocate.
  std::fflush(stdout);
  const char* text = out_of_memory_text;
  size_t left = sizeof(out_of_memory_text) - 1;
  while (left > 0) {
    ssize_t written = ::write(1, text, left);
    if (written <= 0) break;
    text += written;
    left -= static_cast<size_t>(written);
  }
  // An output half written to its temporary file is never to be found afterwards.
  pending_file_remove();
  ::_exit(exhausted_status);
}

void memory_control_init(int exit_status) {
  exhausted_status = exit_status;
  std::set_new_handler(memory_exhausted);
}
