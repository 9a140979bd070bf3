/*
 * Loads the shop catalogue and finds its rows by id or by group and sub-group. Build has to run
 * first: it leaves the rows sorted by id, which the binary search in SearchData relies on. The
 * pointers handed out lead into that table, so another Build makes them invalid.
 */
#include "game/data/gds_shop_data.h"

#include <algorithm>

namespace game {

bool GDSShopData::Build() {
  static const std::vector<GDSField<GDSShopDataInfo>> fields = {
      {"id", &GDSShopDataInfo::id},
      {"name", &GDSShopDataInfo::name},
      {"group", &GDSShopDataInfo::group},
      {"sub_group", &GDSShopDataInfo::subGroup},
      {"item_type", &GDSShopDataInfo::itemType},
      {"item_type_id", &GDSShopDataInfo::itemTypeId},
      {"pay_type", &GDSShopDataInfo::payType},
      {"price", &GDSShopDataInfo::price},
      {"stock_num", &GDSShopDataInfo::stockNum},
      {"model_name", &GDSShopDataInfo::modelName},
      {"is_secret", &GDSShopDataInfo::isSecret},
  };
  // No row rules are passed, so rows may share an id; they keep their file order.
  return BuildTable(GetFullPath(), fields, m_DataTable, &GDSShopDataInfoTable::ltDataInfo, &GDSShopDataInfo::id);
}

const GDSShopDataInfo* GDSShopData::SearchData(uint32_t _id) const {
  const auto& rows = m_DataTable.ltDataInfo;
  // Stops at the first row whose id is not below `_id`, hence the first of equal ones.
  const auto it =
      std::lower_bound(rows.begin(), rows.end(), _id, [](const GDSShopDataInfo& _row, uint32_t _key) { return _row.id < _key; });
  return it != rows.end() && it->id == _id ? &*it : nullptr;
}

std::vector<const GDSShopDataInfo*> GDSShopData::SearchDataByGroup(ShopGroup _group, uint32_t _subGroup) const {
  std::vector<const GDSShopDataInfo*> out;
  for (const auto& row : m_DataTable.ltDataInfo) {
    if (row.group == static_cast<uint32_t>(_group) && row.subGroup == _subGroup) out.push_back(&row);
  }
  return out;
}

}  // namespace game
