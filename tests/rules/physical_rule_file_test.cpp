/*
 * Reads rule files built from table rows through read_physical_rule_file and checks three things
 * for each: the console text, a one-line-per-layer dump of the list read, and that the reader's
 * stream is null afterwards. Further tests cover two failed opens (a path that does not exist and
 * a folder), which print only the open error. Another feeds binary bytes and a 200000-character
 * name, which are reported while reading goes on. The last builds a list by hand to check the name
 * and logical-name lookups. Every test inits its physical_layer_list before use and frees it at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "rule_test_support.h"
#include "rules/physical_rule_file.h"

namespace {

// One row of the table: label tags failure messages, content is every byte of the file, and an
// empty layers or console string means nothing is expected there.
struct tech_case {
  const char* label;
  std::string content;
  std::string layers;   // dump_physical_layers of the list read
  std::string console;  // after the reading note; "<path>" stands for the file's path
};

// Printed first whenever the file opens; the failed-open test shows it is absent when the open
// fails.
const std::string note = "#   Reading: <path> [From Read Physical Rule File]\n";

/// The two report lines of a $$define_physical_layer statement whose keyword stands on line `number`.
std::string statement_report(uint32_t number, const std::string& line, const std::string& what) {
  return expected_line_report(number, line,
                              "Error: Invalid $$define_physical_layer " + what + " [From Read Ostrel File]!");
}

TEST(PhysicalRuleFile, StatementsToLayersOrReports) {
  // 83 and 1283 characters are accepted while 84 and 1284 are refused. A name that is too long
  // drops the whole statement rather than being cut.
  const std::string name_83(83, 'N');
  const std::string name_84(84, 'N');
  const std::string logical_1283(1283, 'l');
  // The rows show these rules: an empty index and name give -1 and an empty name, and 2.7 is cut
  // to 2. A fault drops only its own statement, while an unterminated quote swallows the rest of
  // the file. A stray # is reported at column 28 (23 keyword characters, then "(1, A") yet the
  // statement is still kept. CR LF lines are cited without the CR.
  const tech_case cases[] = {
      {"empty file", "", "", ""},
      {"no layer statements", "$$other(1, A);\n// just a comment\n", "", ""},
      {"layers in file order",
       "$$define_physical_layer(1, TOP, 'Top Side', SIGNAL_1);\n$$define_physical_layer(2, GND);\n",
       "1 TOP [Top Side,SIGNAL_1]\n2 GND []\n", ""},
      {"the same name twice", "$$define_physical_layer(1, L);\n$$define_physical_layer(2, l);\n", "1 L []\n2 l []\n",
       ""},
      {"quoted index", "$$define_physical_layer('3', \"L3\", \"a\\\"b\");\n", "3 L3 [a\"b]\n", ""},
      {"index as a name", "$$define_physical_layer(TOP, L);\n", "",
       statement_report(1, "$$define_physical_layer(TOP, L);", "physical layer index argument")},
      {"index out of range", "$$define_physical_layer(4294967297, L);\n", "",
       statement_report(1, "$$define_physical_layer(4294967297, L);", "physical layer index argument")},
      {"name as bare digits", "$$define_physical_layer(1, 12);\n", "",
       statement_report(1, "$$define_physical_layer(1, 12);", "physical layer name argument")},
      {"empty index and name", "$$define_physical_layer(, , A);\n", "-1  [A]\n", ""},
      {"fractional index", "$$define_physical_layer(2.7, L);\n", "2 L []\n", ""},
      {"absent logical names add nothing", "$$define_physical_layer(1, L, , A, , B, );\n", "1 L [A,B]\n", ""},
      {"] in the logical names", "$$define_physical_layer(1, L, A]);\n", "",
       statement_report(1, "$$define_physical_layer(1, L, A]);", "ending argument list")},
      {"two names without a comma", "$$define_physical_layer(1, L, A B);\n", "",
       statement_report(1, "$$define_physical_layer(1, L, A B);", "logical layer name argument")},
      {"keyword in capitals", "$$DEFINE_Physical_Layer(4, L4, X);\n", "4 L4 [X]\n", ""},
      {"misspelt keyword skipped", "$$define_physical_layers(1, L);\n$$define_physical_layer2(1, L);\n", "", ""},
      {"keyword without (", "$$define_physical_layer 1, L);\n", "",
       statement_report(1, "$$define_physical_layer 1, L);", "starting argument list")},
      {"statement over lines cites its keyword's line", "\n// layers\n$$define_physical_layer(\n  1,\n  L,\n  12);\n",
       "", statement_report(3, "$$define_physical_layer(", "logical layer name argument")},
      {"two statements on one line", "$$define_physical_layer(1, A); $$define_physical_layer(2, B);\n",
       "1 A []\n2 B []\n", ""},
      {"last line without a line feed", "$$define_physical_layer(1, A);", "1 A []\n", ""},
      {"cut short by the end of the file", "$$define_physical_layer(1, A);\n$$define_physical_layer(2, B, C)\n",
       "1 A []\n", statement_report(2, "$$define_physical_layer(2, B, C)", "ending argument list")},
      {"cut short after a comma", "$$define_physical_layer(1, A,", "",
       statement_report(1, "$$define_physical_layer(1, A,", "ending argument list")},
      {"comma before the ;", "$$define_physical_layer(1, A,;\n$$define_physical_layer(2, B);\n", "2 B []\n",
       statement_report(1, "$$define_physical_layer(1, A,;", "ending argument list")},
      {"name at its field's size", "$$define_physical_layer(1, " + name_83 + ");\n", "1 " + name_83 + " []\n", ""},
      {"name longer than its field", "$$define_physical_layer(1, " + name_84 + ");\n", "",
       statement_report(1, "$$define_physical_layer(1, " + name_84 + ");", "physical layer name argument")},
      {"logical name at its field's size", "$$define_physical_layer(1, L, '" + logical_1283 + "');\n",
       "1 L [" + logical_1283 + "]\n", ""},
      {"logical name longer than its field", "$$define_physical_layer(1, L, '" + logical_1283 + "x');\n", "",
       statement_report(1, "$$define_physical_layer(1, L, '" + logical_1283 + "x');", "logical layer name argument")},
      {"CR LF lines", "$$define_physical_layer(1, 2);\r\n", "",
       statement_report(1, "$$define_physical_layer(1, 2);", "physical layer name argument")},
      {"unterminated string takes the rest of the file",
       "$$define_physical_layer(1, 'TOP);\n$$define_physical_layer(2, B);\n", "",
       statement_report(1, "$$define_physical_layer(1, 'TOP);", "ending argument list")},
      {"unterminated comment", "$$define_physical_layer(1, A);\n/* open\n$$define_physical_layer(2, B);\n", "1 A []\n",
       ""},
      {"stray character", "$$define_physical_layer(1, A#);\n", "1 A []\n",
       expected_field_report(1, "$$define_physical_layer(1, A#);", 28,
                             "Error: Unrecognized character # [From Tokenizer]!")},
      {"statement after a fault goes on", "$$define_physical_layer(x, A);\n$$define_physical_layer(2, B);\n",
       "2 B []\n", statement_report(1, "$$define_physical_layer(x, A);", "physical layer index argument")},
  };
  // Each row gets a fresh file, reader and list, so no layer or open stream carries over to the
  // next row.
  for (const tech_case& c : cases) {
    std::string path = write_rule_file(c.content);
    physical_rule_reader reader;
    physical_layer_list list;
    physical_layer_list_init(list);
    std::string console = console_output([&] { read_physical_rule_file(reader, path, open_read_text, list); });
    EXPECT_EQ(console, with_path(note + c.console, path)) << c.label;
    EXPECT_EQ(dump_physical_layers(list), c.layers) << c.label;
    // The reader must have closed its file whether the row read cleanly, faulted or was cut short.
    EXPECT_EQ(reader.file.stream, nullptr) << c.label;
    // Freed on each pass, so every row starts with an empty list.
    physical_layer_list_free(list);
  }
}

TEST(PhysicalRuleFile, MissingFileReportsOnlyTheOpen) {
  // Nothing is written under this name, so the open fails.
  std::string path = (scratch_folder() / "no_such_file.rules").string();
  physical_rule_reader reader;
  physical_layer_list list;
  physical_layer_list_init(list);
  EXPECT_EQ(console_output([&] { read_physical_rule_file(reader, path, open_read_text, list); }),
            "# ! Error: Can not open file: " + path + " [From File I/O]!\n");
  // A failed open adds no layers.
  EXPECT_EQ(list.count, 0);
  const std::string folder = scratch_folder().string();
  // A folder path also fails at the open and prints the same single line, with no reading note.
  EXPECT_EQ(console_output([&] { read_physical_rule_file(reader, folder, open_read_text, list); }),
            "# ! Error: Can not open file: " + folder + " [From File I/O]!\n");
}

TEST(PhysicalRuleFile, BinaryNoiseAndHugeLinesAreReportedNotFatal) {
  // Bytes no symbol accepts are reported one by one (a control character shown as "?"); a huge
  // name is refused, not cut.
  std::string huge(200000, 'h');
  std::string content =
      std::string("\x01\xff\n", 3) + "$$define_physical_layer(1, " + huge + ");\n" + "$$define_physical_layer(2, B);\n";
  std::string path = write_rule_file(content);
  physical_rule_reader reader;
  physical_layer_list list;
  physical_layer_list_init(list);
  std::string console = console_output([&] { read_physical_rule_file(reader, path, open_read_text, list); });
  std::string expected = with_path(note, path) +
                         expected_field_report(1, "?\xff", 0, "Error: Unrecognized character ? [From Tokenizer]!") +
                         expected_field_report(1, "?\xff", 1, "Error: Unrecognized character \xff [From Tokenizer]!") +
                         statement_report(2, "$$define_physical_layer(1, " + huge, "physical layer name argument");
  EXPECT_EQ(console, expected);
  EXPECT_EQ(dump_physical_layers(list), "2 B []\n");
  physical_layer_list_free(list);
}

TEST(PhysicalLayerLookup, NamesIgnoreCaseAndTakeTheFirst) {
  physical_layer_list list;
  physical_layer_list_init(list);
  struct row {
    int32_t index;
    const char* name;
    const char* logical;
  };
  // "Top" and "TOP" differ only in case, and the logical names "b" and "B" do too. Appending keeps
  // file order: head is index 1 and tail is index 3.
  for (const row& r : {row{1, "Top", "A"}, row{2, "TOP", "b"}, row{3, "Bottom", "B"}}) {
    physical_layer* layer = physical_layer_create();
    layer->index = r.index;
    string_field_set(r.name, layer->name);
    string_list_append(layer->logical_names, r.logical);
    physical_layer_append(list, layer);
  }
  // "top" matches both layers 1 and 2, and the first in list order wins.
  EXPECT_EQ(physical_layer_index_of(list, "top"), 1);
  EXPECT_EQ(physical_layer_index_of(list, "BOTTOM"), 3);
  EXPECT_EQ(physical_layer_index_of(list, "Middle"), -1);
  // Not found, which includes an empty name, gives -1.
  EXPECT_EQ(physical_layer_index_of(list, ""), -1);
  EXPECT_EQ(find_physical_layer(list, "tOp"), list.head);
  // Logical names also ignore case: "B" finds "b" on the second node. The search begins at the
  // node it is given, so restarting after a hit (from the third node) finds the next one, here the
  // tail.
  EXPECT_EQ(find_physical_layer_by_logical_name(list.head, "B"), list.head->next);
  EXPECT_EQ(find_physical_layer_by_logical_name(list.head->next->next, "B"), list.tail);
  EXPECT_EQ(find_physical_layer_by_logical_name(list.head, "C"), nullptr);
  // A null start gives null rather than a layer.
  EXPECT_EQ(find_physical_layer_by_logical_name(nullptr, "A"), nullptr);
  physical_layer_list_free(list);
}

}  // namespace
