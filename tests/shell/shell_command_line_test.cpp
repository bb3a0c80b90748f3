/*
 * Checks how command-line words become operand and switch values. The words are built into a list
 * without the program name and read against a declared table, and any operands still missing are
 * then asked for one by one from a reply stream. Each reading runs with standard output caught by
 * the console sink. The checks cover the result, the exact console text, each operand's formatted
 * value and flags, and what is left unread of the replies. Each case gets a fresh owned_table, so
 * no reading sees the flags or values of another.
 */
#include "shell/shell_command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "owned_table.h"
#include "support/console_sink.h"
#include "support/scratch_files.h"

namespace {

// The replies to prompts, as standard input holds them when they are piped in.
using reply_stream = text_stream;

// The program's own table: four file-name operands with their names as defaults.
void declare_program_table(shell_argument_table& table) {
  // Operands are appended in declaration order, and that is the order in which words and then
  // prompts fill them.
  shell_table_init(table);
  for (const char* name : {"artwork_order_file", "tech_file", "neutral_file", "artwork_terminal_file"}) {
    shell_operand* operand = shell_declare_operand(table, name, SHELL_LONG_TEXT);
    // With false the default is not used silently. It is shown between angle brackets in the
    // prompt and taken on an empty reply, as the "no words" case shows, where an empty reply gives
    // "tech_file".
    shell_set_default(*operand, std::string(name), false);
  }
}

// The outcome of one reading: what shell_read_command_line returned and everything it printed
// meanwhile.
struct reading {
  bool result;
  std::string console;
};

// Puts a placeholder at argv[0] because the build drops the first entry. The c_str pointers stay
// valid, since `words` outlives the reading.
reading read_words(shell_argument_table& table, const std::vector<std::string>& words, reply_stream& input,
                   const char* command = "quorbel") {
  std::vector<const char*> argv = {"program"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  shell_command_line line;
  shell_build_command_line(line, static_cast<int>(argv.size()), argv.data());
  bool result = false;
  // input.file is the stream that the prompts read their replies from.
  std::string console = console_output([&] { result = shell_read_command_line(table, command, line, input.file); });
  // The reading consumes every word of the line, even when it fails, so the list must come back
  // empty.
  EXPECT_EQ(line.count, 0);
  EXPECT_EQ(line.head, nullptr);
  return {result, console};
}

// Gives each operand's value in table order, formatted by shell_format_value, so a double shows
// six decimals.
std::vector<std::string> values(const shell_argument_table& table) {
  std::vector<std::string> out;
  for (const shell_operand* operand = table.operands.head; operand != nullptr; operand = operand->next) {
    std::string text;
    shell_format_value(operand->type, operand->value, text);
    out.push_back(text);
  }
  return out;
}

// The usage printed after an extra-words error: the operands in declaration order, and every line
// prefixed with "#   ".
const char* const usage =
    "#   Note: Arguments to quorbel are the following:\n"
    "#   \n"
    "#   quorbel artwork_order_file tech_file neutral_file artwork_terminal_file \n"
    "#   \n";

// A prompt ends without a line feed and the reply is not echoed, so consecutive prompts run
// together in the caught console.
const char* const prompt1 = "#   Enter artwork_order_file operand <artwork_order_file>: ";
const char* const prompt2 = "#   Enter tech_file operand <tech_file>: ";
const char* const prompt3 = "#   Enter neutral_file operand <neutral_file>: ";
const char* const prompt4 = "#   Enter artwork_terminal_file operand <artwork_terminal_file>: ";

// The first entry is left out, while an empty word and a word with a blank each stay as one entry:
// 4 entries give a count of 3.
TEST(ShellCommandLine, BuildLeavesOutTheProgramName) {
  const char* argv[] = {"quorbel", "a", "", "c d"};
  shell_command_line line;
  shell_build_command_line(line, 4, argv);
  ASSERT_EQ(line.count, 3);
  EXPECT_EQ(line.head->text, "a");
  EXPECT_EQ(line.head->next->text, "");
  EXPECT_EQ(line.tail->text, "c d");
  // Nothing read this line, so it is freed here.
  string_list_free(line);
}

// One reading of the four-operand program table.
struct program_case {
  const char* title;
  std::vector<std::string> words;
  std::string replies;
  bool result;
  std::string console;
  std::vector<std::string> values;  // the four values after a successful reading
  std::string unread;               // what is left of the replies
};

TEST(ShellCommandLine, ProgramTable) {
  // The longest word a long-text operand takes is 1281 characters, and 1282 is refused with the
  // message below.
  const std::string long_name(1281, 'f');
  const std::string too_long(1282, 'g');
  const std::string refused =
      "# ! Error: Operand value to tech_file is longer than 1281 characters [From Read Shell Operand]!\n";
  // Missing operands are prompted in order, one reply line each, and a last line without a line
  // feed still counts. At end of input a line feed follows the pending prompt and the reading
  // fails. Extra words fail before any prompt and are not length-checked. A word that is too long
  // ends the reading, but a reply that is too long is asked again. NUL bytes are dropped from a
  // reply and trailing carriage returns are cut, while an inner one is kept.
  const program_case cases[] = {
      {"four words",
       {"a.order", "b.tech", "c.neut", "d.out"},
       "spare\n",
       true,
       "",
       {"a.order", "b.tech", "c.neut", "d.out"},
       "spare\n"},
      {"two words prompt for the rest in order",
       {"a", "b"},
       "third\nfourth\nspare\n",
       true,
       std::string(prompt3) + prompt4,
       {"a", "b", "third", "fourth"},
       "spare\n"},
      {"no words",
       {},
       "1\n\n  \nlast",
       true,
       std::string(prompt1) + prompt2 + prompt3 + prompt4,
       {"1", "tech_file", "  ", "last"},
       ""},
      {"five words",
       {"a", "b", "c", "d", "e"},
       "x\n",
       false,
       "# ! Error: Extra shell argument(s) at the end of the command [From Read Shell Argument]!\n" +
           std::string(usage),
       {},
       "x\n"},
      {"end of input at a prompt", {"a", "b"}, "third\n", false, std::string(prompt3) + prompt4 + "\n", {}, ""},
      {"end of input at the first prompt", {}, "", false, std::string(prompt1) + "\n", {}, ""},
      {"a word of 1281 characters", {"a", long_name, "c", "d"}, "", true, "", {"a", long_name, "c", "d"}, ""},
      {"a word too long ends the reading", {"a", too_long}, "x\ny\n", false, refused, {}, "x\ny\n"},
      {"a reply too long is asked again",
       {"a"},
       too_long + "\nb\nc\nd\n",
       true,
       std::string(prompt2) + refused + prompt2 + prompt3 + prompt4,
       {"a", "b", "c", "d"},
       ""},
      {"extra words are not looked at for length",
       {"a", "b", "c", "d", too_long},
       "",
       false,
       "# ! Error: Extra shell argument(s) at the end of the command [From Read Shell Argument]!\n" +
           std::string(usage),
       {},
       ""},
      {"NUL bytes of a reply are dropped, the carriage returns that end it too",
       {"a", "b", "c"},
       std::string("o\0u\0t\r\r\n", 8),
       true,
       prompt4,
       {"a", "b", "c", "out"},
       ""},
      {"a carriage return inside a reply is kept",
       {"a", "b", "c"},
       "o\rut\r\n",
       true,
       prompt4,
       {"a", "b", "c", "o\rut"},
       ""},
  };
  for (const program_case& c : cases) {
    SCOPED_TRACE(c.title);
    owned_table owner;
    shell_argument_table& table = owner.table;
    declare_program_table(table);
    reply_stream input(c.replies);
    reading got = read_words(table, c.words, input);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.console, c.console);
    // Values and flags are compared only after success. Every operand then holds exactly
    // shell_flag_given, whether it was filled by a word, a reply or a default.
    if (c.result) {
      EXPECT_EQ(values(table), c.values);
      for (const shell_operand* operand = table.operands.head; operand; operand = operand->next) {
        EXPECT_EQ(operand->flags, shell_flag_given);
      }
    }
    // Checked on failures too: extra words fail before any reply is read, so the replies stay
    // whole.
    EXPECT_EQ(input.rest(), c.unread);
  }
}

// With words "a" and "b" and no replies, the reading fails at the third prompt. The first operand
// got a word and is flagged given. The last operand and the switch never got a value, and their
// earlier flags are cleared to 0.
TEST(ShellCommandLine, ReadingClearsFlagsOfAnEarlierReading) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  declare_program_table(table);
  shell_switch* entry = shell_declare_switch(table, "verbose", "", SHELL_NO_VALUE);
  entry->flags = shell_flag_given;
  // 7 is any non-zero pattern that a reading must not leave behind.
  for (shell_operand* operand = table.operands.head; operand; operand = operand->next) operand->flags = 7;
  reply_stream input("");
  reading got = read_words(table, {"a", "b"}, input);
  EXPECT_FALSE(got.result);
  EXPECT_EQ(entry->flags, 0u);
  EXPECT_EQ(table.operands.tail->flags, 0u);
  EXPECT_EQ(table.operands.head->flags, shell_flag_given);
}

// A table with number operands and switches of every kind.
void declare_test_table(shell_argument_table& table) {
  shell_table_init(table);
  shell_set_default(*shell_declare_operand(table, "first", SHELL_TEXT), std::string("one"), true);
  shell_set_default(*shell_declare_operand(table, "second", SHELL_INT), int32_t{5}, true);
  shell_declare_switch(table, "scale", "factor", SHELL_DOUBLE);
  shell_declare_switch(table, "verbose", "", SHELL_NO_VALUE);
  shell_declare_switch(table, "level", "n", SHELL_SHORT);
  shell_declare_switch(table, "label", "text", SHELL_TEXT);
}

// One reading of the test table, with operand values and switch texts to compare.
struct switch_case {
  const char* title;
  std::vector<std::string> words;
  bool result;
  std::string console;
  std::vector<std::string> operands;      // values of first and second
  std::vector<std::string> switch_texts;  // text of each switch, "-" when not given
};

// A switch shows "-" unless its flags are exactly given. A given no-value switch shows "given",
// and any other shows its word, "=" and its converted value, so both stay visible.
std::vector<std::string> switch_texts(const shell_argument_table& table) {
  std::vector<std::string> out;
  for (const shell_switch* entry = table.switches.head; entry; entry = entry->next) {
    if (entry->flags != shell_flag_given) {
      out.push_back("-");
      continue;
    }
    std::string text;
    shell_format_value(entry->type, entry->value, text);
    out.push_back(entry->type == SHELL_NO_VALUE ? "given" : entry->text + "=" + text);
  }
  return out;
}

TEST(ShellCommandLine, Switches) {
  const std::string label_text(81, 'l');
  // A word names a switch when it is no longer than the name and, ignoring case, starts it: "s",
  // "SC" and "VERB" match, while "scaled" becomes an operand. A prefix of two switches, or the
  // empty word, prints an error and becomes an operand. A value switch takes the next word, or the
  // empty text at the end. A switch value that fails still lets the reading succeed, but an
  // operand value that fails ends it. A short keeps its low 16 bits: 70000 − 65536 = 4464.
  const switch_case cases[] = {
      {"s abbreviates scale", {"s", "2.5"}, true, "", {"one", "5"}, {"2.5=2.500000", "-", "-", "-"}},
      {"SC abbreviates scale", {"SC", "3"}, true, "", {"one", "5"}, {"3=3.000000", "-", "-", "-"}},
      {"scale is its own name", {"x", "scale", "4e1", "9"}, true, "", {"x", "9"}, {"4e1=40.000000", "-", "-", "-"}},
      {"scaled is longer than the name", {"scaled"}, true, "", {"scaled", "5"}, {"-", "-", "-", "-"}},
      {"a value switch as last word gets the empty text",
       {"x", "scale"},
       true,
       "# ! Error: Argument value () to scale must be a floating-point number [From Read Shell Argument]!\n",
       {"x", "5"},
       {"=0.000000", "-", "-", "-"}},
      {"the word after a switch without value is an operand",
       {"verbose", "a", "7"},
       true,
       "",
       {"a", "7"},
       {"-", "given", "-", "-"}},
      {"switches may follow the operands", {"a", "7", "VERB"}, true, "", {"a", "7"}, {"-", "given", "-", "-"}},
      {"a word that abbreviates two switches is an operand",
       {"l", "8"},
       true,
       "# ! Error: Argument value (l) matches more than one switch argument [From Read Shell Switch]!\n",
       {"l", "8"},
       {"-", "-", "-", "-"}},
      {"the empty word abbreviates every switch",
       {""},
       true,
       "# ! Error: Argument value () matches more than one switch argument [From Read Shell Switch]!\n",
       {"", "5"},
       {"-", "-", "-", "-"}},
      {"a short keeps its low 16 bits", {"lev", "70000"}, true, "", {"one", "5"}, {"-", "-", "70000=4464", "-"}},
      {"a switch value that does not convert leaves the value",
       {"level", "abc", "z"},
       true,
       "# ! Error: Argument value (abc) to level must be a integer number [From Read Shell Argument]!\n",
       {"z", "5"},
       {"-", "-", "abc=0", "-"}},
      {"a text switch of 81 characters",
       {"la", label_text},
       true,
       "",
       {"one", "5"},
       {"-", "-", "-", label_text + "=" + label_text}},
      {"a text switch of 82 characters is refused",
       {"la", label_text + "m"},
       true,
       "# ! Error: Argument value to label is longer than 81 characters [From Read Shell Argument]!\n",
       {"one", "5"},
       {"-", "-", "-", label_text + "m="}},
      {"an operand value that does not convert ends the reading",
       {"a", "x7", "verbose"},
       false,
       "# ! Error: Operand value (x7) to second must be a integer number [From Read Shell Operand]!\n",
       {},
       {}},
      {"extra words list the switches in the usage",
       {"a", "7", "b"},
       false,
       "# ! Error: Extra shell argument(s) at the end of the command [From Read Shell Argument]!\n"
       "#   Note: Arguments to tool are the following:\n"
       "#   \n"
       "#   tool first second scale <factor> verbose level <n> label <text>\n"
       "#   \n",
       {},
       {}},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.title);
    owned_table owner;
    shell_argument_table& table = owner.table;
    declare_test_table(table);
    // Both operands have defaults, so no prompt reads this and it must stay whole.
    reply_stream input("never read\n");
    reading got = read_words(table, c.words, input, "tool");
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.console, c.console);
    if (c.result) {
      EXPECT_EQ(values(table), c.operands);
      EXPECT_EQ(switch_texts(table), c.switch_texts);
    }
    EXPECT_EQ(input.rest(), "never read\n");
  }
}

// One conversion of a text into an operand value of the given type.
struct value_case {
  shell_value_type type;
  const char* text;
  bool result;
  const char* value;  // text form of the value afterwards (it starts as the type's zero)
  const char* console;
};

TEST(ShellCommandLine, OperandValueConversions) {
  // A real converts its leading part, so "7x" gives 7. Overflow, "nan" and the empty text are
  // refused and leave zero. A float beyond the largest float is refused. An int outside the 32-bit
  // range is refused, and a short wraps: 65535 gives -1 and 32768 gives -32768. Type 11 accepts
  // anything and formats as empty.
  const value_case cases[] = {
      {SHELL_DOUBLE, " -1.5e2", true, "-150.000000", ""},
      {SHELL_DOUBLE, "7x", true, "7.000000", ""},
      {SHELL_DOUBLE, "1e309", false, "0.000000",
       "# ! Error: Operand value (1e309) to v must be a floating-point number [From Read Shell Operand]!\n"},
      {SHELL_DOUBLE, "nan", false, "0.000000",
       "# ! Error: Operand value (nan) to v must be a floating-point number [From Read Shell Operand]!\n"},
      {SHELL_DOUBLE, "", false, "0.000000",
       "# ! Error: Operand value () to v must be a floating-point number [From Read Shell Operand]!\n"},
      {SHELL_FLOAT, "0.1", true, "0.100000", ""},
      {SHELL_FLOAT, "3.4e38", true, "339999995214436424907732413799364296704.000000", ""},
      {SHELL_FLOAT, "1e39", false, "0.000000",
       "# ! Error: Operand value (1e39) to v must be a floating-point number [From Read Shell Operand]!\n"},
      // The float limit: from 0x1.ffffffp127 on a real rounds to an infinite float and is
      // refused; the double just below it rounds to the largest float.
      {SHELL_FLOAT, "0x1.fffffefffffffp127", true, "340282346638528859811704183484516925440.000000", ""},
      {SHELL_FLOAT, "-0x1.fffffefffffffp127", true, "-340282346638528859811704183484516925440.000000", ""},
      {SHELL_FLOAT, "0x1.ffffffp127", false, "0.000000",
       "# ! Error: Operand value (0x1.ffffffp127) to v must be a floating-point number [From Read Shell Operand]!\n"},
      {SHELL_FLOAT, "-0x1.ffffffp127", false, "0.000000",
       "# ! Error: Operand value (-0x1.ffffffp127) to v must be a floating-point number [From Read Shell Operand]!\n"},
      {SHELL_INT, "x", false, "0",
       "# ! Error: Operand value (x) to v must be a integer number [From Read Shell Operand]!\n"},
      {SHELL_INT, "7a", true, "7", ""},
      {SHELL_INT, "-2147483648", true, "-2147483648", ""},
      {SHELL_INT, "2147483648", false, "0",
       "# ! Error: Operand value (2147483648) to v must be a integer number [From Read Shell Operand]!\n"},
      {SHELL_SHORT, "65535", true, "-1", ""},
      {SHELL_SHORT, "32768", true, "-32768", ""},
      {SHELL_SHORT, "-", false, "0",
       "# ! Error: Operand value (-) to v must be a integer number [From Read Shell Operand]!\n"},
      {SHELL_TEXT, "", true, "", ""},
      {SHELL_TEXT, "with blanks ", true, "with blanks ", ""},
      {11, "anything", true, "", ""},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text '" + c.text + "'");
    owned_table owner;
    shell_argument_table& table = owner.table;
    shell_operand* operand = shell_declare_operand(table, "v", c.type);
    bool result = false;
    EXPECT_EQ(console_output([&] { result = shell_set_operand_value(*operand, c.text); }), c.console);
    EXPECT_EQ(result, c.result);
    // The raw text and the given flag are set even when the conversion fails.
    EXPECT_EQ(operand->text, c.text);
    EXPECT_EQ(operand->flags, shell_flag_given);
    std::string value;
    shell_format_value(operand->type, operand->value, value);
    EXPECT_EQ(value, c.value);
  }
}

// A 2000-character reply makes an error longer than the message buffer. The message is cut to its
// first 1281 characters, and "# ! " and the line feed are added outside that limit. The operand
// still keeps the whole reply.
TEST(ShellCommandLine, ConversionMessageIsCutAtTheMessageBuffer) {
  owned_table owner;
  shell_operand* operand = shell_declare_operand(owner.table, "count", SHELL_INT);
  const std::string reply(2000, 'x');
  bool result = true;
  std::string console = console_output([&] { result = shell_set_operand_value(*operand, reply); });
  EXPECT_FALSE(result);
  const std::string whole =
      "Error: Operand value (" + reply + ") to count must be a integer number [From Read Shell Operand]!";
  EXPECT_EQ(console, "# ! " + whole.substr(0, 1281) + "\n");
  EXPECT_EQ(operand->text, reply);
}

// The failed reply "x" repeats the same prompt with its default. "7a" then converts to 7 by its
// leading digits, and the raw reply is kept as the text. Only two lines are read, leaving
// "rest\n".
TEST(ShellCommandLine, PromptRepeatsUntilTheReplyConverts) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  shell_operand* count = shell_declare_operand(table, "count", SHELL_INT);
  shell_set_default(*count, int32_t{3}, false);
  reply_stream input("x\n7a\nrest\n");
  bool result = false;
  std::string console = console_output([&] { result = shell_prompt_operand(*count, input.file); });
  EXPECT_TRUE(result);
  EXPECT_EQ(console,
            "#   Enter count operand <3>: "
            "# ! Error: Operand value (x) to count must be a integer number [From Read Shell Operand]!\n"
            "#   Enter count operand <3>: ");
  EXPECT_EQ(std::get<int32_t>(count->value), 7);
  EXPECT_EQ(count->text, "7a");
  EXPECT_EQ(input.rest(), "rest\n");
}

// "ratio" has no silent default, so it is prompted, and the empty reply takes 0.25 with the
// formatted text "0.250000". "mode" has its default flag true, so it takes -4 without a prompt and
// reads no input, which is why the console holds one prompt only.
TEST(ShellCommandLine, PromptTakesTheDefault) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  shell_operand* asked = shell_declare_operand(table, "ratio", SHELL_DOUBLE);
  shell_set_default(*asked, 0.25, false);
  shell_operand* unasked = shell_declare_operand(table, "mode", SHELL_SHORT);
  // An int32_t default for a short operand is stored as int16_t.
  shell_set_default(*unasked, int32_t{-4}, true);
  reply_stream input("\n");
  bool asked_result = false;
  bool unasked_result = false;
  std::string console = console_output([&] {
    asked_result = shell_prompt_operand(*asked, input.file);
    unasked_result = shell_prompt_operand(*unasked, input.file);
  });
  EXPECT_TRUE(asked_result);
  EXPECT_TRUE(unasked_result);
  EXPECT_EQ(console, "#   Enter ratio operand <0.250000>: ");
  EXPECT_EQ(asked->text, "0.250000");
  EXPECT_EQ(std::get<double>(asked->value), 0.25);
  EXPECT_EQ(unasked->text, "-4");
  EXPECT_EQ(std::get<int16_t>(unasked->value), -4);
  EXPECT_EQ(unasked->flags, shell_flag_given);
}

TEST(ShellCommandLine, UsageOfTheProgramTable) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  declare_program_table(table);
  EXPECT_EQ(console_output([&] { shell_print_usage(table, "quorbel"); }), usage);
}

}  // namespace
