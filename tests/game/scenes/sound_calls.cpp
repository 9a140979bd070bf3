/*
 * Reads the backend's list of played sounds from the position `Clear` marked, and sorts effects
 * from music by the one-shot flag and the path prefix.
 */
#include "scenes/sound_calls.h"

#include <string_view>

#include "platform/headless/headless_audio.h"

namespace sound_calls {
namespace {

platform::headless::HeadlessAudio* s_backend = nullptr;
size_t s_mark = 0;

}  // namespace

void SetBackend(platform::headless::HeadlessAudio* _backend) {
  s_backend = _backend;
  // The mark is an index into the former backend's list and would hide the first sounds of a new
  // one.
  s_mark = 0;
}

platform::headless::HeadlessAudio* Backend() { return s_backend; }

void Clear() { s_mark = s_backend ? s_backend->played().size() : 0; }

std::vector<Call> Of(const std::string& _op) {
  std::vector<Call> out;
  if (!s_backend) return out;
  // Any word other than "PlaySE" selects music and is copied into the results as given.
  const bool se = _op == "PlaySE";
  const std::string_view prefix = se ? "Sound/SE/" : "Sound/BGM/";
  const auto& played = s_backend->played();
  for (size_t i = s_mark; i < played.size(); ++i) {
    const auto& r = played[i];
    if (r.oneShot != se || !r.path.starts_with(prefix)) continue;
    out.push_back({.op = _op, .name = r.path.substr(prefix.size())});
  }
  return out;
}

}  // namespace sound_calls
