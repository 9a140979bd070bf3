// The desktop platform with a real window.
//
// Window cases run only with NAPPET_WINDOW_TESTS=1 (and then a window that does not open is a
// failure); otherwise they skip, so a test run never opens windows on a developer's desktop.
// CTest runs them under a virtual display: `platform_sdl_window_under_xvfb` (the renderer SDL
// picks) and `platform_sdl_window_software_under_xvfb` (the software fallback).
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "pixels.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

using engine::TouchPhase;

// The renderer's whole output as it stands, with its size.
void ReadRenderer(SDL_Renderer* _renderer, int& _w, int& _h, test::Pixels& _out) {
  ASSERT_EQ(SDL_GetRendererOutputSize(_renderer, &_w, &_h), 0) << SDL_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _w, _h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  const int read = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch);
  _out = test::Pixels::FromSurface(surface);
  SDL_FreeSurface(surface);
  ASSERT_EQ(read, 0) << SDL_GetError();
}

using testing_support::ScopedEnv;

bool WindowTestsWanted() {
  const char* wanted = std::getenv("NAPPET_WINDOW_TESTS");
  return wanted && std::string(wanted) == "1";
}

class SdlPlatformWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowTestsWanted()) GTEST_SKIP() << "window cases run with NAPPET_WINDOW_TESTS=1 (see the CTest entries)";
    m_engine = std::make_unique<engine::Engine>(engine::EngineOptions{});
    std::string error;
    engine::ScopedLogCapture quiet;
    ASSERT_TRUE(m_platform.Initialize(*m_engine, &error)) << error;
    m_window = SDL_GetWindowFromID(m_platform.windowId());
    ASSERT_NE(m_window, nullptr);
    // What the window system says at start (shown, exposed, focus) is read before each case.
    Settle();
  }

  void TearDown() override { m_platform.Shutdown(); }

  void Settle() {
    for (int i = 0; i < 5; ++i) {
      SDL_PumpEvents();
      ASSERT_TRUE(m_platform.PumpEvents());
    }
    m_engine->input().BeginFrame();
    m_engine->input().BeginFrame();
    ASSERT_FALSE(m_engine->isPaused());
  }

  void Push(SDL_Event _e) { ASSERT_EQ(SDL_PushEvent(&_e), 1) << SDL_GetError(); }

  void PushWindow(Uint8 _event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_platform.windowId();
    e.window.event = _event;
    Push(e);
  }

  void PushButton(Uint32 _type, int _x, int _y, Uint8 _button = SDL_BUTTON_LEFT, Uint32 _which = 0) {
    SDL_Event e{};
    e.type = _type;
    e.button.windowID = m_platform.windowId();
    e.button.which = _which;
    e.button.button = _button;
    e.button.state = _type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = _x;
    e.button.y = _y;
    Push(e);
  }

  void PushMotion(int _x, int _y, Uint32 _state = SDL_BUTTON_LMASK) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = m_platform.windowId();
    e.motion.state = _state;
    e.motion.x = _x;
    e.motion.y = _y;
    Push(e);
  }

  void PushFinger(Uint32 _type, SDL_FingerID _finger, float _x, float _y) {
    SDL_Event e{};
    e.type = _type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = _finger;
    e.tfinger.x = _x;
    e.tfinger.y = _y;
    e.tfinger.pressure = 1.0f;
    e.tfinger.windowID = m_platform.windowId();
    Push(e);
  }

  // Reads the pushed events and runs the engine's input step, as one frame would.
  void Frame() {
    EXPECT_TRUE(m_platform.PumpEvents());
    m_engine->input().BeginFrame();
  }

  void Resize(int _w, int _h) {
    SDL_SetWindowSize(m_window, _w, _h);
    for (int i = 0; i < 5; ++i) {
      SDL_PumpEvents();
      m_platform.PumpEvents();
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    ASSERT_EQ(w, _w);
    ASSERT_EQ(h, _h);
  }

  std::unique_ptr<engine::Engine> m_engine;
  SdlPlatform m_platform;
  SDL_Window* m_window = nullptr;
};

TEST_F(SdlPlatformWindow, OpensAResizablePortraitWindowTitledNappet) {
  EXPECT_STREQ(SDL_GetWindowTitle(m_window), "Nappet");
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 800);
  EXPECT_NE(SDL_GetWindowFlags(m_window) & SDL_WINDOW_RESIZABLE, 0u);
  ASSERT_NE(m_platform.renderer(), nullptr);
  EXPECT_EQ(m_platform.renderer(), m_platform.sdlRenderer());
  EXPECT_FALSE(m_platform.sdlRenderer()->isOffscreen());
  const LetterboxMapping map = m_platform.mapping();
  EXPECT_FLOAT_EQ(map.scale, 0.625f);
}

// A GL driver that rasterises on the CPU is not kept unless the environment asked for a
// renderer: under Xvfb, Mesa's llvmpipe gives way to the software renderer.
TEST_F(SdlPlatformWindow, DoesNotKeepAGlDriverThatDrawsOnTheCpu) {
  if (std::getenv("SDL_RENDER_DRIVER")) GTEST_SKIP() << "a renderer is named in the environment";
  if (m_platform.isSoftwareRenderer()) return;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = SDL_GL_GetCurrentContext() && getString ? getString(0x1F01) : nullptr;
  if (name) {
    EXPECT_FALSE(IsCpuGlRenderer(reinterpret_cast<const char*>(name))) << name;
  }
}

TEST_F(SdlPlatformWindow, LeftMouseButtonIsFingerZeroInLogicalPixels) {
  PushButton(SDL_MOUSEBUTTONDOWN, 225, 400);
  Frame();
  ASSERT_EQ(m_engine->input().touchCount(), 1);
  const engine::Touch down = m_engine->input().GetTouch(0);
  EXPECT_EQ(down.fingerId, 0);
  EXPECT_EQ(down.phase, TouchPhase::BEGAN);
  EXPECT_FLOAT_EQ(down.position.x, 360.0f);
  EXPECT_FLOAT_EQ(down.position.y, 640.0f);

  PushMotion(45, 80);
  Frame();
  ASSERT_EQ(m_engine->input().touchCount(), 1);
  EXPECT_EQ(m_engine->input().GetTouch(0).phase, TouchPhase::MOVED);
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.x, 72.0f);
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.y, 128.0f);

  PushButton(SDL_MOUSEBUTTONUP, 45, 80);
  Frame();
  ASSERT_EQ(m_engine->input().touchCount(), 1);
  EXPECT_EQ(m_engine->input().GetTouch(0).phase, TouchPhase::ENDED);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);
}

TEST_F(SdlPlatformWindow, OtherButtonsAndMovesWithoutAPressAreNoFinger) {
  PushButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_BUTTON_RIGHT);
  PushMotion(100, 100, 0);
  PushButton(SDL_MOUSEBUTTONUP, 225, 400, SDL_BUTTON_RIGHT);
  PushButton(SDL_MOUSEBUTTONUP, 225, 400);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);
}

TEST_F(SdlPlatformWindow, MouseMadeUpFromTouchIsIgnored) {
  PushButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);
}

TEST_F(SdlPlatformWindow, PressesInTheBarsAreIgnored) {
  Resize(1000, 800);  // the screen is 450 x 800 at x 275
  PushButton(SDL_MOUSEBUTTONDOWN, 100, 400);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);
  PushButton(SDL_MOUSEBUTTONUP, 100, 400);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);

  PushButton(SDL_MOUSEBUTTONDOWN, 500, 200);
  Frame();
  ASSERT_EQ(m_engine->input().touchCount(), 1);
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.x, 360.0f);
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.y, 320.0f);
  // Sliding into a bar keeps the finger on the screen's edge.
  PushMotion(10, 200);
  Frame();
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.x, 0.0f);
  EXPECT_FLOAT_EQ(m_engine->input().GetTouch(0).position.y, 320.0f);
  PushButton(SDL_MOUSEBUTTONUP, 10, 200);
  Frame();
  EXPECT_EQ(m_engine->input().GetTouch(0).phase, TouchPhase::ENDED);
}

TEST_F(SdlPlatformWindow, TouchFingersAreNumberedFromOne) {
  PushFinger(SDL_FINGERDOWN, 100, 0.5f, 0.5f);
  PushFinger(SDL_FINGERDOWN, 200, 0.25f, 0.75f);
  Frame();
  ASSERT_EQ(m_engine->input().touchCount(), 2);
  const engine::Touch* first = m_engine->input().FindFinger(1);
  const engine::Touch* second = m_engine->input().FindFinger(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(first->position.x, 360.0f);
  EXPECT_FLOAT_EQ(first->position.y, 640.0f);
  EXPECT_FLOAT_EQ(second->position.x, 180.0f);
  EXPECT_FLOAT_EQ(second->position.y, 960.0f);

  PushFinger(SDL_FINGERMOTION, 200, 0.5f, 0.25f);
  PushFinger(SDL_FINGERUP, 100, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(m_engine->input().FindFinger(1)->phase, TouchPhase::ENDED);
  EXPECT_EQ(m_engine->input().FindFinger(2)->phase, TouchPhase::MOVED);
  EXPECT_FLOAT_EQ(m_engine->input().FindFinger(2)->position.y, 320.0f);

  // A new finger takes the lowest free number.
  PushFinger(SDL_FINGERDOWN, 300, 0.1f, 0.1f);
  Frame();
  const engine::Touch* third = m_engine->input().FindFinger(1);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->phase, TouchPhase::BEGAN);
  EXPECT_FLOAT_EQ(third->position.x, 72.0f);
  EXPECT_FALSE(m_engine->input().IsFingerDown(0));
}

TEST_F(SdlPlatformWindow, MinimisingIsThePlayersChoiceToLeave) {
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  EXPECT_TRUE(m_engine->isPaused());
  EXPECT_TRUE(m_engine->isUserLeave());
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_FALSE(m_engine->isPaused());
  EXPECT_TRUE(m_engine->isUserLeave());  // kept for the game to read and clear
}

TEST_F(SdlPlatformWindow, HiddenByTheSystemIsAPauseWithoutLeave) {
  PushWindow(SDL_WINDOWEVENT_HIDDEN);
  Frame();
  EXPECT_TRUE(m_engine->isPaused());
  EXPECT_FALSE(m_engine->isUserLeave());
  PushWindow(SDL_WINDOWEVENT_SHOWN);
  Frame();
  EXPECT_FALSE(m_engine->isPaused());
}

TEST_F(SdlPlatformWindow, HiddenThenMinimisedTogetherIsALeave) {
  PushWindow(SDL_WINDOWEVENT_HIDDEN);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  EXPECT_TRUE(m_engine->isPaused());
  EXPECT_TRUE(m_engine->isUserLeave());
}

TEST_F(SdlPlatformWindow, FocusLostIsNoPauseButLetsGoOfHeldFingers) {
  PushButton(SDL_MOUSEBUTTONDOWN, 225, 400);
  Frame();
  ASSERT_TRUE(m_engine->input().IsFingerDown(0));
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_FALSE(m_engine->isPaused());
  EXPECT_FALSE(m_engine->isUserLeave());
  ASSERT_EQ(m_engine->input().touchCount(), 1);
  EXPECT_EQ(m_engine->input().GetTouch(0).phase, TouchPhase::CANCELED);
  // The late release of the cancelled press is not a new finger event.
  PushButton(SDL_MOUSEBUTTONUP, 225, 400);
  Frame();
  EXPECT_EQ(m_engine->input().touchCount(), 0);
}

TEST_F(SdlPlatformWindow, ClosingTheWindowQuits) {
  PushWindow(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(m_platform.PumpEvents());
}

TEST_F(SdlPlatformWindow, QuitEventQuits) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_FALSE(m_platform.PumpEvents());
}

TEST_F(SdlPlatformWindow, PresentsFramesAndTakesScreenshotsAtTheLogicalSize) {
  engine::DrawList list;
  list.clearColor = test::Rgb(0xFF, 0xE8, 0xF0);
  engine::DrawCommand rect;
  rect.rect = {0, 0, 360, 640};
  rect.color = test::Rgb(0x7C, 0x6C, 0xF2);
  list.commands.push_back(rect);
  engine::DrawCommand text;
  text.kind = engine::DrawCommand::Kind::TEXT;
  text.rect = {0, 900, 720, 100};
  text.text = "Nappet";
  text.fontSize = 56.0f;
  text.color = test::Rgb(0x3A, 0x2E, 0x4F);
  list.commands.push_back(text);
  for (int i = 0; i < 3; ++i) m_platform.Present(list);
  EXPECT_EQ(m_platform.sdlRenderer()->stats().textRendered, 1u);  // a still screen lays text out once
  Resize(300, 400);
  m_platform.Present(list);
  EXPECT_EQ(m_platform.sdlRenderer()->stats().textRendered, 2u);  // and again at a new window scale

  const std::string path = test::TempPng("window");
  std::string error;
  ASSERT_TRUE(m_platform.renderer()->SaveScreenshot(list, path, &error)) << error;
  const std::optional<test::Pixels> p = test::Pixels::LoadPng(path, &error);
  std::remove(path.c_str());
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->width(), 720);
  EXPECT_EQ(p->height(), 1280);
  EXPECT_TRUE(test::ColorNear(p->At(100, 100), {0x7C, 0x6C, 0xF2, 255}, 1));
  EXPECT_TRUE(test::ColorNear(p->At(600, 100), {0xFF, 0xE8, 0xF0, 255}, 1));
  EXPECT_GT(p->CountDark(0, 900, 720, 1000), 500);
}

// A still screen of half-faded signs, one at each place.
engine::DrawList Signs(std::initializer_list<engine::Rect> _at) {
  engine::DrawList list;
  list.clearColor = test::Rgb(0xFF, 0xE8, 0xF0);
  engine::DrawCommand sign;
  sign.color = {0.2f, 0.2f, 0.4f, 0.5f};
  for (const engine::Rect& r : _at) {
    sign.rect = r;
    list.commands.push_back(sign);
  }
  return list;
}

// A frame drawn because one sign faded past FAST_STEPS steps of colour (drawn at once, however soon
// after the last frame) also draws another sign that faded half a step, instead of holding it
// back until it asks for a frame of its own.
TEST_F(SdlPlatformWindow, AFrameDrawnForOneFadeTakesAnotherHalfwayThere) {
  const engine::DrawList list = Signs({{100, 100, 40, 40}, {300, 100, 40, 40}});
  m_platform.Present(list);
  const uint64_t first = m_platform.framesDrawn();

  struct Case {
    float otherLevels;  // how far the second sign fades while the first fades a whole step
    bool drawnWithIt;
  };
  for (const Case c : {Case{10.0f, true}, Case{5.0f, false}}) {
    SCOPED_TRACE(c.otherLevels);
    engine::DrawList next = list;
    next.commands[0].color.a += (DriftHold::FAST_STEPS + 0.5f) * DriftHold::COLOUR_LEVELS / 255.0f;
    next.commands[1].color.a += c.otherLevels / 255.0f;
    const uint64_t before = m_platform.framesDrawn();
    m_platform.Present(next);
    EXPECT_EQ(m_platform.framesDrawn(), before + 1) << "the step of the first sign is drawn";
    // The same frame twice more: what was held back is drawn when it comes to rest.
    m_platform.Present(next);
    m_platform.Present(next);
    EXPECT_EQ(m_platform.framesDrawn(), before + (c.drawnWithIt ? 1 : 2));
    m_platform.Present(list);  // back where it began, past FAST_STEPS away: drawn
    EXPECT_GT(m_platform.framesDrawn(), first);
  }
}

// A slow step right after a frame drawn waits for the calm period while nobody is at the
// screen; the player moving the mouse sees it at once.
TEST_F(SdlPlatformWindow, ASlowStepWaitsForTheCalmPeriodUnlessThePlayerIsAtTheScreen) {
  const engine::DrawList list = Signs({{100, 100, 40, 40}});
  engine::DrawList step = list;
  step.commands[0].color.a += 1.25f * DriftHold::COLOUR_LEVELS / 255.0f;

  // What the window system said at its start (an entering pointer) is past.
  std::this_thread::sleep_for(std::chrono::duration<double>(DriftHold::INPUT_QUIET));
  const auto before = std::chrono::steady_clock::now();
  m_platform.Present(list);
  const uint64_t first = m_platform.framesDrawn();
  m_platform.Present(step);
  const bool calmHeld = m_platform.framesDrawn() == first;
  PushMotion(10, 10, 0);
  ASSERT_TRUE(m_platform.PumpEvents());
  m_platform.Present(step);
  if (std::chrono::steady_clock::now() - before >= std::chrono::duration<double>(DriftHold::CALM_PERIOD)) {
    GTEST_SKIP() << "the frames took longer than the calm period: too slow to tell";
  }
  EXPECT_TRUE(calmHeld) << "a step of a slow fade right after a frame drawn waits";
  EXPECT_EQ(m_platform.framesDrawn(), first + 1) << "with the player at the screen it is drawn at once";
}

TEST_F(SdlPlatformWindow, LayersCompositeOnTheWindowsOwnRenderer) {
  // The window's renderer (OpenGL under the virtual display, or the software fallback) takes
  // the premultiplied blend or the read-back path; either way a layer looks like its content
  // drawn directly, and a faded layer fades as one picture.
  SDL_Renderer* renderer = SDL_GetRenderer(m_window);
  ASSERT_NE(renderer, nullptr);
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  TtfSession ttf;
  ASSERT_TRUE(ttf.ok()) << ttf.error();
  FontLibrary fonts(files);
  ASSERT_TRUE(fonts.Check(&error)) << error;

  engine::DrawList list;
  list.clearColor = test::Rgb(255, 255, 255);
  engine::DrawCommand direct;
  direct.rect = {80, 80, 240, 240};
  direct.color = test::Rgb(0, 0, 255, 0.4f);
  direct.cornerRadius = 80.0f;
  engine::DrawCommand layered = direct;
  layered.rect.x += 320;
  engine::DrawCommand begin;
  begin.kind = engine::DrawCommand::Kind::LAYER_BEGIN;
  begin.rect = layered.rect;
  engine::DrawCommand end;
  end.kind = engine::DrawCommand::Kind::LAYER_END;
  list.commands = {direct, begin, layered, end};
  // Two overlapping solid squares in a layer faded to a half.
  engine::DrawCommand fadedBegin = begin;
  fadedBegin.rect = {80, 640, 400, 240};
  engine::DrawCommand left;
  left.rect = {80, 640, 240, 240};
  left.color = test::Rgb(255, 0, 0);
  engine::DrawCommand right = left;
  right.rect.x = 240;
  engine::DrawCommand fadedEnd = end;
  fadedEnd.color.a = 0.5f;
  list.commands.insert(list.commands.end(), {fadedBegin, left, right, fadedEnd});

  Canvas canvas(renderer, fonts);
  canvas.Render(list);
  int w = 0;
  int h = 0;
  test::Pixels p;
  ASSERT_NO_FATAL_FAILURE(ReadRenderer(renderer, w, h, p));
  EXPECT_EQ(canvas.layersDrawn(), 2u);

  const LetterboxMapping map = LetterboxMapping::ForWindow(w, h);
  const auto at = [&](float _x, float _y) {
    const engine::Vec2 q = map.ToWindow({_x, _y});
    return p.At(static_cast<int>(q.x), static_cast<int>(q.y));
  };
  for (float y = 84.0f; y < 320.0f; y += 11.0f) {
    for (float x = 84.0f; x < 320.0f; x += 7.0f) EXPECT_TRUE(test::ColorNear(at(x + 320.0f, y), at(x, y), 3)) << x << ", " << y;
  }
  EXPECT_TRUE(test::ColorNear(at(200, 200), {153, 153, 255, 255}, 3));
  for (const float x : {150.0f, 280.0f, 420.0f}) EXPECT_TRUE(test::ColorNear(at(x, 760), {255, 128, 128, 255}, 3)) << x;
}

TEST_F(SdlPlatformWindow, CameraOutlinesShowOnTheWindowsOwnRenderer) {
  // The same outline pass as offscreen, drawn by the window's renderer: its targets are read
  // back from its own textures and the result composited with its blend.
  SDL_Renderer* renderer = SDL_GetRenderer(m_window);
  ASSERT_NE(renderer, nullptr);
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  TtfSession ttf;
  ASSERT_TRUE(ttf.ok()) << ttf.error();
  FontLibrary fonts(files);
  ASSERT_TRUE(fonts.Check(&error)) << error;

  auto t0 = std::make_shared<engine::RenderTexture>("Target0", 720, 1280);
  auto t1 = std::make_shared<engine::RenderTexture>("Target1", 720, 1280);
  auto result = std::make_shared<engine::RenderTexture>("result", 720, 1280);
  auto material = std::make_shared<engine::Material>("Outline");
  material->SetTexture("_MainTex", t0);
  material->SetTexture("_MaterialIdTex", t1);
  material->SetColor("_OutlineColor", test::Rgb(46, 53, 102));
  material->SetFloat("_OutlineWidth", 12.0f);
  engine::CommandBuffer clear;
  clear.SetRenderTarget(t0);
  clear.ClearRenderTarget(false, true, {0, 0, 0, 0});
  clear.SetRenderTarget(t1);
  clear.ClearRenderTarget(false, true, {0, 0, 0, 0});
  engine::CommandBuffer outline;
  outline.Blit(engine::RenderTargetIdentifier{}, result, material);
  engine::CommandBuffer composite;
  composite.Blit(result, engine::RenderTargetIdentifier(engine::RenderTargetIdentifier::CURRENT_ACTIVE));
  engine::CameraPass pass;
  pass.colorBuffers = {t0, t1};
  pass.steps[static_cast<int>(engine::CameraEvent::BEFORE_FORWARD_OPAQUE)] = clear.commands();
  pass.steps[static_cast<int>(engine::CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE)] = outline.commands();
  pass.steps[static_cast<int>(engine::CameraEvent::AFTER_EVERYTHING)] = composite.commands();

  engine::DrawList list;
  list.clearColor = test::Rgb(255, 255, 255);
  engine::DrawCommand body;
  body.rect = {260, 540, 200, 200};
  body.color = test::Rgb(0, 200, 0);
  engine::DrawCommand begin;
  begin.kind = engine::DrawCommand::Kind::CAMERA_BEGIN;
  begin.rect = body.rect;
  begin.camera = 0;
  engine::DrawCommand end = begin;
  end.kind = engine::DrawCommand::Kind::CAMERA_END;
  list.commands = {begin, body, end};
  list.cameras.push_back(pass);

  Canvas canvas(renderer, fonts);
  canvas.Render(list);
  int w = 0;
  int h = 0;
  test::Pixels p;
  ASSERT_NO_FATAL_FAILURE(ReadRenderer(renderer, w, h, p));
  EXPECT_EQ(canvas.outlinesDrawn(), 1u);
  const LetterboxMapping map = LetterboxMapping::ForWindow(w, h);
  const auto at = [&](float _x, float _y) {
    const engine::Vec2 q = map.ToWindow({_x, _y});
    return p.At(static_cast<int>(q.x), static_cast<int>(q.y));
  };
  EXPECT_TRUE(test::ColorNear(at(360, 640), {0, 200, 0, 255}, 3));
  EXPECT_TRUE(test::ColorNear(at(254, 640), {46, 53, 102, 255}, 3));
  EXPECT_TRUE(test::ColorNear(at(360, 746), {46, 53, 102, 255}, 3));
  EXPECT_TRUE(test::ColorNear(at(240, 640), {255, 255, 255, 255}, 3));
}

TEST_F(SdlPlatformWindow, ShutdownTwiceIsHarmless) {
  m_platform.Shutdown();
  m_platform.Shutdown();
  EXPECT_EQ(m_platform.windowId(), 0u);
  EXPECT_EQ(m_platform.renderer(), nullptr);
  EXPECT_FALSE(m_platform.PumpEvents());
}

TEST(SdlPlatformRenderer, TellsGlDriversThatDrawOnTheCpu) {
  struct Case {
    const char* name;
    bool cpu;
  };
  for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                        Case{"Mesa X11 Software Rasterizer", true}, Case{"SWR (LLVM 12.0.0, 256 bits)", true},
                        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                        Case{"AMD Radeon RX 6600 (radeonsi, navi23)", false}, Case{"", false}}) {
    EXPECT_EQ(IsCpuGlRenderer(c.name), c.cpu) << c.name;
  }
}

TEST(SdlPlatformNoDisplay, InitializeExplainsInOneLine) {
  const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const ScopedEnv display("DISPLAY", nullptr);
  engine::Engine engine(engine::EngineOptions{});
  SdlPlatform platform;
  std::string error;
  ASSERT_FALSE(platform.Initialize(engine, &error));
  EXPECT_EQ(error.rfind("no display available (", 0), 0u) << error;
  const std::string tail = "); run with --headless for a windowless game";
  ASSERT_GE(error.size(), tail.size());
  EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(platform.renderer(), nullptr);
  EXPECT_FALSE(platform.PumpEvents());
}

TEST(SdlPlatformNoDisplay, SdlsInvisibleFallbackDriversDoNotCount) {
  // Gated like the window cases: on a machine with a console screen SDL could open it.
  if (!WindowTestsWanted()) GTEST_SKIP() << "runs with NAPPET_WINDOW_TESTS=1 (see the CTest entries)";
  const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  const ScopedEnv display("DISPLAY", nullptr);
  const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  engine::Engine engine(engine::EngineOptions{});
  SdlPlatform platform;
  std::string error;
  engine::ScopedLogCapture quiet;
  if (platform.Initialize(engine, &error)) {
    const std::string name = SDL_GetCurrentVideoDriver();
    platform.Shutdown();
    // A console with a screen of its own (KMS/DRM) is a real display.
    if (name == "KMSDRM") GTEST_SKIP() << "this machine has a console display";
    FAIL() << "the window opened on SDL's '" << name << "' driver, which no one can see";
  }
  EXPECT_EQ(error.rfind("no display available (", 0), 0u) << error;
}

TEST(SdlPlatformPacing, PacesWithoutAWindowOnTheTimer) {
  // No window, so no vsync: the first frame is the target and the next waits until it is due
  // (the clamp and the vsync choices are FramePacer's, tested on a clock of their own).
  SdlPlatform platform;
  EXPECT_FLOAT_EQ(platform.WaitNextFrame(60), 1.0f / 60.0f);
  EXPECT_GE(platform.WaitNextFrame(60), 1.0f / 60.0f - 1e-4f);
}

}  // namespace
}  // namespace platform::sdl
