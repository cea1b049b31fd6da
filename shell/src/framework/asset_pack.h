#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The embedded web UI: a brotli-compressed file table behind a static perfect
// hash, with the SHA-256 source expressions the content policy needs (one per
// script file, and per HTML page the hashes of its inline scripts).

struct AssetFile {
  std::string path;  // with a leading "/"
  std::vector<std::uint8_t> bytes;
};

std::vector<AssetFile> read_asset_directory(const std::filesystem::path& root);
std::vector<std::uint8_t> pack_assets(const std::vector<AssetFile>& files);

// "'sha256-<base64>'" of the bytes.
std::string sha256_source(std::string_view bytes);
// The bodies of the inline (src-less) scripts of an HTML page.
std::vector<std::string> inline_scripts(std::string_view html);

struct Asset {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::uint32_t size = 0;
};

class AssetTable {
 public:
  // Checks the pack's structure; nothing in it is trusted before that.
  static std::optional<AssetTable> open(std::span<const std::uint8_t> pack);

  std::optional<Asset> find(std::string_view path) const;
  std::size_t size() const { return count_; }
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  std::vector<std::string> inline_hashes(std::string_view page) const;

 private:
  std::span<const std::uint8_t> pack_;
  std::span<const std::uint8_t> heap_;
  std::uint32_t count_ = 0;
  std::uint32_t buckets_ = 0;
  std::size_t displacements_ = 0;
  std::size_t entries_ = 0;
  std::vector<std::string> script_hashes_;
  std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes_;

  Asset entry(std::uint32_t slot) const;
};

std::optional<std::vector<std::uint8_t>> decompress(const Asset& asset);

std::uint64_t asset_hash(std::string_view key, std::uint32_t seed);

}  // namespace fw
