/*
 * Keeps the frame rate in the current game context, so a new world starts at 30 again until a rate
 * is set.
 */
#include "game/core/frame_timing.h"

#include "game/core/game_context.h"

namespace game {
namespace {

struct FrameTimingState final : GameContext::Part {
  int frameRate = 30;
};

FrameTimingState& T() { return GameContext::Current().Get<FrameTimingState>(GameContext::Slot::FRAME_TIMING); }

}  // namespace

int FrameTiming::FrameRate() { return T().frameRate; }

void FrameTiming::SetFrameRate(int _rate) { T().frameRate = _rate; }

}  // namespace game
