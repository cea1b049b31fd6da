/*
 * Shared helpers for the update tests, and the test binary's entry point. main makes a private
 * temporary root, points HOME, the XDG folders and TMPDIR into it, and sets the root and self
 * paths that root() and self() return, so the helpers work only after main has started. Keys and
 * signatures come from running the minisign command, archives are built in memory with libarchive,
 * and FeedServer answers a loopback HTTP server from whatever feed document and archive a test has
 * published. Started with the install switch and four more arguments, the same binary acts as the
 * privileged install step instead of running tests.
 */
#include "update_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "updater_test_support.h"

extern char** environ;

namespace update_testing {
using updater_testing::base64;
namespace {

fs::path g_root;
fs::path g_self;

}  // namespace

// Both stay empty until main fills them.
fs::path root() { return g_root; }
fs::path self() { return g_self; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Parent folders are created first, the file is truncated, and mode is applied after writing.
void write_file(const fs::path& path, const std::string& text, fs::perms mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::permissions(path, mode);
}

// Stdout and stderr share one pipe so the output interleaves as the program wrote it, and stdin is
// /dev/null so a program reading input gets EOF.
ProgramRun run_program(const std::vector<std::string>& argv) {
  int pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child apart from the dup2 copies on 1 and 2.
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp looks the program up on PATH, which is how the bare name minisign is found.
  int error = ::posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  // The parent must close its write end before reading, or read would never see EOF after the
  // child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  ProgramRun run;
  if (error != 0) {
    ::close(pipe[0]);
    // A spawn failure is reported as the error text in output, with no child to wait for.
    run.output = std::strerror(error);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A death by signal maps to 128 plus the signal, as shells do: SIGKILL, 9, gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

SigningKey::SigningKey(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  // -W generates the secret key without a password, so signing asks for no input.
  auto made =
      run_program({"minisign", "-G", "-W", "-p", (folder_ / "key.pub").string(), "-s", (folder_ / "key.sec").string()});
  if (made.status != 0) throw std::runtime_error("minisign -G failed: " + made.output);
  // The public key is kept as base64 of the whole .pub file, the form settings() hands the
  // updater.
  pubkey_ = base64(read_file(folder_ / "key.pub"));
}

std::string SigningKey::sign(const std::string& data, const std::string& trusted_comment, bool legacy) const {
  // The counter is shared by every key in the process, so each signed copy gets its own file name.
  static std::atomic<int> counter{0};
  fs::path file = folder_ / ("signed-" + std::to_string(counter++));
  write_file(file, data);
  std::vector<std::string> argv = {"minisign", "-S",           "-s", (folder_ / "key.sec").string(),
                                   "-m",       file.string(),  "-x", file.string() + ".minisig",
                                   "-t",       trusted_comment};
  // legacy adds -l, minisign's legacy signature format.
  if (legacy) argv.push_back("-l");
  auto signed_ = run_program(argv);
  if (signed_.status != 0) throw std::runtime_error("minisign -S failed: " + signed_.output);
  // Returns the whole .minisig file in base64, comments included.
  return base64(read_file(file.string() + ".minisig"));
}

std::string tar_gz(const std::vector<Entry>& entries) {
  std::string out;
  // Bytes accumulate in out through the write callback below.
  std::unique_ptr<struct archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  archive_write_add_filter_gzip(writer.get());
  // No time in the gzip header: the same entries give the same bytes.
  archive_write_set_filter_option(writer.get(), "gzip", "timestamp", nullptr);
  archive_write_set_format_pax_restricted(writer.get());
  // One byte in the last block keeps libarchive from padding the output to a full block.
  archive_write_set_bytes_in_last_block(writer.get(), 1);
  archive_write_open(
      writer.get(), &out, nullptr,
      [](struct archive*, void* data, const void* buffer, std::size_t size) -> la_ssize_t {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
        return static_cast<la_ssize_t>(size);
      },
      nullptr);
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    archive_entry_set_perm(entry.get(), e.mode);
    // A fixed mtime, together with the gzip header without a time, keeps archives byte-for-byte
    // repeatable.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (e.kind) {
      case Entry::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.data.size()));
        break;
      case Entry::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        // Folders always get 0755, whatever mode the entry asks for.
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case Entry::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.data.c_str());
        break;
      case Entry::Hardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // A hard link carries its target in data and has no contents of its own.
        archive_entry_set_hardlink(entry.get(), e.data.c_str());
        archive_entry_set_size(entry.get(), 0);
        break;
      case Entry::Fifo:
        archive_entry_set_filetype(entry.get(), AE_IFIFO);
        break;
    }
    archive_write_header(writer.get(), entry.get());
    // Only regular files carry data; the other kinds are header-only.
    if (e.kind == Entry::File) archive_write_data(writer.get(), e.data.data(), e.data.size());
  }
  archive_write_close(writer.get());
  return out;
}

std::vector<Entry> application(const std::string& version) {
  // Entries sit under one top folder, lumaro-<version>/. It holds an executable program that
  // prints its version, the VERSION file, the install marker holding kIdentifier, and
  // share/notes.txt.
  std::string folder = "lumaro-" + version + "/";
  return {
      {Entry::Folder, folder, "", 0755},
      {Entry::File, folder + "lumaro", "#!/bin/sh\necho \"Lumaro " + version + "\"\n", 0755},
      {Entry::File, folder + "VERSION", version, 0644},
      {Entry::File, folder + fw::updater::kInstallMarker, std::string(kIdentifier) + "\n", 0644},
      {Entry::Folder, folder + "share/", "", 0755},
      {Entry::File, folder + "share/notes.txt", "what is new in " + version, 0644},
  };
}

// The linux-x86_64 entry holds url itself, while the darwin-aarch64 entry gets url plus .mac; both
// carry the same signature.
nlohmann::json release_document(const std::string& version, const std::string& url, const std::string& signature) {
  return {{"version", version},
          {"notes", "Fixes"},
          {"pub_date", "2025-01-02T03:04:05Z"},
          {"platforms",
           {{"darwin-aarch64", {{"url", url + ".mac"}, {"signature", signature}}},
            {"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
}

FeedServer::FeedServer()
    : server_([this](const testing_http::Request& request, testing_http::Connection& connection) {
        answer(request, connection);
      }) {}

void FeedServer::publish(int status, std::string document) {
  std::lock_guard lock(mutex_);
  feed_status_ = status;
  document_ = std::move(document);
}

void FeedServer::set_archive(int status, std::string bytes) {
  std::lock_guard lock(mutex_);
  archive_status_ = status;
  archive_ = std::move(bytes);
}

std::size_t FeedServer::archive_requests() const {
  std::size_t count = 0;
  // Any request whose target contains .tar.gz counts, whether or not it was served.
  for (const auto& request : received()) count += request.target.find(".tar.gz") != std::string::npos;
  return count;
}

void FeedServer::answer(const testing_http::Request& request, testing_http::Connection& connection) {
  // Unknown targets get 404. The lock covers only copying the published state, so responding never
  // holds it.
  int status = 404;
  std::string body;
  std::string type = "application/json";
  {
    std::lock_guard lock(mutex_);
    if (request.target == "/desktop/stable/latest.json") {
      status = feed_status_;
      body = document_;
    } else if (request.target == "/desktop/stable/lumaro-linux-x86_64.tar.gz") {
      status = archive_status_;
      body = archive_;
      type = "application/gzip";
    }
  }
  // A 204 reply always goes out with an empty body, whatever document was published.
  if (status == 204) body.clear();
  testing_http::LoopbackServer::respond(status, {{"Content-Type", type}}, body)(request, connection);
}

InstallFolder::InstallFolder() {
  // Each folder sits in a fresh opt-N parent, so parent_entries sees only what an update left
  // beside this folder.
  static std::atomic<int> counter{0};
  path_ = root() / ("opt-" + std::to_string(counter++)) / "lumaro";
  write_file(path_ / "lumaro", "#!/bin/sh\necho \"Lumaro 1.16.34\"\n", fs::perms::owner_all);
  write_file(path_ / "VERSION", "1.16.34");
  write_file(path_ / "data" / "old.txt", "only in 1.16.34");
  write_file(path_ / fw::updater::kInstallMarker, std::string(kIdentifier) + "\n");
}

fs::path InstallFolder::install_helper() const {
  // Replaces the installed program with this test binary, hard-linked where the file system allows
  // and copied otherwise.
  fs::path program = path_ / "lumaro";
  fs::remove(program);
  std::error_code error;
  fs::create_hard_link(self(), program, error);
  if (error) fs::copy_file(self(), program);
  return program;
}

std::set<std::string> InstallFolder::tree() const {
  std::set<std::string> names;
  // A removed folder gives an empty set rather than an error.
  if (!fs::exists(path_)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    std::string name = fs::relative(entry.path(), path_).string();
    // VERSION is listed with its contents, so a set shows which version is installed.
    if (name == "VERSION") name += "=" + read_file(entry.path());
    names.insert(name);
  }
  return names;
}

std::set<std::string> InstallFolder::parent_entries() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(parent())) names.insert(entry.path().filename().string());
  return names;
}

fw::updater::Settings settings(const std::string& endpoint, const SigningKey& key) {
  return {{endpoint}, key.pubkey(), true};
}

// Describes an installed 1.16.34 in install_folder. The restart hook returns an error, so a test
// that does not replace it never execs anything.
fw::updater::Options options(const fs::path& install_folder) {
  fw::updater::Options options;
  options.name = "Lumaro";
  options.identifier = kIdentifier;
  options.current_version = "1.16.34";
  options.user_agent = "Lumaro-Updater/1.16.34";
  options.install_folder = install_folder;
  options.executable = "lumaro";
  options.arguments = {"--flag", "two words"};
  options.privileged = false;
  // The privileged step runs this test binary, which main recognises by the install switch.
  options.helper = self();
  options.restart = [](const fs::path&, const std::vector<std::string>&) -> std::optional<std::string> {
    return "this test does not restart";
  };
  return options;
}

int closed_port() {
  // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads back;
  // closing the socket leaves nothing listening there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
               ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no loopback port could be bound");
  return ntohs(address.sin_port);
}

}  // namespace update_testing

// The program doubles as the privileged install step (what pkexec would run)
// and otherwise runs its tests in a private home.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The key is the test's, handed down by the test (the real program uses the
  // build's own); the program knows where it runs from as the real one does.
  if (argc == 6 && std::strcmp(argv[1], fw::updater::kInstallSwitch) == 0) {
    // Six arguments are the program, the switch and the four values passed through. The key comes
    // from the environment and is empty when unset.
    const char* key = std::getenv(update_testing::kElevatedKeyVariable);
    fw::updater::InstalledProgram self{fs::read_symlink("/proc/self/exe"), "Lumaro", update_testing::kIdentifier,
                                       "1.16.34", key ? key : ""};
    return fw::updater::install_from_switch({argv[2], argv[3], argv[4], argv[5]}, self);
  }
  // mkdtemp replaces XXXXXX with a unique suffix and creates the folder; if it fails, 2 is
  // returned before any test runs.
  std::string pattern = (fs::temp_directory_path() / "lumaro-update-tests-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  update_testing::g_root = pattern;
  update_testing::g_self = fs::read_symlink("/proc/self/exe");
  // Every test, and any program it starts, sees home, config, data, cache, state and temporary
  // folders inside the root, so no test touches the user's real files.
  for (auto [name, sub] : {std::pair{"HOME", "home"},
                           {"XDG_CONFIG_HOME", "home/.config"},
                           {"XDG_DATA_HOME", "home/.local/share"},
                           {"XDG_CACHE_HOME", "home/.cache"},
                           {"XDG_STATE_HOME", "home/.local/state"},
                           {"TMPDIR", "tmp"}}) {
    fs::create_directories(update_testing::g_root / sub);
    ::setenv(name, (update_testing::g_root / sub).c_str(), 1);
  }
  // libsodium must be initialised before use; a negative result stops the run with 2.
  if (sodium_init() < 0) return 2;
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code ignored;
  // Cleanup errors are ignored so the binary returns the test status unchanged.
  fs::remove_all(update_testing::g_root, ignored);
  return status;
}
