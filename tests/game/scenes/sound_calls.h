// The calls made to the sound facade, as the game code made them. The test executable is
// linked with the facade's play and stop operations wrapped (see tests/game/CMakeLists.txt):
// each call is recorded here and then goes on to the facade itself.
#pragma once

#include <string>
#include <vector>

namespace sound_calls {

struct Call {
  std::string op;    // "PlaySE", "PlayBGM", "StopBGM"
  std::string name;  // the effect or music ("" for StopBGM)
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
  friend bool operator==(const Call&, const Call&) = default;
};

std::vector<Call>& Log();
inline void Clear() { Log().clear(); }
// The recorded calls of one operation.
std::vector<Call> Of(const std::string& _op);

}  // namespace sound_calls
