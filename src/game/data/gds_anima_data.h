// The species table and the level experience table.
//
// Rows are kept in key order (a stable sort, so rows with equal keys keep their file order) and
// never change after the build; users hold pointers to them for the rest of the run. Look-ups
// return the first matching row in table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/gds_builder.h"

namespace game {

struct GDSAnimaDataInfo {
  uint32_t animaID = 0;
  std::string name;
  uint32_t type = 0;
  uint32_t rare = 0;
  uint32_t expType = 0;
  uint32_t maxLevel = 0;
  uint32_t evolution_level = 0;
  uint32_t evolution_anima_id = 0;
  bool isIdleEnable = false;
};

struct GDSAnimaDataInfoTable {
  std::string name;
  std::vector<GDSAnimaDataInfo> ltAnimaDataInfo;
};

class GDSAnimaData : public IGDSBuilder {
 public:
  using IGDSBuilder::IGDSBuilder;

  // Rarity runs from 1 to this; 0 is no rarity.
  static constexpr uint32_t MAX_RARE = 5;

  [[nodiscard]] static const char* GetLocalPath() noexcept { return "/game_data/anima/anima_data.xml"; }
  [[nodiscard]] std::string GetFullPath() const { return GetDataFolder() + GetLocalPath(); }
  // Loads, parses and sorts by `animaID`. False, with `GetLastError()`, when the file is missing
  // or not a valid table, a row has no `animaID`, two rows share one, a rarity is above
  // `MAX_RARE` or an evolution level is above the species' highest level; the table is then empty.
  bool Build();
  [[nodiscard]] const GDSAnimaDataInfo* SearchData(uint32_t _animaID) const;
  [[nodiscard]] const std::vector<GDSAnimaDataInfo>& GetDataList() const noexcept { return m_DataTable.ltAnimaDataInfo; }
  [[nodiscard]] const GDSAnimaDataInfoTable& GetTable() const noexcept { return m_DataTable; }

 private:
  [[nodiscard]] std::string FileLabel() const override { return &GetLocalPath()[1]; }
  GDSAnimaDataInfoTable m_DataTable;
};

struct GDSAnimaExpTableDataInfo {
  uint32_t type = 0;
  uint32_t level = 0;
  uint32_t exp = 0;
};

struct GDSAnimaExpTableDataInfoTable {
  std::string name;
  std::vector<GDSAnimaExpTableDataInfo> ltDataInfo;
};

class GDSAnimaExpTableData : public IGDSBuilder {
 public:
  using IGDSBuilder::IGDSBuilder;

  [[nodiscard]] static const char* GetLocalPath() noexcept { return "/game_data/anima/anima_exp_table.xml"; }
  [[nodiscard]] std::string GetFullPath() const { return GetDataFolder() + GetLocalPath(); }
  // Loads, parses and sorts by `level` (the curve is not a sort key). Every row needs its three
  // attributes, a level of at least 1 and a (`type`, `level`) pair of its own.
  bool Build();
  [[nodiscard]] const GDSAnimaExpTableDataInfo* SearchData(uint32_t _type, uint32_t _level) const;
  // The rows of one curve in table order, which is ascending level.
  [[nodiscard]] std::vector<const GDSAnimaExpTableDataInfo*> GetDataList(uint32_t _type) const;
  [[nodiscard]] const std::vector<GDSAnimaExpTableDataInfo>& GetAllRows() const noexcept { return m_DataTable.ltDataInfo; }

 private:
  [[nodiscard]] std::string FileLabel() const override { return &GetLocalPath()[1]; }
  GDSAnimaExpTableDataInfoTable m_DataTable;
};

}  // namespace game
