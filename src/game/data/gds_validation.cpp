/*
 * Walks the species and shop tables looking for ids and levels that other rows rely on. Both
 * checks read the tables without changing them and stop at the first row that fails, so one run
 * reports one fault. The text goes to the caller's string, which stays untouched on success and
 * may be null when the bool is enough.
 */
#include "game/data/gds_validation.h"

namespace game {
namespace {

std::string SpeciesName(const GDSAnimaDataInfo& _row) {
  return "species " + std::to_string(_row.animaID) + (_row.name.empty() ? "" : " (" + _row.name + ")");
}

}  // namespace

bool ValidateAnimaTables(const GDSAnimaData& _anima, const GDSAnimaExpTableData& _exp, std::string* _error) {
  const std::string speciesFile = &GDSAnimaData::GetLocalPath()[1];
  const std::string expFile = &GDSAnimaExpTableData::GetLocalPath()[1];
  // Gives back false so that a failing check can store its text and leave in one return statement.
  auto fail = [&](std::string _what) {
    if (_error) *_error = std::move(_what);
    return false;
  };
  for (const GDSAnimaDataInfo& row : _anima.GetDataList()) {
    if (row.evolution_level != 0) {
      if (row.evolution_anima_id == 0) {
        return fail(speciesFile + ": " + SpeciesName(row) + " evolves at level " + std::to_string(row.evolution_level) +
                    " but has no evolution_anima_id");
      }
      if (!_anima.SearchData(row.evolution_anima_id)) {
        return fail(speciesFile + ": " + SpeciesName(row) + " evolves into species " + std::to_string(row.evolution_anima_id) +
                    ", which the table does not have");
      }
    }
    // A long curve is walked in one pass rather than searched level by level.
    const auto curve = _exp.GetDataList(row.expType);
    // The lowest level not yet found. With max_level 3, rows 1, 2, 3 move it to 4 and the walk
    // stops; rows 1, 3 leave it at 2, the level reported below. This needs rows in ascending level
    // order, while a repeated level does no harm.
    uint32_t next = 1;
    for (const GDSAnimaExpTableDataInfo* e : curve) {
      if (e->level == next) ++next;
      if (next > row.maxLevel) break;
    }
    if (row.maxLevel != 0 && next <= row.maxLevel) {
      return fail(expFile + ": exp_type " + std::to_string(row.expType) + " has no row for level " + std::to_string(next) +
                  ", which " + SpeciesName(row) + " of " + speciesFile + " reaches (max_level " + std::to_string(row.maxLevel) +
                  ")");
    }
  }
  return true;
}

bool ValidateShopTable(const GDSShopData& _shop, const GDSAnimaData& _anima, std::string* _error) {
  for (const GDSShopDataInfo& row : _shop.GetDataList()) {
    // Items of other types pass unchecked, because itemTypeId is looked up as a species id for
    // ANIMA alone.
    if (row.GetItemType() != ShopItemType::ANIMA || _anima.SearchData(row.itemTypeId)) continue;
    if (_error) {
      *_error = std::string(&GDSShopData::GetLocalPath()[1]) + ": item " + std::to_string(row.id) + " sells species " +
                std::to_string(row.itemTypeId) + ", which the species table does not hold (fix shop_data.xml)";
    }
    return false;
  }
  return true;
}

}  // namespace game
