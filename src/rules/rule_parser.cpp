/*
 * Registers the symbol set both rule files share and walks one statement's tokens with a cursor.
 * The bracket checks consume the keyword, "(", "[", "]", ")" and ";" in the order a statement
 * writes them, while each argument taker pulls one token and classifies it by the token that
 * follows it. The reading forms turn a taker's status into a printed report plus false, citing the
 * statement's first line, so a handler can stop at its first false. Results land in strings held
 * under given limits, an int32_t or a switch flag. wildcard_match stands apart and matches names
 * against patterns segment by segment, ignoring letter case.
 */
#include "rules/rule_parser.h"

#include "ground/text.h"

namespace {
// Flag bytes handed to the word and number definitions in rule_symbols_setup.
constexpr uint8_t yes = 255;
constexpr uint8_t no = 0;

bool is_token(const token_cursor& cursor, token_id id) { return token_cursor_id(cursor) == id; }

bool closes_list(const token_cursor& cursor) {
  return is_token(cursor, rule_close_paren) || is_token(cursor, rule_close_bracket);
}

// Relies on the four word kinds holding the contiguous ids 300 to 303; a number (400) is not a
// word, so only the integer and value takers accept one.
bool is_word(token_id id) { return id >= rule_name && id <= rule_double_quoted; }

/// Removes one pair of enclosing quotes from the text of a quoted string.
void strip_quotes(std::string& text, token_id id) {
  // Names and switches keep their text as it is; only the two quoted kinds lose a pair of quotes.
  if (id == rule_single_quoted) strip_enclosing(text, '\'');
  if (id == rule_double_quoted) strip_enclosing(text, '"');
}

/// Reports the message on the cursor's statement and gives false.
bool report_statement(const token_cursor& cursor, std::string_view message) {
  // The report is tied to the statement's token list, not to the cursor's place, so every failure
  // in a statement cites the same line.
  rule_statement_report(*cursor.list, message);
  return false;
}

/// Reports "Invalid <statement> <label> argument" and gives false.
bool report_argument(const token_cursor& cursor, const char* statement, const char* label) {
  return report_statement(cursor,
                          message_format("Error: Invalid %s %s argument [From Read Ostrel File]!", statement, label));
}

/// The outcome of a text or value taker under a field of `limit` characters.
bool text_outcome(argument_status status, const std::string& taken, std::size_t limit, const token_cursor& cursor,
                  const char* statement, const char* label, std::string& out, bool* present) {
  // `present` is cleared first, so every path that stores nothing leaves it false. ABSENT and END
  // give true and leave `out` untouched, which keeps the caller's default for a missing optional
  // argument.
  if (present != nullptr) *present = false;
  if (status == ARGUMENT_MALFORMED || status == ARGUMENT_UNCONVERTIBLE) {
    return report_argument(cursor, statement, label);
  }
  if (status != ARGUMENT_PRESENT) return true;
  // With a limit of 83, an 84-character text is reported rather than cut.
  if (taken.size() > limit) return report_argument(cursor, statement, label);
  out = taken;
  if (present != nullptr) *present = true;
  return true;
}

/// Position of the first case-insensitive occurrence of `segment` in `text` from `from` on.
std::size_t find_ignoring_case(std::string_view text, std::string_view segment, std::size_t from) {
  // A segment longer than the text can never be found, so the scan is skipped.
  if (segment.size() > text.size()) return std::string_view::npos;
  for (std::size_t at = from; at + segment.size() <= text.size(); ++at) {
    if (text_iequal(text.substr(at, segment.size()), segment)) return at;
  }
  return std::string_view::npos;
}
}  // namespace

void rule_symbols_setup(token_symbol_lists& lists, std::span<const rule_keyword> keywords) {
  keyword_list_init(lists.keywords);
  for (const rule_keyword& keyword : keywords) keyword_add(lists.keywords, keyword.id, keyword.text);
  punctuation_list_init(lists.punctuation);
  for (const rule_keyword& mark :
       {rule_keyword{rule_open_bracket, "["}, rule_keyword{rule_close_bracket, "]"}, rule_keyword{rule_semicolon, ";"},
        rule_keyword{rule_comma, ","}, rule_keyword{rule_star, "*"}, rule_keyword{rule_open_paren, "("},
        rule_keyword{rule_close_paren, ")"}, rule_keyword{rule_colon, ":"}}) {
    punctuation_add(lists.punctuation, mark.id, mark.text);
  }
  word_list_init(lists.words);
  // Names and switches are the only word kinds here given a second character set; the two quoted
  // kinds open and close on the same quote, and only the double-quoted one names a backslash.
  word_def_add(lists.words, rule_name, no, 0, no, yes, "$_", yes, yes, "$_.");
  word_def_add(lists.words, rule_switch, no, 0, no, no, "@", yes, yes, "$_");
  word_def_add(lists.words, rule_single_quoted, yes, 0, no, no, "'", no, no, "'");
  word_def_add(lists.words, rule_double_quoted, yes, '\\', no, no, "\"", no, no, "\"");
  number_list_init(lists.numbers);
  // "-+.Ee" among the following characters keeps a form such as 1.5e-3 in one number token.
  number_def_add(lists.numbers, rule_number, yes, "-+.", yes, "-+.Ee");
  comment_list_init(lists.comments);
  // "//@" begins with "//", the opener of the line comment registered after it.
  comment_def_add(lists.comments, rule_marked_comment, "//@", "@//");
  comment_def_add(lists.comments, rule_line_comment, "//", "\n");
  comment_def_add(lists.comments, rule_block_comment, "/*", "*/");
}

bool begin_arguments(token_cursor& cursor, token_id keyword_id) {
  // On failure the cursor may already stand past the keyword; callers report and drop the
  // statement rather than resume.
  if (!is_token(cursor, keyword_id)) return false;
  token_cursor_next(cursor);
  if (!is_token(cursor, rule_open_paren)) return false;
  token_cursor_next(cursor);
  return true;
}

bool end_arguments(token_cursor& cursor) {
  if (!is_token(cursor, rule_close_paren)) return false;
  token_cursor_next(cursor);
  if (!is_token(cursor, rule_semicolon)) return false;
  token_cursor_next(cursor);
  return true;
}

bool begin_optional_list(token_cursor& cursor) {
  if (!is_token(cursor, rule_open_bracket)) return false;
  token_cursor_next(cursor);
  return true;
}

bool end_optional_list(token_cursor& cursor) {
  // A "]" may not end the statement. Past a "]" with no "," the list ends there; with a ","
  // another token must follow. For example, "[ a ] , b" stops on b and gives true, while "[ a ]"
  // at the end gives false.
  if (!is_token(cursor, rule_close_bracket)) return false;
  token_cursor_next(cursor);
  if (token_cursor_at_end(cursor)) return false;
  if (!is_token(cursor, rule_comma)) return true;
  token_cursor_next(cursor);
  return !token_cursor_at_end(cursor);
}

argument_status take_argument(token_cursor& cursor, token_cursor& out) {
  // `out` first stands past the last token, so ABSENT and END leave it off every token. If
  // `cursor.list` is null, that place is 0.
  out = {cursor.list, cursor.list == nullptr ? 0 : token_list_size(*cursor.list)};
  // Trace of "x , y )": x is taken and the "," is consumed, so the next call starts on y. At the
  // ")" the result is ABSENT and the cursor stays put, so the closer is left for the bracket
  // checks.
  if (token_cursor_at_end(cursor)) return ARGUMENT_END;
  if (closes_list(cursor)) return ARGUMENT_ABSENT;
  if (is_token(cursor, rule_comma)) {
    token_cursor_next(cursor);
    return ARGUMENT_ABSENT;
  }
  out = cursor;
  token_cursor_next(cursor);
  // A token that is the statement's last gives END, not PRESENT, even though `out` already stands
  // on it; the takers then keep nothing.
  if (token_cursor_at_end(cursor)) return ARGUMENT_END;
  if (closes_list(cursor)) return ARGUMENT_PRESENT;
  if (is_token(cursor, rule_comma)) {
    token_cursor_next(cursor);
    return ARGUMENT_PRESENT;
  }
  // Two argument tokens in a row, such as "x y", end here with the cursor on y.
  return ARGUMENT_MALFORMED;
}

argument_status take_text_argument(token_cursor& cursor, std::string& out) {
  token_cursor token;
  argument_status status = take_argument(cursor, token);
  if (status != ARGUMENT_PRESENT) return status;
  token_id id = token_cursor_id(token);
  if (!is_word(id)) return ARGUMENT_MALFORMED;
  // The cut comes before the quotes are stripped, so the 4092 characters count the quote
  // characters.
  out.assign(token_cursor_text(token).substr(0, rule_text_limit));
  strip_quotes(out, id);
  return ARGUMENT_PRESENT;
}

argument_status take_integer_argument(token_cursor& cursor, int32_t& out) {
  token_cursor token;
  argument_status status = take_argument(cursor, token);
  if (status != ARGUMENT_PRESENT) return status;
  token_id id = token_cursor_id(token);
  if (!is_word(id) && id != rule_number) return ARGUMENT_MALFORMED;
  // A quoted number such as '12' loses its quotes and reads as 12; a longer text is cut to 78
  // characters before conversion.
  std::string text(token_cursor_text(token).substr(0, rule_integer_limit));
  strip_quotes(text, id);
  return parse_int(text, out) ? ARGUMENT_PRESENT : ARGUMENT_UNCONVERTIBLE;
}

argument_status take_value_argument(token_cursor& cursor, std::string& out) {
  token_cursor token;
  argument_status status = take_argument(cursor, token);
  if (status != ARGUMENT_PRESENT) return status;
  token_id id = token_cursor_id(token);
  if (!is_word(id) && id != rule_number) return ARGUMENT_MALFORMED;
  // The text is not cut here and keeps any quotes, so read_value_argument checks its limit against
  // the full token text.
  out = token_cursor_text(token);
  return ARGUMENT_PRESENT;
}

argument_status take_switch_argument(token_cursor& cursor, std::string& out) {
  token_cursor token;
  argument_status status = take_argument(cursor, token);
  if (status != ARGUMENT_PRESENT) return status;
  if (token_cursor_id(token) != rule_switch) return ARGUMENT_MALFORMED;
  std::string_view text = token_cursor_text(token);
  // The empty check guards the substr call, which throws std::out_of_range when asked to start
  // past the end of an empty view.
  out = text.substr(text.empty() ? 0 : 1);
  return ARGUMENT_PRESENT;
}

void rule_statement_report(const token_list& statement, std::string_view message) {
  // The line report may format into the shared message buffer: keep the message apart first.
  std::string text(message);
  // With no first line recorded, only the message is printed, as an error.
  if (statement.first_line != nullptr) {
    source_line_report(*statement.first_line, text);
  } else {
    message_error(text);
  }
}

bool expect_arguments_start(token_cursor& cursor, token_id keyword_id, const char* statement) {
  if (begin_arguments(cursor, keyword_id)) return true;
  return report_statement(
      cursor, message_format("Error: Invalid %s starting argument list [From Read Ostrel File]!", statement));
}

bool expect_arguments_end(token_cursor& cursor, const char* statement) {
  if (end_arguments(cursor)) return true;
  return report_statement(cursor,
                          message_format("Error: Invalid %s ending argument list [From Read Ostrel File]!", statement));
}

bool expect_optional_start(token_cursor& cursor, const char* statement) {
  if (begin_optional_list(cursor)) return true;
  return report_statement(
      cursor, message_format("Error: Invalid %s starting optional argument list [From Read Ostrel File]!", statement));
}

bool expect_optional_end(token_cursor& cursor, const char* statement) {
  if (end_optional_list(cursor)) return true;
  return report_statement(
      cursor, message_format("Error: Invalid %s ending optional argument list [From Read Ostrel File]!", statement));
}

bool read_text_argument(token_cursor& cursor, const char* statement, const char* label, std::size_t limit,
                        std::string& out, bool* present) {
  std::string taken;
  argument_status status = take_text_argument(cursor, taken);
  return text_outcome(status, taken, limit, cursor, statement, label, out, present);
}

// ABSENT and END give true with nothing reported; only the statuses that point at a bad token
// fail.
bool read_integer_argument(token_cursor& cursor, const char* statement, const char* label, int32_t& out) {
  argument_status status = take_integer_argument(cursor, out);
  if (status == ARGUMENT_MALFORMED || status == ARGUMENT_UNCONVERTIBLE) {
    return report_argument(cursor, statement, label);
  }
  return true;
}

bool read_value_argument(token_cursor& cursor, const char* statement, const char* label, std::size_t limit,
                         std::string& out, bool* present) {
  std::string taken;
  argument_status status = take_value_argument(cursor, taken);
  return text_outcome(status, taken, limit, cursor, statement, label, out, present);
}

bool read_switch_option(token_cursor& cursor, const char* statement, const char* word, bool& flag) {
  std::string taken;
  argument_status status = take_switch_argument(cursor, taken);
  // An omitted switch leaves the flag as the caller set it.
  if (status == ARGUMENT_ABSENT || status == ARGUMENT_END) return true;
  if (status == ARGUMENT_PRESENT) {
    std::string_view switch_word(word);
    if (text_iequal(taken, switch_word)) {
      flag = true;
      return true;
    }
    // For the word "merge", "@Merge" sets the flag and "@NoMerge" clears it. "@nomerg" fails the
    // length test, and a token that is not a switch arrives here as MALFORMED; both are reported.
    if (taken.size() == switch_word.size() + 2 && text_istarts_with(taken, "no") &&
        text_iequal(std::string_view(taken).substr(2), switch_word)) {
      flag = false;
      return true;
    }
  }
  return report_statement(
      cursor, message_format("Error: Invalid %s %s switch option [From Read Ostrel File]!", statement, word));
}

bool wildcard_match(std::string_view text, std::string_view pattern, std::string_view wildcard) {
  // An empty pattern matches only an empty text, and without a wildcard the whole text must equal
  // the pattern in any letter case.
  if (pattern.empty()) return text.empty();
  if (wildcard.empty()) return text_iequal(text, pattern);
  std::size_t at = 0;           // place in the pattern
  std::size_t position = 0;     // place in the text
  bool after_wildcard = false;  // a wildcard came before the current segment
  bool ended_with_wildcard = false;
  // A leading wildcard lifts the anchor at the start of the text; a pattern made only of the
  // wildcard matches anything.
  if (pattern.substr(0, wildcard.size()) == wildcard) {
    at = wildcard.size();
    after_wildcard = true;
    ended_with_wildcard = true;
    if (at == pattern.size()) return true;
  }
  while (at < pattern.size()) {
    std::size_t next = pattern.find(wildcard, at);
    std::size_t end = next == std::string_view::npos ? pattern.size() : next;
    std::string_view segment = pattern.substr(at, end - at);
    // Each segment is searched from where the last one ended. With pattern "*a1" and text "a1a1",
    // "a1" is found at 0, leaving position 2 short of 4, so the match fails.
    std::size_t found = find_ignoring_case(text, segment, position);
    if (found == std::string_view::npos) return false;
    // Only the first segment can be anchored, because after_wildcard is never reset once set.
    if (!after_wildcard && found != 0) return false;
    position = found + segment.size();
    at = end;
    ended_with_wildcard = false;
    if (next != std::string_view::npos) {
      at += wildcard.size();
      after_wildcard = true;
      ended_with_wildcard = true;
    }
  }
  // With pattern "met*1" and text "METAL1", "met" ends at 3 and "1" ends at 6, the text's size, so
  // it matches. "METAL12" stops at 6 of 7 and fails, because the pattern does not end with a
  // wildcard.
  return position == text.size() || ended_with_wildcard;
}
