#include "input/file_layer.h"

#include <algorithm>

namespace {

/// The file of that path in the layer, or the end of its list.
std::list<memory_file>::const_iterator file_layer_entry(const file_layer& layer, std::string_view path) {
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

const std::string* file_layer_find(const file_layer& layer, std::string_view path) {
  auto found = file_layer_entry(layer, path);
  return found != layer.files.end() ? &found->content : nullptr;
}

void file_layer_remove(file_layer& layer, std::string_view path) {
  layer.files.remove_if([&](const memory_file& file) { return file.path == path; });
}
