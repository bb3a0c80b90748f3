#include "input/file_layer.h"

#include <algorithm>

namespace {

/// The place of the file of that path in the layer; the number of files if there is none.
std::size_t file_layer_index(const file_layer& layer, std::string_view path) {
  auto found =
      std::find_if(layer.files.begin(), layer.files.end(), [&](const memory_file& file) { return file.path == path; });
  return static_cast<std::size_t>(found - layer.files.begin());
}

}  // namespace

void file_layer_put(file_layer& layer, std::string_view path, std::string_view content) {
  std::size_t index = file_layer_index(layer, path);
  if (index < layer.files.size()) {
    layer.files[index].content.assign(content);
  } else {
    layer.files.push_back({std::string(path), std::string(content)});
  }
}

const std::string* file_layer_find(const file_layer& layer, std::string_view path) {
  std::size_t index = file_layer_index(layer, path);
  return index < layer.files.size() ? &layer.files[index].content : nullptr;
}

void file_layer_remove(file_layer& layer, std::string_view path) {
  std::erase_if(layer.files, [&](const memory_file& file) { return file.path == path; });
}
