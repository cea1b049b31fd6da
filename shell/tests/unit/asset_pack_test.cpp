/*
 * Checks the asset pack end to end. A fixture of 424 files is packed with pack_assets and reopened
 * with AssetTable::open, and every path must then be found and decompress to its original bytes,
 * while near-miss paths are not found. Further tests check the list of script hashes and the
 * per-page inline-script hashes the pack keeps, the sha256_source expression format, how
 * inline_scripts picks scripts, and that open refuses packs damaged in several ways.
 */
#include "framework/asset_pack.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace {

// Copies the text byte for byte into the file's contents.
fw::AssetFile file(std::string path, std::string text) { return {std::move(path), {text.begin(), text.end()}}; }

std::vector<fw::AssetFile> fixture() {
  std::vector<fw::AssetFile> files = {
      file("/index.html", "<html><script type=\"module\" src=\"/DesktopApplication.js\"></script></html>"),
      file("/inline.html", "<p><SCRIPT>alert(1)</SCRIPT><script src=/x.js></script><script>b()</script></p>"),
      file("/DesktopApplication.js", "console.log('entry');"),
      file("/empty.txt", ""),
  };
  // Enough names to need real displacement work in the perfect hash.
  for (int i = 0; i < 420; ++i) files.push_back(file("/shared-" + std::to_string(i * 7919) + ".js", std::to_string(i)));
  return files;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AssetPack, EveryPackedFileIsFoundWithItsBytesAndNothingElseIs) {
  ASSERT_GE(sodium_init(), 0);
  auto files = fixture();
  auto pack = fw::pack_assets(files);
  auto table = fw::AssetTable::open(pack);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), files.size());
  for (const auto& f : files) {
    auto asset = table->find(f.path);
    ASSERT_TRUE(asset) << f.path;
    auto bytes = fw::decompress(*asset);
    ASSERT_TRUE(bytes) << f.path;
    EXPECT_EQ(*bytes, f.bytes) << f.path;
  }
  // Each name must miss exactly: no leading slash, wrong case, a trailing slash, or /shared-1.js,
  // whose number is no multiple of 7919.
  for (const char* missing : {"/", "index.html", "/INDEX.HTML", "/shared-1.js", "/index.html/"}) {
    EXPECT_FALSE(table->find(missing)) << missing;
  }
}

TEST(AssetPack, KeepsScriptHashesAndInlineScriptHashesPerPage) {
  auto files = fixture();
  auto table = fw::AssetTable::open(fw::pack_assets(files));
  ASSERT_TRUE(table);
  // 421 is the 420 generated scripts plus /DesktopApplication.js, which the test expects to come
  // first.
  EXPECT_EQ(table->script_hashes().size(), 421u);
  EXPECT_EQ(table->script_hashes().front(), fw::sha256_source("console.log('entry');"));
  EXPECT_TRUE(table->inline_hashes("/index.html").empty());
  // The uppercase SCRIPT tag counts as inline, the one with src does not, and hashes keep page
  // order.
  EXPECT_EQ(table->inline_hashes("/inline.html"),
            (std::vector<std::string>{fw::sha256_source("alert(1)"), fw::sha256_source("b()")}));
}

TEST(AssetPack, Sha256SourceExpression) {
  // Expects the quoted 'sha256-…' form with a base64 digest, here for the empty source.
  EXPECT_EQ(fw::sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

TEST(AssetPack, RefusesDamagedPacks) {
  const auto files = fixture();
  auto good = fw::pack_assets(files);
  // Offset the test treats as the first index slot: with 424 files, 424/4+1 = 107, so 16 + 4*107 =
  // 444.
  const std::size_t first_slot = 16 + 4 * (files.size() / 4 + 1);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const std::vector<Case> cases = {
      {"empty", [](auto& p) { p.clear(); }},
      {"wrong magic", [](auto& p) { p[0] ^= 0xff; }},
      {"truncated heap", [](auto& p) { p.resize(p.size() - 1); }},
      {"truncated index", [](auto& p) { p.resize(40); }},
      {"slot pointing past the heap", [&](auto& p) { p[first_slot + 3] = 0x7f; }},
      {"huge hash count", [](auto& p) { p.insert(p.end(), 4, 0); }},
  };
  // Each case damages a fresh copy of the good pack, so the damage never accumulates.
  for (const auto& c : cases) {
    auto pack = good;
    c.damage(pack);
    EXPECT_FALSE(fw::AssetTable::open(pack)) << c.name;
  }
}

TEST(AssetPack, InlineScriptsIgnoresScriptsWithSource) {
  EXPECT_TRUE(fw::inline_scripts("<script type=module src=\"/a.js\"></script>").empty());
  // The script body is returned verbatim, newlines included.
  EXPECT_EQ(fw::inline_scripts("<script>\n1\n</script>"), std::vector<std::string>{"\n1\n"});
}

}  // namespace
