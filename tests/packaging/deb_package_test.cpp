// `cpack -G DEB` of this build: the package's control names it, its version and its run-time
// libraries, and what it unpacks (never installed into the system) runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "packaging_checks.hpp"
#include "support/temp_dir.hpp"

namespace deb_package_test {

namespace {

using packaging::have_tool;
using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;

// gtest builds a new fixture object for each test, so each one packs its own .deb into its own
// directory. A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies
// can rely on deb naming a file.
class DebPackage : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
    testing_support::CommandOutcome packed = run_command(
        shell_quoted(READER_CPACK_COMMAND) + " -G DEB --config " +
        shell_quoted(std::string(READER_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
        shell_quoted(out.path()));
    ASSERT_EQ(packed.status, 0) << packed.output;
    // The iterator does not descend, so only a .deb directly in the output directory counts, not
    // one in a subdirectory.
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
      if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << "no .deb made:\n" << packed.output;
  }

  // One field of the package's control, as dpkg-deb shows it.
  std::string field(const char* name) const {
    // The newline that ends the output is kept, so callers compare with "reader\n". The name goes
    // to the shell unquoted and has to be a plain word.
    return run_command("dpkg-deb -f " + shell_quoted(deb) + " " + name).output;
  }

  TempDir out;
  std::string deb;
};

TEST_F(DebPackage, ControlNamesThePackageAndItsLibraries) {
  EXPECT_EQ(field("Package"), "reader\n");
  EXPECT_EQ(field("Version"), READER_VERSION "\n");
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos) << field("Maintainer");
  EXPECT_NE(field("Section"), "\n");
  EXPECT_NE(field("Description"), "\n");
  // Its closing newline stays on, so the search in the -I output below matches the Depends line
  // through to its end and not just a prefix of it.
  const std::string depends = field("Depends");
  EXPECT_NE(depends.find("libncursesw"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libarchive"), std::string::npos) << depends;
  // The whole control as dpkg-deb -I shows it carries the same line.
  EXPECT_NE(run_command("dpkg-deb -I " + shell_quoted(deb)).output.find(" Depends: " + depends),
            std::string::npos);
}

TEST_F(DebPackage, UnpackedProgramsRunOnTheDemoLibrary) {
  // A second directory keeps the unpacked tree apart from the package. The -x option only extracts
  // files and runs no maintainer scripts.
  TempDir root;
  testing_support::CommandOutcome unpacked =
      run_command("dpkg-deb -x " + shell_quoted(deb) + " " + shell_quoted(root.path()));
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  const std::string reader = (root / "usr/bin/reader").string();
  const std::filesystem::path library = root / "usr/share/reader/demo-library";

  testing_support::CommandOutcome version = run_command(shell_quoted(reader) + " --version");
  EXPECT_EQ(version.status, 0);
  // rfind from position 0 can match only at the very start, so this is a prefix test and more text
  // may follow the version.
  EXPECT_EQ(version.output.rfind("reader " READER_VERSION, 0), 0u) << version.output;
  testing_support::CommandOutcome checked = run_command(
      shell_quoted((root / "usr/bin/bookc").string()) + " --check " + shell_quoted(library.string()));
  EXPECT_EQ(checked.status, 0) << checked.output;

  // A fatal failure in this helper returns from the helper alone, and the checks below still run.
  packaging::expect_lists_books(reader, library);

  // Without man only this check is left out, and the rest of the test still counts.
  if (have_tool("man")) {
    EXPECT_NE(packaging::expect_man_renders(root / "usr/share/man/man1/reader.1").find("READER(1)"),
              std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "usr/share/bash-completion/completions/reader"));
}

}  // namespace

}  // namespace deb_package_test
