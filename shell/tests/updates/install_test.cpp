// Installing a verified archive: unpacking into a folder next to the
// installed one, the swap (atomic exchange or moving aside), failures half-way
// that leave the installed version in place, archives that try to write
// elsewhere, the privileged route and the restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "update_fixtures.h"
#include "updater_test_support.h"

namespace {

using namespace update_testing;
using fw::updater::Updater;
using updater_testing::error_of;

// Expected tree() listings before and after a successful install, with VERSION shown as
// name=content.
const std::set<std::string> kOldTree = {"lumaro", "VERSION=1.16.34", "data", "data/old.txt"};
const std::set<std::string> kNewTree = {"lumaro", "VERSION=1.16.35", "share", "share/notes.txt"};

class InstallTest : public ::testing::Test {
 protected:
  // Installs an archive signed by the test's key for `version`; a privileged
  // step run by the test is handed the same key.
  void install(const fw::updater::Options& with, const std::string& archive,
               const std::string& version = "1.16.35") const {
    // The release carries only a version and a signature whose trusted comment names that same
    // version. The exported variable hands this test's key to the privileged step, which runs as
    // this test binary and reads it in main.
    fw::updater::Release release{version, "", "", "", key.sign(archive, kSignedFor + version)};
    ::setenv(kElevatedKeyVariable, key.pubkey().c_str(), 1);
    Updater(settings("https://updates.lumaro.app/latest.json", key), with).install(archive, release);
  }

  static inline const std::string kSignedFor = "timestamp:1700000000\tfile:lumaro-linux-x86_64.tar.gz\tversion:";

  SigningKey key{root() / "keys" / ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  InstallFolder installed;
  std::string archive = tar_gz(application("1.16.35"));
};

TEST_F(InstallTest, TheNewFolderTakesThePlaceOfTheInstalledOneWithNothingLeftBeside) {
  // Exchanged where the file system can; else moved aside and in.
  auto moved = options(installed.path());
  // EINVAL from exchange forces the fallback of moving the installed folder aside and then the new
  // one in.
  moved.moves.exchange = [](const fs::path&, const fs::path&) { return EINVAL; };
  // Each route uses a fresh InstallFolder so the two installs never see each other's result.
  for (auto with : {options(installed.path()), moved}) {
    InstallFolder again;
    with.install_folder = again.path();
    install(with, archive);
    EXPECT_EQ(again.tree(), kNewTree);
    // Only the installed folder remains in its parent: nothing staged or moved aside is left
    // behind.
    EXPECT_EQ(again.parent_entries(), std::set<std::string>{"lumaro"});
    // Running the new program confirms it landed in place and executable.
    auto started = run_program({(again.path() / "lumaro").string()});
    EXPECT_EQ(started.output, "Lumaro 1.16.35\n");
  }
}

TEST_F(InstallTest, ASwapThatFailsHalfWayLeavesTheInstalledVersion) {
  struct Case {
    const char* name;
    std::vector<int> results;  // of the exchange, then of each rename in turn
    std::string error;         // with {installed} and {aside} for the paths
    bool left_aside = false;
  };
  const Case cases[] = {
      {"exchange refused",
       {EACCES},
       "The installed application at {installed} could not be replaced: Permission denied."},
      {"cannot move aside",
       {EINVAL, EBUSY},
       "The installed application at {installed} could not be moved aside: Device or resource busy."},
      {"cannot move in",
       {EXDEV, 0, EIO},
       "The new version could not be moved to {installed}: Input/output error. The installed application was left as "
       "it was."},
      {"cannot move in nor back",
       {ENOSYS, 0, EIO, EROFS},
       "The new version could not be moved to {installed} (Input/output error), and the previous version could not "
       "be put back (Read-only file system): it was left at {aside}.",
       true},
  };
  // Tracing 'cannot move in': the exchange fails with EXDEV, the installed folder is moved aside
  // for real (0), and moving the new one in fails with EIO. The put-back rename then finds the
  // queue empty and runs for real, so the old tree is restored.
  for (const auto& c : cases) {
    InstallFolder folder;
    auto with = options(folder.path());
    // A shared_ptr lets the exchange and rename hooks below, which each hold a copy of next, pop
    // from one queue.
    auto results = std::make_shared<std::vector<int>>(c.results);
    // Each move takes the next queued result. A nonzero one is returned as the errno without
    // touching the disk, while 0 or an empty queue does the real move.
    auto next = [results, real = fw::updater::system_moves()](const fs::path& a, const fs::path& b, bool exchange) {
      int result = results->empty() ? 0 : results->front();
      if (!results->empty()) results->erase(results->begin());
      if (result != 0) return result;
      return exchange ? real.exchange(a, b) : real.rename(a, b);
    };
    with.moves.exchange = [next](const fs::path& a, const fs::path& b) { return next(a, b, true); };
    with.moves.rename = [next](const fs::path& a, const fs::path& b) { return next(a, b, false); };

    std::string error = error_of([&] { install(with, archive); });
    std::string expected = c.error;
    // 11 and 7 are the lengths of {installed} and {aside}.
    expected.replace(expected.find("{installed}"), 11, folder.path().string());
    if (c.left_aside) {
      // The previous version waits in the update's folder next to the installed one.
      std::set<std::string> beside = folder.parent_entries();
      ASSERT_EQ(beside.size(), 1u) << c.name;
      // The update's folder is the only entry beside the installed one, and the old version waits
      // in its previous subfolder.
      fs::path aside = folder.parent() / *beside.begin() / "previous";
      expected.replace(expected.find("{aside}"), 7, aside.string());
      EXPECT_EQ(error, expected) << c.name;
      // The installed path itself is gone, since the old version was moved aside and nothing was
      // moved in.
      EXPECT_FALSE(fs::exists(folder.path())) << c.name;
      EXPECT_EQ(read_file(aside / "VERSION"), "1.16.34") << c.name;
      EXPECT_EQ(read_file(aside / "data" / "old.txt"), "only in 1.16.34") << c.name;
    } else {
      EXPECT_EQ(error, expected) << c.name;
      EXPECT_EQ(folder.tree(), kOldTree) << c.name;
      EXPECT_EQ(folder.parent_entries(), std::set<std::string>{"lumaro"}) << c.name;
    }
  }
}

TEST_F(InstallTest, AnArchiveThatWouldWriteElsewhereIsRefusedWithNothingWritten) {
  const fs::path outside = root() / "escaped";
  // Builds a valid application and appends the case's entries, so each case is refused for its
  // extra entries alone.
  auto app = [](std::vector<Entry> extra) {
    std::vector<Entry> entries = application("1.16.35");
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
  };
  const std::string escape = "The update archive holds an entry that would land outside the application folder: ";
  const std::string through = "The update archive writes through a link: ";
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string error;
  };
  // In 'links that escape only together', share/up resolves to the application folder, so out,
  // through share/up/.., reaches the archive's root; only out is reported.
  const Case cases[] = {
      {"absolute name", app({{Entry::File, outside.string(), "x"}}), escape + outside.string()},
      {"parent folder", app({{Entry::File, "../escaped", "x"}}), escape + "../escaped"},
      {"parent folder inside the name", app({{Entry::File, "lumaro-1.16.35/share/../../../escaped", "x"}}),
       escape + "lumaro-1.16.35/share/../../../escaped"},
      {"link to an absolute place", app({{Entry::Symlink, "lumaro-1.16.35/etc", "/etc"}}),
       escape + "lumaro-1.16.35/etc"},
      {"link upwards", app({{Entry::Symlink, "lumaro-1.16.35/up", "../../escaped"}}), escape + "lumaro-1.16.35/up"},
      {"link into the archive's root", app({{Entry::Symlink, "lumaro-1.16.35/root", ".."}}),
       escape + "lumaro-1.16.35/root"},
      {"links that escape only together",
       app({{Entry::Symlink, "lumaro-1.16.35/share/up", ".."}, {Entry::Symlink, "lumaro-1.16.35/out", "share/up/.."}}),
       escape + "lumaro-1.16.35/out"},
      {"hard link upwards", app({{Entry::Hardlink, "lumaro-1.16.35/passwd", "../../../etc/passwd"}}),
       escape + "lumaro-1.16.35/passwd"},
      {"hard link to an absolute place", app({{Entry::Hardlink, "lumaro-1.16.35/passwd", "/etc/passwd"}}),
       escape + "lumaro-1.16.35/passwd"},
      {"write through a link",
       app({{Entry::Symlink, "lumaro-1.16.35/docs", "share"}, {Entry::File, "lumaro-1.16.35/docs/x", "x"}}),
       through + "lumaro-1.16.35/docs/x"},
      {"replace a link",
       app({{Entry::Symlink, "lumaro-1.16.35/docs", "share"}, {Entry::File, "lumaro-1.16.35/docs", "x"}}),
       through + "lumaro-1.16.35/docs"},
      {"named pipe", app({{Entry::Fifo, "lumaro-1.16.35/pipe", ""}}),
       "The update archive holds an entry that is neither a file, a folder nor a link: lumaro-1.16.35/pipe"},
      {"two folders", app({{Entry::File, "other/x", "x"}}),
       "The update archive must hold exactly one folder, the application folder, and nothing beside it."},
      {"a file beside the folder", app({{Entry::File, "README", "x"}}),
       "The update archive must hold exactly one folder, the application folder, and nothing beside it."},
      {"no program",
       {{Entry::File, "lumaro-1.16.35/VERSION", "1.16.35"}},
       "The update's application folder has no program named lumaro."},
      {"program not executable",
       {{Entry::File, "lumaro-1.16.35/lumaro", "#!/bin/sh\n", 0644}},
       "The update's application folder has no program named lumaro."},
  };
  for (const auto& c : cases) {
    std::string error = error_of([&] { install(options(installed.path()), tar_gz(c.entries)); });
    EXPECT_EQ(error, c.error) << c.name;
    // symlink_status also catches a dangling link left at outside, not only a file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << c.name;
    // The unchanged files and the single entry beside them show the refusal came before the swap
    // and left nothing staged.
    EXPECT_EQ(installed.tree(), kOldTree) << c.name;
    EXPECT_EQ(installed.parent_entries(), std::set<std::string>{"lumaro"}) << c.name;
  }
  // Bytes that are not a gzip tar fail at reading; only the prefix is fixed, since the message
  // goes on past it.
  std::string error = error_of([&] { install(options(installed.path()), "not an archive"); });
  EXPECT_EQ(error.rfind("The update archive could not be read: ", 0), 0u) << error;
  EXPECT_EQ(installed.tree(), kOldTree);
}

TEST_F(InstallTest, WithoutWriteAccessTheSwapRunsThroughTheElevatorWithArgumentsOnly) {
  fs::path log = root() / "elevator.log";
  fs::path elevator = root() / "bin" / "elevate";
  // The elevator logs its arguments one per line and then runs them as given, so the command
  // reaches it as separate words rather than one shell string.
  write_file(elevator, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.string() + "'\nexec \"$@\"\n",
             fs::perms::owner_all);
  auto with = options(installed.path());
  // privileged sends the swap through the elevator, which runs the helper, here this test binary.
  with.privileged = true;
  with.elevator = elevator.string();
  install(with, archive);

  EXPECT_EQ(installed.tree(), kNewTree);
  EXPECT_EQ(installed.parent_entries(), std::set<std::string>{"lumaro"});
  // The helper got the unpacked folder from a private temporary folder, now gone.
  std::string arguments = read_file(log);
  // The logged command starts with the helper, the install switch and a staging folder under
  // TMPDIR, which main set to root()/tmp; the installed path comes last.
  std::string prefix = self().string() + "\n--install-update\n" + (root() / "tmp").string() + "/.lumaro-update-";
  EXPECT_EQ(arguments.substr(0, prefix.size()), prefix) << arguments;
  EXPECT_EQ(arguments.substr(arguments.size() - installed.path().string().size() - 1),
            installed.path().string() + "\n");
  // An empty tmp shows the private staging folder was removed after the helper finished.
  EXPECT_TRUE(fs::is_empty(root() / "tmp"));
}

// The privileged step trusts nothing the user's process left in its folder:
// an archive changed after that process checked it, a signature for another
// version, or no key at all, and the installed version stays.
TEST_F(InstallTest, ThePrivilegedStepVerifiesTheArchiveItself) {
  struct Case {
    std::string name;
    std::string before_exec;  // shell run by the elevator before the privileged step
    std::string key;
    std::string error;
  };
  // Each script edits the helper's arguments before the exec. $3 is the staged archive, and set --
  // rewrites only $5, the version.
  const Case cases[] = {
      {"archive changed", "printf 'x' >> \"$3\"", key.pubkey(), "The downloaded update does not match its signature."},
      {"archive replaced by a link", "rm \"$3\" && ln -s /etc/hostname \"$3\"", key.pubkey(),
       "The update archive to install is not a file."},
      {"another version named", "set -- \"$1\" \"$2\" \"$3\" \"$4\" 1.16.36 \"$6\"", key.pubkey(),
       "The update signature was made for version 1.16.35, but the update feed announces version 1.16.36. The update "
       "feed may have been tampered with; the update was not installed."},
      {"no key in this build", "", "", "This build of the application cannot install updates."},
  };
  for (const auto& c : cases) {
    fs::path elevator = root() / "bin" / "elevate-and-tamper";
    // The key set on the exec line overrides the one install() exported, so an empty key reaches
    // the privileged step as no key at all.
    write_file(elevator, "#!/bin/sh\n" + c.before_exec + "\nLUMARO_TEST_ELEVATED_PUBKEY='" + c.key + "' exec \"$@\"\n",
               fs::perms::owner_all);
    auto with = options(installed.path());
    with.privileged = true;
    with.elevator = elevator.string();
    std::string error = error_of([&] { install(with, archive); });
    // In every case the privileged step refuses before swapping, so the old tree stays and the
    // staging folder is cleared.
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(installed.tree(), kOldTree) << c.name;
    EXPECT_EQ(installed.parent_entries(), std::set<std::string>{"lumaro"}) << c.name;
    EXPECT_TRUE(fs::is_empty(root() / "tmp")) << c.name;
  }
}

TEST_F(InstallTest, ARefusedOrMissingElevatorLeavesTheInstalledVersion) {
  fs::path refusing = root() / "bin" / "refuse";
  // This script's exit status 126 and its dismissal message lead to the 'not granted' text.
  write_file(refusing, "#!/bin/sh\necho 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
             fs::perms::owner_all);
  fs::path failing = root() / "bin" / "fail";
  // A plain failure reports the helper's last stderr line, so 'first line' is dropped.
  write_file(failing, "#!/bin/sh\necho 'first line' >&2\necho 'The helper says no.' >&2\nexit 1\n",
             fs::perms::owner_all);
  struct Case {
    std::string elevator;
    std::string error;
  };
  // A missing elevator cannot be started, and the message carries its path with the system error.
  const Case cases[] = {
      {refusing.string(), "Administrator rights to replace " + installed.path().string() + " were not granted."},
      {failing.string(), "The helper says no."},
      {(root() / "bin" / "missing").string(), "Administrator rights are needed to replace " +
                                                  installed.path().string() + ", but they could not be asked for (" +
                                                  (root() / "bin" / "missing").string() +
                                                  ": No such file or directory)."},
  };
  for (const auto& c : cases) {
    auto with = options(installed.path());
    with.privileged = true;
    with.elevator = c.elevator;
    EXPECT_EQ(error_of([&] { install(with, archive); }), c.error);
    EXPECT_EQ(installed.tree(), kOldTree);
    EXPECT_TRUE(fs::is_empty(root() / "tmp"));
  }
}

TEST_F(InstallTest, RestartRunsTheInstalledProgramWithTheSameArguments) {
  // The installed program is replaced by a script that writes its own path and arguments to a file
  // named started beside it.
  write_file(installed.path() / "lumaro", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/started\"\n",
             fs::perms::owner_all);
  auto with = options(installed.path());
  with.restart = fw::updater::exec_program;
  Updater updater(settings("https://updates.lumaro.app/latest.json", key), with);
  // Restart is tried in a child because exec_program replaces the calling process on success. The
  // child's exit codes 99 and 98 mean restart returned, with or without an error.
  pid_t child = ::fork();
  if (child == 0) {
    auto error = updater.restart();
    ::_exit(error ? 99 : 98);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Status 0 can only come from the script, which shows the exec happened.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(installed.path() / "started"), (installed.path() / "lumaro").string() + "\n--flag\ntwo words\n");

  fs::remove(installed.path() / "lumaro");
  // With the program gone the exec fails, so restart returns in this process with the error text
  // and the test carries on.
  auto error = updater.restart();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "The new version was installed but could not be started (No such file or directory). Open the "
            "application again to use it.");
}

}  // namespace
