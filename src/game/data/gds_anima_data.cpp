#include "game/data/gds_anima_data.h"

#include <algorithm>

namespace game {

bool GDSAnimaData::Build() {
  static const std::vector<GDSField<GDSAnimaDataInfo>> fields = {
      {"animaID", &GDSAnimaDataInfo::animaID},
      {"name", &GDSAnimaDataInfo::name},
      {"type", &GDSAnimaDataInfo::type},
      {"rare", &GDSAnimaDataInfo::rare},
      {"exp_type", &GDSAnimaDataInfo::expType},
      {"max_level", &GDSAnimaDataInfo::maxLevel},
      {"evolution_level", &GDSAnimaDataInfo::evolution_level},
      {"evolution_anima_id", &GDSAnimaDataInfo::evolution_anima_id},
      {"is_idle_enable", &GDSAnimaDataInfo::isIdleEnable},
  };
  return BuildTable(GetFullPath(), fields, m_DataTable, &GDSAnimaDataInfoTable::ltAnimaDataInfo, &GDSAnimaDataInfo::animaID);
}

const GDSAnimaDataInfo* GDSAnimaData::SearchData(uint32_t _animaID) const {
  // The rows are sorted by id, so the first row with the id is where a binary search lands.
  const auto& rows = m_DataTable.ltAnimaDataInfo;
  const auto it = std::lower_bound(rows.begin(), rows.end(), _animaID,
                                   [](const GDSAnimaDataInfo& _row, uint32_t _id) { return _row.animaID < _id; });
  return it != rows.end() && it->animaID == _animaID ? &*it : nullptr;
}

bool GDSAnimaExpTableData::Build() {
  static const std::vector<GDSField<GDSAnimaExpTableDataInfo>> fields = {
      {"type", &GDSAnimaExpTableDataInfo::type},
      {"level", &GDSAnimaExpTableDataInfo::level},
      {"exp", &GDSAnimaExpTableDataInfo::exp},
  };
  return BuildTable(GetFullPath(), fields, m_DataTable, &GDSAnimaExpTableDataInfoTable::ltDataInfo,
                    &GDSAnimaExpTableDataInfo::level);
}

const GDSAnimaExpTableDataInfo* GDSAnimaExpTableData::SearchData(uint32_t _type, uint32_t _level) const {
  const auto& rows = m_DataTable.ltDataInfo;
  auto it = std::lower_bound(rows.begin(), rows.end(), _level,
                             [](const GDSAnimaExpTableDataInfo& _row, uint32_t _lv) { return _row.level < _lv; });
  for (; it != rows.end() && it->level == _level; ++it) {
    if (it->type == _type) return &*it;
  }
  return nullptr;
}

std::vector<const GDSAnimaExpTableDataInfo*> GDSAnimaExpTableData::GetDataList(uint32_t _type) const {
  std::vector<const GDSAnimaExpTableDataInfo*> out;
  for (const auto& row : m_DataTable.ltDataInfo) {
    if (row.type == _type) out.push_back(&row);
  }
  return out;
}

}  // namespace game
