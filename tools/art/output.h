// Writing what make_art makes: plain files and asset bundles, each replaced whole.
#pragma once

#include <string>
#include <vector>

namespace artgen {

// Writes `<path>.tmp` and renames it over `_path`, making the folders on the way, so that a
// failed run never leaves a half-written file.
[[nodiscard]] bool WriteFileAtomically(const std::string& _path, const std::string& _bytes, std::string& _error);

struct BundleFile {
  std::string asset;  // the asset name the manifest lists ("" for a file no manifest row names)
  std::string type;   // "template", "atlas", "sprite", "texture"
  std::string file;   // the zip entry
  std::string bytes;
};

// A zip file whose first entry is the manifest {"bundle": ..., "assets": [...]} listing the named
// files in order. Entries carry one fixed timestamp, so the same files give the same bytes.
[[nodiscard]] bool WriteBundle(const std::string& _path, const std::string& _bundleName, const std::vector<BundleFile>& _files,
                               std::string& _error);

}  // namespace artgen
