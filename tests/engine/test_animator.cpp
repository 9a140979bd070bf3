/*
 * Drives Animator state machines by setting parameters and then either running frames or calling
 * Evaluate directly, which steps the controller by a given time without running the clips. The
 * fixture places one model from a template, and its tests follow a parameter through a transition
 * to the states, the motions played by the Animation components and the objects shown or hidden.
 * Other tests build small controllers as layout text to check condition modes, exit times, layers,
 * warnings and load errors. The last ones read or fill an AnimatorController in code, without a
 * scene layout. Frame and state times are mostly binary fractions, so exit times are met exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "support/test_world.h"

using engine::Animation;
using engine::Animator;
using engine::GameObject;
using testing_support::Files;
using testing_support::TestEngine;

namespace {

// A model as the art tool makes them: a body that moves, eyes and Z's switched per state, an
// int "state" the game writes every frame and one-frame triggers.
constexpr const char* kModel = R"({"object": {"name": "Model", "components": [
  {"type": "Animator",
   "parameters": {"state": 1, "isIdle": false, "isSelect": false, "touchMotNumber": 0},
   "layers": [{"name": "Base", "defaultState": "STAND",
     "states": [
       {"name": "SLEEP", "motions": [{"target": "./Body", "clip": "doze"}],
        "show": ["./Face/EyesClosed", "./Zzz"], "hide": ["./Face/EyesOpen"]},
       {"name": "STAND", "motions": [{"target": "./Body", "clip": "breathe"}],
        "show": ["./Face/EyesOpen"], "hide": ["./Face/EyesClosed", "./Zzz"]},
       {"name": "JOY", "length": 0.5, "motions": [{"target": "./Body", "clip": "hop"}, {"clip": "glow"}]},
       {"name": "TOUCH", "motions": [{"target": "./Body", "clip": "wiggle"}]}],
     "transitions": [
       {"from": "ANY", "to": "SLEEP", "conditions": [{"param": "state", "mode": "Equals", "value": 2}]},
       {"from": "SLEEP", "to": "STAND", "conditions": [{"param": "state", "mode": "NotEqual", "value": 2}]},
       {"from": "STAND", "to": "JOY", "conditions": [{"param": "isSelect", "mode": "If"}]},
       {"from": "STAND", "to": "TOUCH", "conditions": [{"param": "touchMotNumber", "mode": "Greater", "value": 0}]},
       {"from": "JOY", "to": "STAND", "exitTime": 1.0},
       {"from": "TOUCH", "to": "STAND", "exitTime": 1.0}]}]},
  {"type": "Animation", "clips": [
    {"name": "glow", "length": 0.5, "scale": [[0, 1, 1], [0.5, 1.2, 1.2]]},
    {"name": "shake", "length": 5, "offset": [[0, 0, 0], [5, 5, 0]]}]}],
 "children": [
   {"name": "Body", "pos": [0, 40], "components": [{"type": "Animation", "clips": [
     {"name": "breathe", "loop": true, "scale": [[0, 1, 1], [1, 1.1, 1.1], [2, 1, 1]]},
     {"name": "doze", "loop": true, "offset": [[0, 0, 0], [2, 0, 8], [4, 0, 0]]},
     {"name": "hop", "offset": [[0, 0, 0], [0.25, 0, -30], [0.5, 0, 0]]},
     {"name": "wiggle", "rotation": [[0, 0], [0.25, 10], [0.5, -10], [0.75, 0]]}]}]},
   {"name": "Face", "children": [{"name": "EyesOpen"}, {"name": "EyesClosed", "active": false}]},
   {"name": "Zzz", "active": false}]}})";

// The placement is pasted in as the scene's list of objects, so a test can override fields of the
// template's components. Its object must be named "Anima", the name Model looks for.
Files ModelFiles(const std::string& _placement = R"({"name": "Anima", "template": "templates/Model.json"})") {
  return Files{{"templates/Model.json", kModel}, {"scenes/World.json", R"({"objects": [)" + _placement + "]}"}};
}

// Borrowed pointers into the world of one TestEngine, valid only while that engine lives.
struct Model {
  GameObject* root = nullptr;
  Animator* animator = nullptr;
  GameObject* body = nullptr;

  // When the layout failed to load there may be no "Anima"; all pointers then stay null, for the
  // caller to check before use.
  explicit Model(TestEngine& _te) {
    root = _te.world().Find("Anima");
    if (!root) return;
    animator = root->GetComponent<Animator>();
    body = root->FindPath("Body");
  }
  // Needs a model that was found, since it reads through body without a check.
  [[nodiscard]] Animation* bodyAnimation() const { return body->GetComponent<Animation>(); }
  // Reads the object's own flag, the one the "show" and "hide" lists are expected to switch. The
  // path must exist, since the result of FindPath is used as it is.
  [[nodiscard]] bool Active(const char* _path) const { return root->FindPath(_path)->activeSelf(); }
};

class AnimatorModel : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so te must stay declared before model,
  // whose constructor searches te's world.
  AnimatorModel() : te(ModelFiles()), model(te) {}
  // Fatal checks belong here and not in the constructor: gtest's ASSERT macros return from the
  // function, which a constructor does not allow. A failure here also keeps the test body from
  // running on null pointers.
  void SetUp() override {
    ASSERT_TRUE(te.initialized()) << te.initError();
    ASSERT_NE(model.animator, nullptr);
  }
  TestEngine te;
  Model model;
};

}  // namespace

TEST_F(AnimatorModel, StartsInItsDefaultStateWithItsMotionsAndShowLists) {
  EXPECT_EQ(model.animator->layerCount(), 1);
  EXPECT_EQ(model.animator->GetCurrentStateName(0), "STAND");
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));
  EXPECT_FALSE(model.animator->IsInState(0, "SLEEP"));
  EXPECT_TRUE(model.Active("Face/EyesOpen"));
  EXPECT_FALSE(model.Active("Face/EyesClosed"));
  EXPECT_FALSE(model.Active("Zzz"));
  EXPECT_TRUE(model.bodyAnimation()->IsPlaying("breathe"));
  // No "length": the state lasts as long as its first motion's clip.
  te.Frames(1, 0.5f);
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateTime(0), 0.5f);
  // "breathe" has its last key at 2 s, so 0.5 s is a quarter of the state.
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateNormalizedTime(0), 0.25f);
  // Layers and states that do not exist.
  EXPECT_EQ(model.animator->GetCurrentStateName(1), "");
  // A negative index is handled like one past the end.
  EXPECT_EQ(model.animator->GetCurrentStateName(-1), "");
  // The name of a missing layer reads as "", but asking for "" must still not count as being in a
  // state.
  EXPECT_FALSE(model.animator->IsInState(1, ""));
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateNormalizedTime(3), 0.0f);
}

TEST_F(AnimatorModel, ParameterChangeTakesEffectInTheSameFrameAndAnyDoesNotReenter) {
  model.animator->SetInteger("state", 2);
  // Evaluate with 0 seconds tests the transitions without moving time, so the new state is entered
  // with its time at 0.
  model.animator->Evaluate(0.0f);
  EXPECT_TRUE(model.animator->IsInState(0, "SLEEP"));
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateTime(0), 0.0f);
  EXPECT_TRUE(model.Active("Zzz"));
  EXPECT_TRUE(model.Active("Face/EyesClosed"));
  EXPECT_FALSE(model.Active("Face/EyesOpen"));
  EXPECT_TRUE(model.bodyAnimation()->IsPlaying("doze"));

  // The game keeps writing 2: the ANY transition holds every frame but never restarts SLEEP.
  for (int i = 0; i < 8; ++i) {
    // Eight frames of 0.125 s make 1 s. If ANY entered SLEEP again while already in it, the state
    // time and the clip's time below would fall back to 0 each frame.
    model.animator->SetInteger("state", 2);
    te.Frames(1, 0.125f);
  }
  EXPECT_TRUE(model.animator->IsInState(0, "SLEEP"));
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateTime(0), 1.0f);
  EXPECT_FLOAT_EQ(model.bodyAnimation()->PlayingTime(), 1.0f);
  // "doze" moves from 0 to 8 over 2 s; after 1 s that is 4, on top of the rest position 40.
  EXPECT_FLOAT_EQ(model.body->transform().position.y, 44.0f);

  // Leaving takes the transition of SLEEP itself, on NotEqual 2. The ANY transition no longer
  // holds, so it cannot bring SLEEP back.
  model.animator->SetInteger("state", 1);
  model.animator->Evaluate(0.0f);
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));
  // The lists of STAND undo those of SLEEP. An object named in neither would keep the state it was
  // left in.
  EXPECT_FALSE(model.Active("Zzz"));
  EXPECT_TRUE(model.Active("Face/EyesOpen"));
}

TEST_F(AnimatorModel, OneFrameTriggerPlaysItsStateThenExitTimeReturnsToStand) {
  GameObject* root = model.root;
  auto* glow = root->GetComponent<Animation>();
  // Set for exactly one frame. Left at true, it would start JOY again as soon as STAND was back.
  model.animator->SetBool("isSelect", true);
  te.Frames(1, 0.125f);
  model.animator->SetBool("isSelect", false);
  EXPECT_TRUE(model.animator->IsInState(0, "JOY"));
  EXPECT_TRUE(model.bodyAnimation()->IsPlaying("hop"));
  EXPECT_TRUE(glow->IsPlaying("glow"));  // a motion without a target plays on the object itself

  // JOY lasts 0.5 s. The Animator runs before the clips of its frame, so glow, started in the
  // same frame as JOY, has played out (in its end pose) one frame before the exit time.
  te.Frames(3, 0.125f);
  EXPECT_TRUE(model.animator->IsInState(0, "JOY"));
  // The frame that entered JOY adds nothing to its time: three frames of 0.125 s after it give
  // 0.375 of 0.5 s, which is 0.75.
  EXPECT_FLOAT_EQ(model.animator->GetCurrentStateNormalizedTime(0), 0.75f);
  EXPECT_FALSE(glow->IsPlaying());
  EXPECT_FLOAT_EQ(root->transform().scale.x, 1.2f);
  // The fourth frame brings JOY to 0.5 s, a normalized time of 1.0, and reaching the exit time is
  // enough to leave.
  te.Frames(1, 0.125f);
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));
  EXPECT_FLOAT_EQ(root->transform().scale.x, 1.0f);  // back at rest once JOY is left
  EXPECT_TRUE(model.bodyAnimation()->IsPlaying("breathe"));

  // The trigger is gone: STAND stays.
  te.Frames(10, 0.125f);
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));
}

TEST_F(AnimatorModel, LeavingAStateStopsItsMotionsAndPutsTheirObjectsAtRest) {
  model.animator->SetInteger("touchMotNumber", 1);
  // The value is seen by this one evaluation and then set back, so TOUCH is entered once and is
  // not asked for again after its exit.
  model.animator->Evaluate(0.0f);
  model.animator->SetInteger("touchMotNumber", 0);
  ASSERT_TRUE(model.animator->IsInState(0, "TOUCH"));
  te.Frames(1, 0.25f);
  // The key of "wiggle" at 0.25 s holds 10 degrees.
  EXPECT_FLOAT_EQ(model.body->transform().rotation, 10.0f);

  // SLEEP from TOUCH through ANY, half-way through the wiggle: the body turns back at once.
  model.animator->SetInteger("state", 2);
  model.animator->Evaluate(0.0f);
  EXPECT_TRUE(model.animator->IsInState(0, "SLEEP"));
  // No frame has run since the switch, so it is the change of state that resets the rotation, not
  // the clips' own update. The position is 40 because "doze" starts at an offset of 0.
  EXPECT_FLOAT_EQ(model.body->transform().rotation, 0.0f);
  EXPECT_FLOAT_EQ(model.body->transform().position.y, 40.0f);

  // An object that code set to another clip in the meantime is not stopped.
  model.animator->SetInteger("state", 1);
  // Going from SLEEP to JOY passes through STAND. A layer takes one transition per evaluation, so
  // it needs two calls with the trigger set between them.
  model.animator->Evaluate(0.0f);
  model.animator->SetBool("isSelect", true);
  model.animator->Evaluate(0.0f);
  model.animator->SetBool("isSelect", false);
  ASSERT_TRUE(model.animator->IsInState(0, "JOY"));
  auto* own = model.root->GetComponent<Animation>();
  // Replaces the "glow" that JOY started on the same Animation. When JOY ends, its motion is no
  // longer the one playing there.
  ASSERT_TRUE(own->Play("shake"));
  // Five frames give 0.625 s, more than JOY's 0.5 s, but far from the 5 s of "shake". It could be
  // missing afterwards only if leaving the state had stopped it.
  te.Frames(5, 0.125f);
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));
  EXPECT_TRUE(own->IsPlaying("shake"));
}

TEST_F(AnimatorModel, ParametersOfTheWrongTypeOrNameChangeNothingAndWarnOnce) {
  engine::ScopedLogCapture log;
  model.animator->SetBool("state", true);
  // The repeated call is there for the check below that the warning appears once.
  model.animator->SetBool("state", true);
  model.animator->SetInteger("mood", 3);
  EXPECT_EQ(model.animator->GetInteger("state"), 1);
  // Reading an unknown int gives 0, and reading an int as a bool gives false; neither creates the
  // parameter.
  EXPECT_EQ(model.animator->GetInteger("mood"), 0);
  EXPECT_FALSE(model.animator->GetBool("touchMotNumber"));
  EXPECT_TRUE(model.animator->HasParameter("isIdle"));
  EXPECT_FALSE(model.animator->HasParameter("mood"));
  const std::string& text = log.text();
  EXPECT_TRUE(log.Contains("setting parameter 'state' as a bool, but it is an int")) << text;
  EXPECT_TRUE(log.Contains("setting an unknown parameter 'mood'")) << text;
  // The first and the last place of the name are the same, so it occurs once in the log.
  EXPECT_EQ(text.find("'state'"), text.rfind("'state'")) << text;
  EXPECT_TRUE(log.Contains("'touchMotNumber'")) << text;

  model.animator->SetBool("isIdle", true);
  EXPECT_TRUE(model.animator->GetBool("isIdle"));
  model.animator->SetInteger("touchMotNumber", -4);
  EXPECT_EQ(model.animator->GetInteger("touchMotNumber"), -4);
}

TEST(Animator, SceneSetsSomeParametersOfATemplateAndKeepsTheOthers) {
  // The scene names the component again and gives just one parameter. Its value replaces the
  // template's, while the other parameters, layers and states remain.
  TestEngine te(ModelFiles(R"({"name": "Anima", "template": "templates/Model.json",
                               "components": [{"type": "Animator", "parameters": {"state": 2}}]})"));
  ASSERT_TRUE(te.initialized()) << te.initError();
  Model model(te);
  EXPECT_EQ(model.animator->GetInteger("state"), 2);
  EXPECT_TRUE(model.animator->HasParameter("isSelect"));
  EXPECT_TRUE(model.animator->IsInState(0, "STAND"));  // the wake enters the default state
  // The ANY transition on "state" 2 is first tested in this frame, so for a moment after the wake
  // the object stands although its parameter asks for sleep.
  te.Frames(1);
  EXPECT_TRUE(model.animator->IsInState(0, "SLEEP"));
}

namespace {

// One layer A -> B on one condition, with an int "n" and a bool "b".
std::string OneTransition(const std::string& _conditions, const std::string& _extraStates = "",
                          const std::string& _extraTransitions = "") {
  // The pieces are pasted in unchecked. Extra states and transitions must start with a comma, and
  // the conditions may be followed by more keys of the same transition, such as "exitTime". No
  // "defaultState" is given, so the layer starts in its first state, A.
  return R"({"objects": [{"name": "Anima", "components": [{"type": "Animator", "parameters": {"n": 0, "b": false},
    "layers": [{"states": [{"name": "A"}, {"name": "B"})" +
         _extraStates + R"(],
      "transitions": [{"from": "A", "to": "B", "conditions": )" +
         _conditions + "}" + _extraTransitions + "]}]}]}]}";
}

}  // namespace

TEST(Animator, ConditionModesCompareTheirParameter) {
  struct Case {
    const char* conditions;
    int n;
    bool b;
    bool fires;
  };
  // Greater and Less are strict: the rows with a value equal to the limit do not fire.
  const Case cases[] = {
      {R"([{"param": "n", "mode": "Equals", "value": 2}])", 2, false, true},
      {R"([{"param": "n", "mode": "Equals", "value": 2}])", 3, false, false},
      {R"([{"param": "n", "mode": "NotEqual", "value": 2}])", 3, false, true},
      {R"([{"param": "n", "mode": "NotEqual", "value": 2}])", 2, false, false},
      {R"([{"param": "n", "mode": "Greater", "value": 2}])", 3, false, true},
      {R"([{"param": "n", "mode": "Greater", "value": 2}])", 2, false, false},
      {R"([{"param": "n", "mode": "Less", "value": -1}])", -2, false, true},
      {R"([{"param": "n", "mode": "Less", "value": -1}])", -1, false, false},
      {R"([{"param": "b", "mode": "If"}])", 0, true, true},
      {R"([{"param": "b", "mode": "If"}])", 0, false, false},
      {R"([{"param": "b", "mode": "IfNot"}])", 0, false, true},
      {R"([{"param": "b", "mode": "IfNot"}])", 0, true, false},
      // Every condition must hold.
      {R"([{"param": "n", "mode": "Greater", "value": 0}, {"param": "b", "mode": "If"}])", 1, true, true},
      {R"([{"param": "n", "mode": "Greater", "value": 0}, {"param": "b", "mode": "If"}])", 1, false, false},
      {R"([{"param": "n", "mode": "Greater", "value": 0}, {"param": "b", "mode": "If"}])", 0, true, false},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh engine, since B has no transition back to A.
    TestEngine te(Files{{"scenes/World.json", OneTransition(c.conditions)}});
    ASSERT_TRUE(te.initialized()) << te.initError();
    auto* animator = te.world().Find("Anima")->GetComponent<Animator>();
    // Both parameters are set in every row, including the one its condition does not test.
    animator->SetInteger("n", c.n);
    animator->SetBool("b", c.b);
    animator->Evaluate(0.0f);
    EXPECT_EQ(animator->IsInState(0, "B"), c.fires) << c.conditions << " n=" << c.n << " b=" << c.b;
  }
}

TEST(Animator, OneTransitionPerLayerAndEvaluationAndExitTimeWaitsForTheConditions) {
  // A -> B -> C -> A, each after half its length once "b" holds; a state of no motions lasts 1 s.
  const std::string layout =
      OneTransition(R"([{"param": "b", "mode": "If"}], "exitTime": 0.5)", R"(, {"name": "C", "length": 2})",
                    R"(, {"from": "B", "to": "C", "exitTime": 0},
                                                {"from": "C", "to": "A", "exitTime": 0.5, "conditions": [{"param": "b", "mode": "If"}]})");
  TestEngine te(Files{{"scenes/World.json", layout}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* animator = te.world().Find("Anima")->GetComponent<Animator>();
  // 0.75 s of a 1 s state is past the exit time 0.5. Passing it does not use it up: the transition
  // stays possible until "b" holds too.
  animator->Evaluate(0.75f);
  EXPECT_TRUE(animator->IsInState(0, "A"));  // past the exit time, but "b" does not hold
  animator->SetBool("b", true);
  // No time is added, yet A is still at 0.75 s, so setting "b" is now enough. B could leave at
  // once with its exit time of 0, but has to wait for the next evaluation.
  animator->Evaluate(0.0f);
  EXPECT_TRUE(animator->IsInState(0, "B"));  // not on to C in the same evaluation
  // An exit time of 0 without conditions fires on the first evaluation after the entry, even one
  // of 0 seconds.
  animator->Evaluate(0.0f);
  EXPECT_TRUE(animator->IsInState(0, "C"));
  animator->Evaluate(0.5f);
  EXPECT_TRUE(animator->IsInState(0, "C"));  // a quarter of its 2 s
  // C is now at 1 s of its 2 s, exactly the exit time of 0.5, and "b" still holds. A stays current
  // afterwards, because its own time starts again at 0.
  animator->Evaluate(0.5f);
  EXPECT_TRUE(animator->IsInState(0, "A"));
}

TEST(Animator, LayersRunSideBySide) {
  const char* layout =
      R"({"objects": [{"name": "Anima", "components": [{"type": "Animator", "parameters": {"blink": false, "state": 0},
    "layers": [
      {"name": "Body", "states": [{"name": "STAND"}, {"name": "SLEEP"}],
       "transitions": [{"from": "ANY", "to": "SLEEP", "conditions": [{"param": "state", "mode": "Equals", "value": 2}]}]},
      {"name": "Eyes", "defaultState": "OPEN", "states": [{"name": "SHUT", "length": 0.2}, {"name": "OPEN"}],
       "transitions": [{"from": "OPEN", "to": "SHUT", "conditions": [{"param": "blink", "mode": "If"}]},
                       {"from": "SHUT", "to": "OPEN", "exitTime": 1}]}]}]}]})";
  TestEngine te(Files{{"scenes/World.json", layout}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* animator = te.world().Find("Anima")->GetComponent<Animator>();
  EXPECT_EQ(animator->layerCount(), 2);
  // "defaultState" wins over the order of the list, where SHUT comes first.
  EXPECT_TRUE(animator->IsInState(1, "OPEN"));
  animator->SetBool("blink", true);
  animator->SetInteger("state", 2);
  // The limit of one transition applies to each layer on its own, so both layers change in this
  // one call.
  animator->Evaluate(0.0f);
  animator->SetBool("blink", false);
  EXPECT_TRUE(animator->IsInState(0, "SLEEP"));
  EXPECT_TRUE(animator->IsInState(1, "SHUT"));
  // 0.25 s is past the 0.2 s length of SHUT, a normalized time of 1.25, so the eyes open. The
  // first layer remains in SLEEP, where its ANY transition may not enter again.
  animator->Evaluate(0.25f);
  EXPECT_TRUE(animator->IsInState(0, "SLEEP"));
  EXPECT_TRUE(animator->IsInState(1, "OPEN"));
}

TEST(Animator, MissingMotionTargetsAndClipsWarnOnceAndTheRestPlays) {
  const char* layout = R"({"objects": [{"name": "Anima", "components": [{"type": "Animator", "parameters": {"go": false},
    "layers": [{"states": [
      {"name": "IDLE"},
      {"name": "MOVE", "show": ["./Gone"], "motions": [{"target": "./Nope", "clip": "x"}, {"target": "./Plain", "clip": "x"},
                                         {"target": "./Body", "clip": "nope"}, {"target": "./Body", "clip": "bob"}]}],
      "transitions": [{"from": "IDLE", "to": "MOVE", "conditions": [{"param": "go", "mode": "If"}]},
                      {"from": "MOVE", "to": "IDLE", "conditions": [{"param": "go", "mode": "IfNot"}]}]}]}],
    "children": [{"name": "Plain"}, {"name": "Body", "components": [{"type": "Animation", "clips": [{"name": "bob", "length": 1}]}]}]}]})";
  TestEngine te(Files{{"scenes/World.json", layout}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  auto* animator = te.world().Find("Anima")->GetComponent<Animator>();
  auto* bob = te.world().Find("Body")->GetComponent<Animation>();
  // Loading has accepted the missing paths and clips; they are reported when the state that uses
  // them is entered. The capture therefore starts after the load.
  engine::ScopedLogCapture log;
  // MOVE is entered three times, which would show any warning that repeats per entry.
  for (int i = 0; i < 3; ++i) {
    animator->SetBool("go", true);
    animator->Evaluate(0.0f);
    EXPECT_TRUE(animator->IsInState(0, "MOVE"));
    // "bob" is the last of the four motions, so the three before it must be skipped without ending
    // the list.
    EXPECT_TRUE(bob->IsPlaying("bob"));
    animator->SetBool("go", false);
    animator->Evaluate(0.0f);
    EXPECT_TRUE(animator->IsInState(0, "IDLE"));
  }
  const std::string& text = log.text();
  for (const char* part : {"no object at show path './Gone'", "no object at motion target path './Nope'",
                           "the motion target './Plain' has no Animation", "the motion target './Body' has no clip 'nope'"}) {
    // Finding the same place from the front and from the back means that the text occurs exactly
    // once.
    const size_t first = text.find(part);
    EXPECT_NE(first, std::string::npos) << part << " in " << text;
    EXPECT_EQ(first, text.rfind(part)) << part << " more than once in " << text;
  }
  // The state's first motion was never found: the state lasts 1 s.
  animator->SetBool("go", true);
  // This call enters MOVE at time 0 and the next one adds 0.5 s, half of the 1 s the state falls
  // back on.
  animator->Evaluate(0.0f);
  animator->Evaluate(0.5f);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateNormalizedTime(0), 0.5f);
}

TEST(Animator, BadControllersFailTheLayoutWithTheirPlace) {
  struct Case {
    const char* layers;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "SLEPE", "exitTime": 1}]}])",
       "layer 0 transition 0 (A to SLEPE): \"to\" names an unknown state 'SLEPE'"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "Z", "to": "A", "exitTime": 1}]}])",
       "\"from\" names an unknown state 'Z'"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "ANY", "to": "ANY", "exitTime": 1}]}])", "unknown state 'ANY'"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "Equal", "value": 1}]}]}])",
       "condition 0: unknown mode 'Equal'"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}])",
       "a transition without conditions needs an \"exitTime\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": []}]}])", "needs an \"exitTime\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "m", "mode": "Equals", "value": 1}]}]}])",
       "layer 0 transition 0 condition 0: no parameter named 'm'"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "If"}]}]}])",
       "parameter 'n' is an int, which this mode does not test"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "b", "mode": "Less", "value": 1}]}]}])",
       "parameter 'b' is a bool"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "Less"}]}]}])",
       "mode 'Less' needs an integer \"value\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "b", "mode": "If", "value": 1}]}]}])",
       "takes no \"value\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "Less", "value": 1.5}]}]}])",
       "\"value\": expected a 32-bit integer"},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]}])",
       "\"exitTime\": expected 0 or more"},
      {R"([{"defaultState": "NOPE", "states": [{"name": "A"}]}])", "\"defaultState\": no state named 'NOPE'"},
      {R"([{"defaultState": 1, "states": [{"name": "A"}]}])", "\"defaultState\": expected a text"},
      {R"([{"states": []}])", "a layer needs a list of \"states\", at least one"},
      {R"([{"name": "Base"}])", "layer 0 'Base': a layer needs a list of \"states\""},
      {R"([{"states": [{"name": "A"}, {"name": "A"}]}])", "a second state named 'A'"},
      {R"([{"states": [{"name": "ANY"}]}])", "\"ANY\" stands for every state"},
      {R"([{"states": [{"length": 1}]}])", "state 0: needs a \"name\" text"},
      {R"([{"states": [{"name": "A", "length": 0}]}])", "\"length\": expected seconds of more than 0"},
      {R"([{"states": [{"name": "A", "motions": [{"target": "./Body"}]}]}])", "motion 0: needs a \"clip\" text"},
      {R"([{"states": [{"name": "A", "motions": {"clip": "x"}}]}])", "\"motions\": a list of"},
      {R"([{"states": [{"name": "A", "show": "./Eyes"}]}])", "\"show\": a list of object paths"},
      {R"([{"states": [{"name": "A", "hide": [1]}]}])", "\"hide\": a list of object paths"},
      {R"([{"states": [{"name": "A", "motion": []}]}])", "layer 0 state 0 'A': unknown key \"motion\""},
      {R"([{"states": [{"name": "A", "motions": [{"clip": "x", "speed": 2}]}]}])", "motion 0: unknown key \"speed\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": 1, "duration": 0.2}]}])",
       "(A to A): unknown key \"duration\""},
      {R"([{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "Equals", "value": 1, "threshold": 0}]}]}])",
       "condition 0: unknown key \"threshold\""},
      {R"([{"name": "Base", "states": [{"name": "A"}], "blend": 1}])", "layer 0 'Base': unknown key \"blend\""},
      {R"([{"states": [{"name": "A"}], "transitions": {}}])", "\"transitions\": expected a list"},
      {R"({"states": []})", "layers are a list of"},
      {R"([[]])", "a layer is an object"},
  };
  for (const Case& c : cases) {
    // The row is the whole value of "layers", so it can also be something other than a list. An
    // int "n" and a bool "b" are declared, which lets the rows about parameters fail on the mode
    // or type they are about.
    const std::string world =
        std::string(
            R"({"objects": [{"name": "Anima", "components": [{"type": "Animator", "parameters": {"n": 0, "b": false}, "layers": )") +
        c.layers + "}]}]}";
    TestEngine te(Files{{"scenes/World.json", world}});
    EXPECT_FALSE(te.initialized()) << c.layers;
    EXPECT_NE(te.initError().find(c.error), std::string::npos) << c.layers << "\n gave: " << te.initError();
    // Whatever is wrong inside the controller, the error also names the object, the component's
    // index and type, and the field.
    EXPECT_NE(te.initError().find("'Anima' components[0] 'Animator' field \"layers\""), std::string::npos) << te.initError();
  }
}

TEST(Animator, BadParametersAndFieldsFailTheLayout) {
  struct Case {
    const char* fields;
    const char* error;
  };
  // The integer 3000000000 is rejected because it exceeds 2147483647, the largest 32-bit signed
  // value. A fraction and a text fail with the same message.
  const Case cases[] = {
      {R"("parameters": {"speed": 1.5})", "parameter 'speed': expected a 32-bit integer or true / false"},
      {R"("parameters": {"name": "x"})", "parameter 'name': expected a 32-bit integer"},
      {R"("parameters": {"big": 3000000000})", "parameter 'big': expected a 32-bit integer"},
      {R"("parameters": [1])", "parameters are {\"name\""},
      {R"("controller": {})", "unknown field \"controller\""},
  };
  for (const Case& c : cases) {
    const std::string world =
        std::string(R"({"objects": [{"name": "Anima", "components": [{"type": "Animator", )") + c.fields + "}]}]}";
    TestEngine te(Files{{"scenes/World.json", world}});
    // A parameter of an unsupported type stops the whole layout; it is not dropped with a warning
    // as a wrong set at run time is.
    EXPECT_FALSE(te.initialized()) << c.fields;
    EXPECT_NE(te.initError().find(c.error), std::string::npos) << c.fields << "\n gave: " << te.initError();
  }
}

namespace {

// Collects errors of a controller read on its own, as a tool would.
class ErrorContext final : public engine::LayoutContext {
 public:
  std::vector<std::string> errors;
  // Work put off while reading, kept until RunFixups. Errors found by such work are missing from
  // the list until then.
  std::vector<std::function<void()>> fixups;
  // Must be set before anything calls registry(), which dereferences it. The registry stays owned
  // by the test.
  engine::ComponentRegistry* reg = nullptr;
  // There is no scene behind this context, so no path leads to an object. Reading a controller
  // must work without one.
  [[nodiscard]] GameObject* ResolvePath(const std::string&, GameObject*) const override { return nullptr; }
  [[nodiscard]] GameObject* Anchor() const override { return nullptr; }
  void Defer(std::function<void()> _fixup) override { fixups.push_back(std::move(_fixup)); }
  void AddError(std::string _error) override { errors.push_back(std::move(_error)); }
  [[nodiscard]] engine::ComponentRegistry& registry() const override { return *reg; }
  // Runs the work in the order it was put off and then drops it, so that a second read does not
  // repeat it. A fixup must not defer another one here, as adding to the vector would disturb the
  // loop over it.
  void RunFixups() {
    for (auto& f : fixups) f();
    fixups.clear();
  }
};

}  // namespace

TEST(Animator, ControllerReadsBothKeysFromOneObject) {
  engine::ComponentRegistry registry;
  ErrorContext ctx;
  ctx.reg = &registry;
  engine::AnimatorController controller;
  controller.FromLayout(nlohmann::json::parse(R"({
    "layers": [{"states": [{"name": "A", "motions": [{"clip": "c"}]}, {"name": "B"}],
                "transitions": [{"from": "ANY", "to": "B", "conditions": [{"param": "n", "mode": "Greater", "value": 4}]}]}],
    "parameters": {"n": 3, "on": true}})"),
                        ctx, "here");
  // Has to come before the errors are checked, since a deferred check may still add one. The
  // message below calls front() only when the check fails, that is, when there is an error to
  // show.
  ctx.RunFixups();
  EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  ASSERT_EQ(controller.parameters.size(), 2u);
  EXPECT_EQ(controller.parameters[1].type, engine::AnimatorParameter::Type::BOOL);
  // A bool shares the value field with the ints and is stored as 1 for true.
  EXPECT_EQ(controller.parameters[1].value, 1);
  ASSERT_EQ(controller.layers.size(), 1u);
  const engine::AnimatorLayer& layer = controller.layers[0];
  // States are referred to by index. Without "defaultState" the first one is taken.
  EXPECT_EQ(layer.defaultState, 0);
  // A motion without a target gets the path ".", the object itself.
  EXPECT_EQ(layer.states[0].motions[0].target, ".");
  ASSERT_EQ(layer.transitions.size(), 1u);
  // ANY is not a state of the list and is stored as -1; code that indexes the states by "from"
  // must test for it first.
  EXPECT_EQ(layer.transitions[0].from, -1);
  EXPECT_EQ(layer.transitions[0].to, 1);
  EXPECT_EQ(layer.transitions[0].conditions[0].mode, engine::AnimatorCondition::Mode::GREATER);
  EXPECT_EQ(layer.transitions[0].conditions[0].value, 4);

  // Reads into the same controller a second time. The unknown key is reported, but the valid part
  // still takes effect: "n" goes from 3 to 1. The single error shows that the first read left none
  // behind.
  controller.FromLayout(nlohmann::json::parse(R"({"parameters": {"n": 1}, "states": []})"), ctx, "again");
  ASSERT_EQ(ctx.errors.size(), 1u);
  EXPECT_EQ(ctx.errors[0], "again: unknown key \"states\"");
  EXPECT_EQ(controller.parameters[0].value, 1);
}

TEST(Animator, ControllerSetByCodeStartsAtTheFirstEvaluation) {
  TestEngine te;
  ASSERT_TRUE(te.initialized()) << te.initError();
  GameObject* o = te.world().CreateObject("Coded");
  auto* animator = o->AddComponent<Animator>();
  // The component is added before it has a controller. Without layers, asking for the state name
  // gives "" just as for a missing index.
  EXPECT_EQ(animator->GetCurrentStateName(0), "");
  // A reference, so the lines below fill the component's own controller and not a copy.
  engine::AnimatorController& c = animator->m_controller;
  c.parameters = {{.name = "n", .type = engine::AnimatorParameter::Type::INT, .value = 0}};
  engine::AnimatorLayer layer;
  layer.states.resize(2);
  layer.states[0].name = "A";
  layer.states[1].name = "B";
  // Transitions made in code use the indexes of the states, 0 for A and 1 for B, where a layout
  // uses names. The layout's check for unknown parameters does not apply to them either, so the
  // missing one is met only during evaluation.
  layer.transitions = {
      {.from = 0, .to = 1, .conditions = {{.param = "n", .mode = engine::AnimatorCondition::Mode::EQUALS, .value = 1}}},
      {.from = 1, .to = 0, .conditions = {{.param = "missing", .mode = engine::AnimatorCondition::Mode::EQUALS, .value = 0}}}};
  c.layers = {layer};
  engine::ScopedLogCapture log;
  // Set before the layers have started; entering the first state must keep this 1 and not return
  // to the 0 declared above.
  animator->SetInteger("n", 1);
  animator->Evaluate(0.0f);  // enters A, then takes A -> B at once
  EXPECT_TRUE(animator->IsInState(0, "B"));
  // The condition compares with 0, the value GetInteger gives for an unknown name. If the
  // evaluation used that value as well, the layer would go back to A here.
  animator->Evaluate(0.0f);
  EXPECT_TRUE(animator->IsInState(0, "B"));  // a condition on an unknown parameter never holds
  EXPECT_TRUE(log.Contains("a condition tests an unknown parameter 'missing'")) << log.text();
}
