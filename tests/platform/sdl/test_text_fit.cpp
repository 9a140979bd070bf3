// The story's lines, measured in the font and size they are drawn in: each written line fits
// the story window's text box, so the box never wraps a line and leaves a word alone below it.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/canvas.h"

namespace platform::sdl {
namespace {

// The first object named `_name` below `_node`, or null.
const nlohmann::json* FindObject(const nlohmann::json& _node, const std::string& _name) {
  // Searches depth first and tests an object before its members, so an outer match wins over one
  // nested in it. The result points into the caller's tree and is valid only as long as that tree
  // is.
  if (_node.is_object()) {
    if (_node.value("name", std::string()) == _name) return &_node;
    // Goes into every member, whatever its key, so the search does not depend on how the layout
    // nests its objects.
    for (const auto& [key, value] : _node.items()) {
      if (const nlohmann::json* found = FindObject(value, _name)) return found;
    }
  } else if (_node.is_array()) {
    for (const auto& item : _node) {
      if (const nlohmann::json* found = FindObject(item, _name)) return found;
    }
  }
  return nullptr;
}

// Empty lines between others are kept, but a final line break adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> SplitLines(const std::string& _text) {
  std::vector<std::string> lines;
  std::stringstream in(_text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ShippedTextFit, EveryStoryLineFitsTheStoryWindowUnwrapped) {
  std::ifstream file(std::string(NAPPET_SOURCE_DIR) + "/assets/scenes/Prologue.json");
  ASSERT_TRUE(file) << "the prologue layout is missing";
  const nlohmann::json layout = nlohmann::json::parse(file);
  const nlohmann::json* lines = nullptr;
  const nlohmann::json* box = FindObject(layout, "MsgWinPrologueText");
  // A std::function, because the lambda calls itself by name. It looks for a key rather than a
  // named object, so FindObject cannot do this.
  std::function<void(const nlohmann::json&)> findLines = [&](const nlohmann::json& _n) {
    // Once set, the pointer ends the rest of the walk, so the first match is kept.
    if (lines) return;
    if (_n.is_object() && _n.contains("m_sPrologueText")) lines = &_n["m_sPrologueText"];
    if (_n.is_structured()) {
      for (const auto& item : _n) findLines(item);
    }
  };
  findLines(layout);
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(box, nullptr);
  const int width = (*box)["size"][0].get<int>();
  int fontSize = 0;
  for (const auto& c : (*box)["components"]) {
    // A missing size reads as 0, as does a box with no Text component; the check after the loop
    // stops on both.
    if (c.value("type", std::string()) == "Text") fontSize = c.value("fontSize", 0);
  }
  ASSERT_GT(fontSize, 0);

  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  // Declared before the fonts, so it is destroyed after them: SDL_ttf's fonts must be closed
  // before the library shuts down.
  TtfSession ttf;
  ASSERT_TRUE(ttf.ok()) << ttf.error();
  FontLibrary fonts(files);
  TTF_Font* font = fonts.Get(fontSize, false);
  ASSERT_NE(font, nullptr);
  // Without this an empty list would pass, as the loop would measure nothing.
  ASSERT_FALSE(lines->empty());
  for (const auto& text : *lines) {
    for (const std::string& line : SplitLines(text.get<std::string>())) {
      int w = 0;
      int h = 0;
      ASSERT_EQ(TTF_SizeUTF8(font, line.c_str(), &w, &h), 0) << TTF_GetError();
      // An EXPECT, so one run reports every line that is too wide. A line exactly as wide as the
      // box still fits.
      EXPECT_LE(w, width) << "\"" << line << "\" is " << w << " px wide, the box " << width;
    }
  }
}

// The egg shop's star counter holds the largest count a 32-bit number gives, on one line.
TEST(ShippedTextFit, TheShopsStarCounterHoldsTenDigits) {
  std::ifstream file(std::string(NAPPET_SOURCE_DIR) + "/assets/scenes/EggShop.json");
  ASSERT_TRUE(file) << "the egg shop layout is missing";
  const nlohmann::json layout = nlohmann::json::parse(file);
  const nlohmann::json* box = FindObject(layout, "StarNumText");
  ASSERT_NE(box, nullptr);
  const int width = (*box)["size"][0].get<int>();
  int fontSize = 0;
  bool bold = false;
  for (const auto& c : (*box)["components"]) {
    if (c.value("type", std::string()) != "Text") continue;
    fontSize = c.value("fontSize", 0);
    // The weight is read as well, because bold digits can be wider than regular ones and the
    // measurement must use the face the counter is drawn in.
    bold = c.value("bold", false);
  }
  ASSERT_GT(fontSize, 0);
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  TtfSession ttf;
  ASSERT_TRUE(ttf.ok()) << ttf.error();
  FontLibrary fonts(files);
  TTF_Font* font = fonts.Get(fontSize, bold);
  ASSERT_NE(font, nullptr);
  int w = 0;
  int h = 0;
  // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value, and has ten digits.
  ASSERT_EQ(TTF_SizeUTF8(font, "4294967295", &w, &h), 0) << TTF_GetError();
  EXPECT_LE(w, width) << "ten digits are " << w << " px wide, the counter's text " << width;
}

}  // namespace
}  // namespace platform::sdl
