// Content scenes beside the persistent world scene: callers reserve a scene to add and one to
// remove; once a frame the manager starts the loads and unloads, waits until the new scene's
// root object can be found, and hands it its start-up values through a SceneSetup component.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace game {

enum class SceneID : int32_t {
  None = 0,
  Prologue = 1,
  MainGame = 2,
  Evolution = 3,
  BoxMenu = 4,
  EggShop = 5,
  Credit = 6,
  Journal = 7
};

// The enumerator's name ("MainGame"); "None" for None and "" for a number outside the table.
[[nodiscard]] const char* SceneIDName(SceneID _id) noexcept;

class SceneDef {
 public:
  // Scene names by scene id; every entry holds one name, the enumerator's.
  [[nodiscard]] static const std::map<SceneID, std::vector<std::string>>& mapCreateSceneTbl();
};

inline constexpr int32_t ARGS_VALUE_MAX_NUM = 9;

struct SceneCreateInfo {
  SceneID sceneID = SceneID::None;
  std::array<int32_t, ARGS_VALUE_MAX_NUM> value{};
  int32_t value_num = 0;
};

struct SceneCreateManageInfo {
  std::array<int32_t, ARGS_VALUE_MAX_NUM> value{};
  int32_t value_num = 0;
  SceneID sceneID = SceneID::None;
  int32_t loadEndSceneNum = 0;
  int32_t loadStartSceneNum = 0;
  bool isAddScene = false;
  bool isAddSceneSetupComp = false;
  std::string loadError;  // a scene of the reservation could not be loaded

  void Initialize(const SceneCreateInfo& _info);
};

struct SceneSetupInfo {
  std::array<int32_t, ARGS_VALUE_MAX_NUM> value{};
  int32_t value_num = 0;
};

// On a content scene's root object: the start-up values, and the scene's report that it is set up.
class SceneSetup : public engine::Component {
 public:
  void SetSetupInfo(const SceneSetupInfo& _info);
  [[nodiscard]] const SceneSetupInfo& GetSetupInfo() const noexcept { return m_SetupInfo; }
  void SetupEnd() noexcept { m_isSetupEnd = true; }
  [[nodiscard]] bool IsSetupEnd() const noexcept { return m_isSetupEnd; }

 private:
  SceneSetupInfo m_SetupInfo;
  bool m_isSetupEnd = false;
};

class SceneManager : public engine::Component {
 public:
  void Update(float _deltaTime) override;

  void ReserveAddScene(const SceneCreateInfo& _info);
  void ReserveRemoveScene(SceneID _id);
  void ReserveRemoveScene(const std::string& _sSceneName);
  [[nodiscard]] bool IsExistAnyReserveScene() const noexcept { return !m_ltReserveInfo.empty(); }
  [[nodiscard]] bool IsExistAnyDeleteReserveScene() const noexcept { return !m_ltDelReserveInfo.empty(); }
  // Why a reserved scene could not be loaded (its layout cannot be read), once; the reservation
  // is dropped, since waiting for it would leave an empty screen for ever.
  [[nodiscard]] std::optional<std::string> TakeSceneLoadError();

  [[nodiscard]] const std::vector<std::unique_ptr<SceneCreateManageInfo>>& reservations() const noexcept {
    return m_ltReserveInfo;
  }

 private:
  bool AddScene(SceneCreateManageInfo& _info);
  [[nodiscard]] bool WaitLoadScene(const SceneCreateManageInfo& _info) const;
  void AddSceneSetupComponent(const SceneCreateManageInfo& _info);
  void UnloadScene(const std::string& _name);

  // Reservations are held by pointer: a load's completion refers to its reservation.
  std::vector<std::unique_ptr<SceneCreateManageInfo>> m_ltReserveInfo;
  std::vector<std::string> m_ltDelReserveInfo;
  std::optional<std::string> m_sceneLoadError;
};

}  // namespace game
