// scripts/test.sh's fuzz step (run_fuzz_targets): the targets run at the same time, each from a
// copy of its seed corpus in a directory of its own, and each is reported apart, a failure with
// the directory that keeps its log. The script is sourced (which runs nothing) and the step is
// tried on two stand-ins for libFuzzer programs made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace fuzz_step_test {

namespace {

namespace fs = std::filesystem;
using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;

// A stand-in for a libFuzzer program: notes its arguments and what its corpus holds, adds a file
// to that corpus, waits (a minute at most) until its partner has started too, prints figures
// the way libFuzzer does, and ends with `status`.
std::string stand_in(const std::string& partner, int status) {
  return "#!/usr/bin/env bash\n"
         "name=${0##*/}\n"
         "for corpus; do :; done\n"
         "printf '%s\\n' \"$@\" >\"$MEETING/$name.args\"\n"
         "ls \"$corpus\" >\"$MEETING/$name.corpus\"\n"
         "touch \"$corpus/added-by-$name\" \"$MEETING/$name.started\"\n"
         "for i in $(seq 600); do [[ -e $MEETING/" +
         partner +
         ".started ]] && break; sleep 0.1; done\n"
         "[[ -e $MEETING/" +
         partner +
         ".started ]] || { echo 'ran alone'; exit 3; }\n"
         "echo \"#42 DONE cov: 7 ft: 9 corp: 1/1b exec/s: 2 rss: 30Mb\"\n"
         "echo \"stat::number_of_executed_units: 42\"\n"
         "echo \"the end of $name's log\"\n"
         "exit " +
         std::to_string(status) + "\n";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  return out;
}

}  // namespace

TEST(FuzzStep, TargetsRunTogetherFromCopiesAndAreReportedApart) {
  TempDir dir;
  fs::create_directories(dir / "fuzz/corpus/fuzz_good");
  dir.write_file("fuzz/corpus/fuzz_good/seed", "seed bytes");
  dir.write_file("fuzz/fuzz_good.dict", "\"word\"\n");
  fs::create_directories(dir / "bin");
  dir.write_file("bin/fuzz_good", stand_in("fuzz_bad", 0));
  dir.write_file("bin/fuzz_bad", stand_in("fuzz_good", 1));
  for (const char* name : {"bin/fuzz_good", "bin/fuzz_bad"})
    fs::permissions(dir / name, fs::perms::owner_all, fs::perm_options::add);
  fs::create_directories(dir / "meeting");
  fs::create_directories(dir / "runs");

  const std::string bin = (dir / "bin").string();
  testing_support::CommandOutcome run = run_command(
      "TMPDIR=" + shell_quoted((dir / "runs").string()) +
      " MEETING=" + shell_quoted((dir / "meeting").string()) +
      " READER_FUZZ_SECONDS=7 bash -c 'source \"$1\"; run_fuzz_targets \"$2\" \"$3\" \"$4\"; "
      "finish' fuzz-step " +
      shell_quoted(READER_SOURCE_DIR "/scripts/test.sh") + " " +
      shell_quoted((dir / "fuzz").string()) + " " + shell_quoted(bin + "/fuzz_good") + " " +
      shell_quoted(bin + "/fuzz_bad"));
  const std::string& out = run.output;

  // Both ran at once: neither waited out its partner.
  EXPECT_EQ(out.find("ran alone"), std::string::npos) << out;
  EXPECT_EQ(1, run.status) << out;

  // Each is reported in the order given, with its figures; the failure with its log's end.
  std::size_t good = out.find("-- fuzz_good\n");
  std::size_t bad = out.find("-- fuzz_bad\n");
  ASSERT_NE(good, std::string::npos) << out;
  ASSERT_NE(bad, std::string::npos) << out;
  EXPECT_LT(good, bad) << out;
  EXPECT_NE(out.find("stat::number_of_executed_units: 42", good), std::string::npos) << out;
  EXPECT_EQ(out.find("the end of fuzz_good's log"), std::string::npos) << out;
  EXPECT_NE(out.find("the end of fuzz_bad's log", bad), std::string::npos) << out;
  EXPECT_NE(out.find("ok    fuzz fuzz_good\n"), std::string::npos) << out;
  EXPECT_NE(out.find("FAIL  fuzz fuzz_bad (see " + (dir / "runs").string()), std::string::npos)
      << out;
  const std::string summary = "1 passed, 0 skipped, 1 failed\n";
  ASSERT_GE(out.size(), summary.size()) << out;
  EXPECT_EQ(out.substr(out.size() - summary.size()), summary) << out;

  // Only the failed run's directory is kept, with its own log and nothing of the other's.
  std::vector<fs::path> kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "runs"))
    kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u) << out;
  EXPECT_TRUE(fs::exists(kept[0] / "artifacts"));
  const std::string bad_log = dir.read_file("runs/" + kept[0].filename().string() + "/log");
  EXPECT_NE(bad_log.find("the end of fuzz_bad's log"), std::string::npos) << bad_log;
  EXPECT_EQ(bad_log.find("fuzz_good"), std::string::npos) << bad_log;

  // Each ran on a copy of its own seeds, for the time asked, with its dictionary if it has one.
  EXPECT_EQ(dir.read_file("meeting/fuzz_good.corpus"), "seed\n");
  EXPECT_EQ(dir.read_file("meeting/fuzz_bad.corpus"), "");
  EXPECT_FALSE(fs::exists(dir / "fuzz/corpus/fuzz_good/added-by-fuzz_good"));
  EXPECT_FALSE(fs::exists(dir / "fuzz/corpus/fuzz_bad"));
  const std::vector<std::string> good_args = lines_of(dir.read_file("meeting/fuzz_good.args"));
  const std::vector<std::string> bad_args = lines_of(dir.read_file("meeting/fuzz_bad.args"));
  auto has = [](const std::vector<std::string>& args, const std::string& arg) {
    for (const std::string& a : args)
      if (a == arg) return true;
    return false;
  };
  EXPECT_TRUE(has(good_args, "-max_total_time=7"));
  EXPECT_TRUE(has(bad_args, "-max_total_time=7"));
  EXPECT_TRUE(has(good_args, "-dict=" + (dir / "fuzz/fuzz_good.dict").string()));
  for (const std::string& a : bad_args) EXPECT_NE(a.rfind("-dict=", 0), 0u) << a;
}

}  // namespace fuzz_step_test
