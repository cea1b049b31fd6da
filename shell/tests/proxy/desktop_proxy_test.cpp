// The desktop's proxy settings as the broker sees them: GIO's GNOME proxy
// resolver over an in-memory settings store set up as a user would.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/proxy_resolver.h"

namespace {

void set_proxy_settings() {
  GSettings* proxy = g_settings_new("org.gnome.system.proxy");
  g_settings_set_string(proxy, "mode", "manual");
  const char* ignored[] = {"localhost", "127.0.0.0/8", "::1", "intranet.example", nullptr};
  g_settings_set_strv(proxy, "ignore-hosts", ignored);
  GSettings* http = g_settings_new("org.gnome.system.proxy.http");
  g_settings_set_string(http, "host", "proxy.example");
  g_settings_set_int(http, "port", 3128);
  GSettings* https = g_settings_new("org.gnome.system.proxy.https");
  g_settings_set_string(https, "host", "secure-proxy.example");
  g_settings_set_int(https, "port", 8443);
  g_settings_sync();
  g_object_unref(https);
  g_object_unref(http);
  g_object_unref(proxy);
}

TEST(DesktopProxyTest, FollowsTheDesktopsManualSettingsAndIgnoredHosts) {
  set_proxy_settings();
  auto resolver = lumaro::platform::desktop_proxy_resolver();
  struct Case {
    const char* url;
    const char* proxy;
  };
  const Case cases[] = {
      {"http://api.example.com/v1/chats", "http://proxy.example:3128"},
      {"https://api.example.com/v1/chats", "http://secure-proxy.example:8443"},
      {"http://127.0.0.1:47821/v1/chats", ""},
      {"http://localhost:47821/v1/chats", ""},
      {"https://intranet.example/v1/x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolver->proxy_for(c.url), c.proxy) << c.url;
}

}  // namespace

int main(int argc, char** argv) {
  // Before GIO picks its default resolver and settings store.
  setenv("GIO_USE_PROXY_RESOLVER", "gnome", 1);
  setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);  // the GNOME resolver serves GNOME sessions only
  setenv("GSETTINGS_BACKEND", "memory", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
