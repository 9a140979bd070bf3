/*
 * Loads two tables, the species rows and the experience rows, and answers look-ups in them. Each
 * Build passes its columns, row rules and sort member to a shared builder, and the binary searches
 * rely on rows ascending by that member. Results point into the table's own rows, so they must not
 * be kept across a rebuild.
 */
#include "game/data/gds_anima_data.h"

#include <algorithm>

namespace game {

bool GDSAnimaData::Build() {
  static const std::vector<GDSField<GDSAnimaDataInfo>> fields = {
      {"animaID", &GDSAnimaDataInfo::animaID, /*_required=*/true},
      {"name", &GDSAnimaDataInfo::name},
      {"type", &GDSAnimaDataInfo::type},
      {"rare", &GDSAnimaDataInfo::rare},
      {"exp_type", &GDSAnimaDataInfo::expType},
      {"max_level", &GDSAnimaDataInfo::maxLevel},
      {"evolution_level", &GDSAnimaDataInfo::evolution_level},
      {"evolution_anima_id", &GDSAnimaDataInfo::evolution_anima_id},
      {"is_idle_enable", &GDSAnimaDataInfo::isIdleEnable},
  };
  static const GDSRowRules<GDSAnimaDataInfo> rules = {
      .uniqueKey = [](const GDSAnimaDataInfo& _row) { return "animaID " + std::to_string(_row.animaID); },
      .check = [](const GDSAnimaDataInfo& _row) -> std::string {
        if (_row.rare > MAX_RARE)
          return "rare=\"" + std::to_string(_row.rare) + "\" is out of range (0 to " + std::to_string(MAX_RARE) + ")";
        // Zero in either column turns this check off: evolution level 30 passes with max level 0
        // or 30, but not with 20.
        if (_row.evolution_level != 0 && _row.maxLevel != 0 && _row.evolution_level > _row.maxLevel) {
          return "evolution_level=\"" + std::to_string(_row.evolution_level) + "\" is above max_level=\"" +
                 std::to_string(_row.maxLevel) + "\", so the species could never evolve";
        }
        return {};
      },
  };
  return BuildTable(GetFullPath(), fields, m_DataTable, &GDSAnimaDataInfoTable::ltAnimaDataInfo, &GDSAnimaDataInfo::animaID,
                    rules);
}

const GDSAnimaDataInfo* GDSAnimaData::SearchData(uint32_t _animaID) const {
  // The rows are sorted by id, so the first row with the id is where a binary search lands.
  const auto& rows = m_DataTable.ltAnimaDataInfo;
  const auto it = std::lower_bound(rows.begin(), rows.end(), _animaID,
                                   [](const GDSAnimaDataInfo& _row, uint32_t _id) { return _row.animaID < _id; });
  // The search lands on the first id not below the one asked for, so equality must be tested: with
  // ids 1, 3, 5, asking for 4 lands on 5 and gives null.
  return it != rows.end() && it->animaID == _animaID ? &*it : nullptr;
}

bool GDSAnimaExpTableData::Build() {
  static const std::vector<GDSField<GDSAnimaExpTableDataInfo>> fields = {
      {"type", &GDSAnimaExpTableDataInfo::type, /*_required=*/true},
      {"level", &GDSAnimaExpTableDataInfo::level, /*_required=*/true},
      {"exp", &GDSAnimaExpTableDataInfo::exp, /*_required=*/true},
  };
  static const GDSRowRules<GDSAnimaExpTableDataInfo> rules = {
      .uniqueKey =
          [](const GDSAnimaExpTableDataInfo& _row) {
            // Types share level numbers, so only the pair identifies a row.
            return "type " + std::to_string(_row.type) + " level " + std::to_string(_row.level);
          },
      .check = [](const GDSAnimaExpTableDataInfo& _row) -> std::string {
        return _row.level == 0 ? "level=\"0\" is out of range (levels start at 1)" : std::string();
      },
  };
  // Sorted by level alone, which SearchData depends on; sorting by type first would break its
  // binary search.
  return BuildTable(GetFullPath(), fields, m_DataTable, &GDSAnimaExpTableDataInfoTable::ltDataInfo,
                    &GDSAnimaExpTableDataInfo::level, rules);
}

const GDSAnimaExpTableDataInfo* GDSAnimaExpTableData::SearchData(uint32_t _type, uint32_t _level) const {
  const auto& rows = m_DataTable.ltDataInfo;
  // Finds the first row of the level, then walks that level's run for the type. With type/level
  // rows 1/1, 2/1, 1/2, 2/2, asking for type 2 level 2 lands on the third row and returns the
  // fourth.
  auto it = std::lower_bound(rows.begin(), rows.end(), _level,
                             [](const GDSAnimaExpTableDataInfo& _row, uint32_t _lv) { return _row.level < _lv; });
  for (; it != rows.end() && it->level == _level; ++it) {
    if (it->type == _type) return &*it;
  }
  return nullptr;
}

// Rows of one type are scattered among the levels, so the whole table is scanned. The result
// ascends by level as the table does, and is empty for an unknown type.
std::vector<const GDSAnimaExpTableDataInfo*> GDSAnimaExpTableData::GetDataList(uint32_t _type) const {
  std::vector<const GDSAnimaExpTableDataInfo*> out;
  for (const auto& row : m_DataTable.ltDataInfo) {
    if (row.type == _type) out.push_back(&row);
  }
  return out;
}

}  // namespace game
