/*
 * Tests the tokenizer that splits a rule file into statements ending at a semicolon. Each
 * statement comes back as tokens carrying a symbol id, text and source line number. Most cases put
 * the input in a temporary file through text_source. They read statement after statement with
 * tokenizer_read_until, clearing after each read, and compare the rendered tokens and the captured
 * console reports against the expected text. Other tests look inside the tokenizer's line list
 * after reads and clears to see which source lines it keeps. They also exercise the line-level
 * helpers tokenizer_read_line, tokenizer_next_line and source_line_report directly.
 */
#include "input/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/console_sink.h"
#include "support/expected_reports.h"
#include "support/rule_symbol_set.h"
#include "support/scratch_files.h"

namespace {
// The symbol every read in these tests stops at; a read returns true only once a token of this id
// has been taken.
constexpr uint32_t semicolon = rule_semicolon;

/// A tokenizer reading the given bytes from a temporary file with the artwork order file's
/// symbol set, as that reader registers it.
struct text_source {
  // Members are built in declaration order, so the file exists before the reader attaches to it,
  // and the reader exists before the tokenizer points at it.
  text_stream input;
  stream_reader reader;
  tokenizer state;
  // Declared before lists, so the reference below binds to an already built symbol set.
  rule_symbol_set symbols;
  const token_symbol_lists& lists = symbols.lists;

  // The stream is set only after tokenizer_init, because a freshly initialised tokenizer has no
  // stream (see the last check of NextLineAndReadLine).
  explicit text_source(std::string_view text) : input(text) {
    stream_reader_attach(reader, input.file);
    tokenizer_init(state);
    state.stream = &reader;
  }
  // Releases whatever tokens and lines the tokenizer still holds, so a test that stops early on a
  // failed ASSERT leaves nothing behind.
  ~text_source() {
    token_list_clear(state.tokens);
    list_free(state.lines);
  }
};

/// The tokens as "id:text@line" joined by "|".
std::string render_tokens(const tokenizer& state) {
  // For the input "a;" this yields "300:a@1|202:;@1".
  std::string out;
  for (std::size_t at = 0; at < token_list_size(state.tokens); ++at) {
    if (!out.empty()) out += '|';
    out += std::to_string(token_list_id(state.tokens, at)) + ':' + std::string(token_list_text(state.tokens, at)) +
           '@' + std::to_string(token_list_line_number(state.tokens, at));
  }
  return out;
}

// What one run over an input produced: the rendered statements and everything written to the
// console meanwhile.
struct tokenized {
  std::string statements;  ///< one line per statement; an unfinished last one ends in " <eof>"
  std::string console;
};

/// Reads statement after statement as the rule readers do, clearing after each.
tokenized tokenize(std::string_view input) {
  text_source source(input);
  tokenized result;
  // console_output runs the loop and returns the console text it wrote, which carries the
  // tokenizer's reports on unrecognised characters.
  result.console = console_output([&] {
    for (;;) {
      // False means the file ended before a semicolon; the tokens read so far are still in the
      // list and are rendered below as an unfinished statement.
      bool complete = tokenizer_read_until(source.state, source.lists, semicolon);
      // An input that ends right after a semicolon, or that holds only blanks and comments, leaves
      // no tokens, so no empty line is added for it.
      if (token_list_size(source.state.tokens) != 0) {
        result.statements += render_tokens(source.state) + (complete ? "\n" : " <eof>\n");
      }
      // Cleared after every read, the last one too, so that the checks below see the line list
      // fully released at the end of the input.
      tokenizer_clear(source.state);
      if (!complete) break;
    }
  });
  // Once the input is used up and cleared, no source line may still be held.
  EXPECT_EQ(source.state.lines.count, 0);
  EXPECT_EQ(source.state.current_line, nullptr);
  return result;
}

// A case whose console is left out expects the tokenizer to write nothing.
struct token_case {
  const char* what;
  std::string input;
  std::string statements;
  std::string console = "";
};

// The case's description is streamed into each expectation, so a failure names the case it came
// from.
void check(const token_case& c) {
  tokenized result = tokenize(c.input);
  EXPECT_EQ(result.statements, c.statements) << c.what;
  EXPECT_EQ(result.console, c.console) << c.what;
}

TEST(Tokenizer, Statements) {
  const token_case cases[] = {
      {"a statement over lines keeps each token's line", "$$attribute(\n  name,\n 12);\n",
       "100:$$attribute@1|205:(@1|300:name@2|203:,@2|400:12@3|206:)@3|202:;@3\n"},
      {"line numbers count blank and comment lines", "// first\n\n/* a\nb */\n$$attribute (x);\n",
       "100:$$attribute@5|205:(@5|300:x@5|206:)@5|202:;@5\n"},
      {"two statements on one line are both read", "a(1); b(2);\nc;\n",
       "300:a@1|205:(@1|400:1@1|206:)@1|202:;@1\n300:b@1|205:(@1|400:2@1|206:)@1|202:;@1\n300:c@2|202:;@2\n"},
      {"a keyword in another case carries its registered form", "$$ATTRIBUTE($$Create_Stackup);\n",
       "100:$$attribute@1|205:(@1|107:$$create_stackup@1|206:)@1|202:;@1\n"},
      {"a keyword of the other rule file is a name here", "$$define_physical_layer(1);\n",
       "300:$$define_physical_layer@1|205:(@1|400:1@1|206:)@1|202:;@1\n"},
      {"a keyword followed by a letter, digit, point or quote is a name",
       "$$attributes $$attribute1 $$attribute.x $$attribute'q';\n",
       "300:$$attributes@1|300:$$attribute1@1|300:$$attribute.x@1|300:$$attribute@1|302:'q'@1|202:;@1\n"},
      {"a keyword at the end of the file without a line feed", "x; $$attribute",
       "300:x@1|202:;@1\n100:$$attribute@1 <eof>\n"},
      {"an unknown $$ word is a name", "$$undefined_word(a);\n",
       "300:$$undefined_word@1|205:(@1|300:a@1|206:)@1|202:;@1\n"},
      {"switches, brackets and the punctuation no statement uses", "x[@opt, @]*:;\n",
       "300:x@1|200:[@1|301:@opt@1|203:,@1|301:@@1|201:]@1|204:*@1|207::@1|202:;@1\n"},
      {"numbers may hold what no number format accepts", "n(1-2, -, +.5E-3, 7e);\n",
       "300:n@1|205:(@1|400:1-2@1|203:,@1|400:-@1|203:,@1|400:+.5E-3@1|203:,@1|400:7e@1|206:)@1|202:;@1\n"},
      {"the last line is read without a line feed", "a;\nb;", "300:a@1|202:;@1\n300:b@2|202:;@2\n"},
      {"a statement cut by the end of the file keeps its tokens", "a(1);\nb(2,\n",
       "300:a@1|205:(@1|400:1@1|206:)@1|202:;@1\n300:b@2|205:(@2|400:2@2|203:,@2 <eof>\n"},
      {"an empty file", "", ""},
      {"a file of blank lines", "\n \n\t\r\n", ""},
      {"CR LF line ends", "a\r\n(b);\r\n", "300:a@1|205:(@2|300:b@2|206:)@2|202:;@2\n"},
      {"NUL bytes are dropped", std::string("a\0b(\0);\n\0\0", 10), "300:ab@1|205:(@1|206:)@1|202:;@1\n"},
      {"a last line of NUL bytes only is no line", std::string("a;\n\0\0", 5), "300:a@1|202:;@1\n"},
  };
  for (const token_case& c : cases) check(c);
}

// A "//@" comment runs over ';' and line ends up to "@//". An unclosed block comment swallows the
// rest of the file, leaving the statement before it unfinished.
TEST(Tokenizer, Comments) {
  const token_case cases[] = {
      {"line comment", "a // b;\nc;\n", "300:a@1|300:c@2|202:;@2\n"},
      {"block comment over lines", "a /* b;\n; */ c;\n", "300:a@1|300:c@2|202:;@2\n"},
      {"//@ wins over // and runs over lines", "a //@ b;\n c; @// d;\n", "300:a@1|300:d@2|202:;@2\n"},
      {"a comment start inside a comment means nothing", "/* //@ */ a; //@ /* @// b;\n",
       "300:a@1|202:;@1\n300:b@1|202:;@1\n"},
      {"comments need no blank around them", "a/*x*/b//c\n;\n", "300:a@1|300:b@1|202:;@2\n"},
      {"a line comment on the last line without a line feed", "a; // b;", "300:a@1|202:;@1\n"},
      {"a comment never closed ends the file", "a; b /* c;\nd;\n", "300:a@1|202:;@1\n300:b@1 <eof>\n"},
      {"a lone slash is not a comment", "a / b;\n", "300:a@1|300:b@1|202:;@1\n",
       "# ! (000001) a / b;\n"
       "# !            ^\n"
       "# ! Error: Unrecognized character / [From Tokenizer]!\n"},
  };
  for (const token_case& c : cases) check(c);
}

TEST(Tokenizer, DelimitedStrings) {
  const token_case cases[] = {
      {"single quotes", "a('x y');\n", "300:a@1|205:(@1|302:'x y'@1|206:)@1|202:;@1\n"},
      {"a doubled delimiter stands for one", "'it''s';\n", "302:'it's'@1|202:;@1\n"},
      {"an empty string", "'';\n", "302:''@1|202:;@1\n"},
      {"an escaped delimiter does not end the string", "\"a\\\"b\";\n", "303:\"a\"b\"@1|202:;@1\n"},
      {"an escape before a letter stays", "\"a\\nb\";\n", "303:\"a\\nb\"@1|202:;@1\n"},
      {"an escaped escape", "\"a\\\\\";\n", "303:\"a\\\"@1|202:;@1\n"},
      {"a doubled double quote", "\"x\"\"y\";\n", "303:\"x\"y\"@1|202:;@1\n"},
      {"the single-quoted form has no escape", "'a\\' b;\n", "302:'a\\'@1|300:b@1|202:;@1\n"},
      {"punctuation and comments inside strings are text", "'a;b//c/*d';\n", "302:'a;b//c/*d'@1|202:;@1\n"},
      {"a string over lines keeps its line feeds and ends on its last line", "x 'a\n\nb' y;\n",
       "300:x@1|302:'a\n\nb'@3|300:y@3|202:;@3\n"},
      {"an escaped line feed", "\"a\\\nb\";\n", "303:\"a\nb\"@2|202:;@2\n"},
      {"a string never closed takes the rest of the file", "a('b;\nc;\n", "300:a@1|205:(@1|302:'b;\nc;\n@2 <eof>\n"},
      {"an escape that ends the file escapes nothing", "a \"b\\", "300:a@1|303:\"b@1 <eof>\n"},
      {"bytes above 127 inside a string are text", "'\xC3\xA9';\n", "302:'\xC3\xA9'@1|202:;@1\n"},
  };
  for (const token_case& c : cases) check(c);
}

// Each unrecognised byte gets its own three-line report: the six-digit line number with the line's
// text, a caret under the byte, and the message. The byte itself is dropped while the statement
// goes on. The printed line leaves out its CR LF, and the caret is placed after NUL bytes are
// removed.
TEST(Tokenizer, UnrecognisedCharacters) {
  const token_case cases[] = {
      {"# and ! are reported once each and the statement goes on", "a # b!;\n", "300:a@1|300:b@1|202:;@1\n",
       "# ! (000001) a # b!;\n"
       "# !            ^\n"
       "# ! Error: Unrecognized character # [From Tokenizer]!\n"
       "# ! (000001) a # b!;\n"
       "# !               ^\n"
       "# ! Error: Unrecognized character ! [From Tokenizer]!\n"},
      {"the caret at the start of the line", "#x;\n", "300:x@1|202:;@1\n",
       "# ! (000001) #x;\n"
       "# !          ^\n"
       "# ! Error: Unrecognized character # [From Tokenizer]!\n"},
      {"the line number and a CR LF line end", "a;\r\n\r\n b ?;\r\n", "300:a@1|202:;@1\n300:b@3|202:;@3\n",
       "# ! (000003)  b ?;\n"
       "# !             ^\n"
       "# ! Error: Unrecognized character ? [From Tokenizer]!\n"},
      {"bytes above 127 are reported one by one", "x\xC3\xA9;\n", "300:x@1|202:;@1\n",
       "# ! (000001) x\xC3\xA9;\n"
       "# !           ^\n"
       "# ! Error: Unrecognized character \xC3 [From Tokenizer]!\n"
       "# ! (000001) x\xC3\xA9;\n"
       "# !            ^\n"
       "# ! Error: Unrecognized character \xA9 [From Tokenizer]!\n"},
      {"the caret counts the line without its NUL bytes", std::string("a\0\0%;", 6), "300:a@1|202:;@1\n",
       "# ! (000001) a%;\n"
       "# !           ^\n"
       "# ! Error: Unrecognized character % [From Tokenizer]!\n"},
  };
  for (const token_case& c : cases) check(c);
}

// Where two forms of the rule files' symbol set could both take a piece of text, the set as the
// readers register it decides which one does.
TEST(RuleSymbols, DecideWhichFormTakesTheText) {
  const token_case cases[] = {
      {"//@ is registered before //: the marked comment runs to @// over ';' and lines", "a //@ b;\n c //; @// d;\n",
       "300:a@1|300:d@2|202:;@2\n"},
      {"// without @ runs to the end of its line only", "a // @// b;\nc;\n", "300:a@1|300:c@2|202:;@2\n"},
      {"@ starts a switch, never a name, and a switch takes no '.'", "@x.y @ x@y;\n",
       "301:@x@1|400:.@1|300:y@1|301:@@1|300:x@1|301:@y@1|202:;@1\n"},
      {"$ and _ start a name; a name takes '.', digits and '$'", "$a _b c.d9$;\n",
       "300:$a@1|300:_b@1|300:c.d9$@1|202:;@1\n"},
      {"a digit, '.', '-' or '+' starts a number, never a name", "9a .b -c +d;\n",
       "400:9@1|300:a@1|400:.@1|300:b@1|400:-@1|300:c@1|400:+@1|300:d@1|202:;@1\n"},
      {"E after a digit goes on the number, a letter first makes a name", "5E5 E5;\n", "400:5E5@1|300:E5@1|202:;@1\n"},
      {"the backslash escapes in double quotes only", "\"a\\\"b\" 'c\\' d;\n",
       "303:\"a\"b\"@1|302:'c\\'@1|300:d@1|202:;@1\n"},
      {"each mark is punctuation of its own id", "[](),;*:\n",
       "200:[@1|201:]@1|205:(@1|206:)@1|203:,@1|202:;@1\n"
       "204:*@1|207::@1 <eof>\n"},
      {"a keyword only where a blank, the end or punctuation follows it", "$$create_stackup $$create_stackup2;\n",
       "107:$$create_stackup@1|300:$$create_stackup2@1|202:;@1\n"},
  };
  for (const token_case& c : cases) check(c);
}

TEST(Tokenizer, LongPhysicalLineIsOneSourceLine) {
  std::string name(5000, 'n');
  std::string string_text = "'" + std::string(3000, 's') + "'";
  tokenized result = tokenize(name + " " + string_text + ";\nb;\n");
  EXPECT_EQ(result.statements, "300:" + name + "@1|302:" + string_text + "@1|202:;@1\n300:b@2|202:;@2\n");
  EXPECT_EQ(result.console, "");
}

TEST(Tokenizer, ReportOnLongLineIsCutByTheWriter) {
  std::string line = std::string(2000, 'a') + " #;\n";
  tokenized result = tokenize(line);
  EXPECT_EQ(result.statements, "300:" + std::string(2000, 'a') + "@1|202:;@1\n");
  // The caret under character 2001 is cut away with the blanks before it.
  std::string expected = expected_field_report(1, line, 2001, "Error: Unrecognized character # [From Tokenizer]!");
  EXPECT_EQ(result.console, expected);
}

TEST(Tokenizer, ClearKeepsTheUnreadRestOfTheLine) {
  text_source source("a; b;\nc;");
  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  tokenizer_clear(source.state);
  EXPECT_EQ(token_list_size(source.state.tokens), 0u);
  ASSERT_EQ(source.state.lines.count, 1);
  ASSERT_NE(source.state.current_line, nullptr);
  EXPECT_EQ(source.state.lines.head, source.state.current_line);
  // Position 2 is the offset just past "a;", where the next read resumes.
  EXPECT_EQ(source.state.current_line->position, 2u);
  EXPECT_EQ(source.state.current_line->line_number, 1u);

  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  EXPECT_EQ(render_tokens(source.state), "300:b@1|202:;@1");
  tokenizer_clear(source.state);
  // Only the line feed is left on line 1: it stays until the next line is read.
  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  EXPECT_EQ(render_tokens(source.state), "300:c@2|202:;@2");
  // The line "c;" has no line feed and is fully read, yet it stays held until the clear that
  // follows.
  EXPECT_EQ(source.state.lines.count, 1);
  tokenizer_clear(source.state);
  // The last line is used up: nothing is kept.
  EXPECT_EQ(source.state.lines.count, 0);
  EXPECT_EQ(source.state.current_line, nullptr);
  EXPECT_FALSE(tokenizer_read_until(source.state, source.lists, semicolon));
  // line_count counts the source lines taken from the file, here "a; b;" and "c;".
  EXPECT_EQ(source.state.line_count, 2u);
}

TEST(Tokenizer, LinesWithoutTokensAreNotKept) {
  std::string input = "a(1,\n";
  for (int i = 0; i < 1000; ++i) input += (i % 2 == 0) ? "\n" : "// comment\n";
  input += "2);\n";
  text_source source(input);
  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  // The tokens after the gap are numbered 1002, so lines that are dropped are still counted.
  EXPECT_EQ(render_tokens(source.state), "300:a@1|205:(@1|400:1@1|203:,@1|400:2@1002|206:)@1002|202:;@1002");
  EXPECT_EQ(source.state.lines.count, 2);
  EXPECT_EQ(source.state.lines.head->line_number, 1u);
  EXPECT_EQ(source.state.lines.head->text, "a(1,\n");
  EXPECT_EQ(source.state.line_count, 1002u);
  tokenizer_clear(source.state);
}

TEST(Tokenizer, OnlyTheFirstTokensLineIsKeptOfAStatementOverManyLines) {
  // 3000 lines of two tokens each: more tokens than one block of records holds. Every token keeps
  // its line number; of the lines, only the one a report on the statement cites and the current
  // one are held.
  std::string input = "a(1,\n";
  std::string expected = "300:a@1|205:(@1|400:1@1|203:,@1";
  for (int i = 0; i < 3000; ++i) {
    input += "  " + std::to_string(i) + ",\n";
    expected += "|400:" + std::to_string(i) + "@" + std::to_string(i + 2) + "|203:,@" + std::to_string(i + 2);
  }
  input += "2);\nb;\n";
  expected += "|400:2@3002|206:)@3002|202:;@3002";
  text_source source(input);
  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  EXPECT_EQ(render_tokens(source.state), expected);
  // Of 3002 lines read, only the first token's line and the current line are held.
  EXPECT_EQ(source.state.lines.count, 2);
  ASSERT_NE(source.state.tokens.first_line, nullptr);
  EXPECT_EQ(source.state.tokens.first_line, source.state.lines.head);
  EXPECT_EQ(source.state.tokens.first_line->text, "a(1,\n");
  EXPECT_EQ(source.state.lines.tail, source.state.current_line);
  EXPECT_EQ(source.state.current_line->line_number, 3002u);
  tokenizer_clear(source.state);
  // The next statement starts afresh: its first token's line is the one cited.
  ASSERT_TRUE(tokenizer_read_until(source.state, source.lists, semicolon));
  EXPECT_EQ(render_tokens(source.state), "300:b@3003|202:;@3003");
  EXPECT_EQ(source.state.lines.count, 1);
  EXPECT_EQ(source.state.tokens.first_line->line_number, 3003u);
  tokenizer_clear(source.state);
}

TEST(Tokenizer, NextLineAndReadLine) {
  // The NUL bytes at the start of the second line are removed, so it reads as "c".
  text_source source(std::string("ab\n\0\0c", 6));
  std::string raw = "old";
  // Each call replaces the whole string with the next raw line, line feed included, and returns
  // false once the file is used up.
  EXPECT_TRUE(tokenizer_read_line(source.state, raw));
  EXPECT_EQ(raw, "ab\n");
  EXPECT_TRUE(tokenizer_read_line(source.state, raw));
  EXPECT_EQ(raw, "c");
  EXPECT_FALSE(tokenizer_read_line(source.state, raw));

  text_source lines("x\ny");
  // The first call reads line "x\n". The second, with that line not yet consumed, reports more
  // text left on it instead of reading on.
  EXPECT_EQ(tokenizer_next_line(lines.state), tokenizer_line_new);
  EXPECT_EQ(tokenizer_next_line(lines.state), tokenizer_line_more);
  lines.state.current_line->position = lines.state.current_line->length;
  EXPECT_EQ(tokenizer_next_line(lines.state), tokenizer_line_new);
  EXPECT_EQ(lines.state.current_line->text, "y");
  EXPECT_EQ(lines.state.current_line->line_number, 2u);
  lines.state.current_line->position = 1;
  // With "y" consumed and no input left, the call reports the end and keeps "y" as the current
  // line.
  EXPECT_EQ(tokenizer_next_line(lines.state), tokenizer_line_end);
  EXPECT_EQ(lines.state.current_line->text, "y");
  EXPECT_EQ(lines.state.line_count, 2u);

  // A tokenizer that was only initialised has no stream, so it reads no line.
  tokenizer none;
  tokenizer_init(none);
  EXPECT_FALSE(tokenizer_read_line(none, raw));
}

TEST(Tokenizer, SourceLineReport) {
  // The report prints the line number in parentheses without six-digit padding when it is wider,
  // and prints the text without its trailing CR LF pairs. No caret line follows.
  source_line line;
  line.text = "  $$attribute(x)\r\n\r\n";
  line.length = line.text.size();
  line.line_number = 1234567;
  EXPECT_EQ(console_output([&] { source_line_report(line, "Error: Something is wrong [From Somewhere]!"); }),
            "# ! (1234567)   $$attribute(x)\n"
            "# ! Error: Something is wrong [From Somewhere]!\n");
}
}  // namespace
