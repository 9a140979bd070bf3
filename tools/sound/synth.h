// Small, deterministic synthesis for the game's sounds: notes of additive and FM timbres with
// envelopes and pitch glides, filtered noise, and 16-bit PCM WAV output.
//
// Everything is plain arithmetic on the samples of one buffer: the same program gives the same
// bytes on every run. A buffer can wrap: a note that runs past its end continues at its start,
// so music rendered that way loops without a seam.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct Wave {
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1 to 1
  [[nodiscard]] double length() const noexcept { return static_cast<double>(samples.size()) / sampleRate; }
};

// How a note sounds.
struct Timbre {
  std::array<float, 5> harmonics{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // partials 1 to 5
  float fmRatio = 0.0f;                                          // modulator frequency / note frequency; 0: no FM
  float fmIndex = 0.0f;                                          // modulation depth at the start
  float fmDecay = 0.0f;                                          // seconds for the depth to fall by e; 0: it stays
  float attack = 0.005f;                                         // seconds of linear rise
  float decay = 0.0f;         // seconds for the level to fall by e after the attack; 0: it holds
  float release = 0.05f;      // seconds of linear fall after the note's duration
  float vibratoDepth = 0.0f;  // fraction of the frequency
  float vibratoRate = 5.0f;   // Hz
  float vibratoDelay = 0.0f;  // seconds before the vibrato sets in
  float detune = 0.0f;        // a second copy this fraction higher (chorus); 0: none
};

struct Note {
  double start = 0.0;     // seconds
  double duration = 0.1;  // seconds before the release
  double frequency = 440.0;
  double glideTo = 0.0;  // a frequency reached at the end of the duration; 0: none
  float amplitude = 0.1f;
};

// Band-limited noise with a level envelope; the low-pass cutoff glides from start to end.
struct Noise {
  double start = 0.0;
  double duration = 0.05;
  float amplitude = 0.1f;
  float attack = 0.002f;
  float decay = 0.0f;  // 0: it holds, then fades over the last tenth
  double lowpassFrom = 4000.0;
  double lowpassTo = 4000.0;
  double highpass = 0.0;  // Hz; 0: none
  uint32_t seed = 1;
};

[[nodiscard]] double MidiToFrequency(double _midi) noexcept;

// Silence of the given length.
[[nodiscard]] Wave MakeWave(int _sampleRate, double _seconds);
// Adds a note; with `_wrap` what runs past the end continues at the start.
void AddNote(Wave& _wave, const Note& _note, const Timbre& _timbre, bool _wrap = false);
void AddNoise(Wave& _wave, const Noise& _noise, bool _wrap = false);
// Scales the wave so that its loudest sample is `_peak`.
void Normalize(Wave& _wave, float _peak);
// Drops trailing silence below `_threshold`, keeping a short tail.
void TrimTail(Wave& _wave, float _threshold);

// A canonical 44-byte-header 16-bit mono PCM WAV file.
[[nodiscard]] std::string EncodeWav(const Wave& _wave);

}  // namespace soundgen
