// The game's sounds by name: the sound effects and the pieces of music, as synthesised waves.
#pragma once

#include <string>
#include <vector>

#include "sound/synth.h"

namespace soundgen {

inline constexpr int EFFECT_SAMPLE_RATE = 44100;
// Soft music has little above 8 kHz; half the rate halves the data.
inline constexpr int MUSIC_SAMPLE_RATE = 22050;
inline constexpr float EFFECT_PEAK = 0.5f;
inline constexpr float MUSIC_PEAK = 0.4f;

// Names as the game asks for them ("Sound/SE/" + name, "Sound/BGM/" + name).
[[nodiscard]] const std::vector<std::string>& EffectNames();
[[nodiscard]] const std::vector<std::string>& MusicNames();

// Empty waves for unknown names.
[[nodiscard]] Wave MakeEffect(const std::string& _name);
// A seamless loop: its end flows into its start.
[[nodiscard]] Wave MakeMusic(const std::string& _name);

}  // namespace soundgen
