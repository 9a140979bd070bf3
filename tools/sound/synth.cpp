/*
 * Renders sounds by adding notes and filtered noise into a mono float buffer, then scales, trims
 * and packs the result as 16-bit WAV bytes. MakeWave comes first because it fixes the buffer's
 * length, and AddNote and AddNoise then sum their samples into it through Mix. Sums may pass 1.0
 * while layers pile up, so Normalize belongs after the last layer. TrimTail compares against an
 * absolute level and so depends on that scaling.
 */
#include "sound/synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr int TABLE_BITS = 12;
constexpr int TABLE_SIZE = 1 << TABLE_BITS;

// One cycle of a sine; looked up with linear interpolation, much cheaper than std::sin.
struct SineTable {
  // The extra last entry closes the cycle, so interpolation from entry 4095 has a right-hand
  // neighbour to read.
  std::array<float, TABLE_SIZE + 1> values{};
  SineTable() {
    for (int i = 0; i <= TABLE_SIZE; ++i) values[static_cast<size_t>(i)] = static_cast<float>(std::sin(TWO_PI * i / TABLE_SIZE));
  }
};
// Filled before main starts its worker threads and only read afterwards, so they share it without
// a lock.
const SineTable s_sine;

// sin(2π · _cycles)
inline float Sine(double _cycles) noexcept {
  // floor() without a library call: this runs for every partial of every sample.
  auto whole = static_cast<int64_t>(_cycles);
  // The cast truncates toward zero, which is not floor for negative phases, and FM can produce
  // those: -0.25 gives 0, then -1, leaving 0.75 of a cycle.
  if (_cycles < static_cast<double>(whole)) --whole;
  const double pos = (_cycles - static_cast<double>(whole)) * TABLE_SIZE;
  const auto i = static_cast<size_t>(pos);
  const float f = static_cast<float>(pos - static_cast<double>(i));
  const auto& t = s_sine.values;
  return t[i] + (t[i + 1] - t[i]) * f;
}

// Deterministic white noise in -1 to 1 (xorshift32).
class NoiseSource {
 public:
  // Xorshift never leaves a zero state, so seed 0 is replaced by a nonzero constant.
  explicit NoiseSource(uint32_t _seed) : m_state(_seed ? _seed : 0x9E3779B9u) {}
  float Next() noexcept {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t m_state;
};

// With _wrap, a tail past the end lands at the start (index 103 of 100 samples goes to 3), which
// makes a loop seamless; without it the tail is cut. Negative indices are dropped in both modes.
void Mix(Wave& _wave, int64_t _index, float _value, bool _wrap) {
  const auto size = static_cast<int64_t>(_wave.samples.size());
  if (size == 0) return;
  if (_wrap) {
    if (_index >= size) _index %= size;
  } else if (_index >= size) {
    return;
  }
  if (_index < 0) return;
  _wave.samples[static_cast<size_t>(_index)] += _value;
}

}  // namespace

double MidiToFrequency(double _midi) noexcept { return 440.0 * std::pow(2.0, (_midi - 69.0) / 12.0); }

Wave MakeWave(int _sampleRate, double _seconds) {
  Wave w;
  w.sampleRate = _sampleRate;
  w.samples.assign(static_cast<size_t>(std::llround(_seconds * _sampleRate)), 0.0f);
  return w;
}

// The note sounds for its duration plus the timbre's release, so a buffer that does not wrap needs
// room for both. A detuned timbre is rendered twice at half amplitude, the second copy slightly
// sharp.
void AddNote(Wave& _wave, const Note& _note, const Timbre& _t, bool _wrap) {
  const double rate = _wave.sampleRate;
  const double total = _note.duration + _t.release;
  const auto count = static_cast<int64_t>(total * rate);
  const auto first = static_cast<int64_t>(std::llround(_note.start * rate));
  const int copies = _t.detune > 0.0f ? 2 : 1;
  // Only trailing zero harmonics are dropped; a zero between others must stay, because each
  // partial is computed from the one before.
  size_t partials = _t.harmonics.size();
  while (partials > 1 && _t.harmonics[partials - 1] == 0.0f) --partials;
  for (int copy = 0; copy < copies; ++copy) {
    const double baseFreq = _note.frequency * (copy == 0 ? 1.0 : 1.0 + _t.detune);
    const double glideRatio = _note.glideTo > 0.0 ? _note.glideTo / _note.frequency : 1.0;
    const float copyAmp = _note.amplitude / static_cast<float>(copies);
    // Decays and glides step by a constant factor per sample: exact exponentials, no exp() per sample.
    const double decayStep = _t.decay > 0.0f ? std::exp(-1.0 / (_t.decay * rate)) : 1.0;
    const double fmStep = _t.fmDecay > 0.0f ? std::exp(-1.0 / (_t.fmDecay * rate)) : 1.0;
    // Equal ratios per sample make the glide even in pitch: 330 to 660 Hz over one second at 44100
    // Hz multiplies by the 44100th root of 2 each step.
    const double glideStep = std::pow(glideRatio, 1.0 / (_note.duration * rate));
    double decayLevel = 1.0;
    double fmLevel = _t.fmIndex;
    double glide = 1.0;
    double phase = 0.0;
    double vibPhase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
      const double time = i / rate;
      // Level: a linear attack, an exponential decay, a linear release to silence.
      float env = time < _t.attack ? static_cast<float>(time / _t.attack) : 1.0f;
      // The decay starts only once the attack is over, so it falls from full level.
      if (time >= _t.attack) {
        env *= static_cast<float>(decayLevel);
        decayLevel *= decayStep;
      }
      if (time > _note.duration) env *= static_cast<float>(1.0 - (time - _note.duration) / _t.release);
      const double modIndex = fmLevel;
      fmLevel *= fmStep;
      double freq = baseFreq * glide;
      // The glide stops at the end of the duration, so the release holds the target pitch.
      if (time < _note.duration) glide *= glideStep;
      if (_t.vibratoDepth > 0.0f && time > _t.vibratoDelay) {
        // Vibrato fades in over 0.3 seconds after its delay.
        const double ramp = std::min(1.0, (time - _t.vibratoDelay) / 0.3);
        freq *= 1.0 + _t.vibratoDepth * ramp * Sine(vibPhase);
      }
      vibPhase += _t.vibratoRate / rate;
      if (env <= 0.0f) {
        phase += freq / rate;
        continue;
      }

      double modulation = 0.0;
      // The index is in radians while Sine takes cycles, hence the division.
      if (_t.fmRatio > 0.0f) modulation = modIndex * Sine(phase * _t.fmRatio) / TWO_PI;
      // FM bends only the fundamental: modulated upper partials would reach past the Nyquist
      // frequency and fold back as harsh tones. Partial h + 1 comes from the angle-sum
      // recurrence on one sine and one cosine.
      const float s1 = Sine(phase);
      const float c1 = Sine(phase + 0.25);
      float value = _t.harmonics[0] * (_t.fmRatio > 0.0f ? Sine(phase + modulation) : s1);
      float sn = s1;
      float cn = c1;
      for (size_t h = 1; h < partials; ++h) {
        // The cosine update still needs the old sine, so the new one waits in next.
        const float next = sn * c1 + cn * s1;
        cn = cn * c1 - sn * s1;
        sn = next;
        value += _t.harmonics[h] * sn;
      }
      Mix(_wave, first + i, value * env * copyAmp, _wrap);
      // Summing the phase step by step keeps the wave continuous while glide and vibrato change
      // the frequency.
      phase += freq / rate;
    }
  }
}

// White noise passes a one-pole lowpass with a sweeping cutoff, then an optional highpass, then
// the envelope. The same seed gives the same noise.
void AddNoise(Wave& _wave, const Noise& _n, bool _wrap) {
  const double rate = _wave.sampleRate;
  const auto count = static_cast<int64_t>(_n.duration * rate);
  const auto first = static_cast<int64_t>(std::llround(_n.start * rate));
  NoiseSource source(_n.seed);
  float low = 0.0f;
  float lower = 0.0f;
  const float highCoef = _n.highpass > 0.0 ? static_cast<float>(1.0 - std::exp(-TWO_PI * _n.highpass / rate)) : 0.0f;
  for (int64_t i = 0; i < count; ++i) {
    const double time = i / rate;
    const double progress = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
    // The sweep is geometric, so both cutoffs must be above zero: 500 to 3500 Hz passes about 1323
    // Hz halfway.
    const double cutoff = _n.lowpassFrom * std::pow(_n.lowpassTo / _n.lowpassFrom, progress);
    const auto lowCoef = static_cast<float>(1.0 - std::exp(-TWO_PI * cutoff / rate));
    low += lowCoef * (source.Next() - low);
    float value = low;
    // Subtracting a second, slower lowpass leaves what lies above the highpass frequency.
    if (highCoef > 0.0f) {
      lower += highCoef * (low - lower);
      value = low - lower;
    }
    float env = time < _n.attack ? static_cast<float>(time / _n.attack) : 1.0f;
    if (_n.decay > 0.0f && time >= _n.attack) env *= static_cast<float>(std::exp(-(time - _n.attack) / _n.decay));
    // The last tenth fades to silence, so no noise ends with a click.
    if (progress > 0.9) env *= static_cast<float>((1.0 - progress) / 0.1);
    Mix(_wave, first + i, value * env * _n.amplitude, _wrap);
  }
}

void Normalize(Wave& _wave, float _peak) {
  float loudest = 0.0f;
  for (float s : _wave.samples) loudest = std::max(loudest, std::abs(s));
  // A silent or empty wave stays as it is, which also avoids dividing by zero.
  if (loudest <= 0.0f) return;
  const float gain = _peak / loudest;
  for (float& s : _wave.samples) s *= gain;
}

void TrimTail(Wave& _wave, float _threshold) {
  size_t end = _wave.samples.size();
  while (end > 0 && std::abs(_wave.samples[end - 1]) < _threshold) --end;
  // A few milliseconds of what was below the threshold stay, so the sound ends softly.
  end = std::min(_wave.samples.size(), end + static_cast<size_t>(_wave.sampleRate / 200));
  _wave.samples.resize(end);
}

std::string EncodeWav(const Wave& _wave) {
  const auto dataBytes = static_cast<uint32_t>(_wave.samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  auto u32 = [&out](uint32_t _v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((_v >> (8 * i)) & 0xFFu));
  };
  auto u16 = [&out](uint16_t _v) {
    out.push_back(static_cast<char>(_v & 0xFFu));
    out.push_back(static_cast<char>(_v >> 8));
  };
  const auto rate = static_cast<uint32_t>(_wave.sampleRate);
  out += "RIFF";
  // Counts the bytes after this field besides the samples: 4 for WAVE, 24 for the format chunk, 8
  // for the data chunk's header.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (float s : _wave.samples) {
    // Clamping first keeps the 16-bit cast in range; full scale maps to 32767 and -32767.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    u16(static_cast<uint16_t>(v));
  }
  return out;
}

}  // namespace soundgen
