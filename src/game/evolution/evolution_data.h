// The player's data behind an evolution: which owned anima evolves into which species, and the
// change itself once the player has said yes.
//
// The check runs before anything is shown, so that a scene opened for an anima that cannot
// evolve (no such anima, a species without an evolution level, a target the species table does
// not hold) shows nothing and changes nothing instead of playing a show over unchanged data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

struct EvolutionPlan {
  int32_t userAnimaID = -1;
  uint32_t srcAnimaID = 0;  // the species now
  uint32_t dstAnimaID = 0;  // the species it becomes
};

struct EvolutionResult {
  bool isApplied = false;        // the owned anima now has the new species
  bool isFirstTutorial = false;  // the first evolution: first nuts given, tutorial moved on
};

class EvolutionData {
 public:
  // The evolution of the owned anima `_userAnimaID`, or none with `_error` saying why: no such
  // anima, a species missing from the table, one that never evolves, a level below the species'
  // evolution level, or an evolution target missing from the table (or the species itself).
  [[nodiscard]] static std::optional<EvolutionPlan> Plan(int32_t _userAnimaID, std::string& _error);

  // The change on a yes: the owned anima takes the new species in place (level, experience,
  // favourite mark and id stay), the box is saved, the new species is counted in the species
  // record, which is saved. On the player's first evolution (tutorial state at most
  // MAIN_HELP_WIN_END) the nuts count becomes FIRST_GIVE_NUTS_NUM, the tutorial state
  // NUTS_ENABLE_END, and the player record is saved.
  //
  // Nothing changes when the owned anima is gone or no longer of the planned species (the change
  // was already made): a second call cannot evolve it twice or hand out the nuts again.
  static EvolutionResult Apply(const EvolutionPlan& _plan);
};

}  // namespace game
