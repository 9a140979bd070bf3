/*
 * Builds displayed anima in two stages: a build call creates and names the root object and returns
 * it, then a coroutine waits for the assets and copies their templates below that root. Awake
 * requests both bundles the coroutines draw on, and a panel requested before it has run stays
 * empty. The coroutines hold their target weakly and look it up again after their waits, since it
 * can be destroyed in the meantime. Models go through a manager made on the first load, while
 * panels and frames are requested up front.
 */
#include "game/anima/anima_builder.h"

#include <fmt/format.h>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/resources/game_world_resources.h"

namespace game {

namespace {

// The text after the last "/".
std::string FileNamePart(const std::string& _path) {
  // A path without a slash comes back whole; "prefab/anima/an00012" gives "an00012".
  const size_t slash = _path.rfind('/');
  return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

}  // namespace

AnimaBuilder::AnimaBuilder() : m_assetBundleManager(std::make_unique<ResAssetBundleManager>()) {}

AnimaBuilder::~AnimaBuilder() = default;

// Id 12 gives "an00012", or "an00012_silhouette" for the silhouette. LoadAnima derives its asset
// name from the same two patterns, so they must stay in step.
std::string AnimaBuilder::ModelAssetName(uint32_t _animaID, bool _isSilhouette) {
  return FileNamePart(fmt::format(fmt::runtime(_isSilhouette ? ANIMA_SILHOUETTE_RESOURCE_PATH : ANIMA_RESOURCE_PATH), _animaID));
}

// The enum value is multiplied by ten and padded to five digits: value 3 gives "pn00030".
std::string AnimaBuilder::PanelAssetName(AnimaType _type) { return fmt::format("pn{:05d}", static_cast<uint32_t>(_type) * 10); }

std::string AnimaBuilder::FrameAssetName(AnimaPanelFrameType _frameType) {
  return fmt::format("fr{:05d}", static_cast<uint32_t>(_frameType) * 10);
}

// The relative path must begin with a slash, because none is inserted here. Without a world or
// engine the path starts at the current directory.
std::string AnimaBuilder::BundlePath(const char* _relative) const {
  const engine::World* w = gameObject().world();
  const std::string folder = w && w->hasEngine() ? w->engine().folders().readOnly : std::string(".");
  return folder + _relative;
}

void AnimaBuilder::Awake() {
  // A repeated call would otherwise drop the cached models and request their bundle again.
  if (m_isStarted) return;
  m_isStarted = true;
  AnimaCacheClear();
  LoadPanelAssetBundle();
}

// Uses the bundle straight after requesting it, with no wait, unlike the models bundle, which
// LoadAnima polls until it has loaded.
void AnimaBuilder::LoadPanelAssetBundle() {
  const auto handle = m_assetBundleManager->Load(BundlePath(PANELS_BUNDLE_PATH), false);
  std::shared_ptr<ResAssetBundle> bundle = ShareBundle(m_assetBundleManager->Get(handle));
  // Created even when the bundle is null, so that LoadAnimaPanel gets past its null check and can
  // log the assets it lacks.
  if (!m_animaPanelManager) m_animaPanelManager = std::make_unique<ResAssetManager>(bundle);
  if (!bundle || !bundle->Bundle()) return;  // the open failed and was logged naming the file
  for (const std::string& name : bundle->Bundle()->GetAllAssetNames()) m_animaPanelManager->Load(name, false);
}

// The old handle is unloaded before the new one overwrites it. The model manager is still null on
// the first call from Awake, and it receives the new bundle only at the next LoadAnima.
void AnimaBuilder::AnimaCacheClear() {
  m_assetBundleManager->Unload(m_handleAnimaBundles);
  if (m_animaModelManager) m_animaModelManager->UnloadAll();
  m_handleAnimaBundles = m_assetBundleManager->Load(BundlePath(MODELS_BUNDLE_PATH), true);
}

engine::GameObject* AnimaBuilder::MakeRoot(const std::string& _templatePath, const char* _name) {
  engine::World& w = world();
  engine::GameObject* root = nullptr;
  // An empty template path skips the copy and falls through to the bare object.
  if (!_templatePath.empty()) root = w.Instantiate(_templatePath, nullptr);
  if (!root) {
    // Instantiate logged why; a bare object keeps the caller's anima usable.
    engine::Log::Error("AnimaBuilder: template '{}' for '{}' could not be copied; using an empty object", _templatePath, _name);
    root = w.CreateObject(_name);
  }
  root->SetName(_name);
  return root;
}

BaseAnima* AnimaBuilder::BuildByAnimaID(uint32_t _animaID, const AnimaBuildOption* _option) {
  engine::GameObject* root = MakeRoot(m_AnimaObjTemplate, AnimaDef::ANIMA_OBJ_NAME);
  auto* anima = root->GetComponent<BaseAnima>();
  if (!anima) anima = root->AddComponent<BaseAnima>();
  // Must precede the coroutine, which reads the id and the root object from the anima.
  anima->Initialize(root, _animaID);
  // Copied by value because the loads outlast this call and the caller's option may not.
  const AnimaBuildOption option = _option ? *_option : AnimaBuildOption{};
  StartCoroutine(LoadAnima(anima, option));
  return anima;
}

BaseAnima* AnimaBuilder::BuildByUserAnimaID(uint32_t _userAnimaID, bool _isCreatePanel) {
  engine::GameObject* root = MakeRoot(m_AnimaObjTemplate, AnimaDef::ANIMA_OBJ_NAME);
  auto* anima = root->GetComponent<BaseAnima>();
  if (!anima) anima = root->AddComponent<BaseAnima>();
  anima->InitializeByUserID(root, _userAnimaID);
  AnimaBuildOption option;
  option.Clear();
  // At level 50 of 50 both effects are switched on, at 49 neither. The data pointer is tested
  // first, so the maximum level is not asked for without it.
  if (anima->m_RefGDSAnimaData && anima->m_level >= anima->GetMaxLevel()) {
    option.isAuraEffect = true;
    option.isLvMaxEffect = true;
  }
  StartCoroutine(LoadAnima(anima, option));
  if (_isCreatePanel) BuildAnimaPanel(root);
  return anima;
}

// Type and level are read now, so the anima must be initialized already. A root without a
// BaseAnima gets the panel for NONE and the frame for level 0.
engine::GameObject* AnimaBuilder::BuildAnimaPanel(engine::GameObject* _animaRoot) {
  if (!_animaRoot) return nullptr;
  auto* anima = _animaRoot->GetComponent<BaseAnima>();
  const AnimaType type = anima ? anima->GetAnimaType() : AnimaType::NONE;
  const AnimaPanelFrameType grade = AnimaDef::GetPanelFrameType(anima ? anima->m_level : 0);
  engine::GameObject* panel = BuildAnimaPanel(type, grade);
  panel->SetParent(_animaRoot);
  // The panel stands behind the model even when it is rebuilt after the model arrived.
  panel->SetSiblingIndex(0);
  return panel;
}

engine::GameObject* AnimaBuilder::BuildAnimaPanel(AnimaType _type, AnimaPanelFrameType _frameType) {
  engine::GameObject* panel = MakeRoot(m_AnimePanelObjTemplate, AnimaDef::ANIMA_PANEL_OBJ_NAME);
  StartCoroutine(LoadAnimaPanel(panel, _type, _frameType));
  return panel;
}

// A null _active keeps the active state the template was saved with; otherwise the pointed-to flag
// decides it.
void AnimaBuilder::AttachEffect(engine::GameObject& _root, const engine::TemplatePtr& _template, const char* _path,
                                const char* _name, const bool* _active) {
  if (!_template) {
    engine::Log::Error("AnimaBuilder: effect '{}' is not loaded; '{}' is left out", _path, _name);
    return;
  }
  engine::GameObject* effect = engine::InstantiateTemplate(world(), *_template, &_root);
  if (!effect) return;  // the copy logged its layout error
  if (_active) effect->SetActive(*_active);
  effect->SetName(_name);
}

engine::Task AnimaBuilder::LoadAnima(engine::Weak<BaseAnima> _anima, AnimaBuildOption _option) {
  if (engine::GameObject* volume = m_AnimePostProcessVolume.Get()) volume->SetActive(true);
  if (!_anima) co_return;
  _anima->m_isAnimaModelLoading = true;
  const uint32_t animaID = _anima->GetAnimaID();
  const std::string path =
      fmt::format(fmt::runtime(_option.isSilhouette ? ANIMA_SILHOUETTE_RESOURCE_PATH : ANIMA_RESOURCE_PATH), animaID);

  std::shared_ptr<ResAssetBundle> bundle = ShareBundle(m_assetBundleManager->Get(m_handleAnimaBundles));
  while (bundle && bundle->IsLoading()) co_await engine::NextFrame();

  // The manager outlives AnimaCacheClear, so it is pointed at the current bundle on every load.
  if (!m_animaModelManager) m_animaModelManager = std::make_unique<ResAssetManager>(bundle);
  m_animaModelManager->SetAssetBundle(bundle);

  const auto handle = m_animaModelManager->Load(FileNamePart(path), true);
  std::shared_ptr<ResAsset> model = ShareResource<ResAsset>(m_animaModelManager->Get(handle));
  while (model && model->IsLoading()) co_await engine::NextFrame();

  // Reached after a failed load too; it only says that the waiting for the model has ended.
  DebugUtility::Print("[AnimaBuilder] Request LoadAnima done :{}", path);

  while (GameWorldResources::IsLoadingEffects()) co_await engine::NextFrame();

  // Frames may have passed, so the anima is looked up again. An object queued for destruction
  // still exists until the end of the frame and needs its own test. No suspension follows, so
  // these raw pointers are not held across a frame.
  BaseAnima* anima = _anima.Get();
  engine::GameObject* root = anima ? anima->GetAnimaRootObj() : nullptr;
  if (!anima || !root || root->IsDestroyQueued() || anima->IsDelete()) co_return;

  engine::TemplatePtr modelTemplate = model ? model->Template() : nullptr;
  if (modelTemplate) {
    engine::InstantiateTemplate(world(), *modelTemplate, root);
  } else {
    engine::Log::Error("AnimaBuilder: model '{}' is not in the bundle '{}'", FileNamePart(path), BundlePath(MODELS_BUNDLE_PATH));
  }
  // Aura and maximum-level effects are attached even when their flag is false, merely inactive,
  // whereas the question effect is created only on request.
  AttachEffect(*root, GameWorldResources::GetFxAura(), GameWorldResources::FX_AURA_PATH, AURA_EFFECT_NAME, &_option.isAuraEffect);
  AttachEffect(*root, GameWorldResources::GetFxLvMax(), GameWorldResources::FX_LV_MAX_PATH, LV_MAX_EFFECT_NAME,
               &_option.isLvMaxEffect);
  if (_option.isQuestionEffect) {
    AttachEffect(*root, GameWorldResources::GetFxQuestion(), GameWorldResources::FX_QUESTION_PATH, QUESTION_EFFECT_NAME, nullptr);
  }
  // Set last, so code polling between frames does not see a built anima whose parts are still
  // being attached.
  anima->m_isAnimaModelLoading = false;
  anima->m_isAnimaModelBuild = true;
}

engine::Task AnimaBuilder::LoadAnimaPanel(engine::Weak<engine::GameObject> _panel, AnimaType _type,
                                          AnimaPanelFrameType _frameType) {
  if (!m_animaPanelManager) co_return;
  const std::string panelName = PanelAssetName(_type);
  const std::string frameName = FrameAssetName(_frameType);
  // Both assets are requested before the wait, so their loads can overlap.
  std::shared_ptr<ResAsset> panelAsset =
      ShareResource<ResAsset>(m_animaPanelManager->Get(m_animaPanelManager->Load(panelName, true)));
  std::shared_ptr<ResAsset> frameAsset =
      ShareResource<ResAsset>(m_animaPanelManager->Get(m_animaPanelManager->Load(frameName, true)));
  while ((panelAsset && panelAsset->IsLoading()) || (frameAsset && frameAsset->IsLoading())) co_await engine::NextFrame();

  engine::GameObject* panel = _panel.Get();
  if (!panel || panel->IsDestroyQueued()) co_return;
  for (const auto& [asset, name] : {std::pair{panelAsset, panelName}, std::pair{frameAsset, frameName}}) {
    engine::TemplatePtr tpl = asset ? asset->Template() : nullptr;
    // One missing asset does not hold back the other.
    if (!tpl) {
      engine::Log::Error("AnimaBuilder: '{}' is not in the bundle '{}'", name, BundlePath(PANELS_BUNDLE_PATH));
      continue;
    }
    engine::InstantiateTemplate(world(), *tpl, panel);
  }
}

}  // namespace game
