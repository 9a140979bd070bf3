// Turns a species id or an owned anima into a displayed anima: a root object "AnimaObj" with a
// BaseAnima, below which the species' model and the common effects are attached once loaded,
// and on request a panel "AnimaPanelObj" with the habitat panel and the frame of its grade.
//
// Models come from the bundle "AssetBundles/anima_models", panels and frames from
// "AssetBundles/anima_panels" in the read-only data folder. The build operations return at
// once; the loads run as step sequences of the builder over the following frames and callers
// poll `BaseAnima::IsBuild()`. The caches are shared, so two anima of one species load their
// model once. A missing model, panel, frame or effect is logged naming it and left out; the
// anima still becomes built so that no screen waits for it forever.
#pragma once

#include <memory>
#include <string>

#include "engine/object.h"
#include "game/anima/anima_utility.h"
#include "game/resources/resource_manager.h"

namespace game {

class BaseAnima;

struct AnimaBuildOption {
  bool isSilhouette = false;
  bool isAuraEffect = false;
  bool isLvMaxEffect = false;
  bool isQuestionEffect = false;
  bool isCreatePanel = false;  // not read by the builder

  void Clear() noexcept {
    isSilhouette = false;
    isAuraEffect = false;
    isLvMaxEffect = false;
    isQuestionEffect = false;
  }
};

class AnimaBuilder : public engine::Component {
 public:
  static constexpr const char* ANIMA_RESOURCE_PATH = "prefab/anima/an{0:05d}";
  static constexpr const char* ANIMA_SILHOUETTE_RESOURCE_PATH = "prefab/anima/an{0:05d}_silhouette";
  static constexpr const char* MODELS_BUNDLE_PATH = "/AssetBundles/anima_models";
  static constexpr const char* PANELS_BUNDLE_PATH = "/AssetBundles/anima_panels";
  static constexpr const char* AURA_EFFECT_NAME = "AuraEff";
  static constexpr const char* LV_MAX_EFFECT_NAME = "LvMaxEff";
  static constexpr const char* QUESTION_EFFECT_NAME = "QuestionEff";

  // Layout paths of the two root templates, and the anima post-processing object.
  std::string m_AnimaObjTemplate;
  std::string m_AnimePanelObjTemplate;
  engine::Weak<engine::GameObject> m_AnimePostProcessVolume;

  AnimaBuilder();
  ~AnimaBuilder() override;

  void Awake() override;

  BaseAnima* BuildByAnimaID(uint32_t _animaID, const AnimaBuildOption* _option = nullptr);
  BaseAnima* BuildByUserAnimaID(uint32_t _userAnimaID, bool _isCreatePanel);
  engine::GameObject* BuildAnimaPanel(engine::GameObject* _animaRoot);
  engine::GameObject* BuildAnimaPanel(AnimaType _type, AnimaPanelFrameType _frameType);
  void AnimaCacheClear();

  // Asset names inside the bundles.
  [[nodiscard]] static std::string ModelAssetName(uint32_t _animaID, bool _isSilhouette);
  [[nodiscard]] static std::string PanelAssetName(AnimaType _type);
  [[nodiscard]] static std::string FrameAssetName(AnimaPanelFrameType _frameType);

  // For checks and tools: the caches as they stand.
  [[nodiscard]] const ResAssetManager* animaModelManager() const noexcept { return m_animaModelManager.get(); }

 private:
  void LoadPanelAssetBundle();
  [[nodiscard]] std::string BundlePath(const char* _relative) const;
  engine::GameObject* MakeRoot(const std::string& _templatePath, const char* _name);
  engine::Task LoadAnima(engine::Weak<BaseAnima> _anima, AnimaBuildOption _option);
  engine::Task LoadAnimaPanel(engine::Weak<engine::GameObject> _panel, AnimaType _type, AnimaPanelFrameType _frameType);
  void AttachEffect(engine::GameObject& _root, const engine::TemplatePtr& _template, const char* _path, const char* _name,
                    const bool* _active);

  IResourceManager::Handle m_handleAnimaBundles;
  std::unique_ptr<ResAssetBundleManager> m_assetBundleManager;
  std::unique_ptr<ResAssetManager> m_animaModelManager;
  std::unique_ptr<ResAssetManager> m_animaPanelManager;
  bool m_isStarted = false;
};

}  // namespace game
