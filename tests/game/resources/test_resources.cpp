// The resource caches: one resource per path, handles, asynchronous loads finished on a later
// frame, disposal that waits for a pending load, and the world's shared set.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "game/core/frame_timing.h"
#include "game/data/hash32.h"
#include "game/resources/game_world_resources.h"
#include "game/resources/resource_manager.h"
#include "game/scenes/game_utility.h"
#include "support/test_world.h"

namespace {

using game::IResourceManager;
using game::ResAssetBundle;
using game::ResGameObj;

// The bundle manager is given a full file path, unlike the object managers below, which take a
// path such as "fx/a" inside the resources.
const std::string kPanelsBundle = std::string(NAPPET_BUILD_DATA_DIR) + "/AssetBundles/anima_panels";

// Runs an engine whose resources hold two small JSON objects, fx/a named "A" and fx/b named "B",
// at 60 frames a second. Each test makes its managers as locals, so they are destroyed before the
// engine they load through.
class ResourceCacheTest : public ::testing::Test {
 protected:
  ResourceCacheTest()
      : engine_(
            {{"Resources/fx/a.json", R"({"object": {"name": "A"}})"}, {"Resources/fx/b.json", R"({"object": {"name": "B"}})"}}) {
    game::FrameTiming::SetFrameRate(60);
  }

  // Checks the condition before running a frame, so one that already holds costs no frame. After
  // the last allowed frame it is checked once more, so a load that ends in that frame still
  // counts. The condition is called several times and must have no side effects.
  template <class Fn>
  bool FramesUntil(Fn _condition, int _max = 30) {
    for (int i = 0; i < _max && !_condition(); ++i) engine_.Frames(1);
    return _condition();
  }

  testing_support::TestEngine engine_;
};

TEST_F(ResourceCacheTest, OnePathIsLoadedOnceWhateverTheModes) {
  game::ResGameObjManager m;
  const auto first = m.Load("fx/a", true);
  // The synchronous mode does not force the pending request to finish: the second call finds the
  // entry made by the first and returns while it is still loading. A caller that asks for a
  // synchronous load must therefore still be ready for IsLoading().
  const auto second = m.Load("fx/a", false);  // before the first has finished
  EXPECT_EQ(m.resourceCount(), 1u);
  ASSERT_NE(m.Get(first), nullptr);
  EXPECT_EQ(m.Get(first), m.Get(second));
  EXPECT_TRUE(m.Get(second)->IsLoading());
  EXPECT_EQ(m.GetAs<ResGameObj>(first)->Data(), nullptr);

  // The request completes at the start of the next frame; the waiter sees it one frame time later.
  engine_.Frames(1);
  EXPECT_TRUE(m.Get(first)->IsLoaded());
  ASSERT_NE(m.GetAs<ResGameObj>(second)->Data(), nullptr);
  EXPECT_EQ(m.GetAs<ResGameObj>(second)->Data()->object()["name"], "A");
  // The task that waited for the request has ended too, so nothing is left running after the load.
  EXPECT_EQ(engine_.world().runningTaskCount(), 0u);

  const auto third = m.Load("fx/a", true);
  EXPECT_TRUE(m.Get(third)->IsLoaded());  // a loaded path is not loaded again
  EXPECT_EQ(m.resourceCount(), 1u);
}

TEST_F(ResourceCacheTest, UnloadingThroughOneHandleUnloadsForAll) {
  game::ResGameObjManager m;
  const auto h1 = m.Load("fx/b", false);
  const auto h2 = m.Load("fx/b", false);
  const auto other = m.Load("fx/a", false);
  // Handles are not counted: one Unload drops the entry even though h2 was handed out for the same
  // path.
  m.Unload(h1);
  EXPECT_EQ(m.Get(h2), nullptr);
  EXPECT_NE(m.Get(other), nullptr);
  const auto again = m.Load("fx/b", false);
  ASSERT_NE(m.GetAs<ResGameObj>(again), nullptr);
  EXPECT_NE(m.GetAs<ResGameObj>(again)->Data(), nullptr);
  EXPECT_NE(m.Get(h2), nullptr);  // handles of one path are interchangeable
  m.UnloadAll();
  EXPECT_EQ(m.resourceCount(), 0u);
  EXPECT_EQ(m.Get(other), nullptr);
}

TEST_F(ResourceCacheTest, TheEmptyHandleFindsNothingAndUnloadsNothing) {
  game::ResGameObjManager m;
  m.Load("fx/a", false);
  // Hash 0 marks the invalid handle, and a default-made handle behaves the same way in Get.
  EXPECT_EQ(m.InvalidHandle.Hash.Hash(), 0u);
  EXPECT_EQ(m.Get(m.InvalidHandle), nullptr);
  EXPECT_EQ(m.Get(IResourceManager::Handle()), nullptr);
  m.Unload(m.InvalidHandle);
  // A hash under which nothing was loaded; unloading it must leave the fx/a entry alone.
  m.Unload(IResourceManager::Handle(game::Hash32(12345)));
  EXPECT_EQ(m.resourceCount(), 1u);
}

TEST_F(ResourceCacheTest, AMissingPathEndsLoadedWithNothingAndIsNamed) {
  game::ResGameObjManager m;
  engine::ScopedLogCapture log;
  const auto now = m.Load("fx/none", false);
  const auto later = m.Load("fx/also_none", true);
  // IsLoaded() means that the load has ended, not that it succeeded. A failed load keeps its
  // entry, so users have to test Data() for null before they use it.
  ASSERT_TRUE(FramesUntil([&] { return m.Get(later)->IsLoaded(); }));
  EXPECT_TRUE(m.Get(now)->IsLoaded());
  EXPECT_EQ(m.GetAs<ResGameObj>(now)->Data(), nullptr);
  EXPECT_EQ(m.GetAs<ResGameObj>(later)->Data(), nullptr);
  EXPECT_TRUE(log.Contains("fx/none")) << log.text();
  EXPECT_TRUE(log.Contains("fx/also_none")) << log.text();
}

TEST_F(ResourceCacheTest, PathsWithEqualChecksumsShareOneEntry) {
  // Two words whose CRC-32 values are equal.
  ASSERT_EQ(game::Hash32::ComputeCrc32("plumless", game::kStringEncode::UTF8).Hash(),
            game::Hash32::ComputeCrc32("buckeroo", game::kStringEncode::UTF8).Hash());
  // Entries are found by the checksum of the path alone, so the second path gets the entry of the
  // first. Neither word exists as a resource here, which is why the log is captured.
  game::ResGameObjManager m;
  engine::ScopedLogCapture quiet;
  const auto a = m.Load("plumless", false);
  const auto b = m.Load("buckeroo", false);
  EXPECT_EQ(m.resourceCount(), 1u);
  EXPECT_EQ(m.Get(a), m.Get(b));
}

TEST_F(ResourceCacheTest, DisposingADuringItsOpenUnloadsTheBundleOnlyAfterTheOpen) {
  game::ResAssetBundleManager m;
  const auto h = m.Load(kPanelsBundle, true);
  // Shares ownership of the bundle, so the object can still be watched after the cache has dropped
  // its entry.
  std::shared_ptr<ResAssetBundle> kept = game::ShareBundle(m.Get(h));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsLoading());
  m.Unload(h);
  EXPECT_EQ(m.Get(h), nullptr);  // the cache entry is gone at once
  EXPECT_EQ(m.resourceCount(), 0u);
  EXPECT_TRUE(kept->IsLoading());
  // Waits for the tasks as well as for the load: the disposal runs as its own step after the open,
  // and checking IsLoaded() alone could look at the bundle too early.
  ASSERT_TRUE(FramesUntil([&] { return kept->IsLoaded() && engine_.world().runningTaskCount() == 0; }));
  ASSERT_NE(kept->Bundle(), nullptr) << "the open finished";
  EXPECT_FALSE(kept->Bundle()->isLoaded()) << "and the disposal then unloaded it";
}

TEST_F(ResourceCacheTest, AssetsOfABundleAndItsManifest) {
  game::ResAssetBundleManager bundles;
  auto bundle = game::ShareBundle(bundles.Get(bundles.Load(kPanelsBundle, false)));
  ASSERT_NE(bundle, nullptr);
  ASSERT_NE(bundle->Bundle(), nullptr);
  EXPECT_EQ(bundle->Manifest(), nullptr);  // asked for separately
  // The manifest load uses the same loading state as the bundle itself, so an opened bundle
  // reports IsLoading() again until its manifest has arrived.
  bundle->LoadManifest(true);
  EXPECT_TRUE(bundle->IsLoading());
  bundle->LoadManifest(false);  // ignored while loading
  ASSERT_TRUE(FramesUntil([&] { return bundle->IsLoaded(); }));
  ASSERT_NE(bundle->Manifest(), nullptr);
  EXPECT_NE(bundle->Manifest()->Find("pn00010"), nullptr);

  // This manager looks its names up inside the shared bundle, so they are plain asset names
  // without a folder.
  game::ResAssetManager assets(bundle);
  const auto now = assets.Load("fr00030", false);
  ASSERT_NE(assets.GetAs<game::ResAsset>(now)->Template(), nullptr);
  const auto later = assets.Load("pn00070", true);
  EXPECT_TRUE(assets.Get(later)->IsLoading());
  ASSERT_TRUE(FramesUntil([&] { return assets.Get(later)->IsLoaded(); }));
  EXPECT_NE(assets.GetAs<game::ResAsset>(later)->Template(), nullptr);

  engine::ScopedLogCapture log;
  const auto missing = assets.Load("pn00990", false);
  EXPECT_EQ(assets.GetAs<game::ResAsset>(missing)->Asset(), nullptr);
  EXPECT_TRUE(log.Contains("pn00990")) << log.text();
}

// The atlases are searched in list order. Both hold a sprite "a", with different rectangles, and
// the one from the first atlas is returned; "b" is missing there, so the search goes on to the
// second.
TEST(AtlasListTest, TheFirstAtlasAddedWins) {
  auto first = std::make_shared<engine::SpriteAtlas>("first");
  auto second = std::make_shared<engine::SpriteAtlas>("second");
  auto a1 = std::make_shared<engine::Sprite>("a", nullptr, engine::Rect{0, 0, 4, 4});
  auto a2 = std::make_shared<engine::Sprite>("a", nullptr, engine::Rect{4, 0, 4, 4});
  auto b2 = std::make_shared<engine::Sprite>("b", nullptr, engine::Rect{8, 0, 4, 4});
  first->Add(a1);
  second->Add(a2);
  second->Add(b2);
  game::AtlasList list;
  EXPECT_EQ(list.Find("a"), nullptr);
  list.List = {first, second};
  EXPECT_EQ(list.Find("a"), a1);
  EXPECT_EQ(list.Find("b"), b2);
  EXPECT_EQ(list.Find("c"), nullptr);
}

// No engine exists in this test. The queries must answer false or null and the loads must do
// nothing, so that code running outside the life of the world needs no check of its own.
TEST(GameWorldResourcesTest, AnswersNothingBeforeItsStartAndAfterItsEnd) {
  game::GameWorldResources::Dispose();
  EXPECT_FALSE(game::GameWorldResources::IsLoadingEffects());
  EXPECT_EQ(game::GameWorldResources::FindLvFrame("LVF_fr00000"), nullptr);
  EXPECT_EQ(game::GameWorldResources::GetFxAura(), nullptr);
  game::GameWorldResources::LoadLvFrames();  // nothing to load into
  game::GameWorldResources::LoadAsyncCommonEffects();
  EXPECT_FALSE(game::GameWorldResources::IsLoadingEffects());
}

TEST(GameWorldResourcesTest, MissingEffectsAndFramesLeaveNothingAndAreNamed) {
  testing_support::TestEngine engine;
  engine::ScopedLogCapture log;
  game::GameWorldResources::Initialize();
  game::GameWorldResources::LoadLvFrames();
  game::GameWorldResources::LoadAsyncCommonEffects();
  EXPECT_TRUE(game::GameWorldResources::IsLoadingEffects());
  // The limit of five frames turns a load that hangs into a failed expectation instead of an
  // endless test.
  for (int i = 0; i < 5 && game::GameWorldResources::IsLoadingEffects(); ++i) engine.Frames(1);
  EXPECT_FALSE(game::GameWorldResources::IsLoadingEffects());
  EXPECT_EQ(game::GameWorldResources::GetFxAura(), nullptr);
  EXPECT_EQ(game::GameWorldResources::GetFxQuestion(), nullptr);
  EXPECT_EQ(game::GameWorldResources::FindLvFrame("LVF_fr00000"), nullptr);
  for (const char* path :
       {"UI/00_common/LVframe", "prefab/effect/FX_Aura", "prefab/effect/FX_LevelMAX", "prefab/effect/FX_Hatena"}) {
    EXPECT_TRUE(log.Contains(path)) << path << " in " << log.text();
  }
  // The resources are reached through static calls and are not owned by this test, so they are
  // released while the engine still exists.
  game::GameWorldResources::Dispose();
}

}  // namespace
