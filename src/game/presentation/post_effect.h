// The outline effect on a camera: the camera draws its models into two targets (colours, and
// the material-id picture), an outline pass draws both into a result picture, and the result is
// put where the models were. Set up once, when the component starts, as four named command
// lists on the camera:
//   "Clear Target0"  before opaque geometry: target 0 gets `prevTexture`, or is cleared;
//   "Clear Target1"  before opaque geometry: target 1 is cleared;
//   "Outline"        before the opaque image effects: `material_outline` (with "_MainTex" =
//                    target 0, "_MaterialIdTex" = target 1) draws into `resultTexture`;
//   "Composite"      after everything: `resultTexture` is copied onto the active target.
// The targets are cleared to transparent black: the camera's picture is laid over the rest of
// the screen, where opaque black would hide it.
#pragma once

#include <vector>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/object.h"

namespace game {

class PostEffect : public engine::Component {
 public:
  engine::MaterialPtr material_outline;
  engine::RenderTexturePtr prevTexture;
  std::vector<engine::RenderTexturePtr> renderTexture;  // [0] colours, [1] material ids
  engine::RenderTexturePtr resultTexture;               // made at start when not set

  void Start() override;
  void OnDestroy() override;

  void SetupMRT();
  void SetupForOutline();

  // The lists added, in the order added (for checks and for taking them off again).
  [[nodiscard]] const std::vector<std::pair<engine::CameraEvent, engine::CommandBufferPtr>>& commandBuffers() const noexcept {
    return m_commandBuffers;
  }

 private:
  [[nodiscard]] engine::Camera* camera() const;
  void Add(engine::CameraEvent _event, engine::CommandBufferPtr _buffer);

  std::vector<std::pair<engine::CameraEvent, engine::CommandBufferPtr>> m_commandBuffers;
};

}  // namespace game
