// Cameras: their command lists and targets, what the draw list hands the renderer for them,
// their projection, materials on images, and layouts that set them.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "support/test_world.h"

using engine::Camera;
using engine::CameraEvent;
using engine::Color;
using engine::DrawCommand;
using engine::GameObject;
using engine::Rect;
using engine::RenderCommand;
using engine::Vec2;
using testing_support::TestEngine;

namespace {

using Kind = DrawCommand::Kind;

// A null _parent makes a root object. _pos is the offset of the box's centre from its parent's
// centre, or from the screen's centre for a root, with y growing downwards. On the 720 x 1280
// screen a 200 x 200 box at (0, 0) is therefore drawn at (260, 540). Depth stays 0, so no
// perspective scaling enters the expected numbers.
GameObject* Box(engine::World& _w, GameObject* _parent, const char* _name, Vec2 _pos, Vec2 _size) {
  GameObject* o = _parent ? _parent->CreateChild(_name) : _w.CreateObject(_name);
  o->transform().position = {_pos.x, _pos.y, 0.0f};
  o->transform().size = _size;
  return o;
}

// The image is what makes a box draw, as one RECT command in these scenes. An unpainted box only
// places its children, so expected command lists count painted boxes.
engine::Image* Paint(GameObject* _o, Color _color) {
  auto* img = _o->AddComponent<engine::Image>();
  img->m_color = _color;
  return img;
}

// A model: a body in the Anima layer with a face inside, and a shadow beside it.
struct Model {
  // The world owns the object and its components, so these pointers hold only as long as the
  // TestEngine that made them.
  GameObject* root = nullptr;
  GameObject* body = nullptr;
  engine::RenderLayer* layer = nullptr;
};

// The root has no image and gives no command, so the model draws three rects in the order they are
// created: shadow, body, face. The shadow is the body's sibling and stays outside the layer; the
// face is the body's child and falls inside it. Expected lists depend on this order.
Model MakeModel(engine::World& _w) {
  Model m;
  m.root = Box(_w, nullptr, "AnimaObj", {0, 0}, {320, 320});
  Paint(Box(_w, m.root, "Shadow", {0, 140}, {200, 20}), {0, 0, 0, 0.3f});
  m.body = Box(_w, m.root, "Body", {0, 0}, {200, 200});
  m.layer = m.body->AddComponent<engine::RenderLayer>();
  // A camera draws this layer when its culling mask has the bit 1u << LAYER_MODELS.
  m.layer->m_layer = engine::LAYER_MODELS;
  Paint(m.body, {0, 1, 0, 1});
  Paint(Box(_w, m.body, "Face", {0, -20}, {60, 30}), {1, 1, 1, 1});
  return m;
}

// Drawing order is kept, so one comparison checks both which commands there are and how the begin
// and end markers nest.
std::vector<Kind> Kinds(const engine::DrawList& _list) {
  std::vector<Kind> out;
  for (const auto& c : _list.commands) out.push_back(c.kind);
  return out;
}

// The tolerance of a thousandth of a unit absorbs float rounding in projected and scaled places.
void ExpectRectNear(const Rect& _a, const Rect& _b) {
  EXPECT_NEAR(_a.x, _b.x, 1e-3f);
  EXPECT_NEAR(_a.y, _b.y, 1e-3f);
  EXPECT_NEAR(_a.w, _b.w, 1e-3f);
  EXPECT_NEAR(_a.h, _b.h, 1e-3f);
}

}  // namespace

TEST(CommandBuffer, RecordsItsStepsInOrder) {
  auto t0 = std::make_shared<engine::RenderTexture>("T0", 720, 1280, 24);
  auto result = std::make_shared<engine::RenderTexture>("R", 720, 1280);
  auto material = std::make_shared<engine::Material>("Outline");
  engine::CommandBuffer cb;
  cb.SetRenderTarget(t0);
  cb.ClearRenderTarget(false, true, {0, 0, 0, 0});
  cb.Blit(t0, result, material);
  // This blit passes no material, so its step must hold null and not the material of the blit
  // before it.
  cb.Blit(result, engine::RenderTargetIdentifier(engine::RenderTargetIdentifier::CURRENT_ACTIVE));
  const auto& c = cb.commands();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, RenderCommand::Kind::SET_RENDER_TARGET);
  EXPECT_EQ(c[0].target.texture, t0);
  EXPECT_EQ(c[1].kind, RenderCommand::Kind::CLEAR_RENDER_TARGET);
  EXPECT_FALSE(c[1].clearDepth);
  EXPECT_TRUE(c[1].clearColor);
  EXPECT_EQ(c[2].kind, RenderCommand::Kind::BLIT);
  EXPECT_EQ(c[2].source.texture, t0);
  EXPECT_EQ(c[2].target.texture, result);
  EXPECT_EQ(c[2].material, material);
  EXPECT_TRUE(c[3].target.IsCurrentActive());
  EXPECT_EQ(c[3].material, nullptr);
  // Every texture is told apart by its id, whatever its name.
  EXPECT_NE(t0->id(), result->id());
  EXPECT_EQ(t0->depth(), 24);
}

TEST(CameraComponent, KeepsCommandListsPerEventAndTakesThemOff) {
  TestEngine te;
  auto* camera = te.world().CreateObject("Cam")->AddComponent<Camera>();
  auto a = std::make_shared<engine::CommandBuffer>();
  auto b = std::make_shared<engine::CommandBuffer>();
  camera->AddCommandBuffer(CameraEvent::BEFORE_FORWARD_OPAQUE, a);
  camera->AddCommandBuffer(CameraEvent::BEFORE_FORWARD_OPAQUE, b);
  // The same list may hang on two events at once. The null list added next must be left out, which
  // the count of 1 further down confirms.
  camera->AddCommandBuffer(CameraEvent::AFTER_EVERYTHING, a);
  camera->AddCommandBuffer(CameraEvent::AFTER_EVERYTHING, nullptr);
  EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::BEFORE_FORWARD_OPAQUE), (std::vector<engine::CommandBufferPtr>{a, b}));
  EXPECT_TRUE(camera->GetCommandBuffers(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE).empty());
  // Removal works per event: a goes from this one but stays on AFTER_EVERYTHING, where it was
  // added as well.
  camera->RemoveCommandBuffer(CameraEvent::BEFORE_FORWARD_OPAQUE, a);
  EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::BEFORE_FORWARD_OPAQUE), (std::vector<engine::CommandBufferPtr>{b}));
  EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::AFTER_EVERYTHING).size(), 1u);
  camera->RemoveAllCommandBuffers();
  EXPECT_TRUE(camera->GetCommandBuffers(CameraEvent::AFTER_EVERYTHING).empty());
}

TEST(CameraComponent, ProjectionScalesAndResets) {
  // Multiplying two scales multiplies their diagonals: (1 * 0.75, 0.5 * 1, 1 * 1), with the last
  // element staying 1.
  const auto s = engine::Matrix4x4::Scale(1, 0.5f, 1) * engine::Matrix4x4::Scale(0.75f, 1, 1);
  EXPECT_FLOAT_EQ(s.m[0][0], 0.75f);
  EXPECT_FLOAT_EQ(s.m[1][1], 0.5f);
  EXPECT_FLOAT_EQ(s.m[3][3], 1.0f);
  TestEngine te;
  auto* camera = te.world().CreateObject("Cam")->AddComponent<Camera>();
  camera->SetProjectionMatrix(s);
  camera->ResetProjectionMatrix();
  // The reset state is the identity, with which a camera draws its layers where the layout put
  // them.
  EXPECT_EQ(camera->projectionMatrix(), engine::Matrix4x4::Identity());
}

// A camera over the model drawing into two targets of its own: cleared before the opaque pass,
// the first target composited onto the screen after everything.
struct TargetCamera {
  // The clear list is kept here so that a test can take it off the camera by its pointer. The
  // composite list is not handed back, as no test removes it.
  Camera* camera = nullptr;
  engine::RenderTexturePtr t0;
  engine::RenderTexturePtr t1;
  std::shared_ptr<engine::CommandBuffer> clear;
};

// The culling mask is left at its default, which has to include LAYER_MODELS for the camera to
// draw the body. The TestEngine must outlive the result, since the camera lives in its world.
TargetCamera MakeTargetCamera(TestEngine& _te) {
  MakeModel(_te.world());
  TargetCamera c;
  c.camera = _te.world().CreateObject("Cam")->AddComponent<Camera>();
  c.t0 = std::make_shared<engine::RenderTexture>("T0", 720, 1280);
  c.t1 = std::make_shared<engine::RenderTexture>("T1", 720, 1280);
  c.camera->SetTargetBuffers({c.t0, c.t1}, c.t0);
  c.clear = std::make_shared<engine::CommandBuffer>();
  c.clear->SetRenderTarget(c.t0);
  c.clear->ClearRenderTarget(false, true, {});
  auto composite = std::make_shared<engine::CommandBuffer>();
  composite->Blit(c.t0, engine::RenderTargetIdentifier(engine::RenderTargetIdentifier::CURRENT_ACTIVE));
  c.camera->AddCommandBuffer(CameraEvent::BEFORE_FORWARD_OPAQUE, c.clear);
  c.camera->AddCommandBuffer(CameraEvent::AFTER_EVERYTHING, composite);
  return c;
}

TEST(CameraDrawList, ACameraWrapsTheLayersItDrawsAndCarriesItsPass) {
  TestEngine te;
  const TargetCamera target = MakeTargetCamera(te);
  const engine::RenderTexturePtr& t0 = target.t0;
  const engine::RenderTexturePtr& t1 = target.t1;

  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  // The first rect is the shadow, which is in no layer of the camera's; the two between the
  // markers are the body and its face.
  EXPECT_EQ(Kinds(list), (std::vector<Kind>{Kind::RECT, Kind::CAMERA_BEGIN, Kind::RECT, Kind::RECT, Kind::CAMERA_END}));
  ASSERT_EQ(list.cameras.size(), 1u);
  // A command's camera is an index into list.cameras, and the begin and end markers of one camera
  // carry the same index.
  EXPECT_EQ(list.commands[1].camera, 0);
  EXPECT_EQ(list.commands[4].camera, 0);
  // The camera's rect covers what it draws. The body spans 360 - 100 = 260 and 540 onwards, and
  // the 60 x 30 face round (360, 620) lies within it, so the face adds nothing.
  ExpectRectNear(list.commands[1].rect, {260, 540, 200, 200});
  const engine::CameraPass& pass = list.cameras[0];
  EXPECT_EQ(pass.colorBuffers, (std::vector<engine::RenderTexturePtr>{t0, t1}));
  // The pass holds the steps of the lists, not the lists themselves: one clear list gives two
  // steps, the target and the clear. The composite list gives one.
  ASSERT_EQ(pass.StepsAt(CameraEvent::BEFORE_FORWARD_OPAQUE).size(), 2u);
  EXPECT_TRUE(pass.StepsAt(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE).empty());
  ASSERT_EQ(pass.StepsAt(CameraEvent::AFTER_EVERYTHING).size(), 1u);
  EXPECT_EQ(pass.StepsAt(CameraEvent::AFTER_EVERYTHING)[0].source.texture, t0);
}

// A list built over the last frame's list (whose storage it reuses) is the list built afresh,
// whatever that frame held: its passes follow the camera's buffers and steps as they are now,
// and a pass no camera makes any more is gone.
TEST(CameraDrawList, AListBuiltOverTheLastFramesIsTheListBuiltAfresh) {
  TestEngine te;
  const TargetCamera target = MakeTargetCamera(te);
  Camera* camera = target.camera;
  const engine::RenderTexturePtr& t1 = target.t1;
  const std::shared_ptr<engine::CommandBuffer>& clear = target.clear;

  // An ASSERT in this lambda leaves the lambda, not the test. The size checks therefore guard the
  // indexing below them, while the caller goes on to its next change.
  const auto expectSame = [](const engine::DrawList& _reused, const engine::DrawList& _fresh) {
    EXPECT_EQ(_reused.commands, _fresh.commands);
    ASSERT_EQ(_reused.cameras.size(), _fresh.cameras.size());
    for (size_t p = 0; p < _fresh.cameras.size(); ++p) {
      EXPECT_EQ(_reused.cameras[p].colorBuffers, _fresh.cameras[p].colorBuffers);
      // All events are compared, including those without steps, so steps left over from the last
      // frame show up as a size difference.
      for (int e = 0; e < engine::CAMERA_EVENT_COUNT; ++e) {
        const auto& a = _reused.cameras[p].steps[e];
        const auto& b = _fresh.cameras[p].steps[e];
        ASSERT_EQ(a.size(), b.size()) << "event " << e;
        for (size_t k = 0; k < a.size(); ++k) {
          EXPECT_EQ(a[k].kind, b[k].kind);
          EXPECT_EQ(a[k].target.texture, b[k].target.texture);
          EXPECT_EQ(a[k].source.texture, b[k].source.texture);
        }
      }
    }
  };
  engine::DrawList reused;
  engine::BuildDrawList(te.world(), reused);
  ASSERT_EQ(reused.cameras.size(), 1u);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up, each applied to the camera as the one before left it. When the camera
  // comes back at the end it has t1 as its one target and no clear list, so its pass must not
  // bring back the state from the first build.
  const Change changes[] = {
      {"nothing", [] {}},
      {"a step list less", [&] { camera->RemoveCommandBuffer(CameraEvent::BEFORE_FORWARD_OPAQUE, clear); }},
      {"other targets", [&] { camera->SetTargetBuffers({t1}, t1); }},
      {"no camera", [&] { camera->SetEnabled(false); }},
      {"the camera again", [&] { camera->SetEnabled(true); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    engine::BuildDrawList(te.world(), reused);
    // This list is new on each turn and has no storage to reuse, which makes it the yardstick. The
    // other list carries over from change to change.
    engine::DrawList fresh;
    engine::BuildDrawList(te.world(), fresh);
    expectSame(reused, fresh);
  }
  // The loop only compares two builds with each other. This checks the outcome itself: the reused
  // list still holds one pass from the last change and has to shrink to none.
  camera->SetEnabled(false);
  engine::BuildDrawList(te.world(), reused);
  EXPECT_TRUE(reused.cameras.empty());
}

TEST(CameraDrawList, LayersOutsideTheCullingMaskOrWithoutACameraAreNotItsOwn) {
  // The mask counts only when camera is true. The fade is the alpha of a group on the body, and
  // kinds is the whole expected command list in order.
  struct Case {
    const char* what;
    bool camera;
    uint32_t mask;
    float fade;
    std::vector<Kind> kinds;
  };
  // In each case the leading RECT is the shadow. It sits outside the body, so neither the fade nor
  // the camera touches it. A fade of 0.5 needs the LAYER markers so that body and face fade as one
  // picture, and with a camera those markers go round the camera's own.
  const std::vector<Case> cases = {
      // No camera: an opaque, untinted named layer is drawn straight, no picture needed.
      {"no camera", false, 0, 1.0f, {Kind::RECT, Kind::RECT, Kind::RECT}},
      {"no camera, faded", false, 0, 0.5f, {Kind::RECT, Kind::LAYER_BEGIN, Kind::RECT, Kind::RECT, Kind::LAYER_END}},
      {"camera of the UI layer only", true, 1u << engine::LAYER_UI, 1.0f, {Kind::RECT, Kind::RECT, Kind::RECT}},
      // The camera's picture still fades as one.
      {"camera, faded",
       true,
       1u << engine::LAYER_MODELS,
       0.5f,
       {Kind::RECT, Kind::LAYER_BEGIN, Kind::CAMERA_BEGIN, Kind::RECT, Kind::RECT, Kind::CAMERA_END, Kind::LAYER_END}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine te;
    const Model m = MakeModel(te.world());
    m.body->AddComponent<engine::CanvasGroup>()->m_alpha = c.fade;
    if (c.camera) te.world().CreateObject("Cam")->AddComponent<Camera>()->m_cullingMask = c.mask;
    engine::DrawList list;
    engine::BuildDrawList(te.world(), list);
    EXPECT_EQ(Kinds(list), c.kinds);
  }
}

TEST(CameraDrawList, AnInactiveOrDisabledCameraDrawsNothing) {
  for (const bool objectActive : {false, true}) {
    TestEngine te;
    MakeModel(te.world());
    GameObject* cam = te.world().CreateObject("Cam");
    auto* camera = cam->AddComponent<Camera>();
    cam->SetActive(objectActive);
    camera->SetEnabled(false);
    engine::DrawList list;
    engine::BuildDrawList(te.world(), list);
    EXPECT_TRUE(list.cameras.empty());
    // With no camera to draw it, the models' layer is opaque and untinted and so is drawn
    // straight: shadow, body, face, without markers.
    EXPECT_EQ(Kinds(list), (std::vector<Kind>{Kind::RECT, Kind::RECT, Kind::RECT}));
  }
}

TEST(CameraDrawList, TheProjectionScalesWhatTheCameraDrawsAboutTheScreensCentre) {
  TestEngine te;
  const Model m = MakeModel(te.world());
  m.root->transform().position = {100, 200, 0};
  auto* camera = te.world().CreateObject("Cam")->AddComponent<Camera>();
  // Halving y works on the distance from the screen's middle. The body's centre is 200 below 640
  // and ends 100 below it, at 740; its height becomes 100, so its top is at 740 - 50 = 690.
  camera->SetProjectionMatrix(engine::Matrix4x4::Scale(1.0f, 0.5f, 1.0f));
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  ASSERT_EQ(list.commands.size(), 5u);
  // The shadow is not the camera's: where it was laid out.
  ExpectRectNear(list.commands[0].rect, {360, 970, 200, 20});
  // The body (centre 460, 840) is pulled halfway toward y = 640 and halved in height.
  ExpectRectNear(list.commands[2].rect, {360, 690, 200, 100});
  // The scaled face still lies inside the scaled body, so the camera's rect is the body's, taken
  // after the projection.
  ExpectRectNear(list.commands[1].rect, list.commands[2].rect);
}

TEST(CameraDrawList, TurningTheCameraMovesItsPicture) {
  TestEngine te;
  MakeModel(te.world());
  auto* camera = te.world().CreateObject("Cam")->AddComponent<Camera>();
  camera->m_eulerAngles = {-45.0f, 0.0f, 0.0f};  // looking up: the picture goes down
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  ASSERT_EQ(list.commands.size(), 5u);
  // The tangent of 45 degrees is 1, so the picture shifts down by exactly CAMERA_DISTANCE. Its x
  // and its size do not change: a turn moves the picture without skewing it.
  ExpectRectNear(list.commands[2].rect, {260, 540 + engine::CAMERA_DISTANCE, 200, 200});
}

TEST(CameraDrawList, ImageMaterialsScaleAndColourWhatTheyDraw) {
  TestEngine te;
  engine::Image* img = Paint(Box(te.world(), nullptr, "Part", {100, 0}, {100, 100}), {0.5f, 1, 1, 1});
  // No material was set on this image, so material() has to supply one that can be written to.
  img->material().SetVector("_AdaptiveScale", {0.5f, 1.0f, 1.0f, 1.0f});
  img->material().SetColor("_Color", {0, 0, 0, 1});
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  ASSERT_EQ(list.commands.size(), 1u);
  // The scale works about the screen's centre, not the image's own. The image's centre is 100 to
  // the right and ends 50 to the right, at 410, and half of the new width of 50 puts the left edge
  // at 385.
  ExpectRectNear(list.commands[0].rect, {385, 590, 50, 100});
  EXPECT_EQ(list.commands[0].color, (Color{0, 0, 0, 1}));
}

TEST(CameraDrawList, InsideACameraItsProjectionAdaptsInsteadOfTheMaterials) {
  TestEngine te;
  const Model m = MakeModel(te.world());
  // Applied here, this scale would make the body 100 wide from x = 310. The expected rect keeps
  // the full 200 from 260, as the camera's projection is the identity.
  m.body->GetComponent<engine::Image>()->material().SetVector("_AdaptiveScale", {0.5f, 1, 1, 1});
  te.world().CreateObject("Cam")->AddComponent<Camera>();
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  ASSERT_EQ(list.commands.size(), 5u);
  ExpectRectNear(list.commands[2].rect, {260, 540, 200, 200});
}

TEST(ImageMaterial, EachImageGetsItsOwnCopyOfASharedMaterial) {
  TestEngine te;
  auto shared = std::make_shared<engine::Material>("Toon");
  shared->SetFloat("_Glossiness", 1.0f);
  auto* a = Paint(te.world().CreateObject("A"), {});
  auto* b = Paint(te.world().CreateObject("B"), {});
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call to material() is what gives a its own copy. Reading the version after that
  // makes the later comparison one between two states of the same copy.
  const uint64_t before = a->material().version();
  a->material().SetFloat("_Glossiness", 0.0f);
  EXPECT_GT(a->material().version(), before);
  EXPECT_EQ(a->material().shader(), "Toon");
  // Once a has its copy, sharedMaterial() returns that copy; b, which never called material(),
  // still reads the shared one with its 1.0.
  EXPECT_EQ(a->sharedMaterial()->GetFloat("_Glossiness"), 0.0f);
  EXPECT_EQ(b->sharedMaterial()->GetFloat("_Glossiness"), 1.0f);
  EXPECT_EQ(shared->GetFloat("_Glossiness"), 1.0f);
  // A property that was never set reads as an empty optional, not as a default colour.
  EXPECT_FALSE(shared->GetColor("_Color").has_value());
  EXPECT_FALSE(shared->HasProperty("_Color"));
}

namespace {

// The camera's object needs no registration call: being a component there and implementing the
// interface is enough to be called.
class Listener : public engine::Component, public engine::ICameraListener {
 public:
  int calls = 0;
  void OnPreCull() override { ++calls; }
};

}  // namespace

TEST(CameraFrame, ListenersOnACameraHearBeforeEachFrameIsDrawn) {
  TestEngine te;
  GameObject* cam = te.world().CreateObject("Cam");
  cam->AddComponent<Camera>();
  auto* listener = cam->AddComponent<Listener>();
  // This listener's object has no Camera, so it must stay at 0 calls however many frames run.
  auto* elsewhere = te.world().CreateObject("NoCamera")->AddComponent<Listener>();
  te.Frames(3);
  EXPECT_EQ(listener->calls, 3);
  EXPECT_EQ(elsewhere->calls, 0);
  // An inactive camera draws no frame, so its listener hears nothing more and the count stays at
  // 3.
  cam->SetActive(false);
  te.Frames(1);
  EXPECT_EQ(listener->calls, 3);
}

TEST(CameraLayout, LayoutsSetCullingMasksLayersAndMaterials) {
  // The models' layer by the name its user gave it.
  TestEngine te(testing_support::Files{{"scenes/World.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "cullingMask": ["Figures", "UI"], "eulerAngles": [10, 0, 0]}]},
      {"name": "Body", "size": [10, 10], "components": [{"type": "RenderLayer", "layer": "Figures"},
        {"type": "Image", "material": {"shader": "Toon", "colors": {"_Color": "#000000"}, "floats": {"_Glossiness": 0},
                                       "vectors": {"_AdaptiveScale": [1, 0.5]}}}]}]})"}},
                [](engine::Engine& _e) { _e.registry().SetLayerName(engine::LAYER_MODELS, "Figures"); });
  // The layer has to be named in the set-up function, before the scene is read; otherwise
  // "Figures" would be an unknown layer and initialisation would fail.
  ASSERT_TRUE(te.initialized()) << te.initError();
  const auto* camera = te.world().Find("Cam")->GetComponent<Camera>();
  EXPECT_EQ(camera->m_cullingMask, (1u << engine::LAYER_MODELS) | (1u << engine::LAYER_UI));
  EXPECT_FLOAT_EQ(camera->m_eulerAngles.x, 10.0f);
  GameObject* body = te.world().Find("Body");
  EXPECT_EQ(body->GetComponent<engine::RenderLayer>()->m_layer, engine::LAYER_MODELS);
  // Unlike material(), this returns a pointer that may be null, hence the check before it is used.
  const engine::Material* m = body->GetComponent<engine::Image>()->sharedMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader(), "Toon");
  // A colour written with six hex digits has no opacity of its own and comes out opaque.
  EXPECT_EQ(m->GetColor("_Color"), (Color{0, 0, 0, 1}));
  EXPECT_EQ(m->GetFloat("_Glossiness"), 0.0f);
  // The layout gives two numbers, [1, 0.5]; the missing ones are filled with 0.
  EXPECT_EQ(m->GetVector("_AdaptiveScale"), (engine::Vec4{1, 0.5f, 0, 0}));
}

TEST(CameraLayout, MistakesAreNamed) {
  // The components text is put into a scene as it stands, and message is a part of the error that
  // must come back, so the full wording may change around it.
  struct Case {
    const char* components;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"([{"type": "Camera", "cullingMask": ["Water"]}])", "unknown layer 'Water'"},
      {R"([{"type": "RenderLayer", "layer": "Sky"}])", "unknown layer 'Sky'"},
      // The engine names only its own layers: the models' layer has the name its user gives it.
      {R"([{"type": "RenderLayer", "layer": "Anima"}])", "unknown layer 'Anima' (Default or UI)"},
      {R"([{"type": "Image", "material": {"shader": "Toon", "glow": 1}}])", "unknown material key 'glow'"},
      {R"([{"type": "Image", "material": {"floats": {"_Glossiness": "high"}}}])", "_Glossiness"},
      {R"([{"type": "Image", "material": {"vectors": {"_AdaptiveScale": [1, 2, 3, 4, 5]}}}])", "1 to 4 numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    // The text after the components closes what the text before them opened: the object, the list
    // and the scene. The scene is thus valid JSON, and the mistake under test is the reason for
    // the failure.
    TestEngine te(testing_support::Files{
        {"scenes/World.json", std::string(R"({"objects": [{"name": "O", "components": )") + c.components + "}]}"}});
    EXPECT_FALSE(te.initialized());
    EXPECT_NE(te.initError().find(c.message), std::string::npos) << te.initError();
  }
}
