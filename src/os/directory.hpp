#pragma once
// The book directory as the reader sees it: one listing of its entries, kept and used for every
// look-up by name without regard to letter case and for every pattern ("DATA.*", "*.MRK").
// The reader's own creations, renames and deletions are written into the listing in place (a
// deletion that succeeded without a stat, others with one stat of each entry concerned). It is
// read again when the directory's modification time shows a change the reader's own do not
// account for (one stat of the directory per look-up, or per pass of look-ups: see Pass), once
// a moment after the reader's own changes (another program's change made in the same moment
// leaves the same time stamp), and after changed(); a look-up never lists the directory by
// itself.
//
// Names that come from book data, links, prompts and install indexes are taken only as plain
// names of entries of this directory: a name with a "/" or that is "." or ".." is refused, so
// nothing outside the directory is opened, written or run through it.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A name that can only mean an entry of a directory: not empty, no "/", no NUL, not "." or
// "..".
bool is_plain_name(std::string_view name);

class Directory {
 public:
  explicit Directory(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // The path of the entry `name` stands for: the entry of that exact name, else the first (in
  // listing order) whose name equals it without regard to letter case, else path()/name as
  // given (for a file about to be created). A name that is not a plain name is Failure 64.
  std::filesystem::path resolve_inside(std::string_view name);

  // resolve_inside() for a file the reader is about to create, rewrite or append to: the
  // look-ups that follow bring its entry up to date, so the new file is seen at once.
  std::filesystem::path resolve_for_writing(std::string_view name);

  // The entry's name as spelled on disk, when one matches `name` (exactly, else without regard
  // to letter case).
  std::optional<std::string> find(std::string_view name);

  // A regular file of that name (any letter case) is there; a link counts by what it points to.
  bool file_exists(std::string_view name);

  // The regular files matching the pattern (see matches_pattern), as spelled on disk, sorted by
  // upper-cased name and then by the name itself: the reader's directory order.
  std::vector<std::string> list_matching(std::string_view pattern);
  bool any_matching(std::string_view pattern);

  // Deletes the entry (a link itself, never its target); Failure 53 when there is none, 75 for
  // a directory.
  void remove_file(std::string_view name);
  // Renames `from` to `to`: Failure 53 when `from` is missing, 58 when `to` exists, 64 when `to`
  // is not a valid short name. A change of letter case of one file is allowed.
  void rename_file(std::string_view from, std::string_view to);
  // Deletes every regular file matching the pattern; nothing happens when none matches.
  void remove_matching(std::string_view pattern);

  // The directory was changed in ways the reader does not follow entry by entry (an install's
  // unpacking, a program it ran): the listing is read again at the next look-up.
  void changed() { stale_ = true; }

  // How often the directory has been listed so far.
  long listings() const { return listings_; }

  // Look-ups that belong together, such as those of the start-up or of reading the books
  // afresh: while a Pass lives, the first look-up checks the directory for changes (one stat,
  // or the listing) and those that follow use the listing as it is, with the reader's own
  // changes written in; a look-up after an own change, or a moment after the last check,
  // checks again. Passes may nest.
  class Pass {
   public:
    explicit Pass(Directory& directory) : directory_(directory) { ++directory_.passes_; }
    ~Pass() {
      if (--directory_.passes_ == 0) directory_.pass_checked_ = false;
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    Directory& directory_;
  };

 private:
  struct Entry {
    std::string upper;  // the name upper-cased (ASCII letters), the sort key
    std::string name;
    bool regular;       // a regular file, or a link to one
  };
  // How the reader changes an entry: about to write it (resolve_for_writing), changed it, or
  // deleted it (the deletion succeeded).
  enum class OwnChange { coming, made, removed };

  // The listing made current: read whole, or checked against the directory's time stamp, or
  // within a pass taken as it is.
  void refresh();
  void check_listing();
  // Within a pass, the listing checked so lately, and with no own change since, that it is taken
  // as current.
  bool pass_trusts_listing();
  void read_listing();
  const Entry* lookup(std::string_view name);
  // The reader changed (or is about to change) the entry of this exact name: it is brought up
  // to date now (a change about to come, at the look-ups of the next moment), and the change
  // of the directory's time stamp it makes is taken as the reader's own.
  void own_change(const std::string& name, OwnChange change);
  // Where the entry of this exact name is, or would go, in the listing.
  std::vector<Entry>::iterator entry_named(const std::string& name);
  // The entry of this exact name made to agree with the directory (one stat).
  void settle(const std::string& name);
  // The entries of the changes still to come made to agree with the directory.
  void settle_coming();

  std::filesystem::path path_;
  std::vector<Entry> entries_;  // sorted by (upper, name)
  bool stale_ = true;
  bool exists_ = false;
  struct timespec listed_mtime_ {};  // the directory's modification time the listing agrees with
  struct timespec checked_at_ {};    // when a look-up last found the listing current
  // Entries the reader changed in the moment that began at own_at_: a new modification time
  // within that moment is taken as theirs.
  std::vector<std::string> own_changes_;
  // Of those, the entries the reader was about to write: each look-up of the moment settles
  // them, since the write comes after the look-up that resolved the name.
  std::vector<std::string> coming_;
  struct timespec own_at_ {};
  // The listing is read once more at recheck_at_: it was read, or took a new modification time
  // as the reader's own, so soon after a change that another change of the same grain of time
  // would leave the same stamp.
  bool recheck_ = false;
  struct timespec recheck_at_ {};
  dev_t device_ = 0;
  ino_t inode_ = 0;
  long listings_ = 0;
  // The passes alive; whether one of them has checked the listing, when, and whether the reader
  // has changed an entry since.
  int passes_ = 0;
  bool pass_checked_ = false;
  long long pass_checked_at_ = 0;  // CLOCK_MONOTONIC, in nanoseconds
  bool own_change_since_check_ = false;
};

}  // namespace os
