/*
 * Carries out one install entry: checks its names, finds its program if it needs one, then copies,
 * joins, unpacks or runs by kind. install_package() decides the kind; kinds 3, 4 and 5 go through
 * install_split(), which builds READ.TMP from the parts before handing it on. Packages end in
 * run_package(), which deletes them afterwards. Work that writes files behind the Directory
 * object's back is followed by directory_.changed(), so that later lookups see the new files.
 * Failures of a copy are caught inside the command screen and told after it has closed.
 */
#include "install/package_installer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>
#include <utility>

#include "core/exit_report.hpp"
#include "forms/ui.hpp"
#include "install/archive_unpacker.hpp"
#include "install/command_screen.hpp"
#include "install/drive_list.hpp"
#include "install/install_names.hpp"
#include "os/commands.hpp"
#include "os/directory.hpp"
#include "os/copy_file.hpp"
#include "os/failure.hpp"
#include "os/files.hpp"
#include "os/names.hpp"
#include "os/posix_file.hpp"

namespace install {
namespace {

namespace fs = std::filesystem;

constexpr int kFileExists = 58;
constexpr int kAccessFailure = 75;
constexpr const char* kJoined = "READ.TMP";
constexpr const char* kCaptured = "ZBE.TMP";
// Part names end in three digits.
constexpr int kMaxParts = 999;

// A step that fails because its target is there already is skipped, and the install goes on.
template <class F>
void unless_there(F&& step) {
  // Other failures pass on to the caller. After a skipped rename the target name still stands for
  // the file that was there before.
  try {
    step();
  } catch (const os::Failure& failure) {
    if (failure.number() != kFileExists) throw;
  }
}

// A program of this platform: an ELF file or a script that names its interpreter.
bool native_program(const fs::path& path) {
  unsigned char head[4] = {};
  std::size_t n = 0;
  try {
    os::FileDescriptor fd = os::open_file(path, os::OpenMode::read);
    n = os::read_at(fd.get(), 0, head, sizeof head);
  } catch (const os::Failure&) {
    return false;  // not a regular file that can be read: nothing to run
  }
  // The view is as long as what was read, so an empty or very short file simply fails to match.
  std::string_view got(reinterpret_cast<const char*>(head), n);
  // The literal is in two pieces because the "E" would otherwise be read as a further hex digit of
  // "\x7f".
  return got ==
             "\x7f"
             "ELF" ||
         got.substr(0, 2) == "#!";
}

// Compares device and inode, so links and different spellings of one path count as the same file.
// False when either is missing, as a copy's target usually is.
bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Turns check_ready's failure into an answer, so that the part loop can ask for the disk again
// instead of ending.
bool drive_ready(const fs::path& root) {
  try {
    check_ready(Drive{'A', root});
    return true;
  } catch (const os::Failure&) {
    return false;
  }
}

// With the error code a path that cannot be examined gives false and does not throw.
bool regular_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A file of the book directory made for one install (a package program, a joined package):
// it goes however the install ends. remove() deletes it and reports a failure; if the install
// is left before that (a failure, a stop signal), it is deleted as the stack unwinds.
class InstallCopy {
 public:
  // path_ is built from name_ and directory_, not from the moved-from parameter, so those two
  // members must stay declared before it.
  InstallCopy(os::Directory& directory, std::string name)
      : directory_(directory), name_(std::move(name)), path_(directory_.resolve_inside(name_)) {}
  InstallCopy(const InstallCopy&) = delete;
  InstallCopy& operator=(const InstallCopy&) = delete;
  // May run while an exception is under way, so the result of the deletion is ignored here;
  // remove() is the way that reports it.
  ~InstallCopy() {
    if (removed_) return;
    ::unlink(path_.c_str());
    directory_.changed();
  }

  void remove() {
    // Set before the deletion: if that fails, the destructor does not try a second time. The file
    // may also be gone already, which is no failure.
    removed_ = true;
    if (directory_.file_exists(name_)) directory_.remove_file(name_);
  }

 private:
  os::Directory& directory_;
  std::string name_;
  fs::path path_;
  // True once remove() was called, whether or not the deletion worked.
  bool removed_ = false;
};

}  // namespace

PackageInstaller::PackageInstaller(forms::Ui& ui, os::Directory& directory,
                                   core::ExitReport& exit)
    : ui_(ui), directory_(directory), exit_(exit) {}

// Hands `ok` back so that checks can be chained with &&: the first refused name shows its box and
// the rest are not tested.
bool PackageInstaller::allowed(bool ok, const std::string& name) {
  if (!ok) ui_.message_box("Name NOT Allowed\r\r" + name);
  return ok;
}

void PackageInstaller::install_package(const InstallEntry& entry, const fs::path& disk_root,
                                       float& program_check) {
  // The order matters: names are checked first, then the program is found, and only then is
  // anything copied, so a refused entry leaves no files behind.
  const int kind = entry.install_kind;
  if (kind < 1 || kind > 6) return;  // a kind the reader does not know installs nothing
  // Only an install program may be given the disk's root itself.
  std::optional<std::string> relative = disk_relative(entry.source_file);
  // A source of "\" becomes the empty name, the disk's root: kind 1 may pass it to its program,
  // the other kinds are refused.
  if (!allowed(relative.has_value() && (!relative->empty() || kind == 1), entry.source_file))
    return;
  // What the book directory gets is named by plain short names.
  auto short_name = [&](const std::string& name) { return allowed(os::is_dos_name(name), name); };
  // target_name brings its own point, so "ZEB12." is checked as "ZEB12.EXE", the name the package
  // is later given.
  if (kind == 6 && !(short_name(entry.package_file) && short_name(entry.target_name + "EXE")))
    return;
  if (kind == 3 && !short_name(stem_with_point(entry.package_file) + "EXE")) return;
  if (kind == 5 && !short_name(entry.target_name)) return;

  std::vector<std::string> command = split_words(entry.install_command);
  // Kinds 1 and 4 run a program of the entry's. The disk's root is searched first; PATH is tried
  // only when the program is not there.
  if (kind == 1 || kind == 4) {
    std::string program = command.empty() ? std::string() : command.front();
    os::Directory disk(disk_root);
    std::optional<std::string> here =
        os::is_plain_name(program) ? disk.find(program) : std::nullopt;
    bool in_root = here && disk.file_exists(*here);
    // program_check belongs to the dialog: a length other than 0 from an earlier entry saves
    // another trial run, while 0 means looking again.
    if (!in_root && program_check == 0)
      program_check = static_cast<float>(program_reachable(entry.install_command));
    // exit_report() does not return: a program found nowhere ends the reader, not just this entry.
    if (!in_root && program_check == 0) {
      ui_.message_box(program + " must be in..\rCurrent Directory or\rPath Statement......");
      exit_.exit_report();
    }
    // Found by an earlier entry's check but not for this one: it cannot be run.
    std::optional<fs::path> found =
        in_root ? std::optional(disk_root / *here) : os::find_program(program);
    if (!found) {
      ui_.message_box("Cannot run " + entry.install_command);
      return;
    }
    // Only the argument vector gets the full path; entry.install_command keeps the index's wording
    // for the screen and messages.
    command.front() = found->string();
  }

  fs::path source = resolve_on_disk(disk_root, *relative);
  switch (kind) {
    case 1: {
      std::vector<std::string> argv = command;
      // Added as one argument after the split, so a blank in the disk's path does not break it in
      // two.
      argv.push_back(source.string());
      run_program(entry.install_command + " " + source.string(), argv);
      break;
    }
    case 2:
      copy_in("Copy " + source.string(), source, source.filename().string());
      break;
    case 6: {
      // copy_in() tells a failed copy itself and returns normally, so the file checks below decide
      // whether there is anything to rename or run.
      copy_in("Copy " + source.string(), source, source.filename().string());
      std::string program = entry.target_name + "EXE";
      if (directory_.file_exists(entry.package_file))
        unless_there([&] { directory_.rename_file(entry.package_file, program); });
      if (directory_.file_exists(program)) run_package(program);
      break;
    }
    case 3:
    case 4:
    case 5:
      install_split(entry, *relative, disk_root, command);
      break;
    default:
      break;
  }
}

void PackageInstaller::install_split(const InstallEntry& entry, const std::string& relative,
                                     const fs::path& disk_root,
                                     const std::vector<std::string>& command) {
  // A count of 1200 is cut to 999, the last number three digits can hold. A count below 1 returns
  // before the joined file is begun.
  const int parts = std::min(entry.part_count, kMaxParts);
  if (parts < 1) return;
  // The parts are gathered in a temporary; READ.TMP appears under its name only with commit(), so
  // an abandoned install leaves no half-joined package.
  os::JoinedFile joined(directory_.resolve_for_writing(kJoined));
  std::string local_names;
  for (int n = 1; n <= parts; ++n) {
    const std::string part_relative = part_name(relative, n);
    fs::path part = resolve_on_disk(disk_root, part_relative);
    // Asks until the part is found. OK with a drive that is not ready asks again; a missing part
    // goes round again only on Retry, so Abort and Ignore both abandon the install.
    for (;;) {
      std::string prompt = "Place Data Disk in Drive\rLooking for \r" + part.string();
      if (ui_.message_box(prompt, forms::box::ok_cancel) != forms::box::ok) abandon_split();
      if (!drive_ready(disk_root)) {
        ui_.message_box("Drive NOT ready");
        continue;
      }
      // Looked up afresh because the disk may have been changed at the prompt, and the new one may
      // spell its names in another letter case.
      part = resolve_on_disk(disk_root, part_relative);
      if (regular_file(part)) break;
      if (ui_.message_box(prompt, forms::box::abort_retry_ignore) != forms::box::retry)
        abandon_split();
    }
    const std::string copy_line = "COPY /B " + part.string();
    // Kept outside the callback so that the message box comes after the command screen is done.
    std::optional<os::Failure> failed;
    CommandScreen::run(ui_, copy_line, [&](CommandScreen& screen) {
      try {
        joined.append(part, [&](std::uint64_t bytes) { screen.progress(bytes); });
      } catch (const os::Failure& failure) {
        failed = failure;
      }
    });
    // A part that cannot be appended ends the whole install, since a package with a gap is of no
    // use; copy_in() merely tells its failure.
    if (failed) {
      ui_.message_box(copy_line + "\r\r" + failed->message());
      abandon_split();
    }
    // Builds the line shown for the join: two parts give "COPY /B ZEBBOOK.001 + ZEBBOOK.002
    // READ.TMP". The parts themselves are already in the joined file.
    if (n > 1) local_names += " + ";
    local_names += part.filename().string();
  }
  CommandScreen::run(ui_, "COPY /B " + local_names + " " + kJoined,
                     [&](CommandScreen&) { joined.commit(); });
  // Needed before the renames and file checks below, which look for READ.TMP through directory_.
  directory_.changed();

  switch (entry.install_kind) {
    case 4: {
      // Made before the program starts, so READ.TMP goes even when running it throws.
      InstallCopy joined_copy(directory_, kJoined);
      std::vector<std::string> argv = command;
      // The bare name is enough, because run_program() starts the program in the book directory.
      argv.emplace_back(kJoined);
      run_program(entry.install_command + " " + kJoined, argv);
      joined_copy.remove();
      break;
    }
    case 3: {
      // A package_file of "ZEB12.DAT" gives "ZEB12.EXE"; run_package() then unpacks or runs it and
      // deletes it.
      std::string program = stem_with_point(entry.package_file) + "EXE";
      unless_there([&] { directory_.rename_file(kJoined, program); });
      if (directory_.file_exists(program)) run_package(program);
      break;
    }
    default:  // 5
      // Here the joined file is what the entry installs, so it is renamed and kept, and nothing is
      // run.
      unless_there([&] { directory_.rename_file(kJoined, entry.target_name); });
      break;
  }
}

// Reached from inside the part loop. The forms are shown again first, then the exit report ends
// the program by an exception, which unwinds install_split().
void PackageInstaller::abandon_split() {
  // The parts copied so far are in the joined file's temporary, which goes as this unwinds.
  ui_.show_all_forms();
  exit_.exit_report();
}

void PackageInstaller::install_data_package(const std::string& name) {
  // "zeb12.dat" becomes "zeb12.EXE". When the rename is skipped or the data file is gone, a
  // program already under that name is still run.
  std::string program = stem_with_point(name) + "EXE";
  if (directory_.file_exists(name))
    unless_there([&] { directory_.rename_file(name, program); });
  if (directory_.file_exists(program)) run_package(program);
}

void PackageInstaller::copy_in(const std::string& command_line, const fs::path& source,
                               const std::string& name) {
  // Resolved before the copy so that it can be compared with the source: writing a file onto
  // itself could destroy it. That case is thrown to the caller, while a failure of the copy itself
  // is told in a box.
  fs::path target = directory_.resolve_for_writing(name);
  // A file copied onto itself: the data disk is the book directory.
  if (same_file(source, target)) throw os::Failure(kAccessFailure);
  std::optional<os::Failure> failed;
  CommandScreen::run(ui_, command_line, [&](CommandScreen& screen) {
    try {
      os::copy_file(source, target, [&](std::uint64_t bytes) { screen.progress(bytes); });
    } catch (const os::Failure& failure) {
      failed = failure;
    }
  });
  // Also done after a failure, and before the box, so the directory is up to date whichever way
  // the copy went.
  directory_.changed();
  if (failed) ui_.message_box(command_line + "\r\r" + failed->message());
}

// Tries the file as an archive first and as a program second; what happened is kept in locals and
// told once the command screen has closed.
void PackageInstaller::run_package(const std::string& name) {
  fs::path path = directory_.resolve_inside(name);
  // Whatever becomes of it (installed, a damaged archive, neither an archive nor a program, a
  // failure, a stop signal), the package's copy goes: nothing would remove it later.
  InstallCopy copy(directory_, name);
  UnpackResult unpacked;
  bool ran = false;
  int status = 0;
  CommandScreen::run(ui_, name, [&](CommandScreen& screen) {
    unpacked =
        unpack_archive(path, directory_.path(), [&](std::uint64_t bytes) { screen.progress(bytes); });
    // An archive is never run, even a damaged one, and a file that is neither leaves `ran` false
    // for the message below.
    if (unpacked.archive || !native_program(path)) return;
    // An error in setting the permissions is not looked at here: a file that still cannot be run
    // shows up in the status.
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    status = os::run_program({path.string()}, directory_.path());
    ran = true;
  });
  directory_.changed();
  // Refused names do not stop the unpacking, so one box sums them up: with three refused it shows
  // the first and "(and 2 more)".
  if (!unpacked.refused.empty()) {
    std::string more = unpacked.refused.size() > 1
                           ? "\r(and " + std::to_string(unpacked.refused.size() - 1) + " more)"
                           : std::string();
    ui_.message_box("Name NOT Allowed\r\r" + unpacked.refused.front() + more);
  }
  // At most one of these boxes appears. An undamaged archive, or a program that started, passes
  // without one, whatever other status the program ended with.
  if (unpacked.archive && !unpacked.damage.empty())
    ui_.message_box(name + "\r\r" + unpacked.damage);  // what came before the damage stays
  else if (!unpacked.archive && !ran)
    ui_.message_box(name + "\r\rNOT an Archive or a Program");
  else if (ran && (status == 126 || status == 127))
    ui_.message_box("Cannot run " + name);
  // Last, so that a failure to delete is reported only after the messages; if something throws
  // earlier, the destructor deletes the copy.
  copy.remove();
}

// command_line is only shown; what runs is argv, in the book directory.
void PackageInstaller::run_program(const std::string& command_line, std::vector<std::string> argv) {
  int status = 0;
  CommandScreen::run(ui_, command_line,
                     [&](CommandScreen&) { status = os::run_program(argv, directory_.path()); });
  directory_.changed();
  // 126 and 127 are the usual shell statuses for a program that cannot be run or is not found.
  // Other statuses are the program's own and are not told.
  if (status == 126 || status == 127) ui_.message_box("Cannot run " + command_line);
}

// A trial run for install_package(): the program is started without its arguments, so "SETUP A B"
// runs just "SETUP". Gives 0 when it is not in PATH.
double PackageInstaller::program_reachable(const std::string& command_line) {
  ui_.hide_all_forms();  // they come back with the next command run
  std::vector<std::string> words = split_words(command_line);
  std::optional<fs::path> program = words.empty() ? std::nullopt : os::find_program(words.front());
  if (!program) return 0;
  // Clears a capture left by an earlier run, so the length measured is this run's output alone.
  if (directory_.find(kCaptured)) directory_.remove_file(kCaptured);
  fs::path output = directory_.resolve_for_writing(kCaptured);
  os::run_program_to_file({program->string()}, directory_.path(), output);
  double length = static_cast<double>(os::file_length(output));
  // The capture serves only for its length and must not stay among the books.
  directory_.remove_file(kCaptured);
  return length;
}

}  // namespace install
