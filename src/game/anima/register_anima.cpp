/*
 * Connects the anima components to the engine: their types and layout fields, one entry of the
 * state dump, and a script command that shows a chosen species. The command checks its arguments,
 * the species table and the builder before it destroys the anima on display, so a refused command
 * leaves the world as it was. After the build it sets level and motion directly on the new
 * component. The state entry reads whichever anima SearchDisplayed finds at the moment it is
 * asked.
 */
#include "game/anima/register_anima.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/anima_lv_ui.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_builder.h"
#include "game/save/game_data_utility.h"

namespace game {

namespace {

// The motion states by the names the models' controllers give them.
std::optional<AnimaMotState> MotStateNamed(std::string_view _name) {
  // The match is exact, so "JOY" is accepted and "joy" is not. AnimaMotState::NONE has no entry
  // and cannot be asked for by name.
  for (const auto& [name, state] :
       {std::pair{"STAND", AnimaMotState::STAND}, std::pair{"SLEEP", AnimaMotState::SLEEP}, std::pair{"JOY", AnimaMotState::JOY},
        std::pair{"EVOLVE", AnimaMotState::EVOLVE}, std::pair{"SAD", AnimaMotState::SAD}}) {
    if (_name == name) return state;
  }
  return std::nullopt;
}

// The active object NAME of the current world, or null.
engine::GameObject* FindActive(const char* _name) {
  engine::World* w = engine::World::Current();
  return w ? w->Find(_name) : nullptr;
}

// Builds species ID at LEVEL as the displayed anima, with its panel, in MOTION: a look at the art
// of any species without touching the player's data.
bool DebugAnima(const std::vector<std::string>& _args, std::string& _what) {
  // Reading the first argument without a size check relies on the minimum of one argument given
  // where the command is registered.
  const std::optional<uint32_t> animaIDArg = IGDSBuilder::ParseUnsignedInt(_args[0]);
  // A level that was left out counts as 0, while one that does not parse leaves the optional empty
  // and is refused below.
  const std::optional<uint32_t> levelArg =
      _args.size() > 1 ? IGDSBuilder::ParseUnsignedInt(_args[1]) : std::optional<uint32_t>(0);
  if (!animaIDArg || !levelArg) {
    _what = "debug-anima takes a species id and a level, both whole numbers";
    return false;
  }
  const std::optional<AnimaMotState> motion = _args.size() > 2 ? MotStateNamed(_args[2]) : AnimaMotState::STAND;
  if (!motion) {
    _what = "no motion '" + _args[2] + "' (STAND, SLEEP, JOY, EVOLVE or SAD)";
    return false;
  }
  const uint32_t animaID = *animaIDArg;
  const uint32_t level = *levelArg;
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  const GDSAnimaDataInfo* row = table ? table->SearchData(animaID) : nullptr;
  if (!row) {
    _what = "no species " + _args[0] + " in the species table (run the boot first)";
    return false;
  }
  engine::GameObject* builderObj = FindActive("AnimaBuilder");
  AnimaBuilder* builder = builderObj ? builderObj->GetComponent<AnimaBuilder>() : nullptr;
  if (!builder) {
    _what = "no AnimaBuilder in the world scene";
    return false;
  }
  // The old anima goes before the new one is built, because SearchDisplayed looks for the
  // displayed anima by a single object name.
  if (engine::GameObject* shown = FindActive(AnimaDef::ANIMA_OBJ_NAME)) engine::World::Current()->Destroy(shown);
  AnimaBuildOption option;
  // One test sets both effects: with a maximum level of 50, levels 50 and above turn them on and
  // level 49 leaves them off.
  option.isAuraEffect = option.isLvMaxEffect = level >= row->maxLevel;
  BaseAnima* anima = builder->BuildByAnimaID(animaID, &option);
  // The builder is given only the species id and the options, so the level has to be set on the
  // component afterwards.
  anima->m_level = level;
  // Written into the model's controller by the anima's next per-frame step, model or not yet.
  anima->m_motState = *motion;
  builder->BuildAnimaPanel(anima->GetAnimaRootObj());
  return true;
}

// No animator gives an empty string, so the state dump keeps its "motion" key while no model is
// attached.
std::string MotionName(const engine::Animator* _animator) {
  return _animator ? std::string(_animator->GetCurrentStateName(BaseAnima::DEFAULT_LAYER_IDX)) : std::string();
}

}  // namespace

void RegisterAnimaComponents(engine::ComponentRegistry& _r) {
  // The models' layer has the game's name in the layouts (cameras, model templates).
  _r.SetLayerName(engine::LAYER_MODELS, AnimaDef::ANIMA_LAYER_NAME);
  _r.Register<BaseAnima>("BaseAnima");
  // The strings are the names used by the layouts, so they have to stay as they are when a C++
  // member is renamed.
  _r.Register<AnimaBuilder>("AnimaBuilder")
      .Field("m_AnimaObjTemplate", &AnimaBuilder::m_AnimaObjTemplate)
      .Field("m_AnimePanelObjTemplate", &AnimaBuilder::m_AnimePanelObjTemplate)
      .Field("m_AnimePostProcessVolume", &AnimaBuilder::m_AnimePostProcessVolume);
  _r.Register<AnimaLvUI>("AnimaLvUI")
      .Field("m_BasePanelObj", &AnimaLvUI::m_BasePanelObj)
      .Field("m_LvUpPanelObj", &AnimaLvUI::m_LvUpPanelObj)
      .Field("m_EvolveLvPanelObj", &AnimaLvUI::m_EvolveLvPanelObj)
      .Field("m_MaxLvPanelObj", &AnimaLvUI::m_MaxLvPanelObj)
      .Field("m_FrameImage", &AnimaLvUI::m_FrameImage)
      .Field("m_LvText", &AnimaLvUI::m_LvText)
      .Field("m_isEvolveLvPanelEnable", &AnimaLvUI::m_isEvolveLvPanelEnable)
      .Field("m_isMaxLvPanelEnable", &AnimaLvUI::m_isMaxLvPanelEnable);
  _r.Register<EvoLvText>("EvoLvText");
  _r.Register<MaxLvText>("MaxLvText");
  _r.Register<AnimaTouchTrigger>("AnimaTouchTrigger").Method("OnClick", &AnimaTouchTrigger::OnClick);
}

void RegisterAnimaAutomation(engine::Engine& _engine) {
  // The displayed anima: species, growth and what its model shows (null while none).
  _engine.AddStateProvider("anima", []() -> nlohmann::json {
    BaseAnima* anima = BaseAnima::SearchDisplayed();
    if (!anima) return nullptr;
    engine::GameObject* root = anima->GetAnimaRootObj();
    // Searches from the root on each request, since BaseAnima keeps its own cached look-up
    // private. The root may be gone while the component is still found, hence the null test.
    engine::Animator* animator = root ? root->GetComponentInChildren<engine::Animator>(false) : nullptr;
    // In nlohmann::json a braced list made up only of pairs that start with a string becomes an
    // object, so each new entry here must keep that shape.
    return {{"userAnimaID", anima->userAnimaID}, {"animaID", anima->GetAnimaID()},
            {"level", anima->m_level},           {"exp", anima->m_exp},
            {"built", anima->IsBuild()},         {"motion", MotionName(animator)}};
  });
  _engine.AddScriptCommand("debug-anima", {.minArgs = 1, .maxArgs = 3, .run = DebugAnima});
}

}  // namespace game
