#include "input/tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ground/line_report.h"
#include "ground/text.h"

namespace {
/// The text of a line as a report cites it: without the line feed and carriage returns that end it.
std::string_view source_line_cited_text(const source_line& line) {
  std::string_view text = line.text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

/// Token text a statement's buffer keeps for the next statement.
constexpr std::size_t token_list_kept_text = std::size_t{64} << 10;

const token_symbol& token_record(const token_list& list, std::size_t at) {
  return list.blocks[at / token_block_size][at % token_block_size];
}

/// Takes the line out of the list without freeing it.
void lines_unlink(intrusive_list<source_line>& lines, source_line* line) {
  if (line->prev != nullptr) {
    line->prev->next = line->next;
  } else {
    lines.head = line->next;
  }
  if (line->next != nullptr) {
    line->next->prev = line->prev;
  } else {
    lines.tail = line->prev;
  }
  line->prev = nullptr;
  line->next = nullptr;
  --lines.count;
}

/// Scans a string between delimiters from its opening delimiter at the current position into
/// the text of the statement; the string may go on over following lines and ends with what it
/// has at the end of the file.
void scan_delimited(tokenizer& state, const word_def& def) {
  std::string& text = state.tokens.text;
  // The characters that end a run of ordinary ones: the escape and the closing delimiters. Tested
  // as they come: a table of all 256 would cost more than the few characters of most strings.
  auto special = [&def](char ch) { return ch != '\0' && (ch == def.escape || word_def_rest(def, ch)); };
  source_line* line = state.current_line;
  text.push_back(line->text[line->position++]);
  for (;;) {
    if (line->position >= line->length) {
      if (tokenizer_next_line(state) == tokenizer_line_end) return;
      line = state.current_line;
      continue;
    }
    std::size_t at = line->position;
    // Ordinary characters (line feeds included) are stored as a run.
    std::size_t run = at;
    while (run < line->length && !special(line->text[run])) ++run;
    if (run > at) {
      text.append(line->text, at, run - at);
      line->position = run;
      continue;
    }
    char c = line->text[at];
    bool has_next = at + 1 < line->length;
    char n = has_next ? line->text[at + 1] : '\0';
    if (def.escape != '\0' && c == def.escape && !char_is_alpha(n)) {
      // The escape is dropped and the character after it stored as it is; an escape that ends
      // the file escapes nothing.
      if (has_next) text.push_back(n);
      line->position = has_next ? at + 2 : at + 1;
      continue;
    }
    text.push_back(c);
    if (word_def_rest(def, c)) {
      if (word_def_rest(def, n)) {  // a doubled closing delimiter stands for one
        line->position = at + 2;
        continue;
      }
      line->position = at + 1;
      return;
    }
    line->position = at + 1;
  }
}

/// The word and number forms, tried in list order at the current position: the first one that
/// takes a non-empty text gives the token, its text appended to the statement's.
bool scan_word_or_number(tokenizer& state, const token_symbol_lists& lists, token_id& id) {
  std::string& text = state.tokens.text;
  source_line& line = *state.current_line;
  std::string_view view = line.text;
  std::size_t at = line.position;
  for (const word_def* def = lists.words.head; def != nullptr; def = def->next) {
    if (def->delimited != 0) {
      if (!word_def_first(*def, view[at])) continue;
      id = def->id;
      scan_delimited(state, *def);
      return true;
    }
    if (std::size_t length = word_def_scan(*def, view, at); length != 0) {
      id = def->id;
      text.append(view.substr(at, length));
      line.position = at + length;
      return true;
    }
  }
  for (const number_def* def = lists.numbers.head; def != nullptr; def = def->next) {
    if (std::size_t length = number_def_scan(*def, view, at); length != 0) {
      id = def->id;
      text.append(view.substr(at, length));
      line.position = at + length;
      return true;
    }
  }
  return false;
}

/// Scans one token outside a comment, its text appended to the statement's. False when none came
/// out: the line ended in white space, a comment began (`comment` is set), or the character was
/// not recognised and has been reported.
bool scan_token(tokenizer& state, const token_symbol_lists& lists, const comment_def*& comment, token_id& id) {
  source_line& line = *state.current_line;
  std::string_view view = line.text;
  while (line.position < line.length && char_is_space(view[line.position])) ++line.position;
  if (line.position >= line.length) return false;
  std::size_t at = line.position;
  if (const comment_def* start = comment_start_match(lists, view, at); start != nullptr) {
    comment = start;
    line.position = at + start->start.size();
    return false;
  }
  if (const punctuation_def* symbol = punctuation_match(lists, view, at); symbol != nullptr) {
    id = symbol->id;
    state.tokens.text.append(symbol->text);
    line.position = at + symbol->text.size();
    return true;
  }
  if (const keyword_def* keyword = keyword_match(lists, view, at); keyword != nullptr) {
    id = keyword->id;
    state.tokens.text.append(keyword->text);  // the registered form, whatever the case in the file
    line.position = at + keyword->text.size();
    return true;
  }
  if (scan_word_or_number(state, lists, id)) return true;
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unrecognized character %c [From Tokenizer]", view[at]);
  tokenizer_report_error(state, unknown);
  line.position = at + 1;
  return false;
}
}  // namespace

std::size_t token_list_size(const token_list& list) { return list.count; }

token_id token_list_id(const token_list& list, std::size_t at) { return token_record(list, at).id; }

std::string_view token_list_text(const token_list& list, std::size_t at) {
  std::size_t begin = at == 0 ? 0 : token_record(list, at - 1).end;
  return std::string_view(list.text).substr(begin, token_record(list, at).end - begin);
}

uint32_t token_list_line_number(const token_list& list, std::size_t at) {
  // The last line whose first token comes at or before this one.
  auto after = std::upper_bound(list.lines.begin(), list.lines.end(), at,
                                [](std::size_t index, const token_line& line) { return index < line.first; });
  return after == list.lines.begin() ? 0 : std::prev(after)->line_number;
}

void token_list_close(token_list& list, token_id id, const source_line& line) {
  if (list.text.size() > UINT32_MAX || list.count >= UINT32_MAX) memory_exhausted();
  if (list.count == 0) list.first_line = &line;
  if (list.lines.empty() || list.lines.back().line_number != line.line_number) {
    list.lines.push_back({static_cast<uint32_t>(list.count), line.line_number});
  }
  if (list.count == list.blocks.size() * token_block_size) {
    // Left as they come: a record is written as its token closes, before anything reads it, and a
    // block's 24 KiB cleared for every short statement list would cost more than its statements.
    list.blocks.push_back(std::make_unique_for_overwrite<token_symbol[]>(token_block_size));
  }
  list.blocks[list.count / token_block_size][list.count % token_block_size] = {static_cast<uint32_t>(list.text.size()),
                                                                               id};
  ++list.count;
}

void token_list_append(token_list& list, token_id id, std::string_view text, const source_line& line) {
  list.text.append(text);
  token_list_close(list, id, line);
}

void token_list_clear(token_list& list) {
  if (list.text.capacity() > token_list_kept_text) {
    std::string().swap(list.text);
    std::vector<token_line>().swap(list.lines);
  }
  list.text.clear();
  list.lines.clear();
  if (list.blocks.size() > 1) list.blocks.resize(1);
  list.count = 0;
  list.first_line = nullptr;
}

bool token_cursor_at_end(const token_cursor& cursor) {
  return cursor.list == nullptr || cursor.at >= token_list_size(*cursor.list);
}

token_id token_cursor_id(const token_cursor& cursor) {
  return token_cursor_at_end(cursor) ? 0 : token_list_id(*cursor.list, cursor.at);
}

std::string_view token_cursor_text(const token_cursor& cursor) { return token_list_text(*cursor.list, cursor.at); }

void token_cursor_next(token_cursor& cursor) { ++cursor.at; }

void tokenizer_init(tokenizer& state) {
  state.stream = nullptr;
  state.lines = {};
  state.current_line = nullptr;
  state.line_count = 0;
  token_list_clear(state.tokens);
}

bool tokenizer_read_line(tokenizer& state, std::string& out) {
  out.clear();
  if (state.stream == nullptr || !stream_read_raw_line(*state.stream, out)) return false;
  if (out.find('\0') != std::string::npos) std::erase(out, '\0');
  // A last line of nothing but NUL bytes holds no character: the file has ended.
  return !out.empty();
}

tokenizer_line_status tokenizer_next_line(tokenizer& state) {
  source_line* current = state.current_line;
  if (current != nullptr && current->position < current->length) return tokenizer_line_more;
  source_line* line = record_new<source_line>();
  if (!tokenizer_read_line(state, line->text)) {
    record_delete(line);
    return tokenizer_line_end;
  }
  ++state.line_count;
  line->length = line->text.size();
  line->position = 0;
  line->line_number = state.line_count;
  // Reports cite only the line of a statement's first token and the current line: free any other
  // passed line, so that neither blank lines and long comments before the next statement nor the
  // lines of a statement spread over millions of lines pile up.
  if (current != nullptr && current != state.tokens.first_line) {
    lines_unlink(state.lines, current);
    record_delete(current);
  }
  list_append(state.lines, line);
  state.current_line = line;
  return tokenizer_line_new;
}

bool tokenizer_next_token(tokenizer& state, const token_symbol_lists& lists) {
  if (state.current_line == nullptr && tokenizer_next_line(state) == tokenizer_line_end) return false;
  const comment_def* comment = nullptr;  // the comment being skipped; it never outlives the call
  token_id id = 0;
  for (;;) {
    source_line& line = *state.current_line;
    if (line.position >= line.length) {
      if (tokenizer_next_line(state) == tokenizer_line_end) return false;
      continue;
    }
    if (comment != nullptr) {
      if (comment_end_match(*comment, line.text, line.position)) {
        line.position += comment->end.size();
        comment = nullptr;
      } else {
        ++line.position;
      }
      continue;
    }
    if (scan_token(state, lists, comment, id)) break;
  }
  token_list_close(state.tokens, id, *state.current_line);
  return true;
}

bool tokenizer_read_until(tokenizer& state, const token_symbol_lists& lists, token_id stop_id) {
  while (tokenizer_next_token(state, lists)) {
    if (token_list_id(state.tokens, token_list_size(state.tokens) - 1) == stop_id) return true;
  }
  return false;
}

void tokenizer_clear(tokenizer& state) {
  token_list_clear(state.tokens);
  source_line* keep = state.current_line;
  if (keep != nullptr && keep->position < keep->length) {
    lines_unlink(state.lines, keep);
  } else {
    keep = nullptr;
  }
  list_free(state.lines);
  if (keep != nullptr) list_append(state.lines, keep);
  state.current_line = keep;
}

void source_line_report(const source_line& line, std::string_view message) {
  line_report_message(line.line_number, source_line_cited_text(line), message);
}

void tokenizer_report_error(const tokenizer& state, std::string_view message) {
  const source_line& line = *state.current_line;
  // The caret stands under the character at the scanning position.
  line_report_error(line.line_number, source_line_cited_text(line), line.position, message);
}
