#include "input/tokenizer.h"

#include <array>
#include <cstdio>

#include "ground/line_report.h"
#include "ground/text.h"

namespace {
/// The text of a line as a report cites it: without the line feed and carriage returns that end it.
std::string_view source_line_cited_text(const source_line& line) {
  std::string_view text = line.text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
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

/// Whether a token stands on the line. Tokens and lines grow in file order and the line asked
/// about is always the newest, so only the last token can stand on it.
bool line_has_token(const tokenizer& state, const source_line* line) {
  return state.tokens.tail != nullptr && state.tokens.tail->line == line;
}

/// Scans a string between delimiters from its opening delimiter at the current position; the
/// string may go on over following lines and ends with what it has at the end of the file.
void scan_delimited(tokenizer& state, const word_def& def, std::string& text) {
  // The characters that end a run of ordinary ones: the escape and the closing delimiters.
  std::array<bool, 256> special{};
  for (int c = 1; c < 256; ++c) {
    char ch = static_cast<char>(c);
    special[static_cast<std::size_t>(c)] = ch == def.escape || word_def_rest(def, ch);
  }
  source_line* line = state.current_line;
  text.assign(1, line->text[line->position++]);
  for (;;) {
    if (line->position >= line->length) {
      if (tokenizer_next_line(state) == tokenizer_line_end) return;
      line = state.current_line;
      continue;
    }
    std::size_t at = line->position;
    // Ordinary characters (line feeds included) are stored as a run.
    std::size_t run = at;
    while (run < line->length && !special[static_cast<unsigned char>(line->text[run])]) ++run;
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
/// takes a non-empty text gives the token.
bool scan_word_or_number(tokenizer& state, const token_symbol_lists& lists, uint32_t& id, std::string& text) {
  source_line& line = *state.current_line;
  std::string_view view = line.text;
  std::size_t at = line.position;
  for (const word_def* def = lists.words.head; def != nullptr; def = def->next) {
    if (def->delimited != 0) {
      if (!word_def_first(*def, view[at])) continue;
      id = def->id;
      scan_delimited(state, *def, text);
      return true;
    }
    if (std::size_t length = word_def_scan(*def, view, at); length != 0) {
      id = def->id;
      text.assign(view.substr(at, length));
      line.position = at + length;
      return true;
    }
  }
  for (const number_def* def = lists.numbers.head; def != nullptr; def = def->next) {
    if (std::size_t length = number_def_scan(*def, view, at); length != 0) {
      id = def->id;
      text.assign(view.substr(at, length));
      line.position = at + length;
      return true;
    }
  }
  return false;
}

/// Scans one token outside a comment. False when none came out: the line ended in white space, a
/// comment began (`comment` is set), or the character was not recognised and has been reported.
bool scan_token(tokenizer& state, const token_symbol_lists& lists, const comment_def*& comment, uint32_t& id,
                std::string& text) {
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
    text.assign(symbol->text);
    line.position = at + symbol->text.size();
    return true;
  }
  if (const keyword_def* keyword = keyword_match(lists, view, at); keyword != nullptr) {
    id = keyword->id;
    text.assign(keyword->text);  // the registered form, whatever the case in the file
    line.position = at + keyword->text.size();
    return true;
  }
  if (scan_word_or_number(state, lists, id, text)) return true;
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unrecognized character %c [From Tokenizer]", view[at]);
  tokenizer_report_error(state, unknown);
  line.position = at + 1;
  return false;
}
}  // namespace

void tokenizer_init(tokenizer& state) {
  state.stream = nullptr;
  state.lines = {};
  state.current_line = nullptr;
  state.line_count = 0;
  state.tokens = {};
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
  // A passed line that no token stands on is never cited again: free it, so that blank lines and
  // long comments do not pile up before the next statement.
  if (current != nullptr && !line_has_token(state, current)) {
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
  uint32_t id = 0;
  std::string text;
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
    if (scan_token(state, lists, comment, id, text)) break;
  }
  token_symbol* token = record_new<token_symbol>();
  token->id = id;
  token->text = std::move(text);
  token->line = state.current_line;
  list_append(state.tokens, token);
  return true;
}

bool tokenizer_read_until(tokenizer& state, const token_symbol_lists& lists, uint32_t stop_id) {
  while (tokenizer_next_token(state, lists)) {
    if (state.tokens.tail->id == stop_id) return true;
  }
  return false;
}

void tokenizer_clear(tokenizer& state) {
  list_free(state.tokens);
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
