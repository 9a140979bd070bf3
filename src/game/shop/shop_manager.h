// The egg shop's ring: builds the items of one catalogue group from the shop table and turns
// them on a ring that a finger swipes or flicks. The item at the ring's rest position (in front,
// at angle 0) is the current one.
//
// Each frame: while any model is loading, or for BUILD_AFTER_WAIT_TIME after the last one is
// built, the models wait out of view; then the ring glides toward rest, or toward the
// neighbouring item after a flick or a long swipe, and every item takes its place on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/transform.h"
#include "game/data/gds_shop_data.h"

namespace game {

class ShopItem;

class ShopManager : public engine::Component {
 public:
  // Set in the scene.
  float CENTER_LENGTH = 0.0f;  // ring radius, logical pixels
  // How much smaller and fainter an item is at the back of the ring than at its front.
  static constexpr float BACK_SHRINK = 0.4f;
  static constexpr float BACK_FADE = 0.6f;
  float TOUCH_MOVE_VEC_MAG = 0.0f;        // ring degrees per pixel of finger movement
  float TOUCH_MOVE_VEC_RESET_MAG = 0.0f;  // return to rest after a short swipe
  float NEXT_ITEM_MOVE_LENGTH = 0.0f;     // degrees beyond which a release moves to the neighbour
  float NEXT_ITEM_VEC_MOVE_MAG = 0.0f;    // speed of the move to the neighbour
  float BUILD_AFTER_WAIT_TIME = 0.0f;     // seconds the built models wait out of view
  engine::Vec3 ANIMA_POSE_ROTATE_VEC{};   // Euler degrees; the screen shows the turn about z
  engine::Vec3 ANIMA_POSE_SCALE_VEC{1.0f, 1.0f, 1.0f};
  float RING_VIEW_PITCH = 0.0f;  // degrees the camera looks down on the ring

  // Where models wait out of view.
  static constexpr engine::Vec3 PARKED_POS{0.0f, -10000.0f, 0.0f};

  std::unique_ptr<GDSShopData> m_GDSShopData;
  ShopGroup m_currentGroup = ShopGroup::NONE;
  uint32_t m_currentSubGroup = 0;
  std::vector<engine::Weak<ShopItem>> m_ltShopItem;
  int32_t m_shopItemSelectIdx = 0;
  int32_t m_shopItemNextVec = 0;
  float m_fMoveAngle = 0.0f;
  float m_fBuildAfterWaitTime = 0.0f;
  bool m_isOnInputMoveItem = false;
  bool m_isAutoNextMoving = false;

  ShopManager();
  ~ShopManager() override;

  bool Initialize(ShopGroup _group, uint32_t _subGroup);
  // Loads the shop table anew and creates the current group's items; false (logged) when the
  // table cannot be read, which leaves the ring empty.
  bool Build();
  bool ChangeGroup(ShopGroup _group, uint32_t _subGroup);
  // The current item, or null while there is none.
  [[nodiscard]] ShopItem* GetCurrentShopItem() const;
  [[nodiscard]] bool IsLoading() const;
  [[nodiscard]] bool IsBuild() const;
  [[nodiscard]] bool IsCanMoving() const;
  [[nodiscard]] bool IsAutoNextMoving() const noexcept { return m_isAutoNextMoving; }
  // True once the models stand on the ring (built and past the wait).
  [[nodiscard]] bool IsRingShown() const;
  void MoveNextItem(int32_t _nextVec);
  void OnMoveItem(engine::Vec2 _vMoveVec);
  [[nodiscard]] size_t ItemCount() const noexcept { return m_ltShopItem.size(); }
  [[nodiscard]] ShopItem* ItemAt(size_t _index) const;
  // The ring angle of item `_index` in degrees, as placed this frame.
  [[nodiscard]] float ItemAngle(size_t _index) const;

  void Update(float _deltaTime) override;

 private:
  void CreateItems();
  void DeleteItems();
  void ResetMovement();
  void UpdateRing(float _deltaTime);
  void UpdateMaterials();
};

}  // namespace game
