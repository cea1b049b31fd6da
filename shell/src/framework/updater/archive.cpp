/*
 * Unpacks a gzip tar held in memory into a canonical folder, refusing entries that would escape
 * it, then checks that one top-level folder remains and holds the named program as an executable
 * regular file. Unpacker reads each header with libarchive and checks its name, link target and
 * type against the symbolic links it has recorded so far. It then rewrites the path under the root
 * and hands the entry to libarchive's disk writer. run must come before check_links and tops,
 * because both only read state that run filled in; unpack calls them in that order.
 */
#include "framework/updater/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "framework/updater/minisign.h"

namespace fw::updater {
namespace fs = std::filesystem;
namespace {

using Components = std::vector<std::string>;

// Thrown for any entry whose name, hard-link target or symbolic-link destination would leave its
// folder; the name is quoted as the archive gives it.
[[noreturn]] void outside(const std::string& name) {
  throw UpdateError("The update archive holds an entry that would land outside the application folder: " + name);
}

// Rebuilds a relative path with single slashes, e.g. {"app","bin","x"} gives "app/bin/x"; no
// components give "".
std::string joined(const Components& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// An entry's name as components, without "." and empty ones; nothing for an
// absolute name or one with "..".
std::optional<Components> relative_components(std::string_view name) {
  // Example: "./app//bin/x" gives {"app","bin","x"}, while "./" gives an empty list, which extract
  // skips as the archive's root.
  if (name.empty() || name.front() == '/') return std::nullopt;
  Components out;
  while (!name.empty()) {
    std::size_t slash = name.find('/');
    std::string_view part = name.substr(0, slash);
    // Any ".." is refused, even where it would stay inside as in "app/../app/x", so no later step
    // has to resolve it.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") out.emplace_back(part);
    if (slash == std::string_view::npos) break;
    name.remove_prefix(slash + 1);
  }
  return out;
}

// Where a symbolic link's target leads, by its text alone, from the folder
// holding the link; nothing when that is above the archive's root.
std::optional<Components> link_destination(const Components& link, std::string_view target) {
  // The walk starts in the link's own folder. Example: link {app,lib,cur} with target "../share/x"
  // starts at {app,lib}, pops to {app} and ends at {app,share,x}.
  if (target.empty() || target.front() == '/') return std::nullopt;
  Components at(link.begin(), link.end() - 1);
  while (!target.empty()) {
    std::size_t slash = target.find('/');
    std::string_view part = target.substr(0, slash);
    if (part == "..") {
      // A ".." with nothing left to pop would climb above the root, so the target is refused
      // rather than clamped.
      if (at.empty()) return std::nullopt;
      at.pop_back();
    } else if (!part.empty() && part != ".") {
      at.emplace_back(part);
    }
    if (slash == std::string_view::npos) break;
    target.remove_prefix(slash + 1);
  }
  return at;
}

// Compares whole components, so {"app","bin"} is under {"app"} but {"apple"} is not; a path equal
// to the folder counts as under it.
bool under(const Components& path, const Components& folder) {
  return path.size() >= folder.size() && std::equal(folder.begin(), folder.end(), path.begin());
}

// Compares path elements rather than characters, so /r/app2 is not inside /r/app; equal paths
// count as inside.
bool inside(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

class Unpacker {
 public:
  Unpacker(std::string_view archive, fs::path root) : archive_(archive), root_(std::move(root)) {}

  // The reader and writer are freed by their unique_ptrs even when a check in extract throws
  // midway.
  void run() {
    std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    std::unique_ptr<struct archive, decltype(&archive_write_free)> writer(archive_write_disk_new(), archive_write_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // Our own checks come first; these are the second line.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // archive_ is only a view, so the caller's buffer must stay alive until reading ends.
    if (archive_read_open_memory(reader.get(), archive_.data(), archive_.size()) != ARCHIVE_OK)
      unreadable(reader.get());
    archive_entry* entry = nullptr;
    while (true) {
      int status = archive_read_next_header(reader.get(), &entry);
      if (status == ARCHIVE_EOF) break;
      // Warnings are tolerated; only statuses below ARCHIVE_WARN stop the unpack.
      if (status < ARCHIVE_WARN) unreadable(reader.get());
      extract(reader.get(), writer.get(), entry);
    }
    // Closing lets the disk writer finish work it deferred, so a failure here also fails the
    // unpack.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) unwritable(writer.get(), "");
  }

  // Every link, followed on disk through every other link, must end inside the
  // application folder it belongs to.
  void check_links() const {
    // extract judges links by their text alone and cannot see chains through other links, so each
    // recorded link is resolved on the real disk here, after every entry exists.
    std::error_code error;
    fs::path real_root = fs::canonical(root_, error);
    if (error) throw UpdateError("The unpacked update could not be checked: " + error.message());
    for (const auto& link : links_) {
      // The bound is the link's own top-level folder, so a link into a sibling top-level folder
      // fails even though it stays under the root.
      fs::path top = real_root / link.front();
      fs::path destination = fs::weakly_canonical(real_root / joined(link), error);
      if (error || !inside(destination, top)) outside(joined(link));
    }
  }

  // A non-folder at the top level adds a second name with a leading "/", which unpack uses to
  // reject anything beside the application folder.
  const std::set<std::string>& tops() const { return tops_; }

 private:
  [[noreturn]] static void unreadable(struct archive* reader) {
    const char* text = archive_error_string(reader);
    throw UpdateError(std::string("The update archive could not be read: ") + (text ? text : "unknown error"));
  }

  [[noreturn]] static void unwritable(struct archive* writer, const std::string& name) {
    const char* text = archive_error_string(writer);
    throw UpdateError("The update could not be unpacked" + (name.empty() ? std::string() : " at " + name) + ": " +
                      (text ? text : "unknown error"));
  }

  // Only links seen earlier are in links_. Example: after a link app/lib, both "app/lib/x" and a
  // second "app/lib" are refused when including_last is true.
  bool through_link(const Components& path, bool including_last) const {
    for (const auto& link : links_) {
      if (under(path, link) && (including_last || path.size() > link.size())) return true;
    }
    return false;
  }

  void extract(struct archive* reader, struct archive* writer, archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    auto path = relative_components(name);
    if (!path) outside(name);
    // An empty list is the archive's own root, written as "./" or ".".
    if (path->empty()) return;  // the archive's own root, "./"
    // Stops the disk writer from following a link an earlier entry made, and from overwriting that
    // link.
    if (through_link(*path, true)) throw UpdateError("The update archive writes through a link: " + name);

    mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    if (hardlink != nullptr) {
      auto target = relative_components(hardlink);
      // A hard link must name a non-empty relative path in its own top-level folder that does not
      // pass through a recorded link.
      if (!target || target->empty() || through_link(*target, true) || target->front() != path->front()) {
        outside(name);
      }
      // Rewritten to its absolute place under root_, matching the rewritten pathnames, so the link
      // joins the file already extracted there.
      archive_entry_set_hardlink(entry, (root_ / joined(*target)).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      auto destination = link_destination(*path, target ? target : "");
      // By its text, the link must lead into its own top-level folder; an empty destination would
      // be the root itself. Hard-link entries take the branch above and skip this type check.
      if (!destination || destination->empty() || destination->front() != path->front()) outside(name);
      links_.push_back(*path);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      throw UpdateError("The update archive holds an entry that is neither a file, a folder nor a link: " + name);
    }
    // Example: entries "app/" and "app/bin/x" leave {"app"}; a file "README" would add "README"
    // and "/README".
    tops_.insert(path->front());
    if (path->size() == 1 && type != AE_IFDIR) tops_.insert("/" + path->front());  // a top-level non-folder

    // Keeps only the permission bits, dropping set-user-ID, set-group-ID and sticky bits.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    archive_entry_set_pathname(entry, (root_ / joined(*path)).c_str());
    if (archive_write_header(writer, entry) < ARCHIVE_WARN) unwritable(writer, name);
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
      // Blocks carry their offsets, so sparse regions keep their place; folders and links reach
      // EOF at once.
      int status = archive_read_data_block(reader, &block, &size, &offset);
      if (status == ARCHIVE_EOF) break;
      if (status < ARCHIVE_WARN) unreadable(reader);
      if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) unwritable(writer, name);
    }
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN) unwritable(writer, name);
  }

  // Not owned; see run.
  std::string_view archive_;
  fs::path root_;
  std::vector<Components> links_;
  std::set<std::string> tops_;
};

}  // namespace

fs::path unpack(std::string_view archive, const fs::path& into, const std::string& executable) {
  std::error_code error;
  // Canonical, so rewritten pathnames and check_links' comparisons share one form.
  fs::path root = fs::canonical(into, error);
  if (error) throw UpdateError("The folder for unpacking the update is missing: " + error.message());
  Unpacker unpacker(archive, root);
  unpacker.run();
  unpacker.check_links();
  const auto& tops = unpacker.tops();
  // Exactly one name, not marked with "/" as a non-folder; an empty archive gives an empty set and
  // is refused too.
  if (tops.size() != 1 || tops.begin()->front() == '/') {
    throw UpdateError(
        "The update archive must hold exactly one folder, the application folder, and nothing beside it.");
  }
  fs::path folder = root / *tops.begin();
  struct stat info {};
  fs::path program = folder / executable;
  // lstat, so a link named like the program is refused; the program must be a regular file with
  // the owner's execute bit.
  if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) {
    throw UpdateError("The update's application folder has no program named " + executable + ".");
  }
  return folder;
}

}  // namespace fw::updater
