/*
 * Checks the artwork terminal writer end to end. Each test fills the fixture's artwork layer list
 * and neutral design, then calls write(), which runs write_artwork_terminal_file into a scratch
 * directory while catching the console text. It then compares body(), the file past its header and
 * date line, against the whole expected text. The header is matched byte for byte and the date
 * only by pattern, so results do not depend on when the test runs. Error cases check the console
 * text, that the stream is closed and that no file is made.
 */
#include "terminals/artwork_terminal_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "design_builder.h"
#include "support/console_sink.h"
#include "support/scratch_files.h"
#include "terminals/terminal_generation.h"

namespace {

using namespace design_builder;
namespace fs = std::filesystem;

// The fixed header that body() expects at the very start of every written file, before the date
// line. A change to the writer's header must be made here too.
const char* const header_without_date =
    "//  Hexavane Release 4.x Artwork Terminal Data\n"
    "//\n"
    "//  Developed by:\n"
    "//\n"
    "//    The quorbel developers\n"
    "//    See README.md for building, running and testing\n"
    "//    Released under the MIT License; see the file LICENSE\n"
    "//\n";

class ArtworkTerminalFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test writes board.terminals inside the fixture's temporary directory. dir_ refers to
    // folder_.path, so folder_ has to be declared before dir_, as it is.
    path_ = (dir_ / "board.terminals").string();
    artwork_layer_list_init(layers_);
    // design_ stays nullptr until here and TearDown frees it, so tests may use *design_ only
    // between SetUp and TearDown.
    design_ = create_neutral_design();
  }
  void TearDown() override {
    neutral_design_free(design_);
    artwork_layer_list_free(layers_);
  }

  /// Writes the file at `path` and returns the console text.
  std::string write(const std::string& path, int16_t units_code = 0) {
    // A design_file handed to the writer by reference, which lets the check below see its stream
    // after the call. nullptr there shows the writer closed the file, on success and on failure
    // alike.
    design_file output;
    // console_output runs the lambda and returns everything printed meanwhile. The writer uses
    // open_write_replace with the given units code and the fixture's layers and design.
    std::string console = console_output(
        [&] { write_artwork_terminal_file(output, path, open_write_replace, units_code, layers_, *design_); });
    EXPECT_EQ(output.stream, nullptr) << "the file is closed";
    return console;
  }

  /// The written file with its date line checked and taken out; the rest is compared whole.
  std::string body() {
    std::string all = file_text(path_);
    std::string header(header_without_date);
    EXPECT_EQ(all.substr(0, header.size()), header);
    // date_end is the newline that ends the date line; the date text lies between the end of the
    // header and it.
    std::size_t date_end = all.find('\n', header.size());
    std::string date = all.substr(header.size(), date_end - header.size());
    // Month, day and year without leading zeros, two blanks, then the time in two-digit parts.
    const std::regex stamp(
        "//  Date Created: [1-9][0-9]?/[1-9][0-9]?/[0-9]{4}  "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]");
    EXPECT_TRUE(std::regex_match(date, stamp)) << date;
    // A bare comment line follows the date, so the body begins four bytes after date_end. For
    // example, with date_end at 300, "//\n" fills 301 to 303 and the body starts at 304.
    EXPECT_EQ(all.substr(date_end + 1, 3), "//\n");
    return all.substr(date_end + 4);
  }

  // Members are initialised in declaration order, which is what lets dir_ bind to folder_.path.
  temporary_directory folder_;
  const fs::path& dir_ = folder_.path;
  std::string path_;
  artwork_layer_list layers_;
  neutral_design* design_ = nullptr;
};

TEST_F(ArtworkTerminalFileTest, EmptyDesignStillGivesEveryStatement) {
  // With no layers and no records, only the Writing line appears on the console. Every statement
  // and both blocks are still written, just empty.
  EXPECT_EQ(write(path_), "#   Writing: " + path_ + " [From Write Artwork Terminal File]\n");
  EXPECT_EQ(body(),
            "artwork_database()\n"
            "  {\n"
            "    database_units()\n"
            "    artwork_layers()\n"
            "      {\n"
            "      }\n"
            "    terminals()\n"
            "      {\n"
            "      }\n"
            "  }\n");
}

TEST_F(ArtworkTerminalFileTest, UnitsCodeGivesItsWord) {
  struct Case {
    int16_t code;
    const char* line;
  } cases[] = {
      {0, "    database_units()\n"},    {1, "    database_units(@inches)\n"},  {2, "    database_units(@cm)\n"},
      {3, "    database_units(@mm)\n"}, {4, "    database_units(@mils)\n"},    {5, "    database_units(@tmils)\n"},
      {6, "    database_units()\n"},    {7, "    database_units(@microns)\n"}, {8, "    database_units()\n"},
      {-1, "    database_units()\n"},
  };
  // Codes 0, 6, 8 and -1 are expected to give database_units() with no word, while 1 to 5 and 7
  // each give their own word. Every pass rewrites the same path, so this also relies on the file
  // being replaced.
  for (const Case& c : cases) {
    write(path_, c.code);
    std::string text = body();
    // The index just past the first "  {\n" is where the units line starts. With the body
    // "artwork_database()\n  {\n...", find gives 19 and third_line is 23.
    std::size_t third_line = text.find("  {\n") + 4;
    EXPECT_EQ(text.substr(third_line, text.find('\n', third_line) + 1 - third_line), c.line) << c.code;
  }
}

// The expected output keeps only layers 7, 1 and 5, in the order they were added rather than by
// number. Each is written as artwork_ plus its number and its physical index, including the -1 of
// layer 5. Layers 2, 3, 4 and 6, the last with no names, are expected to be left out.
TEST_F(ArtworkTerminalFileTest, ListsSignalAndPowerLayersInFileOrder) {
  add_artwork_layer(layers_, 7, {"GND", "power_7"}, 6);
  add_artwork_layer(layers_, 1, {"signal_top", "GND"}, 1);
  add_artwork_layer(layers_, 2, {"PLANE_1"}, 2);
  add_artwork_layer(layers_, 3, {"POWER"}, 3);
  add_artwork_layer(layers_, 4, {"SIGNAL", "XSIGNAL_4"}, 4);
  add_artwork_layer(layers_, 5, {"Signal_Bottom"}, -1);
  add_artwork_layer(layers_, 6, {}, 5);
  write(path_);
  EXPECT_EQ(body(),
            "artwork_database()\n"
            "  {\n"
            "    database_units()\n"
            "    artwork_layers()\n"
            "      {\n"
            "        artwork_layer(\"artwork_7\",6)\n"
            "        artwork_layer(\"artwork_1\",1)\n"
            "        artwork_layer(\"artwork_5\",-1)\n"
            "      }\n"
            "    terminals()\n"
            "      {\n"
            "      }\n"
            "  }\n");
}

TEST_F(ArtworkTerminalFileTest, TerminalsStandInTheirBlockPinsFirst) {
  physical_layer_list physical;
  physical_layer_list_init(physical);
  add_physical_layer(physical, "TOP", 1);
  add_physical_layer(physical, "BOTTOM", 2);
  pad* pin_pad = add_pad(*design_, "P60", pad_pin_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
  add_shape(*design_, *pin_pad, shape_circle, 0, 0, 60, 60, "TOP");
  pad* via_pad = add_pad(*design_, "V30", pad_via_thru);
  add_shape(*design_, *via_pad, shape_circle, 0, 0, 30, 30, "TOP");
  net* wire = add_net(*design_, "GND");
  add_via(*design_, *wire, "V30", 1000, 2000, 1, 2);
  comp* u1 = add_comp(*design_, "U1", true);
  add_pin(*design_, *u1, "1", "P60", 1000, 1500, 1, 0);
  // Layer names must be resolved before extents are computed, because extents take only the shapes
  // on each side's resolved layers.
  resolve_pad_layers(*design_, physical);
  compute_pad_extents(*design_);
  add_artwork_layer(layers_, 1, {"SIGNAL_TOP"}, 1);
  // Code 4 gives @mils. The pin's circle of 60 at (1000, 1500) gives 970..1030 by 1470..1530. The
  // via's circle of 30 at (1000, 2000) gives 985..1015 by 1985..2015. Both pads are through pads,
  // so both statements end in -1,-1, and the pin comes first although the net was built first.
  write(path_, 4);
  EXPECT_EQ(body(),
            "artwork_database()\n"
            "  {\n"
            "    database_units(@mils)\n"
            "    artwork_layers()\n"
            "      {\n"
            "        artwork_layer(\"artwork_1\",1)\n"
            "      }\n"
            "    terminals()\n"
            "      {\n"
            "        terminal(@Pin,\"1\",1000.00000,1500.00000,970.00000,1470.00000,1030.00000,1530.00000,-1,-1)\n"
            "        terminal(@Via,\"\",1000.00000,2000.00000,985.00000,1985.00000,1015.00000,2015.00000,-1,-1)\n"
            "      }\n"
            "  }\n");
  physical_layer_list_free(physical);
}

TEST_F(ArtworkTerminalFileTest, ReplacesAnExistingFile) {
  // The 10000 x's are far longer than the new file, so any x left over would show the old content
  // was not cut away.
  write_file_text(path_, std::string(10000, 'x'));
  write(path_);
  std::string text = body();
  EXPECT_EQ(text.substr(0, 19), "artwork_database()\n");
  EXPECT_EQ(text.find('x'), std::string::npos);
}

TEST_F(ArtworkTerminalFileTest, FullDiskIsReported) {
  // Writes to /dev/full fail with no space left, which drives the writer's write-error path. The
  // skip limits the test to systems that have that device.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(write("/dev/full"),
            "#   Writing: /dev/full [From Write Artwork Terminal File]\n"
            "# ! Error: Can not write file: /dev/full [From File I/O]!\n");
}

TEST_F(ArtworkTerminalFileTest, UnopenableOutputWritesNothing) {
  std::string path = (dir_ / "no_such_folder" / "out").string();
  // When the open fails, only the open error is printed, with no Writing line, and no file
  // appears.
  EXPECT_EQ(write(path), "# ! Error: Can not open file: " + path + " [From File I/O]!\n");
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
