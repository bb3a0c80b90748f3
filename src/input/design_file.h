// The design file: one file the program reads or writes, with its path, stream, open mode, the
// current line and its number, and the scanning position the neutral field parser moves forward.
// It also cites its current line in the line-numbered reports, the caret under the offending place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ground/output_file.h"
#include "input/file_layer.h"
#include "input/stream_reader.h"

/// Open modes.
enum : int16_t {
  open_read_text = 1,      ///< "r": the three inputs
  open_write_new = 2,      ///< "w", refused if a file of that path exists
  open_append_text = 3,    ///< "a"
  open_write_replace = 4,  ///< "w", replacing an existing file: the artwork terminal file
  open_read_binary = 5,    ///< "rb"
  open_write_binary = 6,   ///< "wb"
};

/// Bit of `status` set when the last open failed.
constexpr uint32_t design_file_open_failed = 1;
/// Bit of `status` set when a read failed (reported when the file was closed).
constexpr uint32_t design_file_read_failed = 2;
/// Bit of `status` set when writing failed: the output was not written whole (and an existing one
/// was left as it was, unless it had to be written in place).
constexpr uint32_t design_file_write_failed = 4;

struct design_file {
  std::FILE* stream = nullptr;           ///< the open stream; none before opening, after a failed open, after closing
  std::string path;                      ///< the file's path
  uint32_t status = 0;                   ///< design_file_open_failed, _read_failed, _write_failed
  int16_t mode = 0;                      ///< open mode, 1 to 6; 0 after initialisation
  std::string line;                      ///< the current line without its line end (any length is read whole)
  uint32_t line_number = 0;              ///< lines read so far: the 1-based number of the current line
  std::size_t field_start = 0;           ///< index in `line` where the field being read began (the caret)
  std::size_t position = 0;              ///< index in `line` of the next character to scan
  char continuation_char = 0;            ///< ending a line after white space, joins the next line; 0: none
  stream_reader reader;                  ///< buffered reading of `stream` (inputs)
  std::string raw;                       ///< the raw line as read, reused from line to line
  std::string field_buffer;              ///< a field whose line a continuation line replaced, for its view
  std::string value_buffer;              ///< a value put together (quoted, or continued), for its view
  std::unique_ptr<char[]> write_buffer;  ///< the large output buffer of a writing stream, while open
  output_file output;                    ///< a replacing output (mode 4), written whole or not at all
  std::string report_line;               ///< the line a report cites instead of `line` (see report_line_number)
  uint32_t report_line_number = 0;       ///< nonzero: a value refused after its continuation lines were
                                         ///< read began on this line, which its report cites
  file_layer* layer = nullptr;           ///< when set, the path is opened in this layer, not on disk;
                                         ///< design_file_init leaves it as it is
  std::unique_ptr<std::string> memory_output;  ///< an output bound for the layer, while open: what its
                                               ///< stream has written (in memory the layer had spare)
  bool silent = false;            ///< a reader of a stretch of the file that another reads on: its
                                  ///< line reports are not printed, only noted in `reported`
  mutable bool reported = false;  ///< a silent file's line would have been reported
};

/// Size of the output buffer given to a stream opened for writing; the terminal writer hands it
/// blocks of its own, so a larger one would only hold more memory.
constexpr std::size_t design_file_write_buffer_size = std::size_t{256} << 10;

/// Clears the record: no stream, empty path and line, everything else 0 but the file layer it
/// was handed, which the reader owning the record keeps from file to file.
void design_file_init(design_file& file);
void design_file_set_path(design_file& file, std::string_view path);
void design_file_set_mode(design_file& file, int16_t mode);
void design_file_set_continuation(design_file& file, char continuation);
/// Opens `path` in `mode`; on failure reports it and leaves `stream` none. An output of mode 4
/// goes through the output file (ground/output_file.h): it replaces an existing file only when
/// closing finds every write done. With a file layer, the path is opened in the layer: a file
/// it lacks cannot be read, and an output is put into it when closing finds every write done.
void design_file_open(design_file& file);
/// Closes the stream if open. A read that failed is reported here. True unless a write failed
/// (or the temporary file could not take the output's name, or the writer set
/// design_file_write_failed before closing); the temporary file is then removed and an existing
/// output is left as it was.
bool design_file_close(design_file& file);
/// The bytes of an input opened for reading that is a regular file or a file of a layer; false
/// for any other (a pipe, a device), which is read only from front to back.
bool design_file_size(const design_file& file, std::size_t& size);
/// Up to `size` bytes of such an input from `offset` on, read beside its stream, which stays
/// where it is.
std::string design_file_bytes_at(const design_file& file, std::size_t offset, std::size_t size);
/// Opens `copy` silently on the same input as `file` (the same file of the layer, or the same
/// file on disk), to read its `size` bytes from `offset` on; false, and nothing open, when it
/// cannot. Its line reports are not printed (`silent`).
bool design_file_open_stretch(design_file& copy, const design_file& file, std::size_t offset, std::size_t size);
/// Reads the next line into `line` (NUL bytes dropped, trailing CR and LF removed); false at end.
bool design_file_next_line(design_file& file);
/// True if `line` holds only white space.
bool design_file_line_is_blank(const design_file& file);
/// True if `line` from `position` on holds only white space.
bool design_file_rest_is_blank(const design_file& file);
/// The continuation check at `position`; false only when a needed continuation line is missing.
bool design_file_continue_line(design_file& file);
/// Prints "(%06d) %s" with the line number and the line through message_error (the line a
/// refused value began on, when its report is to cite that one).
void design_file_report_line(const design_file& file);
/// Prints the line report, a caret under `field_start`, and "Error: %s!" with the text.
void design_file_report_error(const design_file& file, std::string_view text);
/// Prints the line report and then the message as it is (it carries its own "Error: ...!"); the
/// message must not lie in message_buffer.
void design_file_report_message(const design_file& file, std::string_view message);
