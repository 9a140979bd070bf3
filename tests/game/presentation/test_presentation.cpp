// Presentation effects: the aspect scale for screens of every shape, the camera and materials
// that apply it, the outline effect's command lists, the platform switch, the post-processing
// switch and the development camera control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/game_module.h"
#include "game/presentation/adaptive_scale.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/custom_camera.h"
#include "game/presentation/platform_objects.h"
#include "game/presentation/post_effect.h"
#include "sleep/home_scene.h"
#include "support/test_world.h"

using engine::CameraEvent;
using engine::RenderCommand;
using game::ActiveChangePlatform;
using testing_support::TestEngine;

namespace {

// Starts an engine whose only scene is the JSON text given. The game's components are registered
// in the callback because the scene names them by type, such as "PostEffect". Callers check
// initialized() before they look for objects, so a scene that does not load shows its own error
// instead of a null pointer.
TestEngine GameEngine(const std::string& _world) {
  return TestEngine(testing_support::Files{{"scenes/World.json", _world}},
                    [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
}

}  // namespace

// ---- aspect scale

TEST(AdaptiveScale, ScreensTallerThanTheBaseShrinkTheHeightOthersTheWidth) {
  // The expected x and y are the scales for width and height. One of them stays 1 in each case,
  // and z and w are 1 throughout.
  struct Case {
    int width, height;
    float x, y;
  };
  // The aspect is height over width and the base is 16/9. A taller screen gets y = base / aspect:
  // 2340 / 1080 is 2.1667, and 1.7778 / 2.1667 is 0.8205. Any other gets x = aspect / base: 2048 /
  // 1536 is 1.3333, which gives 0.75, and 1080 / 1920 is 0.5625, which gives 0.3164.
  const std::vector<Case> cases = {
      {1080, 2340, 1.0f, 0.8205128f},   // 19.5:9, taller than 16:9
      {1080, 1920, 1.0f, 1.0f},         // exactly 16:9
      {720, 1280, 1.0f, 1.0f},          // the logical screen
      {1536, 2048, 0.75f, 1.0f},        // 4:3
      {1920, 1080, 0.31640625f, 1.0f},  // a landscape window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The second argument is the aspect to fall back on when the screen has no area. These screens
    // all have one, so it must not show in the result.
    const float aspect = game::ScreenAspectRatio({c.width, c.height}, game::BASE_ASPECT_RATIO);
    EXPECT_FLOAT_EQ(aspect, static_cast<float>(c.height) / static_cast<float>(c.width));
    const engine::Vec4 s = game::AdaptiveScale(game::BASE_ASPECT_RATIO, aspect);
    EXPECT_NEAR(s.x, c.x, 1e-5f);
    EXPECT_NEAR(s.y, c.y, 1e-5f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
    EXPECT_FLOAT_EQ(s.w, 1.0f);
  }
}

// The switch between the two branches has a small tolerance that lies between 0.005 and 0.02 above
// the base. The two probes stand on either side of it, so a change of the tolerance within that
// range does not break the test.
TEST(AdaptiveScale, OnlyANoticeablyTallerScreenUsesTheHeight) {
  const float base = game::BASE_ASPECT_RATIO;
  // 0.005 taller: still the width branch, a little wider than 1.
  const engine::Vec4 slightly = game::AdaptiveScale(base, base + 0.005f);
  EXPECT_GT(slightly.x, 1.0f);
  EXPECT_NEAR(slightly.x, (base + 0.005f) / base, 1e-6f);
  EXPECT_FLOAT_EQ(slightly.y, 1.0f);
  // Past the tolerance the other branch takes over: x is held at 1 and y drops to about 1.7778 /
  // 1.7978, or 0.989.
  const engine::Vec4 taller = game::AdaptiveScale(base, base + 0.02f);
  EXPECT_FLOAT_EQ(taller.x, 1.0f);
  EXPECT_LT(taller.y, 1.0f);
  // A window with no area has no shape: the picture keeps the base's scale.
  for (const engine::Screen s : {engine::Screen{0, 0}, engine::Screen{0, 1280}, engine::Screen{720, 0}}) {
    // Each of the three screens has a zero side. Without the fallback a zero width would divide by
    // zero, and a zero height would give an aspect of 0 and so a picture with no width.
    const float aspect = game::ScreenAspectRatio(s, base);
    EXPECT_FLOAT_EQ(aspect, base);
    const engine::Vec4 v = game::AdaptiveScale(base, aspect);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
  }
}

TEST(CustomCamera, ScalesItsCamerasProjectionBeforeEachDrawWithoutPilingUp) {
  auto te = GameEngine(R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "CustomCamera"}]}]})");
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* camera = te.world().Find("Main Camera")->GetComponent<engine::Camera>();
  auto* custom = te.world().Find("Main Camera")->GetComponent<game::CustomCamera>();
  EXPECT_FLOAT_EQ(custom->baseAspectRatio, 16.0f / 9.0f);
  te.engine().SetScreen({1080, 2340});
  // Three frames, not one, because the scale must be applied to a fresh projection each time.
  // Multiplied onto the matrix of the frame before, it would have reached 0.8205 cubed, about
  // 0.55, by now.
  te.Frames(3);
  EXPECT_NEAR(custom->screenAspectRatio, 2340.0f / 1080.0f, 1e-5f);
  EXPECT_NEAR(camera->projectionMatrix().m[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(camera->projectionMatrix().m[1][1], 0.8205128f, 1e-5f);
  te.engine().SetScreen({1536, 2048});
  te.Frames(1);
  // The screen went from the height branch to the width branch, so the height scale has to return
  // to 1 as well as the width scale dropping to 0.75.
  EXPECT_NEAR(camera->projectionMatrix().m[0][0], 0.75f, 1e-6f);
  EXPECT_NEAR(camera->projectionMatrix().m[1][1], 1.0f, 1e-6f);
  // What the camera draws follows: the model's height shrinks about the screen's centre.
  te.engine().SetScreen({1080, 2340});
  te.Frames(1);
  // The body is added after the frame has run, so the draw list below uses the projection that
  // frame left on the camera.
  engine::GameObject* body = te.world().CreateObject("Body");
  body->transform().size = {200, 200};
  // The layer is what makes the body part of the camera's picture. Without it the projection would
  // not be expected to change its size.
  body->AddComponent<engine::RenderLayer>()->m_layer = engine::LAYER_MODELS;
  body->AddComponent<engine::Image>();
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  // The size is asserted first because the body's rectangle is read by position, as the middle one
  // of three commands. Its height becomes 200 * 0.8205, about 164.1, and its width stays 200.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_NEAR(list.commands[1].rect.h, 200.0f * 0.8205128f, 1e-3f);
  EXPECT_NEAR(list.commands[1].rect.w, 200.0f, 1e-3f);
}

TEST(MaterialAdaptiveScaler, SetsTheScaleOnEveryImageBelowItsObject) {
  // The tree covers the edge cases: Eye is two levels down and inactive, Label has a text but no
  // image, and Other is an image outside the model.
  auto te = GameEngine(R"({"objects": [{"name": "Model", "components": [{"type": "MaterialAdaptiveScaler"}], "children": [
      {"name": "Body", "components": [{"type": "Image"}], "children": [{"name": "Eye", "active": false, "components": [{"type": "Image"}]}]},
      {"name": "Label", "components": [{"type": "Text", "text": "x"}]}]},
      {"name": "Other", "components": [{"type": "Image"}]}]})");
  ASSERT_TRUE(te.initialized()) << te.initError();
  te.engine().SetScreen({1536, 2048});
  te.Frames(1);
  // Returns the image's material, not the scale itself. It is null for an image that was never
  // given one, which is how Other is told apart below.
  const auto scaleOf = [&](engine::GameObject* _o) { return _o->GetComponent<engine::Image>()->sharedMaterial(); };
  engine::GameObject* model = te.world().Find("Model");
  // Eye is inactive, so the search has to be told to include inactive objects. A part that is
  // shown later must already have the right scale.
  for (engine::GameObject* o : {model->FindDescendant("Body", true), model->FindDescendant("Eye", true)}) {
    ASSERT_NE(scaleOf(o), nullptr) << o->name();
    EXPECT_EQ(scaleOf(o)->GetVector("_AdaptiveScale"), (engine::Vec4{0.75f, 1, 1, 1})) << o->name();
  }
  // An image outside the model does not even get a material, so the scaler's reach ends at its own
  // object's children.
  EXPECT_EQ(scaleOf(te.world().Find("Other")), nullptr);
  // Each frame follows the screen.
  te.engine().SetScreen({1080, 1920});
  te.Frames(1);
  EXPECT_EQ(scaleOf(model->FindDescendant("Body", true))->GetVector("_AdaptiveScale"), (engine::Vec4{1, 1, 1, 1}));
}

// ---- the outline effect

namespace {

// One expected command of a list. Textures are compared by name because the objects themselves
// exist only after a scene has loaded. A field that a command kind does not use is left as "".
struct ExpectedStep {
  RenderCommand::Kind kind;
  const char* target;  // a texture's name, "active" for the active target, "" for none
  const char* source;
  bool material;
};

// Turns a render target into the words used by ExpectedStep. A real texture is looked at first, so
// "active" is given only for a target without one, and an unset target gives "".
std::string NameOf(const engine::RenderTargetIdentifier& _id) {
  if (_id.texture) return _id.texture->name();
  return _id.IsCurrentActive() ? "active" : "";
}

// The word PREV marks where a further field may go. The text is not valid JSON until OutlineCamera
// has replaced it.
constexpr const char* OUTLINE_CAMERA = R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"},
    {"type": "PostEffect", "material_outline": {"shader": "Outline", "floats": {"_OutlineWidth": 3}},
     "renderTexture": [{"name": "Target0"}, {"name": "Target1"}] PREV}]}]})";

// The argument is either empty or a field that brings its own leading comma, since it lands
// directly after the renderTexture array.
std::string OutlineCamera(const std::string& _prev) {
  std::string s = OUTLINE_CAMERA;
  // The five characters replaced are the space and the four letters of PREV.
  s.replace(s.find(" PREV"), 5, _prev);
  return s;
}

}  // namespace

TEST(PostEffect, AddsItsFourCommandListsInOrderWithTheirSteps) {
  using K = RenderCommand::Kind;
  // The cases differ in whether the scene supplies prevTexture. That changes the first list, held
  // in clear0, and the source of the outline pass; the other steps are the same.
  struct Case {
    const char* what;
    std::string prev;
    std::vector<ExpectedStep> clear0;
  };
  // Without an input picture Target0 is cleared. With one, the picture is copied into Target0
  // instead, and as the copy takes the place of the clear, the list still has two steps.
  const std::vector<Case> cases = {
      {"no input picture", "", {{K::SET_RENDER_TARGET, "Target0", "", false}, {K::CLEAR_RENDER_TARGET, "", "", false}}},
      {"an input picture",
       R"(, "prevTexture": {"name": "Prev"})",
       {{K::SET_RENDER_TARGET, "Target0", "", false}, {K::BLIT, "Target0", "Prev", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto te = GameEngine(OutlineCamera(c.prev));
    ASSERT_TRUE(te.initialized()) << te.initError();
    te.Frames(1);
    engine::GameObject* cam = te.world().Find("Main Camera");
    auto* camera = cam->GetComponent<engine::Camera>();
    auto* effect = cam->GetComponent<game::PostEffect>();
    // Only the depth bit is compared, so other bits of the mode may be set without failing the
    // test.
    EXPECT_EQ(camera->m_depthTextureMode & engine::Camera::DEPTH_TEXTURE_MODE_DEPTH, engine::Camera::DEPTH_TEXTURE_MODE_DEPTH);
    ASSERT_EQ(camera->colorBuffers().size(), 2u);
    EXPECT_EQ(camera->colorBuffers()[0]->name(), "Target0");
    EXPECT_EQ(camera->colorBuffers()[1]->name(), "Target1");
    // Both colour targets are drawn with one depth buffer, that of the first target.
    EXPECT_EQ(camera->depthBuffer(), camera->colorBuffers()[0]);
    ASSERT_NE(effect->resultTexture, nullptr);
    EXPECT_EQ(effect->resultTexture->name(), "result");
    // The scene gives no result texture, so the effect makes its own, at the size of the logical
    // screen and without depth or mip maps.
    EXPECT_EQ(effect->resultTexture->width(), 720);
    EXPECT_EQ(effect->resultTexture->height(), 1280);
    EXPECT_EQ(effect->resultTexture->depth(), 0);
    EXPECT_FALSE(effect->resultTexture->useMipMap());

    struct List {
      CameraEvent event;
      const char* name;
      std::vector<ExpectedStep> steps;
    };
    // The order of this table matters, as the lists are compared by index. The outline is drawn
    // into the result texture first, and the composite then copies that texture to the active
    // target, so the composite must sit at a later event.
    const std::vector<List> lists = {
        {CameraEvent::BEFORE_FORWARD_OPAQUE, "Clear Target0", c.clear0},
        {CameraEvent::BEFORE_FORWARD_OPAQUE,
         "Clear Target1",
         {{K::SET_RENDER_TARGET, "Target1", "", false}, {K::CLEAR_RENDER_TARGET, "", "", false}}},
        {CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE, "Outline", {{K::BLIT, "result", c.prev.empty() ? "" : "Prev", true}}},
        {CameraEvent::AFTER_EVERYTHING,
         "Composite",
         {{K::SET_RENDER_TARGET, "active", "", false}, {K::BLIT, "active", "result", false}}},
    };
    // This stops the test if the counts differ, because the loop below indexes both sequences with
    // the same i. The same holds for the steps within each list.
    ASSERT_EQ(effect->commandBuffers().size(), lists.size());
    for (size_t i = 0; i < lists.size(); ++i) {
      SCOPED_TRACE(lists[i].name);
      const auto& [event, buffer] = effect->commandBuffers()[i];
      EXPECT_EQ(event, lists[i].event);
      EXPECT_EQ(buffer->name, lists[i].name);
      ASSERT_EQ(buffer->commands().size(), lists[i].steps.size());
      for (size_t k = 0; k < lists[i].steps.size(); ++k) {
        const RenderCommand& got = buffer->commands()[k];
        const ExpectedStep& want = lists[i].steps[k];
        EXPECT_EQ(got.kind, want.kind) << k;
        EXPECT_EQ(NameOf(got.target), want.target) << k;
        EXPECT_EQ(NameOf(got.source), want.source) << k;
        // Only the presence of a material is compared. The outline blit has one, while the plain
        // copies have none.
        EXPECT_EQ(got.material != nullptr, want.material) << k;
        // The clear settings mean something for clear commands only. The colour is cleared to
        // fully transparent black and the depth is kept.
        if (got.kind == K::CLEAR_RENDER_TARGET) {
          EXPECT_TRUE(got.clearColor);
          EXPECT_FALSE(got.clearDepth);
          EXPECT_EQ(got.color, (engine::Color{0, 0, 0, 0}));
        }
      }
    }
    // The outline material reads both targets, and the camera holds the lists by event.
    EXPECT_EQ(effect->material_outline->GetTexture("_MainTex"), camera->colorBuffers()[0]);
    EXPECT_EQ(effect->material_outline->GetTexture("_MaterialIdTex"), camera->colorBuffers()[1]);
    // Two, one and one make the four lists above, so the camera holds the same number as the
    // effect.
    EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::BEFORE_FORWARD_OPAQUE).size(), 2u);
    EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE).size(), 1u);
    EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::AFTER_EVERYTHING).size(), 1u);
  }
}

TEST(PostEffect, WhatIsLeftOutIsNotSetUp) {
  // The fields text is pasted into the component after a comma, so it must hold at least one
  // field. targets and lists are the counts expected on the camera and on the effect.
  struct Case {
    const char* what;
    const char* fields;
    size_t targets;
    size_t lists;
  };
  // Colour targets and command lists are set up independently. One render texture is enough to
  // change the camera's targets, but lists need the material and two textures: with T0 alone there
  // is one target and no list.
  const std::vector<Case> cases = {
      {"no outline material: targets only", R"("renderTexture": [{"name": "T0"}, {"name": "T1"}])", 2, 0},
      {"no render textures: the camera keeps its target", R"("material_outline": {"shader": "Outline"})", 0, 0},
      {"one render texture: no outline to draw",
       R"("material_outline": {"shader": "Outline"}, "renderTexture": [{"name": "T0"}])", 1, 0},
      {"a given result texture is used",
       R"("material_outline": {"shader": "Outline"}, "renderTexture": [{"name": "T0"}, {"name": "T1"}],
         "resultTexture": {"name": "Mine", "width": 360, "height": 640})",
       2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto te =
        GameEngine(std::string(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}, {"type": "PostEffect", )") +
                   c.fields + "}]}]}");
    ASSERT_TRUE(te.initialized()) << te.initError();
    te.Frames(1);
    auto* camera = te.world().Find("Cam")->GetComponent<engine::Camera>();
    auto* effect = te.world().Find("Cam")->GetComponent<game::PostEffect>();
    EXPECT_EQ(camera->colorBuffers().size(), c.targets);
    EXPECT_EQ(effect->commandBuffers().size(), c.lists);
    // The sum runs over every camera event, so a list added at an unexpected event is counted too.
    size_t onCamera = 0;
    for (int e = 0; e < engine::CAMERA_EVENT_COUNT; ++e)
      onCamera += camera->GetCommandBuffers(static_cast<CameraEvent>(e)).size();
    EXPECT_EQ(onCamera, c.lists);
    // The only case here with lists names its own result texture. A new case that has lists but no
    // resultTexture would need a different expectation.
    if (c.lists > 0) {
      EXPECT_EQ(effect->resultTexture->name(), "Mine");
    }
  }
}

TEST(PostEffect, WithoutACameraOrOnceGoneItLeavesNoLists) {
  {  // one world at a time
    // The material and both textures are given, so the missing camera is the only reason for the
    // empty lists. The block destroys this engine before the next one is made.
    auto te = GameEngine(
        R"({"objects": [{"name": "NoCam", "components": [{"type": "PostEffect", "material_outline": {"shader": "Outline"},
        "renderTexture": [{"name": "T0"}, {"name": "T1"}]}]}]})");
    ASSERT_TRUE(te.initialized()) << te.initError();
    te.Frames(1);
    EXPECT_TRUE(te.world().Find("NoCam")->GetComponent<game::PostEffect>()->commandBuffers().empty());
  }
  auto te2 = GameEngine(OutlineCamera(""));
  ASSERT_TRUE(te2.initialized()) << te2.initError();
  te2.Frames(1);
  engine::GameObject* cam = te2.world().Find("Main Camera");
  // Confirms that a list is there to begin with; otherwise the empty result below would prove
  // nothing.
  ASSERT_EQ(cam->GetComponent<engine::Camera>()->GetCommandBuffers(CameraEvent::AFTER_EVERYTHING).size(), 1u);
  // OnDestroy is called directly instead of destroying the object, because the camera sits on the
  // same object and has to stay alive to be looked at afterwards.
  cam->GetComponent<game::PostEffect>()->OnDestroy();
  for (int e = 0; e < engine::CAMERA_EVENT_COUNT; ++e) {
    EXPECT_TRUE(cam->GetComponent<engine::Camera>()->GetCommandBuffers(static_cast<CameraEvent>(e)).empty());
  }
}

TEST(PostEffect, TheHomeCameraOutlinesTheDisplayedAnima) {
  testing_support::HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  // The anima may not exist yet when the scene is entered, so the pointer is tested before
  // IsBuild() is asked, and the wait covers both.
  ASSERT_TRUE(home.world().FramesUntil([&] { return home.anima() && home.anima()->IsBuild(); }));
  home.world().Frames(2);
  engine::GameObject* cam = home.Find("Main Camera");
  ASSERT_NE(cam, nullptr);
  const auto* effect = cam->GetComponent<game::PostEffect>();
  ASSERT_NE(effect, nullptr);
  std::vector<std::string> names;
  for (const auto& [event, buffer] : effect->commandBuffers()) names.push_back(buffer->name);
  // The names are compared as a sequence, so this also proves that the home scene supplies the
  // outline material and both targets: leaving one out would give an empty list.
  EXPECT_EQ(names, (std::vector<std::string>{"Clear Target0", "Clear Target1", "Outline", "Composite"}));
  EXPECT_NE(cam->GetComponent<game::CustomCamera>(), nullptr);
  // The anima's body is the camera's: one pass, around the model's place on the screen.
  engine::DrawList list;
  engine::BuildDrawList(home.w(), list);
  ASSERT_EQ(list.cameras.size(), 1u);
  size_t begins = 0;
  // The comparison adds 1 for a match and 0 otherwise, so this counts the camera passes. A second
  // one would mean the models are split over several passes.
  for (const auto& c : list.commands) begins += c.kind == engine::DrawCommand::Kind::CAMERA_BEGIN;
  EXPECT_EQ(begins, 1u);
  // The camera draws the body only: the shadow under it stays outside the outline.
  engine::GameObject* body = home.anima()->gameObject().FindDescendant("Body", true);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetComponent<engine::RenderLayer>()->m_layer, engine::LAYER_MODELS);
}

// ---- per-platform objects and the post-processing switch

TEST(ActiveChangePlatform, KeepsAnObjectOnlyOnItsOwnPlatform) {
  using P = ActiveChangePlatform::PlatformTypes;
  // types is the platform an object is marked for, platform is the one the game runs on.
  struct Case {
    P types, platform;
    bool kept;
  };
  // An object is kept when the two are equal and not NONE. The last case matters because a plain
  // comparison would keep NONE on NONE.
  const std::vector<Case> cases = {
      {P::ANDROID, P::ANDROID, true}, {P::IOS, P::ANDROID, false},     {P::NONE, P::ANDROID, false}, {P::IOS, P::IOS, true},
      {P::ANDROID, P::IOS, false},    {P::ANDROID, P::DESKTOP, false}, {P::IOS, P::DESKTOP, false},  {P::NONE, P::DESKTOP, false},
      {P::DESKTOP, P::DESKTOP, true}, {P::NONE, P::NONE, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActiveChangePlatform::IsKeptOn(c.types, c.platform), c.kept)
        << static_cast<int>(c.types) << " on " << static_cast<int>(c.platform);
  }
  EXPECT_EQ(ActiveChangePlatform::BuildPlatform(), P::DESKTOP);
}

TEST(ActiveChangePlatform, ADesktopRunDeactivatesPhoneObjectsWhenTheyAreCreated) {
  // The scene stores the platform as a number: 1 is iOS, 2 is Android and 3 is desktop. Unmarked
  // leaves the field out and is treated like NONE, so it goes too, while Plain lacks the component
  // and is left alone.
  auto te = GameEngine(R"({"objects": [
      {"name": "AndroidOnly", "components": [{"type": "ActiveChangePlatform", "Types": 2}]},
      {"name": "IosOnly", "components": [{"type": "ActiveChangePlatform", "Types": 1}]},
      {"name": "Unmarked", "components": [{"type": "ActiveChangePlatform"}]},
      {"name": "DesktopOnly", "components": [{"type": "ActiveChangePlatform", "Types": 3}]},
      {"name": "Plain"}]})");
  ASSERT_TRUE(te.initialized()) << te.initError();
  te.Frames(1);
  EXPECT_EQ(te.world().Find("AndroidOnly"), nullptr);
  EXPECT_EQ(te.world().Find("IosOnly"), nullptr);
  EXPECT_EQ(te.world().Find("Unmarked"), nullptr);
  EXPECT_NE(te.world().Find("DesktopOnly"), nullptr);
  EXPECT_NE(te.world().Find("Plain"), nullptr);
}

TEST(DeactiveAnimaPostProcess, SwitchesTheAnimaPostProcessingOffWhenItStarts) {
  {  // one world at a time
    auto te = GameEngine(
        R"({"objects": [{"name": "AnimaPostProcess"}, {"name": "Scene", "components": [{"type": "DeactiveAnimaPostProcess"}]}]})");
    ASSERT_TRUE(te.initialized()) << te.initError();
    // The pointer is taken before the first frame, while the object is still active, and stays
    // valid because the object is only switched off, not destroyed.
    engine::GameObject* volume = te.world().Find("AnimaPostProcess");
    te.Frames(1);
    EXPECT_FALSE(volume->activeSelf());
    // The scene sets no reference, so the component has to find the volume by itself and keep it.
    EXPECT_EQ(te.world().Find("Scene")->GetComponent<game::DeactiveAnimaPostProcess>()->postProcessVolume.Get(), volume);
  }
  // A scene without the volume is allowed: the component starts normally and its reference stays
  // null.
  auto without = GameEngine(R"({"objects": [{"name": "Scene", "components": [{"type": "DeactiveAnimaPostProcess"}]}]})");
  ASSERT_TRUE(without.initialized()) << without.initError();
  without.Frames(1);
  EXPECT_EQ(without.world().Find("Scene")->GetComponent<game::DeactiveAnimaPostProcess>()->postProcessVolume.Get(), nullptr);
}

// ---- the development camera control

TEST(CameraController, KeepsThePitchWithinItsBounds) {
  // No engine is needed here, because TurnedAngles works only from the angles passed in and the
  // controller's own fields.
  game::CameraController c;
  struct Case {
    float pitch, turn, expected;
  };
  // The turn is added to the pitch, the sum is brought into the half turn either side of zero, and
  // only then is it held within -60 to 0. The order matters: 350 clamped directly would give 0
  // instead of -10. As a plain case, -10 + 25 is 15, which is cut to 0.
  const std::vector<Case> cases = {
      {0, -30, -30},  {-30, -40, -60}, {-10, 25, 0}, {350, 0, -10},  // 350 degrees is -10
      {200, 0, -60},                                                 // -160: below the lower bound
      {-370, 0, -10},
  };
  for (const Case& k : cases) {
    // The yaw turns by 5 in every case and has no bounds, so 10 becomes 15 whatever happens to the
    // pitch.
    c.m_rot_angle = {k.turn, 5.0f, 0.0f};
    const engine::Vec3 e = c.TurnedAngles({k.pitch, 10.0f, 0.0f});
    EXPECT_FLOAT_EQ(e.x, k.expected) << k.pitch << " + " << k.turn;
    EXPECT_FLOAT_EQ(e.y, 15.0f);
  }
  // The lower bound is now 30 and the upper one still 0. The two are taken in the right order,
  // giving a range of 0 to 30, so 50 becomes 30 and -5 becomes 0.
  c.m_rotY_min = 30.0f;  // bounds given the wrong way round
  c.m_rot_angle = {};
  EXPECT_FLOAT_EQ(c.TurnedAngles({50, 0, 0}).x, 30.0f);
  EXPECT_FLOAT_EQ(c.TurnedAngles({-5, 0, 0}).x, 0.0f);
}

TEST(CameraController, TurnsTheCameraWithAltAndTheRightButtonInADevelopmentRun) {
  auto te = GameEngine(
      R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}, {"type": "CameraController", "m_move_speed": 2}]}]})");
  ASSERT_TRUE(te.initialized()) << te.initError();
  te.Frames(1);
  auto* camera = te.world().Find("Cam")->GetComponent<engine::Camera>();
  auto* controller = te.world().Find("Cam")->GetComponent<game::CameraController>();
  engine::Input& input = te.engine().input();
  // Sets both held states anew and runs one frame, so each call stands alone. Motion that arrives
  // without both held must be dropped: if it were saved up, the third call would turn by -60
  // instead of -20.
  const auto move = [&](bool _alt, bool _right, engine::Vec2 _d) {
    input.SetAltHeld(_alt);
    input.SetMouseRightButton(_right);
    input.AddMouseMotion(_d);
    te.Frames(1);
  };
  move(false, true, {50, 100});  // the right button alone does nothing
  move(true, false, {50, 100});  // neither does Alt alone
  EXPECT_EQ(camera->m_eulerAngles, (engine::Vec3{0, 0, 0}));
  move(true, true, {50, 100});  // mouse down 100 px: pitch -20 at speed 2; right 50 px: yaw +10
  // Both kinds of run are covered, since the controller works in a development run only. The step
  // is 0.1 degrees per pixel times the speed, so 100 px at speed 2 is 20 degrees.
  if (game::CameraController::IsDevelopmentRun()) {
    EXPECT_TRUE(controller->enabled());
    EXPECT_FLOAT_EQ(camera->m_eulerAngles.x, -20.0f);
    EXPECT_FLOAT_EQ(camera->m_eulerAngles.y, 10.0f);
    // The 300 px ask for another -60, which would make -80, and the bound stops it at -60.
    move(true, true, {0, 300});  // past the lower bound
    EXPECT_FLOAT_EQ(camera->m_eulerAngles.x, -60.0f);
    // The 150 px give back 30 degrees, counted from the bounded -60. Had the camera kept the
    // unbounded -80, it would now be at -50.
    move(true, true, {0, -150});  // back up, within the bounds
    EXPECT_FLOAT_EQ(camera->m_eulerAngles.x, -30.0f);
  } else {
    // Outside a development run the controller is disabled, and the same input leaves the camera
    // where it was.
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(camera->m_eulerAngles, (engine::Vec3{0, 0, 0}));
  }
}
