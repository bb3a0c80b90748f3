// No run of either program costs the user a file. The artwork terminal file and the board page are
// written alike: never over an input (itself, through a link, a hard link, or reached as the
// default name), whole or not at all (a failed write, a file-size limit, each signal, memory
// running out), keeping an existing file's permission bits, owner and links, a device or a pipe
// written in place, a long name as good as a short one, and an output whose folder takes no new
// file still replaced whole. One table of cases, run against both programs, so that no writer
// can forget one. The artwork terminal file is also not written from inputs read only in part,
// and the console cannot be taken over by what it echoes.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ground/memory.h"
#include "ground/pending_file.h"
#include "support/program_runner.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_UNDER_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

/// One program that writes a file for the user, and how its runs end.
struct writer_program {
  const char* name;
  const char* binary;
  const char* writer;           ///< the tag of its writing notes and refusals
  int failed_status;            ///< exit status of a run whose output was refused or not written
  int exhausted_status;         ///< exit status when memory runs out
  std::string_view output_end;  ///< the last bytes of a whole output
};

void PrintTo(const writer_program& program, std::ostream* out) { *out << program.name; }

const writer_program writer_programs[] = {
    {"quorbel", QUORBEL_BINARY, "Write Artwork Terminal File", 0, 0, "  }\n"},
    {"quorbel_view", QUORBEL_VIEW_BINARY, "Write Board Page", 1, 1, "</html>\n"},
};

const std::string order_rules = "$$attribute(ARTWORK_01_LAYER_DEFINITION, \"SIGNAL_1\");\n";
const std::string tech_rules = "$$define_physical_layer(1, TOP, SIGNAL_1);\n";

/// A board of one through via pad and `vias` vias on it: about 80 bytes of output per via.
std::string via_board(int vias) {
  std::string neutral = "PAD VIA V1 THRU none\nP_SHAPE V1 TOP CIRCLE 10\nNET N1\n";
  for (int via = 0; via < vias; ++via) neutral += "N_VIA " + std::to_string(via) + " 0 V1 1 1\n";
  return neutral;
}

/// Writes the three inputs of a board into the folder.
void write_board(const fs::path& folder, const std::string& neutral) {
  write_file_text(folder / "order.rules", order_rules);
  write_file_text(folder / "tech.rules", tech_rules);
  write_file_text(folder / "board.neutral", neutral);
}

/// The words of a run of the board with the output named.
std::vector<std::string> words_for(const std::string& output) {
  return {"order.rules", "tech.rules", "board.neutral", output};
}

/// The names in the folder other than the given ones: a temporary file left behind shows here.
std::vector<std::string> other_names(const fs::path& folder, const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

const std::vector<std::string> board_inputs = {"order.rules", "tech.rules", "board.neutral"};

/// The inputs and the named outputs: all a folder may hold after a run.
std::vector<std::string> inputs_and(std::initializer_list<std::string> outputs) {
  std::vector<std::string> names = board_inputs;
  names.insert(names.end(), outputs);
  return names;
}

/// An output without what changes from run to run (the date of the artwork terminal file).
std::string comparable(const std::string& output) { return output_without_date(output); }

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// The earlier output is still there, as it was; a page replacing it is not printed whole.
testing::AssertionResult earlier_output_kept(const fs::path& output) {
  const std::string earlier = "the output of an earlier run\n";
  std::string now = file_text(output);
  if (now == earlier) return testing::AssertionSuccess();
  return testing::AssertionFailure() << output << " holds " << now.size() << " bytes beginning "
                                     << testing::PrintToString(now.substr(0, 80));
}

bool console_ends_with(const program_result& result, const std::string& tail) { return ends_with(result.out, tail); }

class OutputSafety : public testing::TestWithParam<writer_program> {
 protected:
  const writer_program& program = GetParam();

  program_result run(const fs::path& folder, const std::vector<std::string>& words,
                     program_run_options options = {}) const {
    options.program = program.binary;
    return program_run_in(folder, words, options);
  }

  /// The output of an undisturbed run of the board in a folder of its own.
  std::string plain_output(const std::string& neutral) const {
    temporary_directory work;
    write_board(work.path, neutral);
    run(work.path, words_for("out"));
    return comparable(file_text(work.path / "out"));
  }

  void expect_ended(const program_result& result, int status) const {
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, status) << result.out << result.err;
  }

  std::string refusal(const std::string& output) const {
    return "# ! Error: Output file is also an input file: " + output + " [From " + program.writer + "]!\n";
  }
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, OutputSafety, testing::ValuesIn(writer_programs),
                         [](const testing::TestParamInfo<writer_program>& each) { return each.param.name; });

TEST_P(OutputSafety, AnOutputThatIsAnInputIsRefused) {
  // The same path, a symbolic link to an input and a hard link of one all name the input itself.
  struct same_file_case {
    const char* how;
    const char* output;
    const char* input;  // the input the output names
  } cases[] = {
      {"the neutral file's own path", "board.neutral", "board.neutral"},
      {"a symbolic link to the tech file", "link.out", "tech.rules"},
      {"a hard link of the artwork order file", "hard.out", "order.rules"},
      {"the neutral file through its folder", "./sub/../board.neutral", "board.neutral"},
  };
  for (const same_file_case& c : cases) {
    SCOPED_TRACE(c.how);
    temporary_directory work;
    write_board(work.path, via_board(2));
    fs::create_directory(work.path / "sub");
    fs::create_symlink("tech.rules", work.path / "link.out");
    fs::create_hard_link(work.path / "order.rules", work.path / "hard.out");
    std::string before = file_text(work.path / c.input);
    program_result result = run(work.path, words_for(c.output));
    expect_ended(result, program.failed_status);
    EXPECT_TRUE(console_ends_with(result, refusal(c.output))) << result.out;
    EXPECT_EQ(result.out.find("Writing:"), std::string::npos);
    EXPECT_EQ(file_text(work.path / c.input), before);
    EXPECT_EQ(other_names(work.path, inputs_and({"sub", "link.out", "hard.out"})), std::vector<std::string>{});
  }
}

TEST_P(OutputSafety, ADefaultOutputNameThatIsAnInputIsRefused) {
  // quorbel takes its default at the prompt; quorbel-view puts the page beside the neutral file.
  temporary_directory work;
  write_board(work.path, via_board(2));
  bool view = program.failed_status != 0;
  std::string output = view ? "board.html" : "artwork_terminal_file";
  fs::create_symlink("order.rules", work.path / output);
  program_run_options options;
  options.input = work.path / "replies";
  write_file_text(options.input, "\n");
  std::vector<std::string> words = words_for(output);
  words.pop_back();
  if (view) words[2] = "board";
  if (view) fs::create_symlink("board.neutral", work.path / "board");
  program_result result = run(work.path, words, options);
  expect_ended(result, program.failed_status);
  EXPECT_TRUE(console_ends_with(result, refusal(output))) << result.out;
  EXPECT_EQ(file_text(work.path / "order.rules"), order_rules);
  EXPECT_TRUE(fs::is_symlink(work.path / output));
}

TEST_P(OutputSafety, AFailedWriteLeavesTheExistingOutputWhole) {
  // A file-size limit fails the writes half way, as a full disk does; the run is not killed for
  // it, tells the failure, and the good output of an earlier run stays as it was.
  temporary_directory work;
  write_board(work.path, via_board(5000));
  write_file_text(work.path / "out", "the output of an earlier run\n");
  program_run_options options;
  options.file_size_limit = 64 << 10;
  program_result result = run(work.path, words_for("out"), options);
  expect_ended(result, program.failed_status);
  EXPECT_TRUE(console_ends_with(result, std::string("#   Writing: out [From ") + program.writer +
                                            "]\n# ! Error: Can not write file: out [From File I/O]!\n"))
      << result.out;
  EXPECT_TRUE(earlier_output_kept(work.path / "out"));
  EXPECT_EQ(other_names(work.path, inputs_and({"out"})), std::vector<std::string>{});
}

TEST_P(OutputSafety, AReplacedOutputKeepsItsPermissionsOwnerAndLink) {
  // The output is a link into another folder: the file there is replaced, the link stays, and
  // no temporary file is left in either folder.
  temporary_directory work;
  write_board(work.path, via_board(3));
  std::string expected = plain_output(via_board(3));
  fs::create_directory(work.path / "kept");
  fs::path real = work.path / "kept" / "real.out";
  write_file_text(real, "old\n");
  ::chmod(real.c_str(), 0640);
  uid_t owner = unprivileged_user();
  if (owner != 0) {
    ASSERT_EQ(::chown(real.c_str(), owner, owner), 0);
  }
  fs::create_symlink("kept/real.out", work.path / "out");
  program_result result = run(work.path, words_for("out"));
  expect_ended(result, 0);
  EXPECT_TRUE(fs::is_symlink(work.path / "out"));
  EXPECT_EQ(comparable(file_text(real)), expected);
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (owner != 0) {
    EXPECT_EQ(info.st_uid, owner);
  }
  EXPECT_EQ(other_names(work.path / "kept", {"real.out"}), std::vector<std::string>{});
  EXPECT_EQ(other_names(work.path, inputs_and({"kept", "out"})), std::vector<std::string>{});

  // A new output takes the permissions of any new file.
  mode_t mask = ::umask(022);
  result = run(work.path, words_for("new.out"));
  ::umask(mask);
  expect_ended(result, 0);
  ASSERT_EQ(::stat((work.path / "new.out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_P(OutputSafety, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  temporary_directory work;
  write_board(work.path, via_board(3));
  std::string expected = plain_output(via_board(3));

  // A pipe is written through, and stays a pipe.
  fs::path pipe = work.path / "pipe.out";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = file_text(pipe); });
  program_result result = run(work.path, words_for("pipe.out"));
  reader.join();
  expect_ended(result, 0);
  EXPECT_EQ(comparable(received), expected);
  EXPECT_TRUE(fs::is_fifo(pipe));

  // A device node of the folder's own (the null device), where one may be made, stays a device.
  fs::path device = work.path / "null.out";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    result = run(work.path, words_for("null.out"));
    expect_ended(result, 0);
    EXPECT_EQ(result.out.find("# ! "), std::string::npos) << result.out;
    EXPECT_TRUE(fs::is_character_file(device));
  }

  // A device that takes no byte fails the writes, which is told; the device is left as it is.
  if (fs::exists("/dev/full")) {
    result = run(work.path, words_for("/dev/full"));
    expect_ended(result, program.failed_status);
    EXPECT_TRUE(console_ends_with(result, "# ! Error: Can not write file: /dev/full [From File I/O]!\n")) << result.out;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  EXPECT_EQ(other_names(work.path, inputs_and({"pipe.out", "null.out"})), std::vector<std::string>{});
}

TEST_P(OutputSafety, ALongNameFitsAsWellAsAShortOne) {
  // 250 characters: a legal name, with no room for a temporary name made longer from it.
  temporary_directory work;
  write_board(work.path, via_board(3));
  std::string name(250, 'p');
  program_result result = run(work.path, words_for(name));
  expect_ended(result, 0);
  EXPECT_TRUE(ends_with(file_text(work.path / name), program.output_end));
  EXPECT_EQ(other_names(work.path, inputs_and({name})), std::vector<std::string>{});
}

TEST_P(OutputSafety, AnOutputWhoseFolderTakesNoNewFileIsStillReplacedWhole) {
  // The folder is read-only for the one who runs the program (root runs it as another user); the
  // existing output may be written. The output is made whole in the temporary directory first.
  other_user_run place(program.binary);
  if (!place.unusable.empty()) GTEST_SKIP() << place.unusable;
  std::string expected = plain_output(via_board(500));
  fs::path folder = place.work / "locked";
  fs::path scratch = place.work / "scratch";
  fs::create_directory(folder);
  fs::create_directory(scratch);
  fs::permissions(scratch, fs::perms::all);
  write_board(folder, via_board(500));
  fs::path output = folder / "out";
  struct attempt {
    const char* how;
    unsigned long file_size_limit;
    bool replaced;
  } attempts[] = {{"the output does not fit under a file-size limit", 16 << 10, false}, {"undisturbed", 0, true}};
  for (const attempt& a : attempts) {
    SCOPED_TRACE(a.how);
    write_file_text(output, "the output of an earlier run\n");
    ::chmod(output.c_str(), 0604);
    if (place.user != 0) {
      ASSERT_EQ(::chown(output.c_str(), place.user, place.user), 0);
    }
    ::chmod(folder.c_str(), 0555);
    program_run_options options;
    options.file_size_limit = a.file_size_limit;
    options.environment = {"TMPDIR=" + scratch.string()};
    program_result result =
        program_run(place, {"locked/order.rules", "locked/tech.rules", "locked/board.neutral", "locked/out"}, options);
    ::chmod(folder.c_str(), 0755);
    expect_ended(result, a.replaced ? 0 : program.failed_status);
    if (a.replaced) {
      EXPECT_TRUE(comparable(file_text(output)) == expected) << "the output is not the whole new one";
    } else {
      EXPECT_TRUE(earlier_output_kept(output));
    }
    struct stat info {};
    ASSERT_EQ(::stat(output.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(other_names(scratch, {}), std::vector<std::string>{});
    EXPECT_EQ(other_names(folder, inputs_and({"out"})), std::vector<std::string>{});
  }

  // No output there yet: nothing can be made, which is told.
  ::chmod(folder.c_str(), 0555);
  program_result result =
      program_run(place, {"locked/order.rules", "locked/tech.rules", "locked/board.neutral", "locked/new"});
  ::chmod(folder.c_str(), 0755);
  expect_ended(result, program.failed_status);
  EXPECT_TRUE(console_ends_with(result, "# ! Error: Can not open file: locked/new [From File I/O]!\n")) << result.out;
  EXPECT_FALSE(fs::exists(folder / "new"));
}

/// Sends the signal to the child once it has begun writing a temporary file in the folder. The
/// child is stopped first, so that it cannot finish while the signal is on its way, and goes on
/// once the signal is pending.
struct signal_while_writing {
  int signal_number;
  fs::path folder;
  bool sent = false;

  void operator()(pid_t child) {
    int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch == -1) return;
    if (::inotify_add_watch(watch, folder.c_str(), IN_MODIFY) != -1) {
      alignas(inotify_event) char events[4096];
      pollfd ready{watch, POLLIN, 0};
      while (!sent && ::poll(&ready, 1, 60000) == 1) {
        ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
          const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->len > 0 && std::string_view(event->name).rfind(".quorbel-", 0) == 0 && !sent) {
            sent = ::kill(child, SIGSTOP) == 0 && ::kill(child, signal_number) == 0;
            ::kill(child, SIGCONT);
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    }
    ::close(watch);
  }
};

TEST_P(OutputSafety, EachSignalWhileWritingLeavesNoTemporaryFile) {
  temporary_directory work;
  const std::string neutral = via_board(200000);
  const std::string whole = plain_output(neutral);
  write_board(work.path, neutral);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // On a busy machine the last bytes may be written, and the output replaced, before the
    // child is stopped: the output is then the whole new one, never a torn one, and the run is
    // tried again until the signal lands while the temporary file is written.
    program_result result;
    bool interrupted_while_writing = false;
    for (int attempt = 0; attempt < 10 && !interrupted_while_writing; ++attempt) {
      write_file_text(work.path / "out", "the output of an earlier run\n");
      signal_while_writing sender{signal_number, work.path};
      program_run_options options;
      options.while_running = [&sender](pid_t child) { sender(child); };
      result = run(work.path, words_for("out"), options);
      ASSERT_TRUE(sender.sent);
      interrupted_while_writing = result.signal == signal_number && earlier_output_kept(work.path / "out");
      if (!interrupted_while_writing) {
        EXPECT_TRUE(earlier_output_kept(work.path / "out") || comparable(file_text(work.path / "out")) == whole)
            << "the output is torn";
      }
      EXPECT_EQ(other_names(work.path, inputs_and({"out"})), std::vector<std::string>{});
    }
    EXPECT_TRUE(interrupted_while_writing) << "no run was interrupted while writing: " << result.out;
  }
}

/// How a run under an address-space limit ended.
enum class limited_run { not_started, exhausted_before_writing, exhausted_while_writing, whole };

/// A board of many long names: writing it takes memory of its own, beyond what reading took.
std::string named_board(int components) {
  std::string neutral = "PAD VIA V1 THRU none\nP_SHAPE V1 TOP CIRCLE 10\nNET N1\n";
  for (int component = 0; component < components; ++component) {
    std::string number = std::to_string(component);
    neutral += "COMP " + std::string(60, 'C') + number + " G V T " + number + " 0 0 0\n";
    neutral += "C_PIN " + std::string(60, 'P') + " 0 0 -1 1 0 V1 N1\n";
  }
  return neutral;
}

TEST_P(OutputSafety, MemoryRunningOutAsTheProgramStartsEndsItWithItsStatus) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUORBEL_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  // From a limit under which not even the system's loader can start the program to one under
  // which it writes its output: the command line's words are copied before anything else, and
  // memory running out there too ends the run with the program's status, never a crash.
  temporary_directory work;
  write_board(work.path, via_board(2));
  bool started = false;
  bool whole = false;
  for (unsigned long kilobytes = 4 << 10; kilobytes < (16 << 10) && !whole; kilobytes += 128) {
    SCOPED_TRACE(kilobytes);
    program_run_options options;
    options.address_limit = kilobytes << 10;
    program_result result = run(work.path, words_for("out"), options);
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << ": " << result.out;
    if (result.status == 127) continue;  // the loader found no room for the libraries
    started = true;
    whole = result.status == 0;
    if (!whole) {
      EXPECT_TRUE(result.status == program.exhausted_status || result.status == program.failed_status) << result.out;
    }
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(whole);
}

TEST_P(OutputSafety, MemoryRunningOutLeavesNoTemporaryFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUORBEL_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  // Memory runs out at every step of the job in turn, the writing among them: the limit that
  // just lets the run through is found, and the limits below it are tried one by one. Whatever
  // the step, the existing output is either as it was or whole, no temporary file is left, and
  // the run ends with the program's status.
  const std::string out_of_memory = "# ! Error: Memory allocation error: out of memory [From Memory Control]!\n";
  temporary_directory work;
  write_board(work.path, named_board(60000));
  std::string expected = plain_output(named_board(60000));
  auto run_under = [&](unsigned long kilobytes) {
    SCOPED_TRACE(kilobytes);
    write_file_text(work.path / "out", "the output of an earlier run\n");
    program_run_options options;
    options.address_limit = kilobytes << 10;
    program_result result = run(work.path, words_for("out"), options);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(other_names(work.path, inputs_and({"out"})), std::vector<std::string>{});
    std::string output = comparable(file_text(work.path / "out"));
    if (result.status == 0 && output == expected) return limited_run::whole;
    EXPECT_TRUE(earlier_output_kept(work.path / "out"));
    if (result.out.empty()) return limited_run::not_started;  // too little room to start at all
    if (!ends_with(result.out, out_of_memory)) {
      // Memory that the system's own functions could not get shows as a file that could not be
      // opened or written: told, and failed like any such run.
      EXPECT_NE(result.out.find("# ! Error: Can not "), std::string::npos) << result.out;
      EXPECT_EQ(result.status, program.failed_status);
      return limited_run::exhausted_before_writing;
    }
    EXPECT_EQ(result.status, program.exhausted_status);
    return result.out.find("#   Writing: ") != std::string::npos ? limited_run::exhausted_while_writing
                                                                 : limited_run::exhausted_before_writing;
  };
  unsigned long failing = 4 << 10;
  unsigned long whole = 512 << 10;
  ASSERT_EQ(run_under(whole), limited_run::whole);
  while (whole - failing > 256) {
    unsigned long middle = (failing + whole) / 2;
    (run_under(middle) == limited_run::whole ? whole : failing) = middle;
  }
  bool exhausted_while_writing = false;
  for (unsigned long kilobytes = whole > (8 << 10) ? whole - (8 << 10) : 0; kilobytes < whole; kilobytes += 256) {
    if (run_under(kilobytes) == limited_run::exhausted_while_writing) exhausted_while_writing = true;
  }
  EXPECT_TRUE(exhausted_while_writing);
}

TEST(OutputSafetyOfQuorbel, AnInputThatFailsToReadIsReportedAndNothingIsWritten) {
  // Reading /proc/self/mem from its start fails at once; the other inputs are read as usual.
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    temporary_directory work;
    write_board(work.path, via_board(1));
    write_file_text(work.path / "out.atf", "kept\n");
    std::vector<std::string> words = board_words;
    words[static_cast<std::size_t>(failing)] = "/proc/self/mem";
    program_result result = program_run_in(work.path, words);
    expect_exit_zero(result);
    EXPECT_NE(result.out.find("# ! Error: Can not read file: /proc/self/mem [From File I/O]!\n"), std::string::npos)
        << result.out;
    // Every input is opened and read, the failing one up to its failure.
    std::size_t notes = 0;
    for (std::size_t at = result.out.find("#   Reading: "); at != std::string::npos;
         at = result.out.find("#   Reading: ", at + 1)) {
      ++notes;
    }
    EXPECT_EQ(notes, 3u);
    EXPECT_EQ(result.out.find("Writing:"), std::string::npos);
    EXPECT_EQ(file_text(work.path / "out.atf"), "kept\n");
  }
}

/// Runs the board under a disturbed console and checks that the output is what an undisturbed
/// run writes.
void expect_whole_output_under(const std::string& neutral, const program_run_options& disturbance) {
  temporary_directory work;
  write_board(work.path, neutral);
  program_run_in(work.path, board_words);
  std::string expected = output_without_date(file_text(work.path / "out.atf"));
  fs::remove(work.path / "out.atf");
  program_result result = program_run_in(work.path, board_words, disturbance);
  expect_exit_zero(result);
  EXPECT_EQ(output_without_date(file_text(work.path / "out.atf")), expected);
}

TEST(OutputSafetyOfQuorbel, AClosedStandardOutputNeverTakesTheOutputsPlace) {
  // Pads of an unknown kind are reported while the output is written: with standard output
  // closed, the output file would take its number and these reports would land in it.
  std::string neutral = via_board(3);
  for (int pad = 0; pad < 300; ++pad) {
    neutral += "PAD WIRE W" + std::to_string(pad) + " THRU none\nN_VIA 0 0 W" + std::to_string(pad) + " 1 1\n";
  }
  program_run_options options;
  options.close_output = true;
  expect_whole_output_under(neutral, options);
}

TEST(OutputSafetyOfQuorbel, AConsoleReaderGoneAwayDoesNotStopTheRun) {
  // Many reports meet a pipe nobody reads: the console writes are dropped, the output is whole.
  std::string neutral = via_board(20);
  for (int line = 0; line < 20000; ++line) neutral += "N_VIA x\n";
  program_run_options options;
  options.output_reader_gone = true;
  expect_whole_output_under(neutral, options);
}

TEST(ConsoleSafety, AnOperandCannotForgeAConsoleLine) {
  // A line feed or an escape in a name is shown as "?", inside the one line that cites it.
  temporary_directory work;
  write_board(work.path, via_board(1));
  program_result result =
      program_run_in(work.path, {"no\n# ! Error: forged", "tech.rules", "board.neutral\x1b[2J", "out.atf"});
  expect_exit_zero(result);
  EXPECT_NE(result.out.find("quorbel: no?# ! Error: forged tech.rules board.neutral?[2J\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("# ! Error: Can not open file: no?# ! Error: forged [From File I/O]!\n"),
            std::string::npos);
  EXPECT_EQ(result.out.find("\n# ! Error: forged"), std::string::npos);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

constexpr int removal_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The pending temporary file goes when the process ends before renaming it, by a signal or by
// memory running out (with the status memory control was given); a signal the caller ignores
// stays ignored.
TEST(PendingFile, RemovedWhenTheRunEndsEarly) {
  struct ending_case {
    const char* how;
    int signal_number;  // 0: memory runs out
    bool ignored;       // the signal is ignored before the file becomes pending
    int exhausted_status;
  } cases[] = {
      {"interrupt", SIGINT, false, 0},
      {"termination", SIGTERM, false, 0},
      {"hang-up", SIGHUP, false, 0},
      {"memory exhausted", 0, false, 0},
      {"memory exhausted, status 1", 0, false, 1},
      {"ignored termination", SIGTERM, true, 0},
  };
  for (const ending_case& c : cases) {
    SCOPED_TRACE(c.how);
    temporary_directory work;
    fs::path pending = work.path / "pending";
    write_file_text(pending, "half");
    pid_t child = ::fork();
    if (child == 0) {
      // The out-of-memory message goes to the console, not into the test's own output.
      ::dup2(::open("/dev/null", O_WRONLY), 1);
      if (c.ignored) std::signal(c.signal_number, SIG_IGN);
      memory_control_init(c.exhausted_status);
      // The file is named within its folder, as the writer names it.
      int folder = ::open(work.path.c_str(), O_PATH | O_DIRECTORY);
      pending_file_set(folder, "pending");
      if (c.signal_number == 0) memory_exhausted();
      ::raise(c.signal_number);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
      EXPECT_TRUE(fs::exists(pending));
    } else if (c.signal_number == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exhausted_status);
      EXPECT_FALSE(fs::exists(pending));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number);
      EXPECT_FALSE(fs::exists(pending));
    }
  }
}

TEST(PendingFile, ClearedFileStaysAndEachSignalActsAsBefore) {
  for (int signal_number : removal_signals) {
    SCOPED_TRACE(signal_number);
    temporary_directory work;
    fs::path kept = work.path / "kept";
    write_file_text(kept, "whole");
    pid_t child = ::fork();
    if (child == 0) {
      pending_file_set(AT_FDCWD, kept.c_str());
      pending_file_clear();
      ::raise(signal_number);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_EQ(file_text(kept), "whole");
  }
}

}  // namespace
