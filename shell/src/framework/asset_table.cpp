/*
 * Reads the pack produced by pack_assets, keeping views into it rather than copies. open walks the
 * header, displacements, slots, hash lists and heap with a bounds-checked reader. It also confirms
 * that every string and data range lies inside the heap, so entry and find can later read words
 * without checks. Lookups repeat the writer's two-step hash, and the slot's stored path is
 * compared to reject keys that are not in the pack.
 */
#include <brotli/decode.h>

#include <algorithm>

#include "framework/asset_pack.h"

namespace fw {
namespace {

constexpr std::uint32_t kMagic = 0x41524d4c;
constexpr std::size_t kSlotWords = 5;

// Sequential little-endian reader that refuses to step past the end.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ok = true;

  std::uint32_t u32() {
    // The subtraction form cannot overflow as at + 4 could. Once a read fails, every later read
    // returns 0 and ok stays false, so checks can be made after several reads.
    if (!ok || bytes.size() - at < 4) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    at += 4;
    return v;
  }
  void skip(std::size_t words) {
    // Dividing the remaining bytes avoids overflowing words * 4.
    if (!ok || (bytes.size() - at) / 4 < words)
      ok = false;
    else
      at += words * 4;
  }
};

// Unchecked read, used only inside ranges that open has verified.
std::uint32_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return v;
}

}  // namespace

std::optional<AssetTable> AssetTable::open(std::span<const std::uint8_t> pack) {
  Reader r{pack};
  AssetTable table;
  // A wrong magic number or a version other than 1 rejects the pack.
  if (r.u32() != kMagic || r.u32() != 1) return std::nullopt;
  table.count_ = r.u32();
  table.buckets_ = r.u32();
  // Zero buckets would make find divide by zero.
  if (!r.ok || table.buckets_ == 0) return std::nullopt;
  // Only offsets are kept for the displacement and slot arrays; skip confirms that they fit.
  table.displacements_ = r.at;
  r.skip(table.buckets_);
  table.entries_ = r.at;
  r.skip(static_cast<std::size_t>(table.count_) * kSlotWords);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> scripts(r.u32());
  // Each list entry takes 8 bytes, so a count above the pack size cannot be real; rejecting it
  // early bounds the allocation by the pack size.
  if (!r.ok || scripts.size() > pack.size()) return std::nullopt;
  for (auto& [off, len] : scripts) off = r.u32(), len = r.u32();
  std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::uint32_t>>>>
      pages(r.u32());
  if (!r.ok || pages.size() > pack.size()) return std::nullopt;
  for (auto& [path, hashes] : pages) {
    path = {r.u32(), r.u32()};
    std::uint32_t count = r.u32();
    if (!r.ok || count > pack.size()) return std::nullopt;
    hashes.resize(count);
    for (auto& [off, len] : hashes) off = r.u32(), len = r.u32();
  }
  std::uint32_t heap_size = r.u32();
  // The heap must end exactly at the end of the pack, with nothing missing or left over.
  if (!r.ok || pack.size() - r.at != heap_size) return std::nullopt;
  std::span<const std::uint8_t> heap = pack.subspan(r.at);
  auto str = [&heap](std::pair<std::uint32_t, std::uint32_t> ref) -> std::optional<std::string> {
    // ref is (offset, length), and the check is written so that offset plus length cannot
    // overflow.
    if (ref.first > heap.size() || heap.size() - ref.first < ref.second) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(heap.data() + ref.first), ref.second);
  };
  for (auto ref : scripts) {
    auto s = str(ref);
    if (!s) return std::nullopt;
    table.script_hashes_.push_back(*s);
  }
  for (auto& [path_ref, hash_refs] : pages) {
    auto path = str(path_ref);
    if (!path) return std::nullopt;
    std::vector<std::string> hashes;
    for (auto ref : hash_refs) {
      auto s = str(ref);
      if (!s) return std::nullopt;
      hashes.push_back(*s);
    }
    table.page_hashes_.emplace_back(*path, std::move(hashes));
  }
  for (std::uint32_t slot = 0; slot < table.count_; ++slot) {
    std::size_t at = table.entries_ + slot * kSlotWords * 4;
    std::uint32_t p_off = word(pack, at), p_len = word(pack, at + 4), d_off = word(pack, at + 8),
                  d_len = word(pack, at + 12);
    // Every slot's path and data ranges are checked once, here.
    if (!str({p_off, p_len}) || !str({d_off, d_len})) return std::nullopt;
  }
  // The table keeps views into pack, so pack must outlive it.
  table.pack_ = pack;
  table.heap_ = heap;
  return table;
}

Asset AssetTable::entry(std::uint32_t slot) const {
  std::size_t at = entries_ + slot * kSlotWords * 4;
  auto w = [&](int k) { return word(pack_, at + 4 * k); };
  return {std::string_view(reinterpret_cast<const char*>(heap_.data() + w(0)), w(1)), heap_.subspan(w(2), w(3)), w(4)};
}

std::optional<Asset> AssetTable::find(std::string_view path) const {
  if (count_ == 0) return std::nullopt;
  // Same hashing as the writer: the bucket comes from seed 0, then the slot from the bucket's
  // displacement, modulo the count.
  std::uint32_t bucket = static_cast<std::uint32_t>(asset_hash(path, 0) % buckets_);
  std::uint32_t d = word(pack_, displacements_ + 4 * bucket);
  // Displacement 0 marks a bucket no key fell into, so the path is not in the pack.
  if (d == 0) return std::nullopt;
  Asset asset = entry(static_cast<std::uint32_t>(asset_hash(path, d) % count_));
  // Any key maps to some slot, so the stored path must match for the lookup to succeed.
  if (asset.path != path) return std::nullopt;
  return asset;
}

std::vector<std::string> AssetTable::inline_hashes(std::string_view page) const {
  for (const auto& [path, hashes] : page_hashes_)
    if (path == page) return hashes;
  return {};
}

std::optional<std::vector<std::uint8_t>> decompress(const Asset& asset) {
  // Capacity is exactly the recorded size, with at least one byte for an empty asset. Longer
  // output therefore fails to decode, and shorter output fails the size check.
  std::vector<std::uint8_t> out(std::max<std::size_t>(asset.size, 1));
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != asset.size) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace fw
