/*
 * Builds one ShopItem per catalogue row of the current group and turns them as a ring around the
 * selected one. Initialize sets the group, then Build loads the table and creates the items;
 * ChangeGroup later replaces them. Input arrives through OnMoveItem and MoveNextItem, which only
 * set the angle and the selection, and Update then settles or glides the ring and places the
 * items. The selected index, the pending step and the move angle belong together: ItemAngle
 * combines all three, so they must change in step.
 */
#include "game/shop/shop_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/shop/shop_item.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
// At least a tenth of the offset goes each frame: 10 degrees become 9 or less.
constexpr float MAX_RESET_FACTOR = 0.9f;

}  // namespace

ShopManager::ShopManager() = default;
ShopManager::~ShopManager() = default;

void ShopManager::ResetMovement() {
  m_shopItemSelectIdx = 0;
  m_shopItemNextVec = 0;
  m_fMoveAngle = 0.0f;
  m_fBuildAfterWaitTime = 0.0f;
  m_isOnInputMoveItem = false;
  m_isAutoNextMoving = false;
}

// Creates no items; Build reads the group stored here, so this has to run first.
bool ShopManager::Initialize(ShopGroup _group, uint32_t _subGroup) {
  m_currentGroup = _group;
  m_currentSubGroup = _subGroup;
  ResetMovement();
  return true;
}

bool ShopManager::Build() {
  m_GDSShopData = std::make_unique<GDSShopData>(world().engine().folders().readOnly);
  if (!m_GDSShopData->Build()) {
    engine::Log::Error("[ShopManager] the shop table '{}' could not be loaded: the shop shows no items",
                       m_GDSShopData->GetFullPath());
    return false;
  }
  CreateItems();
  return true;
}

bool ShopManager::ChangeGroup(ShopGroup _group, uint32_t _subGroup) {
  // False means the group is already shown and the ring, with its selection, was left alone.
  if (_group == m_currentGroup && _subGroup == m_currentSubGroup) return false;
  m_currentGroup = _group;
  m_currentSubGroup = _subGroup;
  ResetMovement();
  DeleteItems();
  CreateItems();
  return true;
}

void ShopManager::CreateItems() {
  m_ltShopItem.clear();
  if (!m_GDSShopData) return;
  for (const GDSShopDataInfo* row : m_GDSShopData->SearchDataByGroup(m_currentGroup, m_currentSubGroup)) {
    engine::GameObject* obj = gameObject().CreateChild(fmt::format("ShopItem{0}", row->id));
    auto* item = obj->AddComponent<ShopItem>();
    // Set before the first SetPos, which tilts the ring position by this angle.
    item->m_viewPitch = RING_VIEW_PITCH;
    item->Build(*row);
    m_ltShopItem.emplace_back(item);
  }
  if (m_ltShopItem.empty()) {
    engine::Log::Error("[ShopManager] the shop table has no items in group {} sub-group {}", static_cast<int32_t>(m_currentGroup),
                       m_currentSubGroup);
  }
}

void ShopManager::DeleteItems() {
  // Each item's own object, not the first child of its name: after two quick changes an object
  // of the same name may still wait for its destruction at the end of the frame.
  for (const auto& weak : m_ltShopItem) {
    if (ShopItem* item = weak.Get()) world().Destroy(&item->gameObject());
  }
  // Emptied at once, so the ring no longer counts objects that are still waiting for destruction.
  m_ltShopItem.clear();
}

ShopItem* ShopManager::ItemAt(size_t _index) const { return _index < m_ltShopItem.size() ? m_ltShopItem[_index].Get() : nullptr; }

ShopItem* ShopManager::GetCurrentShopItem() const {
  if (m_shopItemSelectIdx < 0) return nullptr;
  return ItemAt(static_cast<size_t>(m_shopItemSelectIdx));
}

bool ShopManager::IsLoading() const {
  return std::any_of(m_ltShopItem.begin(), m_ltShopItem.end(), [](const auto& _w) { return _w && _w->IsLoading(); });
}

bool ShopManager::IsBuild() const {
  // A destroyed item counts as not built, yet an empty list counts as built, so callers check for
  // items themselves.
  return std::all_of(m_ltShopItem.begin(), m_ltShopItem.end(), [](const auto& _w) { return _w && _w->IsBuild(); });
}

bool ShopManager::IsCanMoving() const { return m_ltShopItem.size() >= 2 && !IsLoading() && IsBuild(); }

bool ShopManager::IsRingShown() const {
  return !m_ltShopItem.empty() && !IsLoading() && IsBuild() && m_fBuildAfterWaitTime >= BUILD_AFTER_WAIT_TIME;
}

// Meant for steps of 1 or -1: the index wraps to the other end, and m_shopItemNextVec keeps the
// step so that ItemAngle still measures from the old item. The move angle is kept, so after a long
// swipe the glide starts where the finger left the ring.
void ShopManager::MoveNextItem(int32_t _nextVec) {
  const auto n = static_cast<int32_t>(m_ltShopItem.size());
  if (n == 0) return;
  m_shopItemSelectIdx += _nextVec;
  if (m_shopItemSelectIdx >= n) m_shopItemSelectIdx = 0;
  if (m_shopItemSelectIdx < 0) m_shopItemSelectIdx = n - 1;
  m_shopItemNextVec = _nextVec;
  m_isAutoNextMoving = true;
  SoundManager::PlaySE("shop_item_next");
}

void ShopManager::OnMoveItem(engine::Vec2 _vMoveVec) {
  m_isOnInputMoveItem = true;
  // Assigned, not added: the vector is the whole distance since the press.
  m_fMoveAngle = _vMoveVec.x * TOUCH_MOVE_VEC_MAG;
}

// With four items and index 0 selected, the angles are 0, 90, 180 and -90. After MoveNextItem(1)
// the index is 1 and the step 1, so the base is still item 0 and nothing jumps; item 1 goes from
// 90 to 0 as the move angle rises to 90. std::fmod stays within 360 either way, so one correction
// is enough.
float ShopManager::ItemAngle(size_t _index) const {
  const auto n = static_cast<float>(m_ltShopItem.size());
  if (n <= 0.0f) return 0.0f;
  const float step = 360.0f / n;
  // Told as the turn from the front, (-180, 180]: the place on the ring is the same.
  float angle = std::fmod(
      step * (static_cast<float>(_index) - static_cast<float>(m_shopItemSelectIdx - m_shopItemNextVec)) - m_fMoveAngle, 360.0f);
  if (angle > 180.0f) angle -= 360.0f;
  if (angle <= -180.0f) angle += 360.0f;
  return angle;
}

void ShopManager::Update(float _deltaTime) {
  if (m_ltShopItem.empty()) return;
  if (IsLoading() || !IsBuild()) {
    // The wait starts over until the last item is ready, so it runs from that moment.
    m_fBuildAfterWaitTime = 0.0f;
  } else {
    m_fBuildAfterWaitTime += _deltaTime;
    if (m_fBuildAfterWaitTime < BUILD_AFTER_WAIT_TIME) {
      for (const auto& weak : m_ltShopItem) {
        if (ShopItem* item = weak.Get()) item->SetPos(PARKED_POS);
      }
    } else {
      UpdateRing(_deltaTime);
    }
    UpdateMaterials();
    // Done after placing, so a model hidden since ShopItem::Build does not appear before it has
    // its position.
    for (const auto& weak : m_ltShopItem) {
      if (ShopItem* item = weak.Get()) item->SetVisible(true);
    }
  }
  // Holds for one update only: the input has to call OnMoveItem each frame, or the ring takes the
  // finger as lifted.
  m_isOnInputMoveItem = false;
}

void ShopManager::UpdateRing(float _deltaTime) {
  const size_t n = m_ltShopItem.size();
  const float step = 360.0f / static_cast<float>(n);
  const float dt = std::min(_deltaTime, GameDef::DELTA_TIME_LIMIT);
  if (m_isAutoNextMoving) {
    const float target = step * static_cast<float>(m_shopItemNextVec);
    // Closes a share of the remaining way: with a share of 0.1 and a target of 90, the angle goes
    // 0, 9, 17.1. It only creeps closer, hence the snap within 0.1 degrees. Step and angle are
    // cleared together, which leaves the items where they are, now measured from the new
    // selection.
    m_fMoveAngle += dt * NEXT_ITEM_VEC_MOVE_MAG * (target - m_fMoveAngle);
    if (std::abs(target - m_fMoveAngle) <= 0.1f) {
      m_isAutoNextMoving = false;
      m_shopItemNextVec = 0;
      m_fMoveAngle = 0.0f;
    }
  } else if (!m_isOnInputMoveItem) {
    if (std::abs(m_fMoveAngle) > NEXT_ITEM_MOVE_LENGTH) {
      MoveNextItem(m_fMoveAngle > 0.0f ? 1 : -1);
    } else {
      // The factor stays below 1 even on a slow frame, or a short swipe would grow instead of
      // settling and end on the neighbouring item.
      m_fMoveAngle *= std::min(dt * TOUCH_MOVE_VEC_RESET_MAG, MAX_RESET_FACTOR);
      if (std::abs(m_fMoveAngle) < 0.01f) m_fMoveAngle = 0.0f;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    ShopItem* item = m_ltShopItem[i].Get();
    if (!item) continue;
    const float theta = ItemAngle(i) * DEG_TO_RAD;
    // Angle 0 is the front, at z = CENTER_LENGTH; 90 degrees is the side, at x = CENTER_LENGTH.
    item->SetPos(engine::Vec3{CENTER_LENGTH * std::sin(theta), 0.0f, CENTER_LENGTH * std::cos(theta)});
    // Depth: the farther round the ring, the smaller and fainter, so that the items at the back
    // (silhouettes above all, solid black) stay told apart instead of merging into one shape.
    const float away = 0.5f * (1.0f - std::cos(theta));  // 0 at the front, 1 at the back
    item->gameObject().transform().scale = engine::Vec2{1.0f - BACK_SHRINK * away, 1.0f - BACK_SHRINK * away};
    engine::CanvasGroup* fade = item->gameObject().GetComponent<engine::CanvasGroup>();
    if (!fade) fade = item->gameObject().AddComponent<engine::CanvasGroup>();
    fade->m_alpha = 1.0f - BACK_FADE * away;
    engine::GameObject* model = item->GetItemObject();
    if (!model) continue;
    // A star model is a flat picture that always faces the camera; an anima takes the pose.
    if (item->GetItemType() == ShopItemType::ANIMA) {
      model->transform().rotation = ANIMA_POSE_ROTATE_VEC.z;
      model->transform().scale = engine::Vec2{ANIMA_POSE_SCALE_VEC.x, ANIMA_POSE_SCALE_VEC.y};
    }
  }
}

void ShopManager::UpdateMaterials() {
  const ShopItem* current = GetCurrentShopItem();
  for (const auto& weak : m_ltShopItem) {
    ShopItem* item = weak.Get();
    // Silhouettes are left out, or their black would be overwritten here. The index changes when a
    // glide starts, so the coming item brightens before it reaches the front.
    if (!item || item->GetItemType() != ShopItemType::ANIMA || item->IsSilhouette()) continue;
    const float b = item == current ? 1.0f : ShopItem::UNSELECTED_BRIGHTNESS;
    item->SetMaterial(engine::Color{b, b, b, 1.0f}, 1.0f);
  }
}

}  // namespace game
