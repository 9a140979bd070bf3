/*
 * Settles a rest in the save data. A rewarded rest is scored, shown on the result window, paid in
 * stars, applied to the selected anima's box entry and charged a nut if the toggle is on, then
 * saved together with its journal entry; an unrewarded one gets the journal entry alone. Both
 * paths take that entry first, and the rewarded path fills in its experience and stars as they
 * become known. A missing scene object skips the steps that need it while the others still run.
 */
#include "game/sleep/sleep_reward.h"

#include <optional>

#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/save/user_rest_journal_data.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/result_win.h"
#include "game/sleep/sleep_manager.h"

namespace game {

SleepScore CalcSleepScore(uint32_t _settingTime, uint32_t _totalPanelFrameLv, uint32_t _totalRare) noexcept {
  const uint32_t minutes = _settingTime / 60;
  // The limit is 61 minutes because whole minutes are compared: 3659 s still gives 60, and from
  // 3660 s on the squared part is held at 60 while `minutes` goes on growing.
  const uint32_t squaredMinutes = _settingTime < 3660 ? minutes : 60;
  SleepScore score;
  // For 7200 s this is 60 * 60 * 0.003 + 120 = 130.8, cut to 130; for 1800 s it is 2.7 + 30, cut
  // to 32.
  score.base = static_cast<uint32_t>(static_cast<float>(squaredMinutes * squaredMinutes) * 0.003f + static_cast<float>(minutes));
  // Both bonuses build on the base after its fraction was cut, and each is cut by itself before
  // the sum. With base 130, a frame sum of 7 gives 81.9, so 81, and a rarity sum of 5 gives 58.5,
  // so 58; the total is then 269.
  score.panel = static_cast<uint32_t>(static_cast<float>(_totalPanelFrameLv * score.base) * 0.09f);
  score.rare = static_cast<uint32_t>(static_cast<float>(_totalRare * score.base) * 0.09f);
  score.total = score.base + score.panel + score.rare;
  return score;
}

namespace {

SleepManager* FindSleepManager(engine::World* _world) {
  engine::GameObject* root = _world ? _world->Find("MainGame") : nullptr;
  return root ? root->GetComponent<SleepManager>() : nullptr;
}

// A missing world, button object or component counts as the toggle being off.
bool IsNutsOn(engine::World* _world) {
  engine::GameObject* nutsObj = _world ? _world->Find("NutsButton") : nullptr;
  const ButtonNuts* nuts = nutsObj ? nutsObj->GetComponent<ButtonNuts>() : nullptr;
  return nuts && nuts->IsUseNuts();
}

// The journal's entry of the sleep manager's rest, by the anima shown at home as it was before
// any reward; nothing when the rest was written already (or there is no rest).
std::optional<UserRestJournalEntry> TakeRestEntry(SleepManager* _sleep, RestOutcome _outcome, bool _isNutsOn) {
  if (!_sleep || !_sleep->TakeRestToRecord()) return std::nullopt;
  UserRestJournalEntry e;
  e.beginTick = _sleep->GetBeginSleepTime();
  e.settingTime = _sleep->GetUnixSettingTime();
  // A success is entered with the full chosen time; for other outcomes the manager's counted time
  // tells how long the rest lasted.
  e.countTime = _outcome == RestOutcome::SUCCESS ? e.settingTime : _sleep->GetUnixCountedTime();
  e.outcome = _outcome;
  // A nut is spent only by a rewarded sleep, so a rest that ended otherwise is entered without one
  // even if the toggle was on.
  e.useNuts = _isNutsOn && _outcome == RestOutcome::SUCCESS;
  const UserData* user = GameDataUtility::GetUserData();
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  // The box is searched only when both records exist. If the anima is not found, its ID and level
  // keep their defaults and the entry is still returned.
  if (const UserAnimaBoxDataInfo* info = user && box ? box->SearchData(user->GetSelectUserAnimaID()) : nullptr) {
    e.animaID = info->animaID;
    e.level = info->level;
  }
  return e;
}

}  // namespace

void RecordUnrewardedRest(SleepManager& _sleep, RestOutcome _outcome) {
  engine::World* world = engine::World::Current();
  const std::optional<UserRestJournalEntry> entry = TakeRestEntry(&_sleep, _outcome, IsNutsOn(world));
  UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  if (!entry || !journal) return;
  const uint32_t id = journal->AddEntry(*entry);
  if (SaveStore::SaveRecords({journal})) {
    engine::Log::Info("[SleepReward] rest {} written to the journal: {}, {} s of {} s", id, RestOutcomeName(_outcome),
                      entry->countTime, entry->settingTime);
  } else {
    engine::Log::Error("rest journal: rest {} could not be saved yet; it is kept and saved with the next save", id);
  }
}

void ApplySleepReward() {
  engine::World* world = engine::World::Current();
  SleepManager* sleep = FindSleepManager(world);
  // This must come before the box entry is raised and the nut is spent below: the journal entry
  // holds the level from before the reward and the toggle as it stood during the sleep.
  std::optional<UserRestJournalEntry> rest = TakeRestEntry(sleep, RestOutcome::SUCCESS, IsNutsOn(world));
  // Without a manager the time is 0, which makes the base, and with it both bonuses and the total,
  // 0.
  const uint32_t settingTime = sleep ? sleep->GetUnixSettingTime() : 0;
  const SleepScore score =
      CalcSleepScore(settingTime, GameDataUtility::CalcTotalPanelFrameLv(), GameDataUtility::CalcTotalRare());

  engine::GameObject* canvas = world ? world->Find("MainUICanvas") : nullptr;
  engine::GameObject* resultObj = canvas ? canvas->FindChild("ResultWin") : nullptr;
  ResultWin* resultWin = resultObj ? resultObj->GetComponent<ResultWin>() : nullptr;
  if (DebugUtility::Assert(resultWin != nullptr,
                           "[SleepReward] the home scene's \"ResultWin\" under \"MainUICanvas\" is missing")) {
    // The kind serves as the index into the window's score array, whose scores are signed.
    auto set = [&](ResultWinTextKind _kind, uint32_t _value) {
      resultWin->m_ResultWinInfos[static_cast<size_t>(_kind)].score = static_cast<int32_t>(_value);
    };
    set(ResultWinTextKind::BASE_SCORE, score.base);
    set(ResultWinTextKind::RARE_BONUS_SCORE, score.rare);
    set(ResultWinTextKind::PANEL_BONUS_SCORE, score.panel);
    set(ResultWinTextKind::TOTAL_SCORE, score.total);
  }
  GameDataUtility::AddUserCoinNum(score.total);
  engine::Log::Info("[SleepReward] stars paid: {} ({} for {} s chosen, {} rarity bonus, {} frame bonus)", score.total, score.base,
                    settingTime, score.rare, score.panel);

  UserData* user = GameDataUtility::GetUserData();
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  bool isBoxChanged = false;
  if (BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo()) {
    const auto [level, exp] = anima->SimulateAddPreExp(true, false, 0);
    // The gain is the pending experience and the nut bonus together, the two values the time
    // slider writes on the displayed anima.
    if (rest) rest->exp = anima->m_preExp + anima->m_preBonusExp;
    if (resultWin) resultWin->SetGrowth(anima->m_preExp + anima->m_preBonusExp, anima->m_level, level);
    // Without a box entry only the level and experience go unstored; the stars, the nut and the
    // journal entry are still handled below.
    UserAnimaBoxDataInfo* info = user && box ? box->SearchData(user->GetSelectUserAnimaID()) : nullptr;
    if (info) {
      info->level = level;
      info->exp = exp;
      isBoxChanged = true;
    } else {
      engine::Log::Error("sleep reward: the selected anima has no box entry; its level and experience were not stored");
    }
  }

  engine::GameObject* nutsObj = world ? world->Find("NutsButton") : nullptr;
  const ButtonNuts* nuts = nutsObj ? nutsObj->GetComponent<ButtonNuts>() : nullptr;
  if (nuts && nuts->IsUseNuts()) {
    // One nut is spent per rewarded sleep, and the unsigned count is held at 0 rather than
    // wrapping.
    const uint32_t have = GameDataUtility::GetUserNutsNum();
    GameDataUtility::SetUserNutsNum(have > 0 ? have - 1 : 0);
  }
  UserRestJournalData* journal = GameDataUtility::GetUserRestJournalData();
  if (rest && journal) {
    // The last open field is filled here, so the entry goes into the journal only once its
    // experience and stars are set.
    rest->stars = score.total;
    (void)journal->AddEntry(*rest);
  }
  // The level, the stars, the nut and the rest's entry are one operation: on disk all of them
  // or none.
  if (SaveStore::SaveRecords({isBoxChanged ? box : nullptr, rest ? journal : nullptr, user})) {
    engine::Log::Info("sleep reward stored: {} stars", score.total);
  } else {
    engine::Log::Error("sleep reward: the reward could not be saved yet; it is kept and saved with the next save");
  }
}

}  // namespace game
