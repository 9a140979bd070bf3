// Index:
//   [paths]        relative paths that must stay inside their folder
//   [texture]      the PNG header check and the run-wide ids
//   [sprites]      Sprite, SpriteAtlas (its file format), Template, the manifest
//   [readers]      textures, atlases and templates read from a folder or an archive alike
//   [bundle]       AssetBundle on libzip
//   [assets]       built-in resources and the frame-start queue
//   [instantiate]  copying a template into the scene tree
#include "engine/assets.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/codec_libraries.h"
#include "engine/files.h"
#include "engine/json_depth.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

using nlohmann::json;

namespace {

// ---- [paths]

// A path written inside a data file (a manifest's "file", an atlas's "texture", a resource
// path) that cannot reach out of the folder or archive it belongs to.
bool StaysInside(std::string_view _path) {
  // An empty path, an absolute one and one with a backslash fail at once. The loop below splits at
  // '/' alone, so a backslash, which Windows takes as a separator, could otherwise hide a ".."
  // part.
  if (_path.empty() || _path.front() == '/' || _path.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes the size itself, so a path ending in '/' still gets its last, empty part
  // looked at; `substr` accepts a start equal to the size.
  while (start <= _path.size()) {
    const size_t slash = _path.find('/', start);
    const std::string_view part = _path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Whole parts are compared, not substrings: "a/../b" gives the parts "a" and ".." and is
    // refused, while "a..b/c" passes.
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// "ui/icons.atlas.json" -> "ui"; "icons.atlas.json" -> "".
std::string FolderOf(const std::string& _path) {
  const size_t slash = _path.rfind('/');
  return slash == std::string::npos ? std::string() : _path.substr(0, slash);
}

std::string InFolder(const std::string& _folder, const std::string& _path) {
  // A file at the top of its source has the folder "". Joining that with a slash would give
  // "/icons.png", an absolute path, so the path is returned unchanged.
  return _folder.empty() ? _path : _folder + "/" + _path;
}

void SetError(std::string* _error, std::string _text) {
  // Callers that don't want the reason pass null, and the text is dropped.
  if (_error) *_error = std::move(_text);
}

// ---- [texture]

constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger images than this are refused before anything tries to decode them.
constexpr uint32_t MAX_TEXTURE_SIDE = 16384;

// The caller must have checked that four bytes exist at `_at`; nothing is tested here. The bytes
// are read as unsigned so that values from 0x80 up are not sign-extended when widened. The bytes
// 00 00 01 00 give 256.
uint32_t ReadBigEndian32(const std::string& _bytes, size_t _at) {
  const auto* p = reinterpret_cast<const unsigned char*>(_bytes.data() + _at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint64_t NextTextureId() noexcept {
  // Counting starts at 1, so no texture gets the id 0. The counter is a plain integer without a
  // lock, so textures are to be made on one thread at a time.
  static uint64_t s_next = 0;
  return ++s_next;
}

}  // namespace

// Checks the signature and the first chunk and keeps the bytes still encoded. Nothing is
// decompressed and later chunks are not looked at, so a texture that loads here can still fail
// when its pixels are decoded.
std::shared_ptr<Texture> Texture::FromPng(std::string _name, std::string _png, std::string* _error) {
  const std::string what = "'" + _name + "' is not a PNG image: ";
  // Signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
  constexpr size_t IHDR_END = 8 + 4 + 4 + 13 + 4;
  // The size test has to come first: `std::equal` reads eight bytes from the data whatever its
  // length.
  if (_png.size() < PNG_SIGNATURE.size() ||
      !std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), reinterpret_cast<const unsigned char*>(_png.data()))) {
    SetError(_error, what + "the file does not start with the PNG signature");
    return nullptr;
  }
  // IHDR_END is 33. Once this test has passed, the fixed offsets read below, the last being bytes
  // 29 to 32, all lie inside the string.
  if (_png.size() < IHDR_END) {
    SetError(_error, what + "the file ends inside its header (" + std::to_string(_png.size()) + " bytes)");
    return nullptr;
  }
  // The chunk's length sits at byte 8, right after the signature, and its type at byte 12.
  if (ReadBigEndian32(_png, 8) != 13 || _png.compare(12, 4, "IHDR") != 0) {
    SetError(_error, what + "the first chunk is not a 13-byte IHDR");
    return nullptr;
  }
  // A PNG chunk's checksum covers its type and data but not its length field, so it runs over 17
  // bytes from byte 12. The stored value follows them at 12 + 17 = 29.
  const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(_png.data() + 12), 4 + 13);
  if (crc != ReadBigEndian32(_png, 29)) {
    SetError(_error, what + "the IHDR checksum does not match (a damaged file)");
    return nullptr;
  }
  const uint32_t width = ReadBigEndian32(_png, 16);
  const uint32_t height = ReadBigEndian32(_png, 20);
  // The numbers are compared while still unsigned, so a huge value cannot pass as a negative one.
  // The limit also makes the casts to int below lossless.
  if (width == 0 || height == 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE) {
    SetError(_error, what + "its size " + std::to_string(width) + " x " + std::to_string(height) + " is not between 1 and " +
                         std::to_string(MAX_TEXTURE_SIDE) + " pixels a side");
    return nullptr;
  }
  return std::shared_ptr<Texture>(
      new Texture(std::move(_name), std::move(_png), static_cast<int>(width), static_cast<int>(height)));
}

// The id is drawn for each object, not for each file: loading the same PNG twice gives two
// textures with different ids.
Texture::Texture(std::string _name, std::string _png, int _width, int _height)
    : Asset(std::move(_name)), m_png(std::move(_png)), m_width(_width), m_height(_height), m_id(NextTextureId()) {}

// ---- [sprites]

Sprite::Sprite(std::string _name, std::shared_ptr<const Texture> _texture, Rect _rect, Rect _border)
    : Asset(std::move(_name)), m_texture(std::move(_texture)), m_rect(_rect), m_border(_border) {}

Sprite::Sprite(std::string _name, std::shared_ptr<const Texture> _texture)
    : Asset(std::move(_name)), m_texture(std::move(_texture)) {
  // The rect covers the whole texture, in pixels. With a null texture it keeps its default value.
  if (m_texture) m_rect = Rect{0.0f, 0.0f, static_cast<float>(m_texture->width()), static_cast<float>(m_texture->height())};
}

void SpriteAtlas::Add(SpritePtr _sprite) {
  if (!_sprite) return;
  // The first sprite of a name is the one found; the file reader refuses duplicates outright.
  m_index.emplace(_sprite->name(), m_sprites.size());
  // The index entry above holds the position this push fills, so it has to be made before the
  // push, and also before the move, while `_sprite` still has its name. A sprite with a name
  // already taken is stored too, but a lookup by name does not reach it.
  m_sprites.push_back(std::move(_sprite));
}

SpritePtr SpriteAtlas::GetSprite(std::string_view _name) const {
  const auto it = m_index.find(std::string(_name));
  // The index holds positions rather than pointers into `m_sprites`, so it stays right when the
  // vector grows and moves its elements.
  return it == m_index.end() ? nullptr : m_sprites[it->second];
}

namespace {

// Four numbers [a, b, c, d] into a Rect; false with the reason.
bool ReadFour(const json& _v, Rect& _out, std::string& _error) {
  // `_out` is written once all four numbers have been read, so on failure the caller's rect is
  // unchanged.
  if (!_v.is_array() || _v.size() != 4) {
    _error = "expected [x, y, w, h], found " + field::Describe(_v);
    return false;
  }
  std::array<float, 4> n{};
  for (size_t i = 0; i < 4; ++i) {
    if (!_v[i].is_number() || !std::isfinite(_v[i].get<double>())) {
      _error = "expected four numbers, found " + field::Describe(_v);
      return false;
    }
    n[i] = _v[i].get<float>();
  }
  _out = Rect{n[0], n[1], n[2], n[3]};
  return true;
}

std::string RectText(const Rect& _r) { return fmt::format("[{}, {}, {}, {}]", _r.x, _r.y, _r.w, _r.h); }

}  // namespace

// Builds the atlas in one pass and gives up at the first problem, so the caller gets either a
// complete atlas or null with the reason. The texture is loaded through the callback before the
// sprites are read, because their rects are checked against its size.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(
    std::string _name, std::string_view _text,
    const std::function<std::shared_ptr<const Texture>(const std::string& _path, std::string* _error)>& _loadTexture,
    std::string* _error) {
  const std::string what = "atlas '" + _name + "': ";
  // The nesting is checked on the raw text, before the parser builds a tree from it.
  if (!CheckJsonDepth(_text, "atlas '" + _name + "'", _error)) return nullptr;
  json doc;
  try {
    doc = json::parse(_text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    SetError(_error, what + "not valid JSON (" + e.what() + ")");
    return nullptr;
  }
  // The `contains` tests must come first: `doc` is not const, so `doc["texture"]` on a missing key
  // would add a null member instead of failing.
  if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string() || !doc.contains("sprites") ||
      !doc["sprites"].is_array()) {
    SetError(_error, what + "an atlas file is {\"texture\": \"file.png\", \"sprites\": [...]}");
    return nullptr;
  }
  const std::string texturePath = doc["texture"].get<std::string>();
  // The path is checked before the callback sees it, since `ReadAtlas` joins it to the atlas's
  // folder without another test.
  if (!StaysInside(texturePath)) {
    SetError(_error, what + "texture '" + texturePath + "' must be a path inside the atlas's folder");
    return nullptr;
  }
  std::string error;
  // Without a callback the texture counts as unreadable. The fallback text below covers that case,
  // where `error` stays empty.
  std::shared_ptr<const Texture> texture = _loadTexture ? _loadTexture(texturePath, &error) : nullptr;
  if (!texture) {
    SetError(_error, what + "texture '" + texturePath + "': " + (error.empty() ? "cannot be read" : error));
    return nullptr;
  }
  const float tw = static_cast<float>(texture->width());
  const float th = static_cast<float>(texture->height());
  // The name can be moved away here because `what` already holds a copy for the messages below.
  auto atlas = std::make_shared<SpriteAtlas>(std::move(_name));
  const json& sprites = doc["sprites"];
  for (size_t i = 0; i < sprites.size(); ++i) {
    const json& s = sprites[i];
    std::string where = "sprites[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
      SetError(_error, what + where + ": a sprite is {\"name\": text, \"rect\": [x, y, w, h]}");
      return nullptr;
    }
    const std::string name = s["name"].get<std::string>();
    where += " '" + name + "'";
    // Duplicates have to be caught here, because `Add` would take the second sprite without a word
    // and leave it unreachable by name.
    if (atlas->GetSprite(name)) {
      SetError(_error, what + where + ": duplicate sprite name '" + name + "'");
      return nullptr;
    }
    Rect rect;
    if (!s.contains("rect") || !ReadFour(s["rect"], rect, error)) {
      SetError(_error, what + where + " \"rect\": " + (s.contains("rect") ? error : "missing"));
      return nullptr;
    }
    // Touching the texture's edge is allowed. In a texture 256 wide, x 192 with w 64 ends at 256
    // and passes; x 200 with w 64 ends at 264 and is refused.
    if (rect.w <= 0.0f || rect.h <= 0.0f || rect.x < 0.0f || rect.y < 0.0f || rect.x + rect.w > tw || rect.y + rect.h > th) {
      SetError(_error, what + where + ": rect " + RectText(rect) + " is empty or lies outside the texture '" + texturePath +
                           "' (" + std::to_string(texture->width()) + " x " + std::to_string(texture->height()) + ")");
      return nullptr;
    }
    Rect border;
    if (s.contains("border")) {
      if (!ReadFour(s["border"], border, error)) {
        SetError(_error, what + where + " \"border\": " + error);
        return nullptr;
      }
      // A border is not a rectangle although it uses the same type: x and w are the two horizontal
      // insets, y and h the two vertical ones. For a rect 40 wide, 20 and 20 pass, as they may
      // meet in the middle; 21 and 20 add up to 41 and are refused.
      if (border.x < 0.0f || border.y < 0.0f || border.w < 0.0f || border.h < 0.0f || border.x + border.w > rect.w ||
          border.y + border.h > rect.h) {
        SetError(_error, what + where + ": border " + RectText(border) + " must be insets of at least 0 that fit the rect " +
                             RectText(rect));
        return nullptr;
      }
    }
    // The sprites share one texture pointer, so the texture lives as long as the last of them,
    // even after the atlas is gone.
    atlas->Add(std::make_shared<Sprite>(name, texture, rect, border));
  }
  return atlas;
}

Template::Template(std::string _name, std::shared_ptr<const nlohmann::json> _object, std::vector<SpriteAtlasPtr> _atlases)
    : Asset(std::move(_name)), m_object(std::move(_object)), m_atlases(std::move(_atlases)) {}

SpritePtr Template::FindSprite(std::string_view _name) const {
  // The order of the template's "atlases" list decides: when two atlases have a sprite of the same
  // name, the earlier atlas wins. The pointers are used without a null test, which `ReadTemplate`
  // allows for by failing on an atlas it cannot load.
  for (const auto& atlas : m_atlases) {
    if (SpritePtr s = atlas->GetSprite(_name)) return s;
  }
  return nullptr;
}

// The asset's own name is the fixed manifest name, the one `AssetBundle` reads it by and answers
// to in `LoadUnlogged`. The bundle's name is kept apart from it.
AssetBundleManifest::AssetBundleManifest(std::string _bundleName, std::vector<AssetBundleEntry> _entries)
    : Asset(ASSET_BUNDLE_MANIFEST_NAME), m_bundleName(std::move(_bundleName)), m_entries(std::move(_entries)) {}

const AssetBundleEntry* AssetBundleManifest::Find(std::string_view _assetName) const noexcept {
  for (const auto& e : m_entries) {
    // The pointer leads into the manifest's own list, so it must not outlive the manifest.
    if (e.name == _assetName) return &e;
  }
  return nullptr;
}

void AssetRequest::Complete(AssetPtr _asset, std::string _error) {
  // The first result stands: a later call changes neither the asset nor the error, so code that
  // has seen the request done can rely on what it read.
  if (m_done) return;
  m_done = true;
  m_asset = std::move(_asset);
  m_error = std::move(_error);
}

void AssetBundleRequest::Complete(AssetBundlePtr _bundle, std::string _error) {
  if (m_done) return;
  m_done = true;
  m_bundle = std::move(_bundle);
  m_error = std::move(_error);
}

// ---- [readers]

namespace {

// Reads a file by its path inside a source: the Resources folder or a bundle's archive.
using ReadFn = std::function<std::optional<std::string>(const std::string& _path, std::string* _error)>;
// Gives the atlas a template lists, by the name the template uses for it.
using AtlasFn = std::function<SpriteAtlasPtr(const std::string& _name, std::string* _error)>;

std::shared_ptr<Texture> ReadTexture(const ReadFn& _read, std::string _name, const std::string& _file, std::string* _error) {
  auto bytes = _read(_file, _error);
  // The reader has already written the reason to `_error`, so null is passed on without another
  // message.
  if (!bytes) return nullptr;
  return Texture::FromPng(std::move(_name), std::move(*bytes), _error);
}

// The atlas's texture is read from the atlas file's own folder in the same source.
std::shared_ptr<SpriteAtlas> ReadAtlas(const ReadFn& _read, std::string _name, const std::string& _file, std::string* _error) {
  auto text = _read(_file, _error);
  if (!text) return nullptr;
  const std::string folder = FolderOf(_file);
  return SpriteAtlas::FromJson(
      std::move(_name), *text,
      [&](const std::string& _path, std::string* _e) -> std::shared_ptr<const Texture> {
        // For "ui/icons.atlas.json" with the texture "icons.png" this gives "ui/icons.png". The
        // full path also becomes the texture's name.
        const std::string file = InFolder(folder, _path);
        return ReadTexture(_read, file, file, _e);
      },
      _error);
}

std::shared_ptr<Template> ReadTemplate(const ReadFn& _read, std::string _name, const std::string& _file, const AtlasFn& _atlas,
                                       std::string* _error) {
  auto text = _read(_file, _error);
  if (!text) return nullptr;
  const std::string what = "template '" + _name + "': ";
  // Template files go through the same steps as atlas files: depth first, then parsing, then the
  // shape of the document.
  if (!CheckJsonDepth(*text, "template '" + _name + "'", _error)) return nullptr;
  auto doc = std::make_shared<json>();
  try {
    *doc = json::parse(*text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    SetError(_error, what + "not valid JSON (" + e.what() + ")");
    return nullptr;
  }
  if (!doc->is_object() || !doc->contains("object") || !(*doc)["object"].is_object()) {
    SetError(_error, what + "a template file is {\"object\": {...}}");
    return nullptr;
  }
  std::vector<SpriteAtlasPtr> atlases;
  // The list may be left out, which gives a template without atlases. An atlas that is listed must
  // load, or the whole template fails.
  if (doc->contains("atlases")) {
    const json& list = (*doc)["atlases"];
    if (!list.is_array()) {
      SetError(_error, what + "\"atlases\" must be a list of names");
      return nullptr;
    }
    for (const json& entry : list) {
      if (!entry.is_string()) {
        SetError(_error, what + "\"atlases\" must be a list of names, found " + field::Describe(entry));
        return nullptr;
      }
      // A fresh string for each atlas keeps the inner reason apart, so that it can be put behind
      // the template's and the atlas's names.
      std::string error;
      SpriteAtlasPtr atlas = _atlas(entry.get<std::string>(), &error);
      if (!atlas) {
        SetError(_error, what + "atlas '" + entry.get<std::string>() + "': " + error);
        return nullptr;
      }
      atlases.push_back(std::move(atlas));
    }
  }
  // The template keeps only its object; the aliasing pointer holds the whole document alive.
  std::shared_ptr<const json> object(doc, &(*doc)["object"]);
  return std::make_shared<Template>(std::move(_name), std::move(object), std::move(atlases));
}

}  // namespace

// ---- [bundle]

namespace {

// Entries larger than this are refused before they are read: no asset of ours comes near it,
// and a damaged or hostile archive must not make us allocate what its header claims.
constexpr zip_uint64_t MAX_ENTRY_BYTES = 64ull * 1024 * 1024;

std::string ZipErrorText(int _code) {
  zip_error_t error;
  engine::Zip().error_init_with_code(&error, _code);
  // The text belongs to the error object and goes away with `error_fini`, so it is copied into a
  // string first.
  std::string text = engine::Zip().error_strerror(&error);
  engine::Zip().error_fini(&error);
  return text;
}

const char* const kAssetTypes[] = {"template", "atlas", "sprite", "texture"};

}  // namespace

// Owns the open archive. Inside this struct plain `Zip` means the struct itself, so the libzip
// functions are reached through the qualified `engine::Zip()`.
struct AssetBundle::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    // `discard` closes the archive without writing anything back. The pointer is still null
    // between the making of this object in `Open` and the assignment that follows.
    if (archive) engine::Zip().discard(archive);
  }

  // `name_locate` gives the entry's index, where 0 is a valid one, or -1 when there is none. With
  // flags 0 the name must match exactly, including case.
  [[nodiscard]] bool Has(const std::string& _entry) const { return engine::Zip().name_locate(archive, _entry.c_str(), 0) >= 0; }

  std::optional<std::string> Read(const std::string& _entry, std::string* _error) const {
    zip_stat_t st;
    engine::Zip().stat_init(&st);
    if (engine::Zip().stat(archive, _entry.c_str(), 0, &st) != 0) {
      SetError(_error, "the archive has no entry '" + _entry + "'");
      return std::nullopt;
    }
    // libzip marks in `valid` which fields it filled in. Without this bit `size` means nothing and
    // could not be used for the limit or the buffer.
    if ((st.valid & ZIP_STAT_SIZE) == 0) {
      SetError(_error, "the entry '" + _entry + "' does not say its size");
      return std::nullopt;
    }
    // Has to come before the buffer is allocated. An entry of exactly 67108864 bytes still passes;
    // one byte more is refused.
    if (st.size > MAX_ENTRY_BYTES) {
      SetError(_error, "refusing the entry '" + _entry + "': " + std::to_string(st.size) + " bytes is over the limit of " +
                           std::to_string(MAX_ENTRY_BYTES));
      return std::nullopt;
    }
    // Opening by the index from `stat` reads the very entry whose size was just checked, without a
    // second search by name.
    zip_file_t* file = engine::Zip().fopen_index(archive, st.index, 0);
    if (!file) {
      SetError(_error, "the entry '" + _entry + "' cannot be opened: " + engine::Zip().strerror(archive));
      return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_uint64_t got = 0;
    bool failed = false;
    // One call may return fewer bytes than asked for, so reading goes on until the declared size
    // is reached. A result of 0 means the data ended early, a negative one an error. For an empty
    // entry the loop is skipped and the check after it still runs.
    while (got < st.size) {
      const zip_int64_t n = engine::Zip().fread(file, bytes.data() + got, st.size - got);
      if (n <= 0) {
        failed = true;
        break;
      }
      got += static_cast<zip_uint64_t>(n);
    }
    // One read past the end makes libzip check the entry's checksum and its true length.
    char extra = 0;
    // Only 0, the end of the data, is accepted: a positive result means the entry is longer than
    // it declared, a negative one that libzip found an error.
    if (!failed && engine::Zip().fread(file, &extra, 1) != 0) failed = true;
    if (failed) {
      // The message is taken from the open file, so it has to be built before `fclose`.
      SetError(_error, "the entry '" + _entry + "' cannot be read: " + engine::Zip().file_strerror(file));
      engine::Zip().fclose(file);
      return std::nullopt;
    }
    engine::Zip().fclose(file);
    return bytes;
  }
};

// Defined here, where `Zip` is a complete type, because destroying the bundle destroys its
// `m_zip`.
AssetBundle::~AssetBundle() = default;

namespace {

// The manifest's content, checked entry by entry against the archive.
std::shared_ptr<AssetBundleManifest> ParseManifest(const std::string& _text, const std::function<bool(const std::string&)>& _has,
                                                   std::string* _error) {
  if (!CheckJsonDepth(_text, "the manifest", _error)) return nullptr;
  json doc;
  try {
    doc = json::parse(_text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    SetError(_error, std::string("the manifest is not valid JSON (") + e.what() + ")");
    return nullptr;
  }
  if (!doc.is_object() || !doc.contains("bundle") || !doc["bundle"].is_string() || !doc.contains("assets") ||
      !doc["assets"].is_array()) {
    SetError(_error, "the manifest is {\"bundle\": name, \"assets\": [{\"name\", \"type\", \"file\"}, ...]}");
    return nullptr;
  }
  std::vector<AssetBundleEntry> entries;
  const json& assets = doc["assets"];
  for (size_t i = 0; i < assets.size(); ++i) {
    const json& a = assets[i];
    const std::string where = "the manifest's assets[" + std::to_string(i) + "]";
    // A missing key, a value that is not text and an asset that is not an object all come out as
    // "", so the one test for empty fields below covers them. `contains` goes first because `[]`
    // on a const object needs the key to exist.
    const auto text = [&a](const char* _key) {
      return a.is_object() && a.contains(_key) && a[_key].is_string() ? a[_key].get<std::string>() : std::string();
    };
    AssetBundleEntry entry{.name = text("name"), .type = text("type"), .file = text("file")};
    if (entry.name.empty() || entry.type.empty() || entry.file.empty()) {
      SetError(_error, where + ": an asset is {\"name\": text, \"type\": text, \"file\": entry name}");
      return nullptr;
    }
    // `LoadUnlogged` answers this name with the manifest before it looks at the entries, so an
    // asset listed under it could not be loaded.
    if (entry.name == ASSET_BUNDLE_MANIFEST_NAME) {
      SetError(_error, where + ": the name '" + entry.name + "' is the manifest's own");
      return nullptr;
    }
    if (std::find(std::begin(kAssetTypes), std::end(kAssetTypes), entry.type) == std::end(kAssetTypes)) {
      SetError(_error, where + " '" + entry.name + "': unknown type '" + entry.type + "' (template, atlas, sprite or texture)");
      return nullptr;
    }
    if (!StaysInside(entry.file)) {
      SetError(_error, where + " '" + entry.name + "': the file '" + entry.file +
                           "' must be an entry name without \"..\" or a leading \"/\"");
      return nullptr;
    }
    // `Find` returns the first match, so a second entry of the same name would be out of reach.
    // Refusing it makes a name stand for one asset.
    for (const auto& other : entries) {
      if (other.name == entry.name) {
        SetError(_error, where + ": the name '" + entry.name + "' is listed twice");
        return nullptr;
      }
    }
    // This checks presence alone. Whether the entry holds a proper PNG or JSON document shows when
    // the asset is loaded.
    if (!_has(entry.file)) {
      SetError(_error, where + " '" + entry.name + "': the archive has no entry '" + entry.file + "'");
      return nullptr;
    }
    entries.push_back(std::move(entry));
  }
  return std::make_shared<AssetBundleManifest>(doc["bundle"].get<std::string>(), std::move(entries));
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& _path, std::string* _error) {
  const std::string what = "asset bundle '" + _path + "': ";
  std::string libraryError;
  // The library has to be loaded before the first `engine::Zip()` call, `ZipErrorText` included.
  if (!LoadZipLibrary(&libraryError)) {
    SetError(_error, what + libraryError);
    return nullptr;
  }
  int code = 0;
  zip_t* archive = engine::Zip().open(_path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    std::string reason = code == ZIP_ER_NOENT ? "no such file" : code == ZIP_ER_NOZIP ? "not a zip archive" : ZipErrorText(code);
    SetError(_error, what + reason);
    return nullptr;
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->m_path = _path;
  bundle->m_zip = std::make_unique<Zip>();
  // From here on the bundle owns the archive, so each early return below closes it through `~Zip`.
  bundle->m_zip->archive = archive;
  std::string error;
  auto text = bundle->m_zip->Read(ASSET_BUNDLE_MANIFEST_NAME, &error);
  if (!text) {
    SetError(_error, what + "no readable manifest: " + error);
    return nullptr;
  }
  const Zip& zip = *bundle->m_zip;
  // The lambda holds a reference to the archive, which is enough because the manifest is checked
  // entry by entry during this call.
  bundle->m_manifest = ParseManifest(
      *text, [&zip](const std::string& _entry) { return zip.Has(_entry); }, &error);
  if (!bundle->m_manifest) {
    SetError(_error, what + error);
    return nullptr;
  }
  // Set last, when archive and manifest are both in place; `LoadUnlogged` relies on the two
  // without testing them once the bundle is open.
  bundle->m_open = true;
  return bundle;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  // `Unload` leaves the manifest alone, so the names can still be listed afterwards, in the
  // manifest's order, although the assets no longer load.
  if (!m_manifest) return names;
  for (const auto& e : m_manifest->entries()) names.push_back(e.name);
  return names;
}

AssetPtr AssetBundle::LoadAsset(std::string_view _name, std::string* _error) {
  std::string error;
  // Logging is left to this outer call. A template loads its atlases through `LoadUnlogged`, so a
  // broken atlas gives one line that names the template as well, not two.
  AssetPtr asset = LoadUnlogged(std::string(_name), &error);
  if (!asset) {
    const std::string bundleName = m_manifest ? m_manifest->bundleName() : std::string();
    const std::string text = "asset bundle '" + bundleName + "' (" + m_path + "): asset '" + std::string(_name) + "': " + error;
    Log::Error("{}", text);
    SetError(_error, text);
  }
  return asset;
}

AssetPtr AssetBundle::LoadUnlogged(const std::string& _name, std::string* _error) {
  // Must come first: after `Unload` the archive is gone and `m_zip` is null.
  if (!m_open) {
    SetError(_error, "the bundle was unloaded");
    return nullptr;
  }
  if (_name == ASSET_BUNDLE_MANIFEST_NAME) return m_manifest;
  // The cache keeps assets alive, so a name gives the same object until `Unload`. Failures are not
  // stored, and asking again reads the archive again.
  if (const auto it = m_cache.find(_name); it != m_cache.end()) return it->second;
  const AssetBundleEntry* entry = m_manifest->Find(_name);
  if (!entry) {
    SetError(_error, "the manifest lists no asset of that name");
    return nullptr;
  }

  const Zip& zip = *m_zip;
  const ReadFn read = [&zip](const std::string& _file, std::string* _e) { return zip.Read(_file, _e); };
  AssetPtr asset;
  if (entry->type == "texture") {
    asset = ReadTexture(read, _name, entry->file, _error);
  } else if (entry->type == "sprite") {
    // A "sprite" entry is a PNG file too, wrapped in a sprite that covers the whole picture and
    // has the default border.
    if (auto texture = ReadTexture(read, _name, entry->file, _error)) asset = std::make_shared<Sprite>(_name, std::move(texture));
  } else if (entry->type == "atlas") {
    asset = ReadAtlas(read, _name, entry->file, _error);
  } else {
    // A template's atlases are assets of this bundle, loaded (and cached) like any other.
    const AtlasFn atlas = [this](const std::string& _atlasName, std::string* _e) -> SpriteAtlasPtr {
      const AssetBundleEntry* listed = m_manifest->Find(_atlasName);
      if (!listed) {
        SetError(_e, "the bundle has no asset of that name");
        return nullptr;
      }
      // Checking the type before loading also ends the recursion after one step: an atlas loads no
      // further assets of the bundle, so a template that lists itself fails here instead of
      // looping.
      if (listed->type != "atlas") {
        SetError(_e, "the bundle's asset of that name is a " + listed->type + ", not an atlas");
        return nullptr;
      }
      return std::dynamic_pointer_cast<const SpriteAtlas>(LoadUnlogged(_atlasName, _e));
    };
    asset = ReadTemplate(read, _name, entry->file, atlas, _error);
  }
  if (asset) m_cache.emplace(_name, asset);
  return asset;
}

AssetRequestPtr AssetBundle::LoadAssetAsync(Assets& _assets, std::string _name) {
  auto request = std::make_shared<AssetRequest>();
  // The work holds a shared pointer to the bundle, so the bundle lives until the load has run even
  // if the caller lets go of it. `shared_from_this` needs the bundle to be owned by a shared
  // pointer, as `Open` returns it.
  _assets.Defer([self = shared_from_this(), name = std::move(_name), request] {
    std::string error;
    // A bundle unloaded while the load waited was let go by its owner, and the load with it: it
    // ends without an error line (the request still says why it has no asset).
    AssetPtr asset = self->m_open ? self->LoadAsset(name, &error) : self->LoadUnlogged(name, &error);
    request->Complete(std::move(asset), std::move(error));
  });
  return request;
}

void AssetBundle::Unload() {
  // Assets already handed out stay usable, since they hold their own data and need no archive. The
  // manifest is kept for the names and the error texts, and a second call changes nothing.
  m_open = false;
  m_cache.clear();
  m_zip.reset();
}

// ---- [assets]

namespace {

constexpr const char* RESOURCES_FOLDER = "Resources";

const char* KindName(AssetKind _kind) {
  switch (_kind) {
    case AssetKind::ANY:
      return "any";
    case AssetKind::TEMPLATE:
      return "template";
    case AssetKind::ATLAS:
      return "atlas";
    case AssetKind::SPRITE:
      return "sprite";
    case AssetKind::TEXTURE:
      return "texture";
  }
  return "?";
}

using AtlasShelf = std::unordered_map<std::string, std::weak_ptr<const SpriteAtlas>>;

// A built-in resource without the logging: a template's atlases fail inside its own message.
// The atlases templates name are taken from `_atlases` while they live, and put there.
AssetPtr LoadResourceQuietly(const std::string& _readOnly, const std::string& _path, AssetKind _kind, AtlasShelf& _atlases,
                             std::string* _error) {
  // Tested before the path is joined to the folder, and for the atlases a template names as well,
  // since they come through this same function.
  if (!StaysInside(_path)) {
    SetError(_error, "a resource path is relative, without \"..\" or a leading \"/\"");
    return nullptr;
  }
  const std::string folder = JoinPath(_readOnly, RESOURCES_FOLDER);
  AssetKind kind = _kind;
  if (kind == AssetKind::ANY) {
    // The first file that exists wins: with both "ui/menu.json" and "ui/menu.png" present,
    // "ui/menu" is the template. A PNG found this way becomes a texture; a sprite has to be asked
    // for by its kind.
    const std::pair<const char*, AssetKind> order[] = {
        {".json", AssetKind::TEMPLATE}, {".atlas.json", AssetKind::ATLAS}, {".png", AssetKind::TEXTURE}};
    for (const auto& [extension, candidate] : order) {
      if (FileExists(JoinPath(folder, _path + extension))) {
        kind = candidate;
        break;
      }
    }
    if (kind == AssetKind::ANY) {
      SetError(_error, "none of '" + _path + ".json', '" + _path + ".atlas.json' or '" + _path + ".png' is in '" + folder + "'");
      return nullptr;
    }
  }
  const ReadFn read = [&folder](const std::string& _file, std::string* _e) { return ReadWholeFile(JoinPath(folder, _file), _e); };
  switch (kind) {
    case AssetKind::TEMPLATE: {
      const AtlasFn atlas = [&_readOnly, &_atlases](const std::string& _atlasPath, std::string* _e) -> SpriteAtlasPtr {
        // `[]` adds an empty slot for a path not seen before, and locking that gives null just as
        // an expired pointer does, so both cases go on to load.
        if (SpriteAtlasPtr held = _atlases[_atlasPath].lock()) return held;
        auto loaded = std::dynamic_pointer_cast<const SpriteAtlas>(
            LoadResourceQuietly(_readOnly, _atlasPath, AssetKind::ATLAS, _atlases, _e));
        // The shelf holds weak pointers: templates that are alive share one atlas, and it is freed
        // with its last user instead of staying for the whole run.
        if (loaded) _atlases[_atlasPath] = loaded;
        return loaded;
      };
      return ReadTemplate(read, _path, _path + ".json", atlas, _error);
    }
    case AssetKind::ATLAS:
      // An atlas asked for directly goes past the shelf: it is read anew and is not the object
      // that templates share.
      return ReadAtlas(read, _path, _path + ".atlas.json", _error);
    case AssetKind::SPRITE: {
      auto texture = ReadTexture(read, _path, _path + ".png", _error);
      return texture ? std::make_shared<Sprite>(_path, std::move(texture)) : nullptr;
    }
    case AssetKind::TEXTURE:
    // ANY was replaced by a found kind above or has already returned. It is named here so that the
    // switch covers each value of the enum.
    case AssetKind::ANY:
      break;
  }
  return ReadTexture(read, _path, _path + ".png", _error);
}

}  // namespace

Assets::Assets(std::string _readOnlyFolder) : m_readOnlyFolder(std::move(_readOnlyFolder)) {}

AssetPtr Assets::LoadResource(const std::string& _path, AssetKind _kind, std::string* _error) {
  std::string error;
  // Apart from the shelf of template atlases nothing is cached, so each call reads the files again
  // and returns a new object.
  AssetPtr asset = LoadResourceQuietly(m_readOnlyFolder, _path, _kind, m_templateAtlases, &error);
  if (!asset) {
    const std::string text = std::string("resource '") + _path + "' (" + KindName(_kind) + "): " + error;
    Log::Error("{}", text);
    SetError(_error, text);
  }
  return asset;
}

AssetRequestPtr Assets::LoadResourceAsync(std::string _path, AssetKind _kind) {
  auto request = std::make_shared<AssetRequest>();
  // The work keeps a plain `this`, which fits because it waits in this object's own queue. The
  // request is shared with the caller, who can drop it early without harm.
  Defer([this, path = std::move(_path), _kind, request] {
    std::string error;
    AssetPtr asset = LoadResource(path, _kind, &error);
    request->Complete(std::move(asset), std::move(error));
  });
  return request;
}

AssetBundlePtr Assets::OpenBundle(const std::string& _filePath, std::string* _error) {
  std::string error;
  AssetBundlePtr bundle = AssetBundle::Open(_filePath, &error);
  if (!bundle) {
    // `AssetBundle::Open` already puts the bundle's path in its message, so nothing is added here.
    Log::Error("{}", error);
    SetError(_error, error);
  }
  return bundle;
}

AssetBundleRequestPtr Assets::OpenBundleAsync(std::string _filePath) {
  auto request = std::make_shared<AssetBundleRequest>();
  // `OpenBundle` logs a failure when the work runs, and the request carries the same text, so the
  // caller has no need to log it again.
  Defer([this, path = std::move(_filePath), request] {
    std::string error;
    AssetBundlePtr bundle = OpenBundle(path, &error);
    request->Complete(std::move(bundle), std::move(error));
  });
  return request;
}

void Assets::Defer(std::function<void()> _work) { m_pending.push_back(std::move(_work)); }

void Assets::BeginFrame() {
  // Work queued while this runs waits for the next frame.
  std::vector<std::function<void()>> due;
  // Swapping empties the queue before the first call. Work that calls `Defer` then appends to
  // `m_pending` and not to the vector being looped over, whose iterators a push could invalidate.
  due.swap(m_pending);
  // Work runs in the order it was queued, so a bundle opened asynchronously is ready before a load
  // queued after it.
  for (auto& work : due) work();
}

// ---- [instantiate]

GameObject* InstantiateTemplate(World& _world, const Template& _template, GameObject* _parent, Scene* _scene,
                                std::string* _error) {
  // A parent decides the scene, and `_scene` is then ignored, so a copy does not end up in another
  // scene than its parent. With neither given, the copy goes into the world's own scene.
  Scene* scene = _parent ? _parent->scene() : (_scene ? _scene : &_world.worldScene());
  std::string error;
  // The template's atlases are passed along with its object so that the layout code has them at
  // hand while it builds the copy.
  GameObject* made = _world.layouts().InstantiateJson(_template.object(), "template '" + _template.name() + "'",
                                                      _template.atlases(), _parent, scene, &error);
  // Null means that no copy was made. The log line names the template, while `_error` receives the
  // bare reason for the caller to put into its own message.
  if (!made) {
    Log::Error("template '{}' could not be copied: {}", _template.name(), error);
    SetError(_error, error);
  }
  return made;
}

}  // namespace engine
