/*
 * Tests the steps that turn a neutral design into terminal statements. resolve_pad_layers maps pad
 * and shape layer names onto the fixture's four physical layers. compute_pad_extents builds each
 * pad's per-side boxes from the shapes on those layers. write_pin_terminals and then
 * write_via_terminals print one statement per placed pin and per net via. prepare() runs the first
 * two steps, in that order, before terminals() writes into a captured_output. Lower-level tests
 * call shape_extent, collect_shape_extents and write_terminal directly and compare the text byte
 * for byte, some against snprintf with the same format.
 */
#include "terminals/terminal_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "design_builder.h"
#include "support/console_sink.h"

namespace {

using namespace design_builder;

/// Four physical layers, TOP 1, INNER1 2, INNER2 3, BOTTOM 4.
class TerminalGenerationTest : public testing::Test {
 protected:
  // The indexes 1 to 4 are what resolved sides and shape layers are compared against; names
  // matching none of them resolve to -1.
  void SetUp() override {
    physical_layer_list_init(layers_);
    add_physical_layer(layers_, "TOP", 1);
    add_physical_layer(layers_, "INNER1", 2);
    add_physical_layer(layers_, "INNER2", 3);
    add_physical_layer(layers_, "BOTTOM", 4);
    design_ = create_neutral_design();
  }
  void TearDown() override {
    neutral_design_free(design_);
    physical_layer_list_free(layers_);
  }

  // Resolution must come first, because extents take only the shapes whose resolved layer lies in
  // each side's range.
  void prepare() {
    resolve_pad_layers(*design_, layers_);
    compute_pad_extents(*design_);
  }

  /// Writes the pin terminals, then the via terminals, with an indentation of four blanks.
  std::string terminals() {
    // Pins and vias go to one stream, so the expected text shows every pin statement before any
    // via statement, whatever order the records were built in.
    captured_output output;
    write_pin_terminals(output.file, *design_, "    ");
    write_via_terminals(output.file, *design_, "    ");
    return output.text();
  }

  physical_layer_list layers_;
  neutral_design* design_ = nullptr;
};

TEST_F(TerminalGenerationTest, ResolvesPadAndShapeLayersIgnoringCase) {
  // Matching ignores case, so "top" and "Inner1" resolve to 1 and 2. "NOWHERE", the empty name and
  // the shape layer "PLANE" all give -1.
  pad* entry = add_pad(*design_, "P", pad_pin_surf, "top", "Inner1", "NOWHERE", "");
  pad_shape* on_bottom = add_shape(*design_, *entry, shape_circle, 0, 0, 10, 10, "bottom");
  pad_shape* on_nothing = add_shape(*design_, *entry, shape_rectangle, 0, 0, 10, 10, "PLANE");
  resolve_pad_layers(*design_, layers_);
  EXPECT_EQ(entry->side1_from, 1);
  EXPECT_EQ(entry->side1_to, 2);
  EXPECT_EQ(entry->side2_from, -1);
  EXPECT_EQ(entry->side2_to, -1);
  EXPECT_EQ(on_bottom->layer, 4);
  EXPECT_EQ(on_nothing->layer, -1);

  // Many pads naming a few layers in every spelling, among more unknown names than are
  // remembered: each name is its layer (or none) however often and late it comes.
  std::vector<std::pair<std::string, int32_t>> names{{"TOP", 1}, {"top", 1}, {"Inner2", 3}, {"BOTTOM", 4}};
  // There are 4 known spellings, 30 unknown names L0 to L29 and 2 late spellings, so 36 names in
  // all and 108 pads below.
  for (int n = 0; n < 30; ++n) names.emplace_back("L" + std::to_string(n), -1);
  names.emplace_back("inner2", 3);
  names.emplace_back("bottoM", 4);
  std::vector<pad*> pads;
  for (std::size_t n = 0; n < 3 * names.size(); ++n) {
    // Pad n takes five names in a row from 7n modulo 36. For example, pad 5 starts at index 35,
    // "bottoM", then wraps to "TOP", "top", "Inner2" and "BOTTOM". Because 7 and 36 share no
    // factor, every start position occurs.
    auto name = [&](std::size_t k) { return names[(n * 7 + k) % names.size()].first; };
    pad* many = add_pad(*design_, "M", pad_pin_surf, name(0), name(1), name(2), name(3));
    add_shape(*design_, *many, shape_circle, 0, 0, 1, 1, name(4));
    pads.push_back(many);
  }
  // Resolving the whole design again also revisits pad P; only the 108 new pads are checked
  // afterwards.
  resolve_pad_layers(*design_, layers_);
  for (std::size_t n = 0; n < pads.size(); ++n) {
    auto layer = [&](std::size_t k) { return names[(n * 7 + k) % names.size()].second; };
    SCOPED_TRACE(n);
    EXPECT_EQ(pads[n]->side1_from, layer(0));
    EXPECT_EQ(pads[n]->side1_to, layer(1));
    EXPECT_EQ(pads[n]->side2_from, layer(2));
    EXPECT_EQ(pads[n]->side2_to, layer(3));
    EXPECT_EQ(pads[n]->shapes.head->layer, layer(4));
  }
}

// For each kind, the box is half the width and half the height on either side of the offset. For
// example, the rectangle at (10, 5) of 20 by 10 spans (0, 0) to (20, 10), and a shape of zero size
// gives a point at its offset.
TEST_F(TerminalGenerationTest, ShapeExtentIsWidthAndHeightAboutTheOffset) {
  struct Case {
    int16_t kind;
    point offset;
    double width, height;
    extent expected;
  } cases[] = {
      {shape_rectangle, {10, 5}, 20, 10, {{0, 0}, {20, 10}}},
      {shape_circle, {0, 0}, 60, 60, {{-30, -30}, {30, 30}}},
      {shape_other, {-1, 2}, 4, 2, {{-3, 1}, {1, 3}}},
      {shape_circle, {0.5, -0.5}, 0, 0, {{0.5, -0.5}, {0.5, -0.5}}},
  };
  for (const Case& c : cases) {
    pad_shape shape;
    shape.shape_kind = c.kind;
    shape.offset = c.offset;
    shape.width = c.width;
    shape.height = c.height;
    extent box = shape_extent(shape);
    EXPECT_EQ(box.min.x, c.expected.min.x);
    EXPECT_EQ(box.min.y, c.expected.min.y);
    EXPECT_EQ(box.max.x, c.expected.max.x);
    EXPECT_EQ(box.max.y, c.expected.max.y);
  }
}

TEST_F(TerminalGenerationTest, ComputesSideExtentsFromTheShapesInRange) {
  pad* surf = add_pad(*design_, "SURF", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
  add_shape(*design_, *surf, shape_circle, 0, 0, 60, 60, "TOP");
  add_shape(*design_, *surf, shape_rectangle, 10, 5, 20, 10, "BOTTOM");
  add_shape(*design_, *surf, shape_rectangle, 0, 40, 10, 10, "TOP");
  pad* reversed = add_pad(*design_, "REVERSED", pad_pin_blind, "BOTTOM", "TOP", "INNER2", "INNER2");
  add_shape(*design_, *reversed, shape_circle, 0, 0, 10, 10, "INNER1");
  pad* unnamed = add_pad(*design_, "UNNAMED", pad_pin_thru, "X", "Y", "TOP", "BOTTOM");
  add_shape(*design_, *unnamed, shape_circle, 1, 1, 2, 2, "NOWHERE");
  pad* via = add_pad(*design_, "VIA", pad_via_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
  add_shape(*design_, *via, shape_circle, 0, 0, 30, 30, "TOP");
  // Side 1 of SURF joins the TOP circle, -30..30, with the 10-by-10 square at (0, 40), whose y
  // runs 35..45, to give (-30, -30)..(30, 45). REVERSED runs from BOTTOM to TOP, 4 down to 1, so
  // it takes no shape. UNNAMED side 1 runs from -1 to -1, which matches the shape on NOWHERE. A
  // side with no shape keeps (0, 0)..(0, 0).
  prepare();

  struct Case {
    const char* what;
    point min, max, expected_min, expected_max;
  } cases[] = {
      {"surface side 1 grows over two shapes", surf->side1_min, surf->side1_max, {-30, -30}, {30, 45}},
      {"surface side 2 takes the bottom shape", surf->side2_min, surf->side2_max, {0, 0}, {20, 10}},
      {"a reversed range takes no shape", reversed->side1_min, reversed->side1_max, {0, 0}, {0, 0}},
      {"no shape on the range", reversed->side2_min, reversed->side2_max, {0, 0}, {0, 0}},
      {"unknown names take the shapes of no layer", unnamed->side1_min, unnamed->side1_max, {0, 0}, {2, 2}},
      {"a known range skips a shape of no layer", unnamed->side2_min, unnamed->side2_max, {0, 0}, {0, 0}},
      {"a via pad keeps zero extents", via->side1_min, via->side1_max, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.min.x, c.expected_min.x) << c.what;
    EXPECT_EQ(c.min.y, c.expected_min.y) << c.what;
    EXPECT_EQ(c.max.x, c.expected_max.x) << c.what;
    EXPECT_EQ(c.max.y, c.expected_max.y) << c.what;
  }
}

// +0.0 and -0.0 compare equal, so the bound keeps whichever shape set it first, and signbit shows
// which one that was.
TEST_F(TerminalGenerationTest, ZeroTiesKeepTheEarlierShape) {
  // A shape of no width at +0.0 and one at -0.0: the bound stays with whichever came first.
  for (bool negative_first : {false, true}) {
    pad_shape first, second;
    first.offset = {negative_first ? -0.0 : 0.0, 0.0};
    second.offset = {negative_first ? 0.0 : -0.0, 0.0};
    first.next = &second;
    first.layer = second.layer = 1;
    point min, max;
    bool first_shape = true;
    // Both shapes lie on layer 1, inside the range 1..1. first_shape is cleared once the first
    // matching shape has set min and max outright.
    collect_shape_extents(&first, 1, 1, first_shape, min, max);
    EXPECT_FALSE(first_shape);
    EXPECT_EQ(std::signbit(min.x), negative_first);
    first.next = nullptr;
  }
}

TEST_F(TerminalGenerationTest, WritesPinTerminalsThenViaTerminals) {
  pad* thru = add_pad(*design_, "THRU60", pad_pin_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
  add_shape(*design_, *thru, shape_circle, 0, 0, 60, 60, "TOP");
  add_shape(*design_, *thru, shape_circle, 0, 0, 60, 60, "BOTTOM");
  pad* surf = add_pad(*design_, "SMD", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
  add_shape(*design_, *surf, shape_rectangle, 10, 5, 20, 10, "TOP");
  add_shape(*design_, *surf, shape_rectangle, 10, 5, 20, 10, "BOTTOM");
  pad* empty = add_pad(*design_, "EMPTY", pad_pin_blind, "INNER1", "INNER2", "INNER1", "INNER2");
  add_shape(*design_, *empty, shape_circle, 0, 0, 8, 8, "TOP");
  pad* via = add_pad(*design_, "VIA", pad_via_seg);
  add_shape(*design_, *via, shape_circle, 0, 0, 40, 40, "TOP");
  add_shape(*design_, *via, shape_rectangle, 0, 0, 20, 10, "INNER1");
  add_shape(*design_, *via, shape_circle, 0, 0, 40, 40, "BOTTOM");
  pad* thru_via = add_pad(*design_, "TVIA", pad_via_thru);
  add_shape(*design_, *thru_via, shape_circle, 0, 0, 30, 30, "TOP");

  // A net comes before the components: via terminals still follow all pin terminals.
  net* wire = add_net(*design_, "GND");
  // Lower-case "via" finds pad VIA. The range 2..3 takes only the INNER1 rectangle of 20 by 10,
  // giving 90..110 by 195..205, and leaves out the circles on TOP and BOTTOM.
  add_via(*design_, *wire, "via", 100, 200, 2, 3);
  // The range 3..3 holds no shape of VIA, so the box shrinks to the location.
  add_via(*design_, *wire, "VIA", 300, 400, 3, 3);
  // A via naming the pin pad SMD is written as @Pin. Its TOP rectangle, (0, 0)..(20, 10) moved to
  // (500, 600), gives 500..520 by 600..610, with layers 1,1.
  add_via(*design_, *wire, "SMD", 500, 600, 1, 1);
  // No pad is named MISSING, so this via writes nothing, and the console stays empty as well.
  add_via(*design_, *wire, "MISSING", 1, 1, 1, 4);
  // A through via writes -1,-1 whatever its range. The circle of 30 at (50, 60) gives 35..65 by
  // 45..75.
  add_via(*design_, *wire, "TVIA", 50, 60, 1, 4);
  comp* u1 = add_comp(*design_, "U1", true);
  add_pin(*design_, *u1, "1", "THRU60", 1000, 2000, 1, 0);
  // Side 1 turned by 90 degrees takes the rectangle (0, 0)..(20, 10) to (-10, 0)..(0, 20), with
  // side 1's layers 1,1.
  add_pin(*design_, *u1, "2", "smd", 0, 0, 1, 90);
  // Side 2 uses the BOTTOM extent, mirrored and then turned, giving (0, 0)..(10, 20) with side 2's
  // layers 4,4.
  add_pin(*design_, *u1, "3", "SMD", 0, 0, 2, 90);
  add_pin(*design_, *u1, "4", "SMD", 0, 0, 2, 0);
  // Sides 0 and 3 take neither side's extent, so the box is only the location and the layers are
  // -1,-1. The 45-degree turn of pin 6 changes nothing.
  add_pin(*design_, *u1, "5", "SMD", 7, 8, 0, 0);
  add_pin(*design_, *u1, "6", "SMD", 7.5, -8.25, 3, 45);
  // A pin naming no pad, like the pins of LOOSE, which is not placed, is left out without any
  // message.
  add_pin(*design_, *u1, "7", "NO_SUCH_PAD", 1, 2, 1, 0);
  // EMPTY's range INNER1..INNER2 holds no shape, so the box is the location, but the layers 2,3
  // are still written.
  add_pin(*design_, *u1, "8", "EMPTY", 11, 12, 1, 180);
  comp* loose = add_comp(*design_, "LOOSE", false);
  add_pin(*design_, *loose, "1", "THRU60", 5, 5, 1, 0);
  comp* r2 = add_comp(*design_, "R2", true);
  add_pin(*design_, *r2, "A", "SMD", 100, 100, 1, 0);
  prepare();

  std::string written;
  EXPECT_EQ(console_output([&] { written = terminals(); }), "");
  EXPECT_EQ(written,
            "    terminal(@Pin,\"1\",1000.00000,2000.00000,970.00000,1970.00000,1030.00000,2030.00000,-1,-1)\n"
            "    terminal(@Pin,\"2\",0.00000,0.00000,-10.00000,0.00000,0.00000,20.00000,1,1)\n"
            "    terminal(@Pin,\"3\",0.00000,0.00000,0.00000,0.00000,10.00000,20.00000,4,4)\n"
            "    terminal(@Pin,\"4\",0.00000,0.00000,-20.00000,0.00000,0.00000,10.00000,4,4)\n"
            "    terminal(@Pin,\"5\",7.00000,8.00000,7.00000,8.00000,7.00000,8.00000,-1,-1)\n"
            "    terminal(@Pin,\"6\",7.50000,-8.25000,7.50000,-8.25000,7.50000,-8.25000,-1,-1)\n"
            "    terminal(@Pin,\"8\",11.00000,12.00000,11.00000,12.00000,11.00000,12.00000,2,3)\n"
            "    terminal(@Pin,\"A\",100.00000,100.00000,100.00000,100.00000,120.00000,110.00000,1,1)\n"
            "    terminal(@Via,\"\",100.00000,200.00000,90.00000,195.00000,110.00000,205.00000,2,3)\n"
            "    terminal(@Via,\"\",300.00000,400.00000,300.00000,400.00000,300.00000,400.00000,3,3)\n"
            "    terminal(@Pin,\"\",500.00000,600.00000,500.00000,600.00000,520.00000,610.00000,1,1)\n"
            "    terminal(@Via,\"\",50.00000,60.00000,35.00000,45.00000,65.00000,75.00000,-1,-1)\n");
}

// ODD is used by two pins and a via, and Strange by two vias spelled differently, yet each pad is
// expected to be reported once. None of their terminals are written. GOOD has no shapes, so pin 3
// gets a point box.
TEST_F(TerminalGenerationTest, PadsOfUnknownKindAreReportedOnceEach) {
  pad* odd = add_pad(*design_, "ODD", pad_unknown, "TOP", "TOP", "TOP", "TOP");
  add_shape(*design_, *odd, shape_circle, 0, 0, 10, 10, "TOP");
  add_pad(*design_, "Strange", pad_unknown);
  add_pad(*design_, "GOOD", pad_pin_surf, "TOP", "TOP", "TOP", "TOP");
  comp* u1 = add_comp(*design_, "U1", true);
  add_pin(*design_, *u1, "1", "ODD", 0, 0, 1, 0);
  add_pin(*design_, *u1, "2", "odd", 0, 0, 2, 0);
  add_pin(*design_, *u1, "3", "GOOD", 1, 1, 1, 0);
  net* wire = add_net(*design_, "N");
  add_via(*design_, *wire, "ODD", 0, 0, 1, 1);
  add_via(*design_, *wire, "STRANGE", 0, 0, 1, 1);
  add_via(*design_, *wire, "strange", 0, 0, 1, 1);
  prepare();

  std::string written;
  EXPECT_EQ(console_output([&] { written = terminals(); }),
            "# ! Error: Pad ODD has an unknown category or technology: its terminals are not written "
            "[From Write Artwork Terminal File]!\n"
            "# ! Error: Pad Strange has an unknown category or technology: its terminals are not "
            "written [From Write Artwork Terminal File]!\n");
  EXPECT_EQ(written, "    terminal(@Pin,\"3\",1.00000,1.00000,1.00000,1.00000,1.00000,1.00000,1,1)\n");
}

// A quote or a backslash each get a leading backslash, so A"1 is written as A\"1. Single quotes
// and an empty name pass through unchanged.
TEST_F(TerminalGenerationTest, QuotesAndBackslashesInNamesAreEscaped) {
  add_pad(*design_, "P", pad_pin_surf, "TOP", "TOP", "TOP", "TOP");
  comp* u1 = add_comp(*design_, "U1", true);
  for (const char* name : {"A\"1", "B\\2", "\\\"", "plain 'name'", ""}) add_pin(*design_, *u1, name, "P", 0, 0, 1, 0);
  prepare();
  EXPECT_EQ(terminals(),
            "    terminal(@Pin,\"A\\\"1\",0.00000,0.00000,0.00000,0.00000,0.00000,0.00000,1,1)\n"
            "    terminal(@Pin,\"B\\\\2\",0.00000,0.00000,0.00000,0.00000,0.00000,0.00000,1,1)\n"
            "    terminal(@Pin,\"\\\\\\\"\",0.00000,0.00000,0.00000,0.00000,0.00000,0.00000,1,1)\n"
            "    terminal(@Pin,\"plain 'name'\",0.00000,0.00000,0.00000,0.00000,0.00000,0.00000,1,1)\n"
            "    terminal(@Pin,\"\",0.00000,0.00000,0.00000,0.00000,0.00000,0.00000,1,1)\n");
}

// Every case calls write_terminal with rotation 0 and side 1, so min and max are only moved by the
// location.
TEST_F(TerminalGenerationTest, WriteTerminalFormatsEveryValue) {
  struct Case {
    const char* what;
    int16_t pad_type;
    point location, min, max;
    int32_t first, last;
    const char* expected;
  } cases[] = {
      {"a negative value that rounds to zero",
       pad_pin_surf,
       {-0.000001, -0.0},
       {0, 0},
       {0, 0},
       2,
       5,
       "terminal(@Pin,\"N\",-0.00000,-0.00000,-0.00000,0.00000,-0.00000,0.00000,2,5)\n"},
      {"rounding to five decimals",
       pad_via_bur,
       {1.234567, 2.5e-6},
       {0, 0},
       {0, 0},
       3,
       4,
       "terminal(@Via,\"N\",1.23457,0.00000,1.23457,0.00000,1.23457,0.00000,3,4)\n"},
      {"large values print whole",
       pad_pin_blind,
       {123456789.125, -98765.5},
       {-1, -1},
       {1, 1},
       -7,
       12,
       "terminal(@Pin,\"N\",123456789.12500,-98765.50000,123456788.12500,-98766.50000,"
       "123456790.12500,-98764.50000,-7,12)\n"},
      {"a through via always -1, -1",
       pad_via_thru,
       {1, 2},
       {-1, -1},
       {1, 1},
       2,
       3,
       "terminal(@Via,\"N\",1.00000,2.00000,0.00000,1.00000,2.00000,3.00000,-1,-1)\n"},
      {"a through pin always -1, -1",
       pad_pin_thru,
       {1, 2},
       {0, 0},
       {0, 0},
       2,
       3,
       "terminal(@Pin,\"N\",1.00000,2.00000,1.00000,2.00000,1.00000,2.00000,-1,-1)\n"},
      {"an unknown pad type writes nothing", pad_unknown, {1, 2}, {0, 0}, {0, 0}, 1, 1, ""},
      {"a pad type beyond 6 writes nothing", 7, {1, 2}, {0, 0}, {0, 0}, 1, 1, ""},
  };
  for (const Case& c : cases) {
    captured_output output;
    write_terminal(output.file, "", c.pad_type, "N", c.location, 0, 1, c.min, c.max, c.first, c.last);
    EXPECT_EQ(output.text(), c.expected) << c.what;
  }
}

// Width 6 in %6.5lf never pads, because any value with five decimals is at least seven characters
// long. -2147483647 - 1 is the lowest int32_t, written that way because the literal 2147483648
// does not fit in an int.
TEST_F(TerminalGenerationTest, StatementMatchesTheWholeFormatForExtremeValues) {
  const double values[] = {
      1.7976931348623157e308, -1.7976931348623157e308, 4.9e-324, -4.9e-324, 0.000005, -0.000005, 999999.999995, 1e22};
  for (double x : values) {
    for (double y : {0.0, -x}) {
      captured_output output;
      write_terminal(output.file, "        ", pad_pin_blind, "p\\1", {x, y}, 0, 1, {0, 0}, {0, 0}, -2147483647 - 1,
                     2147483647);
      // A degenerate extent lands exactly on the location, so all six reals are the location's.
      static char expected[4096];
      std::snprintf(expected, sizeof expected,
                    "%sterminal(%s,\"%s\",%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%d,%d)\n", "        ", "@Pin",
                    "p\\\\1", x, y, x, y, x, y, -2147483647 - 1, 2147483647);
      EXPECT_EQ(output.text(), expected) << x << ", " << y;
    }
  }
}

// The neutral reader keeps pin names of at most terminal_name_limit characters: the longest of
// them, every character escaped, at the deepest indentation and with the longest numbers, is
// the longest statement the writers ever put together, and it is written whole.
TEST_F(TerminalGenerationTest, TheLongestStatementIsWrittenWhole) {
  // The indentation at its limit, the longest kept name with every character doubled by escaping,
  // the longest double and the lowest int32_t together give the longest possible statement.
  // Filling the name with quotes, backslashes and then a plain letter covers both escaped
  // characters and no escape at all.
  const std::string indent(terminal_indent_limit, ' ');
  const double x = -1.7976931348623157e308;
  const int32_t layer = -2147483647 - 1;
  for (const char* fill : {"\"", "\\", "n"}) {
    std::string name;
    for (std::size_t i = 0; i < terminal_name_limit; ++i) name += fill;
    std::string escaped;
    for (char c : name) escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    captured_output output;
    write_terminal(output.file, indent, pad_pin_blind, name, {x, x}, 0, 1, {0, 0}, {0, 0}, layer, layer);
    static char expected[8192];
    std::snprintf(expected, sizeof expected, "%sterminal(%s,\"%s\",%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%d,%d)\n",
                  indent.c_str(), "@Pin", escaped.c_str(), x, x, x, x, x, x, layer, layer);
    EXPECT_EQ(output.text(), expected) << fill;
  }
}

TEST_F(TerminalGenerationTest, TheLongestStatementsFillAndFlushTheBlockWhateverTheirCount) {
  // The statements are put together in a small block that grows to a whole one as it fills: of
  // the longest statements, every count around a block's worth is written whole, in order.
  const std::string indent(terminal_indent_limit, ' ');
  const std::string name(terminal_name_limit, '"');
  const double x = -1.7976931348623157e308;
  pad* thru = add_pad(*design_, "THRU", pad_pin_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
  // A circle of zero size gives a point extent, so every pin statement equals the reference one
  // built with min and max at (0, 0).
  add_shape(*design_, *thru, shape_circle, 0, 0, 0, 0, "TOP");
  prepare();
  captured_output one;
  // The reference statement uses the same pad type, indentation, name, placement and -1,-1 layers
  // that the pins below get.
  write_terminal(one.file, indent, pad_pin_thru, name, {x, x}, 0, 1, {0, 0}, {0, 0}, -1, -1);
  const std::string statement = one.text();
  ASSERT_GT(statement.size(), 2000u);
  comp* part = add_comp(*design_, "U1", true);
  std::size_t written = 0;
  // Counts come in adjacent pairs, so that each count where the test expects a block to fill is
  // tried from both sides. Pins accumulate, because written carries over between passes.
  for (std::size_t count : {1u, 2u, 7u, 8u, 22u, 23u, 52u, 53u, 113u, 114u, 235u, 236u, 400u}) {
    for (; written < count; ++written) add_pin(*design_, *part, name, "THRU", x, x, 1, 0);
    captured_output output;
    write_pin_terminals(output.file, *design_, indent);
    std::string text = output.text();
    // Checking the size first shows no statement was dropped or cut short; each slice must then
    // equal the reference statement, in order.
    ASSERT_EQ(text.size(), count * statement.size()) << count << " terminals";
    for (std::size_t at = 0; at < text.size(); at += statement.size()) {
      ASSERT_EQ(text.compare(at, statement.size(), statement), 0) << "terminal " << at / statement.size() << " of " << count;
    }
  }
}

}  // namespace
