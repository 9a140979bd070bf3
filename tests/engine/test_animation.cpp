#include <gtest/gtest.h>

#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "support/test_world.h"

using engine::Animation;
using testing_support::TestEngine;

namespace {

class EndCounter : public engine::Component {
 public:
  int ends = 0;
  std::string chain;  // a clip to start from the end handler
  void OnEnd() {
    ++ends;
    if (!chain.empty()) gameObject().GetComponent<Animation>()->Play(chain);
  }
};

void RegisterEndCounter(engine::Engine& _e) {
  _e.registry().Register<EndCounter>("EndCounter").Method("OnEnd", &EndCounter::OnEnd);
}

// A template with its clips and an end handler bound from inside the template, placed by a scene.
const testing_support::Files kFiles = {
    {"templates/Icon.json", R"({"object": {"name": "Icon", "pos": [10, 20], "scale": [2, 2], "components": [
       {"type": "EndCounter"},
       {"type": "Animation", "clips": [
         {"name": "grow", "scale": [[0, 1, 1], [0.5, 2, 3]], "offset": [[0, 0, 0], [0.5, 10, -20]],
          "onEnd": {"target": ".", "component": "EndCounter", "method": "OnEnd"}},
         {"name": "blink", "length": 0},
         {"name": "wait", "length": 0.25}]}]}})"},
    {"scenes/World.json", R"({"objects": [{"name": "Holder", "children": [{"name": "Icon", "template": "templates/Icon.json"}]}]})"},
};

}  // namespace

TEST(Animation, ClipRunsItsKeysThenShowsItsEndAndRunsItsHandlerOnce) {
  TestEngine te(kFiles, RegisterEndCounter);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* icon = te.world().Find("Icon");
  auto* anim = icon->GetComponent<Animation>();
  auto* counter = icon->GetComponent<EndCounter>();
  ASSERT_TRUE(anim->Play("grow"));
  struct Step {
    float at;  // seconds of frames run so far
    float sx, sy, x, y;
    bool playing;
  };
  // Scale multiplies the rest scale (2, 2); offsets move from the rest position (10, 20).
  const Step steps[] = {
      {0.0f, 2.0f, 2.0f, 10.0f, 20.0f, true},
      {0.25f, 3.0f, 4.0f, 15.0f, 10.0f, true},
      {0.5f, 4.0f, 6.0f, 20.0f, 0.0f, false},
      {1.0f, 4.0f, 6.0f, 20.0f, 0.0f, false},  // the end pose stays
  };
  float ran = 0.0f;
  for (const Step& s : steps) {
    while (ran < s.at - 1e-6f) {
      te.Frames(1, 0.125f);
      ran += 0.125f;
    }
    const engine::Transform& t = icon->transform();
    EXPECT_FLOAT_EQ(t.scale.x, s.sx) << s.at;
    EXPECT_FLOAT_EQ(t.scale.y, s.sy) << s.at;
    EXPECT_FLOAT_EQ(t.position.x, s.x) << s.at;
    EXPECT_FLOAT_EQ(t.position.y, s.y) << s.at;
    EXPECT_EQ(anim->IsPlaying("grow"), s.playing) << s.at;
  }
  EXPECT_EQ(counter->ends, 1);
}

TEST(Animation, PlayReplacesTheRunningClipAndAHandlerMayStartTheNext) {
  TestEngine te(kFiles, RegisterEndCounter);
  engine::GameObject* icon = te.world().Find("Icon");
  auto* anim = icon->GetComponent<Animation>();
  auto* counter = icon->GetComponent<EndCounter>();
  anim->Play("grow");
  te.Frames(1, 0.25f);
  ASSERT_TRUE(anim->Play("wait"));  // replaced: the first clip's handler never runs
  EXPECT_TRUE(anim->IsPlaying("wait"));
  EXPECT_FLOAT_EQ(anim->PlayingTime(), 0.0f);
  EXPECT_FLOAT_EQ(icon->transform().scale.x, 2.0f);  // a clip without keys shows the rest pose
  te.Frames(2, 0.125f);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(counter->ends, 0);

  counter->chain = "wait";
  anim->Play("grow");
  te.Frames(1, 0.5f);
  EXPECT_EQ(counter->ends, 1);
  EXPECT_TRUE(anim->IsPlaying("wait"));

  anim->Stop();
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(icon->transform().scale.x, 2.0f);
  EXPECT_FLOAT_EQ(icon->transform().position.x, 10.0f);
}

TEST(Animation, ZeroLengthClipEndsAtItsFirstStepAndUnknownClipsAreRefused) {
  TestEngine te(kFiles, RegisterEndCounter);
  auto* anim = te.world().Find("Icon")->GetComponent<Animation>();
  ASSERT_TRUE(anim->Play("blink"));
  EXPECT_TRUE(anim->IsPlaying("blink"));
  te.Frames(1, 0.0f);
  EXPECT_FALSE(anim->IsPlaying());

  engine::ScopedLogCapture log;
  EXPECT_FALSE(anim->Play("nope"));
  EXPECT_TRUE(log.Contains("has no clip 'nope'")) << log.text();
  EXPECT_FALSE(anim->IsPlaying());
}

TEST(Animation, BadClipsFailTheLayoutWithAClearError) {
  struct Case {
    const char* clips;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name": "a"})", "clips are a list"},
      {R"([{"length": 1}])", "a clip needs a \"name\""},
      {R"([{"name": "a"}, {"name": "a"}])", "a second clip named 'a'"},
      {R"([{"name": "a", "scale": [[0.5, 1, 1], [0.2, 1, 1]]}])", "times start at 0 and never go back"},
      {R"([{"name": "a", "offset": [[0, 1]]}])", "expected [time, x, y]"},
      {R"([{"name": "a", "length": -1}])", "seconds of 0 or more"},
      {R"([{"name": "a", "speed": 2}])", "unknown key \"speed\""},
      {R"([{"name": "a", "onEnd": {"target": ".", "component": "EndCounter", "method": "Nope"}}])", "no handler method 'Nope'"},
  };
  for (const Case& c : cases) {
    const std::string world = std::string(R"({"objects": [{"name": "O", "components": [{"type": "EndCounter"}, {"type": "Animation", "clips": )") +
                              c.clips + "}]}]}";
    TestEngine te(testing_support::Files{{"scenes/World.json", world}}, RegisterEndCounter);
    EXPECT_FALSE(te.initialized()) << c.clips;
    EXPECT_NE(te.initError().find(c.error), std::string::npos) << c.clips << " gave: " << te.initError();
  }
}
