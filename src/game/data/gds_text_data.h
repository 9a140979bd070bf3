// The text table: every text the game shows, found by its text id.
//
// Texts are stored with backslash escapes, which the build replaces by the characters they
// stand for (`UnescapeText`). Look-ups go by the CRC-32 of the id; an index keeps them cheap
// and gives the same row as a walk from the top would: the lowest row number with that checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/data/gds_builder.h"

namespace game {

struct GDSTextDataInfo {
  uint32_t id = 0;
  std::string strId;
  std::string text;
  uint32_t strIdCrc = 0;  // computed by the build
};

struct GDSTextDataInfoTable {
  std::string name;
  std::vector<GDSTextDataInfo> ltDataInfo;
};

// Replaces the escape sequences of a stored text. Returns nothing, with `_error` saying which
// sequence at which character, for an invalid one.
[[nodiscard]] std::optional<std::string> UnescapeText(std::string_view _text, std::string* _error = nullptr);

class GDSTextData : public IGDSBuilder {
 public:
  using IGDSBuilder::IGDSBuilder;

  [[nodiscard]] static const char* GetLocalPath() noexcept { return "/game_data/text_data.xml"; }
  [[nodiscard]] std::string GetFullPath() const { return GetDataFolder() + GetLocalPath(); }
  // Loads, parses, sorts by `id`, unescapes every text and computes the id checksums. Fails on
  // a row without a text and on an invalid escape.
  bool Build();
  [[nodiscard]] const GDSTextDataInfo* SearchData(uint32_t _id) const;
  [[nodiscard]] const GDSTextDataInfo* SearchDataByStrIdCrc(uint32_t _strIdCrc) const;
  [[nodiscard]] const std::vector<GDSTextDataInfo>& GetDataList() const noexcept { return m_DataTable.ltDataInfo; }
  [[nodiscard]] bool IsBuild() const noexcept { return m_isBuild; }
  [[nodiscard]] bool HasData() const noexcept { return !m_DataTable.ltDataInfo.empty(); }

 private:
  [[nodiscard]] std::string FileLabel() const override { return &GetLocalPath()[1]; }
  GDSTextDataInfoTable m_DataTable;
  std::unordered_map<uint32_t, size_t> m_crcIndex;  // checksum -> first row with it
  bool m_isBuild = false;
};

}  // namespace game
