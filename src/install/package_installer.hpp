#pragma once
// Installing one book by the kind its install entry gives, and installing a data package:
// copying files from the data disk into the book directory, joining the parts of a split
// package, and running what the entry names (an install program, a package).
//
// On this platform:
// - "Copy", "COPY /B" and the join into "READ.TMP" are the reader's own copies (os/copy_file),
//   shown on the plain terminal like a command. The parts of a split package go straight into
//   the file they are joined in, in part order, as each is found: a part is never kept as a
//   file of its own, so the parts cost one copy, not a copy and a join, and nothing of them is
//   left when the install is abandoned.
// - A package program ("zeb*.EXE") is unpacked when it is an archive (archive_unpacker.hpp),
//   run in the book directory when it is a program of this platform (an ELF file or a "#!"
//   script), and otherwise named in a message box. It is deleted however the install ends
//   (a damaged archive, neither an archive nor a program, a failure, a stop signal), as the
//   joined package of an install program is: it is a copy, and nothing would remove it later.
// - Install commands are split at blanks and run with an argument vector in the book directory,
//   never through a command interpreter; the program is looked for in the data disk's root,
//   then in PATH, without regard to letter case, and is used as written.
// - Names from the index are outside input (install_names.hpp): a refused name shows a
//   message box and nothing of that entry is installed.
#include <filesystem>
#include <string>
#include <vector>

#include "install/install_index.hpp"

namespace core {
class ExitReport;
}
namespace forms {
class Ui;
}
namespace os {
class Directory;
}

namespace install {

class PackageInstaller {
 public:
  PackageInstaller(forms::Ui& ui, os::Directory& directory, core::ExitReport& exit);

  // Installs the entry from the data disk whose root is `disk_root`. `program_check` is the
  // dialog's program check result: 0 until a program has been looked for.
  void install_package(const InstallEntry& entry, const std::filesystem::path& disk_root,
                       float& program_check);

  // A data package ("zeb*.dat") in the book directory: renamed to its name up to the point
  // and "EXE", unpacked or run, and deleted.
  void install_data_package(const std::string& name);

  // The reader's "Copy": `source` into the book directory under `name`.
  void copy_in(const std::string& command_line, const std::filesystem::path& source,
               const std::string& name);

  // Runs the first word of the command line, found in PATH, with its output in "ZBE.TMP";
  // gives the output's length.
  double program_reachable(const std::string& command_line);

 private:
  void install_split(const InstallEntry& entry, const std::string& relative,
                     const std::filesystem::path& disk_root,
                     const std::vector<std::string>& command);
  void run_package(const std::string& name);
  void run_program(const std::string& command_line, std::vector<std::string> argv);
  // Shows the refused name; false then.
  bool allowed(bool ok, const std::string& name);
  [[noreturn]] void abandon_split();

  forms::Ui& ui_;
  os::Directory& directory_;
  core::ExitReport& exit_;
};

}  // namespace install
