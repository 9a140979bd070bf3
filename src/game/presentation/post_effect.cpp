/*
 * Sets up an outline effect on the camera of the same game object and takes it off again. Start
 * runs once: it asks the camera for a depth texture, points it at the render textures, then
 * records command lists that the camera runs at its own events every frame, so no per-frame code
 * is needed here. Each list goes through Add, which hands it to the camera and remembers it with
 * its event; OnDestroy walks that record to remove exactly what was added. Textures and material
 * must be assigned before Start, because the setup decisions are taken there.
 */
#include "game/presentation/post_effect.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace game {

namespace {
constexpr engine::Color CLEAR_COLOR{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

// Looked up anew on each call rather than cached, so callers must expect null, for example when
// the component sits on an object without a camera.
engine::Camera* PostEffect::camera() const { return gameObject().GetComponent<engine::Camera>(); }

void PostEffect::Start() {
  engine::Camera* cam = camera();
  if (!cam) {
    engine::Log::Error("[PostEffect] '{}' has no Camera; the outline effect is not set up", gameObject().name());
    return;
  }
  // The flag is or-ed in, so depth modes that something else requested on this camera stay set.
  cam->m_depthTextureMode |= engine::Camera::DEPTH_TEXTURE_MODE_DEPTH;
  if (!renderTexture.empty()) SetupMRT();
  if (material_outline) SetupForOutline();
}

void PostEffect::SetupMRT() {
  engine::Camera* cam = camera();
  if (!cam || renderTexture.empty()) return;
  // The first target is also passed as the second argument, which is why an empty list has to be
  // turned away above.
  cam->SetTargetBuffers(renderTexture, renderTexture.front());
}

// Call once per component: every call that gets past the checks adds another set of four lists to
// the camera.
void PostEffect::SetupForOutline() {
  engine::Camera* cam = camera();
  if (!cam || !material_outline) return;
  // The passes read both targets: without them there is nothing to outline, and the camera
  // draws as it would without the effect.
  if (renderTexture.size() < 2 || !renderTexture[0] || !renderTexture[1]) {
    engine::Log::Error("[PostEffect] '{}' needs two render textures for the outline; no outline is drawn", gameObject().name());
    return;
  }
  // A texture supplied from outside is kept. One made here takes the screen size of this moment,
  // and nothing in this class resizes it later.
  if (!resultTexture) {
    const engine::Screen& screen = world().engine().screen();
    resultTexture = std::make_shared<engine::RenderTexture>("result", screen.width, screen.height, 0, false);
  }
  const engine::RenderTexturePtr& target0 = renderTexture[0];
  const engine::RenderTexturePtr& target1 = renderTexture[1];

  auto clear0 = std::make_shared<engine::CommandBuffer>();
  clear0->name = "Clear Target0";
  clear0->SetRenderTarget(target0);
  // The choice is made while recording, not while drawing: assigning or clearing prevTexture after
  // setup does not switch this list between copy and clear.
  if (prevTexture)
    clear0->Blit(prevTexture, target0);
  else
    clear0->ClearRenderTarget(false, true, CLEAR_COLOR);
  Add(engine::CameraEvent::BEFORE_FORWARD_OPAQUE, std::move(clear0));

  auto clear1 = std::make_shared<engine::CommandBuffer>();
  clear1->name = "Clear Target1";
  clear1->SetRenderTarget(target1);
  clear1->ClearRenderTarget(false, true, CLEAR_COLOR);
  Add(engine::CameraEvent::BEFORE_FORWARD_OPAQUE, std::move(clear1));

  // These are set on the material object itself, so anything else sharing the same material sees
  // these textures too.
  material_outline->SetTexture("_MainTex", target0);
  material_outline->SetTexture("_MaterialIdTex", target1);
  auto outline = std::make_shared<engine::CommandBuffer>();
  outline->name = "Outline";
  outline->Blit(prevTexture, resultTexture, material_outline);
  Add(engine::CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE, std::move(outline));

  auto composite = std::make_shared<engine::CommandBuffer>();
  composite->name = "Composite";
  // The target is named symbolically instead of by texture, since the list has to write to
  // whatever is active when it runs.
  composite->SetRenderTarget(engine::RenderTargetIdentifier(engine::RenderTargetIdentifier::CURRENT_ACTIVE));
  composite->Blit(resultTexture, engine::RenderTargetIdentifier(engine::RenderTargetIdentifier::CURRENT_ACTIVE));
  Add(engine::CameraEvent::AFTER_EVERYTHING, std::move(composite));
}

// The caller must already have found a camera; the pointer is used unchecked here. The buffer is
// given to the camera first and moved into the record second, as the reverse order would pass on
// an emptied pointer.
void PostEffect::Add(engine::CameraEvent _event, engine::CommandBufferPtr _buffer) {
  camera()->AddCommandBuffer(_event, _buffer);
  m_commandBuffers.emplace_back(_event, std::move(_buffer));
}

void PostEffect::OnDestroy() {
  // The camera may stay when only this component goes; it must not keep drawing our passes.
  if (engine::Camera* cam = camera()) {
    // Removal needs the same event and buffer pair that was added, hence the event stored beside
    // each buffer.
    for (const auto& [event, buffer] : m_commandBuffers) cam->RemoveCommandBuffer(event, buffer);
  }
  m_commandBuffers.clear();
}

}  // namespace game
