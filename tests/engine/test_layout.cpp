/*
 * Checks how JSON scenes and templates become live objects, and how bad ones are refused. The
 * usual path is to give a TestEngine a set of files and a registration function, which lets
 * layouts name the Target component; the engine loads scenes/World.json while it starts, and the
 * test then reads initialized(), initError() and the objects in the world. Target serves as the
 * probe: its fields receive layout values and its methods act as event handlers. The last tests go
 * below the engine, to the depth check and to the loader itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/json_depth.h"
#include "engine/layout.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "support/test_world.h"

using testing_support::TestEngine;

namespace {

// A component with one field for each kind of value the layouts here set. The members clicks,
// lastValue and awokeWithOther are not registered, so a layout cannot set them; they record what
// happened at run time.
class Target : public engine::Component {
 public:
  int32_t count = 0;
  uint32_t id = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  engine::Color tint{};
  engine::Weak<engine::GameObject> other;
  engine::Weak<engine::Text> text;
  std::vector<int32_t> values;
  std::vector<engine::Weak<engine::Text>> texts;
  std::vector<engine::Weak<engine::GameObject>> objects;
  int clicks = 0;
  float lastValue = -1.0f;
  bool awokeWithOther = false;
  // The state of the reference has to be captured here: a check made after start-up could not tell
  // a reference set before Awake from one set later.
  void Awake() override { awokeWithOther = static_cast<bool>(other); }
  void OnClick() { ++clicks; }
  void OnValue(float _v) { lastValue = _v; }
};

// The strings are the keys that layouts use, so a renamed key breaks the JSON in these tests. The
// two methods differ in signature on purpose of use: OnClick takes nothing and suits a button,
// OnValue takes a float and suits a slider.
void RegisterTarget(engine::Engine& _e) {
  _e.registry()
      .Register<Target>("Target")
      .Field("count", &Target::count)
      .Field("id", &Target::id)
      .Field("speed", &Target::speed)
      .Field("flag", &Target::flag)
      .Field("label", &Target::label)
      .Field("tint", &Target::tint)
      .Field("other", &Target::other)
      .Field("text", &Target::text)
      .Field("values", &Target::values)
      .Field("texts", &Target::texts)
      .Field("objects", &Target::objects)
      .Method("OnClick", &Target::OnClick)
      .Method("OnValue", &Target::OnValue);
}

// The argument goes inside the array as it is, so several root objects are passed as one string
// with commas between them.
std::string WorldWith(const std::string& _objects) { return R"({"objects": [)" + _objects + "]}"; }

}  // namespace

TEST(Layout, BuildsObjectsComponentsFieldsAndReferences) {
  TestEngine te(testing_support::Files{{"scenes/World.json", WorldWith(R"(
      {"name": "Root", "pos": [10, 20], "size": [100, 50], "sortingOrder": 5,
       "components": [{"type": "Target", "count": -3, "id": 4000000000, "speed": 1.5, "flag": true, "label": "hi",
                       "tint": "#FF000080", "other": "Root/Child/Leaf", "text": "Root/Child", "values": [1, 2, 3]}],
       "children": [{"name": "Child", "active": false, "components": [{"type": "Text", "text": "hello"}],
                     "children": [{"name": "Leaf"}]}]}
  )")}},
                RegisterTarget);
  // Loading has finished by the time the constructor returns, so a layout error shows up here,
  // with its message, before any lookup is tried.
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* root = te.world().Find("Root");
  ASSERT_NE(root, nullptr);
  auto* t = root->GetComponent<Target>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->TypeName(), "Target");
  EXPECT_EQ(t->count, -3);
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so this value would not survive
  // being read as a signed integer.
  EXPECT_EQ(t->id, 4000000000u);
  EXPECT_FLOAT_EQ(t->speed, 1.5f);
  EXPECT_TRUE(t->flag);
  EXPECT_EQ(t->label, "hi");
  EXPECT_FLOAT_EQ(t->tint.r, 1.0f);
  // The colour's last two digits are alpha: 80 in hexadecimal is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(t->tint.a, 128.0f / 255.0f, 1e-6);
  // The path in the layout starts at a root object's name, while FindPath starts below the object
  // it is called on. Child is inactive, which does not stop its Leaf from being found.
  EXPECT_EQ(t->other.Get(), root->FindPath("Child/Leaf"));
  ASSERT_TRUE(t->text);
  EXPECT_EQ(t->text->text(), "hello");
  EXPECT_EQ(t->values, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(t->awokeWithOther);  // references are set before anything wakes
  EXPECT_EQ(root->sortingOrder(), 5);
  EXPECT_FALSE(root->FindChild("Child")->activeSelf());
  EXPECT_EQ(root->transform().size, (engine::Vec2{100, 50}));
}

TEST(Layout, ListsOfReferencesKeepTheirOrderAndEmptySlots) {
  TestEngine te(testing_support::Files{{"templates/Board.json", R"({"object": {"name": "Board",
        "components": [{"type": "Target", "texts": ["./A"], "objects": ["./A", "./B"]}],
        "children": [{"name": "A", "components": [{"type": "Text", "text": "a"}]},
                     {"name": "B", "components": [{"type": "Text", "text": "b"}]}]}})"},
                                       {"scenes/World.json", WorldWith(R"(
      {"name": "Lines", "components": [{"type": "Target", "texts": ["Lines/Two", "Lines/One", null, "Lines/Two"], "objects": []}],
       "children": [{"name": "One", "components": [{"type": "Text", "text": "1"}]},
                    {"name": "Two", "active": false, "components": [{"type": "Text", "text": "2"}]}]},
      {"name": "Copy", "template": "templates/Board.json", "components": [{"type": "Target", "texts": [null, "Copy/B"]}]})")}},
                RegisterTarget);
  ASSERT_TRUE(te.initialized()) << te.initError();
  const auto* lines = te.world().Find("Lines")->GetComponent<Target>();
  // The null item takes a slot of its own, so four items in the JSON give four entries, and the
  // later ones keep their index.
  ASSERT_EQ(lines->texts.size(), 4u);
  EXPECT_EQ(lines->texts[0]->text(), "2") << "inactive objects are found by path";
  EXPECT_EQ(lines->texts[1]->text(), "1");
  EXPECT_FALSE(lines->texts[2]);
  // Naming one object twice is allowed; both slots refer to the same Text.
  EXPECT_EQ(lines->texts[3].Get(), lines->texts[0].Get());
  EXPECT_TRUE(lines->objects.empty());

  // The layout copying a template sets the list again: its value wins whole, empty slot too.
  engine::GameObject* copy = te.world().Find("Copy");
  const auto* board = copy->GetComponent<Target>();
  // The template's list held only A and the scene's list is [null, "Copy/B"]. The result has
  // exactly those two entries, so A is neither kept nor merged in.
  ASSERT_EQ(board->texts.size(), 2u);
  EXPECT_FALSE(board->texts[0]);
  EXPECT_EQ(board->texts[1]->text(), "b");
  // The scene does not mention "objects", so the template's list of two stays, with its "./" paths
  // resolved inside this copy.
  ASSERT_EQ(board->objects.size(), 2u);
  EXPECT_EQ(board->objects[0].Get(), copy->FindChild("A"));
  EXPECT_EQ(board->objects[1].Get(), copy->FindChild("B"));
}

TEST(Layout, TemplatesAreCopiedWithTheirOwnReferencesAndHandlers) {
  // Paths starting with "." are counted from the template's root, not from the object that carries
  // them. The handler sits on the child Button, yet its target "." reaches the Target on the
  // Panel.
  TestEngine te(
      testing_support::Files{
          {"templates/Panel.json", R"({"object": {"name": "Panel",
        "components": [{"type": "Target", "other": "./Button"}],
        "children": [{"name": "Button", "size": [50, 50],
                      "components": [{"type": "Image"},
                                     {"type": "Button", "onClick": {"target": ".", "component": "Target", "method": "OnClick"}}]}]}})"},
          {"scenes/World.json",
           WorldWith(R"({"name": "Holder"}, {"name": "FromScene", "template": "templates/Panel.json", "pos": [0, 100]})")}},
      RegisterTarget);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* fromScene = te.world().Find("FromScene");
  ASSERT_NE(fromScene, nullptr);
  // The position comes from the scene's own entry, which is applied on top of the template.
  EXPECT_EQ(fromScene->transform().position.y, 100.0f);
  EXPECT_EQ(fromScene->GetComponent<Target>()->other.Get(), fromScene->FindChild("Button"));

  engine::GameObject* holder = te.world().Find("Holder");
  // Both copies go under one parent and come from the same template, so a reference resolved by a
  // search through the whole world could land in the wrong copy.
  engine::GameObject* a = te.world().Instantiate("templates/Panel.json", holder);
  engine::GameObject* b = te.world().Instantiate("templates/Panel.json", holder);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each copy's references and handlers point into that copy.
  EXPECT_EQ(a->GetComponent<Target>()->other.Get(), a->FindChild("Button"));
  // Pressing the button in one copy must raise that copy's counter alone; the other two counters
  // show that no handler is shared between copies.
  a->FindChild("Button")->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(a->GetComponent<Target>()->clicks, 1);
  EXPECT_EQ(b->GetComponent<Target>()->clicks, 0);
  EXPECT_EQ(fromScene->GetComponent<Target>()->clicks, 0);
}

// An object may carry several components of one type; a scene that places a template sets the
// template's components of a type in order and adds the ones beyond them.
TEST(Layout, SeveralComponentsOfOneTypeKeepTheirOwnFields) {
  TestEngine te(
      testing_support::Files{
          {"templates/Two.json", R"({"object": {"name": "Two",
        "components": [{"type": "Target", "count": 1}, {"type": "Target", "count": 2}]}})"},
          {"scenes/World.json",
           WorldWith(R"({"name": "Plain", "components": [{"type": "Target", "count": 5}, {"type": "Target", "count": 6}]},
                     {"name": "Placed", "template": "templates/Two.json",
                      "components": [{"type": "Target", "label": "first"}, {"type": "Target", "label": "second"}, {"type": "Target", "count": 9}]})")}},
      RegisterTarget);
  ASSERT_TRUE(te.initialized()) << te.initError();
  const auto plain = te.world().Find("Plain")->GetComponents<Target>();
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0]->count, 5);
  EXPECT_EQ(plain[1]->count, 6);
  const auto placed = te.world().Find("Placed")->GetComponents<Target>();
  // The first two entries in the scene pair up with the template's two Targets and the third has
  // no partner, so it is added: 2 + 1 = 3. Fields the scene leaves out keep the template's values,
  // which is why count is still 1 and 2 beside the new labels.
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0]->count, 1);
  EXPECT_EQ(placed[0]->label, "first");
  EXPECT_EQ(placed[1]->count, 2);
  EXPECT_EQ(placed[1]->label, "second");
  EXPECT_EQ(placed[2]->count, 9);
}

TEST(Layout, SliderHandlerTakesItsValue) {
  TestEngine te(testing_support::Files{{"scenes/World.json", WorldWith(R"({"name": "S", "size": [100, 20], "components": [
      {"type": "Target"},
      {"type": "Slider", "maxValue": 10, "wholeNumbers": true,
       "onValueChanged": [{"target": "S", "component": "Target", "method": "OnValue"}]}]})")}},
                RegisterTarget);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* s = te.world().Find("S");
  // With wholeNumbers set, 3.4 becomes 3 before the handler is called, so the handler sees the
  // stored value and not the one passed in. Here the handler is given as a list, where the button
  // layouts give a single object.
  s->GetComponent<engine::Slider>()->SetValue(3.4f);
  EXPECT_FLOAT_EQ(s->GetComponent<Target>()->lastValue, 3.0f);
}

// Every bad layout gives one line naming the file and the place; nothing of it is built.
struct BadLayoutCase {
  // This becomes the last part of the test's name, so it must be unique among the cases and hold
  // only letters, digits or underscores.
  const char* label;
  std::string world;
  // A fragment to look for in the message, not the full text.
  const char* expected;
};

// The fixture holds no state, since the engine has to be built from each case's own layout.
class BadLayout : public ::testing::TestWithParam<BadLayoutCase> {};

TEST_P(BadLayout, FailsWithAClearError) {
  const BadLayoutCase& c = GetParam();
  TestEngine te(testing_support::Files{{"scenes/World.json", c.world}}, RegisterTarget);
  EXPECT_FALSE(te.initialized());
  EXPECT_NE(te.initError().find("scenes/World.json"), std::string::npos) << te.initError();
  // The fragment ties the failure to the fault the case is about, so a layout refused for some
  // other reason does not pass.
  EXPECT_NE(te.initError().find(c.expected), std::string::npos) << te.initError();
  EXPECT_EQ(te.initError().find('\n'), std::string::npos);
  // In many cases object A itself is well formed and only a component or reference in it is wrong;
  // even then no root object may remain in the scene.
  EXPECT_TRUE(te.world().worldScene().roots().empty());
}

// Item numbers in list errors count from 0: in [null, 3] the null is a legal empty slot, so the 3
// is reported as item 1. A reference can fail in two ways, either because no object lies at the
// path or because the object lacks the component the field needs: "A" is fine in "objects" but not
// in "texts", since A has no Text. In the wrongSignature case a click carries no value, while
// OnValue wants a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayout,
    ::testing::Values(
        BadLayoutCase{"malformed", R"({"objects": [)", "not valid JSON"},
        BadLayoutCase{"notAScene", R"([1, 2])", "a scene file is"},
        BadLayoutCase{"unknownType", WorldWith(R"({"name": "A", "components": [{"type": "Nope"}]})"),
                      "unknown component type 'Nope'"},
        BadLayoutCase{"unknownField", WorldWith(R"({"name": "A", "components": [{"type": "Target", "cont": 1}]})"),
                      "unknown field \"cont\""},
        BadLayoutCase{"badValue", WorldWith(R"({"name": "A", "components": [{"type": "Target", "count": "x"}]})"),
                      "expected a 32-bit integer"},
        BadLayoutCase{"negativeUnsigned", WorldWith(R"({"name": "A", "components": [{"type": "Target", "id": -1}]})"),
                      "expected an unsigned"},
        BadLayoutCase{"badColour", WorldWith(R"({"name": "A", "components": [{"type": "Target", "tint": "#GG0000"}]})"),
                      "expected a colour"},
        BadLayoutCase{"missingRef", WorldWith(R"({"name": "A", "components": [{"type": "Target", "other": "A/Nope"}]})"),
                      "no object at path 'A/Nope'"},
        BadLayoutCase{"refListNotAList", WorldWith(R"({"name": "A", "components": [{"type": "Target", "texts": "A"}]})"),
                      "expected a list of object paths"},
        BadLayoutCase{"refListBadItem", WorldWith(R"({"name": "A", "components": [{"type": "Target", "texts": [null, 3]}]})"),
                      "item 1: expected an object path"},
        BadLayoutCase{"refListMissing",
                      WorldWith(R"({"name": "A", "components": [{"type": "Target", "objects": ["A", "A/Nope"]}]})"),
                      "item 1: no object at path 'A/Nope'"},
        BadLayoutCase{"refListWithoutComponent",
                      WorldWith(R"({"name": "A", "components": [{"type": "Target", "texts": ["A"]}]})"),
                      "item 0: the object 'A' has no component"},
        BadLayoutCase{"refWithoutComponent", WorldWith(R"({"name": "A", "components": [{"type": "Target", "text": "A"}]})"),
                      "has no component"},
        BadLayoutCase{
            "unknownMethod",
            WorldWith(
                R"({"name": "A", "components": [{"type": "Target"}, {"type": "Button", "onClick": {"target": "A", "component": "Target", "method": "Nope"}}]})"),
            "no handler method 'Nope'"},
        BadLayoutCase{
            "wrongSignature",
            WorldWith(
                R"({"name": "A", "components": [{"type": "Target"}, {"type": "Button", "onClick": {"target": "A", "component": "Target", "method": "OnValue"}}]})"),
            "does not take this event's value"},
        BadLayoutCase{"unknownKey", WorldWith(R"({"name": "A", "colour": 1})"), "unknown key \"colour\""},
        BadLayoutCase{"noName", WorldWith(R"({"active": true})"), "needs a \"name\""},
        BadLayoutCase{"missingTemplate", WorldWith(R"({"name": "A", "template": "templates/None.json"})"), "templates/None.json"},
        BadLayoutCase{"escapingTemplate", WorldWith(R"({"name": "A", "template": "../outside.json"})"),
                      "must stay inside the data folder"}),
    [](const auto& _info) { return std::string(_info.param.label); });

// An object nested `_depth` deep, each the only child of the one above.
std::string DeepObject(int _depth) {
  std::string out;
  // Each step opens an object and its children array, so one level of objects costs two levels of
  // JSON. With _depth 1 the result is {"name": "N", "children": [{"name": "Leaf"}]}.
  for (int i = 0; i < _depth; ++i) out += R"({"name": "N", "children": [)";
  out += R"({"name": "Leaf"})";
  // This has to run as often as the opening loop, or the brackets would not balance and the text
  // would fail as bad JSON instead of for its depth.
  for (int i = 0; i < _depth; ++i) out += "]}";
  return out;
}

// Nesting is limited before anything is parsed or walked: a layout 20,000 objects deep is
// refused with a message, never a stack overflow; the shipped depths stay far below it.
TEST(Layout, DeepNestingIsRefusedWithAClearError) {
  {
    TestEngine te(testing_support::Files{{"scenes/World.json", WorldWith(DeepObject(20000))}}, RegisterTarget);
    EXPECT_FALSE(te.initialized());
    EXPECT_NE(te.initError().find("scenes/World.json: nested deeper than 128 levels"), std::string::npos) << te.initError();
  }
  {
    // The scene is shallow here and only the template is deep, which shows that template files are
    // checked too and that the message names the template, not the scene that uses it.
    TestEngine te(testing_support::Files{{"templates/Deep.json", "{\"object\": " + DeepObject(20000) + "}"},
                                         {"scenes/World.json", WorldWith(R"({"name": "A", "template": "templates/Deep.json"})")}},
                  RegisterTarget);
    EXPECT_FALSE(te.initialized());
    EXPECT_NE(te.initError().find("templates/Deep.json: nested deeper than 128 levels"), std::string::npos) << te.initError();
  }
  {
    // Within the limit it builds.
    TestEngine te(testing_support::Files{{"scenes/World.json", WorldWith(DeepObject(40))}}, RegisterTarget);
    // 40 objects take 80 levels, the leaf adds 1 and the scene's outer object and array add 2,
    // which makes 83 of the 128 allowed.
    EXPECT_TRUE(te.initialized()) << te.initError();
  }
}

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInTexts) {
  struct Case {
    const char* text;
    size_t depth;
  };
  // The result is the deepest point reached, not a sum: [[]] followed by [[[]]] gives 3. An
  // escaped quote does not end a text, so the brackets after it are still skipped. Closing
  // brackets with no partner do not take the count below zero, so "]]]][" gives 1.
  for (const Case& c : {Case{"1", 0}, Case{"[]", 1}, Case{R"({"a": [1, {"b": []}]})", 4}, Case{R"(["[[[[", "\"[["])", 1},
                        Case{R"([[]] [[[]]])", 3}, Case{"]]]][", 1}}) {
    EXPECT_EQ(engine::JsonNestingDepth(c.text), c.depth) << c.text;
  }
  // The second argument caps the count, so the result means "at least 10" here and not the true
  // depth of 100000.
  EXPECT_EQ(engine::JsonNestingDepth(std::string(100000, '['), 10), 10u) << "counting stops at the limit";
  std::string error;
  // Only brackets are counted and the text need not be valid JSON, so unclosed ones will do. The
  // limit is inclusive: 128 passes and 129 fails.
  EXPECT_TRUE(engine::CheckJsonDepth(std::string(128, '['), "x", &error));
  EXPECT_FALSE(engine::CheckJsonDepth(std::string(129, '['), "x", &error));
  EXPECT_EQ(error, "x: nested deeper than 128 levels");
}

TEST(Layout, MissingWorldSceneNamesTheFile) {
  // Both folders are declared before the engine, so they are destroyed after it and still exist
  // while it shuts down. Nothing is written to the data folder, so the world scene cannot be
  // found.
  testing_support::TempDir data;
  testing_support::TempDir save;
  engine::EngineOptions o;
  o.folders = {data.path(), save.path()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::Engine e(o);
  std::string error;
  EXPECT_FALSE(e.Initialize(&error));
  EXPECT_NE(error.find("World.json"), std::string::npos) << error;
}

// A number too large for a double is a JSON error of its own kind: it fails the layout with a
// message, as a syntax error does, instead of escaping as an exception.
TEST(Layout, ANumberOutOfRangeFailsTheLayoutWithAMessage) {
  engine::ComponentRegistry registry;
  engine::RegisterUiComponents(registry);
  testing_support::TempDir dir;
  // The loader is used without an engine. The layout is passed as text, and "big.json" is only the
  // name to show in messages; no such file is created.
  engine::LayoutLoader loader(registry, dir.path());
  // A double ends near 1.8e308, so both exponents are out of range. The two texts vary the sign,
  // the case of the exponent letter and the field.
  for (const char* text :
       {R"({"objects": [{"name": "A", "pos": [2E3566, 0]}]})", R"({"objects": [{"name": "A", "scale": [-1e400, 1]}]})"}) {
    // A new scene for each text keeps one failed build from affecting the next.
    engine::Scene scene("S");
    std::string error;
    EXPECT_FALSE(loader.BuildSceneFromText(scene, "big.json", text, &error));
    EXPECT_NE(error.find("big.json: not valid JSON"), std::string::npos) << error;
  }
}
