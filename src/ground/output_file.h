// The one way a file is written for a user: whole or not at all. The bytes go to a temporary
// file with a short name in the folder of the file they replace (links followed), which takes
// that file's name only once everything was written and closed; an existing file keeps its
// permission bits, and its owner where the user may give it. A pipe, a device or anything else
// that is not a regular file is written in place. When the folder takes no new file but the
// output exists and may be written, the temporary file goes to the temporary directory instead
// and is copied over the output in place once it is complete. While it exists, the temporary file
// is removed should the run end early (an interrupt, a termination, a hang-up, memory running
// out), and on every failure.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

/// How an output is written.
enum class output_way {
  none,       ///< not open
  replacing,  ///< to a temporary file beside the output, renamed over it at the end
  copying,    ///< to a temporary file in the temporary directory, copied over the output at the end
  in_place,   ///< straight into the output: not a regular file
};

struct output_file {
  std::FILE* stream = nullptr;  ///< what the caller writes to, while open
  output_way way = output_way::none;
  std::string target;     ///< the file replaced: the output's path with its links followed
  std::string name;       ///< the last part of `target`, the name the temporary file takes
  int folder = -1;        ///< the folder of the temporary file (a path descriptor), while open
  std::string temporary;  ///< the temporary file's name in `folder`; empty when written in place
};

/// True if both paths name one existing file (links followed): the same device and inode.
bool output_file_same_file(const std::string& a, const std::string& b);

/// Opens the output at `path` for writing (binary: no translation of line ends); false, with
/// nothing changed on disk, if it cannot be written at all. Reports nothing.
bool output_file_open(output_file& file, const std::string& path);

/// Closes the stream and, if the caller found what it wrote `complete`, puts it in the output's
/// place; true if the output now holds every byte. On false an output replaced whole is as it was
/// before, and the temporary file is gone. Closing a file that is not open is true.
bool output_file_close(output_file& file, bool complete = true);

/// The temporary directory for the outputs whose own folder takes no new file: `TMPDIR`, else /tmp.
std::string output_file_temporary_directory();
