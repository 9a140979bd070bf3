/*
 * Writes plain files and zip bundles by building each at the target path plus .tmp and renaming it
 * into place once it is complete. Both writers make the parent folder first, and a step that fails
 * sets _error and returns false while the old target stays as it was. Two writers of the same path
 * at once would share the temporary name, so they must not overlap.
 */
#include "art/output.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen {
namespace {

namespace fs = std::filesystem;

// 2020-01-01 00:00:00 in MS-DOS form: a date every zip reader shows, never the build's clock.
constexpr zip_uint16_t DOS_TIME = 0;
// The years since 1980 start at bit 9, the month at bit 5 and the day fills the low bits, which
// gives 20513.
constexpr zip_uint16_t DOS_DATE = ((2020 - 1980) << 9) | (1 << 5) | 1;

bool MakeParent(const std::string& _path, std::string& _error) {
  std::error_code ec;
  const fs::path parent = fs::path(_path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    _error = "cannot make the folder " + parent.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool RenameInto(const std::string& _from, const std::string& _to, std::string& _error) {
  std::error_code ec;
  fs::rename(_from, _to, ec);
  if (ec) {
    // The message is built first because the remove below reuses ec.
    _error = "cannot move " + _from + " to " + _to + ": " + ec.message();
    fs::remove(_from, ec);
    return false;
  }
  return true;
}

bool EndsWith(const std::string& _s, const std::string& _end) {
  return _s.size() >= _end.size() && _s.compare(_s.size() - _end.size(), _end.size(), _end) == 0;
}

}  // namespace

bool WriteFileAtomically(const std::string& _path, const std::string& _bytes, std::string& _error) {
  if (!MakeParent(_path, _error)) return false;
  const std::string temp = _path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(_bytes.data(), static_cast<std::streamsize>(_bytes.size()));
    out.flush();
    // The flush comes first, so this one test catches a failed open, a failed write and data that
    // was still in the buffer; the block then closes the file before the rename.
    if (!out) {
      _error = "cannot write " + temp;
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  return RenameInto(temp, _path, _error);
}

bool WriteBundle(const std::string& _path, const std::string& _bundleName, const std::vector<BundleFile>& _files,
                 std::string& _error) {
  if (!MakeParent(_path, _error)) return false;
  nlohmann::ordered_json assets = nlohmann::ordered_json::array();
  for (const BundleFile& f : _files) {
    if (!f.asset.empty()) assets.push_back({{"name", f.asset}, {"type", f.type}, {"file", f.file}});
  }
  const std::string manifest = nlohmann::ordered_json{{"bundle", _bundleName}, {"assets", std::move(assets)}}.dump(1);

  const std::string temp = _path + ".tmp";
  std::error_code ec;
  fs::remove(temp, ec);
  int zerr = 0;
  zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (zip == nullptr) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    _error = "cannot create " + temp + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  const auto fail = [&](const std::string& _what) {
    // The error text belongs to the open archive, so it must be copied before zip_discard frees
    // it. A failed zip_close leaves the archive open, so this order works there too.
    _error = _what + " in " + temp + ": " + zip_strerror(zip);
    zip_discard(zip);
    fs::remove(temp, ec);
    return false;
  };
  const auto add = [&](const std::string& _entry, const std::string& _bytes) {
    // The buffers stay alive until zip_close below, so libzip need not copy them.
    zip_source_t* source = zip_source_buffer(zip, _bytes.data(), _bytes.size(), 0);
    if (source == nullptr) return false;
    // On success the archive owns the source; on failure it is still ours to free. A repeated
    // entry name replaces the earlier entry.
    const zip_int64_t index = zip_file_add(zip, _entry.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // PNG data is compressed already; deflating it again only costs time.
    const bool stored = EndsWith(_entry, ".png");
    return zip_set_file_compression(zip, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 9) == 0 &&
           zip_file_set_dostime(zip, i, DOS_TIME, DOS_DATE, 0) == 0;
  };
  if (!add("AssetBundleManifest", manifest)) return fail("cannot add the manifest");
  for (const BundleFile& f : _files) {
    if (!add(f.file, f.bytes)) return fail("cannot add " + f.file);
  }
  if (zip_close(zip) != 0) return fail("cannot finish the archive");
  return RenameInto(temp, _path, _error);
}

}  // namespace artgen
