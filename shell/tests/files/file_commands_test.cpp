// The file commands through the real desktop services, in a private home:
// XDG user directories, cache, applications and default handlers all live in
// a temporary folder, and there is no session bus, so nothing of the user's
// is read or touched.
#include "files/file_commands.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/capture.h"
#include "files/downloads.h"
#include "framework/app.h"
#include "platform/file_services.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Set once by prepare_home before any test runs; every path the tests check is built under it, and
// main removes the whole tree at the end.
fs::path g_root;  // the private home of this test program

// post_main runs each task at once on the calling thread, so work that a command hands back to the
// main thread finishes before that call returns, and delivered events are dropped.
class ImmediateRuntime : public fw::Runtime {
 public:
  void post_main(std::function<void()> task) override { task(); }
  void deliver(const std::string&, std::string) override {}
};

// Parent folders are made first, and an existing file is truncated. With executable set, the
// permissions become owner read, write and execute only, which the shell scripts below need to
// run.
void write_text(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// A missing or unreadable file gives an empty string, so checks on a log that was never written
// fail by comparison rather than by throwing.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls every 20 ms until the limit, so the default of 10 s allows about 500 tries. One last check
// after the deadline counts a condition that became true during the final sleep.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (check()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return check();
}

// Lists names only, one level deep. A folder that does not exist gives an empty set, so tests can
// compare against an empty or expected set without creating it first.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Every regular file and link under the private home, as relative paths.
std::set<std::string> tree() {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(g_root)) {
    // is_directory follows links, so the data/mime link to a system folder is left out. The
    // iterator does not follow directory links, so nothing under it is listed either. A link to a
    // missing file is still listed.
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), g_root).string());
  }
  return names;
}

// Each test gets a new App with the desktop file services registered, so no state carries over
// from the previous test except the files on disk.
class FileCommands : public ::testing::Test {
 protected:
  // Registered in the constructor so the services are in the app's state before any command body
  // looks for them.
  FileCommands() { app.state().manage(lumaro::platform::desktop_file_services()); }

  // Downloads, the app's cache and the log folder are emptied before each test. Files directly
  // under the home, such as outside.txt, are not. Helpers started by the previous test may still
  // append to the new log.
  void SetUp() override {
    fs::remove_all(downloads());
    fs::create_directories(downloads());
    fs::remove_all(g_root / "cache");
    fs::remove_all(g_root / "log");
    fs::create_directories(g_root / "log");
  }

  static fs::path downloads() { return g_root / "Downloads"; }
  // The cache folder comes from XDG_CACHE_HOME, set by prepare_home to home/cache, followed by the
  // app identifier given to App below.
  fs::path previews() const { return g_root / "cache" / "app.lumaro.desktop" / "previews"; }
  fs::path screenshots() const { return g_root / "cache" / "app.lumaro.desktop" / "screenshots"; }

  // Runs each registered command whose name matches, directly and without any transport. A thrown
  // CommandError becomes a rejection. If no spec matches, or the body never answers, the wait ends
  // after 30 s with a "no answer" failure.
  fw::Outcome call(const std::string& command, std::optional<fw::RawRequest> raw) {
    auto done = std::make_shared<std::promise<fw::Outcome>>();
    auto answer = done->get_future();
    fw::Invocation invocation;
    invocation.command = command;
    if (raw) {
      invocation.raw = *raw;
      invocation.has_raw = true;
    }
    // The promise is held through a shared pointer copied into the responder, so a late answer
    // after the 30 s wait has ended still has a live promise to fill.
    invocation.responder = fw::Responder([done](fw::Outcome outcome) { done->set_value(std::move(outcome)); });
    for (const auto& spec : lumaro::file_commands()) {
      if (spec.name != command) continue;
      // The arguments stay empty; these commands read their input only from the raw request's body
      // and headers.
      fw::CommandContext ctx{app, invocation, fw::Arguments(invocation.command, invocation.args)};
      try {
        spec.body(ctx);
      } catch (const fw::CommandError& error) {
        invocation.responder.reject(error.what());
      }
    }
    if (answer.wait_for(30s) != std::future_status::ready) return fw::Outcome::failure("no answer");
    return answer.get();
  }

  // The file name goes, still percent-encoded, in the x-filename header, and the content becomes
  // the raw body bytes.
  fw::Outcome send(const std::string& command, const std::string& header, const std::string& content) {
    fw::RawRequest raw;
    raw.body.assign(content.begin(), content.end());
    raw.headers["x-filename"] = header;
    return call(command, raw);
  }

  // Members are built in declaration order, so runtime exists before app is constructed with it.
  ImmediateRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
};

// Each header is percent-decoded with "+" read as a space. Path separators of either kind become
// "_", control and NUL characters are dropped, blank or dot-only names become "file", and a taken
// name gets a number. Example: "../../etc/passwd" gives ".._.._etc_passwd", already saved by the
// first case, so " (1)" goes before its last "." to make ".._. (1)._etc_passwd".
TEST_F(FileCommands, SaveKeepsHostileNamesInsideDownloads) {
  struct Case {
    const char* header;
    const char* saved;
  };
  const Case cases[] = {
      {"..%2F..%2Fetc%2Fpasswd", ".._.._etc_passwd"},
      {"../../etc/passwd", ".._. (1)._etc_passwd"},  // the number goes before the last "."
      {"%2Ftmp%2Fabsolute.txt", "_tmp_absolute.txt"},
      {"..%5C..%5Cwin.ini", ".._.._win.ini"},
      {"%20%20..%20%20", "file"},
      {"..", "file (1)"},
      {"a%20b%2Bc.txt", "a b+c.txt"},
      {"a+b.txt", "a b.txt"},
      {"a%0Ab.txt", "ab.txt"},
      {"x%00y", "xy"},
      {"Downloads", "Downloads"},
      {"link.txt", "link (1).txt"},
  };
  // A link planted in Downloads that points outside must not be written through.
  fs::create_symlink(g_root / "outside.txt", downloads() / "link.txt");
  // Snapshot of everything under the home before any save, so files made by earlier tests or by
  // prepare_home are not reported below.
  const auto before = tree();
  std::set<std::string> expected = {"link.txt"};
  for (const auto& c : cases) {
    auto outcome = send("save_download", c.header, std::string("content of ") + c.header);
    ASSERT_TRUE(outcome.ok) << c.header << ": " << outcome.error;
    // The command's value is the full path of the file it wrote, which must be the sanitised name
    // inside Downloads.
    EXPECT_EQ(outcome.value, (downloads() / c.saved).string()) << c.header;
    EXPECT_EQ(read_text(downloads() / c.saved), std::string("content of ") + c.header);
    expected.insert(c.saved);
  }
  EXPECT_EQ(entries(downloads()), expected);
  // The planted link's target never comes into being, so the save of "link.txt" made a new file
  // and did not write through the link.
  EXPECT_FALSE(fs::exists(g_root / "outside.txt"));
  // Outside Downloads only the file manager's log appeared.
  for (const auto& path : tree()) {
    // Any path that is new and lies outside Downloads and log fails the test.
    if (before.contains(path) || path.starts_with("Downloads/") || path.starts_with("log/")) continue;
    ADD_FAILURE() << "written outside Downloads: " << path;
  }
}

// The first save keeps the plain name, and later saves take the next free number: report.pdf, then
// "report (1).pdf", then "report (2).pdf". The first file keeps its own content.
TEST_F(FileCommands, SavingOneNameThreeTimesNumbersTheCopiesAndShowsTheFolder) {
  std::vector<std::string> paths;
  for (const char* content : {"1", "2", "3"}) {
    auto outcome = send("save_download", "report.pdf", content);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    paths.push_back(outcome.value.get<std::string>());
  }
  EXPECT_EQ(paths.back(), (downloads() / "report (2).pdf").string());
  EXPECT_EQ(entries(downloads()), (std::set<std::string>{"report.pdf", "report (1).pdf", "report (2).pdf"}));
  EXPECT_EQ(read_text(downloads() / "report.pdf"), "1");
  // No file manager answers on D-Bus here, so the folder itself is opened
  // with the default handler for folders, once for each save (openers of
  // the previous test may still be arriving).
  const fs::path opened = g_root / "log" / "folder-opener";
  const std::string line = downloads().string() + "\n";
  // True only if the log is whole lines, each exactly the Downloads path, and there are at least
  // at_least of them. Three saves give three lines, so at moves forward by line.size() three
  // times. An empty or missing log gives zero lines, and a partial last line fails the compare.
  auto only_downloads = [&](std::size_t at_least) {
    std::string text = read_text(opened);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); at += line.size(), ++lines) {
      if (text.compare(at, line.size(), line) != 0) return false;
    }
    return lines >= at_least;
  };
  EXPECT_TRUE(eventually([&] { return only_downloads(3); })) << read_text(opened);
}

// A call with no raw request gives kNoContent. A body with no x-filename header, or a name with
// non-ASCII bytes, gives kNoName. No file is written in either case.
TEST_F(FileCommands, SaveAndPreviewRefuseCallsWithoutContentOrName) {
  for (const char* command : {"save_download", "preview_download"}) {
    EXPECT_EQ(call(command, std::nullopt).error, lumaro::files::kNoContent) << command;
    fw::RawRequest unnamed;
    unnamed.body = {1, 2, 3};
    EXPECT_EQ(call(command, unnamed).error, lumaro::files::kNoName) << command;
    EXPECT_EQ(send(command, "caf\xC3\xA9.txt", "x").error, lumaro::files::kNoName) << command;
  }
  EXPECT_TRUE(entries(downloads()).empty());
}

// A missing Downloads folder gives kNotSavedPrefix followed by the system's error text, and the
// command does not make the folder.
TEST_F(FileCommands, SaveReportsAMissingOrUnwritableDownloadsFolder) {
  fs::remove_all(downloads());
  EXPECT_EQ(send("save_download", "a.txt", "x").error,
            std::string(lumaro::files::kNotSavedPrefix) + "No such file or directory");
  EXPECT_FALSE(fs::exists(downloads())) << "the folder is never created";
  // Root ignores permission bits and could still write, so this half runs only for other users.
  if (::geteuid() != 0) {
    fs::create_directories(downloads());
    // Read and search only, no write bit, so creating a file inside must fail.
    fs::permissions(downloads(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(send("save_download", "a.txt", "x").error,
              std::string(lumaro::files::kNotSavedPrefix) + "Permission denied");
    // Write access is given back so the next SetUp can remove the folder.
    fs::permissions(downloads(), fs::perms::owner_all);
  }
}

// GLib reads the user directories once per process, so user directories
// without a Downloads entry are tried in a second run of this program.
TEST(NoDownloadsEntry, SaveFailsWithTheText) {
  // Skipped unless this process was started by SaveNeedsADownloadsEntry, whose environment makes
  // prepare_home write user directories without a Downloads entry.
  if (std::getenv("LUMARO_TEST_NO_DOWNLOADS") == nullptr) GTEST_SKIP() << "run by SaveNeedsADownloadsEntry";
  ImmediateRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
  app.state().manage(lumaro::platform::desktop_file_services());
  fw::Invocation invocation;
  invocation.command = "save_download";
  // A raw request with a name but an empty body. The answer is expected to come from the missing
  // Downloads entry, not from the content checks.
  invocation.has_raw = true;
  invocation.raw.headers["x-filename"] = "a.txt";
  std::string error;
  invocation.responder = fw::Responder([&error](fw::Outcome outcome) { error = outcome.error; });
  fw::CommandContext ctx{app, invocation, fw::Arguments(invocation.command, invocation.args)};
  try {
    // The first command in the list is called as save_download, so this test depends on that
    // order. The error is caught whether it is thrown or sent through the responder.
    lumaro::file_commands().front().body(ctx);
  } catch (const fw::CommandError& e) {
    error = e.what();
  }
  // Neither the usual Downloads folder nor the home itself gets the file as a fallback.
  EXPECT_EQ(error, lumaro::files::kNoDownloads);
  EXPECT_FALSE(fs::exists(g_root / "Downloads"));
  EXPECT_FALSE(fs::exists(g_root / "a.txt"));
}

TEST(NoDownloadsEntry, SaveNeedsADownloadsEntry) {
  if (std::getenv("LUMARO_TEST_NO_DOWNLOADS") != nullptr) GTEST_SKIP();
  // Starts this same executable again through /proc/self's pid, with the variable set and only the
  // child test selected, and with its output discarded. The child makes and removes its own
  // temporary home. std::system returns 0 only when the child exits 0, which requires every
  // selected test to pass.
  const std::string command = "LUMARO_TEST_NO_DOWNLOADS=1 /proc/" + std::to_string(::getpid()) +
                              "/exe --gtest_filter=NoDownloadsEntry.SaveFailsWithTheText > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A file manager on a private session bus answers ShowItems with the saved
// file's address, and then the folder is not opened as well. The first run of
// this program has no bus, so this one runs in a second run.
TEST(FileManager, ShowsTheSavedFile) {
  // Skipped unless started by RevealUsesTheFileManager, so the private bus exists only in that
  // child process.
  if (std::getenv("LUMARO_TEST_FILE_MANAGER") == nullptr) GTEST_SKIP() << "run by RevealUsesTheFileManager";
  const fs::path config = g_root / "bus.conf";
  // A session bus configuration that listens on a socket under /tmp and lets every connection
  // send, eavesdrop and own any name.
  write_text(config,
             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
             "<policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/><allow "
             "own=\"*\"/></policy></busconfig>\n");
  const std::string config_argument = "--config-file=" + config.string();
  // --print-address=1 writes the bus address to standard output, which the call below connects to
  // the pipe read into address.
  const gchar* argv[] = {"dbus-daemon", config_argument.c_str(), "--nofork",
                         "--nopidfile", "--print-address=1",     nullptr};
  GPid daemon = 0;
  gint out = -1;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                       nullptr, &daemon, nullptr, &out, nullptr, nullptr));
  // The daemon ends with this test, passed or failed.
  struct StopOnExit {
    GPid pid;
    ~StopOnExit() { ::kill(pid, SIGTERM); }
  } stop_daemon{daemon};
  std::string address;
  char c = 0;
  while (::read(out, &c, 1) == 1 && c != '\n') address += c;
  ::close(out);
  ASSERT_FALSE(address.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // A second connection that plays the file manager. It authenticates as a client and registers
  // with the bus so it can own a name.
  GDBusConnection* service = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
      "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
      "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup_id' direction='in'/>"
      "</method></interface></node>",
      nullptr);
  // Static, because the callback is a capture-free lambda turned into a plain function pointer and
  // cannot hold a reference to a local.
  static std::vector<std::string> shown;
  GDBusInterfaceVTable table{};
  table.method_call = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer) {
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    // With "as", uris is a new iterator that must be freed; "&s" borrows the startup string
    // without a copy.
    g_variant_get(parameters, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) shown.emplace_back(uri);
    g_variant_iter_free(uris);
    // A null value sends an empty reply, so the caller's ShowItems call completes without error.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  };
  // A registration id of 0 means registration failed.
  ASSERT_NE(g_dbus_connection_register_object(service, "/org/freedesktop/FileManager1", node->interfaces[0], &table,
                                              nullptr, nullptr, nullptr),
            0u);
  // Takes the well-known name so calls addressed to it reach this connection.
  GVariant* owned = g_dbus_connection_call_sync(
      service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);

  fs::create_directories(g_root / "Downloads");
  ImmediateRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
  app.state().manage(lumaro::platform::desktop_file_services());
  fw::Invocation invocation;
  invocation.command = "save_download";
  invocation.has_raw = true;
  invocation.raw.headers["x-filename"] = "shown%20here.txt";
  fw::Outcome outcome = fw::Outcome::failure("no answer");
  invocation.responder = fw::Responder([&outcome](fw::Outcome o) { outcome = std::move(o); });
  fw::CommandContext ctx{app, invocation, fw::Arguments(invocation.command, invocation.args)};
  lumaro::file_commands().front().body(ctx);
  ASSERT_TRUE(outcome.ok) << outcome.error;

  // The answer and the reveal's own reply arrive on the default main context.
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (shown.empty() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  // Pumps 300 ms more so that a second ShowItems call, or a fallback opening of the folder, has
  // time to show up and fail the checks below.
  for (auto settle = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < settle;) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(5ms);
  }
  // The expected address is the decoded name "shown here.txt" as a file URI.
  gchar* uri = g_filename_to_uri((g_root / "Downloads" / "shown here.txt").c_str(), nullptr, nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{uri});
  g_free(uri);
  // The child's prepare_home installed the folder opener, so a fallback opening of the folder
  // would have left this log.
  EXPECT_FALSE(fs::exists(g_root / "log" / "folder-opener"));

  g_dbus_node_info_unref(node);
  g_object_unref(service);
}

TEST(FileManager, RevealUsesTheFileManager) {
  if (std::getenv("LUMARO_TEST_FILE_MANAGER") != nullptr) GTEST_SKIP();
  // Same child-run pattern as SaveNeedsADownloadsEntry, here for the private bus test.
  const std::string command = "LUMARO_TEST_FILE_MANAGER=1 /proc/" + std::to_string(::getpid()) +
                              "/exe --gtest_filter=FileManager.ShowsTheSavedFile > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Whether a process has ended, reaped or not.
bool ended(const std::string& pid) {
  // If the stat file cannot be read, the process is gone or was already reaped, which counts as
  // ended.
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state follows the last ")", because the command name inside the parentheses may itself
  // contain ")". For "123 (sh) Z 1", end is 7 and line[9] is 'Z', a zombie that has exited but not
  // been reaped.
  std::size_t end = line.rfind(')');
  return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'Z';
}

TEST_F(FileCommands, APreviewCopyOutlivesAViewerThatHandsItOn) {
  // The viewer gives the file to a copy of itself that already runs and ends
  // at once, as single-instance viewers do; that copy opens it afterwards.
  auto outcome = send("preview_download", "Notes.TXT", "preview me");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // A preview answers with a null value, not a path.
  EXPECT_TRUE(outcome.value.is_null());
  const fs::path launcher = g_root / "log" / "launcher";
  // Waits until the viewer has written its pid and that process has ended. The checks after it
  // then show that the copy survives the viewer's exit.
  ASSERT_TRUE(eventually([&] { return fs::exists(launcher) && ended(read_text(launcher)); }));
  // The viewer got the copy in the previews cache, not a file in Downloads.
  EXPECT_EQ(read_text(g_root / "log" / "viewer"), (previews() / "Notes.TXT").string() + "\n");
  EXPECT_EQ(read_text(previews() / "Notes.TXT"), "preview me");

  // A second preview of the same name gets a number; both copies stay.
  auto second = send("preview_download", "Notes.TXT", "again");
  ASSERT_TRUE(second.ok) << second.error;
  // The second copy is numbered before the extension, "Notes (1).TXT", and the first copy is kept.
  EXPECT_EQ(entries(previews()), (std::set<std::string>{"Notes.TXT", "Notes (1).TXT"}));
  EXPECT_TRUE(entries(downloads()).empty());
}

// Copies go once they are a day old, whatever became of their viewers: when
// the app starts and whenever a new preview is made.
TEST_F(FileCommands, PreviewCopiesADayOldAreClearedAtStartAndOnEachPreview) {
  // The file clock, so the times given to last_write_time below are in the same clock that the
  // files report.
  const auto now = fs::file_time_type::clock::now();
  const fs::path outside = g_root / "outside.txt";
  struct Trigger {
    const char* name;
    std::function<void()> run;
    std::set<std::string> kept;
  };
  // The same set of stale and fresh entries is built for each trigger. The start-up clear keeps
  // recent.txt and folder. A new preview keeps those as well as its own new.txt.
  const Trigger triggers[] = {
      {"start-up", [&] { lumaro::clear_stale_previews(app); }, {"recent.txt", "folder"}},
      {"a new preview",
       [&] { ASSERT_TRUE(send("preview_download", "new.txt", "new").ok); },
       {"recent.txt", "folder", "new.txt"}},
  };
  for (const auto& trigger : triggers) {
    fs::remove_all(previews());
    write_text(outside, "not a preview");
    write_text(previews() / "old.txt", "two days");
    fs::last_write_time(previews() / "old.txt", now - 48h);
    write_text(previews() / "day-old.pdf", "a day and a minute");
    // 24 hours and one minute old, just past the one-day limit, while recent.txt at 23 hours is
    // just inside it.
    fs::last_write_time(previews() / "day-old.pdf", now - 24h - 1min);
    write_text(previews() / "recent.txt", "almost a day");
    fs::last_write_time(previews() / "recent.txt", now - 23h);
    fs::create_directories(previews() / "folder");
    // A link to a file outside the cache. Its removal must delete the link, and outside.txt's
    // content is checked afterwards.
    fs::create_symlink(outside, previews() / "old-link");
    // Three days ago, 3 × 86400 s. utimensat with AT_SYMLINK_NOFOLLOW sets the link's own times,
    // whereas last_write_time would change the target's times through the link.
    const timespec old_times[2] = {{::time(nullptr) - 3 * 86400, 0}, {::time(nullptr) - 3 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (previews() / "old-link").c_str(), old_times, AT_SYMLINK_NOFOLLOW), 0);

    trigger.run();
    EXPECT_EQ(entries(previews()), trigger.kept) << trigger.name;
    EXPECT_EQ(read_text(outside), "not a preview") << trigger.name;
  }
  // Without a cache folder of the app's there is nothing to clear.
  fs::remove_all(g_root / "cache");
  // With the whole cache gone, clearing does not recreate the previews folder.
  lumaro::clear_stale_previews(app);
  EXPECT_FALSE(fs::exists(previews()));
}

TEST_F(FileCommands, PreviewRefusesTypesOutsideTheListAndTypesWithoutAViewer) {
  // "setup.exe" has a type outside the list, "README" has no extension and ".txt" is only an
  // extension. All three are refused before any copy is made.
  for (const char* name : {"setup.exe", "README", ".txt"}) {
    EXPECT_EQ(send("preview_download", name, "x").error, lumaro::files::kNotPreviewable) << name;
  }
  EXPECT_TRUE(entries(previews()).empty());
  // No application opens WAV files in this private set-up: the copy stays.
  auto outcome = send("preview_download", "sound.wav", "RIFF");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "No application is set to open this type of file.");
  EXPECT_EQ(entries(previews()), std::set<std::string>{"sound.wav"});
}

// The capture program in the private PATH does what the mode file says.
class Capture : public FileCommands {
 protected:
  // Writes the mode that the fake gnome-screenshot script in the private bin folder reads on each
  // run.
  void program(const std::string& mode) { write_text(g_root / "log" / "capture-mode", mode); }
};

TEST_F(Capture, ReturnsThePictureAndLeavesNoFile) {
  program("write");
  auto outcome = call("capture_screenshot", std::nullopt);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.value.is_array());
  // The script copies this file to its third argument, the path after "--area --file", so the
  // returned bytes must equal it byte for byte.
  const std::string png = read_text(g_root / "picture.png");
  EXPECT_EQ(outcome.value.get<std::vector<std::uint8_t>>(), std::vector<std::uint8_t>(png.begin(), png.end()));
  // The program was asked for an interactive area into the screenshots folder.
  const std::string arguments = read_text(g_root / "log" / "capture-arguments");
  // rfind with position 0 matches only at the start, so this checks that the arguments begin with
  // the area option and a capture- path in the screenshots folder.
  EXPECT_EQ(arguments.rfind("--area --file " + screenshots().string() + "/capture-", 0), 0u) << arguments;
  EXPECT_TRUE(fs::is_directory(screenshots()));
  // The folder exists but is empty, so the captured file was removed after it was read.
  EXPECT_TRUE(entries(screenshots()).empty());
}

TEST_F(Capture, CancellationAndFailureAreToldApart) {
  // An exit status of 0 with no file is read as a cancelled capture and gives a null value, not an
  // error.
  program("quiet");  // ended successfully without a picture
  auto nothing = call("capture_screenshot", std::nullopt);
  ASSERT_TRUE(nothing.ok) << nothing.error;
  EXPECT_TRUE(nothing.value.is_null());

  program("fail");  // ended with a failure status without a picture
  // An exit status of 1 with no file gives kCaptureRefused.
  EXPECT_EQ(call("capture_screenshot", std::nullopt).error, lumaro::files::kCaptureRefused);
  EXPECT_TRUE(entries(screenshots()).empty());
}

TEST_F(Capture, WithoutAnyCaptureProgramTheTextSaysWhatToInstall) {
  // prepare_home always sets PATH, so getenv does not return null here.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", (g_root / "empty-bin").c_str(), 1);
  auto outcome = call("capture_screenshot", std::nullopt);
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(outcome.error,
            "No screen capture program was found. Install gnome-screenshot, spectacle, xfce4-screenshooter, scrot or "
            "maim.");
}

// The private home: user directories, default handlers and a capture program.
void prepare_home() {
  // mkdtemp replaces the Xs in place and creates the folder with owner-only access. Without it
  // nothing can run, so failure aborts.
  char pattern[] = "/tmp/lumaro-file-commands-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  g_root = pattern;
  const fs::path config = g_root / "config", data = g_root / "data", bin = g_root / "bin";
  ::setenv("HOME", g_root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_root / "cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  // Only the system's MIME database is seen (for the type of a name); none of
  // its applications are.
  ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
  fs::create_directories(data);
  fs::create_directory_symlink("/usr/share/mime", data / "mime");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (g_root / "no-bus").string()).c_str(), 1);
  ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  if (std::getenv("LUMARO_TEST_NO_DOWNLOADS") != nullptr) {
    // User directories with no Downloads entry, for NoDownloadsEntry's child run. No helpers are
    // installed in that run.
    write_text(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    return;
  }
  write_text(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  const std::string log = (g_root / "log").string();

  // It ends at once, as a viewer that passes the file to a copy of itself
  // that already runs.
  write_text(bin / "test-viewer", "#!/bin/sh\necho \"$1\" >> " + log + "/viewer\nprintf $$ > " + log + "/launcher\n",
             true);
  // Appends each argument it gets to the folder-opener log, one per line.
  write_text(bin / "test-folder-opener", "#!/bin/sh\necho \"$1\" >> " + log + "/folder-opener\n", true);
  // Records its arguments, then acts on the mode file. "write" copies the picture to its third
  // argument, "fail" exits 1, and any other mode exits 0 without a file.
  write_text(bin / "gnome-screenshot",
             "#!/bin/sh\necho \"$*\" > " + log + "/capture-arguments\nmode=$(cat " + log +
                 "/capture-mode)\n"
                 "case \"$mode\" in\n"
                 "  write) cp " +
                 (g_root / "picture.png").string() +
                 " \"$3\" ;;\n"
                 "  fail) exit 1 ;;\n"
                 "esac\nexit 0\n",
             true);
  // The eight header bytes followed by every byte value from 0 to 255 once, 264 bytes in all, so
  // zero and high bytes must survive the trip.
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 256; ++i) png += static_cast<char>(i);
  write_text(g_root / "picture.png", png);

  const fs::path applications = data / "applications";
  // The %f field passes a local path. NoDisplay keeps the entry out of menus but still lets it
  // handle its type.
  write_text(applications / "lumaro-test-viewer.desktop",
             "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" + (bin / "test-viewer").string() +
                 " %f\nMimeType=text/plain;\nNoDisplay=true\n");
  write_text(applications / "lumaro-test-folder-opener.desktop",
             "[Desktop Entry]\nType=Application\nName=Test folders\nExec=" + (bin / "test-folder-opener").string() +
                 " %u\nMimeType=inode/directory;\nNoDisplay=true\n");
  // Defaults only for plain text and folders. Every other type has no handler in this home.
  write_text(config / "mimeapps.list",
             "[Default Applications]\ntext/plain=lumaro-test-viewer.desktop\n"
             "inode/directory=lumaro-test-folder-opener.desktop\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before anything reads the environment, because GLib reads the user directories once per
  // process.
  prepare_home();
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code ignored;
  // Adds the owner's write access back in case a test left Downloads read-only, so the removal
  // below can go inside it. Errors are ignored here and in the removal.
  fs::permissions(g_root / "Downloads", fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(g_root, ignored);
  return status;
}
