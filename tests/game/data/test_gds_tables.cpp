/*
 * Writes small XML tables into a temporary folder, has the GDS table classes load them, and checks
 * the rows, look-ups and error messages that come out. In the table tests a TableFolder receives
 * the file first, the table object is then made on that folder, and Build must run before look-ups
 * can find rows. The remaining tests call the value parsers, UnescapeText and FormatText directly,
 * without a file. Case lists drive the larger tests, and each failure message prints the case it
 * belongs to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "game/data/crc32.h"
#include "game/data/gds_anima_data.h"
#include "game/data/gds_shop_data.h"
#include "game/data/gds_text_data.h"
#include "game/data/text_format.h"
#include "support/test_world.h"

using game::IGDSBuilder;

namespace {

// A data folder holding one table file.
struct TableFolder {
  testing_support::TempDir dir;
  // The first character of the local path is skipped before the path reaches the folder, so the
  // path must hold at least one character. The error messages expected further down name the file
  // in the same shortened form, as in game_data/text_data.xml.
  void Put(const char* _localPath, const std::string& _xml) const { dir.Write(&_localPath[1], _xml); }
};

std::string Table(const std::string& _rows) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<table name=\"t\">\n" + _rows + "</table>\n";
}

}  // namespace

TEST(GDSValues, UnsignedIntTakesTheSchemaFormsOnly) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  // Whitespace around the number is dropped, but whitespace inside it is an error. 4294967295 is
  // the largest 32-bit value and one more gives nothing instead of wrapping to 0. A minus sign is
  // accepted for zero only, so "-0" is 0 while "-1" has no value.
  const std::vector<Case> cases = {
      {"0", 0u},
      {"42", 42u},
      {"+5", 5u},
      {" 7\n", 7u},
      {"007", 7u},
      {"-0", 0u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"12a", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
  };
  // The quotes in the message make blank inputs such as "" and " " tell apart when a case fails.
  for (const Case& c : cases) EXPECT_EQ(IGDSBuilder::ParseUnsignedInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(GDSValues, BooleanTakesTrueFalseOneAndZero) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  // Surrounding blanks are dropped, as for numbers, but case matters: "True" has no value. Numbers
  // other than 0 and 1 are not read as true either.
  const std::vector<Case> cases = {{"true", true},        {"false", false},    {"1", true},
                                   {"0", false},          {" true ", true},    {"True", std::nullopt},
                                   {"yes", std::nullopt}, {"2", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(IGDSBuilder::ParseBoolean(c.text), c.value) << '"' << c.text << '"';
}

TEST(GDSAnimaData, RowsAreSortedAndMissingAttributesTakeDefaults) {
  TableFolder f;
  // The rows are stored as 12, 3, 7, so the sorted list checked below cannot come from file order.
  // Row 3 also carries an attribute named unknown, which must not make the load fail.
  f.Put(game::GDSAnimaData::GetLocalPath(),
        Table("<info animaID=\"12\" name=\"C\" rare=\"3\" is_idle_enable=\"true\" max_level=\"40\"/>\n"
              "<note animaID=\"99\"/>\n"
              "<info animaID=\"3\" name=\"A\" unknown=\"x\" type=\"2\" exp_type=\"1\" evolution_level=\"16\" "
              "evolution_anima_id=\"7\"/>\n"
              "<info animaID=\"7\" name=\"B\" is_idle_enable=\"0\"/>\n"));
  game::GDSAnimaData table(f.dir.path());
  ASSERT_TRUE(table.Build()) << table.GetLastError();
  std::vector<uint32_t> ids;
  for (const auto& row : table.GetDataList()) ids.push_back(row.animaID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{3, 7, 12}));  // the <note> element is not a row
  EXPECT_EQ(table.GetTable().name, "t");

  const auto* a = table.SearchData(3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "A");
  EXPECT_EQ(a->type, 2u);
  EXPECT_EQ(a->rare, 0u);  // no rare attribute
  EXPECT_EQ(a->expType, 1u);
  EXPECT_EQ(a->evolution_level, 16u);
  EXPECT_EQ(a->evolution_anima_id, 7u);
  EXPECT_FALSE(a->isIdleEnable);  // no is_idle_enable attribute
  EXPECT_TRUE(table.SearchData(12)->isIdleEnable);
  EXPECT_EQ(table.SearchData(12)->maxLevel, 40u);
  // Id 5 falls in the gap between 3 and 7, and 13 lies past the last row. Both must give null and
  // not the nearest row, which is the usual slip in a search over sorted ids.
  EXPECT_EQ(table.SearchData(5), nullptr);
  EXPECT_EQ(table.SearchData(13), nullptr);
}

TEST(GDSAnimaData, ASpeciesIdGivenTwiceFailsTheLoadNamingBothRows) {
  TableFolder f;
  // Two rows of id 5 would make the species the game shows depend on which one a look-up met.
  f.Put(game::GDSAnimaData::GetLocalPath(),
        Table("<info animaID=\"5\" name=\"first\"/>\n<info animaID=\"1\" name=\"x\"/>\n<info animaID=\"5\" name=\"later\"/>"));
  game::GDSAnimaData table(f.dir.path());
  EXPECT_FALSE(table.Build());
  // Only part of the message is compared, up to the word "line", so the number of the earlier row
  // is not pinned here.
  EXPECT_NE(table.GetLastError().find("animaID 5 repeats the row of line"), std::string::npos) << table.GetLastError();
  // One bad pair discards the whole table: even species 1, whose row is fine, is not exposed after
  // the failure.
  EXPECT_TRUE(table.GetDataList().empty());
}

TEST(GDSAnimaExpTableData, CurvesAreSeparateAndOrderedByLevel) {
  TableFolder f;
  // Rows of curves 1 and 2 are interleaved and curve 2 is stored as levels 3, 1, 2. The test thus
  // needs both the split by type and the ordering by level to work.
  f.Put(game::GDSAnimaExpTableData::GetLocalPath(),
        Table("<info type=\"2\" level=\"3\" exp=\"300\"/><info type=\"1\" level=\"2\" exp=\"20\"/>"
              "<info type=\"2\" level=\"1\" exp=\"100\"/><info type=\"1\" level=\"1\" exp=\"10\"/>"
              "<info type=\"2\" level=\"2\" exp=\"200\"/>"));
  game::GDSAnimaExpTableData table(f.dir.path());
  ASSERT_TRUE(table.Build()) << table.GetLastError();
  std::vector<uint32_t> exps;
  for (const auto* row : table.GetDataList(2)) exps.push_back(row->exp);
  EXPECT_EQ(exps, (std::vector<uint32_t>{100, 200, 300}));
  ASSERT_NE(table.SearchData(1, 2), nullptr);
  EXPECT_EQ(table.SearchData(1, 2)->exp, 20u);
  // The arguments are curve, then level. Curve 5 does not exist at all, while curve 1 exists but
  // ends at level 2, so the two checks miss for different reasons.
  EXPECT_EQ(table.SearchData(5, 1), nullptr);
  EXPECT_EQ(table.SearchData(1, 3), nullptr);
  // An unknown curve gives an empty list and no error, so callers can loop over the result without
  // a check.
  EXPECT_TRUE(table.GetDataList(9).empty());
}

TEST(GDSShopData, GroupsComeInIdOrderAndSecretDefaultsToFalse) {
  TableFolder f;
  // Rows 30, 10 and 20 share group 1 and sub-group 1 but are stored out of id order. Row 40
  // differs only in the sub-group and row 50 in the group, so each part of the filter has a row it
  // must keep out.
  f.Put(game::GDSShopData::GetLocalPath(),
        Table("<info id=\"30\" group=\"1\" sub_group=\"1\" item_type=\"1\" item_type_id=\"10\" pay_type=\"1\" price=\"900\" "
              "is_secret=\"true\"/>"
              "<info id=\"10\" group=\"1\" sub_group=\"1\" item_type=\"1\" item_type_id=\"20\" pay_type=\"1\" price=\"300\"/>"
              "<info id=\"20\" group=\"1\" sub_group=\"1\" price=\"500\" stock_num=\"9\"/>"
              "<info id=\"40\" group=\"1\" sub_group=\"2\"/>"
              "<info id=\"50\" group=\"2\" sub_group=\"1\" item_type=\"2\" model_name=\"shop_star_egg_a\"/>"));
  game::GDSShopData table(f.dir.path());
  ASSERT_TRUE(table.Build()) << table.GetLastError();
  std::vector<uint32_t> ids;
  for (const auto* row : table.SearchDataByGroup(game::ShopGroup::ANIMA, 1)) ids.push_back(row->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30}));  // sub-group 2 is not among them
  // Group 2 has a row in sub-group 1 only, so this shows that a known group with an unused
  // sub-group gives an empty list.
  EXPECT_TRUE(table.SearchDataByGroup(game::ShopGroup::STAR, 2).empty());
  const auto* star = table.SearchData(50);
  ASSERT_NE(star, nullptr);
  // The getters turn the stored numbers into enum values: here group="2" and item_type="2" both
  // come out as STAR, though of two different enums.
  EXPECT_EQ(star->GetGroup(), game::ShopGroup::STAR);
  EXPECT_EQ(star->GetItemType(), game::ShopItemType::STAR);
  EXPECT_EQ(star->modelName, "shop_star_egg_a");
  EXPECT_TRUE(table.SearchData(30)->isSecret);
  EXPECT_FALSE(table.SearchData(10)->isSecret);
  EXPECT_EQ(table.SearchData(10)->GetPayType(), game::ShopPayType::STAR);
  EXPECT_EQ(table.SearchData(20)->stockNum, 9u);
}

TEST(GDSTextData, BuildUnescapesAndFindsTheLowestRowOfAnId) {
  TableFolder f;
  // Ids 3 and 2 share the string id "twice", with the higher one stored first. The look-up must
  // return row 2, so the winner is chosen by id and not by place in the file.
  f.Put(game::GDSTextData::GetLocalPath(), Table("<info id=\"3\" str_id=\"twice\" text=\"later\"/>"
                                                 "<info id=\"1\" str_id=\"lines\" text=\"one\\ntwo\"/>"
                                                 "<info id=\"2\" str_id=\"twice\" text=\"earlier\"/>"
                                                 "<info id=\"4\" str_id=\"slash\" text=\"a\\\\b\"/>"
                                                 "<info id=\"5\" str_id=\"名前\" text=\"ねむる &amp; \\u263A\"/>"));
  game::GDSTextData table(f.dir.path());
  EXPECT_FALSE(table.IsBuild());
  ASSERT_TRUE(table.Build()) << table.GetLastError();
  EXPECT_TRUE(table.IsBuild());
  EXPECT_TRUE(table.HasData());
  auto text = [&](const char* _id) {
    const auto* row = table.SearchDataByStrIdCrc(game::Crc32::CalcUtf8(_id));
    return row ? row->text : std::string("<none>");
  };
  // The doubled backslash in the C++ source puts a backslash and an n into the file; Build turns
  // the two characters into one line break.
  EXPECT_EQ(text("lines"), "one\ntwo");
  EXPECT_EQ(text("twice"), "earlier");
  EXPECT_EQ(text("slash"), "a\\b");
  // Two layers are undone here: the XML entity &amp; becomes a plain ampersand, and the backslash
  // escape with code 263A becomes the single character.
  EXPECT_EQ(text("名前"), "ねむる & \u263A");
  EXPECT_EQ(text("missing"), "<none>");
  EXPECT_EQ(table.SearchData(1)->strIdCrc, game::Crc32::CalcUtf8("lines"));
  EXPECT_EQ(table.SearchData(9), nullptr);
}

TEST(GDSTextData, AnEmptyTableIsBuiltButHasNoData) {
  TableFolder f;
  f.Put(game::GDSTextData::GetLocalPath(), Table(""));
  game::GDSTextData table(f.dir.path());
  ASSERT_TRUE(table.Build());
  // Being built and having data are separate states. A valid file without rows counts as a
  // successful load, so IsBuild alone does not promise that a look-up can succeed.
  EXPECT_TRUE(table.IsBuild());
  EXPECT_FALSE(table.HasData());
}

TEST(GDSBuild, BadFilesFailWithTheFileAndPlaceNamed) {
  struct Case {
    const char* name;
    std::string content;  // empty: no file at all
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing file", "", "game_data/text_data.xml: the file is missing or empty"},
      {"malformed", Table("<info id=\"1\" str_id=\"a\" text=\"x\">\n"), "game_data/text_data.xml: line 4: malformed XML"},
      {"other root", "<rows><info id=\"1\"/></rows>", "the root element is <rows>, not <table>"},
      {"bad number", Table("<info id=\"1\" str_id=\"a\" text=\"x\"/>\n<info id=\"-3\" str_id=\"b\" text=\"y\"/>\n"),
       "game_data/text_data.xml: line 4: attribute id=\"-3\" is not an unsigned 32-bit number"},
      {"no text", Table("<info id=\"1\" str_id=\"a\"/>\n"), "line 3: the row has no attribute text"},
      {"bad escape", Table("<info id=\"1\" str_id=\"a\" text=\"fine\"/><info id=\"7\" str_id=\"greeting\" text=\"hi\\q\"/>\n"),
       "text \"greeting\" (id 7): character 3: \\q is not a known escape"},
      {"not utf-8", Table("<info id=\"1\" str_id=\"a\" text=\"\xC3\x28\"/>\n"), "line 3: the text is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    TableFolder f;
    // Empty content means that no file is written, so this case meets an absent file and not one
    // of zero length.
    if (!c.content.empty()) f.Put(game::GDSTextData::GetLocalPath(), c.content);
    // The capture has to exist before Build runs, since the missing-file check at the end of the
    // loop reads what was logged during it.
    engine::ScopedLogCapture log;
    game::GDSTextData table(f.dir.path());
    EXPECT_FALSE(table.Build()) << c.name;
    EXPECT_NE(table.GetLastError().find(c.message), std::string::npos) << c.name << ": " << table.GetLastError();
    EXPECT_FALSE(table.HasData()) << c.name;
    // Several cases hold a good row "a" ahead of the faulty one. With "bad number", row 1 parses
    // before id -3 stops the load, and it still must not be found afterwards.
    EXPECT_EQ(table.SearchDataByStrIdCrc(game::Crc32::CalcUtf8("a")), nullptr) << c.name << ": a failed build finds nothing";
    if (c.content.empty()) {
      EXPECT_TRUE(log.Contains("[Error]")) << "a missing file is logged";
    }
  }
}

TEST(GDSBuild, XmlThatIsNotWellFormedFailsNamingTheFileAndLine) {
  struct Case {
    const char* name;
    std::string content;
    const char* message;  // empty: the file is well-formed and loads
  };
  const std::string row = "<info id=\"1\" str_id=\"a\" text=\"x\"/>\n";
  const std::vector<Case> cases = {
      {"second root", Table(row) + "<table name=\"u\"/>\n", "line 5: malformed XML: a second root element <table>"},
      {"text after the root", Table(row) + "trailing words\n", "line 5: malformed XML: text after the root element"},
      {"text before the root", "stray\n" + Table(row), "line 1: malformed XML: text before the root element"},
      {"duplicated attribute", Table(row + "<info id=\"2\" str_id=\"b\" text=\"y\" id=\"3\"/>\n"),
       "line 4: malformed XML: attribute id is given twice in <info>"},
      {"undefined entity", Table(row + "<info id=\"2\" str_id=\"b\" text=\"&nbsp;\"/>\n"),
       "line 4: malformed XML: an undefined entity &nbsp; in the value of attribute text"},
      {"undefined entity in text", Table(row + "<info id=\"2\" str_id=\"b\" text=\"y\">&oops;</info>\n"),
       "line 4: malformed XML: an undefined entity &oops;"},
      {"raw less-than", Table(row + "\n<info id=\"2\" str_id=\"b\" text=\"1 < 2\"/>\n"),
       "line 5: malformed XML: a raw '<' (write &lt;) in the value of attribute text"},
      {"bare ampersand", Table("<info id=\"2\" str_id=\"b\" text=\"salt & pepper\"/>\n"),
       "line 3: malformed XML: a bare '&' (write &amp;) in the value of attribute text"},
      {"reference to no character", Table("<info id=\"2\" str_id=\"b\" text=\"&#0;\"/>\n"),
       "line 3: malformed XML: a character reference &#0; to no allowed character in the value of attribute text"},
      {"bad character reference", Table("<info id=\"2\" str_id=\"b\" text=\"&#x4G;\"/>\n"),
       "line 3: malformed XML: an invalid character reference &#x4G; in the value of attribute text"},
      {"references that exist", Table("<info id=\"2\" str_id=\"a\" text=\"&amp;nbsp; &lt;&gt;&quot;&apos; &#65;&#x42;\"/>\n"),
       ""},
      {"comments and instructions beside the root", Table(row) + "<!-- end -->\n<?done?>\n", ""},
      {"a greater-than in a value", Table("<info id=\"2\" str_id=\"a\" text=\"2 > 1\"/>\n"), ""},
  };
  for (const Case& c : cases) {
    TableFolder f;
    f.Put(game::GDSTextData::GetLocalPath(), c.content);
    game::GDSTextData table(f.dir.path());
    const bool built = table.Build();
    // An empty message marks a file that must load. These cases guard against a checker that is
    // too strict, for instance one that refuses a comment after the root or a '>' in a value.
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(built) << c.name << ": " << table.GetLastError();
      EXPECT_NE(table.SearchDataByStrIdCrc(game::Crc32::CalcUtf8("a")), nullptr) << c.name;
      continue;
    }
    EXPECT_FALSE(built) << c.name;
    // The whole message is compared here, not a part of it, so any change of wording in the XML
    // errors must be repeated in the case list.
    EXPECT_EQ(table.GetLastError(), std::string("game_data/text_data.xml: ") + c.message) << c.name;
    EXPECT_FALSE(table.HasData()) << c.name;
  }
}

TEST(GDSBuild, BadTruthValueNamesTheSpeciesFile) {
  TableFolder f;
  f.Put(game::GDSAnimaData::GetLocalPath(), Table("<info animaID=\"1\" is_idle_enable=\"yes\"/>\n"));
  game::GDSAnimaData table(f.dir.path());
  EXPECT_FALSE(table.Build());
  EXPECT_EQ(table.GetLastError(),
            "game_data/anima/anima_data.xml: line 3: attribute is_idle_enable=\"yes\" is not true, false, 1 or 0");
}

TEST(GDSBuild, AByteOrderMarkIsAccepted) {
  TableFolder f;
  // The three bytes EF BB BF are the UTF-8 byte order mark. They come before the XML declaration,
  // which otherwise has to be the first thing in the file.
  f.Put(game::GDSAnimaData::GetLocalPath(), "\xEF\xBB\xBF" + Table("<info animaID=\"4\"/>"));
  game::GDSAnimaData table(f.dir.path());
  ASSERT_TRUE(table.Build()) << table.GetLastError();
  EXPECT_NE(table.SearchData(4), nullptr);
}

TEST(UnescapeText, EverySequenceGivesItsCharacter) {
  struct Case {
    const char* stored;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a\\nb", "a\nb"},
      {"\\r\\t\\a\\b", "\r\t\a\b"},
      {"\\e\\f\\v", "\x1B\f\v"},
      {"\\x41\\x7e", "A~"},
      {"\\xe9", "\u00E9"},
      {"\\u00e9\\u263A", "\u00E9\u263A"},
      {"\\uD83D\\uDE34", "\U0001F634"},
      {"\\101\\60", "A0"},
      {"\\0", std::string(1, '\0')},
      {"\\501", "A"},  // 321 modulo 256 is 65
      {"\\1234", "S4"},
      {"\\cA\\cz", "\x01\x1A"},
      {"\\\\", "\\"},
      {"\\.\\{\\ \\\"", ".{ \""},
      {"\\é", "é"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto out = game::UnescapeText(c.stored, &error);
    // The fatal check is needed because the next line reads the optional's value; a failing case
    // ends the test there.
    ASSERT_TRUE(out.has_value()) << c.stored << ": " << error;
    EXPECT_EQ(*out, c.shown) << c.stored;
  }
}

TEST(UnescapeText, InvalidSequencesAreErrors) {
  for (const char* bad :
       {"end\\", "\\q", "\\N", "\\8", "\\9", "\\_", "\\x4", "\\x4g", "\\u12", "\\c1", "\\c", "\\uD83D", "\\uDE34", "\\uD83Dx"}) {
    std::string error;
    EXPECT_FALSE(game::UnescapeText(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(FormatText, PlaceholdersAreFilledInOrder) {
  EXPECT_EQ(game::FormatText("{0} has {1} stars", "Sproutle", 500), "Sproutle has 500 stars");
  EXPECT_EQ(game::FormatText("{1}, then {0}, then {1}", "a", "b"), "b, then a, then b");
  // Doubled braces stand for literal ones, so {{0}} prints as {0} and does not take the argument.
  EXPECT_EQ(game::FormatText("{{0}} is {0}", 3), "{0} is 3");
  // A width or format after the index is accepted but has no effect: 7 comes out as "7", neither
  // padded to five places nor written as 07.
  EXPECT_EQ(game::FormatText("{0,5} {0:D2}", 7), "7 7");
  // What cannot be filled stays as written.
  EXPECT_EQ(game::FormatText("{2} {x} {0", 1), "{2} {x} {0");
  EXPECT_EQ(game::FormatText("no placeholders"), "no placeholders");
}
