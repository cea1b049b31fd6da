// The update check behind the menu item: its phases in the item's text, the
// dialogs, the single-flight flag and the restart, with a desktop that
// records what it is asked to show.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "app/menu.h"
#include "app/update_status.h"
#include "app/updates.h"
#include "framework/app.h"
#include "update_fixtures.h"

namespace {

using namespace update_testing;
using namespace std::chrono_literals;

// Main-thread tasks run at once on the posting thread.
class ImmediateRuntime : public fw::Runtime {
 public:
  // Because post_main calls the task inline, main-thread work posted by the flow is done before
  // post_main returns, on whatever thread posted it; delivered events are dropped.
  void post_main(std::function<void()> task) override { task(); }
  void deliver(const std::string&, std::string) override {}
};

// One dialog as recorded. Accept and decline are set only for questions, so equality compares both
// the kind of dialog and its wording.
struct Shown {
  std::string title;
  std::string text;
  fw::MessageLevel level;
  std::string accept, decline;  // empty for a message

  bool operator==(const Shown&) const = default;
};

// Lets gtest print a Shown in failure output; the level appears as 1 for Error and 0 otherwise.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "{" << shown.title << " | " << shown.text << " | " << (shown.level == fw::MessageLevel::Error) << " | "
             << shown.accept << " | " << shown.decline << "}";
}

// The menu item and the dialogs, as the user would see them.
class RecordingDesktop : public fw::Desktop {
 public:
  std::optional<std::string> window_action(const std::string&, fw::WindowAction) override { return {}; }
  bool set_color_scheme(const std::string&, fw::ColorScheme, std::string&) override { return false; }
  std::optional<std::string> open_uri(const std::string&) override { return {}; }

  // Only the application/updates item is tracked, and each new label is appended, so the vector is
  // the sequence of labels the user would have seen.
  bool set_menu_label(const std::vector<std::string>& path, const std::string& text) override {
    if (path != std::vector<std::string>{"application", "updates"}) return false;
    std::lock_guard lock(mutex);
    menu.push_back(text);
    return true;
  }
  // Appends the enabled state to the latest label so each entry reads like kIdle; it relies on
  // set_menu_label for the item having been called first.
  bool set_menu_enabled(const std::vector<std::string>& path, bool enabled) override {
    if (path != std::vector<std::string>{"application", "updates"}) return false;
    std::lock_guard lock(mutex);
    menu.back() += enabled ? " (enabled)" : " (disabled)";
    return true;
  }
  std::optional<std::string> show_message(const fw::MessageDialog& dialog) override {
    std::lock_guard lock(mutex);
    shown.push_back({dialog.title, dialog.text, dialog.level, "", ""});
    return std::nullopt;
  }
  std::optional<std::string> ask(const fw::MessageDialog& dialog, const std::string& accept, const std::string& decline,
                                 std::function<void(bool)> answered) override {
    // The lock is released before calling answered because the answer continues the flow. That
    // flow may relabel the item through set_menu_label, which takes this same non-recursive mutex.
    std::unique_lock lock(mutex);
    shown.push_back({dialog.title, dialog.text, dialog.level, accept, decline});
    if (answer) {
      lock.unlock();
      answered(*answer);
    } else {
      // With no preset answer the callback is parked and waiters on changed are woken, so a test
      // can answer later from its own thread.
      pending = std::move(answered);
      changed.notify_all();
    }
    return std::nullopt;
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> menu;
  std::vector<Shown> shown;
  std::optional<bool> answer = false;  // nothing: the question stays open
  std::function<void(bool)> pending;
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  // The feed address is the loopback feed and the program runs from the
  // install folder, unless others are given.
  explicit UpdateFlowTest(std::string endpoint = {}, fs::path folder = {}) {
    // An empty endpoint becomes the loopback feed's address, so subclasses pass only what they
    // change.
    if (endpoint.empty()) endpoint = feed.feed_url();
    app.set_desktop(&desktop);
    auto with = options(folder.empty() ? installed.path() : folder);
    // The restart hook records the program path followed by its arguments and returns
    // restart_error; nullopt there means the restart succeeded.
    with.restart = [this](const fs::path& program, const std::vector<std::string>& arguments) {
      restarted.push_back(program.string());
      restarted.insert(restarted.end(), arguments.begin(), arguments.end());
      return restart_error;
    };
    // The updater service and the shared UpdateStatus are kept in the app's state, where the flow
    // finds them. UpdateStatus::busy is the single-flight flag the tests inspect.
    app.state().manage(std::make_shared<fw::updater::Service>(settings(endpoint, key), std::move(with)));
    app.state().manage(std::make_shared<lumaro::UpdateStatus>());
  }

  // Serves an application archive at version and a feed document announcing it. The signature
  // covers the archive bytes with signed_comment as its trusted comment, and a comment that names
  // another version drives the failure cases.
  void publish(const std::string& version, const std::string& signed_comment) {
    std::string archive = tar_gz(application(version));
    feed.set_archive(200, archive);
    feed.publish(200, release_document(version, feed.archive_url(), key.sign(archive, signed_comment)).dump());
  }

  bool busy() { return app.state().get<lumaro::UpdateStatus>().busy; }

  Shown latest() const {
    return {"Lumaro update", "You have the latest version of Lumaro.", fw::MessageLevel::Info, "", ""};
  }
  Shown offer(const std::string& version) const {
    return {"Lumaro update", "Lumaro " + version + " is available. Install it and restart the app?",
            fw::MessageLevel::Info, "Install and restart", "Later"};
  }
  Shown failure(const std::string& error) const {
    return {"Lumaro update", "The update could not be completed. " + error, fw::MessageLevel::Error, "", ""};
  }

  // Each test gets its own key folder named after the test, so keys from different tests never
  // mix.
  SigningKey key{root() / "keys" / ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  FeedServer feed;
  InstallFolder installed;
  ImmediateRuntime runtime;
  RecordingDesktop desktop;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
  std::vector<std::string> restarted;
  std::optional<std::string> restart_error;
};

// Appending a version gives the trusted comment that a release for that version carries.
const std::string kSigned = "timestamp:1700000000\tfile:lumaro-linux-x86_64.tar.gz\tversion:";
// The item's label once a run has ended: the idle text plus the enabled suffix that
// RecordingDesktop adds.
const std::string kIdle = "Check for Updates… (enabled)";
// What tree() reports for a fresh InstallFolder, with VERSION listed as name=content.
const std::set<std::string> kOldTree = {"lumaro", "VERSION=1.16.34", ".install-marker", "data", "data/old.txt"};

TEST_F(UpdateFlowTest, WithoutANewerReleaseTheUserHearsTheyHaveTheLatest) {
  // Both ways of saying nothing is newer are tried: a release at the running version, and a 204
  // reply with an empty body.
  for (bool no_content : {false, true}) {
    if (no_content)
      feed.publish(204, "");
    else
      publish("1.16.34", kSigned + "1.16.34");
    desktop.shown.clear();
    desktop.menu.clear();
    // busy is forced on before the run to show that run itself clears it when it ends.
    app.state().get<lumaro::UpdateStatus>().busy = true;
    lumaro::updates::run(app);
    EXPECT_EQ(desktop.shown, std::vector<Shown>{latest()}) << no_content;
    EXPECT_EQ(desktop.menu, std::vector<std::string>{kIdle}) << no_content;
    EXPECT_FALSE(busy());
  }
  // Neither pass ever asks for the archive, since nothing was offered.
  EXPECT_EQ(feed.archive_requests(), 0u);
}

TEST_F(UpdateFlowTest, DecliningTheOfferDownloadsNothing) {
  publish("1.16.35", kSigned + "1.16.35");
  // desktop.answer defaults to false, so the offer is declined. run records no checking label of
  // its own, so only the final idle label appears.
  lumaro::updates::run(app);
  EXPECT_EQ(desktop.shown, std::vector<Shown>{offer("1.16.35")});
  EXPECT_EQ(desktop.menu, std::vector<std::string>{kIdle});
  EXPECT_EQ(feed.archive_requests(), 0u);
  EXPECT_EQ(installed.tree(), kOldTree);
}

TEST_F(UpdateFlowTest, AnAcceptedUpdateIsDownloadedInstalledAndRestarted) {
  publish("1.16.35", kSigned + "1.16.35");
  desktop.answer = true;
  app.state().get<lumaro::UpdateStatus>().busy = true;
  lumaro::updates::run(app);
  EXPECT_EQ(desktop.shown, std::vector<Shown>{offer("1.16.35")});
  // Accepting relabels the item for download and then install, both disabled. No idle label
  // follows, because the restart hook reports success.
  EXPECT_EQ(desktop.menu,
            (std::vector<std::string>{"Downloading Update… (disabled)", "Installing Update… (disabled)"}));
  EXPECT_EQ(read_file(installed.path() / "VERSION"), "1.16.35");
  // The restart gets the installed program's path and the arguments from options().
  EXPECT_EQ(restarted, (std::vector<std::string>{(installed.path() / "lumaro").string(), "--flag", "two words"}));
  // The process has become the new version: nothing of this one is reset.
  EXPECT_TRUE(busy());
}

TEST_F(UpdateFlowTest, AFailureAfterConsentShowsTheServiceTextAndLeavesTheInstalledVersion) {
  struct Case {
    const char* name;
    std::string signed_comment;
    std::optional<std::string> restart_error;
    std::string error;
  };
  // Both signatures are valid for the archive and differ only in their trusted comments. The menu
  // below shows the mismatch is caught after consent, once the download is done and the install
  // step has begun.
  const Case cases[] = {
      {"signature without a version", "timestamp:1700000000\tfile:lumaro-linux-x86_64.tar.gz", std::nullopt,
       fw::updater::kUnsignedVersion},
      {"signature for another version", kSigned + "1.16.20", std::nullopt,
       "The update signature was made for version 1.16.20, but the update feed announces version 1.16.35. The update "
       "feed may have been tampered with; the update was not installed."},
  };
  desktop.answer = true;
  for (const auto& c : cases) {
    publish("1.16.35", c.signed_comment);
    desktop.shown.clear();
    desktop.menu.clear();
    lumaro::updates::run(app);
    EXPECT_EQ(desktop.shown, (std::vector<Shown>{offer("1.16.35"), failure(c.error)})) << c.name;
    EXPECT_EQ(desktop.menu,
              (std::vector<std::string>{"Downloading Update… (disabled)", "Installing Update… (disabled)", kIdle}))
        << c.name;
    EXPECT_EQ(installed.tree(), kOldTree) << c.name;
    EXPECT_TRUE(restarted.empty()) << c.name;
    EXPECT_FALSE(busy()) << c.name;
  }
  // The feed still announces 1.16.35 from the last case, but the archive now answers 503, so the
  // failure text comes from the download.
  feed.set_archive(503, "");
  desktop.shown.clear();
  lumaro::updates::run(app);
  EXPECT_EQ(desktop.shown, (std::vector<Shown>{offer("1.16.35"), failure("Download request failed with status: 503")}));
}

TEST_F(UpdateFlowTest, ARestartThatFailsIsReported) {
  publish("1.16.35", kSigned + "1.16.35");
  desktop.answer = true;
  // A restart hook that returns text turns an otherwise complete install into a reported failure.
  restart_error = "The new version was installed but could not be started (Permission denied).";
  lumaro::updates::run(app);
  EXPECT_EQ(desktop.shown, (std::vector<Shown>{offer("1.16.35"), failure(*restart_error)}));
  // Unlike a successful restart, the item returns to idle and busy clears.
  EXPECT_EQ(desktop.menu.back(), kIdle);
  EXPECT_FALSE(busy());
}

// The program runs from a folder of programs it shares with the user's own files.
class SharedFolderTest : public UpdateFlowTest {
 protected:
  // Writes a folder holding the program beside unrelated files and no install marker, then returns
  // it as the install folder.
  static fs::path shared_bin() {
    fs::path bin = root() / "shared" / "bin";
    write_file(bin / "lumaro", "#!/bin/sh\necho \"Lumaro 1.16.34\"\n", fs::perms::owner_all);
    write_file(bin / "other-tool", "#!/bin/sh\necho other\n", fs::perms::owner_all);
    write_file(bin / "todo.txt", "the user's own notes");
    return bin;
  }
  SharedFolderTest() : UpdateFlowTest({}, shared_bin()) {}
};

TEST_F(SharedFolderTest, ANewerReleaseIsAnnouncedWithoutAnOfferAndEveryFileStays) {
  publish("1.16.35", kSigned + "1.16.35");
  desktop.answer = true;  // the user would accept
  lumaro::updates::run(app);
  // Only a message is shown, never a question, so the preset answer goes unused.
  EXPECT_EQ(desktop.shown,
            (std::vector<Shown>{{"Lumaro update",
                                 "Lumaro 1.16.35 is available. This copy of Lumaro was not installed by its installer, "
                                 "so it cannot update itself.",
                                 fw::MessageLevel::Info, "", ""}}));
  EXPECT_EQ(desktop.menu, std::vector<std::string>{kIdle});
  EXPECT_EQ(feed.archive_requests(), 0u);
  EXPECT_TRUE(restarted.empty());
  const fs::path bin = root() / "shared" / "bin";
  std::set<std::string> names;
  // Listing the parent checks that nothing was staged beside bin; the reads below show every file
  // kept its bytes.
  for (const auto& entry : fs::directory_iterator(bin.parent_path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"bin"});
  EXPECT_EQ(read_file(bin / "other-tool"), "#!/bin/sh\necho other\n");
  EXPECT_EQ(read_file(bin / "todo.txt"), "the user's own notes");
  EXPECT_EQ(read_file(bin / "lumaro"), "#!/bin/sh\necho \"Lumaro 1.16.34\"\n");
}

class UnreachableHostTest : public UpdateFlowTest {
 protected:
  // The feed address points at a loopback port that closed_port has just released, so nothing
  // answers the fetch.
  UnreachableHostTest()
      : UpdateFlowTest("http://127.0.0.1:" + std::to_string(closed_port()) + "/desktop/stable/latest.json") {}
};

TEST_F(UnreachableHostTest, ShowsTheFailureAndEnablesTheItemAgain) {
  lumaro::updates::run(app);
  ASSERT_EQ(desktop.shown.size(), 1u);
  EXPECT_EQ(desktop.shown[0].level, fw::MessageLevel::Error);
  // rfind at position 0 tests only the prefix, since the text goes on past it.
  EXPECT_EQ(desktop.shown[0].text.rfind("The update could not be completed. The update feed could not be fetched", 0),
            0u)
      << desktop.shown[0].text;
  EXPECT_EQ(desktop.menu, std::vector<std::string>{kIdle});
}

TEST_F(UpdateFlowTest, TheMenuItemStartsOneCheckAtATime) {
  publish("1.16.35", kSigned + "1.16.35");
  desktop.answer.reset();  // the offer stays open
  // dispatch returns while the check runs elsewhere, so the test waits on changed, for up to 20
  // seconds, until ask has parked its callback.
  EXPECT_EQ(lumaro::menu::dispatch(app, "updates"), std::nullopt);
  {
    std::unique_lock lock(desktop.mutex);
    ASSERT_TRUE(desktop.changed.wait_for(lock, 20s, [&] { return desktop.pending != nullptr; }));
  }
  EXPECT_TRUE(busy());
  // A second choice of the item, and a direct call, while the offer is open.
  EXPECT_EQ(lumaro::menu::dispatch(app, "updates"), std::nullopt);
  lumaro::updates::check(app);
  std::function<void(bool)> answer;
  {
    std::lock_guard lock(desktop.mutex);
    // Neither the second dispatch nor the direct check added a label, so neither started a run.
    EXPECT_EQ(desktop.menu, std::vector<std::string>{"Checking for Updates… (disabled)"});
    // The callback is moved out under the lock but called outside it, because the flow it resumes
    // takes desktop.mutex through the menu calls.
    answer = std::move(desktop.pending);
  }
  answer(false);
  // Finishing after the declined answer may happen on another thread, so busy is polled with a
  // deadline to keep a hang from blocking the suite.
  for (auto end = std::chrono::steady_clock::now() + 20s; busy() && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(busy());
  std::lock_guard lock(desktop.mutex);
  EXPECT_EQ(desktop.shown, std::vector<Shown>{offer("1.16.35")});
  EXPECT_EQ(desktop.menu, (std::vector<std::string>{"Checking for Updates… (disabled)", kIdle}));
  // A single request at the feed shows that only one check ran.
  EXPECT_EQ(feed.received().size(), 1u);
}

TEST_F(UpdateFlowTest, AnOpenOfferGivesUpWhenTheApplicationCloses) {
  publish("1.16.35", kSigned + "1.16.35");
  desktop.answer.reset();
  // run is posted to a one-thread pool, and destroying that pool plays the part of the application
  // closing.
  auto closing = std::make_unique<fw::WorkerPool>(1);
  std::atomic<bool> finished{false};
  closing->post([&] {
    lumaro::updates::run(app);
    finished = true;
  });
  {
    std::unique_lock lock(desktop.mutex);
    ASSERT_TRUE(desktop.changed.wait_for(lock, 20s, [&] { return desktop.pending != nullptr; }));
  }
  closing.reset();  // the pool stops and joins its thread
  // finished being true right after the join shows that run returned while the question was still
  // unanswered.
  EXPECT_TRUE(finished);
  EXPECT_EQ(feed.archive_requests(), 0u);
  EXPECT_EQ(desktop.menu.back(), kIdle);
}

}  // namespace
