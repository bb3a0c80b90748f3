/*
 * Keeps files as path and content pairs in a list searched front to back, with a pool of spare
 * string memory beside it. Storing or removing a file hands its old content's memory to the pool,
 * and taking a spare gives the roomiest block back out, emptied, for the next output.
 */
#include "input/file_layer.h"

#include <algorithm>

namespace {

/// How many spare blocks a layer keeps: one for each output a run writes, and one more.
constexpr std::size_t file_layer_spare_count = 4;

/// The file of that path in the layer, or the end of its list.
std::list<memory_file>::const_iterator file_layer_entry(const file_layer& layer, std::string_view path) {
  // Paths match only byte for byte; the first match wins.
  return std::find_if(layer.files.begin(), layer.files.end(),
                      [&](const memory_file& file) { return file.path == path; });
}

}  // namespace

void file_layer_put(file_layer& layer, std::string_view path, std::string_view content) {
  for (memory_file& file : layer.files) {
    if (file.path == path) {
      file.content.assign(content);
      return;
    }
  }
  layer.files.push_back({std::string(path), std::string(content)});
}

void file_layer_store(file_layer& layer, std::string_view path, std::string&& content) {
  for (memory_file& file : layer.files) {
    if (file.path == path) {
      // After the swap, `content` holds the replaced bytes, whose memory goes to the spare pool.
      file.content.swap(content);
      file_layer_give_spare(layer, std::move(content));
      return;
    }
  }
  layer.files.push_back({std::string(path), std::move(content)});
}

const std::string* file_layer_find(const file_layer& layer, std::string_view path) {
  auto found = file_layer_entry(layer, path);
  return found != layer.files.end() ? &found->content : nullptr;
}

void file_layer_remove(file_layer& layer, std::string_view path) {
  for (auto file = layer.files.begin(); file != layer.files.end(); ++file) {
    if (file->path == path) {
      file_layer_give_spare(layer, std::move(file->content));
      layer.files.erase(file);
      return;
    }
  }
}

std::string file_layer_take_spare(file_layer& layer) {
  std::string memory;
  auto largest =
      std::max_element(layer.spare.begin(), layer.spare.end(),
                       [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
  // With no spares the result is a fresh empty string.
  if (largest != layer.spare.end()) {
    memory.swap(*largest);
    layer.spare.erase(largest);
  }
  // clear keeps the capacity, so only the room is handed on.
  memory.clear();
  return memory;
}

void file_layer_give_spare(file_layer& layer, std::string&& memory) {
  std::string kept;
  kept.swap(memory);
  if (layer.spare.size() < file_layer_spare_count) {
    layer.spare.push_back(std::move(kept));
    return;
  }
  auto smallest =
      std::min_element(layer.spare.begin(), layer.spare.end(),
                       [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
  // A full pool swaps out its smallest block for a larger one: with capacities 10, 20, 30 and 40,
  // a block of 25 replaces the 10, which is freed on return.
  if (smallest->capacity() < kept.capacity()) smallest->swap(kept);
}
