// Ogg Vorbis files of synthesised waves, through libvorbis's encoder.
#pragma once

#include <cstdint>
#include <string>

#include "sound/synth.h"

namespace soundgen {

// The music's quality on libvorbis's scale (-0.1 to 1): soft synthesised tones at about 48 kbit/s.
inline constexpr float MUSIC_VORBIS_QUALITY = 0.3f;

// The whole file; empty when the encoder refuses the wave's rate. `_serial` names the file's
// one logical stream: the same wave and serial always give the same bytes.
[[nodiscard]] std::string EncodeOggVorbis(const Wave& _wave, float _quality, uint32_t _serial);

}  // namespace soundgen
