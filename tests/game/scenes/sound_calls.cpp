#include "scenes/sound_calls.h"

#include <string>

// The mangled names of the wrapped operations of game::SoundManager.
#define NAPPET_SE_PLAY _ZN4game12SoundManager6PlaySEERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE
#define NAPPET_BGM_PLAY _ZN4game12SoundManager7PlayBGMERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEff
#define NAPPET_BGM_STOP _ZN4game12SoundManager7StopBGMEf
#define NAPPET_CAT2(a, b) a##b
#define NAPPET_CAT(a, b) NAPPET_CAT2(a, b)

extern "C" {
bool NAPPET_CAT(__real_, NAPPET_SE_PLAY)(const std::string& _name);
void NAPPET_CAT(__real_, NAPPET_BGM_PLAY)(const std::string& _name, float _fadeIn, float _fadeOut);
void NAPPET_CAT(__real_, NAPPET_BGM_STOP)(float _fadeOut);

bool NAPPET_CAT(__wrap_, NAPPET_SE_PLAY)(const std::string& _name) {
  sound_calls::Log().push_back({.op = "PlaySE", .name = _name});
  return NAPPET_CAT(__real_, NAPPET_SE_PLAY)(_name);
}
void NAPPET_CAT(__wrap_, NAPPET_BGM_PLAY)(const std::string& _name, float _fadeIn, float _fadeOut) {
  sound_calls::Log().push_back({.op = "PlayBGM", .name = _name, .fadeIn = _fadeIn, .fadeOut = _fadeOut});
  NAPPET_CAT(__real_, NAPPET_BGM_PLAY)(_name, _fadeIn, _fadeOut);
}
void NAPPET_CAT(__wrap_, NAPPET_BGM_STOP)(float _fadeOut) {
  sound_calls::Log().push_back({.op = "StopBGM", .name = "", .fadeIn = 0.0f, .fadeOut = _fadeOut});
  NAPPET_CAT(__real_, NAPPET_BGM_STOP)(_fadeOut);
}
}

namespace sound_calls {

std::vector<Call>& Log() {
  static std::vector<Call> calls;
  return calls;
}

std::vector<Call> Of(const std::string& _op) {
  std::vector<Call> out;
  for (const Call& c : Log()) {
    if (c.op == _op) out.push_back(c);
  }
  return out;
}

}  // namespace sound_calls
