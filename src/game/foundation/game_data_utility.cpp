/*
 * Gives static access to the player's record through one cached weak handle. Readers and writers
 * go through GetUserData, which finds the component in the current world when the handle is empty.
 * Without a record, getters return 0 and setters do nothing.
 */
#include "game/foundation/game_data_utility.h"

#include <cassert>
#include <limits>

#include "engine/log.h"
#include "engine/world.h"
#include "game/save/user_data.h"

namespace game {
namespace {

engine::Weak<UserData> s_UserData;

// Counts stop at the largest value instead of wrapping around to a small one.
uint32_t SaturatingAdd(uint32_t _a, uint32_t _b) noexcept {
  // Compares with the room left, since the sum itself could wrap. With _a = 4294967290 the room is
  // 5, so adding 10 gives 4294967295.
  return _b > std::numeric_limits<uint32_t>::max() - _a ? std::numeric_limits<uint32_t>::max() : _a + _b;
}

}  // namespace

bool GameDataUtility::CreateGDSInstance() { return true; }

bool GameDataUtility::CreateGDDInstance() { return true; }

UserData* GameDataUtility::GetUserData() {
  // A failed lookup is not remembered: the next call searches again and logs again.
  if (!s_UserData) {
    engine::World* world = engine::World::Current();
    engine::GameObject* obj = world ? world->Find("UserData") : nullptr;
    if (!obj) {
      engine::Log::Error("[GameDataUtility] the world scene has no active object \"UserData\"");
      return nullptr;
    }
    s_UserData = obj->GetComponent<UserData>();
    if (!s_UserData) engine::Log::Error("[GameDataUtility] \"UserData\" has no UserData component");
  }
  return s_UserData.Get();
}

void GameDataUtility::Save() {
  if (UserData* u = GetUserData()) u->Save();
}

uint32_t GameDataUtility::GetUserCoinNum() {
  UserData* u = GetUserData();
  return u ? u->GetCoinNum() : 0;
}
void GameDataUtility::SetUserCoinNum(uint32_t _coinNum) {
  if (UserData* u = GetUserData()) u->SetCoinNum(_coinNum);
}
void GameDataUtility::AddUserCoinNum(uint32_t _coinNum) {
  if (UserData* u = GetUserData()) u->SetCoinNum(SaturatingAdd(u->GetCoinNum(), _coinNum));
}
uint32_t GameDataUtility::GetUserNutsNum() {
  UserData* u = GetUserData();
  return u ? u->GetNutsNum() : 0;
}
void GameDataUtility::SetUserNutsNum(uint32_t _num) {
  if (UserData* u = GetUserData()) u->SetNutsNum(_num);
}
void GameDataUtility::AddUserNutsNum(uint32_t _num) {
  if (UserData* u = GetUserData()) u->SetNutsNum(SaturatingAdd(u->GetNutsNum(), _num));
}

TutorialState GameDataUtility::GetTutorialState() {
  UserData* u = GetUserData();
  // A missing record reads as state 0, which callers cannot tell from a stored 0.
  return static_cast<TutorialState>(u ? u->GetTutorialState() : 0);
}
void GameDataUtility::SetTutorialState(TutorialState _state) {
  if (UserData* u = GetUserData()) u->SetTutorialState(static_cast<uint32_t>(_state));
}

// Drops only the handle, not the record. The next GetUserData then searches the world that is
// current at that time.
void GameDataUtility::ResetForNewWorld() { s_UserData.Reset(); }

}  // namespace game
