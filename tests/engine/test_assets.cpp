// Loaded assets: PNG headers, atlas files, built-in resources, zip bundles, asynchronous loads,
// templates copied into the scene tree, and layouts that take sprites from atlases.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "support/png.h"
#include "support/test_world.h"
#include "support/zip_writer.h"

using testing_support::EncodePng;
using testing_support::Image8;
using testing_support::Rgba8;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Both colours are opaque. Four different corner values would tell nothing more here, because the
// tests read sizes, rects and names and compare whole encoded files, not single pixels.
constexpr Rgba8 RED{255, 0, 0, 255};
constexpr Rgba8 BLUE{0, 0, 255, 255};

// 16 x 16: the left half red, the right half blue.
std::string TwoColourPng() {
  Image8 image(16, 16, RED);
  // The fill covers x 8 to 15 over 16 rows. The edge at x = 8 is where the two rects of
  // TwoSpriteAtlas() meet, so a change of size here means changing those rects too.
  image.Fill(8, 0, 8, 16, BLUE);
  return EncodePng(image);
}

// An atlas over TwoColourPng(), its texture named `_texture`.
std::string TwoSpriteAtlas(const std::string& _texture = "icons.png") {
  // The texture name is pasted in unescaped, so it must not hold a quote or a backslash. "red"
  // leaves out its border on purpose, to show the default, while "blue" sets one with unequal
  // numbers so that swapped fields would be noticed.
  return R"({"texture": ")" + _texture + R"(", "sprites": [
      {"name": "red", "rect": [0, 0, 8, 16]},
      {"name": "blue", "rect": [8, 0, 8, 16], "border": [2, 3, 2, 3]}]})";
}

// The cast gives null both for a null asset and for an asset of another kind. One ASSERT_NE on the
// result therefore checks that the load worked and that it gave the expected type. The returned
// pointer shares ownership with the one passed in.
template <class T>
std::shared_ptr<const T> As(const engine::AssetPtr& _asset) {
  return std::dynamic_pointer_cast<const T>(_asset);
}

}  // namespace

// ---- PNG header

TEST(Texture, ReadsTheSizeFromTheHeaderAndKeepsTheBytes) {
  // Width and height differ, so a reader that swapped them would fail the checks below.
  const std::string png = EncodePng(Image8(3, 5));
  std::string error;
  auto texture = engine::Texture::FromPng("pic", png, &error);
  ASSERT_NE(texture, nullptr) << error;
  EXPECT_EQ(texture->name(), "pic");
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 5);
  EXPECT_EQ(texture->png(), png);
  auto other = engine::Texture::FromPng("pic", png, &error);
  ASSERT_NE(other, nullptr);
  // Ids tell textures apart by load and not by content, and a later load gets a larger id. Code
  // that looks up a texture by its id must therefore not expect equal bytes to give an equal id.
  EXPECT_NE(texture->id(), other->id()) << "the same bytes loaded twice are two textures";
  EXPECT_GT(other->id(), texture->id());
}

TEST(Texture, RefusesWhatIsNoPngAndSaysWhy) {
  const std::string good = EncodePng(Image8(4, 4));
  std::string badCrc = good;
  // A PNG starts with an 8-byte signature, a 4-byte chunk length and the 4-byte type "IHDR", so
  // the width is at bytes 16 to 19 and the height at 20 to 23. Byte 20 is the height's highest
  // byte. The stored checksum no longer matches, and the test wants that reported, not the
  // enormous height.
  badCrc[20] = 9;  // the height changes under the IHDR checksum
  // The explicit length 13, the size of IHDR's data, is needed because the literal starts with a
  // zero byte and would otherwise become an empty string. The first four bytes are a width of 0
  // and the next four a height of 4, which gives the "0 x 4" in the expected message.
  std::string zeroWide = good.substr(0, 8) + testing_support::PngChunk("IHDR", std::string("\0\0\0\0\0\0\0\4\x08\x06\0\0\0", 13));
  // The width bytes 0, 1, 0, 0 are big-endian, so they mean 1 * 65536, while the height stays 4.
  // The message must quote the size as "65536 x 4".
  std::string huge = good.substr(0, 8) + testing_support::PngChunk("IHDR", std::string("\0\1\0\0\0\0\0\4\x08\x06\0\0\0", 13));
  // The cases run from the outside in: signature, length, chunk type, checksum, then the size
  // itself. Cutting at 20 bytes keeps the signature, the chunk's length and type and the width,
  // but loses the height and what follows.
  const struct {
    const char* label;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "signature"},
      {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", "signature"},
      {"cut inside the header", good.substr(0, 20), "ends inside its header"},
      {"first chunk not IHDR", good.substr(0, 8) + testing_support::PngChunk("IDAT", std::string(13, '\0')), "IHDR"},
      {"damaged header", badCrc, "checksum"},
      {"zero width", zeroWide, "0 x 4"},
      {"too large", huge, "65536 x 4"},
  };
  // Two things are checked in the message: the fixed part with the name given to FromPng, and the
  // case's own reason. Without the second, a file refused for the wrong cause would still pass.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(engine::Texture::FromPng("bad.png", c.bytes, &error), nullptr) << c.label;
    EXPECT_NE(error.find("'bad.png' is not a PNG image"), std::string::npos) << c.label << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
  }
}

// ---- atlas files

TEST(SpriteAtlas, ParsesSpritesWithRectsAndBorders) {
  std::vector<std::string> asked;
  // FromJson gets at its texture through this callback, so the parser can be tested without files.
  // The recorded paths show that it asked once, with the path as the atlas file writes it.
  const auto loadTexture = [&](const std::string& _path, std::string* _error) {
    asked.push_back(_path);
    return engine::Texture::FromPng(_path, TwoColourPng(), _error);
  };
  std::string error;
  auto atlas = engine::SpriteAtlas::FromJson("ui", TwoSpriteAtlas(), loadTexture, &error);
  ASSERT_NE(atlas, nullptr) << error;
  EXPECT_EQ(asked, std::vector<std::string>{"icons.png"});
  ASSERT_EQ(atlas->sprites().size(), 2u);
  engine::SpritePtr blue = atlas->GetSprite("blue");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->name(), "blue");
  EXPECT_EQ(blue->rect(), (engine::Rect{8, 0, 8, 16}));
  EXPECT_EQ(blue->border(), (engine::Rect{2, 3, 2, 3}));
  // "red" has no "border" in the JSON, which is allowed and gives a default Rect.
  EXPECT_EQ(atlas->GetSprite("red")->border(), engine::Rect{});
  // This compares pointers, not contents: the sprites share one Texture object, so they also share
  // its id.
  EXPECT_EQ(atlas->GetSprite("red")->texture(), blue->texture()) << "one texture for the whole atlas";
  EXPECT_EQ(atlas->GetSprite("green"), nullptr);
}

TEST(SpriteAtlas, ErrorsNameTheAtlasAndTheEntry) {
  // The stub knows one path and fails for others with a text of its own. That text must turn up
  // inside the atlas error for 'gone.png', which shows that the loader's reason is passed on.
  const auto loadTexture = [](const std::string& _path, std::string* _error) -> std::shared_ptr<const engine::Texture> {
    if (_path != "icons.png") {
      *_error = "no such file";
      return nullptr;
    }
    return engine::Texture::FromPng(_path, TwoColourPng(), _error);
  };
  // Puts the given sprite entries into an otherwise correct atlas file, so that a refusal can come
  // only from the entries.
  const auto withSprites = [](const std::string& _sprites) {
    return R"({"texture": "icons.png", "sprites": [)" + _sprites + "]}";
  };
  // Entries are counted from 0, so "wide", the second one, is sprites[1]. Its rect starts at x 4
  // and is 13 wide, which ends at 17 in a texture 16 wide. The last case has borders 5 and 4 on
  // opposite sides, 9 together, in a rect 8 wide. For '../icons.png' the stub would say "no such
  // file", so the expected "inside the atlas's folder" must come from FromJson's own path check.
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> parts;
  } cases[] = {
      {"not JSON", "{", {"not valid JSON"}},
      {"no texture", R"({"sprites": []})", {"an atlas file is"}},
      {"missing texture", TwoSpriteAtlas("gone.png"), {"texture 'gone.png'", "no such file"}},
      {"texture path escapes", TwoSpriteAtlas("../icons.png"), {"texture '../icons.png'", "inside the atlas's folder"}},
      {"rect outside",
       withSprites(R"({"name": "a", "rect": [0, 0, 8, 8]}, {"name": "wide", "rect": [4, 0, 13, 16]})"),
       {"sprites[1] 'wide'", "outside the texture 'icons.png' (16 x 16)"}},
      {"negative rect", withSprites(R"({"name": "neg", "rect": [-1, 0, 4, 4]})"), {"sprites[0] 'neg'", "outside"}},
      {"empty rect", withSprites(R"({"name": "flat", "rect": [0, 0, 4, 0]})"), {"sprites[0] 'flat'", "empty"}},
      {"rect not four numbers", withSprites(R"({"name": "a", "rect": [0, 0, 4]})"), {"sprites[0] 'a' \"rect\"", "[x, y, w, h]"}},
      {"no rect", withSprites(R"({"name": "a"})"), {"sprites[0] 'a' \"rect\": missing"}},
      {"duplicate name",
       withSprites(R"({"name": "a", "rect": [0, 0, 4, 4]}, {"name": "a", "rect": [4, 0, 4, 4]})"),
       {"sprites[1] 'a'", "duplicate sprite name 'a'"}},
      {"nameless sprite", withSprites(R"({"rect": [0, 0, 4, 4]})"), {"sprites[0]", "a sprite is"}},
      {"border wider than the rect",
       withSprites(R"({"name": "b", "rect": [0, 0, 8, 8], "border": [5, 0, 4, 0]})"),
       {"sprites[0] 'b'", "border [5, 0, 4, 0]", "fit the rect"}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(engine::SpriteAtlas::FromJson("ui/icons", c.text, loadTexture, &error), nullptr) << c.label;
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test. The prefix must come first, not just appear somewhere in the message.
    EXPECT_EQ(error.rfind("atlas 'ui/icons': ", 0), 0u) << c.label << ": " << error;
    for (const auto& part : c.parts) EXPECT_NE(error.find(part), std::string::npos) << c.label << ": " << error;
  }
}

// ---- built-in resources

namespace {

// Gives the resource tests a data folder with a Resources tree and an Assets that reads from it.
// Tests may add or rewrite files in m_dir before a load, since files are read when a resource is
// asked for.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir.Write("Resources/ui/icons.atlas.json", TwoSpriteAtlas());
    m_dir.Write("Resources/ui/icons.png", TwoColourPng());
    m_dir.Write("Resources/ui/star.png", EncodePng(Image8(6, 7)));
    m_dir.Write("Resources/panels/card.json", R"({"object": {"name": "Card"}, "atlases": ["ui/icons"]})");
    // Every kind under one path, to show the order ANY takes.
    m_dir.Write("Resources/mixed/all.json", R"({"object": {"name": "All"}})");
    // This atlas is broken on purpose: its texture path leaves the atlas's folder. Loading
    // "mixed/all" as ATLAS must fail on it, while ANY must succeed, because the template is taken
    // first.
    m_dir.Write("Resources/mixed/all.atlas.json", TwoSpriteAtlas("../ui/icons.png"));
    m_dir.Write("Resources/mixed/all.png", EncodePng(Image8(2, 2)));
    // An atlas with an empty sprite list is valid. There is no atlas_png.json beside it, so ANY
    // has to pass over the template and settle on the atlas before the PNG.
    m_dir.Write("Resources/mixed/atlas_png.atlas.json", R"({"texture": "atlas_png.png", "sprites": []})");
    m_dir.Write("Resources/mixed/atlas_png.png", EncodePng(Image8(3, 3)));
    // Lies outside Resources, exactly where "../secret" and "ui/../../secret" would lead. The file
    // exists, so those loads must be refused for their path and not because nothing was found.
    m_dir.Write("secret.png", EncodePng(Image8(1, 1)));
  }
  TempDir m_dir;
  // Must stay declared after m_dir: members are initialised in the order of declaration, and this
  // one needs the folder's path. It is built before SetUp writes the files, which works because
  // the loads come later.
  engine::Assets m_assets{m_dir.path()};
};

}  // namespace

TEST_F(ResourcesTest, LoadsEachKindFromItsFile) {
  // The path is given without an extension, and the kind chooses the file: here "ui/star" becomes
  // ui/star.png. The texture keeps the name that was asked for, without ".png".
  auto texture = As<engine::Texture>(m_assets.LoadResource("ui/star", engine::AssetKind::TEXTURE));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name(), "ui/star");
  EXPECT_EQ(texture->width(), 6);

  auto sprite = As<engine::Sprite>(m_assets.LoadResource("ui/star", engine::AssetKind::SPRITE));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 6, 7})) << "a PNG as a sprite is the whole texture";

  auto atlas = As<engine::SpriteAtlas>(m_assets.LoadResource("ui/icons", engine::AssetKind::ATLAS));
  ASSERT_NE(atlas, nullptr);
  ASSERT_NE(atlas->GetSprite("blue"), nullptr);
  // A texture loaded through an atlas is named by its file, extension included, with the atlas's
  // folder in front: "icons.png" in ui/icons.atlas.json becomes "ui/icons.png". A texture asked
  // for directly has no extension in its name.
  EXPECT_EQ(atlas->GetSprite("blue")->texture()->name(), "ui/icons.png") << "the texture is beside the atlas file";

  auto card = As<engine::Template>(m_assets.LoadResource("panels/card", engine::AssetKind::TEMPLATE));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->object().at("name"), "Card");
  ASSERT_EQ(card->atlases().size(), 1u);
  EXPECT_EQ(card->atlases()[0]->name(), "ui/icons");
  // FindSprite looks through the atlases the template lists, so the template can resolve names
  // without going back to the Assets. An unknown name gives null.
  EXPECT_NE(card->FindSprite("red"), nullptr);
  EXPECT_EQ(card->FindSprite("green"), nullptr);
}

// Templates that name one atlas share it while one of them lives; after that it is read anew,
// so a changed file is seen. Resources asked for directly are never shared.
TEST_F(ResourcesTest, TemplatesShareTheAtlasTheyNameWhileItIsHeld) {
  m_dir.Write("Resources/panels/badge.json", R"({"object": {"name": "Badge"}, "atlases": ["ui/icons"]})");
  auto card = As<engine::Template>(m_assets.LoadResource("panels/card", engine::AssetKind::TEMPLATE));
  auto badge = As<engine::Template>(m_assets.LoadResource("panels/badge", engine::AssetKind::TEMPLATE));
  ASSERT_NE(card, nullptr);
  ASSERT_NE(badge, nullptr);
  ASSERT_EQ(badge->atlases().size(), 1u);
  EXPECT_EQ(card->atlases()[0], badge->atlases()[0]) << "one atlas, read once";
  EXPECT_NE(badge->FindSprite("red"), nullptr);

  auto direct = As<engine::SpriteAtlas>(m_assets.LoadResource("ui/icons", engine::AssetKind::ATLAS));
  ASSERT_NE(direct, nullptr);
  // The direct load comes while both templates still hold the shared atlas, and it still has to be
  // a separate object.
  EXPECT_NE(direct, card->atlases()[0]) << "a direct load is the caller's own";

  // Both templates must go, since either one would keep the shared atlas alive and the old content
  // would be found again. `direct` stays alive throughout, which also shows that a direct load
  // does not feed the sharing.
  card.reset();
  badge.reset();
  // The new file drops "red" and adds "only", so the two checks after the reload tell old content
  // from new in both directions.
  m_dir.Write("Resources/ui/icons.atlas.json", R"({"texture": "icons.png", "sprites": [{"name": "only", "rect": [0, 0, 4, 4]}]})");
  auto again = As<engine::Template>(m_assets.LoadResource("panels/card", engine::AssetKind::TEMPLATE));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->FindSprite("only"), nullptr) << "released, the atlas is read again";
  EXPECT_EQ(again->FindSprite("red"), nullptr);
}

TEST_F(ResourcesTest, AnyTakesTemplateThenAtlasThenPng) {
  // "mixed/all" has a template, an atlas and a PNG, "mixed/atlas_png" an atlas and a PNG, and
  // "ui/star" just a PNG. Taken in turn they show the whole order of choice.
  EXPECT_NE(As<engine::Template>(m_assets.LoadResource("mixed/all", engine::AssetKind::ANY)), nullptr);
  EXPECT_NE(As<engine::SpriteAtlas>(m_assets.LoadResource("mixed/atlas_png", engine::AssetKind::ANY)), nullptr);
  auto texture = As<engine::Texture>(m_assets.LoadResource("ui/star", engine::AssetKind::ANY));
  ASSERT_NE(texture, nullptr) << "a PNG found by ANY is a texture";
  // The kind asked for wins over what ANY would take.
  EXPECT_NE(As<engine::Texture>(m_assets.LoadResource("mixed/all", engine::AssetKind::TEXTURE)), nullptr);
}

TEST_F(ResourcesTest, FailuresNameThePathLogAndReturnNull) {
  // With ANY the message lists the three files that were tried; with a fixed kind it names that
  // kind's file. The last case finds its atlas file but fails on the texture, so the inner reason
  // must come through under the resource's name.
  const struct {
    const char* path;
    engine::AssetKind kind;
    const char* reason;
  } cases[] = {
      {"../secret", engine::AssetKind::TEXTURE, "without \"..\""},
      {"ui/../../secret", engine::AssetKind::ANY, "without \"..\""},
      {"/etc/passwd", engine::AssetKind::ANY, "leading \"/\""},
      {"", engine::AssetKind::ANY, "relative"},
      {"ui/none", engine::AssetKind::ANY, "none of 'ui/none.json', 'ui/none.atlas.json' or 'ui/none.png'"},
      {"ui/none", engine::AssetKind::SPRITE, "ui/none.png"},
      {"ui/icons", engine::AssetKind::TEMPLATE, "ui/icons.json"},
      {"mixed/all", engine::AssetKind::ATLAS, "texture '../ui/icons.png'"},
  };
  for (const auto& c : cases) {
    // The capture is made anew in each pass, so that a line logged for an earlier case cannot
    // satisfy the check for this one.
    engine::ScopedLogCapture log;
    std::string error;
    EXPECT_EQ(m_assets.LoadResource(c.path, c.kind, &error), nullptr) << c.path;
    EXPECT_NE(error.find(std::string("resource '") + c.path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    // The log must hold the complete error text, not just a part, so a caller that passes no error
    // string loses nothing.
    EXPECT_TRUE(log.Contains(error)) << log.text();
  }
}

TEST_F(ResourcesTest, ATemplateWithABrokenAtlasFailsNamingBoth) {
  // The first atlas loads and the second does not exist. The template fails as a whole instead of
  // coming back with the atlases that did load, and the message names the atlas at fault.
  m_dir.Write("Resources/panels/broken.json", R"({"object": {"name": "B"}, "atlases": ["ui/icons", "ui/missing"]})");
  engine::ScopedLogCapture log;
  std::string error;
  EXPECT_EQ(m_assets.LoadResource("panels/broken", engine::AssetKind::TEMPLATE, &error), nullptr);
  EXPECT_NE(error.find("template 'panels/broken'"), std::string::npos) << error;
  EXPECT_NE(error.find("atlas 'ui/missing'"), std::string::npos) << error;
}

// ---- bundles

namespace {

// Takes the asset entries as JSON objects separated by commas, without the surrounding brackets.
// The bundle name, "ui" by default, is the one that load errors quote.
std::string Manifest(const std::string& _assets, const std::string& _bundle = "ui") {
  return R"({"bundle": ")" + _bundle + R"(", "assets": [)" + _assets + "]}";
}

class BundleTest : public ::testing::Test {
 protected:
  // A bundle of every type: the atlas in a folder with its texture beside it.
  std::map<std::string, std::string> Entries() const {
    // "star" and "starTex" name the same file under two types, so the type in the manifest decides
    // what a load returns. "badCard" lists "star" as an atlas although it is a sprite. That does
    // not stop the bundle from opening; it shows when the asset is loaded.
    return {
        {engine::ASSET_BUNDLE_MANIFEST_NAME, Manifest(R"(
            {"name": "icons", "type": "atlas", "file": "art/icons.atlas.json"},
            {"name": "star", "type": "sprite", "file": "art/star.png"},
            {"name": "starTex", "type": "texture", "file": "art/star.png"},
            {"name": "card", "type": "template", "file": "card.json"},
            {"name": "badCard", "type": "template", "file": "bad_card.json"})")},
        {"art/icons.atlas.json", TwoSpriteAtlas()},
        {"art/icons.png", TwoColourPng()},
        {"art/star.png", EncodePng(Image8(5, 4))},
        {"card.json", R"({"atlases": ["icons"], "object": {"name": "Card",
            "components": [{"type": "Image", "sprite": "red"}],
            "children": [{"name": "Mark", "components": [{"type": "Image", "sprite": "blue"}]}]}})"},
        {"bad_card.json", R"({"atlases": ["star"], "object": {"name": "Bad"}})"},
    };
  }
  std::string Write(const std::map<std::string, std::string>& _entries, const std::string& _name = "ui.bundle") {
    const std::string path = m_dir.path() + "/" + _name;
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so do not
    // compile in a function that returns one. A failed write is recorded and the path is returned
    // anyway.
    EXPECT_TRUE(testing_support::WriteZip(path, _entries, &error)) << error;
    return path;
  }
  // Returns null after recording the failure, so a test has to check the result with ASSERT_NE
  // before it uses the bundle.
  engine::AssetBundlePtr Open(const std::map<std::string, std::string>& _entries) {
    std::string error;
    auto bundle = engine::AssetBundle::Open(Write(_entries), &error);
    EXPECT_NE(bundle, nullptr) << error;
    return bundle;
  }
  TempDir m_dir;
};

}  // namespace

TEST_F(BundleTest, OpensAndLoadsEveryType) {
  auto bundle = Open(Entries());
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(bundle->isLoaded());
  EXPECT_EQ(bundle->manifest()->bundleName(), "ui");
  // The names come in the manifest's order, not sorted, and the manifest's own name is not among
  // them.
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"icons", "star", "starTex", "card", "badCard"}));
  // The manifest can be loaded like an asset under its reserved name, and gives the same object
  // that manifest() returns.
  EXPECT_EQ(bundle->LoadAsset(engine::ASSET_BUNDLE_MANIFEST_NAME, nullptr), bundle->manifest());

  std::string error;
  auto star = As<engine::Sprite>(bundle->LoadAsset("star", &error));
  ASSERT_NE(star, nullptr) << error;
  EXPECT_EQ(star->rect(), (engine::Rect{0, 0, 5, 4}));
  auto starTex = As<engine::Texture>(bundle->LoadAsset("starTex", &error));
  ASSERT_NE(starTex, nullptr) << error;
  EXPECT_EQ(starTex->height(), 4);
  auto icons = As<engine::SpriteAtlas>(bundle->LoadAsset("icons", &error));
  ASSERT_NE(icons, nullptr) << error;
  // A width of 16 can come only from art/icons.png, as the other picture in the bundle is 5 wide.
  // The atlas file says "icons.png", so the name was resolved against its folder "art/".
  EXPECT_EQ(icons->GetSprite("red")->texture()->width(), 16) << "the texture came from the atlas entry's folder";

  auto card = As<engine::Template>(bundle->LoadAsset("card", &error));
  ASSERT_NE(card, nullptr) << error;
  ASSERT_EQ(card->atlases().size(), 1u);
  // "icons" was loaded just before, so the template must pick up the cached object. This differs
  // from Resources, where a direct load is not shared with templates.
  EXPECT_EQ(card->atlases()[0], icons) << "the template's atlas is the bundle's cached one";
  EXPECT_EQ(card->FindSprite("blue"), icons->GetSprite("blue"));
}

TEST_F(BundleTest, CachesLoadsAndUnloadKeepsWhatWasHandedOut) {
  auto bundle = Open(Entries());
  ASSERT_NE(bundle, nullptr);
  auto first = bundle->LoadAsset("icons", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bundle->LoadAsset("icons", nullptr), first);
  // The sprite holds its texture by shared pointer, and the texture holds its own copy of the PNG
  // bytes. That is what keeps the checks after Unload() valid.
  auto sprite = As<engine::SpriteAtlas>(first)->GetSprite("red");

  bundle->Unload();
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_EQ(sprite->texture()->png(), TwoColourPng()) << "the texture outlives the archive";
  EXPECT_EQ(sprite->texture()->width(), 16);

  engine::ScopedLogCapture log;
  std::string error;
  // `first` still keeps the atlas alive here, so a bundle that went on using its cache after
  // Unload() could return it. The load must fail all the same.
  EXPECT_EQ(bundle->LoadAsset("icons", &error), nullptr) << "not even from the forgotten cache";
  EXPECT_NE(error.find("asset bundle 'ui'"), std::string::npos) << error;
  EXPECT_NE(error.find("asset 'icons'"), std::string::npos) << error;
  EXPECT_NE(error.find("unloaded"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains("unloaded"));
}

TEST_F(BundleTest, AssetsThatCannotBeLoadedNameTheAssetAndTheBundle) {
  auto entries = Entries();
  // Replaces the picture behind "star" and "starTex". Opening still succeeds, because contents are
  // not examined until an asset is loaded.
  entries["art/star.png"] = "not a picture";
  auto bundle = Open(entries);
  ASSERT_NE(bundle, nullptr);
  // "star" is broken in this bundle, yet "badCard" must be told that it is a sprite and not an
  // atlas. The type therefore has to be compared from the manifest before the picture is read.
  const struct {
    const char* asset;
    const char* reason;
  } cases[] = {
      {"nothing", "the manifest lists no asset of that name"},
      {"star", "'star' is not a PNG image"},
      {"badCard", "atlas 'star': the bundle's asset of that name is a sprite, not an atlas"},
  };
  for (const auto& c : cases) {
    engine::ScopedLogCapture log;
    std::string error;
    EXPECT_EQ(bundle->LoadAsset(c.asset, &error), nullptr) << c.asset;
    EXPECT_NE(error.find("asset bundle 'ui' (" + bundle->path() + ")"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("asset '") + c.asset + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.asset << ": " << error;
    EXPECT_TRUE(log.Contains(c.reason)) << log.text();
  }
}

TEST_F(BundleTest, OpenRefusesBadArchivesAndManifests) {
  const std::string png = EncodePng(Image8(1, 1));
  // Adds one good PNG entry, "a.png", to the given manifest. In these cases the fault lies in the
  // manifest or in what it refers to.
  const auto withManifest = [&](const std::string& _manifest) {
    return std::map<std::string, std::string>{{engine::ASSET_BUNDLE_MANIFEST_NAME, _manifest}, {"a.png", png}};
  };
  // These faults stop the bundle from opening at all: a missing or malformed manifest, a file path
  // that leaves the archive, an unknown type, a file that has no entry, and a repeated name.
  // Faults inside an asset's contents wait until LoadAsset.
  const struct {
    const char* label;
    std::map<std::string, std::string> entries;
    const char* reason;
  } cases[] = {
      {"no manifest", {{"a.png", png}}, "no readable manifest"},
      {"manifest not JSON", withManifest("{"), "not valid JSON"},
      {"manifest of the wrong shape", withManifest(R"({"assets": []})"), "the manifest is {"},
      {"file escapes with ..", withManifest(Manifest(R"({"name": "a", "type": "texture", "file": "../a.png"})")),
       "'../a.png' must be an entry name"},
      {"absolute file", withManifest(Manifest(R"({"name": "a", "type": "texture", "file": "/a.png"})")),
       "'/a.png' must be an entry name"},
      {"unknown type", withManifest(Manifest(R"({"name": "a", "type": "sound", "file": "a.png"})")), "unknown type 'sound'"},
      {"file not in the archive", withManifest(Manifest(R"({"name": "b", "type": "texture", "file": "b.png"})")),
       "no entry 'b.png'"},
      {"name twice",
       withManifest(
           Manifest(R"({"name": "a", "type": "texture", "file": "a.png"}, {"name": "a", "type": "sprite", "file": "a.png"})")),
       "'a' is listed twice"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.entries, std::string(c.label) + ".bundle");
    std::string error;
    EXPECT_EQ(engine::AssetBundle::Open(path, &error), nullptr) << c.label;
    // While opening fails, the error names the archive by its path, since the bundle's own name
    // stands in a manifest that may be unreadable. Errors after opening use the name and put the
    // path in brackets.
    EXPECT_EQ(error.rfind("asset bundle '" + path + "': ", 0), 0u) << c.label << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
  }

  // A file that exists but is no archive and a path with no file must give different reasons. Both
  // stand outside the table because its cases are written as zip archives.
  m_dir.Write("plain.txt", "hello");
  std::string error;
  EXPECT_EQ(engine::AssetBundle::Open(m_dir.path() + "/plain.txt", &error), nullptr);
  EXPECT_NE(error.find("not a zip archive"), std::string::npos) << error;
  EXPECT_EQ(engine::AssetBundle::Open(m_dir.path() + "/none.bundle", &error), nullptr);
  EXPECT_NE(error.find("none.bundle': no such file"), std::string::npos) << error;
}

TEST_F(BundleTest, RefusesOversizedEntriesWithoutReadingThem) {
  auto entries = Entries();
  // 64 * 1024 * 1024 + 1 = 67108865 bytes, one more than 64 MiB, and the same number must appear
  // in the message.
  entries["huge.png"] = std::string(64 * 1024 * 1024 + 1, '\0');
  std::string manifest = entries[engine::ASSET_BUNDLE_MANIFEST_NAME];
  // The last ']' closes the asset list, since just the final '}' follows it. The inserted text
  // starts with a comma because the list already has entries.
  manifest.insert(manifest.rfind(']'), R"(, {"name": "huge", "type": "texture", "file": "huge.png"})");
  entries[engine::ASSET_BUNDLE_MANIFEST_NAME] = manifest;
  auto bundle = Open(entries);
  // Opening has to succeed: the size is checked for the entry being loaded, so one oversized file
  // does not make the rest of the bundle unusable.
  ASSERT_NE(bundle, nullptr);
  engine::ScopedLogCapture log;
  std::string error;
  EXPECT_EQ(bundle->LoadAsset("huge", &error), nullptr);
  EXPECT_NE(error.find("refusing the entry 'huge.png': 67108865 bytes is over the limit"), std::string::npos) << error;
  EXPECT_NE(bundle->LoadAsset("star", nullptr), nullptr) << "the rest of the bundle still loads";
}

TEST_F(BundleTest, AssetsOpensBundlesAndLogsWhatFails) {
  engine::Assets assets(m_dir.path());
  EXPECT_NE(assets.OpenBundle(Write(Entries())), nullptr);
  engine::ScopedLogCapture log;
  std::string error;
  EXPECT_EQ(assets.OpenBundle(m_dir.path() + "/missing.bundle", &error), nullptr);
  EXPECT_NE(error.find("missing.bundle"), std::string::npos);
  // As with resources, the Assets logs the full error text that it also hands to the caller.
  EXPECT_TRUE(log.Contains(error));
}

// ---- asynchronous requests

namespace {

// Asks for a resource in the Update of its first frame, so the request is made mid-frame.
class Requester : public engine::Component {
 public:
  engine::AssetRequestPtr request;
  // Starts as true, the failing value, so the test also fails if Update never got as far as
  // asking.
  bool doneInItsFrame = true;
  void Update(float) override {
    if (request) return;
    request = world().engine().assets().LoadResourceAsync("ui/star", engine::AssetKind::SPRITE);
    doneInItsFrame = request->isDone();
  }
};

}  // namespace

TEST(AssetsAsync, RequestsFinishAtTheStartOfALaterFrame) {
  TestEngine te(testing_support::Files{{"Resources/ui/star.png", EncodePng(Image8(2, 3))}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* requester = te.world().CreateObject("R")->AddComponent<Requester>();
  // In this frame Update makes the request and it stays pending, so the count is 1. The next
  // Frames(1) finishes it and the count drops to 0. Code that asks mid-frame can therefore rely on
  // the result not appearing within that frame.
  te.Frames(1);
  ASSERT_NE(requester->request, nullptr);
  EXPECT_FALSE(requester->doneInItsFrame);
  EXPECT_FALSE(requester->request->isDone()) << "not in the frame that asked";
  EXPECT_EQ(te.engine().assets().pendingCount(), 1u);
  te.Frames(1);
  ASSERT_TRUE(requester->request->isDone());
  EXPECT_TRUE(requester->request->error().empty());
  EXPECT_NE(As<engine::Sprite>(requester->request->asset()), nullptr);
  EXPECT_EQ(te.engine().assets().pendingCount(), 0u);
}

TEST(AssetsAsync, BundlesOpenAndLoadOnLaterFramesInTheOrderAsked) {
  TestEngine te(testing_support::Files{{"Resources/x.png", EncodePng(Image8(1, 1))}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  const std::string path = te.data().path() + "/b.bundle";
  ASSERT_TRUE(testing_support::WriteZip(
      path, {{engine::ASSET_BUNDLE_MANIFEST_NAME, Manifest(R"({"name": "x", "type": "texture", "file": "x.png"})")},
             {"x.png", EncodePng(Image8(4, 1))}}));
  engine::Assets& assets = te.engine().assets();
  // These requests are made between frames, so the next frame finishes them. A failed one also
  // becomes done: its result is null and error() says why, so waiting code has to check the result
  // and not just isDone().
  auto open = assets.OpenBundleAsync(path);
  auto missing = assets.OpenBundleAsync(te.data().path() + "/none.bundle");
  auto failed = assets.LoadResourceAsync("nothing", engine::AssetKind::ANY);
  EXPECT_FALSE(open->isDone());
  // The capture starts after the requests are made. The errors it finds must therefore have been
  // logged while the frame ran them.
  engine::ScopedLogCapture log;
  te.Frames(1);
  ASSERT_TRUE(open->isDone());
  ASSERT_NE(open->bundle(), nullptr) << open->error();
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(missing->bundle(), nullptr);
  EXPECT_NE(missing->error().find("none.bundle"), std::string::npos);
  ASSERT_TRUE(failed->isDone());
  EXPECT_EQ(failed->asset(), nullptr);
  EXPECT_NE(failed->error().find("resource 'nothing'"), std::string::npos);
  EXPECT_TRUE(log.Contains("none.bundle") && log.Contains("resource 'nothing'"));

  auto load = open->bundle()->LoadAssetAsync(assets, "x");
  // Asking for a name the bundle does not have still returns a request; the failure is seen in it
  // after the next frame.
  auto absent = open->bundle()->LoadAssetAsync(assets, "y");
  EXPECT_FALSE(load->isDone());
  te.Frames(1);
  ASSERT_TRUE(load->isDone());
  // A width of 4 proves that the texture came from the bundle, because the x.png under Resources
  // is 1 wide.
  EXPECT_EQ(As<engine::Texture>(load->asset())->width(), 4);
  ASSERT_TRUE(absent->isDone());
  EXPECT_NE(absent->error().find("asset 'y'"), std::string::npos);

  // A load superseded by unloading its bundle before it ran is dropped without an error line.
  log.Clear();
  auto superseded = open->bundle()->LoadAssetAsync(assets, "x");
  // Must come after the request and before the next frame, so that the load finds its bundle
  // already unloaded. A direct LoadAsset on an unloaded bundle does log an error; here the reason
  // is kept in the request alone.
  open->bundle()->Unload();
  te.Frames(1);
  ASSERT_TRUE(superseded->isDone());
  EXPECT_EQ(superseded->asset(), nullptr);
  EXPECT_NE(superseded->error().find("unloaded"), std::string::npos) << superseded->error();
  EXPECT_EQ(log.text(), "");
}

// ---- templates into the scene tree

namespace {

// Adds a running engine to the bundle helpers, so a template can be loaded from a bundle and
// copied into a world. templates/Badge.json is a file of the engine's data folder, not of the
// bundle, and serves as the nested template.
class TemplateTest : public BundleTest {
 protected:
  void SetUp() override {
    m_engine = std::make_unique<TestEngine>(testing_support::Files{
        {"templates/Badge.json", R"({"object": {"name": "Badge", "components": [{"type": "Text", "text": "new"}]}})"}});
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use world()
    // without checking the engine again.
    ASSERT_TRUE(m_engine->initialized()) << m_engine->initError();
  }
  // Puts the given JSON in place of "card.json" in the standard bundle and loads it from there.
  // The bundle stays in m_bundle so that a test can unload it later. If it did not open, the
  // template is null and the reason has already been recorded by Open().
  engine::TemplatePtr Load(const std::string& _cardJson) {
    auto entries = Entries();
    entries["card.json"] = _cardJson;
    m_bundle = Open(entries);
    std::string error;
    auto t = m_bundle ? As<engine::Template>(m_bundle->LoadAsset("card", &error)) : nullptr;
    EXPECT_NE(t, nullptr) << error;
    return t;
  }
  engine::World& world() { return m_engine->world(); }
  std::unique_ptr<TestEngine> m_engine;
  engine::AssetBundlePtr m_bundle;
};

}  // namespace

TEST_F(TemplateTest, CopiesResolveSpritesReferencesAndNestedTemplates) {
  auto card = Load(R"({"atlases": ["icons"], "object": {"name": "Card",
      "components": [{"type": "Image", "sprite": "red"}, {"type": "Toggle", "graphic": "./Mark"}],
      "children": [{"name": "Mark", "components": [{"type": "Image", "sprite": "blue"}]},
                   {"name": "New", "template": "templates/Badge.json"}]}})");
  ASSERT_NE(card, nullptr);
  engine::GameObject* parent = world().CreateObject("List");
  std::string error;
  engine::GameObject* a = engine::InstantiateTemplate(world(), *card, parent, nullptr, &error);
  ASSERT_NE(a, nullptr) << error;
  // Copies the same template a second time, to show that it is not used up or changed by the first
  // copy and that the copies do not point into each other.
  engine::GameObject* b = engine::InstantiateTemplate(world(), *card, parent, nullptr, &error);
  ASSERT_NE(b, nullptr) << error;
  EXPECT_EQ(a->parent(), parent);
  EXPECT_EQ(parent->children().size(), 2u);

  const auto* image = a->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->m_sprite, "red");
  // The image keeps the name and the resolved sprite. The sprite is the very object in the
  // template's atlas, not a copy of it, so many copies cost one texture.
  EXPECT_EQ(image->m_spriteRef, card->FindSprite("red"));
  EXPECT_EQ(a->FindPath("Mark")->GetComponent<engine::Image>()->m_spriteRef, card->FindSprite("blue"));
  // "./Mark" is resolved from the object that holds the Toggle. Resolved by name across the world
  // instead, the second copy could end up with the first one's child.
  EXPECT_EQ(a->GetComponent<engine::Toggle>()->m_graphic.Get(), a->FindPath("Mark"));
  EXPECT_EQ(b->GetComponent<engine::Toggle>()->m_graphic.Get(), b->FindPath("Mark")) << "each copy refers to its own child";
  // The name "New" in the card takes the place of the template's own name "Badge", while the Text
  // component comes from the template.
  ASSERT_NE(a->FindPath("New"), nullptr);
  EXPECT_EQ(a->FindPath("New")->GetComponent<engine::Text>()->text(), "new");

  m_bundle->Unload();
  // With no parent the copy becomes a root in the world scene. The template holds its atlases and
  // these hold the texture, so the sprite still resolves although the bundle is unloaded.
  engine::GameObject* root = engine::InstantiateTemplate(world(), *card, nullptr);
  ASSERT_NE(root, nullptr) << "a loaded template is copied after its bundle is gone";
  EXPECT_EQ(root->scene(), &world().worldScene());
  EXPECT_EQ(root->GetComponent<engine::Image>()->m_spriteRef->texture()->width(), 16);
}

TEST_F(TemplateTest, AnUnknownSpriteFailsNamingTheTemplateTheSpriteAndTheAtlases) {
  auto card = Load(R"({"atlases": ["icons"], "object": {"name": "Card",
      "children": [{"name": "Mark", "components": [{"type": "Image", "sprite": "green"}]}]}})");
  // Loading succeeds although "green" is in no listed atlas. Sprite names are looked up when the
  // template is copied, so this is where a misspelt name shows.
  ASSERT_NE(card, nullptr);
  engine::GameObject* parent = world().CreateObject("List");
  engine::ScopedLogCapture log;
  std::string error;
  EXPECT_EQ(engine::InstantiateTemplate(world(), *card, parent, nullptr, &error), nullptr);
  // A failed copy must leave nothing behind: the card's root is not found under the parent even
  // though the fault was in its child.
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(error.rfind("template 'card': ", 0), 0u) << error;
  EXPECT_NE(error.find("'Mark'"), std::string::npos) << error;
  EXPECT_NE(error.find("no sprite 'green' in the atlases 'icons'"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains("template 'card' could not be copied"));
}

// ---- layouts that list atlases

namespace {

// Both atlases have a sprite "red", but their textures are 16 and 2 wide, so the width tells which
// atlas a name was found in. "dot" is just in ui/other and "blue" just in ui/icons.
testing_support::Files AtlasFiles() {
  return {
      {"Resources/ui/icons.atlas.json", TwoSpriteAtlas()},
      {"Resources/ui/icons.png", TwoColourPng()},
      {"Resources/ui/other.atlas.json",
       R"({"texture": "other.png", "sprites": [{"name": "red", "rect": [0, 0, 2, 2]}, {"name": "dot", "rect": [0, 0, 1, 1]}]})"},
      {"Resources/ui/other.png", EncodePng(Image8(2, 2))}};
}

}  // namespace

TEST(LayoutAtlases, SceneImagesTakeSpritesFromTheListedAtlasesInOrder) {
  auto files = AtlasFiles();
  files["scenes/World.json"] = R"({"atlases": ["ui/icons", "ui/other"], "objects": [
      {"name": "A", "size": [10, 10], "components": [{"type": "Image", "sprite": "red"}]},
      {"name": "B", "size": [10, 10], "components": [{"type": "Image", "sprite": "dot"}]},
      {"name": "C", "size": [10, 10], "components": [{"type": "Image", "sprite": ""}]}]})";
  TestEngine te(files);
  ASSERT_TRUE(te.initialized()) << te.initError();
  const auto* a = te.world().Find("A")->GetComponent<engine::Image>();
  ASSERT_NE(a->m_spriteRef, nullptr);
  EXPECT_EQ(a->m_spriteRef->texture()->width(), 16) << "the first atlas holding the name wins";
  EXPECT_EQ(te.world().Find("B")->GetComponent<engine::Image>()->m_spriteRef->texture()->width(), 2);
  // An empty name means no sprite and is not looked up, so it causes no error although atlases are
  // listed.
  EXPECT_EQ(te.world().Find("C")->GetComponent<engine::Image>()->m_spriteRef, nullptr);

  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  // One command for each of the three images, in the order of the objects in the file: A and B as
  // images, C as a rectangle.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].kind, engine::DrawCommand::Kind::IMAGE);
  EXPECT_EQ(list.commands[0].spriteRef, a->m_spriteRef);
  EXPECT_EQ(list.commands[0].sprite, "red");
  EXPECT_EQ(list.commands[1].kind, engine::DrawCommand::Kind::IMAGE);
  EXPECT_EQ(list.commands[1].spriteRef->name(), "dot");
  EXPECT_EQ(list.commands[2].kind, engine::DrawCommand::Kind::RECT) << "an empty sprite name is a plain rectangle";
}

TEST(LayoutAtlases, ANestedTemplateSearchesItsOwnAtlasesFirst) {
  auto files = AtlasFiles();
  files["templates/Dot.json"] =
      R"({"atlases": ["ui/other"], "object": {"name": "Dot", "components": [{"type": "Image", "sprite": "red"}]}})";
  files["scenes/World.json"] = R"({"atlases": ["ui/icons"], "objects": [
      {"name": "Own", "template": "templates/Dot.json"},
      {"name": "Over", "template": "templates/Dot.json", "components": [{"type": "Image", "sprite": "blue"}]}]})";
  TestEngine te(files);
  ASSERT_TRUE(te.initialized()) << te.initError();
  // Both atlases could supply "red". The template lists ui/other, so its sprite has a texture 2
  // wide and not the 16 of the scene's atlas.
  EXPECT_EQ(te.world().Find("Own")->GetComponent<engine::Image>()->m_spriteRef->texture()->width(), 2);
  // "blue" is missing from the template's atlas. Since the scene file sets it, the name is looked
  // up in the scene's list, ui/icons.
  EXPECT_EQ(te.world().Find("Over")->GetComponent<engine::Image>()->m_spriteRef->name(), "blue")
      << "what the copying file sets resolves in its own atlases";
  // Copied at run time there is no scene file around the template, and its own atlas list has to
  // be enough.
  engine::GameObject* copy = te.world().Instantiate("templates/Dot.json", nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<engine::Image>()->m_spriteRef->texture()->width(), 2);
}

TEST(LayoutAtlases, ErrorsNameTheSpriteTheAtlasesAndTheFile) {
  const struct {
    const char* label;
    std::string scene;
    std::vector<std::string> parts;
  } cases[] = {
      {"unknown sprite",
       R"({"atlases": ["ui/icons", "ui/other"], "objects": [{"name": "A", "components": [{"type": "Image", "sprite": "green"}]}]})",
       {"scenes/World.json", "'A'", "no sprite 'green' in the atlases 'ui/icons', 'ui/other'"}},
      {"missing atlas", R"({"atlases": ["ui/gone"], "objects": []})", {"scenes/World.json", "resource 'ui/gone' (atlas)"}},
      {"atlases not a list", R"({"atlases": "ui/icons", "objects": []})", {"scenes/World.json", "\"atlases\" must be a list"}},
      {"sprite not a name",
       R"({"atlases": ["ui/icons"], "objects": [{"name": "A", "components": [{"type": "Image", "sprite": 3}]}]})",
       {"expected a sprite name"}},
  };
  for (const auto& c : cases) {
    // A fresh set of files for each case, in which the scene is the part that varies.
    auto files = AtlasFiles();
    files["scenes/World.json"] = c.scene;
    engine::ScopedLogCapture log;
    TestEngine te(files);
    // A layout error stops the engine from initialising instead of leaving an image without its
    // sprite, and initError() carries the message with its details.
    EXPECT_FALSE(te.initialized()) << c.label;
    for (const auto& part : c.parts) EXPECT_NE(te.initError().find(part), std::string::npos) << c.label << ": " << te.initError();
  }
}

TEST(LayoutAtlases, WithoutAtlasesASpriteNameStaysAPlainName) {
  TestEngine te(testing_support::Files{
      {"scenes/World.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "icon_home"}]}]})"}});
  // With no atlases listed, an unresolved name is no error, unlike 'green' in the test above.
  // Listing even one atlas thus turns on the check for the sprite names in that file.
  ASSERT_TRUE(te.initialized()) << te.initError();
  const auto* image = te.world().Find("A")->GetComponent<engine::Image>();
  EXPECT_EQ(image->m_sprite, "icon_home");
  EXPECT_EQ(image->m_spriteRef, nullptr);
  engine::DrawList list;
  engine::BuildDrawList(te.world(), list);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].kind, engine::DrawCommand::Kind::IMAGE);
  // The command is still an IMAGE but has no spriteRef, so code that draws the list must be ready
  // for a null one.
  EXPECT_EQ(list.commands[0].spriteRef, nullptr);
}

TEST(LayoutAtlases, ALoaderWithoutAssetsRefusesAtlasesOnly) {
  engine::ComponentRegistry registry;
  engine::RegisterUiComponents(registry);
  TempDir dir;
  // This loader is built without an Assets. Layouts that list no atlases must keep working with
  // it.
  engine::LayoutLoader loader(registry, dir.path());
  engine::Scene scene("S");
  std::string error;
  EXPECT_TRUE(loader.BuildSceneFromText(scene, "plain.json", R"({"objects": [{"name": "A"}]})", &error)) << error;
  // The object list is empty, so the refusal comes from the "atlases" entry itself and not from
  // looking up a sprite. The message starts with the file name passed in.
  EXPECT_FALSE(loader.BuildSceneFromText(scene, "art.json", R"({"atlases": ["ui/icons"], "objects": []})", &error));
  EXPECT_NE(error.find("art.json: atlas 'ui/icons': this layout loader has no asset loader"), std::string::npos) << error;
}

TEST(ImageSprite, SetSpriteSetsTheNameAndTheSpriteTogether) {
  auto texture = engine::Texture::FromPng("t", EncodePng(Image8(4, 4)), nullptr);
  ASSERT_NE(texture, nullptr);
  // The rect is smaller than the 4 x 4 texture, and the border is left out. Sprites can be made
  // directly like this, without an atlas.
  auto sprite = std::make_shared<const engine::Sprite>("leaf", texture, engine::Rect{0, 0, 2, 2});
  engine::Image image;
  image.SetSprite(sprite);
  EXPECT_EQ(image.m_sprite, "leaf");
  EXPECT_EQ(image.m_spriteRef, sprite);
  // Null clears the name as well. If "leaf" stayed behind, the image would look like one whose
  // name was not resolved, and not like one without a sprite.
  image.SetSprite(nullptr);
  EXPECT_EQ(image.m_sprite, "");
  EXPECT_EQ(image.m_spriteRef, nullptr);
}
