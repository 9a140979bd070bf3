// Building displayed anima from the shipped bundles: models and effects below the anima root,
// panels with the frame of the grade, shared caches, and anima that go before their model came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/log.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/core/frame_timing.h"
#include "game/game_module.h"
#include "game/resources/game_world_resources.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"
#include "scenes/shipped_world.h"

namespace {

using game::AnimaBuilder;
using game::BaseAnima;

// gtest makes a new fixture for each test, so each one boots its own shipped world and looks the
// builder up again. Tests step that world frame by frame, because models and panel parts arrive
// some frames after the call that asks for them.
class AnimaBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.ok());
    ASSERT_TRUE(world.Boot());
    builder = game::GameUtility::GetAnimaBuilder();
    // A fatal failure in SetUp keeps gtest from running the test body, which is why the bodies use
    // the builder without checking it again.
    ASSERT_NE(builder, nullptr);
  }

  // Steps frames until the anima reports built, giving up after 120. The weak reference lets the
  // wait end in false when the anima is destroyed on the way, where the raw pointer would dangle.
  bool Built(BaseAnima* _anima) {
    engine::Weak<BaseAnima> weak = _anima;
    return world.FramesUntil([&] { return weak && weak->IsBuild(); }, 120);
  }

  // Names come in child order. Comparing the whole list therefore checks the order of the children
  // and that nothing else is attached, not just that the expected ones are there.
  static std::vector<std::string> ChildNames(const engine::GameObject& _o) {
    std::vector<std::string> names;
    for (const auto& c : _o.children()) names.push_back(c->name());
    return names;
  }

  testing_support::ShippedWorld world;
  // Not owned: it belongs to the booted world and is valid only as long as that world.
  AnimaBuilder* builder = nullptr;
};

TEST_F(AnimaBuilderTest, AnAnimaAtItsMaximumLevelShowsAuraAndLevelMax) {
  // Species 30 has maximum level 25, so 25 and 24 lie on the two sides of the limit.
  const uint32_t atMax = game::GameDataUtility::AddUserAnima(30, 25);
  const uint32_t below = game::GameDataUtility::AddUserAnima(30, 24);
  // The maximum-level anima has to come first: the loading checks apply to it alone, and its load
  // is what fills the cache for the second pass.
  for (const auto& [id, active] : {std::pair{atMax, true}, std::pair{below, false}}) {
    BaseAnima* anima = builder->BuildByUserAnimaID(id, false);
    ASSERT_NE(anima, nullptr);
    EXPECT_EQ(anima->GetAnimaRootObj()->name(), "AnimaObj");
    if (id == atMax) {
      // A cold cache: the model takes some frames. (With the model cached, as for the second
      // anima, everything is attached before the build call returns.)
      EXPECT_TRUE(anima->IsLoading());
      EXPECT_FALSE(anima->IsBuild());
    }
    ASSERT_TRUE(Built(anima));
    EXPECT_FALSE(anima->IsLoading());
    engine::GameObject* root = anima->GetAnimaRootObj();
    // Both effects are attached at either level. The level decides only whether they are active,
    // so code looking for them must test activeSelf and not their presence.
    ASSERT_EQ(ChildNames(*root), (std::vector<std::string>{"an00030", "AuraEff", "LvMaxEff"}));
    EXPECT_EQ(root->FindChild("AuraEff")->activeSelf(), active);
    EXPECT_EQ(root->FindChild("LvMaxEff")->activeSelf(), active);
    EXPECT_EQ(root->FindChild("QuestionEff"), nullptr);
    // The first anima is removed and a frame stepped before the next is built, so the passes do
    // not overlap.
    world.world().Destroy(root);
    world.Frames(1);
  }
}

TEST_F(AnimaBuilderTest, TheQuestionMarkOnlyWhenAskedFor) {
  game::AnimaBuildOption option;
  option.isQuestionEffect = true;
  // The silhouette is a model of its own, named with a suffix, and not a change made to the normal
  // model. The two options are independent of each other and are combined here.
  option.isSilhouette = true;
  BaseAnima* anima = builder->BuildByAnimaID(61, &option);
  ASSERT_TRUE(Built(anima));
  engine::GameObject* root = anima->GetAnimaRootObj();
  ASSERT_EQ(ChildNames(*root), (std::vector<std::string>{"an00061_silhouette", "AuraEff", "LvMaxEff", "QuestionEff"}));
  EXPECT_TRUE(root->FindChild("QuestionEff")->activeSelf());
  EXPECT_FALSE(root->FindChild("AuraEff")->activeSelf());
  // Building by species has no owned record behind it, so level and owned id stay 0. At level 0
  // the aura is inactive even though it is attached.
  EXPECT_EQ(anima->m_level, 0u);
  EXPECT_EQ(anima->userAnimaID, 0u);
}

TEST_F(AnimaBuilderTest, TwoAnimaOfOneSpeciesLoadTheModelOnce) {
  // Emptied first so that the count of 1 below comes from the two requests of this test. Both are
  // made before a frame is stepped, so the second one arrives while the model is still on its way.
  builder->AnimaCacheClear();
  BaseAnima* a = game::GameUtility::CreateAnimaByAnimaID(40);
  BaseAnima* b = game::GameUtility::CreateAnimaByAnimaID(40);
  ASSERT_TRUE(Built(a));
  ASSERT_TRUE(Built(b));
  ASSERT_NE(builder->animaModelManager(), nullptr);
  EXPECT_EQ(builder->animaModelManager()->resourceCount(), 1u);
  // Both got a model of their own and play it.
  for (BaseAnima* anima : {a, b}) {
    engine::GameObject* model = anima->GetAnimaRootObj()->FindChild("an00040");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetComponent<engine::Animator>(), nullptr);
    EXPECT_TRUE(anima->IsPlayingStandMotion());
  }
  EXPECT_NE(a->GetAnimaRootObj()->FindChild("an00040"), b->GetAnimaRootObj()->FindChild("an00040"));
}

TEST_F(AnimaBuilderTest, AnAnimaGoneBeforeItsModelArrivedIsNeverBuilt) {
  builder->AnimaCacheClear();  // a cold cache: the model takes some frames
  BaseAnima* marked = builder->BuildByAnimaID(50);
  // Marking leaves the object in the world, so this pointer can still be read after the frames
  // below. The other anima is really destroyed and may be checked only through the weak reference.
  marked->SetDelete();
  BaseAnima* destroyed = builder->BuildByAnimaID(51);
  engine::Weak<BaseAnima> gone = destroyed;
  world.world().Destroy(destroyed->GetAnimaRootObj());
  // Long enough for both loads to come in and find their anima marked or gone.
  world.Frames(30);
  EXPECT_FALSE(gone);
  EXPECT_FALSE(marked->IsBuild());
  // A marked anima stays in the loading state for good, so a caller waiting for IsLoading to turn
  // false would wait forever.
  EXPECT_TRUE(marked->IsLoading());
  EXPECT_TRUE(marked->GetAnimaRootObj()->children().empty());
  // The late model must not be left loose in the world when its root is gone.
  EXPECT_EQ(world.world().Find("an00051"), nullptr);
}

TEST_F(AnimaBuilderTest, ThePanelCarriesTheHabitatAndTheFrameOfTheGrade) {
  struct Case {
    uint32_t level;
    const char* frame;
  };
  // 9 and 10 are the two sides of a grade limit, and 25 lies inside the next grade.
  for (const Case& c : {Case{9, "fr00000"}, Case{10, "fr00010"}, Case{25, "fr00020"}}) {
    const uint32_t id = game::GameDataUtility::AddUserAnima(70, c.level);  // dark woods
    BaseAnima* anima = game::GameUtility::CreateAnimaByUserAnimaID(id);
    ASSERT_TRUE(Built(anima));
    engine::GameObject* panel = anima->GetAnimaRootObj()->FindChild("AnimaPanelObj");
    ASSERT_NE(panel, nullptr);
    // The panel's background and frame are awaited on their own, because a built anima does not
    // promise a complete panel.
    ASSERT_TRUE(world.FramesUntil([&] { return panel->childCount() == 2; }, 60));
    EXPECT_EQ(ChildNames(*panel), (std::vector<std::string>{"pn00040", c.frame})) << c.level;
    // The panel stands behind the model.
    EXPECT_EQ(anima->GetAnimaRootObj()->GetChild(0), panel);
    world.world().Destroy(anima->GetAnimaRootObj());
    world.Frames(1);
  }
  // This overload takes type and grade directly and needs no anima. The panel comes back without a
  // parent, so placing it is up to the caller.
  engine::GameObject* loose = builder->BuildAnimaPanel(game::AnimaType::SKY, game::AnimaPanelFrameType::PLATINUM);
  ASSERT_TRUE(world.FramesUntil([&] { return loose->childCount() == 2; }, 60));
  EXPECT_EQ(ChildNames(*loose), (std::vector<std::string>{"pn00070", "fr00050"}));
  EXPECT_EQ(loose->parent(), nullptr);
}

TEST_F(AnimaBuilderTest, ARebuiltPanelGoesBehindTheModel) {
  // 19 is the last level with the frame fr00010 and 20 the first with fr00020. The owned record
  // stays at 19, so the new frame shows that the rebuild reads the component's level.
  const uint32_t id = game::GameDataUtility::AddUserAnima(20, 19);
  BaseAnima* anima = game::GameUtility::CreateAnimaByUserAnimaID(id);
  ASSERT_TRUE(Built(anima));
  engine::GameObject* root = anima->GetAnimaRootObj();
  world.world().Destroy(root->FindChild("AnimaPanelObj"));
  anima->m_level = 20;
  engine::GameObject* panel = builder->BuildAnimaPanel(root);
  ASSERT_TRUE(world.FramesUntil([&] { return panel->childCount() == 2; }, 60));
  // The model was already attached, so a panel simply appended would have ended up last and in
  // front of it.
  EXPECT_EQ(root->GetChild(0), panel);
  EXPECT_EQ(panel->GetChild(1)->name(), "fr00020");
}

TEST_F(AnimaBuilderTest, MissingArtIsNamedAndTheGameGoesOn) {
  engine::ScopedLogCapture log;
  // A species without a table row falls back to model number 0, which is missing as well, so two
  // messages are expected.
  BaseAnima* unknown = builder->BuildByAnimaID(999);
  ASSERT_TRUE(Built(unknown)) << "a missing model must not leave callers waiting";
  EXPECT_TRUE(log.Contains("species 999 is not in the species table")) << log.text();
  EXPECT_TRUE(log.Contains("model 'an00000' is not in the bundle")) << log.text();
  EXPECT_EQ(unknown->GetAnimaRootObj()->childCount(), 2u);  // the two effects, no model

  // The art number is ten times the type value: 12 asks for pn00120. The frame is loaded apart
  // from the background and still arrives, alone.
  engine::GameObject* panel = builder->BuildAnimaPanel(static_cast<game::AnimaType>(12), game::AnimaPanelFrameType::IRON);
  // A fixed number of frames, since a wait for two children would never be met here.
  world.Frames(10);
  EXPECT_TRUE(log.Contains("pn00120")) << log.text();
  EXPECT_EQ(ChildNames(*panel), (std::vector<std::string>{"fr00010"}));
  world.Frames(5);
  EXPECT_FALSE(world.engine().isQuitRequested());
}

TEST_F(AnimaBuilderTest, LightsSwitchByName) {
  engine::GameObject* group = world.world().CreateObject("LightingGroup");
  for (const char* name : {"Spot Light_Sleep", "Directional Light_main", "Directional Light_back", "Other"})
    group->CreateChild(name);
  // The sleep switch handles the spot light, the anima switch both directional lights. Objects
  // with other names are left alone.
  game::AnimaUtility::ChangeSleepLightActive(false);
  game::AnimaUtility::ChangeAnimaLightActive(false);
  EXPECT_FALSE(group->FindChild("Spot Light_Sleep")->activeSelf());
  EXPECT_FALSE(group->FindChild("Directional Light_main")->activeSelf());
  EXPECT_FALSE(group->FindChild("Directional Light_back")->activeSelf());
  EXPECT_TRUE(group->FindChild("Other")->activeSelf());
  game::AnimaUtility::ChangeSleepLightActive(true);
  EXPECT_TRUE(group->FindChild("Spot Light_Sleep")->activeSelf());
  // Turning the sleep light back on must not bring the anima lights with it.
  EXPECT_FALSE(group->FindChild("Directional Light_main")->activeSelf());
}

TEST_F(AnimaBuilderTest, TheSharedSetHoldsTheFramesAndEffects) {
  // The shared set loads over several frames, and the lookups below are meaningful only once it is
  // complete.
  ASSERT_TRUE(world.FramesUntil([] { return !game::GameWorldResources::IsLoadingEffects(); }));
  EXPECT_NE(game::GameWorldResources::FindLvFrame("LVF_fr00030"), nullptr);
  // A name outside the set gives null; the highest grade uses fr00050.
  EXPECT_EQ(game::GameWorldResources::FindLvFrame("LVF_fr00060"), nullptr);
  const engine::TemplatePtr aura = game::GameWorldResources::GetFxAura();
  ASSERT_NE(aura, nullptr);
  EXPECT_NE(game::GameWorldResources::GetFxLvMax(), nullptr);
  EXPECT_NE(game::GameWorldResources::GetFxQuestion(), nullptr);
  game::GameWorldResources::LoadAsyncCommonEffects();  // the cache hands back what it has
  EXPECT_FALSE(game::GameWorldResources::IsLoadingEffects());
  EXPECT_EQ(game::GameWorldResources::GetFxAura(), aura);
}

// An install without the bundles: every anima still becomes built, empty, and the log names
// the files that are missing.
TEST(AnimaBuilderWithoutArt, AnimaAreBuiltEmptyAndTheMissingBundlesAreNamed) {
  engine::ScopedLogCapture log;
  // The world holds nothing but the builder. The game's components are registered through the
  // callback so that the type name in the scene can be resolved.
  testing_support::TestEngine engine(
      {{"scenes/World.json", R"({"objects": [{"name": "AnimaBuilder", "components": [{"type": "AnimaBuilder"}]}]})"}},
      [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
  ASSERT_TRUE(engine.initialized()) << engine.initError();
  game::FrameTiming::SetFrameRate(60);
  BaseAnima* anima = game::GameUtility::CreateAnimaByAnimaID(30);
  ASSERT_NE(anima, nullptr);
  engine::GameObject* panel = game::GameUtility::GetAnimaBuilder()->BuildAnimaPanel(anima->GetAnimaRootObj());
  // Leaves early once built; after ten frames the expectation below reports the failure.
  for (int i = 0; i < 10 && !anima->IsBuild(); ++i) engine.Frames(1);
  EXPECT_TRUE(anima->IsBuild());
  engine.Frames(2);
  EXPECT_EQ(panel->childCount(), 0u);
  EXPECT_TRUE(log.Contains("AssetBundles/anima_models")) << log.text();
  EXPECT_TRUE(log.Contains("AssetBundles/anima_panels")) << log.text();
  EXPECT_TRUE(log.Contains("'pn00000'")) << log.text();
}

}  // namespace
