/*
 * Runs the update check as a single-flight background job. check claims the UpdateStatus flag on
 * the main thread, relabels the menu item and posts run to the async pool. run walks through the
 * feed check, the offer, the download, verification, install and restart, and reports the outcome
 * in a dialog. Menu changes always go through menu_status, which posts them to the main thread, so
 * run may call it from the worker. The busy flag is released at the end of run on every path
 * except a successful restart.
 */
#include "app/updates.h"

#include <exception>
#include <optional>

#include "app/update_status.h"
#include "framework/dialogs.h"
#include "framework/updater/updater.h"

namespace lumaro::updates {
namespace {

const std::vector<std::string> kItem = {"application", "updates"};

}  // namespace

std::string available_text(const std::string& version) { return "Lumaro " + version + " is available. "; }

std::string offer_text(const std::string& version) {
  return available_text(version) + "Install it and restart the app?";
}

void check(fw::App& app) {
  // exchange returns the previous value, so a second click while a check runs sees true and
  // returns without posting another run; only the caller that flips false to true proceeds.
  if (app.state().get<UpdateStatus>().busy.exchange(true)) return;
  menu_status(app, kChecking, false);
  // The task captures app by reference, so the App must outlive the posted check.
  app.async_pool().post([&app] { run(app); });
}

void run(fw::App& app) {
  try {
    // A missing service becomes an UpdateError so that it reaches the same failure dialog as every
    // other error.
    if (!app.state().has<fw::updater::Service>()) {
      throw fw::updater::UpdateError("This build of Lumaro has no update service.");
    }
    fw::updater::Updater updater = app.state().get<fw::updater::Service>().updater();
    std::optional<fw::updater::Release> release = updater.check();
    if (!release) {
      fw::dialogs::show(app, {kDialogTitle, kLatest, fw::MessageLevel::Info});
    } else if (auto why = updater.cannot_install()) {
      // A copy outside an install folder of its own gets no offer: replacing
      // its folder could take files that are not the app's with it.
      fw::dialogs::show(app, {kDialogTitle, available_text(release->version) + *why, fw::MessageLevel::Info});
    } else if (fw::dialogs::ask(app, {kDialogTitle, offer_text(release->version), fw::MessageLevel::Info}, kInstall,
                                kLater)) {
      menu_status(app, kDownloading, false);
      std::string archive = updater.download(*release);
      menu_status(app, kInstalling, false);
      updater.verify(*release, archive);
      updater.install(archive, *release);
      auto error = updater.restart();
      if (!error) return;  // this process is now the new version
      // A restart that returns an error text is rethrown so that the catch below reports it and
      // the flag is still released.
      throw fw::updater::UpdateError(*error);
    }
  } catch (const std::exception& error) {
    fw::dialogs::show(app, {kDialogTitle, std::string(kFailed) + error.what(), fw::MessageLevel::Error});
  }
  // Reached after every outcome except a successful restart, which returns above; it reopens check
  // for the next click and restores the idle label with the item enabled.
  app.state().get<UpdateStatus>().busy = false;
  menu_status(app, kIdle, true);
}

void menu_status(fw::App& app, const std::string& text, bool enabled) {
  // text is captured by value because the caller's string, often a temporary built from a
  // constant, is gone by the time the main thread runs the task.
  app.runtime().post_main([&app, text, enabled] {
    // The enabled state is set only when the label was set, so a missing item is skipped entirely.
    if (app.desktop().set_menu_label(kItem, text)) app.desktop().set_menu_enabled(kItem, enabled);
  });
}

}  // namespace lumaro::updates
