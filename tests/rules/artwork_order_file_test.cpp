/*
 * Checks how an artwork order file is read. Each test writes rule text to a file, reads it into a
 * fresh artwork layer list through read_order, and compares the console text with the dumped
 * layers or their count. A $$create_stackup statement opens a section, and inside it
 * ARTWORK_<n>_LAYER_DEFINITION attributes add layers in file order. Any other $$create_ statement
 * closes the section. Outside a section, attributes are neither taken nor reported, even when
 * faulty. The cases cover the keyword table, the layer number and names, argument checks against
 * field sizes, broken statement endings, and a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "rule_test_support.h"
#include "rules/artwork_order_file.h"

namespace {

// One table case. content is appended to the prefix given to check_cases, and console holds only
// what follows the reading note, so an empty console means the content was read without any
// report.
struct order_case {
  const char* label;
  std::string content;
  std::string layers;   // dump_artwork_layers of the list read
  std::string console;  // after the reading note
};

// with_path replaces the <path> placeholder with the rule file's path before comparing. A read
// prints this note first, except when the file cannot be opened.
const std::string note = "#   Reading: <path> [From Read Artwork Order File]\n";
const std::string stackup = "$$create_stackup('S1');\n";

// Writes all five arguments with the value quoted, so cases differ only in the attribute name and
// value.
std::string layer_definition(const std::string& name, const std::string& value) {
  return "$$attribute(\"" + name + "\", '" + value + "', @nomark, @noscale, 'S1');\n";
}

/// The two report lines of an $$attribute statement whose keyword stands on line `number`.
std::string attribute_report(uint32_t number, const std::string& line, const std::string& what) {
  // `what` names the argument the reader rejected, for example "ending argument list", and it ends
  // the report's error text.
  return expected_line_report(number, line, "Error: Invalid $$attribute " + what + " [From Read Ostrel File]!");
}

// Each call writes a new rule file and initialises the list. The caller owns the list afterwards
// and must free it with artwork_layer_list_free. The null stream check requires the reader to have
// closed its file once reading returns, whatever the content was.
std::string read_order(const std::string& content, artwork_layer_list& list, std::string& path) {
  path = write_rule_file(content);
  artwork_order_reader reader;
  artwork_layer_list_init(list);
  std::string console = console_output([&] { read_artwork_order_file(reader, path, open_read_text, list); });
  EXPECT_EQ(reader.file.stream, nullptr);
  return console;
}

/// Reads each case's content behind `before` and checks the console and the layers read.
void check_cases(std::span<const order_case> cases, const std::string& before) {
  // Each case gets its own list, freed at the end of the case, so layers never carry over from one
  // case to the next.
  for (const order_case& c : cases) {
    artwork_layer_list list;
    std::string path;
    std::string console = read_order(before + c.content, list, path);
    EXPECT_EQ(console, with_path(note + c.console, path)) << c.label;
    EXPECT_EQ(dump_artwork_layers(list), c.layers) << c.label;
    artwork_layer_list_free(list);
  }
}

TEST(ArtworkOrderFile, SectionsDecideWhichAttributesCount) {
  const std::string bad = "$$attribute(ARTWORK_09_LAYER_DEFINITION 'X');\n";
  const order_case cases[] = {
      {"empty file", "", "", ""},
      {"before any stackup, faults too", layer_definition("ARTWORK_01_LAYER_DEFINITION", "TOP") + bad, "", ""},
      {"inside the stackup", stackup + layer_definition("ARTWORK_01_LAYER_DEFINITION", "TOP"), "1 [TOP] -1\n", ""},
      {"after a via, faults too",
       stackup + layer_definition("ARTWORK_01_LAYER_DEFINITION", "TOP") + "$$create_via(V);\n" + bad +
           layer_definition("ARTWORK_02_LAYER_DEFINITION", "BOT"),
       "1 [TOP] -1\n", ""},
      {"every other create statement closes the section",
       stackup + "$$create_board(B);\n" + layer_definition("ARTWORK_01_LAYER_DEFINITION", "A") +
           "$$create_component(C);\n$$create_drawing(D);\n$$create_generic_part(G);\n$$create_panel(P);\n"
           "$$create_pin(P);\n" +
           bad,
       "", ""},
      {"two stackups in file order",
       stackup + layer_definition("ARTWORK_03_LAYER_DEFINITION", "C") + "$$create_pin(P);\n" +
           layer_definition("ARTWORK_04_LAYER_DEFINITION", "X") + stackup +
           layer_definition("ARTWORK_01_LAYER_DEFINITION", "A"),
       "3 [C] -1\n1 [A] -1\n", ""},
      {"other statements leave the section as it is",
       stackup + "$$define_something(1);\n$$create_stackups(2);\n" +
           layer_definition("ARTWORK_05_LAYER_DEFINITION", "E"),
       "5 [E] -1\n", ""},
      {"create arguments are not looked at",
       "$$create_stackup 12 ] junk;\n" + layer_definition("ARTWORK_06_LAYER_DEFINITION", "F"), "6 [F] -1\n", ""},
      {"keywords in any case",
       "$$CREATE_STACKUP(S);\n$$Attribute(ARTWORK_07_LAYER_DEFINITION, G);\n"
       "$$ATTRIBUTE(x y);\n",
       "7 [G] -1\n", attribute_report(3, "$$ATTRIBUTE(x y);", "attribute name argument")},
      {"an attribute left unfinished while skipping stays silent", "$$attribute(A, B", "", ""},
      {"an unfinished attribute in the stackup is reported", stackup + "$$attribute(ARTWORK_01_LAYER_DEFINITION, A)",
       "", attribute_report(2, "$$attribute(ARTWORK_01_LAYER_DEFINITION, A)", "ending argument list")},
  };
  check_cases(cases, "");
}

TEST(ArtworkOrderFile, EveryStatementOfTheTableIsTaken) {
  // Each keyword, in capitals and in lower case, with the arguments of a layer definition, while
  // attributes count and while they do not, then a layer definition: an attribute adds its layer
  // while they count, a stackup lets them count, every other create statement stops them; a
  // statement that reached nothing would leave it as it was.
  const std::string arguments = "(ARTWORK_02_LAYER_DEFINITION, B);\n";
  // This layer definition follows every keyword under test, so the list shows whether that keyword
  // left the section open or closed it.
  const std::string after = layer_definition("ARTWORK_01_LAYER_DEFINITION", "A");
  const std::span<const rule_keyword> keywords = artwork_order_keyword_table();
  ASSERT_FALSE(keywords.empty());
  for (const rule_keyword& keyword : keywords) {
    const std::string word(keyword.text);
    std::string layers_open;
    std::string layers_closed;
    // In an open section the attribute adds B, and A follows it. In a closed section both are
    // skipped, so layers_closed stays empty.
    if (word == "$$attribute") {
      layers_open = "2 [B] -1\n1 [A] -1\n";
    } else if (word == "$$create_stackup") {
      // A stackup opens the section whatever state it was in, and its arguments are ignored, so
      // only the trailing A is added in both runs.
      layers_open = layers_closed = "1 [A] -1\n";
    } else {
      // Any other keyword must be a create statement. It closes the section in both runs, leaving
      // both expectations empty. A table entry of another kind stops the test here until it gets
      // its own expectation.
      ASSERT_TRUE(word.starts_with("$$create_")) << word << ": a statement this test does not know";
    }
    // text_upper gives the all-capitals form. Both spellings must be taken as the same keyword.
    for (const std::string& written : {text_upper(word), word}) {
      for (bool open : {true, false}) {
        artwork_layer_list list;
        std::string path;
        std::string console =
            read_order((open ? stackup : "$$create_via(V);\n") + written + arguments + after, list, path);
        // No keyword of the table may produce a report with these arguments, whether the section
        // is open or closed.
        EXPECT_EQ(console, with_path(note, path)) << written;
        EXPECT_EQ(dump_artwork_layers(list), open ? layers_open : layers_closed)
            << written << (open ? " open" : " closed");
        artwork_layer_list_free(list);
      }
    }
  }
}

TEST(ArtworkOrderFile, LayerNumberAndNames) {
  // From these cases: ARTWORK_123 yields layer 12, and a sign before the digits is accepted. A
  // letter in the number, an empty number or a repeated _LAYER_DEFINITION suffix drops the
  // attribute without a report. The value is split at blanks and commas but not at tabs. A name
  // wholly in brackets is dropped, so "[A [B] C] [] [ ]" keeps "[A", "C]", "[" and "]". A leading
  // comma gives one empty name, while doubled and trailing commas give none.
  const order_case cases[] = {
      {"1_", layer_definition("ARTWORK_1_LAYER_DEFINITION", "A"), "1 [A] -1\n", ""},
      {"01", layer_definition("ARTWORK_01_LAYER_DEFINITION", "A"), "1 [A] -1\n", ""},
      {"123 gives 12", layer_definition("ARTWORK_123_LAYER_DEFINITION", "A"), "12 [A] -1\n", ""},
      {"-1", layer_definition("ARTWORK_-1_LAYER_DEFINITION", "A"), "-1 [A] -1\n", ""},
      {"+7", layer_definition("ARTWORK_+7_LAYER_DEFINITION", "A"), "7 [A] -1\n", ""},
      {"A1 dropped", layer_definition("ARTWORK_A1_LAYER_DEFINITION", "A"), "", ""},
      {"empty number dropped", layer_definition("ARTWORK__LAYER_DEFINITION", "A"), "", ""},
      {"lower case", layer_definition("artwork_02_layer_definition", "A"), "2 [A] -1\n", ""},
      {"last segment twice", layer_definition("ARTWORK_01_LAYER_DEFINITION_LAYER_DEFINITION", "A"), "", ""},
      {"other attribute", layer_definition("ARTWORK_COUNT", "A"), "", ""},
      {"names, blanks and commas, bracketed dropped",
       layer_definition("ARTWORK_01_LAYER_DEFINITION", "TOP, SIGNAL_1 [ARTWORK_1]"), "1 [TOP,SIGNAL_1] -1\n", ""},
      {"empty value", layer_definition("ARTWORK_01_LAYER_DEFINITION", ""), "1 [] -1\n", ""},
      {"blanks only", layer_definition("ARTWORK_01_LAYER_DEFINITION", "   "), "1 [] -1\n", ""},
      {"leading comma gives an empty first name", layer_definition("ARTWORK_01_LAYER_DEFINITION", "  ,A ,, B,"),
       "1 [,A,B] -1\n", ""},
      {"a tab belongs to a name", layer_definition("ARTWORK_01_LAYER_DEFINITION", "A\tB C"), "1 [A\tB,C] -1\n", ""},
      {"only whole brackets drop a name", layer_definition("ARTWORK_01_LAYER_DEFINITION", "[A [B] C] [] [ ]"),
       "1 [[A,C],[,]] -1\n", ""},
      {"file order, not number order",
       layer_definition("ARTWORK_03_LAYER_DEFINITION", "C") + layer_definition("ARTWORK_01_LAYER_DEFINITION", "A") +
           layer_definition("ARTWORK_03_LAYER_DEFINITION", "D"),
       "3 [C] -1\n1 [A] -1\n3 [D] -1\n", ""},
      {"value written as a name", "$$attribute(ARTWORK_08_LAYER_DEFINITION, TOP);\n", "8 [TOP] -1\n", ""},
  };
  check_cases(cases, stackup);
}

TEST(ArtworkOrderFile, StatementChecks) {
  const std::string name = "ARTWORK_01_LAYER_DEFINITION";
  // Quoted, 1283 characters are kept and 1284 are rejected, so the value field holds exactly 1283
  // characters.
  const std::string long_value(1283, 'v');
  // 11 + 56 + 17 characters make an 84-character name, which is rejected. Object names and numeric
  // values of 84 characters are rejected as well.
  const std::string name_84 = "ARTWORK_01_" + std::string(56, 'X') + "_LAYER_DEFINITION";
  struct check_case {
    const char* label;
    std::string arguments;  // between "$$attribute(" and ");"
    bool kept;
    std::string fault;  // the report's ending, empty when sound
  };
  const check_case cases[] = {
      {"all arguments", name + ", 'A', @mark, @scale, OBJ, [1, 2.5, '3', X, @y]", true, ""},
      {"switches in any case", name + ", A, @MaRk, @NOSCALE", true, ""},
      {"no forms", name + ", A, @nomark, @noscale", true, ""},
      {"empty arguments", name + ", A, , , , [ , 1]", true, ""},
      {"comma after the list", name + ", A, , , O, [1],", true, ""},
      {"trailing arguments left out", name, true, ""},
      {"other switch word", name + ", A, @marks", false, "mark switch option"},
      {"scale word in the mark place", name + ", A, @scale", false, "mark switch option"},
      {"name in a switch place", name + ", A, @mark, scale", false, "scale switch option"},
      {"string in a switch place", name + ", A, '@mark'", false, "mark switch option"},
      {"bare number as attribute name", "12, A", false, "attribute name argument"},
      {"number as attribute value", name + ", 12", false, "attribute value argument"},
      {"object name of the wrong kind", name + ", A, , , 1.5", false, "object name argument"},
      {"list without a comma before it", name + ", A, , , O [1]", false, "object name argument"},
      {"numeric value of the wrong kind", name + ", A, , , O, [1, *]", false, "numeric value argument"},
      {") inside the numeric list", name + ", A, , , O, [1, 2)", false, "ending optional argument list"},
      {"[ in the object's place", name + ", A, , , [1]", false, "object name argument"},
      {"attribute name longer than its field", name_84 + ", A", false, "attribute name argument"},
      {"value at its field's size", name + ", '" + long_value + "'", true, ""},
      {"value longer than its field", name + ", '" + long_value + "v'", false, "attribute value argument"},
      {"object name longer than its field", name + ", A, , , " + std::string(84, 'o'), false, "object name argument"},
      {"numeric value longer than its field", name + ", A, , , O, [" + std::string(84, '1') + "]", false,
       "numeric value argument"},
      {"two values without a comma", name + ", A B", false, "attribute value argument"},
  };
  for (const check_case& c : cases) {
    std::string statement = "$$attribute(" + c.arguments + ");";
    artwork_layer_list list;
    std::string path;
    std::string expected = c.fault.empty() ? "" : attribute_report(2, statement, c.fault);
    std::string console = read_order(stackup + statement + "\n", list, path);
    EXPECT_EQ(console, with_path(note + expected, path)) << c.label;
    EXPECT_EQ(list.count, c.kept ? 1 : 0) << c.label;
    artwork_layer_list_free(list);
  }
}

TEST(ArtworkOrderFile, BrokenEndings) {
  const order_case cases[] = {
      {"comma before the ;", "$$attribute(ARTWORK_01_LAYER_DEFINITION, A,;\n", "",
       attribute_report(2, "$$attribute(ARTWORK_01_LAYER_DEFINITION, A,;", "ending argument list")},
      {"missing ( ", "$$attribute ARTWORK_01_LAYER_DEFINITION, A);\n", "",
       attribute_report(2, "$$attribute ARTWORK_01_LAYER_DEFINITION, A);", "starting argument list")},
      {"] with nothing after it", "$$attribute(ARTWORK_01_LAYER_DEFINITION, A, , , O, [1]", "",
       attribute_report(2, "$$attribute(ARTWORK_01_LAYER_DEFINITION, A, , , O, [1]", "ending optional argument list")},
      {"statement over lines", "$$attribute(\n ARTWORK_01_LAYER_DEFINITION,\n 'TOP',\n @bad);\n", "",
       attribute_report(2, "$$attribute(", "mark switch option")},
      {"the next statement is read after a fault",
       "$$attribute(ARTWORK_01_LAYER_DEFINITION, 1);\n$$attribute(ARTWORK_02_LAYER_DEFINITION, B);\n", "2 [B] -1\n",
       attribute_report(2, "$$attribute(ARTWORK_01_LAYER_DEFINITION, 1);", "attribute value argument")},
  };
  check_cases(cases, stackup);
}

TEST(ArtworkOrderFile, MissingFileLeavesTheListEmpty) {
  std::string path = (scratch_folder() / "missing_order.rules").string();
  artwork_order_reader reader;
  artwork_layer_list list;
  artwork_layer_list_init(list);
  // When the file cannot be opened, only the error is printed, without the reading note, and the
  // list gains no layers.
  EXPECT_EQ(console_output([&] { read_artwork_order_file(reader, path, open_read_text, list); }),
            "# ! Error: Can not open file: " + path + " [From File I/O]!\n");
  EXPECT_EQ(list.count, 0);
}

}  // namespace
