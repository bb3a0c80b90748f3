#include "ground/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

/// The pending name and its folder, kept in static storage so a signal handler can reach them
/// without allocating.
char pending_name[4096];
int pending_folder = AT_FDCWD;
volatile std::sig_atomic_t pending = 0;

constexpr int removal_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[sizeof removal_signals / sizeof removal_signals[0]];

void pending_file_on_signal(int signal_number) {
  pending_file_remove();
  // The signal then does what it would have done: end the process.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

}  // namespace

void pending_file_set(int folder, const char* name) {
  std::size_t length = std::strlen(name);
  if (length >= sizeof pending_name) return;
  std::memcpy(pending_name, name, length + 1);
  pending_folder = folder;
  pending = 1;
  for (std::size_t i = 0; i < sizeof removal_signals / sizeof removal_signals[0]; ++i) {
    sigaction(removal_signals[i], nullptr, &previous_actions[i]);
    // A signal the caller chose to ignore stays ignored.
    if (previous_actions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = pending_file_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(removal_signals[i], &action, nullptr);
  }
}

void pending_file_clear() {
  if (pending == 0) return;
  pending = 0;
  for (std::size_t i = 0; i < sizeof removal_signals / sizeof removal_signals[0]; ++i) {
    sigaction(removal_signals[i], &previous_actions[i], nullptr);
  }
}

void pending_file_remove() {
  if (pending == 0) return;
  pending = 0;
  ::unlinkat(pending_folder, pending_name, 0);
}
