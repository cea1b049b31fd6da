/*
 * Builds the embedded asset pack. It collects a directory's files, brotli-compresses each one, and
 * computes CSP hashes of script files and of the inline scripts in HTML pages. It then lays the
 * files out behind a minimal perfect hash: place picks a displacement per bucket so that n paths
 * fill exactly n slots. AssetTable::find repeats the same asset_hash steps, so the hash, the
 * bucket count and the slot layout must stay in step with the reader. All integers are
 * little-endian, and all offsets count from the start of the heap that ends the pack.
 */
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "framework/asset_pack.h"

namespace fw {
namespace {

constexpr std::uint32_t kMagic = 0x41524d4c;  // "LMRA"

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first, so 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes) {
  // The buffer starts at brotli's worst-case bound, so compression has room; size is then updated
  // in place to the real length.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                             &size, out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string_view text(const AssetFile& file) {
  // A view over the file's bytes, valid only while the file lives.
  return {reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()};
}

// Chooses a displacement per bucket so that every key lands in its own slot.
std::vector<std::uint32_t> place(const std::vector<AssetFile>& files, std::uint32_t buckets,
                                 std::vector<std::uint32_t>& slot_of) {
  const auto n = static_cast<std::uint32_t>(files.size());
  std::vector<std::vector<std::uint32_t>> members(buckets);
  // Each key first goes to a bucket chosen by its seed-0 hash.
  for (std::uint32_t i = 0; i < n; ++i) members[asset_hash(files[i].path, 0) % buckets].push_back(i);
  std::vector<std::uint32_t> order(buckets);
  for (std::uint32_t b = 0; b < buckets; ++b) order[b] = b;
  // The largest buckets are placed first, while most slots are still free. stable_sort keeps
  // buckets of equal size in bucket order, so the result is reproducible.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return members[a].size() > members[b].size(); });
  std::vector<bool> taken(n, false);
  std::vector<std::uint32_t> displacement(buckets, 0);
  slot_of.assign(n, 0);
  for (std::uint32_t b : order) {
    if (members[b].empty()) continue;
    // Displacement 0 is never chosen, so the reader can treat 0 as an empty bucket. Each try
    // hashes every member with seed d and accepts d only if all land on distinct free slots. Paths
    // must be distinct, since equal keys share a slot under every d.
    for (std::uint32_t d = 1;; ++d) {
      std::vector<std::uint32_t> slots;
      for (std::uint32_t i : members[b]) {
        std::uint32_t slot = asset_hash(files[i].path, d) % n;
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      // A member hit a taken or repeated slot, so the next displacement is tried.
      if (slots.size() != members[b].size()) continue;
      for (std::size_t k = 0; k < slots.size(); ++k) {
        taken[slots[k]] = true;
        slot_of[members[b][k]] = slots[k];
      }
      displacement[b] = d;
      break;
    }
  }
  return displacement;
}

}  // namespace

// FNV-1a over the key's bytes, with the seed mixed into the starting value and a final
// shift-multiply mix. Seed 0 picks the bucket; the bucket's displacement, used as the seed, picks
// the slot.
std::uint64_t asset_hash(std::string_view key, std::uint32_t seed) {
  std::uint64_t h = 14695981039346656037ull ^ (static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The encoded length includes the terminating NUL, so std::string stops at the end of the base64
  // text.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  // The result is 'sha256-' followed by padded base64 and a closing quote, in the form of a CSP
  // source expression.
  return "'sha256-" + std::string(b64) + "'";
}

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> bodies;
  // Searching runs on a lowercased copy so tags match in any case. Lowercasing keeps every offset,
  // so bodies are cut from the original text.
  std::string lower(html);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t at = 0;
  while ((at = lower.find("<script", at)) != std::string::npos) {
    std::size_t open_end = lower.find('>', at);
    if (open_end == std::string::npos) break;
    std::string_view tag(lower.data() + at, open_end - at);
    std::size_t close = lower.find("</script", open_end);
    // An unclosed script ends the scan.
    if (close == std::string::npos) break;
    // A script with a src attribute has no inline body to hash: <script>a()</script><script
    // src=x.js></script> yields only a().
    if (tag.find(" src=") == std::string_view::npos && tag.find(" src =") == std::string_view::npos) {
      bodies.emplace_back(html.substr(open_end + 1, close - open_end - 1));
    }
    // Scanning resumes at the closing tag, so script text containing <script is not read as a new
    // tag.
    at = close;
  }
  return bodies;
}

std::vector<AssetFile> read_asset_directory(const std::filesystem::path& root) {
  std::vector<AssetFile> files;
  // Only regular files are packed. Each path is made relative to root, with forward slashes and a
  // leading slash.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    AssetFile file{"/" + entry.path().lexically_relative(root).generic_string(),
                   {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    files.push_back(std::move(file));
  }
  // Sorting by path gives one order whatever order the directory iteration yields.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return files;
}

std::vector<std::uint8_t> pack_assets(const std::vector<AssetFile>& files) {
  const auto n = static_cast<std::uint32_t>(files.size());
  // About four keys per bucket, so 10 files give 3 buckets.
  const std::uint32_t buckets = std::max<std::uint32_t>(1, n / 4 + 1);
  std::vector<std::uint32_t> slot_of;
  // With no files, place is skipped because it would take slots modulo zero; every bucket then
  // keeps displacement 0.
  std::vector<std::uint32_t> displacement = n ? place(files, buckets, slot_of) : std::vector<std::uint32_t>(buckets);

  std::vector<std::string> scripts;
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  for (const auto& file : files) {
    // Every .js file gets one hash of its bytes, and every .html page gets an entry, possibly with
    // an empty hash list.
    if (file.path.ends_with(".js")) scripts.push_back(sha256_source(text(file)));
    if (file.path.ends_with(".html")) {
      std::vector<std::string> hashes;
      for (const auto& body : inline_scripts(text(file))) hashes.push_back(sha256_source(body));
      pages.emplace_back(file.path, std::move(hashes));
    }
  }

  // Layout: header, displacements, slots, hash lists, then strings and data.
  std::vector<std::uint8_t> heap;
  auto add = [&heap](std::string_view bytes) {
    auto offset = static_cast<std::uint32_t>(heap.size());
    heap.insert(heap.end(), bytes.begin(), bytes.end());
    return std::pair{offset, static_cast<std::uint32_t>(bytes.size())};
  };
  // Each slot holds the path offset, path length, data offset, compressed length and uncompressed
  // size.
  std::vector<std::array<std::uint32_t, 5>> slots(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    auto compressed = compress(files[i].bytes);
    auto [path_off, path_len] = add(files[i].path);
    auto [data_off, data_len] = add({reinterpret_cast<const char*>(compressed.data()), compressed.size()});
    // Slots are filled at the positions place chose, not in file order.
    slots[slot_of[i]] = {path_off, path_len, data_off, data_len, static_cast<std::uint32_t>(files[i].bytes.size())};
  }

  std::vector<std::uint8_t> index;
  put32(index, kMagic);
  // Format version; AssetTable::open accepts only 1.
  put32(index, 1);
  put32(index, n);
  put32(index, buckets);
  for (auto d : displacement) put32(index, d);
  for (const auto& slot : slots)
    for (auto v : slot) put32(index, v);
  auto put_list = [&](const std::vector<std::string>& list) {
    put32(index, static_cast<std::uint32_t>(list.size()));
    for (const auto& s : list) {
      auto [off, len] = add(s);
      put32(index, off);
      put32(index, len);
    }
  };
  // Hash strings are added to the heap after all file data, so their offsets follow it.
  put_list(scripts);
  put32(index, static_cast<std::uint32_t>(pages.size()));
  for (const auto& [path, hashes] : pages) {
    auto [off, len] = add(path);
    put32(index, off);
    put32(index, len);
    put_list(hashes);
  }
  // The heap size lets the reader check that nothing is missing or left over after the index.
  put32(index, static_cast<std::uint32_t>(heap.size()));
  index.insert(index.end(), heap.begin(), heap.end());
  return index;
}

}  // namespace fw
