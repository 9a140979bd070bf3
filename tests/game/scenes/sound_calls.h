// What the game played, as the headless sound backend heard it: effects (one-shots of
// "Sound/SE/...") and music (own clips of "Sound/BGM/...") started since the last `Clear`.
#pragma once

#include <string>
#include <vector>

namespace platform::headless {
class HeadlessAudio;
}

namespace sound_calls {

struct Call {
  std::string op;    // "PlaySE" or "PlayBGM"
  std::string name;  // the effect or music
  friend bool operator==(const Call&, const Call&) = default;
};

// The backend of the world under test (set by the world fixture).
void SetBackend(platform::headless::HeadlessAudio* _backend);
platform::headless::HeadlessAudio* Backend();
// Forgets what played so far.
void Clear();
// What started since the last `Clear`, of one kind.
std::vector<Call> Of(const std::string& _op);

}  // namespace sound_calls
