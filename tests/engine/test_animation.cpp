/*
 * Plays clips on Animation components in small layouts held in memory, runs frames of chosen
 * lengths through TestEngine and compares transforms, opacity and playing state with values worked
 * out by hand. The tests build their own engine, so no clip or counter carries over from one to
 * the next. EndCounter is registered before the layout loads, because the layouts bind a clip's
 * "onEnd" to its method by name. Frame lengths are binary fractions such as 0.125 and 0.25, which
 * add up without rounding. The two tests of bad layouts run no frames: they expect loading to fail
 * with a given part of the error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "support/test_world.h"

using engine::Animation;
using testing_support::TestEngine;

namespace {

class EndCounter : public engine::Component {
 public:
  int ends = 0;
  std::string chain;  // a clip to start from the end handler
  // Counts first, then may call Play while the Animation is still ending its clip, so a test can
  // check that the new clip survives the end of the old one. With an empty chain it only counts.
  void OnEnd() {
    ++ends;
    if (!chain.empty()) gameObject().GetComponent<Animation>()->Play(chain);
  }
};

void RegisterEndCounter(engine::Engine& _e) {
  // The layouts name this component and method as text, so a rename here must be made in their
  // "onEnd" entries too.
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
    {"scenes/World.json",
     R"({"objects": [{"name": "Holder", "children": [{"name": "Icon", "template": "templates/Icon.json"}]}]})"},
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
    // Runs frames of 0.125 s until the row's time is reached: none for 0, two for 0.25. The margin
    // keeps a rounding error in the sum from adding a frame. Rows must be in rising order of time,
    // since frames cannot be taken back.
    while (ran < s.at - 1e-6f) {
      te.Frames(1, 0.125f);
      ran += 0.125f;
    }
    // At 0.25 s the clip is half-way through its 0.5 s. The scale track gives (1.5, 2), times the
    // rest (2, 2) is (3, 4); the offset (5, -10) added to (10, 20) gives (15, 10).
    const engine::Transform& t = icon->transform();
    EXPECT_FLOAT_EQ(t.scale.x, s.sx) << s.at;
    EXPECT_FLOAT_EQ(t.scale.y, s.sy) << s.at;
    EXPECT_FLOAT_EQ(t.position.x, s.x) << s.at;
    EXPECT_FLOAT_EQ(t.position.y, s.y) << s.at;
    // The clip has no "length", so it ends at its last key: at exactly 0.5 s it already counts as
    // ended.
    EXPECT_EQ(anim->IsPlaying("grow"), s.playing) << s.at;
  }
  // Four more frames ran after the end, between 0.5 s and 1 s, and must not have called the
  // handler again.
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
  // Two frames of 0.125 s make up the whole 0.25 s of "wait". It has no handler of its own, so a
  // count above 0 could only come from the replaced "grow".
  te.Frames(2, 0.125f);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(counter->ends, 0);

  // From here the handler starts "wait" itself. One frame of 0.5 s plays all of "grow", and
  // afterwards "wait" must be the running clip: clearing the playing state after the handler had
  // run would lose it.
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
  // A frame of 0 seconds is still a step, and it is enough to end a clip of length 0. Play alone
  // does not end it, as the check before shows.
  te.Frames(1, 0.0f);
  EXPECT_FALSE(anim->IsPlaying());

  // The capture starts only now, so the text it holds comes from the refused Play and not from
  // loading the layout.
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
  // The row's text becomes the whole value of "clips", which lets a row give something other than
  // a list. EndCounter is registered here as well, so the last row fails on its method name and
  // not on an unknown component type.
  for (const Case& c : cases) {
    const std::string world =
        std::string(R"({"objects": [{"name": "O", "components": [{"type": "EndCounter"}, {"type": "Animation", "clips": )") +
        c.clips + "}]}]}";
    TestEngine te(testing_support::Files{{"scenes/World.json", world}}, RegisterEndCounter);
    EXPECT_FALSE(te.initialized()) << c.clips;
    // Looks for a part of the message only; on a mismatch the output shows the row and the full
    // error.
    EXPECT_NE(te.initError().find(c.error), std::string::npos) << c.clips << " gave: " << te.initError();
  }
}

namespace {

// An effect with a looping clip that plays by itself, a fade on an object without a
// CanvasGroup, and an object whose clips never touch its opacity.
const testing_support::Files kTrackFiles = {
    {"scenes/World.json", R"({"objects": [
       {"name": "Spark", "rotation": 10, "components": [
         {"type": "EndCounter"},
         {"type": "Animation", "playOnAwake": "spin", "clips": [
           {"name": "spin", "loop": true, "rotation": [[0, 0], [1, 90]],
            "onEnd": {"target": "Spark", "component": "EndCounter", "method": "OnEnd"}},
           {"name": "still", "loop": true}]}]},
       {"name": "Ghost", "components": [
         {"type": "Animation", "clips": [
           {"name": "fade", "alpha": [[0, 1], [1, 0]], "offset": [[0, 0, 0], [1, 0, 10]]},
           {"name": "nod", "scale": [[0, 1, 1], [1, 2, 2]]}]}]},
       {"name": "Plain", "components": [{"type": "Animation", "clips": [{"name": "nod", "scale": [[0, 1, 1], [1, 2, 2]]}]}]},
       {"name": "Sleeper", "active": false, "components": [
         {"type": "Animation", "playOnAwake": "bob", "clips": [{"name": "bob", "loop": true, "offset": [[0, 0, 0], [2, 0, 8]]}]}]}]})"},
};

}  // namespace

TEST(Animation, LoopingClipWrapsAroundWithoutEverEnding) {
  TestEngine te(kTrackFiles, RegisterEndCounter);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* spark = te.world().Find("Spark");
  auto* anim = spark->GetComponent<Animation>();
  EXPECT_TRUE(anim->IsPlaying("spin"));  // started on wake
  EXPECT_FLOAT_EQ(spark->transform().rotation, 10.0f);
  struct Step {
    float frame;     // the length of the next frame
    float rotation;  // rest 10 plus the track
  };
  // The track turns 90 degrees in 1 s. After 0.25 s it adds 22.5 to the rest 10; after 0.75 s it
  // adds 67.5. The third frame reaches 1.25 s, which wraps to 0.25; the fourth is a whole turn of
  // the loop and changes nothing; the last lands on the end exactly and wraps to 0, so the rest
  // value shows.
  const Step steps[] = {{0.25f, 32.5f}, {0.5f, 77.5f}, {0.5f, 32.5f}, {1.0f, 32.5f}, {0.75f, 10.0f}};
  for (const Step& s : steps) {
    te.Frames(1, s.frame);
    EXPECT_FLOAT_EQ(spark->transform().rotation, s.rotation) << "at " << anim->PlayingTime();
    EXPECT_TRUE(anim->IsPlaying("spin"));
  }
  // "spin" has an end handler bound, and the frames above passed its end three times. The count of
  // 0 shows that wrapping is not an end.
  EXPECT_EQ(spark->GetComponent<EndCounter>()->ends, 0);
  EXPECT_EQ(spark->GetComponent<engine::CanvasGroup>(), nullptr);  // no clip fades it

  ASSERT_TRUE(anim->Play("still"));  // a loop of no length holds its pose and keeps playing
  // With a length of 0 there is nothing to wrap the time by, so this loop is a case of its own.
  te.Frames(3, 0.5f);
  EXPECT_TRUE(anim->IsPlaying("still"));
  EXPECT_FLOAT_EQ(spark->transform().rotation, 10.0f);
}

TEST(Animation, AlphaTrackDrivesAGroupAddedOnWakeAndStopGivesTheOpacityBack) {
  TestEngine te(kTrackFiles, RegisterEndCounter);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* ghost = te.world().Find("Ghost");
  auto* anim = ghost->GetComponent<Animation>();
  auto* group = ghost->GetComponent<engine::CanvasGroup>();
  // The group is there before any Play: "Ghost" has a clip with an alpha track, and that is enough
  // on wake. "Plain" has none and gets no group.
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(te.world().Find("Plain")->GetComponent<engine::CanvasGroup>(), nullptr);

  group->m_alpha = 0.8f;  // a fade by code before the clip: the rest opacity
  ASSERT_TRUE(anim->Play("fade"));
  // The alpha track replaces the opacity instead of multiplying it: the first key shows as 1.0,
  // not as 0.8.
  EXPECT_FLOAT_EQ(group->m_alpha, 1.0f);
  te.Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(group->m_alpha, 0.75f);
  EXPECT_FLOAT_EQ(engine::GroupAlpha(*ghost), 0.75f);
  EXPECT_FLOAT_EQ(ghost->transform().position.y, 2.5f);
  // This frame ends at 1.25 s, past the clip's 1 s. The pose is that of the last key and does not
  // run on beyond it.
  te.Frames(1, 1.0f);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(group->m_alpha, 0.0f);  // the end pose stays until stopped

  // The clip has already ended, yet Stop still restores the 0.8 and the position from before Play.
  anim->Stop();
  EXPECT_FLOAT_EQ(group->m_alpha, 0.8f);
  EXPECT_FLOAT_EQ(ghost->transform().position.y, 0.0f);

  // A clip without an alpha track leaves a fade by code alone, on play and on stop.
  group->m_alpha = 0.3f;
  ASSERT_TRUE(anim->Play("nod"));
  te.Frames(1, 0.5f);
  // Half of the 1 s track from 1 to 2 gives 1.5.
  EXPECT_FLOAT_EQ(ghost->transform().scale.x, 1.5f);
  anim->Stop();
  EXPECT_FLOAT_EQ(group->m_alpha, 0.3f);
  EXPECT_FLOAT_EQ(ghost->transform().scale.x, 1.0f);
}

TEST(Animation, ClipAddedByCodeWithAnAlphaTrackBringsItsGroup) {
  TestEngine te(kTrackFiles, RegisterEndCounter);
  engine::GameObject* plain = te.world().Find("Plain");
  auto* anim = plain->GetComponent<Animation>();
  engine::AnimationClip clip;
  clip.name = "flash";
  clip.alpha = {{0.0f, 0.0f}, {0.5f, 1.0f}};
  // "grow" in the layout above gets its length from its last key; a clip filled in by code sets it
  // itself.
  clip.length = 0.5f;
  // The object woke without a clip that fades, so it has no group yet. Play has to add one for a
  // clip that arrives later.
  anim->m_clips.Add(std::move(clip));
  ASSERT_TRUE(anim->Play("flash"));
  auto* group = plain->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->m_alpha, 0.0f);
  te.Frames(1, 0.25f);
  // Half-way between the keys at 0 and 0.5 s.
  EXPECT_FLOAT_EQ(group->m_alpha, 0.5f);
}

TEST(Animation, PlayOnAwakeWaitsForAnInactiveObjectToWake) {
  TestEngine te(kTrackFiles, RegisterEndCounter);
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* sleeper = te.world().worldScene().FindRoot("Sleeper");
  ASSERT_NE(sleeper, nullptr);
  auto* anim = sleeper->GetComponent<Animation>();
  EXPECT_FALSE(anim->IsPlaying());
  te.Frames(2, 0.5f);
  // Wakes the object at once: "bob" plays before another frame has run.
  sleeper->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("bob"));
  te.Frames(1, 0.5f);
  // Only the 0.5 s since waking count: 8 units over 2 s give 2. Had the 1 s of inactive frames
  // counted, the result would be 6.
  EXPECT_FLOAT_EQ(sleeper->transform().position.y, 2.0f);
}

TEST(Animation, BadTracksAndAutoPlayFailTheLayoutWithAClearError) {
  struct Case {
    const char* fields;
    const char* error;
  };
  const Case cases[] = {
      {R"("clips": [{"name": "a", "alpha": [[0, 1.5]]}])", "the value must lie from 0 to 1"},
      {R"("clips": [{"name": "a", "alpha": [[0, -0.1]]}])", "the value must lie from 0 to 1"},
      {R"("clips": [{"name": "a", "rotation": [[0, 1, 2]]}])", "expected [time, value]"},
      {R"("clips": [{"name": "a", "rotation": [[1, 0], [0.5, 0]]}])", "times start at 0 and never go back"},
      {R"("clips": [{"name": "a", "rotation": 90}])", "a track is a list of keys [time, value]"},
      {R"("clips": [{"name": "a", "loop": 1}])", "\"loop\": expected true or false"},
      {R"("clips": [{"name": "a"}], "playOnAwake": "b")", "no clip 'b' to play on wake"},
      {R"("playOnAwake": "a")", "no clip 'a' to play on wake"},
      {R"("clips": [{"name": "a"}], "playOnAwake": 3)", "expected a text"},
  };
  for (const Case& c : cases) {
    // The row's text follows "type" inside the component, so one row can set "clips",
    // "playOnAwake" or both. Only Animation is used, so nothing needs to be registered.
    const std::string world =
        std::string(R"({"objects": [{"name": "O", "components": [{"type": "Animation", )") + c.fields + "}]}]}";
    TestEngine te(testing_support::Files{{"scenes/World.json", world}});
    EXPECT_FALSE(te.initialized()) << c.fields;
    EXPECT_NE(te.initError().find(c.error), std::string::npos) << c.fields << " gave: " << te.initError();
  }
}
