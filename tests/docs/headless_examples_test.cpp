// The examples of docs/headless.md, run on the demo game: each fenced block
// marked "headless" is an input file, and its "# expect" lines say what the run
// must give, so the document stays true to the runner.
#include <gtest/gtest.h>

#include <sstream>

#include "support/case_names.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string what;                // the heading above it
  std::vector<std::string> args;   // after "headless" on the fence line
  std::string input;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Example> examples() {
  std::istringstream doc(read_text(fs::path(VESTRA_TEST_DATA) / ".." / "docs" / "headless.md"));
  std::vector<Example> out;
  std::string heading;
  Example* open = nullptr;
  for (std::string line; std::getline(doc, line);) {
    if (open) {
      if (line == "```") open = nullptr;
      else open->input += line + "\n";
    } else if (line.starts_with("### ")) {
      heading = line.substr(4);
    } else if (line.starts_with("```headless")) {
      auto w = words(line.substr(3));
      out.push_back({heading, {w.begin() + 1, w.end()}, ""});
      open = &out.back();
    }
  }
  return out;
}

class HeadlessDocument : public ::testing::TestWithParam<Example> {};

TEST_P(HeadlessDocument, ExampleRunsAsItSays) {
  const Example& e = GetParam();
  TempDir dir;
  write_text(dir / "input.txt", e.input);
  // File names in the examples are relative to the folder vestra starts from.
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  // The saves go to the run's folder, so no example leaves read marks in the demo.
  std::vector<std::string> args{"--headless", "--input", "input.txt", "--save-dir", dir.path().string()};
  args.insert(args.end(), e.args.begin(), e.args.end());
  args.push_back(VESTRA_DEMO_GAME);
  const RunResult r = run_program(VESTRA_BIN, args);
  fs::current_path(was);

  int expected_exit = 0;
  int checks = 0;
  std::istringstream lines(e.input);
  for (std::string line; std::getline(lines, line);) {
    const auto w = words(line);
    if (w.size() >= 3 && (w[1] == "shot" || w[1] == "dump")) {
      EXPECT_TRUE(fs::exists(dir / w[2])) << w[2] << " was not written";
    } else if (w.size() == 4 && w[0] == "#" && w[1] == "expect" && w[2] == "exit") {
      expected_exit = std::stoi(w[3]);
    } else if (w.size() >= 5 && w[0] == "#" && w[1] == "expect") {
      const std::string value = line.substr(line.find(w[3]) + w[3].size() + 1);
      const nlohmann::json want = nlohmann::json::parse(value);
      ASSERT_TRUE(fs::exists(dir / w[2])) << w[2];
      const nlohmann::json got = read_json(dir / w[2]);
      const nlohmann::json::json_pointer at(w[3]);
      ASSERT_TRUE(got.contains(at)) << w[2] << " has no " << w[3];
      EXPECT_EQ(got.at(at), want) << w[2] << " " << w[3];
      ++checks;
    }
  }
  EXPECT_EQ(r.exit_code, expected_exit) << r.err;
  EXPECT_GT(checks, 0) << "an example checks what it shows";
}

INSTANTIATE_TEST_SUITE_P(Docs, HeadlessDocument, ::testing::ValuesIn(examples()), NamedByWhat{});

TEST(HeadlessDocumentExamples, AreThere) { EXPECT_GE(examples().size(), 5u); }

}  // namespace
}  // namespace vestra::test
