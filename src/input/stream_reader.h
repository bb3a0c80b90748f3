// Buffered reading of an open file stream in large blocks. The design files and the tokenizer
// read through it, so no read costs a call per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

/// A stretch of a file whose end another thread may move closer while a reader reads it: the
/// reader takes its bytes a block at a time, each up to the end as it stands then.
struct stream_stretch {
  std::mutex lock;
  std::size_t taken = 0;  ///< offset after the last byte a reader took
  std::size_t end = 0;    ///< offset after the stretch's last byte
  std::size_t step = SIZE_MAX;  ///< most bytes a reader takes at once
};

/// Takes up to `wanted` bytes of the stretch for its reader: how many it may read.
std::size_t stream_stretch_take(stream_stretch& stretch, std::size_t wanted);

/// A stream with its read-ahead block.
struct stream_reader {
  std::FILE* file = nullptr;       ///< the open stream, owned by the design file
  std::unique_ptr<char[]> block;   ///< read-ahead block, taken at the first read (its bytes
                                   ///< are touched only as reads fill them)
  std::size_t begin = 0;           ///< index of the next unread byte in `block`
  std::size_t end = 0;             ///< index after the last valid byte in `block`
  bool at_end = false;             ///< the stream has reported end of file or an error
  bool failed = false;             ///< a read failed (not end of file): reading stopped there
  bool at_start = true;            ///< nothing has been read yet: a byte-order mark is skipped
  bool block_has_nul = false;      ///< `block` holds a NUL byte somewhere
  bool line_may_hold_nul = false;  ///< the last line read came from a block holding a NUL byte
  std::size_t block_size = 0;      ///< bytes of `block` (stream_block_size, or less for a stream
                                   ///< known to be short)
  std::size_t limit = SIZE_MAX;    ///< bytes the reader may still take from the stream: a reader
                                   ///< of one stretch of a file ends where the stretch does
  stream_stretch* stretch = nullptr;  ///< the stretch whose bytes it takes, if its end may move
};

/// Size of one read-ahead block: large enough that reads are few, small enough to stay in the
/// processor's cache while its lines are taken.
constexpr std::size_t stream_block_size = std::size_t{256} << 10;

/// Makes the reader read from `file` (none: nothing to read, and the read-ahead block is given
/// back). A UTF-8 byte-order mark at the
/// very start of the file is passed over; a read that fails ends the reading as the end of the
/// file does, and sets `failed`.
void stream_reader_attach(stream_reader& reader, std::FILE* file);
/// The same for a stream known to hold `size` bytes (a file held in memory): a block of at most
/// one byte more is enough to find its end, and costs less to take for a short one.
void stream_reader_attach_sized(stream_reader& reader, std::FILE* file, std::size_t size);

/// Makes the reader read the `size` bytes of its stream from `offset` on (a seekable stream): no
/// byte-order mark is looked for there. False if the stream cannot be placed there.
bool stream_reader_seek(stream_reader& reader, std::size_t offset, std::size_t size);

/// The next line when it lies whole in the read-ahead block and the block holds no NUL byte: its
/// bytes up to and including its line feed are passed over and `line` shows them (until the next
/// read). False, with nothing read, for any other line; stream_read_raw_line then takes it.
bool stream_take_whole_line(stream_reader& reader, std::string_view& line);

/// Appends to `out` every byte up to and including the next line feed, or up to the end of the
/// file; NUL bytes are kept, and line_may_hold_nul tells whether there can be any. False if the
/// end of the file came before the first byte.
bool stream_read_raw_line(stream_reader& reader, std::string& out);
