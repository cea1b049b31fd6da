/*
 * Tests AssetServer over a pack of seven files opened as an AssetTable and served under a base
 * Content-Security-Policy. The first test traces how request paths map to packed files and MIME
 * types in the manner of a single-page application. The second checks that only HTML responses
 * carry the policy, extended by the pack's script hashes. page_policy is then checked on its own.
 */
#include "framework/asset_server.h"

#include <gtest/gtest.h>

namespace {

fw::AssetFile file(std::string path, std::string text) { return {std::move(path), {text.begin(), text.end()}}; }

class AssetServerTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> pack = fw::pack_assets({
      file("/index.html", "<main>app</main>"),
      file("/about.html", "<p>about</p>"),
      file("/docs/index.html", "<p>docs</p>"),
      file("/DesktopApplication.js", "entry()"),
      file("/shared-a1b2c3d4.js", "chunk()"),
      file("/fonts/Figtree 400.ttf", "font"),
      file("/client-configuration.json", "{}"),
  });
  // The result of open is dereferenced unchecked; pack is declared first, so it is built before
  // the table.
  fw::AssetTable table = *fw::AssetTable::open(pack);
  fw::AssetServer server{table, "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'"};
};

TEST_F(AssetServerTest, ResolvesRequestPathsLikeASinglePageApplication) {
  struct Case {
    const char* request;
    const char* served;
    const char* mime;
  };
  // Empty, root and unknown paths, even /missing.js, fall back to /index.html with 200. A bare
  // name tries .html, and a directory tries index.html. Query and fragment are dropped and %20 is
  // decoded.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/config/account", "/index.html", "text/html"},
      {"/config/account/", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/DesktopApplication.js", "/DesktopApplication.js", "text/javascript"},
      {"/DesktopApplication.js?v=2#x", "/DesktopApplication.js", "text/javascript"},
      {"/shared-a1b2c3d4.js", "/shared-a1b2c3d4.js", "text/javascript"},
      {"/fonts/Figtree%20400.ttf", "/fonts/Figtree 400.ttf", "font/ttf"},
      {"/client-configuration.json", "/client-configuration.json", "application/json"},
      {"/missing.js", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto response = server.serve(c.request);
    EXPECT_EQ(response.status, 200) << c.request;
    EXPECT_EQ(response.path, c.served) << c.request;
    EXPECT_EQ(response.mime, c.mime) << c.request;
  }
  auto deep = server.serve("/config/account");
  EXPECT_EQ(std::string(deep.body.begin(), deep.body.end()), "<main>app</main>");
}

// The policy's script-src gets the hashes of entry() and chunk() after 'self', in that order,
// while default-src and style-src stay as given. A script response carries no header at all.
TEST_F(AssetServerTest, PolicyGoesWithHtmlOnlyAndExtendsScriptSrcOnly) {
  auto page = server.serve("/config/account");
  ASSERT_EQ(page.headers.size(), 1u);
  EXPECT_EQ(page.headers[0].first, "Content-Security-Policy");
  EXPECT_EQ(page.headers[0].second, "default-src 'self'; script-src 'self' " + fw::sha256_source("entry()") + " " +
                                        fw::sha256_source("chunk()") + "; style-src 'self' 'unsafe-inline'");
  EXPECT_TRUE(server.serve("/DesktopApplication.js").headers.empty());
}

// script-src is the last directive and has no trailing semicolon, yet both hash lists are still
// appended to it.
TEST(PagePolicy, AppendsToTheLastDirectiveToo) {
  EXPECT_EQ(fw::page_policy("default-src 'self'; script-src 'self'", {"'sha256-a'"}, {"'sha256-b'"}),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'");
}

}  // namespace
