// The window's placement file: read back as written, made with its folder on demand, a damaged
// or foreign file ignored with one warning, and the folder taken from XDG_CONFIG_HOME.
#include "platform/sdl/window_placement.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/log.h"
#include "support/test_world.h"

using platform::sdl::LoadWindowPlacement;
using platform::sdl::SaveWindowPlacement;
using platform::sdl::WindowPlacement;

namespace {

using testing_support::ScopedEnv;

}  // namespace

// Each block sets both variables for its own scope, so the result does not depend on the
// environment the tests run in. A null value stands for a variable that is not set.
TEST(WindowPlacement, ThePathFollowsXdgConfigHomeThenHome) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::sdl::WindowPlacementPath(), "/tmp/cfg/nappet/window.json");
  }
  {
    // Without XDG_CONFIG_HOME the path falls back to .config below the home folder.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::sdl::WindowPlacementPath(), "/home/someone/.config/nappet/window.json");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");  // not absolute: ignored
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::sdl::WindowPlacementPath(), "/home/someone/.config/nappet/window.json");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(platform::sdl::WindowPlacementPath(), "");
  }
}

TEST(WindowPlacement, WhatIsSavedReadsBackAndTheFolderIsMadeOnDemand) {
  testing_support::TempDir dir;
  // Neither "deep" nor "nappet" exists yet, so saving has to create more than one level.
  const std::string path = dir.path() + "/deep/nappet/window.json";
  engine::ScopedLogCapture log;
  EXPECT_FALSE(LoadWindowPlacement(path)) << "no file yet";
  EXPECT_EQ(log.text(), "") << "a missing file is no warning";
  std::string error;
  // A negative x is valid, since a window can stand on a screen to the left of the main one; it
  // must come back with its sign.
  ASSERT_TRUE(SaveWindowPlacement(path, {.x = -40, .y = 25, .width = 600, .height = 1000}, &error)) << error;
  const auto back = LoadWindowPlacement(path);
  // Stops here if nothing was loaded, because the lines below dereference the optional.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, -40);
  EXPECT_EQ(back->y, 25);
  EXPECT_EQ(back->width, 600);
  EXPECT_EQ(back->height, 1000);
  EXPECT_FALSE(SaveWindowPlacement("", {}, &error));
  EXPECT_NE(error.find("XDG_CONFIG_HOME"), std::string::npos) << error;
}

TEST(WindowPlacement, ADamagedFileIsIgnoredWithAWarning) {
  // Most of the JSON objects here spoil a single member of an otherwise ordinary placement, so a
  // refusal can be traced to that member.
  const struct {
    const char* what;
    const char* content;
  } cases[] = {
      {"not JSON", "{\"x\": 1, "},
      {"an array", "[1, 2, 3, 4]"},
      {"a member missing", R"({"x": 1, "y": 2, "width": 450})"},
      {"a string for a number", R"({"x": "1", "y": 2, "width": 450, "height": 800})"},
      {"a fraction", R"({"x": 1.5, "y": 2, "width": 450, "height": 800})"},
      {"too small", R"({"x": 0, "y": 0, "width": 10, "height": 800})"},
      {"too large", R"({"x": 0, "y": 0, "width": 450, "height": 100000})"},
      {"far off any screen", R"({"x": 99999999, "y": 0, "width": 450, "height": 800})"},
      {"empty", ""},
  };
  testing_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("window.json", c.content);
    // A new capture for each case, so a warning from an earlier one cannot satisfy the checks
    // below.
    engine::ScopedLogCapture log;
    EXPECT_FALSE(LoadWindowPlacement(dir.path() + "/window.json"));
    EXPECT_TRUE(log.Contains("window.json")) << log.text();
    // Either wording will do, as a file may be refused for its content or already while being
    // read.
    EXPECT_TRUE(log.Contains("ignored") || log.Contains("cannot be read")) << log.text();
  }
  // Larger than any placement this game writes: refused without reading it all.
  dir.Write("window.json", std::string(100000, ' ') + "{}");
  // Blanks before a value are legal JSON, so the content just written would parse; at 100,002
  // bytes it is turned down with a warning that names the file.
  engine::ScopedLogCapture log;
  EXPECT_FALSE(LoadWindowPlacement(dir.path() + "/window.json"));
  EXPECT_TRUE(log.Contains("window.json")) << log.text();
}
