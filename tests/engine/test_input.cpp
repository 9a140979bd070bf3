/*
 * Feeds finger events to Input and reads the resulting touches. Events wait until BeginFrame,
 * which turns them into one phase per touch for that frame, so each check follows a BeginFrame
 * call.
 */
#include <gtest/gtest.h>

#include "engine/input.h"

using engine::Input;
using engine::TouchPhase;

TEST(Input, PhasesAcrossFrames) {
  Input in;
  in.FingerDown(0, {10, 10});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::BEGAN);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::STATIONARY);
  in.FingerMove(0, {15, 30});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::MOVED);
  // The move from (10, 10) to (15, 30) gives a delta of (5, 20).
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (engine::Vec2{5, 20}));
  in.FingerUp(0);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::ENDED);
  EXPECT_EQ(in.GetTouch(0).position, (engine::Vec2{15, 30}));
  // An ended touch is reported for one frame and is gone in the next.
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, PressAndReleaseBetweenTwoFramesIsNotLost) {
  Input in;
  in.FingerDown(0, {1, 1});
  in.FingerUp(0);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::BEGAN);
  // The release that came with the press is held back one frame.
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::ENDED);
}

TEST(Input, SeveralFingersAndCancel) {
  Input in;
  in.FingerDown(0, {1, 1});
  in.FingerDown(1, {2, 2});
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_TRUE(in.IsFingerDown(1));
  in.CancelAll();
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::CANCELED);
  EXPECT_FALSE(in.IsFingerDown(0));
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, CancelDropsPressesNotYetSeen) {
  Input in;
  in.FingerDown(0, {1, 1});
  in.CancelAll();
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}
