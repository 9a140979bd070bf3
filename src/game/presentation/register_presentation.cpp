/*
 * Connects the presentation components to the engine: one function tells the component registry
 * how to create each type and fill its fields from layout data, the other publishes the camera's
 * effect state as JSON. Plain values are bound by member pointer, while materials and render
 * textures use reader functions, because turning JSON into such an object needs the layout
 * context. The state provider is a callback that runs later, on request, and reads the live
 * components at that time, so it reports what PostEffect and CustomCamera hold then.
 */
#include "game/presentation/register_presentation.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/material.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/custom_camera.h"
#include "game/presentation/material_color_setter.h"
#include "game/presentation/platform_objects.h"
#include "game/presentation/post_effect.h"
#include "game/presentation/simple_anime.h"

namespace game {

// The strings are the names the registry knows types and fields by. They are independent of the
// C++ names, so renaming a member does not rename its field in the data.
void RegisterPresentationComponents(engine::ComponentRegistry& _r) {
  _r.Register<SimpleAnime>("SimpleAnime")
      .Field("m_vStartPos", &SimpleAnime::m_vStartPos)
      .Field("m_vEndPos", &SimpleAnime::m_vEndPos)
      .Field("m_fMovePosAnimeTime", &SimpleAnime::m_fMovePosAnimeTime)
      .Field("m_animeID", &SimpleAnime::m_animeID)
      .Field("m_fStartAlpha", &SimpleAnime::m_fStartAlpha)
      .Field("m_fEndAlpha", &SimpleAnime::m_fEndAlpha)
      .Field("m_fMoveAlphaAnimeTime", &SimpleAnime::m_fMoveAlphaAnimeTime);
  _r.Register<MaterialColorSetter>("MaterialColorSetter")
      .Field("color", &MaterialColorSetter::color)
      .Field("glossiness", &MaterialColorSetter::glossiness);
  // The order of these readers does not matter to the effect: they only store pointers, and
  // PostEffect combines them in Start.
  _r.Register<PostEffect>("PostEffect")
      .FieldReader("material_outline",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     _p.material_outline = engine::ReadMaterial(_v, _ctx, _where);
                   })
      .FieldReader("prevTexture", [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx,
                                     const std::string& _where) { _p.prevTexture = engine::ReadRenderTexture(_v, _ctx, _where); })
      .FieldReader("renderTexture",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     // A value that is not a list is reported with its place in the layout and
                     // leaves the present list untouched.
                     if (!_v.is_array()) {
                       _ctx.AddError(_where + ": expected a list of render textures, found " + engine::field::Describe(_v));
                       return;
                     }
                     // Emptied first, so that reading the field again replaces the list instead of
                     // growing it.
                     _p.renderTexture.clear();
                     for (size_t i = 0; i < _v.size(); ++i) {
                       // Every entry is pushed, whatever the reader returns, so positions match
                       // the data: index 0 and 1 have fixed roles in PostEffect, and its setup
                       // checks both for null. The item number in the error place counts from 0,
                       // so the second entry is reported as "item 1".
                       _p.renderTexture.push_back(engine::ReadRenderTexture(_v[i], _ctx, _where + " item " + std::to_string(i)));
                     }
                   })
      .FieldReader("resultTexture",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     _p.resultTexture = engine::ReadRenderTexture(_v, _ctx, _where);
                   });
  _r.Register<CustomCamera>("CustomCamera").Field("baseAspectRatio", &CustomCamera::baseAspectRatio);
  _r.Register<MaterialAdaptiveScaler>("MaterialAdaptiveScaler")
      .Field("baseAspectRatio", &MaterialAdaptiveScaler::baseAspectRatio);
  _r.Register<DeactiveAnimaPostProcess>("DeactiveAnimaPostProcess");
  _r.Register<ActiveChangePlatform>("ActiveChangePlatform").Field("Types", &ActiveChangePlatform::Types);
  _r.Register<CameraController>("CameraController")
      .Field("m_move_speed", &CameraController::m_move_speed)
      .Field("m_rotY_max", &CameraController::m_rotY_max)
      .Field("m_rotY_min", &CameraController::m_rotY_min);
}

void RegisterPresentationAutomation(engine::Engine& _engine) {
  // The callback keeps this plain pointer, so the world must stay at the same address for as long
  // as the provider can be asked.
  engine::World* world = &_engine.world();
  // The first active camera with an outline effect or an aspect adaptation (null without one):
  // its command lists by name, in the order added, and the aspect scale it applies.
  _engine.AddStateProvider("camera", [world]() -> nlohmann::json {
    // The cameras are collected afresh on every request, so none is remembered after it has been
    // destroyed.
    std::vector<engine::Camera*> cameras;
    engine::FindCameras(*world, cameras);
    for (const engine::Camera* camera : cameras) {
      const auto* effect = camera->gameObject().GetComponent<PostEffect>();
      const auto* custom = camera->gameObject().GetComponent<CustomCamera>();
      // One of the two components is enough. A camera with neither is passed over, and the search
      // goes on to the next.
      if (!effect && !custom) continue;
      // Stays an empty array when the camera has only a CustomCamera, so the key is present in
      // every non-null answer. After a full outline setup it holds "Clear Target0", "Clear
      // Target1", "Outline", "Composite".
      nlohmann::json names = nlohmann::json::array();
      if (effect) {
        for (const auto& [event, buffer] : effect->commandBuffers()) names.push_back(buffer->name);
      }
      // "targets" counts the camera's colour buffers, which shows whether the multi-target setup
      // took effect, separately from the command lists.
      nlohmann::json state = {
          {"name", camera->gameObject().name()}, {"commandBuffers", names}, {"targets", camera->colorBuffers().size()}};
      // These two keys exist only with a CustomCamera; a reader must test for them instead of
      // expecting a default.
      if (custom) {
        const engine::Vec4& s = custom->m_adaptiveScale;
        state["adaptiveScale"] = {s.x, s.y, s.z, s.w};
        state["screenAspectRatio"] = custom->screenAspectRatio;
      }
      // Returning inside the loop makes the first match the whole answer; later cameras are not
      // merged in.
      return state;
    }
    // Becomes a JSON null. The lambda spells out its return type because this and the object above
    // would otherwise deduce two different types.
    return nullptr;
  });
}

}  // namespace game
