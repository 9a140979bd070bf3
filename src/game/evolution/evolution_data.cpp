/*
 * Decides whether an owned anima may evolve, then carries the evolution out. Plan only reads: it
 * goes from the box entry to its species row, then to the target row, and returns the three ids
 * Apply needs. Apply looks the records up again, because the box may have changed since the plan
 * was made. It edits them in memory first and then hands them to one joint save.
 */
#include "game/evolution/evolution_data.h"

#include "engine/log.h"
#include "game/core/game_def.h"
#include "game/data/gds_anima_data.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"

namespace game {

std::optional<EvolutionPlan> EvolutionData::Plan(int32_t _userAnimaID, std::string& _error) {
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  if (!box || !table) {
    _error = "the box record or the species table is not built yet";
    return std::nullopt;
  }
  const UserAnimaBoxDataInfo* owned = box->SearchData(_userAnimaID);
  if (!owned) {
    _error = "the box holds no anima with the user anima id " + std::to_string(_userAnimaID);
    return std::nullopt;
  }
  const GDSAnimaDataInfo* src = table->SearchData(owned->animaID);
  if (!src) {
    _error = "species " + std::to_string(owned->animaID) + " of owned anima " + std::to_string(_userAnimaID) +
             " is not in the species table";
    return std::nullopt;
  }
  // An evolution level of 0 marks a species without an evolution. It needs its own test, since a
  // level of 0 or more would pass the comparison below.
  if (src->evolution_level == 0) {
    _error = "species " + std::to_string(src->animaID) + " does not evolve";
    return std::nullopt;
  }
  if (owned->level < src->evolution_level) {
    _error = "owned anima " + std::to_string(_userAnimaID) + " is at level " + std::to_string(owned->level) +
             ", below the evolution level " + std::to_string(src->evolution_level);
    return std::nullopt;
  }
  // Apply writes the target id straight into the box, so it must name a row of the table. It must
  // also differ from the source, because Apply tells a repeated call by the changed species.
  if (src->evolution_anima_id == src->animaID || !table->SearchData(src->evolution_anima_id)) {
    _error = "species " + std::to_string(src->animaID) + " names evolution target " + std::to_string(src->evolution_anima_id) +
             ", which the species table does not hold as another species (fix anima_data.xml)";
    return std::nullopt;
  }
  return EvolutionPlan{.userAnimaID = _userAnimaID, .srcAnimaID = src->animaID, .dstAnimaID = src->evolution_anima_id};
}

EvolutionResult EvolutionData::Apply(const EvolutionPlan& _plan) {
  EvolutionResult result;
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  UserAnimaRecordData* record = GameDataUtility::GetUserAnimaRecordData();
  UserData* user = GameDataUtility::GetUserData();
  UserAnimaBoxDataInfo* owned = box ? box->SearchData(_plan.userAnimaID) : nullptr;
  // Everything is checked before the first write, so a refusal leaves the records untouched and
  // returns a result with both flags false.
  if (!owned || owned->animaID != _plan.srcAnimaID || !record || !user) {
    engine::Log::Error("[Evolution] owned anima {} is not of species {} any more: nothing changed", _plan.userAnimaID,
                       _plan.srcAnimaID);
    return result;
  }
  owned->animaID = _plan.dstAnimaID;
  record->AddUserAnimaRecordData(_plan.dstAnimaID);
  result.isApplied = true;
  // The states are compared by number, so the order of the enum matters. The nuts count is
  // replaced here, not added to.
  if (static_cast<int32_t>(GameDataUtility::GetTutorialState()) <= static_cast<int32_t>(TutorialState::MAIN_HELP_WIN_END)) {
    result.isFirstTutorial = true;
    GameDataUtility::SetUserNutsNum(GameDef::FIRST_GIVE_NUTS_NUM);
    GameDataUtility::SetTutorialState(TutorialState::NUTS_ENABLE_END);
  }
  // The new species, its count and the first nuts land together or not at all; a failed save
  // keeps them in memory and the next save writes them.
  if (!SaveStore::SaveRecords({box, record, result.isFirstTutorial ? user : nullptr})) {
    // isApplied stays true after a failed save, because the change already stands in memory.
    engine::Log::Error("[Evolution] the evolution could not be saved yet; it is kept in memory and saved with the next save");
  }
  return result;
}

}  // namespace game
