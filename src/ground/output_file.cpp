#include "ground/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "ground/pending_file.h"

namespace {

/// Links followed one after another before a chain is taken for a loop, as the system does.
constexpr int most_link_hops = 40;

/// The folder part of a path, with its last "/"; empty for a name without one.
std::string path_folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The path with the symbolic links of its last part followed to what they name; empty for a
/// chain of links that never ends.
std::string link_target(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop <= most_link_hops; ++hop) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    std::string link(4096, '\0');
    ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return std::string();
    link.resize(static_cast<std::size_t>(length));
    target = link[0] == '/' ? link : path_folder(target) + link;
  }
  return std::string();
}

/// Six letters or digits that differ from process to process and from call to call.
void fill_unique(std::string& name, std::size_t from) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long counter = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                           (static_cast<unsigned long long>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ULL);
  for (std::size_t i = from; i < name.size(); ++i) {
    mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
    name[i] = letters[(mix >> 33) % (sizeof letters - 1)];
  }
}

/// Creates a new temporary file in the folder, readable and writable by its owner alone for now;
/// its descriptor, or -1 when the folder takes no new file. The name is short, so it fits in any
/// folder the output's own name fits in.
int create_temporary(int folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".quorbel-XXXXXX";
    fill_unique(name, name.size() - 6);
    int descriptor = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (descriptor != -1) return descriptor;
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

/// Opens the folder as a path descriptor: the temporary file is made, renamed and removed
/// through it, whatever the length of the folder's own path.
int open_folder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

/// Gives the new file the permission bits and owner of the file it replaces, or those of any new
/// file. An owner that cannot be given leaves the file the user's own, then without the bits that
/// would run it as its owner.
void take_attributes(int descriptor, const struct stat* existing) {
  if (existing == nullptr) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    return;
  }
  mode_t mode = existing->st_mode & 07777;
  if (::fchown(descriptor, existing->st_uid, existing->st_gid) != 0) mode &= ~mode_t{S_ISUID | S_ISGID};
  ::fchmod(descriptor, mode);
}

/// Writes all of the bytes, through interrupted calls.
bool write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

/// Copies the complete temporary file over the output in place.
bool copy_over(int folder, const std::string& temporary, const std::string& target) {
  int from = ::openat(folder, temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (from == -1) return false;
  int to = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  bool copied = to != -1;
  static char block[1 << 16];
  while (copied) {
    ssize_t got = ::read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      copied = got == 0;
      break;
    }
    copied = write_all(to, block, static_cast<std::size_t>(got));
  }
  if (to != -1 && ::close(to) != 0) copied = false;
  ::close(from);
  return copied;
}

/// The signals that remove the pending file, held back while an output is copied in place so
/// that none tears it half way; they act once the copy is done.
void hold_signals(bool hold, sigset_t& previous) {
  if (!hold) {
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  sigset_t held;
  sigemptyset(&held);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, number);
  ::sigprocmask(SIG_BLOCK, &held, &previous);
}

/// Starts a temporary file for a regular output: beside it, or, for an existing output whose
/// folder takes no new file, in the temporary directory.
int start_temporary(output_file& file, const struct stat* existing) {
  file.folder = open_folder(path_folder(file.target));
  int descriptor = file.folder == -1 ? -1 : create_temporary(file.folder, file.temporary);
  file.way = output_way::replacing;
  if (descriptor == -1 && existing != nullptr) {
    if (file.folder != -1) ::close(file.folder);
    file.folder = open_folder(output_file_temporary_directory());
    descriptor = file.folder == -1 ? -1 : create_temporary(file.folder, file.temporary);
    file.way = output_way::copying;
  }
  if (descriptor == -1) return -1;
  pending_file_set(file.folder, file.temporary.c_str());
  if (file.way == output_way::replacing) take_attributes(descriptor, existing);
  return descriptor;
}

/// Back to a closed record, the folder given back.
void output_file_reset(output_file& file) {
  if (file.folder != -1) ::close(file.folder);
  file.stream = nullptr;
  file.way = output_way::none;
  file.target.clear();
  file.name.clear();
  file.folder = -1;
  file.temporary.clear();
}

}  // namespace

bool output_file_same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string output_file_temporary_directory() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? std::string(folder) : std::string("/tmp");
}

bool output_file_open(output_file& file, const std::string& path) {
  output_file_reset(file);
  struct stat existing {};
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    file.stream = std::fopen(path.c_str(), "wb");
    file.way = file.stream != nullptr ? output_way::in_place : output_way::none;
    return file.stream != nullptr;
  }
  if (exists) {
    // Opened without truncating, only to learn that the output may be written at all.
    int probe = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe == -1) return false;
    ::close(probe);
  }
  file.target = link_target(path);
  std::size_t slash = file.target.rfind('/');
  file.name = slash == std::string::npos ? file.target : file.target.substr(slash + 1);
  int descriptor = file.name.empty() ? -1 : start_temporary(file, exists ? &existing : nullptr);
  if (descriptor != -1) file.stream = ::fdopen(descriptor, "wb");
  if (file.stream == nullptr) {
    if (descriptor != -1) {
      ::close(descriptor);
      ::unlinkat(file.folder, file.temporary.c_str(), 0);
      pending_file_clear();
    }
    output_file_reset(file);
    return false;
  }
  return true;
}

bool output_file_close(output_file& file, bool complete) {
  if (file.way == output_way::none) return true;
  bool written = complete && std::ferror(file.stream) == 0;
  if (std::fclose(file.stream) != 0) written = false;
  file.stream = nullptr;
  if (file.way == output_way::replacing) {
    if (written && ::renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) != 0) {
      written = false;
    }
    if (!written) ::unlinkat(file.folder, file.temporary.c_str(), 0);
    pending_file_clear();
  } else if (file.way == output_way::copying) {
    sigset_t previous;
    hold_signals(true, previous);
    if (written) written = copy_over(file.folder, file.temporary, file.target);
    ::unlinkat(file.folder, file.temporary.c_str(), 0);
    pending_file_clear();
    hold_signals(false, previous);
  }
  output_file_reset(file);
  return written;
}
