// Loaded assets: images, sprites, sprite atlases, templates (layout objects ready to copy) and
// asset bundles (zip archives of named assets with a manifest), read from the read-only data
// folder at once or asynchronously.
//
// Files below the read-only data folder:
// - Built-in resources live in "Resources/". A resource path has no extension; the kind asked
//   for picks the file: a template is "<path>.json" ({"object": ...}, optionally "atlases"), a
//   sprite atlas "<path>.atlas.json", a texture or a sprite "<path>.png". `AssetKind::ANY` takes
//   the first of the three that exists, in that order (a PNG then loads as a texture).
// - An atlas file is {"texture": "file.png", "sprites": [{"name": "a", "rect": [x, y, w, h],
//   "border": [l, t, r, b]}, ...]}; the texture path is relative to the atlas file's folder and
//   "border" (nine-slice insets, pixels) is optional.
// - A template file may list "atlases": resource paths (or, inside a bundle, asset names of the
//   same bundle) whose sprites its images name by "sprite"; the first atlas holding a name wins.
// - An asset bundle is a zip file whose entry "AssetBundleManifest" is
//   {"bundle": name, "assets": [{"name": "an00012", "type": "template", "file": "an00012.json"},
//   ...]} with types "template", "atlas", "sprite" and "texture"; files are entry names, and
//   paths inside an atlas entry are relative to that entry's folder. Opening checks every
//   listed file is in the archive and none climbs out with ".." or a leading "/"; an entry
//   over 64 MB is refused unread.
//
// Images are kept as their PNG bytes; the renderer decodes a texture once, when it first draws
// it. Width and height are read from the PNG header at load, so a file that is no PNG fails then.
//
// Asynchronous requests complete at the start of a later frame (the engine pumps them before the
// world's frame), on the main thread, in the order asked. Everything here is main-thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/transform.h"

namespace engine {

class GameObject;
class Scene;
class World;

// The common base of everything a load hands back untyped.
class Asset {
 public:
  virtual ~Asset() = default;
  // The resource path or asset name it was loaded as.
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }

 protected:
  explicit Asset(std::string _name) : m_name(std::move(_name)) {}

 private:
  std::string m_name;
};

using AssetPtr = std::shared_ptr<const Asset>;

// An RGBA image, kept encoded as PNG until the renderer needs its pixels.
class Texture final : public Asset {
 public:
  // Reads width and height from the PNG header; null with the reason when the bytes are no PNG.
  [[nodiscard]] static std::shared_ptr<Texture> FromPng(std::string _name, std::string _png, std::string* _error);

  [[nodiscard]] int width() const noexcept { return m_width; }
  [[nodiscard]] int height() const noexcept { return m_height; }
  [[nodiscard]] const std::string& png() const noexcept { return m_png; }
  // Unique for the run, never reused: renderers key their decoded copies by it.
  [[nodiscard]] uint64_t id() const noexcept { return m_id; }

 private:
  Texture(std::string _name, std::string _png, int _width, int _height);
  std::string m_png;
  int m_width = 0;
  int m_height = 0;
  uint64_t m_id = 0;
};

// A rectangle of a texture, in texture pixels.
class Sprite final : public Asset {
 public:
  Sprite(std::string _name, std::shared_ptr<const Texture> _texture, Rect _rect, Rect _border = {});
  // The whole texture as one sprite.
  Sprite(std::string _name, std::shared_ptr<const Texture> _texture);

  [[nodiscard]] const std::shared_ptr<const Texture>& texture() const noexcept { return m_texture; }
  [[nodiscard]] const Rect& rect() const noexcept { return m_rect; }
  // Nine-slice insets: x = left, y = top, w = right, h = bottom; all 0 for a plain sprite.
  [[nodiscard]] const Rect& border() const noexcept { return m_border; }

 private:
  std::shared_ptr<const Texture> m_texture;
  Rect m_rect;
  Rect m_border;
};

using SpritePtr = std::shared_ptr<const Sprite>;

class SpriteAtlas final : public Asset {
 public:
  explicit SpriteAtlas(std::string _name) : Asset(std::move(_name)) {}
  // Parses an atlas file; `_loadTexture` reads the texture it names (relative path as written).
  [[nodiscard]] static std::shared_ptr<SpriteAtlas> FromJson(
      std::string _name, std::string_view _text,
      const std::function<std::shared_ptr<const Texture>(const std::string& _path, std::string* _error)>& _loadTexture,
      std::string* _error);

  void Add(SpritePtr _sprite);
  // The sprite of that name, or null.
  [[nodiscard]] SpritePtr GetSprite(std::string_view _name) const;
  [[nodiscard]] const std::vector<SpritePtr>& sprites() const noexcept { return m_sprites; }

 private:
  std::vector<SpritePtr> m_sprites;
  std::unordered_map<std::string, size_t> m_index;
};

using SpriteAtlasPtr = std::shared_ptr<const SpriteAtlas>;

// A layout object ready to be copied into the scene tree any number of times, with the atlases
// its images take their sprites from.
class Template final : public Asset {
 public:
  Template(std::string _name, std::shared_ptr<const nlohmann::json> _object, std::vector<SpriteAtlasPtr> _atlases);

  // The {"name": ..., ...} object of the layout format.
  [[nodiscard]] const nlohmann::json& object() const noexcept { return *m_object; }
  [[nodiscard]] const std::vector<SpriteAtlasPtr>& atlases() const noexcept { return m_atlases; }
  // The first sprite of that name in the atlases, or null.
  [[nodiscard]] SpritePtr FindSprite(std::string_view _name) const;

 private:
  std::shared_ptr<const nlohmann::json> m_object;
  std::vector<SpriteAtlasPtr> m_atlases;
};

using TemplatePtr = std::shared_ptr<const Template>;

struct AssetBundleEntry {
  std::string name;
  std::string type;  // "template", "atlas", "sprite", "texture"
  std::string file;  // zip entry
};

class AssetBundleManifest final : public Asset {
 public:
  AssetBundleManifest(std::string _bundleName, std::vector<AssetBundleEntry> _entries);
  [[nodiscard]] const std::string& bundleName() const noexcept { return m_bundleName; }
  [[nodiscard]] const std::vector<AssetBundleEntry>& entries() const noexcept { return m_entries; }
  [[nodiscard]] const AssetBundleEntry* Find(std::string_view _assetName) const noexcept;

 private:
  std::string m_bundleName;
  std::vector<AssetBundleEntry> m_entries;
};

inline constexpr const char* ASSET_BUNDLE_MANIFEST_NAME = "AssetBundleManifest";

// A request that finishes at the start of a later frame. `asset()` is null when the load failed
// (`error()` says why, and the failure was logged).
class AssetRequest {
 public:
  [[nodiscard]] bool isDone() const noexcept { return m_done; }
  [[nodiscard]] const AssetPtr& asset() const noexcept { return m_asset; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  void Complete(AssetPtr _asset, std::string _error);

 private:
  bool m_done = false;
  AssetPtr m_asset;
  std::string m_error;
};

using AssetRequestPtr = std::shared_ptr<AssetRequest>;

class Assets;

// An opened zip archive of named assets. Loads are cached inside the bundle (an atlas that two
// templates use is read once). `Unload` closes the archive and forgets the cache; assets already
// handed out, and objects copied from them, stay intact.
class AssetBundle final : public std::enable_shared_from_this<AssetBundle> {
 public:
  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  // Opens the archive and reads its manifest; null with the reason (a missing file, no zip, no
  // or a bad manifest).
  [[nodiscard]] static std::shared_ptr<AssetBundle> Open(const std::string& _path, std::string* _error);

  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  [[nodiscard]] bool isLoaded() const noexcept { return m_open; }
  [[nodiscard]] const std::shared_ptr<const AssetBundleManifest>& manifest() const noexcept { return m_manifest; }
  // The names the manifest lists, in its order.
  [[nodiscard]] std::vector<std::string> GetAllAssetNames() const;
  // The named asset: ASSET_BUNDLE_MANIFEST_NAME gives the manifest. Null, with the reason naming
  // the asset and the bundle, when there is none, it cannot be read, or the bundle was unloaded.
  [[nodiscard]] AssetPtr LoadAsset(std::string_view _name, std::string* _error);
  // The same, finishing in a later frame.
  AssetRequestPtr LoadAssetAsync(Assets& _assets, std::string _name);
  void Unload();

 private:
  AssetBundle() = default;
  // LoadAsset without the bundle's name in front of the reason and without logging it.
  AssetPtr LoadUnlogged(const std::string& _name, std::string* _error);
  struct Zip;
  std::string m_path;
  std::unique_ptr<Zip> m_zip;
  bool m_open = false;
  std::shared_ptr<const AssetBundleManifest> m_manifest;
  std::unordered_map<std::string, AssetPtr> m_cache;
};

using AssetBundlePtr = std::shared_ptr<AssetBundle>;

class AssetBundleRequest {
 public:
  [[nodiscard]] bool isDone() const noexcept { return m_done; }
  [[nodiscard]] const AssetBundlePtr& bundle() const noexcept { return m_bundle; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  void Complete(AssetBundlePtr _bundle, std::string _error);

 private:
  bool m_done = false;
  AssetBundlePtr m_bundle;
  std::string m_error;
};

using AssetBundleRequestPtr = std::shared_ptr<AssetBundleRequest>;

enum class AssetKind { ANY, TEMPLATE, ATLAS, SPRITE, TEXTURE };

// The engine's loader of built-in resources and bundles; pumps the asynchronous requests.
class Assets {
 public:
  explicit Assets(std::string _readOnlyFolder);

  // A built-in resource; null, with the reason naming the path (also logged as an error), when
  // there is no such file or it cannot be read. Loads are not cached here: caching is the
  // callers' choice. Only the atlases that templates name are shared while one of them holds
  // them (the effects' templates all draw from one atlas, read once).
  [[nodiscard]] AssetPtr LoadResource(const std::string& _path, AssetKind _kind, std::string* _error = nullptr);
  AssetRequestPtr LoadResourceAsync(std::string _path, AssetKind _kind);

  // An asset bundle by its full file path.
  [[nodiscard]] AssetBundlePtr OpenBundle(const std::string& _filePath, std::string* _error = nullptr);
  AssetBundleRequestPtr OpenBundleAsync(std::string _filePath);

  // Queues work for the start of the next frame (the bundles' asynchronous asset loads use it).
  void Defer(std::function<void()> _work);
  // Runs the work queued before this call; called by the engine at the start of every frame.
  void BeginFrame();
  [[nodiscard]] size_t pendingCount() const noexcept { return m_pending.size(); }

 private:
  std::string m_readOnlyFolder;
  std::vector<std::function<void()>> m_pending;
  // The atlases of the templates loaded, by path, for as long as something holds them.
  std::unordered_map<std::string, std::weak_ptr<const SpriteAtlas>> m_templateAtlases;
};

// Copies a template into the scene tree: under `_parent`, or as a root of `_scene` (the world
// scene when both are null). Null, with the reason naming the template (also logged), when the
// layout has an error.
GameObject* InstantiateTemplate(World& _world, const Template& _template, GameObject* _parent, Scene* _scene = nullptr,
                                std::string* _error = nullptr);

}  // namespace engine
