#pragma once

namespace lumaro {

// Who the application is: its bundle identifier (also the sign-in URL scheme
// and the secret store's service), its own scheme and origin, and the label of
// its one window and webview.
inline constexpr const char* kBundleIdentifier = "app.lumaro.desktop";
inline constexpr const char* kAppScheme = "lumaro";
inline constexpr const char* kAppOrigin = "lumaro://localhost";
inline constexpr const char* kMainLabel = "main";

}  // namespace lumaro
