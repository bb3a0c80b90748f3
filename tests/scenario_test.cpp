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

#include "program/program_run.h"

namespace fs = std::filesystem;

namespace {

fs::path scenarios_root() { return fs::path(QUORBEL_SOURCE_DIR) / "tests" / "scenarios"; }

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
  const char* update = std::getenv("QUORBEL_UPDATE_SCENARIOS");
  return update != nullptr && std::string_view(update) == "1";
}

// The lines of a text; a final line feed ends the last line rather than starting an empty one.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) feed = text.size();
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  return lines;
}

// Replaces the rest of every line that begins with `prefix` by `stand_in`.
std::string normalise(const std::string& text, std::string_view prefix, std::string_view stand_in) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t end = feed == std::string::npos ? text.size() : feed;
    std::string_view line(text.data() + start, end - start);
    if (line.substr(0, prefix.size()) == prefix) {
      out += prefix;
      out += stand_in;
    } else {
      out += line;
    }
    if (feed != std::string::npos) out += '\n';
    start = end + 1;
  }
  return out;
}

std::string normalise_console(const std::string& text) {
  return normalise(text, "#   Created: Date: ", "<build date>");
}

std::string normalise_output(const std::string& text) { return normalise(text, "//  Date Created: ", "<date>"); }

// A unified diff of the two texts, for the failure message.
std::string unified_diff(const std::string& expected, const std::string& actual, const std::string& label) {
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
  if (updating()) {
    write_file_text(expected_path, actual);
    return;
  }
  std::string expected = file_text(expected_path);
  EXPECT_TRUE(expected == actual) << label << " differs:\n" << unified_diff(expected, actual, label);
}

// Copies the scenario's files, all but the expected ones, into the run directory.
void copy_inputs(const fs::path& scenario, const fs::path& run) {
  for (const fs::directory_entry& entry : fs::directory_iterator(scenario)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("expected", 0) == 0) continue;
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
  if (fs::exists(scenario / "args")) words = text_lines(file_text(scenario / "args"));
  program_run_options options;
  options.directory = run;
  if (fs::exists(scenario / "stdin")) options.input = scenario / "stdin";
  program_result result = program_run(QUORBEL_BINARY, words, options);

  EXPECT_TRUE(result.exited && result.status == 0)
      << "scenario " << name << ": exit status " << result.status << ", signal " << result.signal;
  EXPECT_EQ(result.err, "") << "scenario " << name << " wrote to standard error";
  check_text(scenario / "expected_console", normalise_console(result.out), name + "/expected_console");

  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(scenario / "expected", error)) {
    const std::string file = entry.path().filename().string();
    const std::string label = name + "/expected/" + file;
    if (!fs::exists(run / file)) {
      ADD_FAILURE() << label << ": the run wrote no file " << file;
      continue;
    }
    check_text(entry.path(), normalise_output(file_text(run / file)), label);
  }
  if (fs::exists(scenario / "absent")) {
    for (const std::string& file : text_lines(file_text(scenario / "absent"))) {
      if (file.empty()) continue;
      EXPECT_FALSE(fs::exists(fs::symlink_status(run / file))) << "scenario " << name << ": " << file
                                                               << " must not exist after the run";
    }
  }
}

std::string scenario_test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Scenario, testing::ValuesIn(scenario_names()), scenario_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

}  // namespace
