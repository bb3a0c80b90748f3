/*
 * Makes the process ready before it opens any file: closed descriptors 0 to 2 are reopened on
 * /dev/null, and SIGPIPE and SIGXFSZ are ignored. Separately, it picks how many threads to compute
 * on.
 */
#include "ground/process_setup.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

void process_setup() {
  for (int number = 0; number <= 2; ++number) {
    // Only a descriptor whose fcntl fails with EBADF counts as closed.
    if (::fcntl(number, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one: the lower ones are open by now.
    int opened = ::open("/dev/null", number == 0 ? O_RDONLY : O_WRONLY);
    if (opened != -1 && opened != number) ::close(opened);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int process_threads() {
  if (const char* setting = std::getenv("QUORBEL_THREADS")) {
    std::string_view text = setting;
    // Only a single digit is taken, so "12" or "0" falls through to the affinity count.
    if (text.size() == 1 && text[0] >= '1' && text[0] - '0' <= process_threads_largest) return text[0] - '0';
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  return processors < 1 ? 1 : processors > process_threads_largest ? process_threads_largest : processors;
}
