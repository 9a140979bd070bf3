// The seeded random source of the game.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t _seed = 5489u) : m_engine(_seed) {}
  void Seed(uint64_t _seed) { m_engine.seed(_seed); }
  // A uniform integer in [_min, _maxExclusive); _min when the range is empty.
  int Range(int _min, int _maxExclusive) {
    if (_maxExclusive <= _min) return _min;
    return std::uniform_int_distribution<int>(_min, _maxExclusive - 1)(m_engine);
  }
  // A uniform float in [_min, _max].
  float Range(float _min, float _max) { return std::uniform_real_distribution<float>(_min, _max)(m_engine); }

 private:
  std::mt19937_64 m_engine;
};

}  // namespace engine
