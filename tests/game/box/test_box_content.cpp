/*
 * Checks how the box grid's cells are sorted, and two small calculations of BoxManager, without
 * starting an engine. Cells builds records, species rows and cells that point into them; a test
 * hands its public list to BoxContentSorter, which reorders the pointers in place, and then reads
 * the result as user anima ids. Names are compared in the default ICU locale, so tests whose
 * result depends on names first set it with LocaleScope.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <memory>
#include <string>
#include <vector>

#include "game/box/box_content.h"
#include "game/box/box_manager.h"
#include "game/data/gds_anima_data.h"
#include "game/save/user_anima_box_data.h"

using game::BoxContent;
using game::BoxContentSorter;
using SortType = game::BoxContentSorter::SortType;

namespace {

// Cells over records and species rows of the test's own, without a world: the sorter reads
// nothing else.
class Cells {
 public:
  struct Row {
    uint32_t userAnimaID;
    uint32_t animaID;
    uint32_t level;
    uint32_t favorite;
  };
  // The pointers into m_species and m_records are taken once both vectors are complete, because a
  // vector that grows may move its elements.
  Cells(std::vector<game::GDSAnimaDataInfo> _species, const std::vector<Row>& _rows) : m_species(std::move(_species)) {
    m_records.reserve(_rows.size());
    for (const Row& r : _rows) {
      m_records.push_back(
          {.userAnimaID = r.userAnimaID, .animaID = r.animaID, .level = r.level, .exp = 0, .favorite = r.favorite});
    }
    for (auto& record : m_records) {
      auto cell = std::make_unique<BoxContent>();
      cell->BoxData = &record;
      cell->m_userAnimaID = record.userAnimaID;
      // A record whose species is not listed finds no match, and its cell keeps the AnimaData it
      // was created with. The test for a missing species row relies on this.
      for (const auto& s : m_species) {
        if (s.animaID == record.animaID) cell->AnimaData = &s;
      }
      // The list holds bare pointers for the sorter to shuffle, while m_cells keeps ownership in
      // the order of creation.
      list.push_back(cell.get());
      m_cells.push_back(std::move(cell));
    }
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const BoxContent* c : list) ids.push_back(c->userAnimaID());
    return ids;
  }
  std::vector<BoxContent*> list;

 private:
  std::vector<game::GDSAnimaDataInfo> m_species;
  std::vector<game::UserAnimaBoxDataInfo> m_records;
  // Holding unique_ptr makes the class movable but not copyable. That suits the pointers between
  // its members: a move hands over the vectors' storage and they stay valid, while a copy's would
  // lead into the original.
  std::vector<std::unique_ptr<BoxContent>> m_cells;
};

game::GDSAnimaDataInfo Species(uint32_t _id, const char* _name, uint32_t _rare) {
  game::GDSAnimaDataInfo s;
  s.animaID = _id;
  s.name = _name;
  s.rare = _rare;
  return s;
}

// Every key tells the orders apart: names run against ids, rarity against names, levels and
// favourites against both; two cells share species and level to show the tie-breaks.
Cells MixedBox() {
  // The cells start in the order 4, 1, 3, 0, 2, which is none of the sorted orders, so a sort that
  // does nothing cannot pass.
  return Cells({Species(10, "Zephyr", 1), Species(20, "Moss", 3), Species(30, "Amber", 2)},
               {{.userAnimaID = 4, .animaID = 20, .level = 7, .favorite = 0},
                {.userAnimaID = 1, .animaID = 30, .level = 15, .favorite = 1},
                {.userAnimaID = 3, .animaID = 10, .level = 40, .favorite = 0},
                {.userAnimaID = 0, .animaID = 20, .level = 7, .favorite = 1},
                {.userAnimaID = 2, .animaID = 10, .level = 2, .favorite = 0}});
}

// The locale the names are compared in, put back when the test ends.
class LocaleScope {
 public:
  // The default locale belongs to the whole process. It is saved before the body replaces it, so
  // the destructor can put it back for the tests that follow.
  explicit LocaleScope(const char* _name) : m_saved(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(_name), status);
  }
  ~LocaleScope() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(m_saved, status);
  }

 private:
  icu::Locale m_saved;
};

}  // namespace

TEST(BoxContentSorter, EachOrderIsItsChainOfStablePasses) {
  LocaleScope locale("en_US");
  struct Case {
    SortType type;
    std::vector<uint32_t> expected;
  };
  // The tie-breaks can be read off the results. By level, cells 0 and 4 are both at 7 and come out
  // as 0, 4 although 4 was listed first; by rarity, 2 and 3 share species 10 and follow their user
  // anima ids.
  const Case cases[] = {
      {SortType::kUserAnimaId, {0, 1, 2, 3, 4}},
      {SortType::kAnimaId, {2, 3, 0, 4, 1}},   // species 10, 20, 30; ties by user anima id
      {SortType::kName, {1, 0, 4, 2, 3}},      // Amber, Moss, Zephyr
      {SortType::kFavorite, {0, 1, 2, 3, 4}},  // favourites 0 and 1 first, each part by species
      {SortType::kLevel, {3, 1, 0, 4, 2}},     // 40, 15, 7, 7, 2
      {SortType::kRare, {0, 4, 1, 2, 3}},      // rarity 3, 2, 1
  };
  for (const Case& c : cases) {
    // Fresh cells for each order, so no result leans on what the sort before it left behind.
    Cells cells = MixedBox();
    BoxContentSorter::SortByType(cells.list, c.type);
    EXPECT_EQ(cells.Ids(), c.expected) << BoxContentSorter::SortTypeName(c.type);
    // A second sort by the same order changes nothing.
    BoxContentSorter::SortByType(cells.list, c.type);
    EXPECT_EQ(cells.Ids(), c.expected) << BoxContentSorter::SortTypeName(c.type) << " twice";
  }
}

TEST(BoxContentSorter, AValueOutsideTheSixLeavesTheListAsItIs) {
  Cells cells = MixedBox();
  const std::vector<uint32_t> before = cells.Ids();
  // 6 and -1 lie just outside the valid values at either end.
  BoxContentSorter::SortByType(cells.list, static_cast<SortType>(6));
  BoxContentSorter::SortByType(cells.list, static_cast<SortType>(-1));
  EXPECT_EQ(cells.Ids(), before);
  EXPECT_STREQ(BoxContentSorter::SortTypeName(static_cast<SortType>(6)), "");
}

TEST(BoxContentSorter, WithoutFavouritesTheFavouriteOrderIsTheSpeciesOrder) {
  // Both lists start from the same order, 2, 1, 0, so the two sorts can be compared directly.
  const auto make = [] {
    return Cells({Species(10, "A", 1), Species(20, "B", 1)}, {{.userAnimaID = 2, .animaID = 20, .level = 1, .favorite = 0},
                                                              {.userAnimaID = 1, .animaID = 10, .level = 1, .favorite = 0},
                                                              {.userAnimaID = 0, .animaID = 20, .level = 1, .favorite = 0}});
  };
  Cells plain = make();
  Cells byAnima = make();
  BoxContentSorter::SortByFavorite(plain.list);
  BoxContentSorter::SortByAnimaId(byAnima.list);
  // Cell 1 is the only one of species 10 and leads; 0 and 2 share species 20 and follow by user
  // anima id.
  EXPECT_EQ(plain.Ids(), (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(plain.Ids(), byAnima.Ids());
}

TEST(BoxContentSorter, TheSameSpeciesAtTheSameLevelKeepsTheOrderOfUserAnimaIds) {
  // Listed as 9, 3, 6, so keeping the incoming order of equal cells would not give the expected 3,
  // 6, 9.
  Cells cells({Species(10, "A", 1)}, {{.userAnimaID = 9, .animaID = 10, .level = 5, .favorite = 0},
                                      {.userAnimaID = 3, .animaID = 10, .level = 5, .favorite = 0},
                                      {.userAnimaID = 6, .animaID = 10, .level = 5, .favorite = 0}});
  BoxContentSorter::SortByLevel(cells.list);
  EXPECT_EQ(cells.Ids(), (std::vector<uint32_t>{3, 6, 9}));
}

// Names that differ only in case, or in case and letter, follow the culture's order: lower
// case before upper case of the same letters, and never "all capitals first" as bytes would.
TEST(BoxContentSorter, NamesFollowTheCulturesOrderNotTheirCodePoints) {
  LocaleScope locale("en_US");
  Cells cells({Species(10, "Banana", 1), Species(20, "apple", 1), Species(30, "banana", 1), Species(40, "Éclair", 1),
               Species(50, "eel", 1)},
              {{.userAnimaID = 0, .animaID = 10, .level = 1, .favorite = 0},
               {.userAnimaID = 1, .animaID = 20, .level = 1, .favorite = 0},
               {.userAnimaID = 2, .animaID = 30, .level = 1, .favorite = 0},
               {.userAnimaID = 3, .animaID = 40, .level = 1, .favorite = 0},
               {.userAnimaID = 4, .animaID = 50, .level = 1, .favorite = 0}});
  BoxContentSorter::SortByName(cells.list);
  // The accent does not push "Éclair" to the end: it sorts as an e, and c comes before the second
  // e of "eel". By code points it would come after all four plain names.
  EXPECT_EQ(cells.Ids(), (std::vector<uint32_t>{1, 2, 0, 3, 4}));  // apple banana Banana Éclair eel
  EXPECT_LT(BoxContentSorter::CompareName("banana", "Banana"), 0);
  EXPECT_LT(BoxContentSorter::CompareName("apple", "Banana"), 0);
  EXPECT_GT(std::string("apple").compare("Banana"), 0) << "bytes would put the capital first";
  EXPECT_EQ(BoxContentSorter::CompareName("Moss", "Moss"), 0);
}

// A cell whose species row is missing sorts as a nameless rarity-0 anima instead of failing.
TEST(BoxContentSorter, ACellWithoutASpeciesRowSortsAsNamelessAndRarityZero) {
  LocaleScope locale("en_US");
  // No row is given for species 99, so cell 1 has no name or rarity of its own to compare.
  Cells cells({Species(10, "Moss", 2)}, {{.userAnimaID = 0, .animaID = 10, .level = 1, .favorite = 0},
                                         {.userAnimaID = 1, .animaID = 99, .level = 1, .favorite = 0}});
  BoxContentSorter::SortByName(cells.list);
  EXPECT_EQ(cells.Ids(), (std::vector<uint32_t>{1, 0}));
  // Rarity sorts from high to low, so the cell that came first by name now goes last: 2 before 0.
  BoxContentSorter::SortByRare(cells.list);
  EXPECT_EQ(cells.Ids(), (std::vector<uint32_t>{0, 1}));
}

TEST(BoxManager, FrameGradeRisesEveryTenLevelsUpToFive) {
  struct Case {
    uint32_t level;
    uint32_t grade;
  };
  // The grade is the level divided by ten, rounded down and capped at 5: 49 gives 4, 50 gives 5,
  // and 99 gives 5 rather than 9. The cases sit on both sides of the steps.
  for (const Case c :
       {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{19, 1}, Case{20, 2}, Case{39, 3}, Case{49, 4}, Case{50, 5}, Case{99, 5}}) {
    EXPECT_EQ(game::BoxManager::CalcFrameGrade(c.level), c.grade) << c.level;
  }
  // The species id is padded to five digits and the user anima id is not padded at all, so 12 and
  // 7 give "an00012_7".
  EXPECT_EQ(game::BoxManager::ContentNamePart(12, 7), "an00012_7");
  EXPECT_EQ(game::BoxManager::ContentNamePart(130, 10000), "an00130_10000");
}
