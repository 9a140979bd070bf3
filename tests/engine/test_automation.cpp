/*
 * Runs text scripts through ScriptRunner against a small JSON scene and checks the exit status,
 * the error text and the effect on the engine. In the scripted tests, control goes from RunScript
 * to the runner, which calls back into Host to advance frames, save screenshots or read pixels,
 * while the same TestEngine holds the scene being driven. Engine state outlives a single script,
 * so tests that need a known starting point build a new TestEngine for each case. The last tests
 * call the runner's static Lookup, SameValue and Parse directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/automation.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "support/test_world.h"

using engine::ScriptRunner;
using testing_support::TestEngine;

namespace {

// Stands in for the application around the engine: it counts frames, remembers screenshot paths
// without writing a file, and serves whatever picture the test has put in screen.
class Host final : public engine::ScriptHost {
 public:
  explicit Host(TestEngine& _te) : m_te(_te) {}
  void RunOneFrame() override {
    m_te.Frames(1);
    ++frames;
  }
  // A fixed step makes durations exact in frames: "seconds 0.5" becomes 30 frames.
  [[nodiscard]] float FrameTime() const override { return 1.0f / 60.0f; }
  bool Screenshot(const std::string& _path, std::string*) override {
    shots.push_back(_path);
    return true;
  }
  bool ReadScreen(engine::Pixels& _out, std::string* _error) override {
    // A zero width means the test supplied no picture, and the read fails with a message that the
    // runner passes on to its error output.
    if (screen.width == 0) {
      if (_error) *_error = "no picture in this test";
      return false;
    }
    _out = screen;
    return true;
  }
  // Paints a block of the picture, in its own pixels.
  void Paint(int _x, int _y, int _w, int _h, uint8_t _r, uint8_t _g, uint8_t _b) {
    // There is no bounds check, so screen must already have its size and rgba its storage, and the
    // block must lie inside. Rows are packed at 4 bytes a pixel: in a 720-wide picture, pixel
    // (320, 915) starts at (915 * 720 + 320) * 4 = 2636480.
    for (int y = _y; y < _y + _h; ++y) {
      for (int x = _x; x < _x + _w; ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)) * 4;
        screen.rgba[i] = _r;
        screen.rgba[i + 1] = _g;
        screen.rgba[i + 2] = _b;
        screen.rgba[i + 3] = 255;
      }
    }
  }
  int frames = 0;
  engine::Pixels screen;
  std::vector<std::string> shots;

 private:
  // Held by reference, so the TestEngine has to outlive the Host.
  TestEngine& m_te;
};

// Positions are offsets from the centre of a 720 x 1280 screen with y growing downwards, so "Go"
// at y 300 covers y 910..970. "Cover" stretches over everything with a high sorting order but
// starts inactive, which lets the other objects be tapped until a test activates it. Changing a
// size or position here also changes the pixel coordinates used in the colour test.
const char* kWorld = R"({"objects": [
  {"name": "Panel", "size": [200, 100], "components": [{"type": "Image"}, {"type": "Text", "text": "two\nlines"}]},
  {"name": "Go", "pos": [0, 300], "size": [100, 60], "components": [{"type": "Image"}, {"type": "Button"}]},
  {"name": "Switch", "pos": [0, -300], "size": [100, 60], "components": [{"type": "Image"}, {"type": "Toggle"}]},
  {"name": "Time", "pos": [0, 450], "size": [480, 40], "components": [{"type": "Image"}, {"type": "Slider", "maxValue": 24, "wholeNumbers": true}]},
  {"name": "Cover", "sortingOrder": 9, "active": false, "stretch": true, "components": [{"type": "Image"}]}
]})";

struct ScriptResult {
  int status;
  std::string out;
  std::string err;
};

// Each call makes a new runner with its own output streams, but the engine is the caller's, so
// clock, flags and object state carry over from one call to the next. The name "test.txt" is what
// error messages show before the line number.
ScriptResult RunScript(TestEngine& _te, Host& _host, const std::string& _text) {
  std::ostringstream out;
  std::ostringstream err;
  ScriptRunner runner(_te.engine(), _host, out, err);
  const int status = runner.Run("test.txt", _text);
  return {status, out.str(), err.str()};
}

}  // namespace

TEST(Automation, PlaysAsAFingerWould) {
  TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  int clicks = 0;
  te.world().Find("Go")->GetComponent<engine::Button>()->m_onClick.AddListener([&] { ++clicks; });
  Host host(te);
  // In the raw string, \n in expect-text is two characters, a backslash and an n, yet it has to
  // match the real line break that the JSON text produced. "expect-state frame 9" holds because 3
  // frames are followed by 2 each for the tap, the first toggle and the slider; the second toggle
  // adds none.
  const ScriptResult r = RunScript(te, host, R"(# a comment
frames 3
tap Go
toggle Switch on
toggle Switch on   # already on: nothing to do
slider Time 17
expect-text Panel two\nlines
expect-state frame 9
expect-active Go
expect-inactive Cover
seconds 0.5
state
screenshot shot.png
quit
frames 1000
)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(te.world().Find("Switch")->GetComponent<engine::Toggle>()->isOn());
  EXPECT_FLOAT_EQ(te.world().Find("Time")->GetComponent<engine::Slider>()->value(), 17.0f);
  // The 30 comes from "seconds 0.5", giving 39 in total, the same frame number that the state
  // command printed.
  EXPECT_EQ(host.frames, 3 + 2 + 2 + 2 + 30);  // quit stopped the run
  EXPECT_NE(r.out.find("\"frame\":39"), std::string::npos) << r.out;
  EXPECT_EQ(host.shots, (std::vector<std::string>{"shot.png"}));
}

// Each script here parses correctly and fails only while running. The expected strings are
// fragments searched for in the error output, so some cases pin the file and line prefix and
// others only the reason.
TEST(Automation, FailuresNameTheLineAndWhatWasFound) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"frames 1\nexpect-text Panel one line\n", "test.txt:2: expect-text Panel one line: found \"two\\nlines\""},
      {"expect-state frame 5\n", "test.txt:1: expect-state frame 5: found 0"},
      {"expect-state user.coinNum 1\n", "the state has no value at 'user.coinNum'"},
      {"tap Nothing\n", "test.txt:1: tap Nothing: no active object 'Nothing'"},
      {"expect-active Cover\n", "no active object 'Cover'"},
      {"expect-inactive Go\n", "'Go' is active"},
      {"until-active Cover 5\n", "no active object 'Cover' after 5 frames"},
      {"toggle Go on\n", "'Go' is not a toggle"},
      {"slider Go 3\n", "'Go' is not a slider"},
  };
  for (const Case& c : cases) {
    // A new engine per case keeps the frame counter at 0, which the "found 0" case relies on.
    TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
    Host host(te);
    const ScriptResult r = RunScript(te, host, c.script);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.script << " gave: " << r.err;
  }
}

TEST(Automation, TapRefusesWhatAFingerCouldNotReach) {
  TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
  // Once active, "Cover" lies over "Go", so the tap must fail and name the covering object instead
  // of reaching the button's listener.
  te.world().worldScene().FindRoot("Cover")->SetActive(true);
  int clicks = 0;
  te.world().Find("Go")->GetComponent<engine::Button>()->m_onClick.AddListener([&] { ++clicks; });
  Host host(te);
  const ScriptResult r = RunScript(te, host, "tap Go\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'Cover' is on top"), std::string::npos) << r.err;
  EXPECT_EQ(clicks, 0);
}

TEST(Automation, BadLinesAreRefusedBeforeAnythingRuns) {
  const char* bad[][2] = {
      {"frames 2\nfrobnicate\n", "test.txt:2: frobnicate: unknown command 'frobnicate'"},
      {"frames x\n", "bad count 'x'"},
      {"frames -1\n", "bad count '-1'"},
      {"seconds 1e\n", "bad number '1e'"},
      {"hold -2\n", "cannot be negative"},
      {"touch-down 10\n", "takes 2 argument(s), found 1"},
      {"toggle Switch maybe\n", "expected on or off"},
      {"expect-state frame {oops\n", "not JSON"},
      {"tap\n", "takes 1 argument(s), found 0"},
  };
  for (const auto& c : bad) {
    TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
    Host host(te);
    const ScriptResult r = RunScript(te, host, c[0]);
    EXPECT_EQ(r.status, 1) << c[0];
    EXPECT_NE(r.err.find(c[1]), std::string::npos) << c[0] << " gave: " << r.err;
    // The first case begins with a valid "frames 2", so a count of 0 shows that the whole script
    // is checked before its first command runs.
    EXPECT_EQ(host.frames, 0) << c[0];
  }
}

TEST(Automation, LeaveAndInterruptPauseMoveTheClockAndResume) {
  TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
  Host host(te);
  // Both scripts are measured from this one reading, so the second expectation includes the time
  // added by the first.
  const int64_t before = te.engine().clock().NowTicks();
  const ScriptResult r = RunScript(te, host, "leave 9.5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(te.engine().isUserLeave());
  EXPECT_FALSE(te.engine().isPaused());
  // The clock counts 10,000,000 ticks a second, so 9.5 seconds is 95,000,000.
  EXPECT_EQ(te.engine().clock().NowTicks() - before, 95'000'000);
  // The flag stays set after the script resumes the engine. It is cleared here so that the later
  // check shows that an interrupt does not set it.
  te.engine().clearUserLeave();
  EXPECT_EQ(RunScript(te, host, "interrupt 3600\nclock -60\n").status, 0);
  EXPECT_FALSE(te.engine().isUserLeave());
  // 3600 seconds forward and 60 back leave 3540. The ll suffix is needed because 3540 * 10,000,000
  // is 35.4 billion, too large for a 32-bit int.
  EXPECT_EQ(te.engine().clock().NowTicks() - before, 95'000'000 + 3540ll * 10'000'000);
}

// Colours are checked on the drawn frame at an element's rectangle: its centre, or anywhere in
// it; a frame drawn larger than the logical screen is sampled at the same places.
TEST(Automation, ColoursAreSampledAtTheElementsRectangles) {
  TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  for (const int scale : {1, 2}) {
    Host host(te);
    host.screen.width = 720 * scale;
    host.screen.height = 1280 * scale;
    // Filling with zeros sizes the buffer for Paint and makes every unpainted pixel read as
    // 000000, the colour later reported at the centre of "Go".
    host.screen.rgba.assign(static_cast<size_t>(host.screen.width) * static_cast<size_t>(host.screen.height) * 4, 0);
    // "Panel" is 200 x 100 at the centre: x 260..460, y 590..690.
    host.Paint(260 * scale, 590 * scale, 200 * scale, 100 * scale, 0xFF, 0xC9, 0x4D);
    // One dot of ink inside "Go" (x 310..410, y 910..970), away from its centre.
    host.Paint(320 * scale, 915 * scale, 2, 2, 0x7C, 0x6C, 0xF2);
    // F8C050 differs from the painted FFC94D by 7, 9 and 3 in its channels. That passes with a
    // tolerance of 12 and fails below with 2; as the differences add up to 19, the tolerance
    // cannot apply to their sum.
    EXPECT_EQ(RunScript(te, host, "expect-color Panel FFC94D\nexpect-color Panel F8C050 12\nexpect-color-in Go 7C6CF2\n").status,
              0);

    // The centre of "Go" is (360, 940) in logical pixels, well away from the dot at (320, 915), so
    // only the -in form of the command finds it.
    const ScriptResult centre = RunScript(te, host, "expect-color Go 7C6CF2\n");
    EXPECT_EQ(centre.status, 1);
    EXPECT_NE(centre.err.find("the centre of 'Go' shows 000000"), std::string::npos) << centre.err;
    const ScriptResult tight = RunScript(te, host, "expect-color Panel F8C050 2\n");
    EXPECT_EQ(tight.status, 1) << "outside the tolerance";
    const ScriptResult nowhere = RunScript(te, host, "expect-color-in Switch 7C6CF2\n");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("no pixel of 'Switch' shows 7C6CF2"), std::string::npos) << nowhere.err;
  }
  // This host never gets a picture, so the colour check must fail with the host's own message.
  Host blind(te);
  const ScriptResult r = RunScript(te, blind, "expect-color Panel FFFFFF\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no picture in this test"), std::string::npos) << r.err;
  // A leading #, five digits, a tolerance above the 255 a channel can differ by, and letters
  // outside hexadecimal are all refused before a frame runs.
  for (const char* bad : {"expect-color Panel #FFFFFF\n", "expect-color Panel FFFFF\n", "expect-color Panel FFFFFF 300\n",
                          "expect-color-in Panel GGGGGG\n"}) {
    Host host(te);
    EXPECT_EQ(RunScript(te, host, bad).status, 1) << bad;
    EXPECT_EQ(host.frames, 0) << "refused before anything ran: " << bad;
  }
}

TEST(Automation, StateLookupAndComparison) {
  // The value of v is 0.8 as a float widened to double, so it is not exactly equal to the double
  // 0.8. SameValue has to absorb that rounding yet still tell 0.8 from 0.81.
  const nlohmann::json doc =
      nlohmann::json::parse(R"({"user": {"coinNum": 600}, "box": [{"level": 4}], "v": 0.800000011920929})");
  // An assertion that stops the test, because the next line dereferences the result.
  ASSERT_NE(ScriptRunner::Lookup(doc, "box.0.level"), nullptr);
  EXPECT_EQ(*ScriptRunner::Lookup(doc, "box.0.level"), 4);
  // A path that leaves the document gives null: index 1 is past the end of a one-element array,
  // and coinNum is a number with nothing beneath it.
  EXPECT_EQ(ScriptRunner::Lookup(doc, "box.1.level"), nullptr);
  EXPECT_EQ(ScriptRunner::Lookup(doc, "user.coinNum.x"), nullptr);
  EXPECT_TRUE(ScriptRunner::SameValue(doc["v"], nlohmann::json(0.8)));
  EXPECT_FALSE(ScriptRunner::SameValue(doc["v"], nlohmann::json(0.81)));
  // Signed and unsigned integers compare by value, but a string holding the same digits is not
  // equal to the number.
  EXPECT_TRUE(ScriptRunner::SameValue(nlohmann::json(600u), nlohmann::json(600)));
  EXPECT_FALSE(ScriptRunner::SameValue(nlohmann::json("600"), nlohmann::json(600)));
}

TEST(Automation, CommandsTheGameAddsAreCheckedAndRunLikeTheOthers) {
  TestEngine te(testing_support::Files{{"scenes/World.json", kWorld}});
  std::vector<std::vector<std::string>> runs;
  // Registered once and shared by all the cases below. The argument limits are enforced during
  // checking, so a bad count never reaches the handler, while a false return stops the script with
  // the text put in _what as the reason.
  te.engine().AddScriptCommand(
      "jump", {.minArgs = 1, .maxArgs = 2, .run = [&](const std::vector<std::string>& _args, std::string& _what) {
                 // Recorded before the refusal, so the "nowhere" case still counts one handler
                 // run.
                 runs.push_back(_args);
                 if (_args[0] == "nowhere") {
                   _what = "no such place";
                   return false;
                 }
                 return true;
               }});
  struct Case {
    const char* script;
    int status;
    const char* err;  // part of the error output ("" for none)
    size_t runs;      // handler runs
  };
  const Case cases[] = {
      {"jump home\njump box fast\n", 0, "", 2},
      {"jump\n", 1, "test.txt:1: jump: 'jump' takes 1 to 2 argument(s), found 0", 0},
      {"frames 1\njump nowhere\nframes 5\n", 1, "test.txt:2: jump nowhere: no such place", 1},
      {"leap home\n", 1, "unknown command 'leap'", 0},
  };
  for (const Case& c : cases) {
    // The handler keeps appending to the same vector, so it is emptied to make the count belong to
    // this case alone.
    runs.clear();
    Host host(te);
    const ScriptResult r = RunScript(te, host, c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    if (*c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.script << " gave: " << r.err;
    }
    EXPECT_EQ(runs.size(), c.runs) << c.script;
  }
  std::vector<engine::ScriptCommand> parsed;
  // An added command belongs to an engine, so Parse recognises it only when given that engine. The
  // null error pointer is accepted on this failing call too.
  EXPECT_FALSE(ScriptRunner::Parse("t.txt", "jump home\n", parsed, nullptr)) << "without the engine the added command is unknown";
  EXPECT_TRUE(ScriptRunner::Parse("t.txt", "jump home\n", parsed, nullptr, &te.engine()));
}

// Numbers in scripts are plain decimals: what a C library's strtod would also take (a plus,
// hexadecimal, an infinity, a value out of range) is refused when the script is checked.
TEST(Automation, NumbersArePlainFiniteDecimals) {
  struct Case {
    const char* number;
    bool ok;
  };
  const Case cases[] = {
      {"1.5", true},    {"0", true},    {".5", true},    {"2e1", true},  {"-0.25", true}, {"+1", false},  {"0x10", false},
      {"1e999", false}, {"inf", false}, {"-inf", false}, {"nan", false}, {"1.5s", false}, {"1,5", false},
  };
  for (const Case& c : cases) {
    std::vector<engine::ScriptCommand> parsed;
    std::string error;
    // The clock command suits this table because it accepts negative values, so "-0.25" is judged
    // purely as a number; hold, for example, refuses negatives.
    const std::string script = std::string("clock ") + c.number + "\n";
    EXPECT_EQ(ScriptRunner::Parse("t.txt", script, parsed, &error), c.ok) << c.number << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find("bad number"), std::string::npos) << c.number << ": " << error;
    }
  }
}
