/*
 * Entry point of the Linux shell. A six-argument install switch runs the privileged update step
 * and exits. Otherwise rendering, script-compiler and heap settings are applied first, the
 * configuration is built on a large-stack thread, and the GTK shell runs with the assembled
 * config. Its setup callback registers the updater (when present) before the shared state, and the
 * platform request broker is stopped after the loop returns.
 */
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/configuration.h"
#include "app/embedded_assets.h"
#include "app/hooks.h"
#include "app/menu.h"
#include "app/update_status.h"
#include "bridge/auth_callback.h"
#include "bridge/auth_callbacks.h"
#include "bridge/auth_session_reads.h"
#include "bridge/platform_requests.h"
#include "common/build_settings.h"
#include "files/file_commands.h"
#include "framework/updater/updater.h"
#include "platform/file_services.h"
#include "platform/linux/gtk_shell.h"
#include "platform/linux/heap_trim.h"
#include "platform/linux/libsecret_store.h"
#include "platform/linux/rendering.h"
#include "platform/linux/script_engine.h"
#include "platform/proxy_resolver.h"
#include "tools/tool_protocol.h"
#include "tools/tool_surfaces.h"

namespace {

// 8 MiB (8 * 1024 * 1024 bytes) for the configuration thread's stack.
constexpr std::size_t kConfigurationStack = 8 * 1024 * 1024;

// Written by the worker thread and read by main only after pthread_join, so it needs no lock.
// result stays null when construction threw a std::exception, whose text is then in error.
struct ConfigurationJob {
  std::unique_ptr<lumaro::Configuration> result;
  std::string error;
};

void* build_configuration(void* data) {
  auto* job = static_cast<ConfigurationJob*>(data);
  try {
    job->result = std::make_unique<lumaro::Configuration>(lumaro::build_configuration(lumaro::embedded_assets()));
  } catch (const std::exception& e) {
    job->error = e.what();
  }
  return nullptr;
}

// The configuration tables are large; they are built on a thread of their own
// with a generous stack while the main thread waits.
std::unique_ptr<lumaro::Configuration> configuration_on_large_stack() {
  ConfigurationJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigurationStack);
  pthread_t thread;
  // pthread_create returns its error code instead of setting errno, hence strerror(rc); being
  // unable to start the thread is fatal.
  if (int rc = pthread_create(&thread, &attributes, build_configuration, &job); rc != 0) {
    std::fprintf(stderr, "fatal: cannot start the configuration thread: %s\n", std::strerror(rc));
    std::abort();
  }
  pthread_attr_destroy(&attributes);
  // The job lives on this stack frame, and the join keeps it alive until the worker has finished
  // writing to it.
  pthread_join(thread, nullptr);
  if (!job.result) std::fprintf(stderr, "Unable to build the application configuration: %s\n", job.error.c_str());
  // Null on failure, which main turns into exit status 101.
  return std::move(job.result);
}

// Stopped when the event loop ends, before the application and its channels
// go, so that no transfer still running writes to them.
std::shared_ptr<lumaro::PlatformRequests> platform_requests;

// The self-update service, registered before the state when the build
// carries an updater; a new version starts with the same arguments.
void register_update_service(fw::App& app, const lumaro::UpdaterSettings& settings,
                             std::vector<std::string> arguments) {
  auto options = fw::updater::Options::for_running_program(app.info().name, app.info().identifier, app.info().version,
                                                           std::move(arguments));
  // The resolver is created once and captured by value, so every per-URL proxy lookup of the
  // update service goes through that same resolver.
  options.proxy_for = [resolver = lumaro::platform::desktop_proxy_resolver()](const std::string& url) {
    return resolver->proxy_for(url);
  };
  app.state().manage(std::make_shared<fw::updater::Service>(settings, std::move(options)));
}

void register_state(fw::App& app) {
  app.state().manage(std::make_shared<lumaro::UpdateStatus>());
  lumaro::BrokerOptions broker;
  broker.proxies = lumaro::platform::desktop_proxy_resolver();
  // Kept in the file-scope pointer as well as in the app state, so main can stop it after the
  // event loop ends.
  platform_requests = std::make_shared<lumaro::PlatformRequests>(std::move(broker));
  app.state().manage(platform_requests);
  app.state().manage(std::make_shared<lumaro::AuthSessionReads>(lumaro::linux_shell::make_secret_service_store()));
  app.state().manage(std::make_shared<lumaro::AuthCallbacks>());
  app.state().manage(std::make_shared<lumaro::ToolSurfaces>());
  app.state().manage(lumaro::platform::desktop_file_services());
}

fw::ShellConfig assemble(lumaro::Configuration& c, std::vector<std::string> arguments) {
  fw::ShellConfig shell;
  shell.info = c.identity;
  shell.window = c.window;
  shell.app_scheme = lumaro::kAppScheme;
  shell.assets = c.assets;
  shell.content_policy = c.content_policy;
  shell.commands = std::move(c.commands);
  shell.capabilities = std::move(c.capabilities);
  // Captures copies of the updater settings and the full argument list, including "--automation",
  // for a relaunch after an update. The updater is registered before the rest of the state.
  shell.setup = [updater = c.updater, arguments = std::move(arguments)](fw::App& app) {
    if (updater) register_update_service(app, *updater, arguments);
    register_state(app);
    // Clearing stale previews runs on the blocking pool; the task holds app by reference, so the
    // app must outlive it.
    app.blocking_pool().post([&app] { lumaro::clear_stale_previews(app); });
  };
  shell.schemes[lumaro::kToolScheme] = lumaro::handle_protocol;
  // Only whether an updater exists reaches the menu, where it enables or disables the update item.
  shell.hooks.menu_builder = [updater = c.updater.has_value()](fw::App& app) {
    return lumaro::menu::build(app, updater);
  };
  shell.hooks.menu_selected = lumaro::menu::dispatch;
  shell.hooks.window_event = lumaro::hooks::window_event;
  shell.hooks.page_left = lumaro::hooks::page_left;
  shell.hooks.child_escape = lumaro::hooks::child_escape;
  shell.hooks.run_event = [](fw::App& app, const fw::RunEvent& event) {
    lumaro::hooks::run_event(app, event, lumaro::auth_callback::receive);
  };
  return shell;
}

}  // namespace

int main(int argc, char** argv) {
  // The privileged step of an update (run through pkexec): verify with the
  // build's own key, swap the folder this program is installed in and exit.
  if (argc == 6 && std::strcmp(argv[1], fw::updater::kInstallSwitch) == 0) {
    // The error_code overload keeps read_symlink from throwing; on failure the path is empty.
    // argv[2] to argv[5] are passed on as they are.
    std::error_code error;
    fw::updater::InstalledProgram self{std::filesystem::read_symlink("/proc/self/exe", error), lumaro::kProductName,
                                       lumaro::kBundleIdentifier, lumaro::kVersion, lumaro::build::kUpdatePublicKey};
    return fw::updater::install_from_switch({argv[2], argv[3], argv[4], argv[5]}, self);
  }
  // Decided before anything starts the toolkit; a check of a few system calls.
  lumaro::linux_shell::apply_rendering(lumaro::linux_shell::choose_rendering(lumaro::linux_shell::rendering_facts()));
  lumaro::linux_shell::limit_script_compilers();
  lumaro::linux_shell::keep_freed_heap_for_reuse();
  auto configuration = configuration_on_large_stack();
  if (!configuration) return 101;
  lumaro::linux_shell::RunOptions options;
  // "--automation" is consumed wherever it appears; every other argument is kept, in order, in
  // options.arguments.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0)
      options.automation = true;
    else
      options.arguments.emplace_back(argv[i]);
  }
  // Tests shorten the wait for a tool's app data answer; only automated runs listen.
  if (const char* expiry = std::getenv("LUMARO_TEST_TOOL_STATE_EXPIRY_MS"); expiry && options.automation) {
    // strtoll yields 0 for text that is not a number, e.g. "abc" gives a 0 ms expiry.
    lumaro::set_tool_state_expiry(std::chrono::milliseconds(std::strtoll(expiry, nullptr, 10)));
  }
  lumaro::linux_shell::GtkShell shell(assemble(*configuration, std::vector<std::string>(argv + 1, argv + argc)),
                                      std::move(options));
  int status = shell.run();
  // Stops running transfers while the shell, its application and channels still exist; the shell
  // is destroyed only when main returns.
  if (platform_requests) platform_requests->stop();
  return status;
}
