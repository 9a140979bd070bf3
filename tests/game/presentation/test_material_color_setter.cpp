// The material colour setter over a small model: every picture below it, inactive ones
// included, is drawn in the forced colour, and white gives the model its own colours back.
#include <gtest/gtest.h>

#include "engine/draw_list.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/game_module.h"
#include "game/presentation/material_color_setter.h"
#include "support/test_world.h"

namespace {

constexpr const char* WORLD = R"({"objects": [
  {"name": "Model", "size": [200, 200], "components": [{"type": "MaterialColorSetter", "color": "#000000", "glossiness": 0}], "children": [
    {"name": "Body", "size": [100, 100], "components": [{"type": "Image", "color": "#FFC6DC"}]},
    {"name": "Blush", "size": [20, 10], "components": [{"type": "Image", "color": "#FF8FB080"}]},
    {"name": "Zzz", "active": false, "size": [20, 20], "components": [{"type": "Text", "text": "z", "color": "#3A2E4F"}]}
  ]},
  {"name": "Beside", "size": [50, 50], "components": [{"type": "Image", "color": "#7C6CF2"}]}
]})";

class MaterialColorSetterTest : public ::testing::Test {
 protected:
  MaterialColorSetterTest()
      : m_engine({{"scenes/World.json", WORLD}}, [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }) {}

  engine::GameObject* Find(const char* _name) { return m_engine.world().Find(_name); }
  // The colour the draw list gives the first command of that object's kind at its place.
  engine::Color Drawn(engine::DrawCommand::Kind _kind, float _width) {
    engine::DrawList list;
    engine::BuildDrawList(m_engine.world(), list);
    for (const auto& c : list.commands) {
      if (c.kind == _kind && c.rect.w == _width) return c.color;
    }
    ADD_FAILURE() << "nothing drawn " << _width << " wide";
    return {};
  }

  testing_support::TestEngine m_engine;
};

TEST_F(MaterialColorSetterTest, ForcesItsColourOnEveryPictureBelowAndWhiteUndoesIt) {
  ASSERT_TRUE(m_engine.initialized()) << m_engine.initError();
  m_engine.Frames(1);
  auto* setter = Find("Model")->GetComponent<game::MaterialColorSetter>();
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(setter->glossiness, 0.0f);
  // A black silhouette that keeps each part's opacity.
  EXPECT_EQ(Drawn(engine::DrawCommand::Kind::RECT, 100), (engine::Color{0, 0, 0, 1}));
  const engine::Color blush = Drawn(engine::DrawCommand::Kind::RECT, 20);
  EXPECT_EQ(blush.r, 0.0f);
  EXPECT_NEAR(blush.a, 128.0f / 255.0f, 1e-6f);
  // What is beside the model keeps its colour.
  EXPECT_NEAR(Drawn(engine::DrawCommand::Kind::RECT, 50).r, 124.0f / 255.0f, 1e-6f);
  // A part shown later shows in the forced colour from its first frame.
  engine::GameObject* zzz = Find("Model")->FindChild("Zzz");
  zzz->SetActive(true);
  EXPECT_EQ(Drawn(engine::DrawCommand::Kind::TEXT, 20), (engine::Color{0, 0, 0, 1}));

  setter->color = engine::Color{0.7f, 0.7f, 0.7f, 1.0f};
  m_engine.Frames(1);
  EXPECT_NEAR(Drawn(engine::DrawCommand::Kind::RECT, 100).r, 0.7f, 1e-6f);
  setter->color = engine::Color{};
  m_engine.Frames(1);
  const engine::Color body = Drawn(engine::DrawCommand::Kind::RECT, 100);
  EXPECT_NEAR(body.r, 1.0f, 1e-6f);
  EXPECT_NEAR(body.g, 198.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(body.b, 220.0f / 255.0f, 1e-6f);
  // The parts' own colours were never overwritten.
  EXPECT_NEAR(Find("Model")->FindChild("Body")->GetComponent<engine::Image>()->m_color.g, 198.0f / 255.0f, 1e-6f);
}

TEST_F(MaterialColorSetterTest, ADisabledSetterLeavesTheLastColourInPlace) {
  ASSERT_TRUE(m_engine.initialized()) << m_engine.initError();
  m_engine.Frames(1);
  auto* setter = Find("Model")->GetComponent<game::MaterialColorSetter>();
  setter->SetEnabled(false);
  setter->color = engine::Color{};
  m_engine.Frames(1);
  EXPECT_EQ(Drawn(engine::DrawCommand::Kind::RECT, 100), (engine::Color{0, 0, 0, 1}));
  setter->Apply();
  EXPECT_NEAR(Drawn(engine::DrawCommand::Kind::RECT, 100).r, 1.0f, 1e-6f);
}

}  // namespace
