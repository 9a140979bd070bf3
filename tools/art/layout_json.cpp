/*
 * Turns layout objects, components and animation clips into ordered JSON, where keys appear in the
 * order they are inserted. Most optional parts are written only when they differ from their
 * default, and layout numbers pass through Round3. Clips keep plain keyframe tracks until
 * AnimationComponent serializes them, so Delayed and Later can first make retimed copies and leave
 * the source clip untouched.
 */
#include "art/layout_json.h"

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

// Interpolates linearly between neighbouring keys and holds the end values outside them. The track
// must be non-empty and sorted by time.
template <size_t N>
std::array<double, N> Sample(const std::vector<Key<N>>& _track, double _t) {
  if (_t <= _track.front().t) return _track.front().v;
  for (size_t i = 1; i < _track.size(); ++i) {
    const Key<N>& a = _track[i - 1];
    const Key<N>& b = _track[i];
    if (_t < b.t) {
      const double span = b.t - a.t;
      const double f = span > 0.0 ? (_t - a.t) / span : 1.0;
      std::array<double, N> out{};
      for (size_t k = 0; k < N; ++k) out[k] = a.v[k] + (b.v[k] - a.v[k]) * f;
      return out;
    }
  }
  return _track.back().v;
}

template <size_t N>
std::vector<Key<N>> DelayTrack(const std::vector<Key<N>>& _track, double _length, double _delay) {
  // A zero length would make the fmod below return NaN, and Sample cannot read an empty track.
  if (_track.empty() || _length <= 0.0) return _track;
  // fmod keeps the sign of its input, hence the second pass: with length 1, -0.25 becomes 0.75.
  const auto wrap = [&](double _t) { return std::fmod(std::fmod(_t, _length) + _length, _length); };
  // Both ends get a key, since the shifted keys may all fall inside the loop. With length 1, delay
  // 0.25 and keys at 0, 0.5 and 1, the times become 0, 0.25, 0.75 and 1, sampled at 0.75, 0, 0.5
  // and 0.75.
  std::vector<double> times{0.0, _length};
  for (const Key<N>& k : _track) times.push_back(wrap(k.t + _delay));
  std::sort(times.begin(), times.end());
  // Keys at 0 and at the full length wrap to the same moment, so one is dropped; the track should
  // therefore start and end on the same value.
  times.erase(std::unique(times.begin(), times.end(), [](double _a, double _b) { return std::abs(_a - _b) < 1e-6; }),
              times.end());
  std::vector<Key<N>> out;
  for (double t : times) {
    // The end of the loop shows what its start shows.
    const double source = t >= _length - 1e-6 ? wrap(-_delay) : wrap(t - _delay);
    out.push_back({Round3(t), Sample(_track, source)});
  }
  return out;
}

template <size_t N>
Json TrackJson(const std::vector<Key<N>>& _track) {
  Json keys = Json::array();
  for (const Key<N>& k : _track) {
    // The time comes first, then the N values, as one flat array.
    Json key = Json::array({Round3(k.t)});
    for (double v : k.v) key.push_back(Round3(v));
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

double Round3(double _v) noexcept {
  const double r = std::round(_v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

Json Object(const std::string& _name, std::array<double, 2> _pos, std::array<double, 2> _size, Json _components, Json _children,
            bool _active) {
  Json o = {{"name", _name}};
  if (!_active) o["active"] = false;
  // One non-zero coordinate is enough to write both.
  if (_pos[0] != 0.0 || _pos[1] != 0.0) o["pos"] = {Round3(_pos[0]), Round3(_pos[1])};
  if (_size[0] != 0.0 || _size[1] != 0.0) o["size"] = {Round3(_size[0]), Round3(_size[1])};
  if (!_components.empty()) o["components"] = std::move(_components);
  if (!_children.empty()) o["children"] = std::move(_children);
  return o;
}

Json ImageComponent(const std::string& _sprite, const std::optional<std::string>& _colour) {
  Json c = {{"type", "Image"}, {"sprite", _sprite}};
  if (_colour) c["color"] = *_colour;
  c["raycastTarget"] = false;
  return c;
}

Json FadeGroup(double _alpha) {
  return {{"type", "CanvasGroup"}, {"alpha", Round3(_alpha)}, {"interactable", false}, {"blocksRaycasts", false}};
}

Json TextComponent(const std::string& _text, int _fontSize, const std::string& _colour, bool _bold) {
  return {{"type", "Text"}, {"text", _text},    {"fontSize", _fontSize},
          {"bold", _bold},  {"color", _colour}, {"raycastTarget", false}};
}

Json Clip::ToJson() const {
  Json c = {{"name", name}, {"length", Round3(length)}};
  if (loop) c["loop"] = true;
  if (!scale.empty()) c["scale"] = TrackJson(scale);
  if (!offset.empty()) c["offset"] = TrackJson(offset);
  if (!rotation.empty()) c["rotation"] = TrackJson(rotation);
  if (!alpha.empty()) c["alpha"] = TrackJson(alpha);
  return c;
}

Clip Clip::Delayed(double _seconds, std::string _name) const {
  Clip out = *this;
  out.name = std::move(_name);
  out.scale = DelayTrack(scale, length, _seconds);
  out.offset = DelayTrack(offset, length, _seconds);
  out.rotation = DelayTrack(rotation, length, _seconds);
  out.alpha = DelayTrack(alpha, length, _seconds);
  return out;
}

Clip Clip::Later(double _seconds, std::string _name) const {
  Clip out = *this;
  out.name = std::move(_name);
  // Length grows with the keys: a 0.5 clip moved by 0.2 ends at 0.7, as does its last key if that
  // was at 0.5.
  out.length += _seconds;
  const auto shift = [&](auto& _track) {
    for (auto& k : _track) k.t += _seconds;
  };
  shift(out.scale);
  shift(out.offset);
  shift(out.rotation);
  shift(out.alpha);
  return out;
}

Json AnimationComponent(const std::vector<Clip>& _clips, const std::string& _playOnAwake) {
  // An explicit array keeps an empty clip list as [] instead of null.
  Json clips = Json::array();
  for (const Clip& c : _clips) clips.push_back(c.ToJson());
  Json a = {{"type", "Animation"}, {"clips", std::move(clips)}};
  if (!_playOnAwake.empty()) a["playOnAwake"] = _playOnAwake;
  return a;
}

}  // namespace artgen
