#include "input/design_file.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ground/line_report.h"
#include "ground/message.h"
#include "ground/output_file.h"
#include "ground/text.h"

namespace {

/// The stream open mode of a design file open mode; none for a mode that opens nothing.
const char* design_file_open_mode(int16_t mode) {
  switch (mode) {
    case open_read_text: return "r";
    case open_write_new: return "w";
    case open_append_text: return "a";
    case open_write_replace: return "w";
    case open_read_binary: return "rb";
    case open_write_binary: return "wb";
    default: return nullptr;
  }
}

bool design_file_mode_reads(int16_t mode) { return mode == open_read_text || mode == open_read_binary; }

/// True if the path names something that exists and is not a directory.
bool path_is_existing_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

/// True if the open stream is a directory: reading it would silently yield nothing.
bool stream_is_directory(std::FILE* stream) {
  struct stat info {};
  return ::fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode);
}

/// True if the file's path names a file of its layer, or on disk one that is not a directory.
bool design_file_exists(const design_file& file) {
  return file.layer != nullptr ? file_layer_find(*file.layer, file.path) != nullptr : path_is_existing_file(file.path);
}

/// A memory stream's write: the bytes go on behind those of the output (a std::string). A text
/// that cannot grow fails the write, as a file that cannot does.
ssize_t design_file_memory_write(void* cookie, const char* data, std::size_t size) {
  try {
    static_cast<std::string*>(cookie)->append(data, size);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<ssize_t>(size);
}

/// Opens the file in its file layer: an input from the file's bytes there, an output into a
/// memory stream that closing puts into the layer. None for an input the layer lacks.
std::FILE* design_file_open_in_layer(design_file& file) {
  if (design_file_mode_reads(file.mode)) {
    const std::string* content = file_layer_find(*file.layer, file.path);
    if (content == nullptr) return nullptr;
    // The stream only reads: the layer's bytes stay as they are. It keeps its own buffer: a
    // memory stream without one hands a read its bytes one call at a time.
    return ::fmemopen(const_cast<char*>(content->data()), content->size(), "r");
  }
  if (design_file_open_mode(file.mode) == nullptr) return nullptr;
  // The output is written into memory the layer kept from earlier contents, its own record
  // (which the stream points to) apart from the design file, which may move while it is open.
  file.memory_output = std::make_unique<std::string>(file_layer_take_spare(*file.layer));
  std::FILE* stream =
      ::fopencookie(file.memory_output.get(), "w", {nullptr, design_file_memory_write, nullptr, nullptr});
  if (stream == nullptr) {
    file_layer_give_spare(*file.layer, std::move(*file.memory_output));
    file.memory_output.reset();
    return nullptr;
  }
  const std::string* earlier = file_layer_find(*file.layer, file.path);
  if (file.mode == open_append_text && earlier != nullptr) {
    file.memory_output->assign(*earlier);
  }
  return stream;
}

/// Puts an output written into memory into the file layer when it was written whole; otherwise
/// its memory is kept as a spare of the layer.
void design_file_store_in_layer(design_file& file, bool written) {
  if (written) {
    file_layer_store(*file.layer, file.path, std::move(*file.memory_output));
  } else {
    file_layer_give_spare(*file.layer, std::move(*file.memory_output));
  }
  file.memory_output.reset();
}

bool text_is_blank_from(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!char_is_space(text[i])) return false;
  }
  return true;
}

/// The line as it was read, without NUL bytes and without the CRs and LFs that end it.
void design_file_take_raw_line(design_file& file) {
  std::string& raw = file.raw;
  if (file.reader.line_may_hold_nul && std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
    std::size_t kept = 0;
    for (char c : raw) {
      if (c != '\0') raw[kept++] = c;
    }
    raw.resize(kept);
  }
  std::size_t end = raw.size();
  while (end > 0 && (raw[end - 1] == '\n' || raw[end - 1] == '\r')) --end;
  raw.resize(end);
  // The two buffers change places, so both keep their room for the lines to come.
  file.line.swap(raw);
}

/// The line a report cites: the current one, or the earlier line a refused value began on.
std::string_view design_file_cited_line(const design_file& file) {
  return file.report_line_number != 0 ? std::string_view(file.report_line) : std::string_view(file.line);
}

uint32_t design_file_cited_number(const design_file& file) {
  return file.report_line_number != 0 ? file.report_line_number : file.line_number;
}

}  // namespace

void design_file_init(design_file& file) {
  file.stream = nullptr;
  file.path.clear();
  file.status = 0;
  file.mode = 0;
  file.line.clear();
  file.line_number = 0;
  file.field_start = 0;
  file.position = 0;
  file.continuation_char = 0;
  stream_reader_attach(file.reader, nullptr);
  file.raw.clear();
  file.report_line.clear();
  file.report_line_number = 0;
}

void design_file_set_path(design_file& file, std::string_view path) { file.path.assign(path); }

void design_file_set_mode(design_file& file, int16_t mode) { file.mode = mode; }

void design_file_set_continuation(design_file& file, char continuation) { file.continuation_char = continuation; }

void design_file_open(design_file& file) {
  file.stream = nullptr;
  file.status &= ~(design_file_open_failed | design_file_write_failed);
  if (file.mode == open_write_new && design_file_exists(file)) {
    message_errorf("Error: File %s already exists: Use replace switch to overwrite [From File I/O]!",
                   file.path.c_str());
    return;
  }
  const char* open_mode = design_file_open_mode(file.mode);
  if (file.layer != nullptr) {
    file.stream = design_file_open_in_layer(file);
  } else if (file.mode == open_write_replace) {
    if (output_file_open(file.output, file.path)) file.stream = file.output.stream;
  } else if (open_mode != nullptr) {
    file.stream = std::fopen(file.path.c_str(), open_mode);
  }
  if (file.stream != nullptr && file.layer == nullptr && design_file_mode_reads(file.mode) &&
      stream_is_directory(file.stream)) {
    std::fclose(file.stream);
    file.stream = nullptr;
  }
  if (file.stream == nullptr) {
    file.status |= design_file_open_failed;
    message_errorf("Error: Can not open file: %s [From File I/O]!", file.path.c_str());
    return;
  }
  if (design_file_mode_reads(file.mode) && file.layer != nullptr) {
    stream_reader_attach_sized(file.reader, file.stream, file_layer_find(*file.layer, file.path)->size());
  } else if (design_file_mode_reads(file.mode)) {
    stream_reader_attach(file.reader, file.stream);
  } else if (file.layer == nullptr) {
    // A memory stream grows its own buffer.
    if (!file.write_buffer) file.write_buffer = std::make_unique_for_overwrite<char[]>(design_file_write_buffer_size);
    std::setvbuf(file.stream, file.write_buffer.get(), _IOFBF, design_file_write_buffer_size);
  }
}

bool design_file_close(design_file& file) {
  if (file.stream == nullptr) return true;
  if (file.reader.failed) {
    file.status |= design_file_read_failed;
    message_errorf("Error: Can not read file: %s [From File I/O]!", file.path.c_str());
  }
  // A writer that found its own output wanting has marked it failed: it then replaces nothing.
  bool written = (file.status & design_file_write_failed) == 0;
  if (file.output.stream == file.stream) {
    written = output_file_close(file.output, written);
  } else {
    if (std::ferror(file.stream) != 0) written = false;
    if (std::fclose(file.stream) != 0) written = false;
  }
  if (file.memory_output) design_file_store_in_layer(file, written);
  file.stream = nullptr;
  // The closed stream no longer uses its output buffer.
  file.write_buffer.reset();
  stream_reader_attach(file.reader, nullptr);
  if (!written) file.status |= design_file_write_failed;
  return written;
}

bool design_file_next_line(design_file& file) {
  std::string_view whole;
  if (stream_take_whole_line(file.reader, whole)) {
    // The usual line, whole in the reader's block and free of NUL bytes, is copied once.
    std::size_t end = whole.size();
    while (end > 0 && (whole[end - 1] == '\n' || whole[end - 1] == '\r')) --end;
    file.line.assign(whole.data(), end);
  } else {
    file.raw.clear();
    if (!stream_read_raw_line(file.reader, file.raw)) return false;
    design_file_take_raw_line(file);
  }
  ++file.line_number;
  file.report_line_number = 0;
  file.field_start = 0;
  file.position = 0;
  return true;
}

bool design_file_line_is_blank(const design_file& file) { return text_is_blank_from(file.line, 0); }

bool design_file_rest_is_blank(const design_file& file) { return text_is_blank_from(file.line, file.position); }

bool design_file_continue_line(design_file& file) {
  if (file.continuation_char == 0) return true;
  std::size_t at = file.position;
  if (at == 0 || at >= file.line.size()) return true;
  if (!char_is_space(file.line[at - 1])) return true;
  if (file.line[at] != file.continuation_char) return true;
  if (!text_is_blank_from(file.line, at + 1)) return true;
  return design_file_next_line(file);
}

/// True, noting it, if the file's reports are not printed.
bool design_file_report_silenced(const design_file& file) {
  if (file.silent) file.reported = true;
  return file.silent;
}

void design_file_report_line(const design_file& file) {
  if (design_file_report_silenced(file)) return;
  line_report_line(design_file_cited_number(file), design_file_cited_line(file));
}

void design_file_report_error(const design_file& file, std::string_view text) {
  if (design_file_report_silenced(file)) return;
  line_report_error(design_file_cited_number(file), design_file_cited_line(file), file.field_start, text);
}

void design_file_report_message(const design_file& file, std::string_view message) {
  if (design_file_report_silenced(file)) return;
  line_report_message(design_file_cited_number(file), design_file_cited_line(file), message);
}

bool design_file_size(const design_file& file, std::size_t& size) {
  if (file.stream == nullptr || !design_file_mode_reads(file.mode)) return false;
  if (file.layer != nullptr) {
    const std::string* content = file_layer_find(*file.layer, file.path);
    if (content == nullptr) return false;
    size = content->size();
    return true;
  }
  struct stat info {};
  if (::fstat(fileno(file.stream), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  size = static_cast<std::size_t>(info.st_size);
  return true;
}

std::string design_file_bytes_at(const design_file& file, std::size_t offset, std::size_t size) {
  if (file.layer != nullptr) {
    const std::string* content = file_layer_find(*file.layer, file.path);
    if (content == nullptr || offset >= content->size()) return {};
    return content->substr(offset, size);
  }
  std::string bytes(size, '\0');
  ssize_t got = ::pread(fileno(file.stream), bytes.data(), size, static_cast<off_t>(offset));
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

bool design_file_open_stretch(design_file& copy, const design_file& file, std::size_t offset, std::size_t size) {
  design_file_init(copy);
  copy.layer = file.layer;
  design_file_set_path(copy, file.path);
  design_file_set_mode(copy, file.mode);
  copy.continuation_char = file.continuation_char;
  copy.silent = true;
  if (file.layer != nullptr) {
    copy.stream = design_file_open_in_layer(copy);
  } else {
    copy.stream = std::fopen(copy.path.c_str(), design_file_open_mode(copy.mode));
    // Only the very file the other stream reads will do: not one put in its place since.
    struct stat mine {};
    struct stat theirs {};
    if (copy.stream != nullptr &&
        (::fstat(fileno(copy.stream), &mine) != 0 || ::fstat(fileno(file.stream), &theirs) != 0 ||
         mine.st_dev != theirs.st_dev || mine.st_ino != theirs.st_ino)) {
      std::fclose(copy.stream);
      copy.stream = nullptr;
    }
  }
  if (copy.stream == nullptr) return false;
  // A short stretch needs no more of a block than it holds.
  stream_reader_attach_sized(copy.reader, copy.stream, size);
  if (!stream_reader_seek(copy.reader, offset, size)) {
    std::fclose(copy.stream);
    copy.stream = nullptr;
    return false;
  }
  return true;
}
