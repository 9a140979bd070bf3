// Caches of loaded assets addressed by handles.
//
// A manager maps the CRC-32 of a load path to one resource; loading a path that is already in the
// map hands out a new handle to the same resource, whatever the mode asked for and whether or not
// the first load has finished. Unloading through any handle disposes the resource for every
// holder (there is no reference count); a later load of the path loads it anew.
//
// An asynchronous load starts the engine's request and a world-owned waiting sequence that looks
// at the request once per frame time (1000 / FrameTiming::FrameRate() ms, truncated), so the
// resource's state changes only on the main thread between the callers' per-frame steps.
// Disposal waits the same way for a pending load before it lets go (a bundle is unloaded only
// after its open has finished); with nothing pending it ends inside the Dispose call.
//
// Resources are shared: the map holds them, and a pending sequence keeps its resource alive after
// the map forgot it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "engine/world.h"
#include "game/data/hash32.h"

namespace game {

class IResource : public std::enable_shared_from_this<IResource> {
 public:
  enum class State : int32_t { kNone = 0, kLoading = 1, kLoaded = 2 };

  virtual ~IResource() = default;
  virtual void Load(const std::string& _path) = 0;
  virtual void LoadAsync(const std::string& _path) = 0;
  virtual void Dispose() = 0;

  [[nodiscard]] State state() const noexcept { return m_state; }
  [[nodiscard]] bool IsLoading() const noexcept { return m_state == State::kLoading; }
  [[nodiscard]] bool IsLoaded() const noexcept { return m_state == State::kLoaded; }

 protected:
  IResource() = default;
  // The wait between two looks at a pending request, in milliseconds: one frame time.
  [[nodiscard]] static int PollMilliseconds();
  // Starts a sequence owned by the world; null when no world runs (nothing can be pending then).
  static std::shared_ptr<const engine::TaskStatus> StartWaiter(engine::Task _task);
  // The engine's loader, or null without a running engine.
  [[nodiscard]] static engine::Assets* PlatformAssets() noexcept;
  // A disposal sequence: waits while `_waiter` runs, then calls `_then`.
  static engine::Task WaitThen(std::shared_ptr<IResource> _keep, std::shared_ptr<const engine::TaskStatus> _waiter,
                               std::function<void()> _then);
  static void DisposeAfter(std::shared_ptr<IResource> _keep, std::shared_ptr<const engine::TaskStatus> _waiter,
                           std::function<void()> _then);

  State m_state = State::kNone;
};

class IResourceManager {
 public:
  class Handle {
   public:
    Handle() = default;
    explicit Handle(Hash32 _hash) : Hash(std::move(_hash)) {}
    Hash32 Hash;
  };

  IResourceManager() = default;
  virtual ~IResourceManager() = default;
  IResourceManager(const IResourceManager&) = delete;
  IResourceManager& operator=(const IResourceManager&) = delete;

  // Never fails on a bad path: the resource simply ends loaded with nothing in it.
  Handle Load(const std::string& _path, bool _async);
  [[nodiscard]] IResource* Get(const Handle& _handle) const;
  template <class T>
  [[nodiscard]] T* GetAs(const Handle& _handle) const {
    return dynamic_cast<T*>(Get(_handle));
  }
  void Unload(const Handle& _handle);
  void UnloadAll();
  [[nodiscard]] size_t resourceCount() const noexcept { return resources.size(); }

  // The empty handle made with the manager (hash 0).
  Handle InvalidHandle;

 protected:
  [[nodiscard]] virtual std::shared_ptr<IResource> CreateResource() = 0;

  std::unordered_map<Hash32, std::shared_ptr<IResource>> resources;
};

// Base of the kinds loaded from the built-in resource folder by path.
class ResBaseResources : public IResource {
 public:
  void Load(const std::string& _path) override;
  void LoadAsync(const std::string& _path) override;
  void Dispose() override;
  [[nodiscard]] const engine::AssetPtr& resource() const noexcept { return m_baseRes; }

 protected:
  explicit ResBaseResources(engine::AssetKind _kind) : m_kind(_kind) {}
  template <class T>
  [[nodiscard]] std::shared_ptr<const T> As() const {
    return std::dynamic_pointer_cast<const T>(m_baseRes);
  }

  engine::AssetKind m_kind;
  engine::AssetPtr m_baseRes;
  std::shared_ptr<const engine::TaskStatus> m_asyncLoadWaiter;
};

class ResAssetBundle : public IResource {
 public:
  // `_path` is the bundle's full file path.
  void Load(const std::string& _path) override;
  void LoadAsync(const std::string& _path) override;
  void Dispose() override;
  void LoadManifest(bool _async);

  [[nodiscard]] const engine::AssetBundlePtr& Bundle() const noexcept { return m_bundle; }
  [[nodiscard]] const std::shared_ptr<const engine::AssetBundleManifest>& Manifest() const noexcept { return m_manifest; }

 private:
  engine::AssetBundlePtr m_bundle;
  std::shared_ptr<const engine::AssetBundleManifest> m_manifest;
  std::shared_ptr<const engine::TaskStatus> m_asyncLoadWaiter;
};

// An asset inside a bundle, bound to the bundle it was created for.
class ResAsset : public IResource {
 public:
  explicit ResAsset(engine::AssetBundlePtr _bundle) : m_bundle(std::move(_bundle)) {}
  // `_path` is the asset's name inside the bundle.
  void Load(const std::string& _path) override;
  void LoadAsync(const std::string& _path) override;
  void Dispose() override;

  [[nodiscard]] const engine::AssetPtr& Asset() const noexcept { return m_baseRes; }
  [[nodiscard]] engine::TemplatePtr Template() const { return std::dynamic_pointer_cast<const engine::Template>(m_baseRes); }

 private:
  engine::AssetBundlePtr m_bundle;
  engine::AssetPtr m_baseRes;
  std::shared_ptr<const engine::TaskStatus> m_asyncLoadWaiter;
};

class ResGameObj : public ResBaseResources {
 public:
  ResGameObj() : ResBaseResources(engine::AssetKind::TEMPLATE) {}
  [[nodiscard]] engine::TemplatePtr Data() const { return As<engine::Template>(); }
};

class ResSpriteAtlas : public ResBaseResources {
 public:
  ResSpriteAtlas() : ResBaseResources(engine::AssetKind::ATLAS) {}
  [[nodiscard]] engine::SpriteAtlasPtr Data() const { return As<engine::SpriteAtlas>(); }
};

class ResSprite : public ResBaseResources {
 public:
  ResSprite() : ResBaseResources(engine::AssetKind::SPRITE) {}
  [[nodiscard]] engine::SpritePtr Data() const { return As<engine::Sprite>(); }
};

class ResTexture : public ResBaseResources {
 public:
  ResTexture() : ResBaseResources(engine::AssetKind::TEXTURE) {}
  [[nodiscard]] std::shared_ptr<const engine::Texture> Data() const { return As<engine::Texture>(); }
};

class ResAssetBundleManager : public IResourceManager {
 protected:
  std::shared_ptr<IResource> CreateResource() override { return std::make_shared<ResAssetBundle>(); }
};

// Assets of one bundle; the bundle must have finished opening before the first asset is loaded.
class ResAssetManager : public IResourceManager {
 public:
  explicit ResAssetManager(std::shared_ptr<ResAssetBundle> _bundle) : m_bundle(std::move(_bundle)) {}
  void SetAssetBundle(std::shared_ptr<ResAssetBundle> _bundle) { m_bundle = std::move(_bundle); }

 protected:
  std::shared_ptr<IResource> CreateResource() override {
    return std::make_shared<ResAsset>(m_bundle ? m_bundle->Bundle() : nullptr);
  }

 private:
  std::shared_ptr<ResAssetBundle> m_bundle;
};

template <class R>
class ResBaseManager : public IResourceManager {
 protected:
  std::shared_ptr<IResource> CreateResource() override { return std::make_shared<R>(); }
};

class ResGameObjManager : public ResBaseManager<ResGameObj> {};
class ResSpriteAtlasManager : public ResBaseManager<ResSpriteAtlas> {};
class ResSpriteManager : public ResBaseManager<ResSprite> {};
class ResTextureManager : public ResBaseManager<ResTexture> {};

// Sprites looked up by name across several atlases, the first added first.
class AtlasList {
 public:
  std::vector<engine::SpriteAtlasPtr> List;
  [[nodiscard]] engine::SpritePtr Find(std::string_view _fileName) const;
};

// A manager's map holds shared resources: the shared one behind a pointer from `Get`, as the
// kind asked for (null for another kind), for callers that keep it across frames.
template <class R>
[[nodiscard]] std::shared_ptr<R> ShareResource(IResource* _resource) {
  if (!dynamic_cast<R*>(_resource)) return nullptr;
  return std::static_pointer_cast<R>(_resource->shared_from_this());
}
[[nodiscard]] inline std::shared_ptr<ResAssetBundle> ShareBundle(IResource* _resource) {
  return ShareResource<ResAssetBundle>(_resource);
}

}  // namespace game
