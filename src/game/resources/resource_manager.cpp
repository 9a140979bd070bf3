/*
 * Loads assets by path, caches them in a map and disposes them, for built-in resources, asset
 * bundles and assets inside bundles. A manager creates the resource and starts its load; an
 * asynchronous load fires an engine request and a world-owned coroutine that polls it, stores the
 * result and marks the resource loaded. Disposal goes through DisposeAfter, which lets a pending
 * coroutine finish first. Loaded means the attempt has ended, not that it succeeded, so users must
 * still check the asset for null. Resources must be owned by a shared pointer, since the
 * coroutines extend their life through shared_from_this.
 */
#include "game/resources/resource_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/task.h"
#include "game/core/frame_timing.h"

namespace game {

namespace {

// Waits for an engine request, one frame time between looks, then hands over its result.
template <class Request>
engine::Task WaitRequest(std::shared_ptr<IResource> _keep, std::shared_ptr<Request> _request, int _pollMs,
                         std::function<void(const Request&)> _finish) {
  while (!_request->isDone()) co_await engine::WaitMilliseconds(_pollMs);
  // Runs only after the request is done, so the callback may read its result. The parameters are
  // taken by value because the coroutine outlives the call that started it, and the kept pointer
  // holds the resource for that whole time.
  _finish(*_request);
  (void)_keep;
}

}  // namespace

// ---- IResource

int IResource::PollMilliseconds() {
  const int frameRate = FrameTiming::FrameRate();
  // A rate of zero or less would break the division, so 30 stands in and gives 33 ms. At 60 the
  // result is 16 ms.
  const int rate = frameRate > 0 ? frameRate : 30;
  return 1000 / rate;
}

std::shared_ptr<const engine::TaskStatus> IResource::StartWaiter(engine::Task _task) {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  // The returned status is how a later disposal learns whether this sequence is still running.
  return world->StartTask(std::move(_task));
}

engine::Assets* IResource::PlatformAssets() noexcept {
  engine::World* world = engine::World::Current();
  // A world can exist without an engine, so both are checked before the engine is touched.
  return world && world->hasEngine() ? &world->engine().assets() : nullptr;
}

engine::Task IResource::WaitThen(std::shared_ptr<IResource> _keep, std::shared_ptr<const engine::TaskStatus> _waiter,
                                 std::function<void()> _then) {
  // Read once at the start: a frame rate changed during the wait does not affect this sequence.
  const int pollMs = PollMilliseconds();
  while (_waiter && !_waiter->done) co_await engine::WaitMilliseconds(pollMs);
  // The action is optional; a resource with nothing to close passes null and uses the wait only to
  // stay alive until its load has ended.
  if (_then) _then();
  (void)_keep;
}

void IResource::DisposeAfter(std::shared_ptr<IResource> _keep, std::shared_ptr<const engine::TaskStatus> _waiter,
                             std::function<void()> _then) {
  // With no load pending, or no world to run a sequence, the action happens inside this call.
  // Otherwise it is postponed, and callers must not assume it has run on return.
  if (!_waiter || _waiter->done || !engine::World::Current()) {
    if (_then) _then();
    return;
  }
  StartWaiter(WaitThen(std::move(_keep), std::move(_waiter), std::move(_then)));
}

// ---- IResourceManager

IResourceManager::Handle IResourceManager::Load(const std::string& _path, bool _async) {
  Hash32 key = Hash32::ComputeCrc32(_path, kStringEncode::UTF8);
  // The mode counts only for the first load of a path. A synchronous request for a path still
  // loading in the background does not wait, and its handle may lead to a resource that is not
  // loaded yet.
  if (!resources.contains(key)) {
    std::shared_ptr<IResource> resource = CreateResource();
    // In the map before the load starts, so that a load finishing at once finds it there too.
    resources.emplace(key, resource);
    if (_async) {
      resource->LoadAsync(_path);
    } else {
      resource->Load(_path);
    }
  }
  return Handle(std::move(key));
}

// The pointer is borrowed from the map and may dangle after an unload; code that keeps it across
// frames should take a shared one through ShareResource.
IResource* IResourceManager::Get(const Handle& _handle) const {
  if (_handle.Hash.IsInvalid()) return nullptr;
  auto it = resources.find(_handle.Hash);
  return it == resources.end() ? nullptr : it->second.get();
}

void IResourceManager::Unload(const Handle& _handle) {
  if (_handle.Hash.IsInvalid()) return;
  auto it = resources.find(_handle.Hash);
  if (it == resources.end()) return;
  // Taken out of the map before erasing, so the resource still has an owner while Dispose calls
  // shared_from_this. With the entry already gone, a new load of the path creates a fresh resource
  // even if this disposal is still waiting.
  std::shared_ptr<IResource> resource = std::move(it->second);
  resources.erase(it);
  resource->Dispose();
}

void IResourceManager::UnloadAll() {
  // The entries are moved to a local map first, so the loop does not walk a container that a
  // Dispose could change. The clear that follows guarantees an empty map, which a move alone does
  // not promise.
  auto all = std::move(resources);
  resources.clear();
  for (auto& [key, resource] : all) resource->Dispose();
}

// ---- built-in resources

void ResBaseResources::Load(const std::string& _path) {
  if (engine::Assets* assets = PlatformAssets()) m_baseRes = assets->LoadResource(_path, m_kind);
  // Set even without an engine or an asset, so that code waiting for the load to end does not wait
  // forever.
  m_state = State::kLoaded;
}

void ResBaseResources::LoadAsync(const std::string& _path) {
  engine::Assets* assets = PlatformAssets();
  if (!assets) {
    engine::Log::Error("resource '{}' cannot load without a running engine", _path);
    m_state = State::kLoaded;
    return;
  }
  auto request = assets->LoadResourceAsync(_path, m_kind);
  // Set before the waiter starts: if the sequence finished during the start, setting it afterwards
  // would overwrite the loaded state.
  m_state = State::kLoading;
  auto self = std::static_pointer_cast<ResBaseResources>(shared_from_this());
  m_asyncLoadWaiter =
      StartWaiter(WaitRequest<engine::AssetRequest>(self, request, PollMilliseconds(), [self](const engine::AssetRequest& _r) {
        // The asset is stored before the state changes, so loaded is never seen ahead of the
        // result.
        self->m_baseRes = _r.asset();
        self->m_state = State::kLoaded;
      }));
}

void ResBaseResources::Dispose() {
  // The loaded object is not released here: dropping the resource drops the game's reference.
  DisposeAfter(shared_from_this(), m_asyncLoadWaiter, nullptr);
}

// ---- asset bundles

void ResAssetBundle::Load(const std::string& _path) {
  if (engine::Assets* assets = PlatformAssets()) m_bundle = assets->OpenBundle(_path);
  m_state = State::kLoaded;
}

// Completes in the same way as the built-in resources, but yields an open archive that Dispose
// later has to close.
void ResAssetBundle::LoadAsync(const std::string& _path) {
  engine::Assets* assets = PlatformAssets();
  if (!assets) {
    engine::Log::Error("asset bundle '{}' cannot open without a running engine", _path);
    m_state = State::kLoaded;
    return;
  }
  auto request = assets->OpenBundleAsync(_path);
  m_state = State::kLoading;
  auto self = std::static_pointer_cast<ResAssetBundle>(shared_from_this());
  m_asyncLoadWaiter = StartWaiter(
      WaitRequest<engine::AssetBundleRequest>(self, request, PollMilliseconds(), [self](const engine::AssetBundleRequest& _r) {
        self->m_bundle = _r.bundle();
        self->m_state = State::kLoaded;
      }));
}

void ResAssetBundle::LoadManifest(bool _async) {
  // Needs an open bundle, so call it after the bundle has loaded; during a load, or once a
  // manifest is held, it does nothing. A failed attempt leaves the manifest null, and a later call
  // tries again.
  if (m_manifest || IsLoading() || !m_bundle) return;
  if (!_async) {
    std::string error;
    m_manifest = std::dynamic_pointer_cast<const engine::AssetBundleManifest>(
        m_bundle->LoadAsset(engine::ASSET_BUNDLE_MANIFEST_NAME, &error));
    return;
  }
  engine::Assets* assets = PlatformAssets();
  if (!assets) return;
  auto request = m_bundle->LoadAssetAsync(*assets, engine::ASSET_BUNDLE_MANIFEST_NAME);
  // The bundle reports loading again although it is already open. This blocks a second manifest
  // request, and the new waiter makes Dispose hold the archive open until this one has ended.
  m_state = State::kLoading;
  auto self = std::static_pointer_cast<ResAssetBundle>(shared_from_this());
  m_asyncLoadWaiter =
      StartWaiter(WaitRequest<engine::AssetRequest>(self, request, PollMilliseconds(), [self](const engine::AssetRequest& _r) {
        self->m_manifest = std::dynamic_pointer_cast<const engine::AssetBundleManifest>(_r.asset());
        self->m_state = State::kLoaded;
      }));
}

void ResAssetBundle::Dispose() {
  auto self = std::static_pointer_cast<ResAssetBundle>(shared_from_this());
  // Objects copied from the bundle's assets keep what they took; only the archive closes.
  DisposeAfter(self, m_asyncLoadWaiter, [self] {
    // Null when the open failed, in which case there is nothing to close.
    if (self->m_bundle) self->m_bundle->Unload();
  });
}

// ---- assets inside a bundle

void ResAsset::Load(const std::string& _path) {
  if (m_bundle) {
    std::string error;
    // The asset is looked up in the bundle captured at construction; giving the manager another
    // bundle does not affect resources it has already created.
    m_baseRes = m_bundle->LoadAsset(_path, &error);
    if (!m_baseRes) engine::Log::Error("{}", error);
  } else {
    engine::Log::Error("asset '{}' cannot load: its bundle is not open", _path);
  }
  m_state = State::kLoaded;
}

void ResAsset::LoadAsync(const std::string& _path) {
  engine::Assets* assets = PlatformAssets();
  if (!m_bundle || !assets) {
    // The synchronous path covers both cases: without a bundle it logs the error and ends loaded
    // but empty, and without an engine it reads directly from the bundle. Either way the load is
    // over on return.
    Load(_path);
    return;
  }
  auto request = m_bundle->LoadAssetAsync(*assets, _path);
  m_state = State::kLoading;
  auto self = std::static_pointer_cast<ResAsset>(shared_from_this());
  m_asyncLoadWaiter =
      StartWaiter(WaitRequest<engine::AssetRequest>(self, request, PollMilliseconds(), [self](const engine::AssetRequest& _r) {
        self->m_baseRes = _r.asset();
        self->m_state = State::kLoaded;
      }));
}

// Nothing is closed here, because the archive belongs to the bundle's own resource.
void ResAsset::Dispose() { DisposeAfter(shared_from_this(), m_asyncLoadWaiter, nullptr); }

// ---- atlas list

engine::SpritePtr AtlasList::Find(std::string_view _fileName) const {
  // Atlases are searched in list order, so when two contain the same sprite name the earlier one
  // wins. Null entries are skipped.
  for (const auto& atlas : List) {
    if (!atlas) continue;
    if (engine::SpritePtr sprite = atlas->GetSprite(_fileName)) return sprite;
  }
  return nullptr;
}

}  // namespace game
