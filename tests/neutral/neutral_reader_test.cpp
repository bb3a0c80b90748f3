#include "neutral/neutral_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/console_sink.h"
#include "support/design_dump.h"
#include "support/expected_reports.h"
#include "support/scratch_files.h"

namespace {

/// The units code the reading left and the design it built, as one text.
std::string describe(const neutral_design& design, int16_t units_code) {
  return "units " + std::to_string(units_code) + "\n" + design_dump(design);
}

struct reading_result {
  std::string console;  // without the reading note
  std::string design;   // as describe gives it
  // What a reading only for the terminals keeps of the design read: the units, the terminal pins
  // and vias made of the pins of placed components and of the vias of nets, and the pads.
  std::string terminal_sources;
};

/// What a reading only for the terminals keeps of a design read whole, as describe gives it.
std::string describe_terminal_sources(const neutral_design& design, int16_t units_code) {
  std::string out = "units " + std::to_string(units_code) + "\n";
  for (const comp* part = design.comps.head; part != nullptr; part = part->next) {
    if (!part->placed) continue;
    for (const comp_pin* p = part->pins.head; p != nullptr; p = p->next) {
      out += terminal_pin_dump(p->name, p->location, p->side, p->rotation, p->pad_name);
    }
  }
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next) {
    for (const net_via* v = wire->vias.head; v != nullptr; v = v->next) {
      out += terminal_via_dump(v->pad_name, v->location, v->from_layer, v->to_layer);
    }
  }
  std::string whole = design_dump(design);
  std::size_t pads = whole.starts_with("pad [") ? 0 : whole.find("\npad [");
  if (pads != std::string::npos) out += whole.substr(pads == 0 ? 0 : pads + 1);
  return out;
}

/// Reads a neutral file of the given text, keeping what `keep` (neutral_keep) says, in stretches
/// that begin near the offsets, if any; checks the reading note and returns the rest.
reading_result read_text(const std::string& content, bool split_plain_lines = true, int16_t keep = keep_design,
                         const std::vector<std::size_t>& stretch_offsets = {}, int threads = 1,
                         std::size_t split_least = neutral_split_least) {
  const std::string path = write_test_file(content);
  neutral_input input;
  input.split_least = split_least;
  input.split_plain_lines = split_plain_lines;
  input.keep = keep;
  input.stretch_offsets = stretch_offsets;
  input.threads = threads;
  neutral_design* design = create_neutral_design();
  std::string console = console_output([&] { read_neutral_file(input, path, open_read_text, *design); });
  const std::string note = "#   Reading: " + path + " [From Read Neutral File]\n";
  EXPECT_EQ(console.substr(0, note.size()), note);
  EXPECT_EQ(input.file.stream, nullptr);
  // The reader's records show the design's copies of long names and own none: the design goes
  // back without a visit to each record (the leak checker sees any block left behind).
  EXPECT_FALSE(design->records_may_own_names);
  reading_result result{console.substr(std::min(note.size(), console.size())), describe(*design, input.units_code),
                        describe_terminal_sources(*design, input.units_code)};
  neutral_design_free(design);
  return result;
}

/// The three-line report of a failed field.
std::string field_report(const std::string& command, const std::string& line, uint32_t number_of_line,
                         std::size_t caret) {
  return expected_field_report(number_of_line, line, caret, "Error: Parsing " + command + " [From Read Neutral File]!");
}

/// The report of a line whose owner is missing.
std::string owner_report(const std::string& owner, const std::string& command, const std::string& line,
                         uint32_t number_of_line) {
  return expected_line_report(number_of_line, line,
                              "Error: " + owner + " command definition must preceed a " + command +
                                  " command definition [From Read Neutral File]!");
}

struct reader_case {
  const char* label;
  std::string content;
  std::string design;
  std::string console;
};

void run_cases(const reader_case* begin, const reader_case* end) {
  for (const reader_case* c = begin; c != end; ++c) {
    reading_result result = read_text(c->content);
    EXPECT_EQ(result.design, c->design) << c->label;
    EXPECT_EQ(result.console, c->console) << c->label;
  }
}

TEST(NeutralReader, AcceptsTheCommandsOfAWholeDesign) {
  reading_result result = read_text(
      "B_UNITS Mils\n"
      "PAD PIN P60 THRU 35 TOP BOTTOM\n"
      "P_SHAPE P60 TOP CIRCLE 60\n"
      "P_SHAPE P60 BOTTOM RECTANGLE 60 40 X 0 5\n"
      "PAD VIA V30 THRU none\n"
      "P_SHAPE V30 TOP CIRCLE 30\n"
      "NET GND\n"
      "N_VIA 1000 2000 V30 1 4\n"
      "N_PIN U1-7 1000 1500 P60 3\n"
      "GEOM DIP14\n"
      "G_PIN 1 0 0 P60 Thru 2.5\n"
      "COMP U1 DIP14 74HC00 IC 1000 1500 0 0\n"
      "C_PIN 1 1000 1500 -1 1 90 P60 A\n");
  EXPECT_EQ(result.console, "");
  EXPECT_EQ(result.design,
            "units 4\n"
            "net [GND]\n"
            "  n_pin [U1-7] (1000,1500) [P60] 3 -1\n"
            "  n_via [V30] (1000,2000) 1 4\n"
            "geom [DIP14]\n"
            "  g_pin [1] (0,0) [P60] 1 2.5\n"
            "comp [U1] [DIP14] [74HC00] [IC] placed (1000,1500) 0 0\n"
            "  c_pin [1] (1000,1500) -1 1 90 [P60] [A]\n"
            "pad [P60] 1 35 [TOP] [BOTTOM] [TOP] [BOTTOM]\n"
            "  shape [P60] 1 60 60 (0,0) [TOP] -1\n"
            "  shape [P60] 2 60 40 (0,5) [BOTTOM] -1\n"
            "pad [V30] 4 0 [] [] [] []\n"
            "  shape [V30] 1 30 30 (0,0) [TOP] -1\n");
}

TEST(NeutralReader, KeywordsAndTheirAbbreviations) {
  const reader_case cases[] = {
      {"any case, one letter, or too long", "net Vcc\nN Gnd\nNETS Other\nNe Last\n",
       "units 0\nnet [Vcc]\nnet [Gnd]\nnet [Last]\n", ""},
      {"every abbreviation",
       "B mm\nN n\nN_ a 1 2 b 3\nN_V 5 6 v 1 2\nG g\nG_ p 1 2 q surf\nC c1 c2 c3 c4\nC_ x 1 2 3 1 0 pd t\n"
       "P pin pd thru 1 A B\nP_ pd A circle 5\n",
       "units 3\nnet [n]\n  n_pin [a] (1,2) [b] 3 -1\n  n_via [v] (5,6) 1 2\ngeom [g]\n  g_pin [p] (1,2) [q] 2 0\n"
       "comp [c1] [c2] [c3] [c4] unplaced (0,0) 0 0\n  c_pin [x] (1,2) 3 1 0 [pd] [t]\n"
       "pad [pd] 1 1 [A] [B] [A] [B]\n  shape [pd] 1 5 5 (0,0) [A] -1\n",
       ""},
      {"leading part of no keyword", "NX a\nN_PINS a 1 2 b 3\nX\nB_UNITSX mm\nPADS pin p thru 1 A B\n", "units 0\n",
       ""},
      {"blank lines and other commands", "\n   \t\n\r\nTITLE board\n# comment\n  NET indented\n",
       "units 0\nnet [indented]\n", ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

TEST(NeutralReader, EveryKeywordReachesItsOwnCommand) {
  // Each command reads at least one field, so a keyword alone on its line is reported in the
  // context of the command it reached, whatever its case; a keyword that reached no command
  // would be passed over in silence. Every first part of a keyword reaches the first command,
  // in the order they are tried, whose keyword it begins.
  const std::vector<std::string_view> keywords = neutral_command_keywords();
  ASSERT_FALSE(keywords.empty());
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (std::string_view keyword : keywords) {
    for (std::size_t size = 1; size <= keyword.size(); ++size) {
      const std::string part(keyword.substr(0, size));
      auto reached = std::find_if(keywords.begin(), keywords.end(),
                                  [&](std::string_view other) { return other.starts_with(part); });
      ASSERT_NE(reached, keywords.end());
      const std::string context = std::string(*reached) + " command";
      for (const std::string& written : {part, lower(part)}) {
        for (bool split : {true, false}) {
          EXPECT_EQ(read_text(written + "\n", split).console, field_report(context, written, 1, written.size()))
              << written << (split ? " split" : " parsed");
        }
      }
    }
  }
}

TEST(NeutralReader, Units) {
  struct units_case {
    std::string lines;
    int16_t code;
  } cases[] = {
      {"B_UNITS MICRONS\n", 7},
      {"B_UNITS inches\n", 1},
      {"B_UNITS cm\n", 2},
      {"B_UNITS mmm\n", 3},
      {"B_UNITS mils\n", 4},
      {"B_UNITS tmils\n", 5},
      {"B_UNITS tmil\n", 5},
      {"B_UNITS mil\n", 0},
      {"B_UNITS inch\n", 0},
      {"B_UNITS mm\nB_UNITS mil\n", 3},
      {"B_UNITS mm\nB_UNITS Inches\n", 1},
      {"", 0},
  };
  for (const units_case& c : cases) {
    reading_result result = read_text(c.lines);
    EXPECT_EQ(result.design, "units " + std::to_string(c.code) + "\n") << c.lines;
    EXPECT_EQ(result.console, "") << c.lines;
  }
  EXPECT_EQ(read_text("B_UNITS\n").console, field_report("B_UNITS command", "B_UNITS", 1, 7));
}

TEST(NeutralReader, OwnersAndTheirErrors) {
  const reader_case cases[] = {
      {"N_PIN before any NET", "N_PIN U1-1 10 20 P60 3\n", "units 0\n",
       owner_report("NET", "N_PIN", "N_PIN U1-1 10 20 P60 3", 1)},
      {"N_VIA before any NET", "N_VIA 1 2 V 1 2\n", "units 0\n", owner_report("NET", "N_VIA", "N_VIA 1 2 V 1 2", 1)},
      {"G_PIN before any GEOM", "G_PIN 1 0 0 P Surf\n", "units 0\n",
       owner_report("GEOM", "G_PIN", "G_PIN 1 0 0 P Surf", 1)},
      {"C_PIN before any COMP", "C_PIN 1 0 0 -1 1 0 P A\n", "units 0\n",
       owner_report("COMP", "C_PIN", "C_PIN 1 0 0 -1 1 0 P A", 1)},
      {"P_SHAPE of no pad", "PAD PIN P1 THRU 1 T B\nP_SHAPE P2 T CIRCLE 5\n", "units 0\npad [P1] 1 1 [T] [B] [T] [B]\n",
       owner_report("PAD", "P_SHAPE", "P_SHAPE P2 T CIRCLE 5", 2)},
      {"a field fails before the owner is looked for", "N_PIN U1-1 10 x P60 3\n", "units 0\n",
       field_report("N_PIN command", "N_PIN U1-1 10 x P60 3", 1, 14)},
      {"pins belong to the last owner", "NET A\nNET B\nN_PIN p 1 2 q 3\nNET C\nN_VIA 1 2 v 3 4\n",
       "units 0\nnet [A]\nnet [B]\n  n_pin [p] (1,2) [q] 3 -1\nnet [C]\n  n_via [v] (1,2) 3 4\n", ""},
      {"a failed NET leaves the previous owner", "NET A\nNET\nN_PIN p 1 2 q 3\n",
       "units 0\nnet [A]\n  n_pin [p] (1,2) [q] 3 -1\n", field_report("NET command", "NET", 2, 3)},
      {"a failed COMP with no earlier one", "COMP R1 R0805 1K RES 100\nC_PIN 1 0 0 -1 1 0 P A\n", "units 0\n",
       field_report("COMP command", "COMP R1 R0805 1K RES 100", 1, 24) +
           owner_report("COMP", "C_PIN", "C_PIN 1 0 0 -1 1 0 P A", 2)},
      {"a failed GEOM leaves the previous owner", "GEOM G1\nGEOM\nG_PIN 1 0 0 P Blind\n",
       "units 0\ngeom [G1]\n  g_pin [1] (0,0) [P] 3 0\n", field_report("GEOM command", "GEOM", 2, 4)},
  };
  run_cases(std::begin(cases), std::end(cases));
}

/// The line of a design dump with its bracketed names from the `first`-th on (counted from 0) emptied.
std::string without_names_from(std::string_view line, int first) {
  std::string out;
  int name = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    out += line[at];
    if (line[at] != '[') continue;
    std::size_t close = line.find(']', at);
    if (name++ >= first) at = close - 1;
  }
  return out;
}

/// A component pin's dump line ("  c_pin [name] (x,y) value side rotation [pad] [name]") as the
/// dump of the terminal pin kept for it.
std::string pin_as_terminal(std::string_view line) {
  std::size_t name_end = line.find("] (");
  std::size_t location_end = line.find(") ", name_end) + 1;
  std::size_t pad_start = line.find(" [", location_end);
  std::string numbers(line.substr(location_end + 1, pad_start - location_end - 1));  // value side rotation
  std::string side = numbers.substr(numbers.find(' ') + 1);
  std::string pad(line.substr(pad_start + 2, line.find(']', pad_start) - pad_start - 2));
  int32_t side_value = std::stoi(side);
  int32_t rotation = std::stoi(side.substr(side.find(' ') + 1));
  std::string location(line.substr(name_end + 3, location_end - name_end - 4));
  double x = std::stod(location.substr(0, location.find(',')));
  double y = std::stod(location.substr(location.find(',') + 1));
  return terminal_pin_dump(line.substr(9, name_end - 9), {x, y}, side_value, rotation, pad);
}

/// Neutral files with lines of every command, good and faulty, and of owners kept or not.
const char* const kept_or_not_contents[] = {
    "NET GND\nN_PIN U1-7 1000 1500 P60 3\nN_VIA 1000 2000 V30 1 4\nN_PIN U1-8 1 2 P60 3 9\n"
    "GEOM DIP14\nG_PIN 1 0 0 P60 Thru 2.5\nCOMP U1 DIP14 74HC00 IC 1000 1500 0 0\n"
    "C_PIN 1 1000 1500 -1 1 90 P60 A\nPAD PIN P60 THRU 35 TOP BOTTOM\nP_SHAPE P60 TOP CIRCLE 60\n",
    "N_PIN U1-1 10 20 P60 3\nG_PIN 1 0 0 P Surf\nNET A\nN_PIN U1-1 10 x P60 3\nN_PIN p 1 2 q\nN_PIN ok 1 2 q 3\n"
    "N_VIA 1 2 V 3\nN_VIA 5 6 V30 2 3\n",
    "GEOM\nG_PIN 1 0 0 P Blind\nGEOM G1\nG_PIN 1 0 0 P Blind\nG_PIN 2 0 0 P Blind x\nGEOM\n"
    "G_PIN 3 0 y P Surf\nG_PIN 4 0 0 P Surf 1.5\n",
    "NET N\nN_PIN U1-1 10 20 P60 3 -7 extra\nN_PIN \"a b\" 1,2 'c' 4 ; note\nN_PIN long -\n 1 2 q 3\n",
    // Unplaced components between placed ones, a failed COMP line, long names, vias of two nets
    // between the pins.
    "C_PIN 0 1 1 -1 1 0 P A\nCOMP U2 G X Y\nC_PIN 1 1 2 -1 1 0 P60 A\nCOMP U3 G X Y 5 6 0 0\n"
    "C_PIN pin_with_a_long_name 3 4 -1 2 180 pad_with_a_long_name B\nNET N1\nN_VIA 7 8 V30 1 2\n"
    "C_PIN 3 -1.5 2e3 7 -3 -90 P61 C\nCOMP U4 G X Y 5 6 0\nC_PIN 4 1 1 -1 1 0 P A\nCOMP U5 G X Y\n"
    "C_PIN 5 0 0 -1 1 0 P A\nNET N2\nN_VIA 9 10 via_with_a_long_name -1 12\n"
    "PAD PIN P61 SURF 1 TOP TOP BOTTOM BOTTOM\n",
};

TEST(NeutralReader, AReadingForTheBoardLeavesFootprintsAndUnreadNamesOut) {
  // A reading that keeps no footprints and no unread names reports every line as one that keeps
  // them, and its design is theirs without those records and names.
  for (const char* content : kept_or_not_contents) {
    reading_result whole = read_text(content);
    reading_result board = read_text(content, true, keep_board);
    std::string expected;
    bool placed = false;
    std::size_t start = 0;
    while (start < whole.design.size()) {
      std::size_t end = whole.design.find('\n', start) + 1;
      std::string_view line(whole.design.data() + start, end - start);
      if (line.starts_with("comp ")) placed = line.find("] placed ") != std::string_view::npos;
      if (line.starts_with("  n_pin ")) {
        // An N_PIN line keeps its name and location, and belongs to its net by number.
        expected += "  board n_pin " + std::string(line.substr(8, line.find(')', line.find(']')) - 7)) + "\n";
      } else if (line.starts_with("comp ")) {
        expected += without_names_from(line, 1);
      } else if (line.starts_with("  c_pin ")) {
        // The pin of a placed component is kept as a terminal pin under it; the rest are left out.
        if (placed) expected += "  " + pin_as_terminal(line);
      } else if (!line.starts_with("geom ") && !line.starts_with("  g_pin ")) {
        expected += line;
      }
      start = end;
    }
    EXPECT_NE(expected, whole.design) << content;  // every content has records or names to leave out
    EXPECT_EQ(board.design, expected) << content;
    EXPECT_EQ(board.console, whole.console) << content;
    EXPECT_EQ(read_text(content, false, keep_board).console, whole.console) << content;
  }
}

TEST(NeutralReader, AReadingForTheBoardLooksForNoCopyOfARecordsOwnLongName) {
  // Components, nets and net pins of long names, each name written twice: the board reading
  // keeps each text but shares only the names that records repeat (pads here); a whole reading
  // shares every long text.
  const std::string content =
      "PAD PIN pad_with_a_long_name SURF 1 TOP TOP BOTTOM BOTTOM\n"
      "COMP BOARD-POWER_STAGE_03-U1 G X Y 1 2 0 1\nC_PIN 1 1 2 -1 1 0 pad_with_a_long_name NET_OF_A_LONG_NAME\n"
      "COMP BOARD-POWER_STAGE_03-U1 G X Y 1 2 0 1\nC_PIN 1 1 2 -1 1 0 pad_with_a_long_name NET_OF_A_LONG_NAME\n"
      "NET NET_OF_A_LONG_NAME\nN_PIN BOARD-POWER_STAGE_03-U1-1 1 2 pad_with_a_long_name 1\n"
      "NET NET_OF_A_LONG_NAME\nN_PIN BOARD-POWER_STAGE_03-U1-1 1 2 pad_with_a_long_name 1\n";
  const std::string path = write_test_file(content);
  for (int16_t keep : {keep_design, keep_board}) {
    neutral_input input;
    input.keep = keep;
    neutral_design* design = create_neutral_design();
    std::string console = console_output([&] { read_neutral_file(input, path, open_read_text, *design); });
    EXPECT_EQ(console, "#   Reading: " + path + " [From Read Neutral File]\n");
    ASSERT_EQ(design->comps.count, 2);
    ASSERT_EQ(design->nets.count, 2);
    const comp& first = *design->comps.head;
    const comp& second = *first.next;
    // A whole reading keeps the N_PIN lines in their nets, one for the board beside them.
    const name_field* pin = nullptr;
    const name_field* other_pin = nullptr;
    if (keep == keep_design) {
      pin = &design->nets.head->pins.head->name;
      other_pin = &design->nets.tail->pins.head->name;
    } else {
      ASSERT_EQ(design->board_net_pins.count, 2u);
      ASSERT_EQ(design->nets.head->pins.count, 0);
      pin = &design->board_net_pins.head->record_at(0)->name;
      other_pin = &design->board_net_pins.head->record_at(1)->name;
      EXPECT_EQ(design->board_net_pins.head->record_at(1)->net, 1);
    }
    EXPECT_EQ(second.name, "BOARD-POWER_STAGE_03-U1");
    EXPECT_EQ(design->nets.tail->name, "NET_OF_A_LONG_NAME");
    EXPECT_EQ(*other_pin, "BOARD-POWER_STAGE_03-U1-1");
    const name_field& first_pad = keep == keep_design ? first.pins.head->pad_name
                                                      : design->terminal_pins.head->record_at(0)->pad_name;
    const name_field& second_pad = keep == keep_design ? second.pins.head->pad_name
                                                       : design->terminal_pins.head->record_at(1)->pad_name;
    EXPECT_EQ(second_pad, "pad_with_a_long_name");
    EXPECT_EQ(first_pad.data(), second_pad.data());
    bool shared = keep == keep_design;
    EXPECT_EQ(first.name.data() == second.name.data(), shared);
    EXPECT_EQ(design->nets.head->name.data() == design->nets.tail->name.data(), shared);
    EXPECT_EQ(pin->data() == other_pin->data(), shared);
    // The pad name, and a whole reading's component, net, net pin and footprint ("G" is short).
    EXPECT_EQ(design->long_names.used, shared ? 4u : 1u);
    EXPECT_FALSE(design->records_may_own_names);
    neutral_design_free(design);
  }
}

TEST(NeutralReader, AReadingForTheTerminalsKeepsTheirSourcesAndReportsAlike) {
  // A reading only for the terminals reports every line as a whole reading does; of the design it
  // keeps the pins of placed components and the vias, in file order, and the pads.
  for (const char* content : kept_or_not_contents) {
    reading_result whole = read_text(content);
    reading_result sources = read_text(content, true, keep_terminals);
    EXPECT_NE(whole.terminal_sources, whole.design) << content;  // every content has records to leave out
    EXPECT_EQ(sources.design, whole.terminal_sources) << content;
    EXPECT_EQ(sources.console, whole.console) << content;
    EXPECT_EQ(read_text(content, false, keep_terminals).console, whole.console) << content;
  }
}

TEST(NeutralReader, AFileReadInStretchesReadsAsFrontToBack) {
  // A file kept for its terminals or its board may be read in stretches, each but the first on a
  // thread of its own; whatever lines they begin at, the design, the units and the console are those of one
  // reading front to back: owners of lines before a stretch, pad shapes whose pad came before
  // (or only after) it, several pads of one name, units set late, continued lines, faulty lines,
  // NUL bytes, carriage returns, a byte-order mark and a last line without its line feed.
  std::vector<std::string> contents(std::begin(kept_or_not_contents), std::end(kept_or_not_contents));
  contents.push_back(
      "B_UNITS MILS\nPAD PIN P1 SURF none TOP TOP BOTTOM BOTTOM\nP_SHAPE P1 TOP CIRCLE 3\nCOMP U1 G V R 1 2 0 0\n"
      "C_PIN 1 1 2 -1 1 0 P1 A\nC_PIN 2 3 4 -1 2 90 p1 A\nCOMP U2 G V R\nC_PIN 1 5 6 -1 1 0 P1 A\n"
      "PAD PIN p1 THRU none TOP BOTTOM\nP_SHAPE P1 BOTTOM RECTANGLE 2 4\nP_SHAPE Q TOP CIRCLE 1\n"
      "PAD PIN Q THRU none TOP BOTTOM\nP_SHAPE q TOP CIRCLE 2\nNET N1\nN_VIA 1 2 P1 1 2\nB_UNITS MM\n"
      "COMP U3 G V R 7 8 0 0\nC_PIN 3 9 9 -1 1 180 Q B\nB_UNITS furlongs\nN_VIA 3 4 Q 1 1");
  contents.push_back(
      "\xEF\xBB\xBFPAD PIN P1 THRU none TOP BOTTOM\r\nP_SHAPE P1 TOP CIRCLE 3\r\nCOMP U1 G V R 1 2 0 0 -\n"
      "C_PIN 1 1 2 -1 1 0 P1 -\n A\nC_PIN 2 1 2 -1 1 0 P1 A -\r\nCOMP U2 G V R 3 4 0 0\nC_P\0IN 3 5 6 -1 1 0 P1 A\n"
      "NET N\0\nN_VIA 1 2 P1 1 2 -\n\nCOMP U3 G V\nNET N2\nC_PIN 4 1 1 -1 1 0 P1 A\nN_VIA 5 6 P1 2 2\n");
  for (const std::string& content : contents) {
    for (int16_t keep : {keep_terminals, keep_board}) {
    reading_result whole = read_text(content, true, keep);
    std::vector<std::size_t> line_starts;
    for (std::size_t at = 0; at < content.size(); ++at) {
      if (content[at] == '\n' && at + 1 < content.size()) line_starts.push_back(at + 1);
    }
    for (std::size_t first = 0; first < line_starts.size(); ++first) {
      for (std::size_t second = first; second <= line_starts.size(); ++second) {
        // One stretch begun near each line and, beside it, another near each later one.
        std::vector<std::size_t> offsets{line_starts[first] - (first % 2)};
        if (second > first && second < line_starts.size()) offsets.push_back(line_starts[second]);
        if (second > first && second == line_starts.size()) continue;
        // The stretches are read on threads of their own, or one after another.
        reading_result stretched = read_text(content, first % 3 != 0, keep, offsets, 1 + second % 2);
        SCOPED_TRACE(testing::PrintToString(content) + " kept " + std::to_string(keep) + " from " +
                     std::to_string(offsets.front()) +
                     (offsets.size() > 1 ? " and " + std::to_string(offsets.back()) : ""));
        EXPECT_EQ(stretched.design, whole.design);
        EXPECT_EQ(stretched.console, whole.console);
      }
    }
    }
  }
}

/// A board of `parts` components of two pins, a net for each, and a few faulty lines among them.
std::string stretch_board(int parts) {
  std::string board = "B_UNITS MILS\nPAD PIN P1 THRU none TOP BOTTOM\nP_SHAPE P1 TOP CIRCLE 3\n";
  for (int n = 0; n < parts; ++n) {
    std::string number = std::to_string(n);
    board += "COMP U" + number + " G V R " + number + " 2 0 0\nC_PIN 1 1 2 -1 1 0 P1 A\nC_PIN 2 3 4 -1 2 90 P1 -\n A\n";
    if (n % 1700 == 5) board += "C_PIN 3 x 4 -1 2 90 P1 A\nP_SHAPE P2 TOP CIRCLE 4\n";
    if (n % 2300 == 7) board += "PAD PIN P2 SURF none TOP TOP BOTTOM BOTTOM\n";
  }
  for (int n = 0; n < parts; ++n) {
    board += "NET N" + std::to_string(n) + "\nN_PIN U" + std::to_string(n) + "-1 1 2 P1 1\nN_VIA 5 6 P1 1 2\n";
    if (n % 1900 == 3) board += "N_VIA 5 6 P3 1\n";
  }
  return board;
}

TEST(NeutralReader, StretchesCutWhileTheyAreReadReadAsFrontToBack) {
  // A thread that has read its stretch cuts one still being read at a line near the middle of
  // what is left and reads the rest of it. With little left enough to cut, readers taking few
  // bytes at a time, and more threads than stretches, the threads cut one another's stretches
  // wherever they stand, again and again; the design and the console stay those of one reading.
  struct cut_case {
    std::string content;
    bool asked;  ///< stretches asked for near offsets (a cut then begins at any line)
    std::size_t split_least;
  };
  std::vector<cut_case> cases;
  for (const char* content : kept_or_not_contents) cases.push_back({content, true, 1});
  cases.push_back({stretch_board(60), true, 1});
  // A file large enough to be cut by itself, at lines that give the lines after them an owner.
  cases.push_back({stretch_board(16000), false, 32 << 10});
  for (const cut_case& c : cases) {
    for (int16_t keep : {keep_terminals, keep_board}) {
      reading_result whole = read_text(c.content, true, keep);
      for (int threads = 2; threads <= 4; ++threads) {
        for (int round = 0; round < (c.asked ? 8 : 2); ++round) {
          std::vector<std::size_t> offsets;
          if (c.asked) offsets.push_back(c.content.size() * static_cast<std::size_t>(round + 1) / 10);
          SCOPED_TRACE((c.asked ? testing::PrintToString(c.content) : "a large board") + " kept " +
                       std::to_string(keep) + " on " + std::to_string(threads) + " threads, round " +
                       std::to_string(round));
          reading_result cut = read_text(c.content, round % 4 < 2, keep, offsets, threads, c.split_least);
          EXPECT_EQ(cut.design, whole.design);
          EXPECT_EQ(cut.console, whole.console);
        }
      }
    }
  }
}

TEST(NeutralReader, OptionalFields) {
  const reader_case cases[] = {
      {"N_PIN without its sixth field", "NET N\nN_PIN U1-1 10 20 P60 3\n",
       "units 0\nnet [N]\n  n_pin [U1-1] (10,20) [P60] 3 -1\n", ""},
      {"N_PIN with its sixth field", "NET N\nN_PIN U1-1 10 20 P60 3 -7 extra\n",
       "units 0\nnet [N]\n  n_pin [U1-1] (10,20) [P60] 3 -7\n", ""},
      {"N_PIN with a bad sixth field", "NET N\nN_PIN U1-1 10 20 P60 3 x\n", "units 0\nnet [N]\n",
       field_report("N_PIN command", "N_PIN U1-1 10 20 P60 3 x", 2, 23)},
      {"G_PIN mounts and its optional real",
       "GEOM G\nG_PIN a 1 2 b THRU\nG_PIN c 3 4 d surf -1.5\nG_PIN e 5 6 f other\n",
       "units 0\ngeom [G]\n  g_pin [a] (1,2) [b] 1 0\n  g_pin [c] (3,4) [d] 2 -1.5\n  g_pin [e] (5,6) [f] 0 0\n", ""},
      {"unplaced component", "COMP R1 R0805 1K RES\n", "units 0\ncomp [R1] [R0805] [1K] [RES] unplaced (0,0) 0 0\n",
       ""},
      {"placed component", "COMP R1 R0805 1K RES 100.5 -20 3 4\n",
       "units 0\ncomp [R1] [R0805] [1K] [RES] placed (100.5,-20) 3 4\n", ""},
      {"incomplete placement", "COMP R1 R0805 1K RES 100 200 5\n", "units 0\n",
       field_report("COMP command", "COMP R1 R0805 1K RES 100 200 5", 1, 30)},
      {"P_SHAPE offsets", "PAD VIA V THRU none\nP_SHAPE V L1 CIRCLE 10 X 1 -2\nP_SHAPE V L2 RECTANGLE 10 20\n",
       "units 0\npad [V] 4 0 [] [] [] []\n  shape [V] 1 10 10 (1,-2) [L1] -1\n  shape [V] 2 10 20 (0,0) [L2] -1\n", ""},
      {"P_SHAPE with an incomplete offset", "PAD VIA V THRU none\nP_SHAPE V L1 CIRCLE 10 X 1\n",
       "units 0\npad [V] 4 0 [] [] [] []\n", field_report("P_SHAPE command", "P_SHAPE V L1 CIRCLE 10 X 1", 2, 26)},
      {"rectangle without its height", "PAD VIA V THRU none\nP_SHAPE V L1 rectangle 10\n",
       "units 0\npad [V] 4 0 [] [] [] []\n", field_report("P_SHAPE command", "P_SHAPE V L1 rectangle 10", 2, 25)},
      {"other shape", "PAD VIA P1 THRU none\nP_SHAPE P1 TOP OVAL 50\nP_SHAPE p1 TOP oval 50 X 1 2\n",
       "units 0\npad [P1] 4 0 [] [] [] []\n  shape [P1] 0 50 0 (0,0) [TOP] -1\n  shape [p1] 0 50 0 (1,2) [TOP] -1\n",
       ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

TEST(NeutralReader, Pads) {
  const reader_case cases[] = {
      {"SURF pin pad needs eight fields", "PAD PIN P1 SURF none TOP TOP\n", "units 0\n",
       field_report("PAD command", "PAD PIN P1 SURF none TOP TOP", 1, 28)},
      {"SURF pin pad", "PAD pin P1 surf 1.5e1 T1 T2 B1 B2\n", "units 0\npad [P1] 2 15 [T1] [T2] [B1] [B2]\n", ""},
      {"THRU pin pad copies side 1", "PAD pin P2 thru 30 TOP BOTTOM\n",
       "units 0\npad [P2] 1 30 [TOP] [BOTTOM] [TOP] [BOTTOM]\n", ""},
      {"BLIND pin pad copies side 1", "PAD PIN P3 BLIND abc TOP L2 x y\n",
       "units 0\npad [P3] 3 0 [TOP] [L2] [TOP] [L2]\n", ""},
      {"pin pad of another technology", "PAD PIN P4 WEIRD none A B\n", "units 0\npad [P4] 0 0 [A] [B] [A] [B]\n", ""},
      {"pin pad without its layers", "PAD PIN P5 THRU none TOP\n", "units 0\n",
       field_report("PAD command", "PAD PIN P5 THRU none TOP", 1, 24)},
      {"via pads read no layers", "PAD VIA V1 SEG 1\nPAD via V2 bur 2 X Y\nPAD VIA V3 PIN 3\n",
       "units 0\npad [V1] 5 1 [] [] [] []\npad [V2] 6 2 [] [] [] []\npad [V3] 0 3 [] [] [] []\n", ""},
      {"other category", "PAD MECH M1 THRU 4 A B\n", "units 0\npad [M1] 0 4 [] [] [] []\n", ""},
      {"values that are no finite number", "PAD VIA V1 THRU 1e999\nPAD VIA V2 THRU NONE\nPAD VIA V3 THRU inf\n",
       "units 0\npad [V1] 4 0 [] [] [] []\npad [V2] 4 0 [] [] [] []\npad [V3] 4 0 [] [] [] []\n", ""},
      {"shapes go to the first pad of a name",
       "PAD VIA Va THRU 1\nPAD VIA VA THRU 2\nPAD VIA Vb THRU 3\nP_SHAPE va L CIRCLE 1\nP_SHAPE VA L CIRCLE 2\n",
       "units 0\npad [Va] 4 1 [] [] [] []\n  shape [va] 1 1 1 (0,0) [L] -1\n  shape [VA] 1 2 2 (0,0) [L] -1\n"
       "pad [VA] 4 2 [] [] [] []\npad [Vb] 4 3 [] [] [] []\n",
       ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

TEST(NeutralReader, FindPadGivesTheFirstOfAName) {
  const std::string path = write_test_file("PAD VIA one THRU 1\nPAD VIA two THRU 2\nPAD VIA ONE THRU 3\n");
  neutral_input input;
  neutral_design* design = create_neutral_design();
  console_output([&] { read_neutral_file(input, path, open_read_text, *design); });
  ASSERT_EQ(design->pads.count, 3);
  EXPECT_EQ(find_pad(*design, "One"), design->pads.head);
  EXPECT_EQ(find_pad(*design, "TWO"), design->pads.head->next);
  EXPECT_EQ(find_pad(*design, "three"), nullptr);
  EXPECT_EQ(find_pad(*design, "on"), nullptr);
  EXPECT_EQ(find_pad(*design, ""), nullptr);
  neutral_design_free(design);
}

TEST(NeutralReader, NamesAndTheirLimits) {
  const std::string n83(83, 'n');
  const std::string n84(84, 'n');
  const std::string long_text(2000, 'w');
  const reader_case cases[] = {
      {"quoted names", "NET 'a b'\nN_PIN \"p\"\"q\",1 2 'r' 3\n", "units 0\nnet [a b]\n  n_pin [p\"q] (1,2) [r] 3 -1\n",
       ""},
      {"empty name from a lone comma", "NET ,\nGEOM , x\n", "units 0\nnet []\ngeom []\n", ""},
      {"NET names have no limit", "NET " + long_text + "\n", "units 0\nnet [" + long_text + "]\n", ""},
      {"83 characters", "GEOM " + n83 + "\n", "units 0\ngeom [" + n83 + "]\n", ""},
      {"84 characters", "GEOM " + n84 + "\n", "units 0\n", field_report("GEOM command", "GEOM " + n84, 1, 5)},
      {"84 characters in the middle", "NET N\nN_PIN a 1 2  " + n84 + " 3\n", "units 0\nnet [N]\n",
       field_report("N_PIN command", "N_PIN a 1 2  " + n84 + " 3", 2, 13)},
      {"pad name", "PAD VIA " + n84 + " THRU 1\n", "units 0\n",
       field_report("PAD command", "PAD VIA " + n84 + " THRU 1", 1, 8)},
      {"last C_PIN field has no limit", "COMP c a b d\nC_PIN 1 0 0 -1 1 0 P '" + long_text + " x'\n",
       "units 0\ncomp [c] [a] [b] [d] unplaced (0,0) 0 0\n  c_pin [1] (0,0) -1 1 0 [P] [" + long_text + " x]\n", ""},
      {"C_PIN pad name", "COMP c a b d\nC_PIN 1 0 0 -1 1 0 " + n84 + " A\n",
       "units 0\ncomp [c] [a] [b] [d] unplaced (0,0) 0 0\n",
       field_report("C_PIN command", "C_PIN 1 0 0 -1 1 0 " + n84 + " A", 2, 19)},
      {"a word of 82 characters", "PAD PIN P THRU 1 " + std::string(82, 'L') + " B\n", "units 0\n",
       field_report("PAD command", "PAD PIN P THRU 1 " + std::string(82, 'L') + " B", 1, 17)},
      {"a keyword of 1282 characters", "N" + std::string(1281, 'E') + " x\n", "units 0\n",
       field_report("neutral file line", "N" + std::string(1281, 'E') + " x", 1, 0)},
  };
  run_cases(std::begin(cases), std::end(cases));
}

TEST(NeutralReader, ContinuedLines) {
  const reader_case cases[] = {
      {"fields go on on the next line", "COMP U1 DIP14 -\n   74HC00 IC -\n 10 20 1 2\nC_PIN 1 0 0 -\n-1 2 180 P A\n",
       "units 0\ncomp [U1] [DIP14] [74HC00] [IC] placed (10,20) 1 2\n  c_pin [1] (0,0) -1 2 180 [P] [A]\n", ""},
      {"the report names the continued line", "NET N\nN_PIN a 1 -\n2 b x\n", "units 0\nnet [N]\n",
       field_report("N_PIN command", "2 b x", 3, 4)},
      {"a continuation on the last line", "NET N -\n", "units 0\n", field_report("NET command", "NET N -", 1, 4)},
      {"a lone mark after the keyword on the last line", "NET -", "units 0\n",
       field_report("neutral file line", "NET -", 1, 0)},
      {"a glued dash is part of the name", "NET N-\nN_PIN a- 1 2 b- 3\n",
       "units 0\nnet [N-]\n  n_pin [a-] (1,2) [b-] 3 -1\n", ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

TEST(NeutralReader, BadBytes) {
  const reader_case cases[] = {
      {"CR LF lines", "NET A\r\nN_PIN p 1 2 q 3\r\n", "units 0\nnet [A]\n  n_pin [p] (1,2) [q] 3 -1\n", ""},
      {"NUL bytes", std::string("NE\0T A\0B\n", 9), "units 0\nnet [AB]\n", ""},
      {"bytes above 127", "NET \xc3\xa9t\xff\nGEOM \x80\n", "units 0\nnet [\xc3\xa9t\xff]\ngeom [\x80]\n", ""},
      {"last line without a line feed", "NET A\nNET B", "units 0\nnet [A]\nnet [B]\n", ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

/// A line of a command with every field it can read, the form of each (n name, u name without
/// limit, w word, r real, i integer) and the numbers of fields that make a whole line.
struct command_fields {
  std::string keyword;
  std::vector<std::pair<std::string, char>> fields;
  std::vector<std::size_t> whole;
};

/// A value of the form that the command refuses; none for a name without limit.
std::string refused_value(char form) {
  switch (form) {
    case 'n': return std::string(84, 'n');
    case 'w': return std::string(82, 'w');
    case 'r': return "x";
    case 'i': return "y";
    default: return "";
  }
}

TEST(NeutralReader, EveryFieldFailsAlikeSplitOrParsed) {
  // Owners for the pin lines and the pad of the P_SHAPE line; the line read is line 5.
  const std::string owners = "NET n\nGEOM g\nCOMP c a b d\nPAD VIA v THRU 1\n";
  const std::string owners_only = read_text(owners).design;
  const command_fields commands[] = {
      {"B_UNITS", {{"mils", 'w'}}, {1}},
      {"NET", {{"n2", 'u'}}, {1}},
      {"N_PIN", {{"p", 'n'}, {"1", 'r'}, {"2", 'r'}, {"q", 'n'}, {"3", 'i'}, {"4", 'i'}}, {5, 6}},
      {"N_VIA", {{"1", 'r'}, {"2", 'r'}, {"v", 'n'}, {"1", 'i'}, {"4", 'i'}}, {5}},
      {"GEOM", {{"g2", 'n'}}, {1}},
      {"G_PIN", {{"p", 'n'}, {"1", 'r'}, {"2", 'r'}, {"q", 'n'}, {"Thru", 'w'}, {"2.5", 'r'}}, {5, 6}},
      {"COMP",
       {{"u", 'n'}, {"a", 'n'}, {"b", 'n'}, {"d", 'n'}, {"1", 'r'}, {"2", 'r'}, {"3", 'i'}, {"4", 'i'}},
       {4, 8}},
      {"C_PIN",
       {{"1", 'n'}, {"1", 'r'}, {"2", 'r'}, {"-1", 'i'}, {"1", 'i'}, {"90", 'i'}, {"v", 'n'}, {"t", 'u'}},
       {8}},
      {"PAD",
       {{"PIN", 'w'}, {"s", 'n'}, {"SURF", 'w'}, {"none", 'w'}, {"T1", 'w'}, {"T2", 'w'}, {"B1", 'w'}, {"B2", 'w'}},
       {8}},
      {"PAD", {{"VIA", 'w'}, {"v2", 'n'}, {"SEG", 'w'}, {"1", 'w'}}, {4}},
      {"P_SHAPE",
       {{"v", 'n'}, {"L", 'w'}, {"RECTANGLE", 'w'}, {"10", 'r'}, {"20", 'r'}, {"X", 'w'}, {"1", 'r'}, {"2", 'r'}},
       {5, 8}},
  };
  for (const command_fields& c : commands) {
    const std::string command = c.keyword + " command";
    for (const std::string gap : {" ", " \t  "}) {
      // Every field present and then each refused in turn, and the line cut before each field.
      for (std::size_t k = 0; k <= 2 * c.fields.size(); ++k) {
        bool cut = k > c.fields.size();
        std::size_t at = cut ? k - c.fields.size() - 1 : k;
        if (!cut && k < c.fields.size() && refused_value(c.fields[k].second).empty()) continue;
        std::string line = c.keyword;
        std::size_t caret = 0;
        for (std::size_t i = 0; i < (cut ? at : c.fields.size()); ++i) {
          line += gap;
          if (i == at) caret = line.size();
          line += i == at ? refused_value(c.fields[i].second) : c.fields[i].first;
        }
        if (cut) caret = line.size();
        bool whole = cut ? std::find(c.whole.begin(), c.whole.end(), at) != c.whole.end() : at == c.fields.size();
        const std::string label = c.keyword + " [" + line + "]";
        reading_result split = read_text(owners + line + "\n", true);
        reading_result parsed = read_text(owners + line + "\n", false);
        EXPECT_EQ(split.console, parsed.console) << label;
        EXPECT_EQ(split.design, parsed.design) << label;
        if (whole) {
          EXPECT_EQ(split.console, "") << label;
          EXPECT_NE(split.design, owners_only) << label;
        } else {
          EXPECT_EQ(split.console, field_report(command, line, 5, caret)) << label;
          EXPECT_EQ(split.design, owners_only) << label;
        }
      }
    }
  }
}

TEST(NeutralReader, InputThatCannotBeRead) {
  const std::string missing = (scratch_folder() / "missing_input.neu").string();
  const std::string folder = scratch_folder().string();
  for (const std::string& path : {missing, folder}) {
    neutral_input input;
    input.units_code = units_mm;
    neutral_design* design = create_neutral_design();
    EXPECT_EQ(console_output([&] { read_neutral_file(input, path, open_read_text, *design); }),
              "# ! Error: Can not open file: " + path + " [From File I/O]!\n");
    EXPECT_EQ(describe(*design, input.units_code), "units 0\n");
    EXPECT_EQ(input.file.stream, nullptr);
    neutral_design_free(design);
  }
}

}  // namespace
