// Whole-program scenarios: every directory under tests/scenarios is one run of the built program
// (command words, standard input, input files) with its expected console text and output files.
// The format is described in tests/scenarios/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_runner.h"

namespace fs = std::filesystem;

namespace {

// QUORBEL_SOURCE_DIR is given at compile time and points at the top of the source tree.
fs::path scenarios_root() { return fs::path(QUORBEL_SOURCE_DIR) / "tests" / "scenarios"; }

// Sorted so the instantiated tests keep a stable order. The error_code overload turns a missing
// root into an empty list instead of an exception.
std::vector<std::string> scenario_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(scenarios_root(), error)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool updating() {
  // Only the exact value "1" turns on rewriting; any other value, or none, compares.
  const char* update = std::getenv("QUORBEL_UPDATE_SCENARIOS");
  return update != nullptr && std::string_view(update) == "1";
}

// A unified diff of the two texts, for the failure message.
std::string unified_diff(const std::string& expected, const std::string& actual, const std::string& label) {
  // Writes both texts to files in a temporary folder and runs diff -u on them through popen,
  // reading all its output. If popen fails, the diff is empty.
  temporary_directory work;
  write_file_text(work.path / "expected", expected);
  write_file_text(work.path / "actual", actual);
  std::string command = "diff -u --label 'expected " + label + "' --label 'actual " + label + "' '" +
                        (work.path / "expected").string() + "' '" + (work.path / "actual").string() + "'";
  std::string diff;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) diff.append(block, got);
    ::pclose(pipe);
  }
  return diff;
}

// Compares (or, when updating, rewrites) one expected file.
void check_text(const fs::path& expected_path, const std::string& actual, const std::string& label) {
  // When rewriting, the expected file takes the actual text and nothing is compared, so these
  // checks cannot fail in that mode.
  if (updating()) {
    write_file_text(expected_path, actual);
    return;
  }
  std::string expected = file_text(expected_path);
  EXPECT_TRUE(expected == actual) << label << " differs:\n" << unified_diff(expected, actual, label);
}

// Copies the files named in the scenario's shared_inputs (paths from the top of the source
// tree), then the scenario's own files but the expected ones, into the run directory.
void copy_inputs(const fs::path& scenario, const fs::path& run) {
  if (fs::exists(scenario / "shared_inputs")) {
    // One path per line, and blank lines are skipped. A missing source adds a failure, and the
    // copy that follows uses an error code so it does not throw.
    for (const std::string& shared : text_lines(file_text(scenario / "shared_inputs"))) {
      if (shared.empty()) continue;
      const fs::path source = fs::path(QUORBEL_SOURCE_DIR) / shared;
      if (!fs::exists(source)) ADD_FAILURE() << scenario.filename() << ": shared input " << shared << " is missing";
      std::error_code error;
      fs::copy(source, run / source.filename(), error);
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(scenario)) {
    std::string name = entry.path().filename().string();
    // expected_console, the expected folder and shared_inputs stay out of the run folder;
    // everything else, args and stdin included, is copied.
    if (name.rfind("expected", 0) == 0 || name == "shared_inputs") continue;
    fs::copy(entry.path(), run / name, fs::copy_options::recursive);
  }
}

class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
  const std::string name = GetParam();
  const fs::path scenario = scenarios_root() / name;
  temporary_directory work;
  const fs::path run = work.path / "run";
  fs::create_directory(run);
  copy_inputs(scenario, run);

  std::vector<std::string> words;
  // One command word per line of args.
  if (fs::exists(scenario / "args")) words = text_lines(file_text(scenario / "args"));
  program_run_options options;
  if (fs::exists(scenario / "stdin")) options.input = scenario / "stdin";
  program_result result = program_run_in(run, words, options);

  {
    // The trace names the scenario only for the exit check; the later failures carry their own
    // labels.
    SCOPED_TRACE("scenario " + name);
    expect_exit_zero(result);
  }
  // The build date is taken out before comparing, since it would otherwise differ between builds.
  check_text(scenario / "expected_console", console_without_build_date(result.out), name + "/expected_console");

  std::error_code error;
  // A scenario without an expected folder checks no output files, because the error code makes the
  // loop empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(scenario / "expected", error)) {
    const std::string file = entry.path().filename().string();
    const std::string label = name + "/expected/" + file;
    // A missing output file is reported and skipped rather than compared against empty text.
    if (!fs::exists(run / file)) {
      ADD_FAILURE() << label << ": the run wrote no file " << file;
      continue;
    }
    check_text(entry.path(), output_without_date(file_text(run / file)), label);
  }
  if (fs::exists(scenario / "absent")) {
    for (const std::string& file : text_lines(file_text(scenario / "absent"))) {
      if (file.empty()) continue;
      // symlink_status counts even a dangling symbolic link as present.
      EXPECT_FALSE(fs::exists(fs::symlink_status(run / file)))
          << "scenario " << name << ": " << file << " must not exist after the run";
    }
  }
}

std::string scenario_test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  // Any character that is not a letter or digit becomes "_", so for example "a-b.c" becomes
  // "a_b_c".
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Scenario, testing::ValuesIn(scenario_names()), scenario_test_name);
// Lets a source tree with no scenario folders pass instead of reporting an uninstantiated suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

}  // namespace
