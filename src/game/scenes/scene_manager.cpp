/*
 * Turns reservations to add or remove content scenes into asynchronous loads and unloads, worked
 * off by Update. A scene id becomes world scene names through one static table; the start-up
 * values travel from the caller's info into a managed reservation and from there into the
 * SceneSetup on the new scene's root. A load's completion callback only counts and notes an error
 * in the reservation; Update reads both on a later pass and then finishes or drops the
 * reservation. Removals are handled before additions in the same pass.
 */
#include "game/scenes/scene_manager.h"

#include <algorithm>
#include <memory>

#include "engine/world.h"
#include "game/core/debug_utility.h"

namespace game {

const char* SceneIDName(SceneID _id) noexcept {
  switch (_id) {
    case SceneID::None:
      return "None";
    case SceneID::Prologue:
      return "Prologue";
    case SceneID::MainGame:
      return "MainGame";
    case SceneID::Evolution:
      return "Evolution";
    case SceneID::BoxMenu:
      return "BoxMenu";
    case SceneID::EggShop:
      return "EggShop";
    case SceneID::Credit:
      return "Credit";
    case SceneID::Journal:
      return "Journal";
  }
  return "";
}

// Built once, on the first call, by the lambda. None has no entry, so a reservation for it
// resolves to no names at all.
const std::map<SceneID, std::vector<std::string>>& SceneDef::mapCreateSceneTbl() {
  static const std::map<SceneID, std::vector<std::string>> s_tbl = [] {
    std::map<SceneID, std::vector<std::string>> tbl;
    for (SceneID id : {SceneID::Prologue, SceneID::MainGame, SceneID::Evolution, SceneID::BoxMenu, SceneID::EggShop,
                       SceneID::Credit, SceneID::Journal}) {
      tbl[id] = {SceneIDName(id)};
    }
    return tbl;
  }();
  return s_tbl;
}

namespace {

// An id without an entry gives a shared empty list, so the callers' loops simply do nothing.
const std::vector<std::string>& SceneNames(SceneID _id) {
  static const std::vector<std::string> s_none;
  const auto& tbl = SceneDef::mapCreateSceneTbl();
  auto it = tbl.find(_id);
  return it == tbl.end() ? s_none : it->second;
}

// Keeps the count within the fixed value arrays, so the copies that use it can neither read nor
// write past the end: -1 becomes 0, and 12 becomes 9.
int32_t ClampValueNum(int32_t _n) noexcept { return std::clamp(_n, 0, ARGS_VALUE_MAX_NUM); }

}  // namespace

// Only the first value_num values are taken over; the slots after them stay 0. With value_num 2,
// value[0] and value[1] are copied and the other seven are zero.
void SceneCreateManageInfo::Initialize(const SceneCreateInfo& _info) {
  value = {};
  value_num = ClampValueNum(_info.value_num);
  std::copy_n(_info.value.begin(), value_num, value.begin());
  sceneID = _info.sceneID;
  loadEndSceneNum = 0;
  loadStartSceneNum = 0;
  isAddScene = false;
  isAddSceneSetupComp = false;
}

// Replaces the earlier values as a whole, so a shorter set leaves nothing of a longer one behind.
// The set-up report m_isSetupEnd is not touched.
void SceneSetup::SetSetupInfo(const SceneSetupInfo& _info) {
  m_SetupInfo = SceneSetupInfo{};
  m_SetupInfo.value_num = ClampValueNum(_info.value_num);
  std::copy_n(_info.value.begin(), m_SetupInfo.value_num, m_SetupInfo.value.begin());
}

void SceneManager::ReserveAddScene(const SceneCreateInfo& _info) {
  DebugUtility::Print("[SceneManager] ReserveAddScene {}", SceneIDName(_info.sceneID));
  auto info = std::make_unique<SceneCreateManageInfo>();
  info->Initialize(_info);
  m_ltReserveInfo.push_back(std::move(info));
}

void SceneManager::ReserveRemoveScene(SceneID _id) {
  DebugUtility::Print("[SceneManager] ReserveRemoveScene {}", SceneIDName(_id));
  for (const auto& name : SceneNames(_id)) m_ltDelReserveInfo.push_back(name);
}

void SceneManager::ReserveRemoveScene(const std::string& _sSceneName) {
  DebugUtility::Print("[SceneManager] ReserveRemoveScene {}", _sSceneName);
  m_ltDelReserveInfo.push_back(_sSceneName);
}

void SceneManager::Update(float /*_deltaTime*/) {
  // 1. Unloads: the old scene is switched off at once, its unload completes later.
  auto deletes = std::move(m_ltDelReserveInfo);
  // A moved-from vector has no guaranteed content; after the clear, only names reserved from here
  // on are in the list, and they wait for the next Update.
  m_ltDelReserveInfo.clear();
  for (const auto& name : deletes) UnloadScene(name);

  // 2. Loads, from the last reservation to the first.
  for (size_t i = m_ltReserveInfo.size(); i-- > 0;) {
    SceneCreateManageInfo& info = *m_ltReserveInfo[i];
    if (!info.isAddScene) {
      // False means that no load was started: the scenes are there already, or the id has no
      // names. The values are then handed over at once and the reservation ends in this frame.
      if (!AddScene(info)) {
        AddSceneSetupComponent(info);
        // Going backwards by index keeps the erase simple: only entries already visited move down,
        // so the next smaller index still points at the right one.
        m_ltReserveInfo.erase(m_ltReserveInfo.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      info.isAddScene = true;
    }
    // Tested before the wait, because a scene that failed to load may never show its root and the
    // reservation would stay for good. A later error overwrites one not yet taken.
    if (!info.loadError.empty()) {
      m_sceneLoadError = info.loadError;
      m_ltReserveInfo.erase(m_ltReserveInfo.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!WaitLoadScene(info)) {
      if (!info.isAddSceneSetupComp) {
        AddSceneSetupComponent(info);
        info.isAddSceneSetupComp = true;
      }
      m_ltReserveInfo.erase(m_ltReserveInfo.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

std::optional<std::string> SceneManager::TakeSceneLoadError() {
  std::optional<std::string> out = std::move(m_sceneLoadError);
  // Moving out of an optional leaves it engaged, so without the reset the next call would report
  // an error again.
  m_sceneLoadError.reset();
  return out;
}

void SceneManager::UnloadScene(const std::string& _name) {
  engine::World& w = world();
  engine::Scene* scene = w.FindScene(_name);
  if (!scene) return;
  for (const auto& root : scene->roots()) root->SetActive(false);
  (void)w.UnloadSceneAsync(_name);
}

// Starts a load for each name the world does not have yet and returns whether there was one.
// Update calls it until it returns true, which it then remembers in isAddScene.
bool SceneManager::AddScene(SceneCreateManageInfo& _info) {
  engine::World& w = world();
  bool started = false;
  for (const auto& name : SceneNames(_info.sceneID)) {
    if (w.FindScene(name)) continue;
    engine::AsyncOperationPtr op = w.LoadSceneAsync(name);
    ++_info.loadStartSceneNum;
    started = true;
    // The reservation may be gone by the time the load ends (the manager destroyed); the
    // weak reference to this component guards the count.
    engine::Weak<SceneManager> self(this);
    // The address stays valid while the reservation is in the vector, since erasing other entries
    // moves only the owning pointers.
    SceneCreateManageInfo* target = &_info;
    // The operation runs its own callback, so the plain pointer outlives every call.
    const engine::AsyncOperation* rawOp = op.get();
    op->OnCompleted([self, target, name, rawOp] {
      SceneManager* mgr = self.Get();
      if (!mgr) return;
      // The target is looked up by address alone and not dereferenced until it is found, since its
      // reservation may have been erased.
      const bool alive = std::any_of(mgr->m_ltReserveInfo.begin(), mgr->m_ltReserveInfo.end(),
                                     [target](const auto& r) { return r.get() == target; });
      if (!alive) return;
      if (rawOp->failed() && target->loadError.empty())
        target->loadError = "scene '" + name + "' could not be loaded: " + rawOp->error();
      DebugUtility::Print("[SceneManager] Finish LoadScene({}) {}", target->loadEndSceneNum, name);
      // Counts a failed load too: it stands for loads that ended, not for loads that succeeded.
      ++target->loadEndSceneNum;
    });
  }
  return started;
}

// True means keep waiting. With one load started and none ended it waits; once the counts are 1
// and 1 it still waits until an object with the scene's name can be found.
bool SceneManager::WaitLoadScene(const SceneCreateManageInfo& _info) const {
  if (_info.loadEndSceneNum < _info.loadStartSceneNum) return true;
  const engine::World& w = world();
  for (const auto& name : SceneNames(_info.sceneID)) {
    if (!w.Find(name)) return true;
  }
  return false;
}

void SceneManager::AddSceneSetupComponent(const SceneCreateManageInfo& _info) {
  SceneSetupInfo setup;
  setup.value_num = _info.value_num;
  std::copy_n(_info.value.begin(), _info.value_num, setup.value.begin());
  engine::World& w = world();
  for (const auto& name : SceneNames(_info.sceneID)) {
    engine::GameObject* root = w.Find(name);
    if (!root) continue;
    SceneSetup* comp = root->GetComponent<SceneSetup>();
    // A SceneSetup already on the root is reused, so the values of a scene that was open before
    // are replaced instead of a second component being added.
    if (!comp) comp = root->AddComponent<SceneSetup>();
    comp->SetSetupInfo(setup);
  }
}

}  // namespace game
