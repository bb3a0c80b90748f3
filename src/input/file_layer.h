// A file layer: files held in memory under their paths. A design file handed a layer opens its
// path there instead of on disk, through the very readers and writers of files on disk (a memory
// stream stands for the file's stream): inputs are read from the layer, and an output is written
// into it when it is closed, whole or not at all. The fuzz harnesses and tests run whole
// conversions on a layer; the programs hand none, and read and write the file system as always.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

/// One file of a layer.
struct memory_file {
  std::string path;     ///< the path it is opened by, as written (no folder is resolved)
  std::string content;  ///< its bytes
};

struct file_layer {
  std::list<memory_file> files;  ///< in the order they were first put; a file stays where it is
                                 ///< (an open stream reads its bytes) while others come and go
  /// The memory of contents that were replaced or taken away, the largest few, kept for the next
  /// outputs: a harness that writes a large output on each of millions of runs then writes it
  /// into memory it already has, instead of growing a fresh block every time.
  std::vector<std::string> spare;
};

/// Puts the file into the layer, replacing the content of a file of that path.
void file_layer_put(file_layer& layer, std::string_view path, std::string_view content);
/// Puts the file into the layer with the content given, whose memory the file takes over; the
/// memory of the content it replaces is kept as a spare.
void file_layer_store(file_layer& layer, std::string_view path, std::string&& content);
/// The content of the file of that path; none if the layer has no such file.
const std::string* file_layer_find(const file_layer& layer, std::string_view path);
/// Removes the file of that path, if the layer has one; its memory is kept as a spare.
void file_layer_remove(file_layer& layer, std::string_view path);
/// Memory for an output bound for the layer: an empty text with the room of the largest spare,
/// which it takes out of the layer.
std::string file_layer_take_spare(file_layer& layer);
/// Keeps the memory of a text as a spare (its bytes no longer count); only the largest few are kept.
void file_layer_give_spare(file_layer& layer, std::string&& memory);
