// Packs the built web UI into the asset table embedded in the executable.
#include "framework/asset_pack.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>

// Exits with 2 on wrong usage and 1 on any other failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asset_pack <web build directory> <output pack>\n");
    return 2;
  }
  if (sodium_init() < 0) return 1;
  try {
    auto files = fw::read_asset_directory(argv[1]);
    // An empty directory is refused instead of writing an empty pack.
    if (files.empty()) {
      std::fprintf(stderr, "asset_pack: %s holds no files; build the web UI first\n", argv[1]);
      return 1;
    }
    auto pack = fw::pack_assets(files);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    // A failed open leaves the stream failed, so this one check covers both open and write errors.
    if (!out) {
      std::fprintf(stderr, "asset_pack: cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    // Errors thrown while reading or packing end up here.
    std::fprintf(stderr, "asset_pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
