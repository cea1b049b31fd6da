#pragma once

#include <string>

#include "framework/app.h"
#include "framework/desktop.h"

namespace fw::dialogs {

// From any thread: shows the dialog on the main thread and does not wait for
// it. A dialog that cannot be shown is reported on standard error.
void show(App& app, MessageDialog dialog);

// From a worker thread: asks on the main thread and waits for the answer
// while the main thread carries on. False for the decline button, when the
// dialog cannot be shown, or when the worker's pool stops meanwhile.
bool ask(App& app, MessageDialog dialog, std::string accept, std::string decline);

}  // namespace fw::dialogs
