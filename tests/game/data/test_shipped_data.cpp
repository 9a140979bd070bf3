// The game data we ship, held to the rules the game relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/data/crc32.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_shop_data.h"
#include "game/data/gds_text_data.h"

namespace {

// Loads the four shipped tables once and shares them among the tests of this suite. The tests only
// read them, so they may run in any order.
class ShippedData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    species = std::make_unique<game::GDSAnimaData>(NAPPET_BUILD_DATA_DIR);
    curves = std::make_unique<game::GDSAnimaExpTableData>(NAPPET_BUILD_DATA_DIR);
    shop = std::make_unique<game::GDSShopData>(NAPPET_BUILD_DATA_DIR);
    texts = std::make_unique<game::GDSTextData>(NAPPET_BUILD_DATA_DIR);
    // The error text is printed on failure, so a broken data file is named directly instead of
    // showing up as failed look-ups later.
    ASSERT_TRUE(species->Build()) << species->GetLastError();
    ASSERT_TRUE(curves->Build()) << curves->GetLastError();
    ASSERT_TRUE(shop->Build()) << shop->GetLastError();
    ASSERT_TRUE(texts->Build()) << texts->GetLastError();
  }
  static void TearDownTestSuite() {
    species.reset();
    curves.reset();
    shop.reset();
    texts.reset();
  }
  // The id is looked up by its checksum, so this proves that a row with the same checksum exists,
  // which is also how the look-up itself decides.
  static bool HasText(const std::string& _id) { return texts->SearchDataByStrIdCrc(game::Crc32::CalcUtf8(_id)) != nullptr; }
  // Species that some other species evolves into.
  static std::set<uint32_t> EvolvedForms() {
    std::set<uint32_t> out;
    for (const auto& row : species->GetDataList()) {
      // An evolution level of 0 means that the species does not evolve; its target id is then
      // ignored.
      if (row.evolution_level != 0) out.insert(row.evolution_anima_id);
    }
    return out;
  }

  // The tables are static because SetUpTestSuite runs without a fixture object. Row pointers
  // handed out by look-ups point into them and must not be kept past TearDownTestSuite.
  static inline std::unique_ptr<game::GDSAnimaData> species;
  static inline std::unique_ptr<game::GDSAnimaExpTableData> curves;
  static inline std::unique_ptr<game::GDSShopData> shop;
  static inline std::unique_ptr<game::GDSTextData> texts;
};

}  // namespace

TEST_F(ShippedData, SpeciesCoverEveryHabitatAndRarityInEvolutionLines) {
  const auto& rows = species->GetDataList();
  EXPECT_GE(rows.size(), 24u);
  std::set<uint32_t> types, rares, ids;
  size_t inLines = 0;
  const std::set<uint32_t> evolved = EvolvedForms();
  for (const auto& row : rows) {
    EXPECT_TRUE(ids.insert(row.animaID).second) << "species " << row.animaID << " is listed twice";
    EXPECT_FALSE(row.name.empty()) << row.animaID;
    types.insert(row.type);
    rares.insert(row.rare);
    EXPECT_GE(row.maxLevel, 1u) << row.animaID;
    // For a species evolving at 16, its own top level and that of the next form must both be at
    // least 17. Otherwise it would stop before evolving or arrive with no level left to gain.
    if (row.evolution_level != 0) {
      const auto* target = species->SearchData(row.evolution_anima_id);
      ASSERT_NE(target, nullptr) << row.animaID << " evolves into a species that does not exist";
      EXPECT_LT(row.evolution_level, row.maxLevel) << row.animaID << " cannot reach its evolution level";
      EXPECT_GT(target->maxLevel, row.evolution_level) << row.animaID << "'s next form has no room to grow";
      EXPECT_NE(target->animaID, row.animaID);
    }
    // The final form of a line has level 0 itself and is counted because another species evolves
    // into it.
    if (row.evolution_level != 0 || evolved.contains(row.animaID)) ++inLines;
  }
  // The sets must match exactly, so a new habitat or rarity number in the data fails here as
  // surely as a missing one.
  EXPECT_EQ(types, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(rares, (std::set<uint32_t>{1, 2, 3, 4, 5}));
  // Doubling the count avoids the rounding of a division: of 25 species 13 are enough, and 12 are
  // not.
  EXPECT_GT(inLines * 2, rows.size()) << "most species belong to an evolution line";
}

TEST_F(ShippedData, CurvesHaveARowForEveryLevelTheirSpeciesReachAndGrow) {
  std::map<uint32_t, uint32_t> topLevel;  // curve -> highest max level using it
  // A curve met for the first time starts at 0 in the map, so the maximum works without a special
  // case.
  for (const auto& row : species->GetDataList()) topLevel[row.expType] = std::max(topLevel[row.expType], row.maxLevel);
  for (const auto& [curve, top] : topLevel) {
    const auto rows = curves->GetDataList(curve);
    ASSERT_GE(rows.size(), top) << "curve " << curve;
    // Starting from 0 makes level 1 need more than 0 experience, and each later level must need
    // strictly more than the one before.
    uint32_t previous = 0;
    for (uint32_t level = 1; level <= top; ++level) {
      const auto* row = curves->SearchData(curve, level);
      ASSERT_NE(row, nullptr) << "curve " << curve << " has no row for level " << level;
      EXPECT_GT(row->exp, previous) << "curve " << curve << " level " << level;
      previous = row->exp;
    }
  }
}

TEST_F(ShippedData, ANewPlayersAnimaFirstEvolvesAfterAboutThreeHoursOfSleep) {
  const auto* first = species->SearchData(30);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->evolution_level, 0u);
  uint64_t exp = 0;
  // Adds up the rows from level 4 to the one just below the evolution level, each row being the
  // cost of leaving its level. With evolution at 6, rows 4 and 5 would count.
  for (uint32_t level = 4; level < first->evolution_level; ++level) {
    const auto* row = curves->SearchData(first->expType, level);
    ASSERT_NE(row, nullptr);
    exp += row->exp;
  }
  // At this rate three hours are 100 * 60 * 3 = 18000 experience. The limits below allow sums
  // strictly between 15000 and 21000.
  const double hours = static_cast<double>(exp) / 100.0 / 60.0;  // 100 experience per minute
  EXPECT_GT(hours, 2.5);
  EXPECT_LT(hours, 3.5);
}

TEST_F(ShippedData, TheShopSellsFirstStageEggsAtPricesThatFitTheIncome) {
  const std::set<uint32_t> evolved = EvolvedForms();
  const auto eggs = shop->SearchDataByGroup(game::ShopGroup::ANIMA, 1);
  const auto stars = shop->SearchDataByGroup(game::ShopGroup::STAR, 1);
  // Without these two checks an empty group would skip its loop and pass with nothing tested.
  ASSERT_FALSE(eggs.empty());
  ASSERT_FALSE(stars.empty());
  bool anySecret = false;
  // Starts at the largest value so that the first egg's price replaces it.
  uint32_t cheapest = UINT32_MAX;
  for (const auto* item : eggs) {
    EXPECT_EQ(item->GetItemType(), game::ShopItemType::ANIMA) << item->id;
    EXPECT_NE(species->SearchData(item->itemTypeId), nullptr) << item->id;
    EXPECT_FALSE(evolved.contains(item->itemTypeId)) << item->id << " sells an evolved form";
    anySecret |= item->isSecret;
    cheapest = std::min(cheapest, item->price);
  }
  for (const auto* item : stars) {
    EXPECT_EQ(item->GetItemType(), game::ShopItemType::STAR) << item->id;
    EXPECT_FALSE(item->modelName.empty()) << item->id;
    EXPECT_NE(species->SearchData(item->itemTypeId), nullptr) << item->id;
  }
  // Payment and price are checked over the whole shop, including items outside the two groups read
  // above.
  for (const auto& item : shop->GetDataList()) {
    EXPECT_EQ(item.GetPayType(), game::ShopPayType::STAR) << item.id;
    EXPECT_GT(item.price, 0u) << item.id;
  }
  EXPECT_TRUE(anySecret);
  EXPECT_LE(cheapest, 500u) << "a new player can buy an egg with the first stars";
}

TEST_F(ShippedData, EveryTextTheGameAsksForHasARow) {
  // Ids the screens use.
  std::ifstream list(std::string(NAPPET_SOURCE_DIR) + "/tests/game/data/text_ids_in_use.txt");
  ASSERT_TRUE(list.good());
  std::string line;
  size_t listed = 0;
  while (std::getline(list, line)) {
    // Blank lines and lines starting with # are not ids. The counter below makes sure that
    // something was left to check.
    if (line.empty() || line[0] == '#') continue;
    ++listed;
    EXPECT_TRUE(HasText(line)) << line;
  }
  EXPECT_GT(listed, 0u);
  // Ids written in the code itself.
  const std::regex literal(R"re(SearchText\("([A-Za-z0-9_]+)"\))re");
  // The pattern finds only calls with a plain literal of letters, digits and underscores. Ids put
  // together at run time are not seen by this scan, so they need the list file or checks like
  // those on the shop's data below.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(NAPPET_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // The iterator refers to text and literal without copying them, so both have to stay alive
    // during the loop. Group 1 is the id without its quotes.
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
      EXPECT_TRUE(HasText((*it)[1].str())) << (*it)[1].str() << " in " << entry.path().filename();
    }
  }
  // Ids formed from the shop's data.
  for (const auto& item : shop->GetDataList()) {
    // Item 10 needs a text named shop_item_info_10, and an item in group 1, sub-group 2 needs a
    // title and a detail text ending in 1_2. A new shop row thus requires new text rows.
    EXPECT_TRUE(HasText("shop_item_info_" + std::to_string(item.id))) << item.id;
    const std::string group = std::to_string(item.group) + "_" + std::to_string(item.subGroup);
    EXPECT_TRUE(HasText("shop_sub_group_title_" + group)) << group;
    EXPECT_TRUE(HasText("shop_sub_group_detail_" + group)) << group;
  }
  // The sleep chat reads numbered lines until the first gap.
  int chat = 0;
  while (HasText("sleep_msg_" + std::to_string(chat + 1))) ++chat;
  EXPECT_GE(chat, 20);
}

TEST_F(ShippedData, IndexedLookUpsGiveTheRowALinearSearchFinds) {
  for (const auto& row : texts->GetDataList()) {
    // The expected row is the first one in table order with that checksum. String ids may repeat,
    // so comparing with row itself would fail for the later duplicates.
    const game::GDSTextDataInfo* first = nullptr;
    for (const auto& candidate : texts->GetDataList()) {
      if (candidate.strIdCrc == row.strIdCrc) {
        first = &candidate;
        break;
      }
    }
    EXPECT_EQ(texts->SearchDataByStrIdCrc(row.strIdCrc), first) << row.strId;
    // Addresses are compared, not contents, so the look-up has to return the table's own row.
    // Since each row must find itself, this also fails if two rows share an id.
    EXPECT_EQ(texts->SearchData(row.id), &row) << row.id;
  }
  for (const auto& row : species->GetDataList()) EXPECT_EQ(species->SearchData(row.animaID), &row) << row.animaID;
  for (const auto& row : shop->GetDataList()) EXPECT_EQ(shop->SearchData(row.id), &row) << row.id;
  for (const auto& row : curves->GetAllRows()) {
    const game::GDSAnimaExpTableDataInfo* first = nullptr;
    for (const auto& candidate : curves->GetAllRows()) {
      if (candidate.type == row.type && candidate.level == row.level) {
        first = &candidate;
        break;
      }
    }
    // As with the texts, the first row of a curve and level is expected, so the check holds even
    // if such a pair occurs twice.
    EXPECT_EQ(curves->SearchData(row.type, row.level), first);
  }
}
