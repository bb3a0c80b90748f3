#include "input/file_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/design_file.h"
#include "program/conversion.h"
#include "support/console_sink.h"
#include "support/program_runner.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

/// Opens the path in the layer (none: on disk) in the mode, as the readers and writers open a
/// design file.
void open_in(file_layer* files, design_file& file, const std::string& path, int16_t mode) {
  design_file_init(file);
  file.layer = files;
  design_file_set_path(file, path);
  design_file_set_mode(file, mode);
  design_file_open(file);
}

/// Every line a design file in the layer (none: on disk) reads from the path; the console beside
/// them.
std::string read_all(file_layer* files, const std::string& path, std::string& console) {
  std::string lines;
  console = console_output([&] {
    design_file file;
    open_in(files, file, path, open_read_text);
    while (design_file_next_line(file)) lines += file.line + "|";
    design_file_close(file);
  });
  return lines;
}

/// Writes the text in the mode, as the writers do; `fail` marks the writing failed before closing.
bool write_in(file_layer& files, const std::string& path, int16_t mode, std::string_view text, bool fail,
              std::string& console) {
  bool written = false;
  console = console_output([&] {
    design_file file;
    open_in(&files, file, path, mode);
    if (file.stream == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file.stream);
    if (fail) file.status |= design_file_write_failed;
    written = design_file_close(file);
  });
  return written;
}

TEST(FileLayer, ReadsLinesAsFromDisk) {
  // The layer's bytes go through the same block reader as a file's: byte-order mark, NUL bytes,
  // carriage returns and a last line without its feed, and a file longer than one block.
  std::string long_line(300000, 'x');
  struct case_row {
    std::string content;
    std::string lines;
  } cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF"
       "A\r\nB",
       "A|B|"},
      {std::string("N\0UL\n\n", 6), "NUL||"},
      {long_line + "\nend\n", long_line + "|end|"},
  };
  for (const case_row& row : cases) {
    file_layer files;
    file_layer_put(files, "in.txt", row.content);
    std::string console;
    EXPECT_EQ(read_all(&files, "in.txt", console), row.lines);
    EXPECT_EQ(console, "");
    // The same bytes on disk read alike.
    EXPECT_EQ(read_all(nullptr, write_test_file(row.content), console), row.lines);
  }
}

TEST(FileLayer, OpensOnlyWhatTheLayerHolds) {
  // A file missing from the layer is missing, even where the disk has one of that name; the
  // layer handed survives the initialisation that each reader starts with.
  std::string on_disk = write_test_file("on disk\n");
  file_layer files;
  std::string console;
  EXPECT_EQ(read_all(&files, on_disk, console), "");
  EXPECT_EQ(console, "# ! Error: Can not open file: " + on_disk + " [From File I/O]!\n");
  design_file file;
  file.layer = &files;
  design_file_init(file);
  EXPECT_EQ(file.layer, &files);
}

TEST(FileLayer, AnOpenFileKeepsItsBytesWhileOthersArePut) {
  // A reader open on a short file (its bytes inside the string itself) while an output of the
  // same layer is written and many files are put beside it.
  file_layer files;
  file_layer_put(files, "short", "A\nB\n");
  design_file file;
  open_in(&files, file, "short", open_read_text);
  ASSERT_NE(file.stream, nullptr);
  for (int i = 0; i < 100; ++i) file_layer_put(files, "other" + std::to_string(i), "x");
  file_layer_remove(files, "other7");
  std::string lines;
  while (design_file_next_line(file)) lines += file.line + "|";
  design_file_close(file);
  EXPECT_EQ(lines, "A|B|");
  EXPECT_EQ(files.files.size(), 100u);
}

TEST(FileLayer, OutputsAreWrittenWholeOrNotAtAll) {
  file_layer files;
  std::string console;
  // A replacing output takes the place of what was there only once it was written whole.
  file_layer_put(files, "out.txt", "old\n");
  EXPECT_FALSE(write_in(files, "out.txt", open_write_replace, "half", true, console));
  EXPECT_EQ(*file_layer_find(files, "out.txt"), "old\n");
  EXPECT_TRUE(write_in(files, "out.txt", open_write_replace, "new\n", false, console));
  EXPECT_EQ(*file_layer_find(files, "out.txt"), "new\n");
  // Appending goes on behind what the file holds; a new file refuses a name in use.
  EXPECT_TRUE(write_in(files, "out.txt", open_append_text, "more\n", false, console));
  EXPECT_EQ(*file_layer_find(files, "out.txt"), "new\nmore\n");
  EXPECT_FALSE(write_in(files, "out.txt", open_write_new, "x", false, console));
  EXPECT_NE(console.find("Error: File out.txt already exists"), std::string::npos) << console;
  EXPECT_TRUE(write_in(files, "other.txt", open_write_new, "x", false, console));
  EXPECT_EQ(*file_layer_find(files, "other.txt"), "x");
  EXPECT_EQ(files.files.size(), 2u);
  EXPECT_FALSE(fs::exists("out.txt"));
}

TEST(FileLayer, OutputsWrittenIntoSpareMemoryHoldTheirOwnBytes) {
  // Outputs are written into the memory of contents replaced or taken away: each must hold its
  // own bytes, whatever the memory held before, and no file may lose its bytes to an output.
  file_layer files;
  std::string console;
  const std::string big(100000, 'b');
  file_layer_put(files, "kept.txt", "kept\n");
  file_layer_put(files, "gone.txt", big);
  file_layer_remove(files, "gone.txt");
  EXPECT_EQ(file_layer_find(files, "gone.txt"), nullptr);
  EXPECT_TRUE(write_in(files, "a.txt", open_write_replace, "short\n", false, console));
  EXPECT_EQ(*file_layer_find(files, "a.txt"), "short\n");
  // Replaced again and again, by longer and shorter outputs, and once by one that failed.
  const std::string longer(150000, 'l');
  struct step {
    const char* path;
    int16_t mode;
    std::string text;
    bool fail;
    std::string after;
  } steps[] = {
      {"a.txt", open_write_replace, longer, false, longer},
      {"a.txt", open_write_replace, "x", false, "x"},
      {"a.txt", open_write_replace, big, true, "x"},
      {"a.txt", open_append_text, "y\n", false, "xy\n"},
      {"b.txt", open_write_new, big, false, big},
      {"a.txt", open_write_replace, "", false, ""},
      {"b.txt", open_append_text, "z", false, big + "z"},
  };
  for (const step& row : steps) {
    EXPECT_EQ(write_in(files, row.path, row.mode, row.text, row.fail, console), !row.fail) << row.path;
    EXPECT_EQ(*file_layer_find(files, row.path), row.after) << row.path;
  }
  EXPECT_EQ(*file_layer_find(files, "kept.txt"), "kept\n");
  EXPECT_LE(files.spare.size(), 4u);
  // Two outputs open at once in one layer each write their own bytes.
  design_file first;
  design_file second;
  open_in(&files, first, "one.txt", open_write_replace);
  open_in(&files, second, "two.txt", open_write_replace);
  ASSERT_NE(first.stream, nullptr);
  ASSERT_NE(second.stream, nullptr);
  for (int i = 0; i < 20000; ++i) {
    std::fputs("1", first.stream);
    std::fputs("22", second.stream);
  }
  EXPECT_TRUE(design_file_close(second));
  EXPECT_TRUE(design_file_close(first));
  EXPECT_EQ(*file_layer_find(files, "one.txt"), std::string(20000, '1'));
  EXPECT_EQ(*file_layer_find(files, "two.txt"), std::string(40000, '2'));
}

TEST(FileLayer, AConversionInTheLayerMatchesOneOnDisk) {
  // The example board and a faulty one converted in memory give the console and the artwork
  // terminal file that the same files give on disk, under the same names.
  const fs::path board = fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board";
  const std::string faulty_neutral = "B_UNITS MILS\nPAD PIN P THRU 1 TOP BOTTOM\nCOMP U1 G V K 1 2 0 0\nC_PIN 1 x\n";
  for (bool faulty : {false, true}) {
    temporary_directory work;
    std::string names[4];
    file_layer files;
    const char* leaves[4] = {"order.rules", "tech.rules", "board.neutral", "out.atf"};
    for (int i = 0; i < 4; ++i) names[i] = (work.path / leaves[i]).string();
    for (int i = 0; i < 3; ++i) {
      std::string content = faulty && i == 2 ? faulty_neutral : file_text(board / leaves[i]);
      ASSERT_TRUE(write_file_text(names[i], content));
      file_layer_put(files, names[i], content);
    }
    auto convert = [&](file_layer* layer) {
      return console_output([&] {
        conversion* run = conversion_create(names[0], names[1], names[2], names[3]);
        if (layer != nullptr) conversion_use_files(*run, *layer);
        conversion_resolve_names(*run);
        conversion_read(*run);
        conversion_write(*run);
        conversion_release(run);
      });
    };
    std::string disk_console = convert(nullptr);
    std::string disk_output = file_text(names[3]);
    fs::remove(names[3]);
    std::string memory_console = convert(&files);
    EXPECT_FALSE(fs::exists(names[3]));
    ASSERT_NE(file_layer_find(files, names[3]), nullptr);
    EXPECT_EQ(memory_console, disk_console);
    EXPECT_EQ(output_without_date(*file_layer_find(files, names[3])), output_without_date(disk_output));
    EXPECT_EQ(faulty, disk_console.find("# ! ") != std::string::npos) << disk_console;
  }
}

TEST(FileLayer, AnOutputNamingAnInputIsRefusedInTheLayer) {
  file_layer files;
  file_layer_put(files, "board.neutral", "B_UNITS MILS\n");
  std::string console = console_output([&] {
    conversion* run = conversion_create("order.rules", "tech.rules", "board.neutral", "board.neutral");
    conversion_use_files(*run, files);
    conversion_read(*run);
    conversion_write(*run);
    conversion_release(run);
  });
  EXPECT_NE(console.find("Error: Output file is also an input file: board.neutral"), std::string::npos) << console;
  EXPECT_EQ(*file_layer_find(files, "board.neutral"), "B_UNITS MILS\n");
}

}  // namespace
