/*
 * Checks resolve_version_name, which appends "." and a version number to a file name when the
 * file's first line begins with the #ATTRIBUTE marker in any letter case; the number comes from
 * the second line. The test also checks the two queries is_attribute_file and
 * read_attribute_version. Each test writes its files into a temporary folder through the fixture,
 * resolves a copy of the path and compares it with the original. The cases cover how the number is
 * read, files that carry no marker, missing paths, folders, links, pipes, a second resolution and
 * names longer than an operand holds.
 */
#include "input/name_resolution.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "support/console_sink.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// folder_ must be declared before dir_: members are built in declaration order, and dir_ binds to
// folder_.path, which would not exist yet otherwise.
class NameResolutionTest : public testing::Test {
 protected:
  /// Writes the content to a file of the given name in the test folder; returns its path.
  std::string write(const std::string& name, const std::string& content) {
    fs::path path = dir_ / name;
    write_file_text(path, content);
    return path.string();
  }

  temporary_directory folder_;
  const fs::path& dir_ = folder_.path;
};

TEST_F(NameResolutionTest, ResolvesByTheSecondLineOfAnAttributeFile) {
  struct Case {
    const char* what;
    std::string content;
    const char* suffix;  // appended to the name; "" when the name stays as it was
  } cases[] = {
      {"blanks, number, blank, date stamp", "#ATTRIBUTE\n   3 2/9/1998  15:22:39\n", ".3"},
      {"marker in lower case", "#attribute\n3\n", ".3"},
      {"marker in mixed case with more text", "#AttriButE of rules\n12\n", ".12"},
      {"number ends the file", "#ATTRIBUTE\n12", ".12"},
      {"tab before the number", "#ATTRIBUTE\n\t7\n", ".7"},
      {"negative number", "#ATTRIBUTE\n-4\n", ".-4"},
      {"leading zeros", "#ATTRIBUTE\n007\n", ".7"},
      {"CR LF lines", "#ATTRIBUTE\r\n5\r\n", ".5"},
      {"empty second line", "#ATTRIBUTE\n\n", ".0"},
      {"second line of blanks", "#ATTRIBUTE\n   \n", ".0"},
      {"word instead of a number", "#ATTRIBUTE\nabc 5\n", ".0"},
      {"number beyond 32 bits", "#ATTRIBUTE\n99999999999\n", ".0"},
      {"number glued to a word", "#ATTRIBUTE\n42abc\n", ".42"},
      {"only the first line", "#ATTRIBUTE\n", ""},
      {"first line without a line feed", "#ATTRIBUTE", ""},
      {"second line of blanks ending the file", "#ATTRIBUTE\n   ", ""},
      {"marker cut short", "#ATTRIB\n3\n", ""},
      {"marker not at the start", " #ATTRIBUTE\n3\n", ""},
      {"ordinary rule file with the marker later", "$$create_board;\n#ATTRIBUTE\n3\n", ""},
      {"empty file", "", ""},
      {"very long first line", "#ATTRIBUTE" + std::string(5000, 'x') + "\n9\n", ".9"},
      {"very long second line", "#ATTRIBUTE\n" + std::string(3000, '0') + "8 rest\n", ".8"},
      {"byte-order mark before the marker", "\xEF\xBB\xBF#ATTRIBUTE\n6\n", ".6"},
      {"byte-order mark on the second line",
       "#ATTRIBUTE\n\xEF\xBB\xBF"
       "6\n",
       ".0"},
      {"half a byte-order mark", "\xEF\xBB#ATTRIBUTE\n6\n", ""},
      {"NUL bytes in both lines",
       std::string("#ATT\0RIBUTE\n\0"
                   "4\0"
                   "2\n",
                   17),
       ".42"},
  };
  // The expected suffixes show the rules. Blanks and tabs before the number are skipped and text
  // after it is ignored. A sign is kept and leading zeros are dropped. A second line that is
  // empty, is a word, or overflows 32 bits gives ".0". A file that stops at or inside a second
  // line of blanks, or that lacks the marker at its very start, keeps its name. A byte-order mark
  // is passed over only before the marker. The NUL case is built with an explicit length of 17 so
  // that its NUL bytes stay in the file.
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own file (rules0, rules1, and so on) so that no case reads another's
    // content.
    std::string path = write("rules" + std::to_string(index++), c.content);
    std::string name = path;
    resolve_version_name(name);
    // An empty suffix means the name must come back exactly as it went in.
    EXPECT_EQ(name, path + c.suffix) << c.what;
  }
}

// Neither a missing path nor a folder changes the name or prints anything, and a folder is not an
// attribute file.
TEST_F(NameResolutionTest, MissingFileAndDirectoryStayUnchangedSilently) {
  std::string missing = (dir_ / "missing").string();
  fs::create_directory(dir_ / "folder");
  std::string folder = (dir_ / "folder").string();
  std::string missing_name = missing;
  std::string folder_name = folder;
  bool folder_is_attribute_file = true;
  EXPECT_EQ(console_output([&] {
              resolve_version_name(missing_name);
              resolve_version_name(folder_name);
              folder_is_attribute_file = is_attribute_file(folder);
            }),
            "");
  EXPECT_EQ(missing_name, missing);
  EXPECT_EQ(folder_name, folder);
  EXPECT_FALSE(folder_is_attribute_file);
}

// The link is followed to read its target, but the ".3" goes onto the link's own name, not onto
// the target's path.
TEST_F(NameResolutionTest, ALinkToAnAttributeFileCountsAsTheFile) {
  std::string target = write("order", "#ATTRIBUTE\n3\n");
  std::string link = (dir_ / "link").string();
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::string name = link;
  resolve_version_name(name);
  EXPECT_EQ(name, link + ".3");
}

TEST_F(NameResolutionTest, PipeIsNotReadAhead) {
  // Opening a pipe would wait for a writer, and reading it would take lines from its reader.
  std::string pipe = (dir_ / "order.pipe").string();
  // The pipe has no writer, so this call would block if resolve_version_name opened it for
  // reading; the name must come back unchanged.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string name = pipe;
  resolve_version_name(name);
  EXPECT_EQ(name, pipe);
}

// tech.2 is itself an attribute file with version 5, so getting ".2" and not ".2.5" shows that
// only the named file is read and the result is not resolved again.
TEST_F(NameResolutionTest, ResolvesOnlyOnce) {
  std::string path = write("tech", "#ATTRIBUTE\n2\n");
  write("tech.2", "#ATTRIBUTE\n5\n");
  std::string name = path;
  resolve_version_name(name);
  EXPECT_EQ(name, path + ".2");
}

// version is reset to 99 before each query, so the expected 0 shows that read_attribute_version
// writes it even when it fails. A marker alone makes an attribute file, but reading a version also
// needs a second line; a second line that is a word still succeeds with 0.
TEST_F(NameResolutionTest, TheTwoQueriesReportWhatTheyFound) {
  std::string attribute = write("a", "#ATTRIBUTE\nnone\n");
  std::string plain = write("b", "$$create_board;\n");
  std::string bare = write("c", "#ATTRIBUTE\n");
  int32_t version = 99;
  EXPECT_TRUE(is_attribute_file(attribute));
  EXPECT_TRUE(read_attribute_version(attribute, version));
  EXPECT_EQ(version, 0);
  version = 99;
  EXPECT_FALSE(is_attribute_file(plain));
  EXPECT_FALSE(read_attribute_version(plain, version));
  EXPECT_EQ(version, 0);
  version = 99;
  EXPECT_TRUE(is_attribute_file(bare));
  EXPECT_FALSE(read_attribute_version(bare, version));
  EXPECT_EQ(version, 0);
}

TEST_F(NameResolutionTest, ALongNameIsNeverCut) {
  // Seven folders of 200 characters make a name longer than the 1283 characters an operand holds.
  fs::path deep = dir_;
  // Seven components of 200 characters each add 1400 characters, so the path exceeds 1283 whatever
  // the temporary folder's own length.
  for (int i = 0; i < 7; ++i) deep /= std::string(200, static_cast<char>('a' + i));
  fs::create_directories(deep);
  std::string path = (deep / "order").string();
  write_file_text(path, "#ATTRIBUTE\n3\n");
  // This guards the premise: if the path were not longer than 1283, the test would prove nothing
  // about cutting.
  ASSERT_GT(path.size(), 1283u);
  std::string name = path;
  resolve_version_name(name);
  EXPECT_EQ(name, path + ".3");
}

}  // namespace
