// The egg shop's catalogue. Unlike the other tables it is built by the shop each time the shop
// opens and lives as long as the shop's item list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/gds_builder.h"

namespace game {

enum class ShopGroup : int32_t { NONE = 0, ANIMA = 1, STAR = 2 };
enum class ShopItemType : int32_t { NONE = 0, ANIMA = 1, STAR = 2 };
enum class ShopPayType : int32_t { NONE = 0, STAR = 1 };

struct GDSShopDataInfo {
  uint32_t id = 0;
  std::string name;
  uint32_t group = 0;
  uint32_t subGroup = 0;
  uint32_t itemType = 0;
  uint32_t itemTypeId = 0;
  uint32_t payType = 0;
  uint32_t price = 0;
  uint32_t stockNum = 0;
  std::string modelName;
  bool isSecret = false;

  [[nodiscard]] ShopGroup GetGroup() const noexcept { return static_cast<ShopGroup>(group); }
  [[nodiscard]] ShopItemType GetItemType() const noexcept { return static_cast<ShopItemType>(itemType); }
  [[nodiscard]] ShopPayType GetPayType() const noexcept { return static_cast<ShopPayType>(payType); }
};

struct GDSShopDataInfoTable {
  std::string name;
  std::vector<GDSShopDataInfo> ltDataInfo;
};

class GDSShopData : public IGDSBuilder {
 public:
  using IGDSBuilder::IGDSBuilder;

  [[nodiscard]] static const char* GetLocalPath() noexcept { return "/game_data/shop/shop_data.xml"; }
  [[nodiscard]] std::string GetFullPath() const { return GetDataFolder() + GetLocalPath(); }
  // Loads, parses and sorts by `id`.
  bool Build();
  [[nodiscard]] const GDSShopDataInfo* SearchData(uint32_t _id) const;
  // The items of one tab and sub-group, in ascending id order.
  [[nodiscard]] std::vector<const GDSShopDataInfo*> SearchDataByGroup(ShopGroup _group, uint32_t _subGroup) const;
  [[nodiscard]] const std::vector<GDSShopDataInfo>& GetDataList() const noexcept { return m_DataTable.ltDataInfo; }

 private:
  [[nodiscard]] std::string FileLabel() const override { return &GetLocalPath()[1]; }
  GDSShopDataInfoTable m_DataTable;
};

}  // namespace game
