// The sounds. Effects are short and each has its own gesture (a chime, a pop, a tick, a rising
// arpeggio...); music is a calm loop of pad chords, a bass, an optional arpeggio and a melody
// over a four-chord progression, rendered into a wrapping buffer so that it loops seamlessly.
//
// Index: [effects] timbres, then one function per effect  [music] pieces and the composer.
#include "sound/sounds.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace soundgen {
namespace {

// ============================================================================ [effects]

Timbre Bell(float _decay) {
  return {.harmonics = {1.0f, 0.25f, 0.08f, 0.0f, 0.0f},
          .fmRatio = 3.5f,
          .fmIndex = 1.6f,
          .fmDecay = _decay * 0.5f,
          .attack = 0.003f,
          .decay = _decay,
          .release = 0.08f};
}

Timbre SoftSine(float _decay) {
  return {.harmonics = {1.0f, 0.15f, 0.0f, 0.0f, 0.0f}, .attack = 0.004f, .decay = _decay, .release = 0.03f};
}

Timbre Hollow(float _decay) {  // odd partials: a soft square
  return {.harmonics = {1.0f, 0.0f, 0.3f, 0.0f, 0.15f}, .attack = 0.003f, .decay = _decay, .release = 0.02f};
}

Timbre Wood(float _decay) {
  return {.harmonics = {1.0f, 0.0f, 0.0f, 0.35f, 0.0f},
          .fmRatio = 1.0f,
          .fmIndex = 2.0f,
          .fmDecay = 0.02f,
          .attack = 0.001f,
          .decay = _decay,
          .release = 0.02f};
}

Timbre Hum() {
  return {.harmonics = {1.0f, 0.5f, 0.25f, 0.12f, 0.0f},
          .attack = 0.25f,
          .release = 0.3f,
          .vibratoDepth = 0.012f,
          .vibratoRate = 6.0f,
          .detune = 0.004f};
}

using Builder = std::function<void(Wave&)>;

double Midi(double _m) { return MidiToFrequency(_m); }

const std::map<std::string, std::pair<double, Builder>>& EffectTable() {
  static const std::map<std::string, std::pair<double, Builder>> table = {
      // Confirm: a bright two-note ding, up a fifth.
      {"enter",
       {0.5,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.08, .frequency = Midi(81), .amplitude = 0.3f}, Bell(0.12f));
          AddNote(w, {.start = 0.07, .duration = 0.2, .frequency = Midi(88), .amplitude = 0.3f}, Bell(0.18f));
        }}},
      // A minor choice: one short blip.
      {"subenter",
       {0.15,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.06, .frequency = Midi(84), .amplitude = 0.3f}, SoftSine(0.04f));
        }}},
      // A low tone falling away.
      {"failed",
       {0.9,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.22, .frequency = Midi(57), .amplitude = 0.3f}, Hollow(0.3f));
          AddNote(w, {.start = 0.22, .duration = 0.45, .frequency = Midi(53), .glideTo = Midi(51.5), .amplitude = 0.3f},
                  Hollow(0.4f));
        }}},
      // A rising arpeggio up to the octave.
      {"levelup",
       {0.9,
        [](Wave& w) {
          const std::array<double, 4> notes = {72, 76, 79, 84};
          for (size_t i = 0; i < notes.size(); ++i) {
            const bool last = i + 1 == notes.size();
            AddNote(w, {.start = 0.08 * i, .duration = last ? 0.4 : 0.12, .frequency = Midi(notes[i]), .amplitude = 0.25f},
                    Bell(last ? 0.3f : 0.12f));
          }
        }}},
      // A nut: a short woody knock.
      {"nuts_button",
       {0.15,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.08, .frequency = 520.0, .glideTo = 300.0, .amplitude = 0.4f}, Wood(0.035f));
          AddNoise(w,
                   {.start = 0.0, .duration = 0.01, .amplitude = 0.15f, .lowpassFrom = 3000.0, .lowpassTo = 1500.0, .seed = 7});
        }}},
      // A soft chime: a major chord struck note by note, ringing out.
      {"success",
       {1.6,
        [](Wave& w) {
          const std::array<double, 3> notes = {79, 84, 88};
          for (size_t i = 0; i < notes.size(); ++i) {
            AddNote(w, {.start = 0.12 * i, .duration = 1.0, .frequency = Midi(notes[i]), .amplitude = 0.2f}, Bell(0.45f));
          }
        }}},
      // The time slider: a tiny tick.
      {"timeslider",
       {0.04,
        [](Wave& w) {
          AddNoise(w, {.start = 0.0,
                       .duration = 0.012,
                       .amplitude = 0.6f,
                       .attack = 0.0005f,
                       .decay = 0.003f,
                       .lowpassFrom = 7000.0,
                       .lowpassTo = 5000.0,
                       .highpass = 1800.0,
                       .seed = 11});
          AddNote(w, {.start = 0.0, .duration = 0.006, .frequency = 3200.0, .amplitude = 0.12f}, SoftSine(0.004f));
        }}},
      // A window closes: a soft pop falling.
      {"win_close",
       {0.16,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.09, .frequency = 660.0, .glideTo = 330.0, .amplitude = 0.4f}, SoftSine(0.05f));
        }}},
      // A window opens: a soft pop rising.
      {"win_open",
       {0.16,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.09, .frequency = 330.0, .glideTo = 700.0, .amplitude = 0.4f}, SoftSine(0.06f));
        }}},
      // The anima is touched: a little springy squeak.
      {"anima_touch",
       {0.3,
        [](Wave& w) {
          Timbre t = SoftSine(0.12f);
          t.vibratoDepth = 0.04f;
          t.vibratoRate = 16.0f;
          AddNote(w, {.start = 0.0, .duration = 0.2, .frequency = 600.0, .glideTo = 950.0, .amplitude = 0.35f}, t);
        }}},
      // A star: high sparkling notes with a shimmer.
      {"get_star",
       {0.6,
        [](Wave& w) {
          const std::array<double, 3> notes = {91, 96, 100};
          for (size_t i = 0; i < notes.size(); ++i) {
            Timbre t = Bell(0.15f);
            t.fmRatio = 2.0f;  // these notes are high: sidebands stay well below the Nyquist frequency
            t.fmIndex = 0.8f;
            AddNote(w, {.start = 0.05 * i, .duration = 0.25, .frequency = Midi(notes[i]), .amplitude = 0.18f}, t);
          }
          AddNoise(w, {.start = 0.0,
                       .duration = 0.35,
                       .amplitude = 0.05f,
                       .decay = 0.12f,
                       .lowpassFrom = 9000.0,
                       .lowpassTo = 9000.0,
                       .highpass = 5000.0,
                       .seed = 23});
        }}},
      // A letter of text: a tiny hollow blip.
      {"win_word",
       {0.05,
        [](Wave& w) { AddNote(w, {.start = 0.0, .duration = 0.03, .frequency = Midi(78), .amplitude = 0.25f}, Hollow(0.03f)); }}},
      // Next page of text: two blips, the second higher.
      {"win_word_next",
       {0.14,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.03, .frequency = Midi(78), .amplitude = 0.25f}, Hollow(0.03f));
          AddNote(w, {.start = 0.07, .duration = 0.04, .frequency = Midi(83), .amplitude = 0.25f}, Hollow(0.03f));
        }}},
      // The slider let go: a low, muffled thunk.
      {"slider_down",
       {0.12,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.07, .frequency = 190.0, .glideTo = 120.0, .amplitude = 0.45f}, SoftSine(0.04f));
          AddNoise(w, {.start = 0.0,
                       .duration = 0.03,
                       .amplitude = 0.2f,
                       .decay = 0.01f,
                       .lowpassFrom = 900.0,
                       .lowpassTo = 500.0,
                       .seed = 31});
        }}},
      // A footer button released: a short airy whoosh rising.
      {"slider_pull",
       {0.3,
        [](Wave& w) {
          AddNoise(w, {.start = 0.0,
                       .duration = 0.28,
                       .amplitude = 0.5f,
                       .attack = 0.1f,
                       .decay = 0.08f,
                       .lowpassFrom = 500.0,
                       .lowpassTo = 3500.0,
                       .highpass = 200.0,
                       .seed = 41});
          AddNote(w, {.start = 0.02, .duration = 0.2, .frequency = 400.0, .glideTo = 800.0, .amplitude = 0.05f}, SoftSine(0.1f));
        }}},
      // The panel frame grows: a quick glissando, then a ringing chord.
      {"frame_levelup",
       {1.3,
        [](Wave& w) {
          const std::array<double, 8> run = {72, 74, 76, 79, 81, 84, 86, 88};
          for (size_t i = 0; i < run.size(); ++i) {
            AddNote(w, {.start = 0.045 * i, .duration = 0.06, .frequency = Midi(run[i]), .amplitude = 0.16f}, Bell(0.08f));
          }
          for (double m : {84.0, 88.0, 91.0}) {
            AddNote(w, {.start = 0.38, .duration = 0.6, .frequency = Midi(m), .amplitude = 0.14f}, Bell(0.4f));
          }
        }}},
      // Evolution done: a broad arpeggiated fanfare over a warm chord.
      {"complete_evolve",
       {2.2,
        [](Wave& w) {
          const std::array<double, 5> notes = {72, 76, 79, 84, 88};
          for (size_t i = 0; i < notes.size(); ++i) {
            AddNote(w, {.start = 0.1 * i, .duration = 1.2, .frequency = Midi(notes[i]), .amplitude = 0.14f}, Bell(0.6f));
          }
          Timbre pad = Hum();
          pad.vibratoDepth = 0.0f;
          for (double m : {48.0, 55.0, 64.0}) {
            AddNote(w, {.start = 0.0, .duration = 1.5, .frequency = Midi(m), .amplitude = 0.1f}, pad);
          }
        }}},
      // The evolution builds in three steps, each higher and brighter.
      {"evolve_1",
       {1.3,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 1.0, .frequency = 220.0, .glideTo = 330.0, .amplitude = 0.3f}, Hum());
        }}},
      {"evolve_2",
       {1.3,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 1.0, .frequency = 330.0, .glideTo = 660.0, .amplitude = 0.25f}, Hum());
          AddNote(w, {.start = 0.0, .duration = 1.0, .frequency = 495.0, .glideTo = 990.0, .amplitude = 0.1f}, Hum());
        }}},
      {"evolve_3",
       {1.6,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 1.2, .frequency = 660.0, .glideTo = 1320.0, .amplitude = 0.22f}, Hum());
          AddNoise(w, {.start = 0.2,
                       .duration = 1.2,
                       .amplitude = 0.08f,
                       .attack = 0.6f,
                       .lowpassFrom = 8000.0,
                       .lowpassTo = 10000.0,
                       .highpass = 4000.0,
                       .seed = 53});
        }}},
      // Favourite switched: two small metallic clicks.
      {"anima_lock",
       {0.12,
        [](Wave& w) {
          Timbre t{.harmonics = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                   .fmRatio = 1.41f,
                   .fmIndex = 3.0f,
                   .fmDecay = 0.01f,
                   .attack = 0.0005f,
                   .decay = 0.012f,
                   .release = 0.01f};
          AddNote(w, {.start = 0.0, .duration = 0.03, .frequency = 1900.0, .amplitude = 0.3f}, t);
          AddNote(w, {.start = 0.055, .duration = 0.03, .frequency = 2400.0, .amplitude = 0.3f}, t);
        }}},
      // A purchase: a coin, two notes up a fourth.
      {"shop_buy",
       {0.5,
        [](Wave& w) {
          AddNote(w, {.start = 0.0, .duration = 0.07, .frequency = Midi(83), .amplitude = 0.25f}, Hollow(0.1f));
          AddNote(w, {.start = 0.07, .duration = 0.3, .frequency = Midi(88), .amplitude = 0.25f}, Hollow(0.22f));
        }}},
      // The next item slides in: a soft swish and a light blip.
      {"shop_item_next",
       {0.2,
        [](Wave& w) {
          AddNoise(w, {.start = 0.0,
                       .duration = 0.12,
                       .amplitude = 0.35f,
                       .attack = 0.04f,
                       .decay = 0.04f,
                       .lowpassFrom = 1500.0,
                       .lowpassTo = 4500.0,
                       .highpass = 400.0,
                       .seed = 61});
          AddNote(w, {.start = 0.05, .duration = 0.05, .frequency = Midi(81), .amplitude = 0.15f}, SoftSine(0.05f));
        }}},
  };
  return table;
}

// ============================================================================ [music]

enum class Layer { PAD, BASS, ARP, MELODY };

struct Piece {
  int root = 60;  // MIDI note of the key
  bool minor = false;
  double bpm = 80.0;
  int bars = 16;
  std::array<int, 4> progression{0, 4, 5, 3};  // scale degrees, one chord a bar, repeated
  uint32_t seed = 1;
  Timbre melody;
  bool arpeggio = false;
  int arpDivision = 2;  // notes per beat
  bool shaker = false;
  double melodyDensity = 0.5;  // 0: long notes only, 1: busy
};

constexpr std::array<int, 7> MAJOR = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> MINOR = {0, 2, 3, 5, 7, 8, 10};

// The MIDI note of a scale degree (any integer; 7 is the octave).
int DegreeNote(const Piece& _p, int _degree) {
  const auto& scale = _p.minor ? MINOR : MAJOR;
  const int octave = (_degree >= 0 ? _degree / 7 : (_degree - 6) / 7);
  const int step = _degree - octave * 7;
  return _p.root + 12 * octave + scale[static_cast<size_t>(step)];
}

class Rng {  // deterministic (an LCG), so a piece is the same on every run
 public:
  explicit Rng(uint32_t _seed) : m_state(_seed * 2654435761u + 1u) {}
  uint32_t Next() noexcept {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  int Below(int _n) noexcept { return static_cast<int>(Next() % static_cast<uint32_t>(_n)); }

 private:
  uint32_t m_state;
};

Timbre PadTimbre() {
  // A slow, shallow vibrato keeps the held chords alive (a detuned copy would cost twice).
  return {.harmonics = {1.0f, 0.3f, 0.12f, 0.0f, 0.0f},
          .attack = 0.6f,
          .release = 0.9f,
          .vibratoDepth = 0.0025f,
          .vibratoRate = 0.7f};
}

Timbre BassTimbre() { return {.harmonics = {1.0f, 0.35f, 0.1f, 0.0f, 0.0f}, .attack = 0.02f, .decay = 1.2f, .release = 0.2f}; }

Timbre ArpTimbre() {
  return {.harmonics = {1.0f, 0.2f, 0.0f, 0.0f, 0.0f},
          .fmRatio = 2.0f,
          .fmIndex = 1.0f,
          .fmDecay = 0.15f,
          .attack = 0.004f,
          .decay = 0.25f,
          .release = 0.1f};
}

Timbre FluteTimbre() {
  return {.harmonics = {1.0f, 0.18f, 0.06f, 0.0f, 0.0f},
          .attack = 0.06f,
          .release = 0.25f,
          .vibratoDepth = 0.006f,
          .vibratoRate = 5.0f,
          .vibratoDelay = 0.25f};
}

Timbre MusicBoxTimbre() {
  return {.harmonics = {1.0f, 0.1f, 0.0f, 0.0f, 0.0f},
          .fmRatio = 5.0f,
          .fmIndex = 1.2f,
          .fmDecay = 0.12f,
          .attack = 0.002f,
          .decay = 0.6f,
          .release = 0.3f};
}

Timbre MarimbaTimbre() {
  return {.harmonics = {1.0f, 0.0f, 0.0f, 0.25f, 0.0f},
          .fmRatio = 4.0f,
          .fmIndex = 0.6f,
          .fmDecay = 0.05f,
          .attack = 0.002f,
          .decay = 0.35f,
          .release = 0.15f};
}

Timbre BellTimbre() {
  Timbre t = Bell(0.8f);
  t.fmIndex = 1.1f;
  t.release = 0.4f;
  return t;
}

const std::map<std::string, Piece>& Pieces() {
  static const std::map<std::string, Piece> pieces = {
      // Morning: C major, bright bells over a gentle arpeggio.
      {"main1",
       {.root = 60,
        .bpm = 84,
        .bars = 16,
        .progression = {0, 4, 5, 3},
        .seed = 101,
        .melody = BellTimbre(),
        .arpeggio = true,
        .melodyDensity = 0.5}},
      // Afternoon: F major, an easy marimba tune.
      {"main2",
       {.root = 65,
        .bpm = 92,
        .bars = 16,
        .progression = {0, 2, 3, 4},
        .seed = 202,
        .melody = MarimbaTimbre(),
        .arpeggio = false,
        .melodyDensity = 0.65}},
      // Night: A minor, slow, a breathy flute over soft chords.
      {"main3",
       {.root = 57,
        .minor = true,
        .bpm = 66,
        .bars = 12,
        .progression = {0, 5, 2, 6},
        .seed = 303,
        .melody = FluteTimbre(),
        .arpeggio = false,
        .melodyDensity = 0.2}},
      // Evolution: D major, rising arpeggios, a little brighter.
      {"evolution",
       {.root = 62,
        .bpm = 100,
        .bars = 16,
        .progression = {0, 5, 3, 4},
        .seed = 404,
        .melody = BellTimbre(),
        .arpeggio = true,
        .arpDivision = 4,
        .melodyDensity = 0.45}},
      // Prologue: E-flat major, a storybook music box.
      {"prologue",
       {.root = 63,
        .bpm = 72,
        .bars = 12,
        .progression = {0, 5, 1, 4},
        .seed = 505,
        .melody = MusicBoxTimbre(),
        .arpeggio = false,
        .melodyDensity = 0.4}},
      // Credits: G major, nostalgic flute with an arpeggio.
      {"credit",
       {.root = 55,
        .bpm = 80,
        .bars = 16,
        .progression = {0, 3, 5, 4},
        .seed = 606,
        .melody = FluteTimbre(),
        .arpeggio = true,
        .melodyDensity = 0.35}},
      // Shop: B-flat major, bouncy marimba and a light shaker.
      {"shop",
       {.root = 58,
        .bpm = 112,
        .bars = 16,
        .progression = {0, 1, 4, 0},
        .seed = 707,
        .melody = MarimbaTimbre(),
        .arpeggio = false,
        .shaker = true,
        .melodyDensity = 0.7}},
  };
  return pieces;
}

// Rhythms of one bar in eighth notes (they sum to 8), from calm to busy.
const std::vector<std::vector<int>>& Rhythms() {
  static const std::vector<std::vector<int>> rhythms = {
      {8}, {4, 4}, {6, 2}, {4, 2, 2}, {2, 2, 4}, {3, 1, 4}, {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 2, 2}, {1, 1, 2, 1, 1, 2},
  };
  return rhythms;
}

struct MelodyNote {
  double beat;   // from the start of the bar
  double beats;  // length
  int degree;    // scale degree
};

// A four-bar phrase over the progression: chord tones on the first beat of a bar, steps between.
std::vector<std::vector<MelodyNote>> ComposePhrase(const Piece& _p, Rng& _rng, int& _degree, bool _cadence) {
  std::vector<std::vector<MelodyNote>> bars;
  const int range = static_cast<int>(Rhythms().size());
  for (int bar = 0; bar < 4; ++bar) {
    const int lo = static_cast<int>(_p.melodyDensity * (range - 4));
    const auto& rhythm = Rhythms()[static_cast<size_t>(std::min(range - 1, lo + _rng.Below(4)))];
    const int chord = _p.progression[static_cast<size_t>(bar)];
    std::vector<MelodyNote> notes;
    double beat = 0.0;
    for (size_t i = 0; i < rhythm.size(); ++i) {
      if (i == 0) {
        // The chord tone nearest to where the tune is.
        int best = _degree;
        int bestDistance = 100;
        for (int octave = 0; octave <= 1; ++octave) {
          for (int tone : {0, 2, 4}) {
            const int d = chord + tone + 7 * octave;
            if (std::abs(d - _degree) < bestDistance) {
              bestDistance = std::abs(d - _degree);
              best = d;
            }
          }
        }
        _degree = best;
      } else {
        _degree += _rng.Below(5) - 2;
        _degree = std::clamp(_degree, 2, 11);
      }
      notes.push_back({beat, rhythm[i] * 0.5, _degree});
      beat += rhythm[i] * 0.5;
    }
    bars.push_back(std::move(notes));
  }
  if (_cadence) {
    // The phrase comes home: its last bar holds the tonic.
    bars.back() = {{0.0, 2.0, bars.back().front().degree}, {2.0, 2.0, 7}};
    _degree = 7;
  }
  return bars;
}

Wave Compose(const Piece& _p) {
  const double beat = 60.0 / _p.bpm;
  const double barLength = 4.0 * beat;
  Wave w = MakeWave(MUSIC_SAMPLE_RATE, barLength * _p.bars);
  constexpr bool WRAP = true;
  Rng rng(_p.seed);

  // Phrases: A, A' (coming home), B, A again; for 12 bars A, B, A'.
  int degree = 7;
  const auto a = ComposePhrase(_p, rng, degree, false);
  const auto aHome = ComposePhrase(_p, rng, degree, true);
  const auto b = ComposePhrase(_p, rng, degree, false);
  std::vector<std::vector<MelodyNote>> melody;
  const std::vector<const std::vector<std::vector<MelodyNote>>*> form =
      _p.bars >= 16 ? std::vector{&a, &aHome, &b, &aHome} : std::vector{&a, &b, &aHome};
  for (const auto* phrase : form) melody.insert(melody.end(), phrase->begin(), phrase->end());

  const Timbre pad = PadTimbre();
  const Timbre bass = BassTimbre();
  const Timbre arp = ArpTimbre();
  for (int bar = 0; bar < _p.bars; ++bar) {
    const double t0 = bar * barLength;
    const int chord = _p.progression[static_cast<size_t>(bar % 4)];
    // Pad: the triad held through the bar, overlapping the next one.
    for (int tone : {0, 2, 4}) {
      AddNote(w,
              {.start = t0,
               .duration = barLength,
               .frequency = MidiToFrequency(DegreeNote(_p, chord + tone) - 12),
               .amplitude = 0.07f},
              pad, WRAP);
    }
    // Bass: the root on beats one and three.
    for (int half = 0; half < 2; ++half) {
      AddNote(w,
              {.start = t0 + half * 2 * beat,
               .duration = 1.8 * beat,
               .frequency = MidiToFrequency(DegreeNote(_p, chord) - 24),
               .amplitude = 0.16f},
              bass, WRAP);
    }
    // Arpeggio: the chord up and down, soft.
    if (_p.arpeggio) {
      const std::array<int, 4> pattern = {0, 2, 4, 7};
      const int steps = 4 * _p.arpDivision;
      for (int s = 0; s < steps; ++s) {
        const int k = s % 6 < 4 ? s % 6 : 6 - s % 6;  // 0 1 2 3 2 1 ...
        AddNote(w,
                {.start = t0 + s * beat / _p.arpDivision,
                 .duration = beat / _p.arpDivision,
                 .frequency = MidiToFrequency(DegreeNote(_p, chord + pattern[static_cast<size_t>(k)])),
                 .amplitude = 0.045f},
                arp, WRAP);
      }
    }
    // Shaker: soft noise on the off-beats.
    if (_p.shaker) {
      for (int s = 0; s < 4; ++s) {
        AddNoise(w,
                 {.start = t0 + (s + 0.5) * beat,
                  .duration = 0.07,
                  .amplitude = 0.05f,
                  .attack = 0.01f,
                  .decay = 0.02f,
                  .lowpassFrom = 9000.0,
                  .lowpassTo = 9000.0,
                  .highpass = 5000.0,
                  .seed = static_cast<uint32_t>(_p.seed + bar * 4 + s)},
                 WRAP);
      }
    }
    // Melody, an octave above the chords.
    for (const MelodyNote& n : melody[static_cast<size_t>(bar)]) {
      AddNote(w,
              {.start = t0 + n.beat * beat,
               .duration = n.beats * beat * 0.9,
               .frequency = MidiToFrequency(DegreeNote(_p, n.degree)),
               .amplitude = 0.13f},
              _p.melody, WRAP);
    }
  }
  Normalize(w, MUSIC_PEAK);
  return w;
}

}  // namespace

const std::vector<std::string>& EffectNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, effect] : EffectTable()) n.push_back(name);
    return n;
  }();
  return names;
}

const std::vector<std::string>& MusicNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, piece] : Pieces()) n.push_back(name);
    return n;
  }();
  return names;
}

Wave MakeEffect(const std::string& _name) {
  auto it = EffectTable().find(_name);
  if (it == EffectTable().end()) return {};
  Wave w = MakeWave(EFFECT_SAMPLE_RATE, it->second.first);
  it->second.second(w);
  Normalize(w, EFFECT_PEAK);
  TrimTail(w, 0.0005f);
  return w;
}

Wave MakeMusic(const std::string& _name) {
  auto it = Pieces().find(_name);
  return it == Pieces().end() ? Wave{} : Compose(it->second);
}

}  // namespace soundgen
