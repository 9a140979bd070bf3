// One item of the egg shop's ring: its catalogue row and its model, a child of the item object.
//
// An anima egg shows the anima itself, built by the anima builder; a secret egg of a species the
// player never owned shows it as a black silhouette with a question mark until it is bought. A
// star item shows the model template its row names, loaded in the background.
//
// The ring places items in its own space: x to the right, y up, z toward the camera, so that the
// item in front has z > 0. `SetPos` turns that into the screen's place and depth (y down, z away
// from the camera), seen by a camera looking down on the ring by `m_viewPitch` degrees.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/transform.h"
#include "game/data/gds_shop_data.h"

namespace game {

class BaseAnima;
class MaterialColorSetter;

class ShopItem : public engine::Component {
 public:
  // The name the anima model object is given below its item, so that it is never taken for the
  // anima displayed at home ("AnimaObj").
  static constexpr const char* ANIMA_MODEL_OBJ_NAME = "ShopAnimaObj";
  static constexpr const char* STAR_MODEL_OBJ_NAME = "StarObj";
  static constexpr const char* STAR_MODEL_RESOURCE_PATH = "prefab/ui/shop/{0}";
  static constexpr const char* QUESTION_EFFECT_NAME = "QuestionEff";
  // Brightness of the items beside the current one.
  static constexpr float UNSELECTED_BRIGHTNESS = 0.7f;

  GDSShopDataInfo m_ShopData;
  engine::Weak<engine::GameObject> m_ItemModelObj;
  bool m_isLoading = false;
  bool m_isBuild = false;
  bool m_isSilhouette = false;
  bool m_isDelete = false;
  float m_viewPitch = 0.0f;  // the camera's downward look at the ring, degrees (the ring's setting)

  void Build(const GDSShopDataInfo& _info);
  [[nodiscard]] bool IsLoading() const noexcept;
  [[nodiscard]] bool IsBuild() const noexcept;
  // `_vPos` in ring space (see above).
  void SetPos(engine::Vec3 _vPos);
  void SetVisible(bool _isVisible);
  void OpenSilhouette();
  // The colour and glossiness forced onto the anima model's pictures.
  void SetMaterial(engine::Color _color, float _glossiness);
  [[nodiscard]] engine::Color GetMaterialColor() const noexcept { return m_materialColor; }
  [[nodiscard]] float GetMaterialGlossiness() const noexcept { return m_materialGlossiness; }

  [[nodiscard]] std::string GetName() const;
  [[nodiscard]] const std::string& GetItemName() const noexcept { return m_ShopData.name; }
  [[nodiscard]] std::string GetExplanationText() const;
  [[nodiscard]] uint32_t GetId() const noexcept { return m_ShopData.id; }
  [[nodiscard]] uint32_t GetPrice() const noexcept { return m_ShopData.price; }
  [[nodiscard]] ShopItemType GetItemType() const noexcept { return m_ShopData.GetItemType(); }
  [[nodiscard]] uint32_t GetItemTypeId() const noexcept { return m_ShopData.itemTypeId; }
  [[nodiscard]] ShopPayType GetPayType() const noexcept { return m_ShopData.GetPayType(); }
  [[nodiscard]] ShopGroup GetGroup() const noexcept { return m_ShopData.GetGroup(); }
  [[nodiscard]] uint32_t GetSubGroup() const noexcept { return m_ShopData.subGroup; }
  [[nodiscard]] engine::GameObject* GetItemObject() const noexcept { return m_ItemModelObj.Get(); }
  [[nodiscard]] bool IsSilhouette() const noexcept { return m_isSilhouette; }
  [[nodiscard]] BaseAnima* GetAnima() const noexcept;

  void Update(float _deltaTime) override;
  void OnDestroy() override;

 private:
  engine::Task LoadStarModel(std::string _path);
  // Puts the colour setter on the anima's species model once the builder attached it (the
  // question mark beside it keeps its own colours).
  void AttachColorSetter();

  engine::Vec3 m_ringPos{};
  engine::Color m_materialColor{1.0f, 1.0f, 1.0f, 1.0f};
  float m_materialGlossiness = 1.0f;
  engine::Weak<MaterialColorSetter> m_colorSetter;
  bool m_isColorSetterReady = false;
};

}  // namespace game
