#include "input/stream_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
constexpr std::size_t byte_order_mark_size = sizeof byte_order_mark - 1;

bool stream_fill(stream_reader& reader) {
  if (reader.at_end || reader.file == nullptr) return false;
  std::size_t wanted = reader.block_size < reader.limit ? reader.block_size : reader.limit;
  if (reader.stretch != nullptr) wanted = stream_stretch_take(*reader.stretch, wanted);
  if (wanted == 0) {
    reader.at_end = true;
    return false;
  }
  if (!reader.block) reader.block = std::make_unique_for_overwrite<char[]>(reader.block_size);
  std::size_t got = std::fread(reader.block.get(), 1, wanted, reader.file);
  reader.begin = 0;
  reader.end = got;
  reader.limit -= got;
  if (got < wanted && std::ferror(reader.file) != 0) {
    // What was read before the failure is kept; nothing after it is read.
    reader.failed = true;
    reader.at_end = true;
  }
  if (reader.at_start) {
    reader.at_start = false;
    if (got >= byte_order_mark_size && std::memcmp(reader.block.get(), byte_order_mark, byte_order_mark_size) == 0) {
      reader.begin = byte_order_mark_size;
    }
  }
  // One look at the whole block spares the lines read from it a look each.
  reader.block_has_nul = std::memchr(reader.block.get(), '\0', got) != nullptr;
  if (reader.begin == reader.end) {
    // A file of only a byte-order mark holds nothing; one more read finds its end.
    if (got == 0) reader.at_end = true;
    return got != 0 && stream_fill(reader);
  }
  return true;
}

/// Makes the reader take its stream from where the stream stands, nothing read ahead, at most
/// `limit` bytes, looking for a byte-order mark first if `at_start`.
void stream_reader_restart(stream_reader& reader, bool at_start, std::size_t limit) {
  reader.begin = 0;
  reader.end = 0;
  reader.at_end = false;
  reader.failed = false;
  reader.at_start = at_start;
  reader.block_has_nul = false;
  reader.line_may_hold_nul = false;
  reader.limit = limit;
}
}  // namespace

std::size_t stream_stretch_take(stream_stretch& stretch, std::size_t wanted) {
  std::lock_guard hold(stretch.lock);
  std::size_t left = stretch.end > stretch.taken ? stretch.end - stretch.taken : 0;
  std::size_t taken = std::min({wanted, left, stretch.step});
  stretch.taken += taken;
  return taken;
}

void stream_reader_attach(stream_reader& reader, std::FILE* file) {
  stream_reader_attach_sized(reader, file, stream_block_size);
}

void stream_reader_attach_sized(stream_reader& reader, std::FILE* file, std::size_t size) {
  std::size_t block_size = size < stream_block_size ? size + 1 : stream_block_size;
  // Without a file the block serves nothing: it goes, and the next file's first read takes one
  // (as does a file that needs a block of another size).
  if (file == nullptr || block_size != reader.block_size) reader.block.reset();
  reader.block_size = block_size;
  reader.file = file;
  reader.stretch = nullptr;
  stream_reader_restart(reader, true, SIZE_MAX);
}

bool stream_reader_seek(stream_reader& reader, std::size_t offset, std::size_t size) {
  if (reader.file == nullptr || offset > static_cast<std::size_t>(INT64_MAX) ||
      ::fseeko(reader.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    return false;
  }
  stream_reader_restart(reader, false, size);
  return true;
}

namespace {

/// The first line feed from `start` on before `end`, or none.
const char* find_line_feed(const char* start, const char* end) {
#if defined(__SSE2__)
  // Most lines are a few dozen bytes: looking at 16 at a time here costs less than a call.
  const char* at = start;
  const __m128i feed = _mm_set1_epi8('\n');
  for (; end - at >= 16; at += 16) {
    auto found = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), feed)));
    if (found != 0) return at + std::countr_zero(found);
  }
#else
  const char* at = start;
#endif
  return at < end ? static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))) : nullptr;
}

}  // namespace

bool stream_take_whole_line(stream_reader& reader, std::string_view& line) {
  if (reader.begin == reader.end || reader.block_has_nul) return false;
  const char* block = reader.block.get();
  const char* start = block + reader.begin;
  const char* feed = find_line_feed(start, block + reader.end);
  if (feed == nullptr) return false;
  std::size_t length = static_cast<std::size_t>(feed - start) + 1;
  line = std::string_view(start, length);
  reader.begin += length;
  reader.line_may_hold_nul = false;
  return true;
}

bool stream_read_raw_line(stream_reader& reader, std::string& out) {
  bool read_any = false;
  reader.line_may_hold_nul = false;
  for (;;) {
    if (reader.begin == reader.end && !stream_fill(reader)) return read_any;
    const char* start = reader.block.get() + reader.begin;
    std::size_t available = reader.end - reader.begin;
    const void* feed = std::memchr(start, '\n', available);
    read_any = true;
    reader.line_may_hold_nul = reader.line_may_hold_nul || reader.block_has_nul;
    if (feed != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1;
      out.append(start, length);
      reader.begin += length;
      return true;
    }
    out.append(start, available);
    reader.begin = reader.end;
  }
}
