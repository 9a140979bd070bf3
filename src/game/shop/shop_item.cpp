#include "game/shop/shop_item.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/presentation/material_color_setter.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"

namespace game {
namespace {

// The habitat types whose models a silhouette blackens.
bool IsHabitatType(AnimaType _type) noexcept {
  const auto t = static_cast<uint32_t>(_type);
  return t >= static_cast<uint32_t>(AnimaType::SAND) && t <= static_cast<uint32_t>(AnimaType::SWAMP);
}

}  // namespace

void ShopItem::Build(const GDSShopDataInfo& _info) {
  m_ShopData = _info;
  switch (m_ShopData.GetItemType()) {
    case ShopItemType::ANIMA: {
      m_isSilhouette = m_ShopData.isSecret && !GameDataUtility::IsExistsUserAnimaRecord(m_ShopData.itemTypeId);
      AnimaBuilder* builder = GameUtility::GetAnimaBuilder();
      if (!builder) {
        engine::Log::Error("[ShopItem] no AnimaBuilder in the world scene: item {} has no model", m_ShopData.id);
        return;
      }
      AnimaBuildOption option;
      option.Clear();
      option.isQuestionEffect = m_isSilhouette;
      BaseAnima* anima = builder->BuildByAnimaID(m_ShopData.itemTypeId, &option);
      engine::GameObject* model = anima ? anima->GetAnimaRootObj() : nullptr;
      if (!model) return;
      model->SetName(ANIMA_MODEL_OBJ_NAME);
      model->SetParent(&gameObject());
      m_ItemModelObj = model;
      if (m_isSilhouette && IsHabitatType(anima->GetAnimaType())) SetMaterial(engine::Color{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
      break;
    }
    case ShopItemType::STAR: {
      engine::GameObject* model = gameObject().CreateChild(STAR_MODEL_OBJ_NAME);
      m_ItemModelObj = model;
      StartCoroutine(LoadStarModel(fmt::format(fmt::runtime(STAR_MODEL_RESOURCE_PATH), m_ShopData.modelName)));
      break;
    }
    case ShopItemType::NONE:
      break;
  }
  SetVisible(false);
}

BaseAnima* ShopItem::GetAnima() const noexcept {
  engine::GameObject* model = m_ItemModelObj.Get();
  return model ? model->GetComponent<BaseAnima>() : nullptr;
}

bool ShopItem::IsLoading() const noexcept {
  if (GetItemType() == ShopItemType::ANIMA) {
    const BaseAnima* anima = GetAnima();
    return anima && anima->IsLoading();
  }
  return m_isLoading;
}

bool ShopItem::IsBuild() const noexcept {
  if (GetItemType() == ShopItemType::ANIMA) {
    const BaseAnima* anima = GetAnima();
    return anima && anima->IsBuild() && m_isColorSetterReady;
  }
  return m_isBuild;
}

void ShopItem::SetPos(engine::Vec3 _vPos) {
  m_ringPos = _vPos;
  // Looking down on the ring lifts its far side on the screen, so the items behind stand above
  // the front one instead of at its feet.
  const float pitch = m_viewPitch * 3.14159265358979f / 180.0f;
  const float y = _vPos.y * std::cos(pitch) - _vPos.z * std::sin(pitch);
  const float z = _vPos.z * std::cos(pitch) + _vPos.y * std::sin(pitch);
  // Siblings without depth keep their layout order instead of being sorted by distance, so an
  // item exactly at the ring's side keeps a hair of depth.
  float depth = -z;
  if (depth == 0.0f) depth = 0.001f;
  // The camera looks at the ring from its front (+z), so the ring's +x shows on the screen's left.
  gameObject().transform().position = engine::Vec3{-_vPos.x, -y, depth};
}

void ShopItem::SetVisible(bool _isVisible) {
  if (engine::GameObject* model = m_ItemModelObj.Get(); model && model->activeSelf() != _isVisible) model->SetActive(_isVisible);
}

void ShopItem::SetMaterial(engine::Color _color, float _glossiness) {
  m_materialColor = _color;
  m_materialGlossiness = _glossiness;
  if (MaterialColorSetter* setter = m_colorSetter.Get()) {
    setter->color = _color;
    setter->glossiness = _glossiness;
  }
}

void ShopItem::OpenSilhouette() {
  m_isSilhouette = false;
  if (GetItemType() != ShopItemType::ANIMA) return;
  SetMaterial(engine::Color{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
  if (MaterialColorSetter* setter = m_colorSetter.Get()) setter->Apply();
  engine::GameObject* model = m_ItemModelObj.Get();
  if (engine::GameObject* question = model ? model->FindChild(QUESTION_EFFECT_NAME) : nullptr) question->SetActive(false);
}

std::string ShopItem::GetName() const {
  if (GetItemType() != ShopItemType::ANIMA) return m_ShopData.name;
  const BaseAnima* anima = GetAnima();
  if (!anima) return "none";
  if (m_isSilhouette) return GameDataUtility::SearchText("shop_item_name_000");
  return anima->GetName();
}

std::string ShopItem::GetExplanationText() const {
  return GameDataUtility::SearchText(fmt::format("shop_item_info_{0}", m_ShopData.id));
}

void ShopItem::AttachColorSetter() {
  if (m_isColorSetterReady || GetItemType() != ShopItemType::ANIMA) return;
  BaseAnima* anima = GetAnima();
  engine::GameObject* root = m_ItemModelObj.Get();
  if (!anima || !root || !anima->IsBuild()) return;
  // A model the builder could not load leaves nothing to colour; the item is built all the same.
  if (engine::GameObject* model = root->FindChild(AnimaBuilder::ModelAssetName(anima->GetAnimaID(), false))) {
    auto* setter = model->AddComponent<MaterialColorSetter>();
    setter->color = m_materialColor;
    setter->glossiness = m_materialGlossiness;
    setter->Apply();
    m_colorSetter = setter;
  }
  m_isColorSetterReady = true;
}

void ShopItem::Update(float /*_deltaTime*/) {
  AttachColorSetter();
  if (GetItemType() != ShopItemType::ANIMA || !m_isSilhouette) return;
  engine::GameObject* model = m_ItemModelObj.Get();
  if (engine::GameObject* question = model ? model->FindChild(QUESTION_EFFECT_NAME) : nullptr) {
    const bool show = m_ringPos.z > 0.0f;
    if (question->activeSelf() != show) question->SetActive(show);
  }
}

void ShopItem::OnDestroy() {
  DebugUtility::Print("[ShopItem] OnDestroy");
  m_isDelete = true;
  if (GetItemType() == ShopItemType::ANIMA) {
    if (BaseAnima* anima = GetAnima()) anima->SetDelete();
  }
}

engine::Task ShopItem::LoadStarModel(std::string _path) {
  m_isLoading = true;
  engine::AssetRequestPtr request = world().engine().assets().LoadResourceAsync(_path, engine::AssetKind::TEMPLATE);
  while (!request->isDone()) co_await engine::NextFrame();
  if (m_isDelete) co_return;
  auto tpl = std::dynamic_pointer_cast<const engine::Template>(request->asset());
  engine::GameObject* model = m_ItemModelObj.Get();
  // A model that cannot be loaded keeps the item loading, so its group stays hidden rather
  // than showing a gap in the ring; the engine logged which path failed.
  if (!tpl || !model) co_return;
  if (!engine::InstantiateTemplate(world(), *tpl, model)) co_return;
  m_isLoading = false;
  m_isBuild = true;
}

}  // namespace game
