/*
 * Gives the test program its own D-Bus session bus and an unlocked gnome-keyring-daemon serving
 * the Secret Service on it, all inside a fresh temporary home. SetUp makes the directory, starts
 * dbus-daemon and reads its address, exports that address as the process's session bus, then
 * starts the keyring. start_keyring writes the unlock password to the daemon's stdin and waits
 * until the service name has an owner on the bus. TearDown stops the keyring before the bus and
 * deletes the directory. Tests reach the object through instance() and can stop and restart only
 * the keyring in between.
 */
#include "private_keyring.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

// The bus name that wait_for_service polls for with NameHasOwner.
constexpr const char* kSecretService = "org.freedesktop.secrets";
// Written to gnome-keyring-daemon's stdin by start_keyring, which then closes the pipe.
constexpr const char* kKeyringPassword = "keyring test password\n";

// A session bus that activates nothing: the keyring is started by the test,
// never by the bus from the system's service files.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Set by SetUp, so instance() must not be called before the environment has been set up.
PrivateKeyring* the_keyring = nullptr;

// Takes ownership of error and frees it after copying its message into the exception text; with a
// null error the text is just `what`.
[[noreturn]] void fail(const std::string& what, GError* error) {
  std::string message = what + (error != nullptr ? std::string(": ") + error->message : "");
  if (error != nullptr) g_error_free(error);
  throw std::runtime_error(message);
}

// Points HOME and every XDG base and runtime directory at the one temporary home, so the daemons
// keep their files and sockets inside it. The caller owns the returned launcher and unrefs it once
// it has spawned.
GSubprocessLauncher* launcher(const std::string& home, GSubprocessFlags flags) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    g_subprocess_launcher_setenv(launcher, name, home.c_str(), TRUE);
  }
  return launcher;
}

// Takes the pointer by reference and clears it, so a second call is a no-op; stop_keyring followed
// by TearDown stops the keyring only once. The wait reaps the child before its reference is
// dropped.
void stop(GSubprocess*& process) {
  if (process == nullptr) return;
  g_subprocess_force_exit(process);
  g_subprocess_wait(process, nullptr, nullptr);
  g_clear_object(&process);
}

// Any failed call, including one that hits the 5 s timeout, counts as "not owned", so
// wait_for_service keeps polling instead of throwing.
bool has_owner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

}  // namespace

PrivateKeyring& PrivateKeyring::instance() { return *the_keyring; }

// Order matters: the bus must exist and the process must point at it before the keyring starts and
// registers there. mkdtemp fills in the XXXXXX in place, so pattern then holds the real path.
void PrivateKeyring::SetUp() {
  the_keyring = this;
  char pattern[] = "/tmp/lumaro-keyring-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary home");
  home_ = pattern;
  start_bus();
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  start_keyring();
}

// The keyring is stopped before the bus it is registered on. The error_code overload keeps a
// failed removal from throwing during teardown.
void PrivateKeyring::TearDown() {
  stop(keyring_);
  stop(bus_);
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

// --nofork keeps dbus-daemon as the child process, so stop() kills the daemon itself, and
// --print-address=1 writes the address to the piped stdout.
void PrivateKeyring::start_bus() {
  std::string config = home_ + "/session.conf";
  std::ofstream(config) << kBusConfig;
  GSubprocessLauncher* bus_launcher = launcher(home_, G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  GError* error = nullptr;
  bus_ = g_subprocess_launcher_spawn(bus_launcher, &error, "dbus-daemon", ("--config-file=" + config).c_str(),
                                     "--nofork", "--nopidfile", "--print-address=1", nullptr);
  g_object_unref(bus_launcher);
  if (bus_ == nullptr) fail("cannot start dbus-daemon", error);
  GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(bus_));
  // Blocks until the daemon prints its first line, which is the address.
  char* line = g_data_input_stream_read_line(out, nullptr, nullptr, &error);
  g_object_unref(out);
  if (line == nullptr) fail("dbus-daemon gave no address", error);
  address_ = line;
  g_free(line);
}

void PrivateKeyring::start_keyring() {
  // Stdin is piped so that the password can be fed to --unlock.
  GSubprocessLauncher* keyring_launcher = launcher(home_, G_SUBPROCESS_FLAGS_STDIN_PIPE);
  g_subprocess_launcher_setenv(keyring_launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  GError* error = nullptr;
  keyring_ = g_subprocess_launcher_spawn(keyring_launcher, &error, "gnome-keyring-daemon", "--foreground", "--unlock",
                                         "--components=secrets", nullptr);
  g_object_unref(keyring_launcher);
  if (keyring_ == nullptr) fail("cannot start gnome-keyring-daemon", error);
  GOutputStream* in = g_subprocess_get_stdin_pipe(keyring_);
  // Closing the pipe ends the daemon's input; either failure throws with the GError.
  if (!g_output_stream_write_all(in, kKeyringPassword, std::char_traits<char>::length(kKeyringPassword), nullptr,
                                 nullptr, &error) ||
      !g_output_stream_close(in, nullptr, &error)) {
    fail("cannot unlock the keyring", error);
  }
  // libsecret's cached connection is dropped only after the name is owned, so the next lookup
  // finds this instance.
  wait_for_service(true);
  secret_service_disconnect();
}

// libsecret keeps its connection to the service that answered first; it is
// dropped so that the next call looks for the service afresh.
void PrivateKeyring::stop_keyring() {
  stop(keyring_);
  // Waits until the name has no owner, so the code a test runs next really sees the service gone.
  wait_for_service(false);
  secret_service_disconnect();
}

// Uses its own connection to the private address instead of the process's default bus. It polls
// every 20 ms for up to 20 s, about 1000 checks, and throws after releasing the connection if the
// deadline passes.
void PrivateKeyring::wait_for_service(bool present) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) fail("cannot reach the private bus", error);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (has_owner(bus, kSecretService) != present) {
    if (std::chrono::steady_clock::now() > deadline) {
      g_object_unref(bus);
      fail(present ? "the Secret Service did not appear" : "the Secret Service did not go away", nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  g_object_unref(bus);
}

namespace {
// Registered during static initialisation. GoogleTest takes ownership and calls SetUp before the
// first test and TearDown after the last.
[[maybe_unused]] auto* registered = ::testing::AddGlobalTestEnvironment(new PrivateKeyring);
}
