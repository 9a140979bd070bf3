// The data facade: the one place from which scenes reach the game's tables and the player's
// records. It owns them for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "game/foundation/game_def.h"

namespace game {

class UserData;

class GameDataUtility {
 public:
  // Builds the tables (species, experience curves, texts). Always true.
  static bool CreateGDSInstance();
  // Makes and builds the player records other than the player record. Always true.
  static bool CreateGDDInstance();

  // The "UserData" component of the world scene, looked up on first use and then kept.
  [[nodiscard]] static UserData* GetUserData();
  static void Save();

  [[nodiscard]] static uint32_t GetUserCoinNum();
  static void SetUserCoinNum(uint32_t _coinNum);
  static void AddUserCoinNum(uint32_t _coinNum);
  [[nodiscard]] static uint32_t GetUserNutsNum();
  static void SetUserNutsNum(uint32_t _num);
  static void AddUserNutsNum(uint32_t _num);

  [[nodiscard]] static TutorialState GetTutorialState();
  static void SetTutorialState(TutorialState _state);

  // Forgets the cached records (a new world, in tests).
  static void ResetForNewWorld();
};

}  // namespace game
