/*
 * Plays keyframed clips on an object's transform and opacity. Layout JSON is parsed into clips,
 * which the component looks up by name and then tracks by index while one plays. Each update
 * advances a clock, samples the clip's tracks at that time and writes the result relative to a
 * rest pose, so that pose has to be captured before a clip is first applied. Stop writes the rest
 * pose back, while a clip that runs out keeps its end pose and calls its handlers.
 */
#include "engine/animation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace engine {

// Finds the first key later than `_time` and blends towards it from the key before. Keys of value
// 1 at 0 and 0.9 at 0.08, sampled at 0.04, give f = 0.5 and so 0.95. The search relies on
// ascending times: ParseTrack checks them for layouts, and clips built in code must keep the same
// order.
Vec2 AnimationClip::Sample(const std::vector<AnimationKey>& _track, float _time, Vec2 _rest) noexcept {
  if (_track.empty()) return _rest;
  if (_time <= _track.front().time) return _track.front().value;
  for (size_t i = 1; i < _track.size(); ++i) {
    const AnimationKey& a = _track[i - 1];
    const AnimationKey& b = _track[i];
    // The strict comparison turns two keys at one time into a jump: after a key at 0, values 1 and
    // 5 both at time 1 blend up to 1, and sampling at exactly 1 already gives 5.
    if (_time < b.time) {
      const float span = b.time - a.time;
      const float f = span > 0.0f ? (_time - a.time) / span : 1.0f;
      return Vec2{a.value.x + (b.value.x - a.value.x) * f, a.value.y + (b.value.y - a.value.y) * f};
    }
  }
  return _track.back().value;
}

// Same search and blend for single values. Angles are blended as plain numbers, so a rotation from
// 350 to 10 passes through 180 instead of crossing 360.
float AnimationClip::Sample(const std::vector<AnimationScalarKey>& _track, float _time, float _rest) noexcept {
  if (_track.empty()) return _rest;
  if (_time <= _track.front().time) return _track.front().value;
  for (size_t i = 1; i < _track.size(); ++i) {
    const AnimationScalarKey& a = _track[i - 1];
    const AnimationScalarKey& b = _track[i];
    if (_time < b.time) {
      const float span = b.time - a.time;
      const float f = span > 0.0f ? (_time - a.time) / span : 1.0f;
      return a.value + (b.value - a.value) * f;
    }
  }
  return _track.back().value;
}

// ---- clip list

int AnimationClipList::IndexOf(std::string_view _name) const noexcept {
  for (size_t i = 0; i < m_clips.size(); ++i) {
    if (m_clips[i].name == _name) return static_cast<int>(i);
  }
  return -1;
}

const AnimationClip* AnimationClipList::Find(std::string_view _name) const noexcept {
  const int i = IndexOf(_name);
  return i < 0 ? nullptr : &m_clips[static_cast<size_t>(i)];
}

AnimationClip* AnimationClipList::Find(std::string_view _name) noexcept {
  const int i = IndexOf(_name);
  return i < 0 ? nullptr : &m_clips[static_cast<size_t>(i)];
}

// A clip of a known name is overwritten in its slot, so the index a playing Animation holds stays
// right. A new name is appended, which may move the whole vector: references and pointers from an
// earlier Add, Find or At do not survive it.
AnimationClip& AnimationClipList::Add(AnimationClip _clip) {
  if (AnimationClip* same = Find(_clip.name)) {
    *same = std::move(_clip);
    return *same;
  }
  m_clips.push_back(std::move(_clip));
  return m_clips.back();
}

bool AnimationClipList::HasAlphaTrack() const noexcept {
  return std::any_of(m_clips.begin(), m_clips.end(), [](const AnimationClip& _c) { return !_c.alpha.empty(); });
}

namespace {

// Must name each key that FromLayout reads; a key missing here is reported as unknown even though
// it is still applied.
const std::set<std::string> kClipKeys = {"name", "length", "loop", "scale", "offset", "rotation", "alpha", "onEnd"};

// Collects the keys in a local list and moves it to `_out` only when each one is good, so a faulty
// track leaves the clip's track as it was.
bool ParseTrack(const nlohmann::json& _v, std::vector<AnimationKey>& _out, std::string& _error) {
  if (!_v.is_array()) {
    _error = "a track is a list of keys [time, x, y], found " + field::Describe(_v);
    return false;
  }
  std::vector<AnimationKey> keys;
  for (size_t i = 0; i < _v.size(); ++i) {
    const nlohmann::json& k = _v[i];
    AnimationKey key;
    std::string error;
    if (!k.is_array() || k.size() != 3 || !field::Parse(k[0], key.time, error) || !field::Parse(k[1], key.value.x, error) ||
        !field::Parse(k[2], key.value.y, error)) {
      _error = "key " + std::to_string(i) + ": expected [time, x, y], found " + field::Describe(k);
      return false;
    }
    // Equal times pass, since they make a jump, and so does a first key later than 0, whose value
    // then also covers the time before it.
    if (key.time < 0.0f || (!keys.empty() && key.time < keys.back().time)) {
      _error = "key " + std::to_string(i) + ": times start at 0 and never go back";
      return false;
    }
    keys.push_back(key);
  }
  _out = std::move(keys);
  return true;
}

// [time, value] keys; with `_unit` the values lie from 0 to 1 (an opacity).
bool ParseScalarTrack(const nlohmann::json& _v, std::vector<AnimationScalarKey>& _out, bool _unit, std::string& _error) {
  if (!_v.is_array()) {
    _error = "a track is a list of keys [time, value], found " + field::Describe(_v);
    return false;
  }
  std::vector<AnimationScalarKey> keys;
  for (size_t i = 0; i < _v.size(); ++i) {
    const nlohmann::json& k = _v[i];
    AnimationScalarKey key;
    std::string error;
    if (!k.is_array() || k.size() != 2 || !field::Parse(k[0], key.time, error) || !field::Parse(k[1], key.value, error)) {
      _error = "key " + std::to_string(i) + ": expected [time, value], found " + field::Describe(k);
      return false;
    }
    if (key.time < 0.0f || (!keys.empty() && key.time < keys.back().time)) {
      _error = "key " + std::to_string(i) + ": times start at 0 and never go back";
      return false;
    }
    if (_unit && (key.value < 0.0f || key.value > 1.0f)) {
      _error = "key " + std::to_string(i) + ": the value must lie from 0 to 1, found " + field::Describe(k[1]);
      return false;
    }
    keys.push_back(key);
  }
  _out = std::move(keys);
  return true;
}

}  // namespace

// Builds the new list aside and swaps it in at the end. A clip without a usable or unique name
// ends the reading with the old clips still in place; other faults are recorded and reading goes
// on, so one pass can report several.
void AnimationClipList::FromLayout(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  if (!_value.is_array()) {
    _ctx.AddError(_where + ": clips are a list of {\"name\": ..., \"scale\": [...], ...}, found " + field::Describe(_value));
    return;
  }
  std::vector<AnimationClip> clips(_value.size());
  for (size_t i = 0; i < _value.size(); ++i) {
    const nlohmann::json& cj = _value[i];
    const std::string where = _where + " clip " + std::to_string(i);
    if (!cj.is_object() || !cj.contains("name") || !cj["name"].is_string() || cj["name"].get<std::string>().empty()) {
      _ctx.AddError(where + ": a clip needs a \"name\" text");
      return;
    }
    AnimationClip& clip = clips[i];
    clip.name = cj["name"].get<std::string>();
    // Names must be unique because IndexOf returns the first match, which would leave a second
    // clip of that name out of reach.
    for (size_t j = 0; j < i; ++j) {
      if (clips[j].name == clip.name) {
        _ctx.AddError(where + ": a second clip named '" + clip.name + "'");
        return;
      }
    }
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (!kClipKeys.contains(it.key())) _ctx.AddError(where + " '" + clip.name + "': unknown key \"" + it.key() + "\"");
    }
    std::string error;
    if (cj.contains("scale") && !ParseTrack(cj["scale"], clip.scale, error)) _ctx.AddError(where + " \"scale\": " + error);
    if (cj.contains("offset") && !ParseTrack(cj["offset"], clip.offset, error)) _ctx.AddError(where + " \"offset\": " + error);
    if (cj.contains("rotation") && !ParseScalarTrack(cj["rotation"], clip.rotation, false, error))
      _ctx.AddError(where + " \"rotation\": " + error);
    if (cj.contains("alpha") && !ParseScalarTrack(cj["alpha"], clip.alpha, true, error))
      _ctx.AddError(where + " \"alpha\": " + error);
    if (cj.contains("loop") && !field::Parse(cj["loop"], clip.loop, error)) _ctx.AddError(where + " \"loop\": " + error);
    // The default length is the latest key of the four tracks: a scale track ending at 0.08 and a
    // rotation track ending at 0.2 give 0.2. Only the last key of each needs a look, as times
    // ascend.
    float lastKey = 0.0f;
    if (!clip.scale.empty()) lastKey = std::max(lastKey, clip.scale.back().time);
    if (!clip.offset.empty()) lastKey = std::max(lastKey, clip.offset.back().time);
    if (!clip.rotation.empty()) lastKey = std::max(lastKey, clip.rotation.back().time);
    if (!clip.alpha.empty()) lastKey = std::max(lastKey, clip.alpha.back().time);
    clip.length = lastKey;
    // A given length wins over the keys. A shorter one cuts the clip off in mid-track, a longer
    // one holds the last values until it has passed.
    if (cj.contains("length")) {
      if (!field::Parse(cj["length"], clip.length, error) || clip.length < 0.0f) {
        _ctx.AddError(where + " \"length\": expected seconds of 0 or more, found " + field::Describe(cj["length"]));
      }
    }
  }
  // The handlers are bound once every object exists, into the clips where they are now: a
  // list set again meanwhile (a template's clips replaced by the scene) keeps the old clips
  // alive, whose buffer a move leaves in place.
  if (!m_clips.empty()) m_replaced.push_back(std::move(m_clips));
  m_clips = std::move(clips);
  for (size_t i = 0; i < _value.size(); ++i) {
    if (_value[i].contains("onEnd"))
      BindEvent(m_clips[i].onEnd, _value[i]["onEnd"], _ctx, _where + " clip '" + m_clips[i].name + "' \"onEnd\"");
  }
}

// ---- component

void Animation::CaptureRest() {
  m_restScale = gameObject().transform().scale;
  m_restPosition = gameObject().transform().position;
  m_restRotation = gameObject().transform().rotation;
  m_hasRest = true;
}

// The weak reference saves the component lookup on each frame with an alpha track; if the group is
// gone, the lookup is done again and a new group added when there is none.
CanvasGroup& Animation::Group() {
  if (CanvasGroup* g = m_group.Get()) return *g;
  CanvasGroup* g = gameObject().GetComponent<CanvasGroup>();
  if (!g) g = gameObject().AddComponent<CanvasGroup>();
  m_group = g;
  return *g;
}

void Animation::Awake() {
  if (!m_hasRest) CaptureRest();
  // The group exists from the start so that the first frame already draws at the clip's opacity.
  if (m_clips.HasAlphaTrack()) (void)Group();
  // A clip started before the wake (an Animator's motion on a child) is not replaced.
  if (!m_playOnAwake.empty() && m_playing < 0) (void)Play(m_playOnAwake);
}

// Ends the clip without restoring the rest pose and without running its handlers.
void Animation::OnDestroy() { m_playing = -1; }

// Writes the pose from the rest values and not from the current ones, so nothing adds up over
// frames: at a rest scale of 2, a key of 0.9 gives 1.8 each time. A missing track samples as 1 for
// scale or 0 for offset and rotation, which puts that property back at rest. Changes other code
// makes to these properties are overwritten while a clip plays.
void Animation::Apply(const AnimationClip& _clip, float _time) {
  Transform& t = gameObject().transform();
  const Vec2 s = AnimationClip::Sample(_clip.scale, _time, Vec2{1.0f, 1.0f});
  t.scale = Vec2{m_restScale.x * s.x, m_restScale.y * s.y};
  const Vec2 d = AnimationClip::Sample(_clip.offset, _time, Vec2{0.0f, 0.0f});
  t.position = Vec3{m_restPosition.x + d.x, m_restPosition.y + d.y, m_restPosition.z};
  t.rotation = m_restRotation + AnimationClip::Sample(_clip.rotation, _time, 0.0f);
  if (!_clip.alpha.empty()) {
    CanvasGroup& g = Group();
    // The opacity is saved once and kept until Stop. Saving it again when one alpha clip follows
    // another would store an animated value as the one to give back.
    if (!m_alphaTaken) {
      m_restAlpha = g.m_alpha;
      m_alphaTaken = true;
    }
    g.m_alpha = AnimationClip::Sample(_clip.alpha, _time, 1.0f);
  }
}

bool Animation::Play(std::string_view _name) {
  const int index = m_clips.IndexOf(_name);
  if (index < 0) {
    Log::Warning("[Animation] '{}' has no clip '{}'", gameObject().PathName(), _name);
    return false;
  }
  // Play may come before Awake, so the rest pose is taken here if need be, ahead of Apply, which
  // depends on it.
  if (!m_hasRest) CaptureRest();
  m_playing = index;
  m_time = 0.0f;
  // Shows the first pose at once instead of leaving the old one until the next Update.
  Apply(m_clips.At(index), 0.0f);
  return true;
}

void Animation::Stop() {
  m_playing = -1;
  m_time = 0.0f;
  if (!m_hasRest) return;  // never played nor woken: the object is as it was made
  Transform& t = gameObject().transform();
  t.scale = m_restScale;
  t.position = m_restPosition;
  t.rotation = m_restRotation;
  if (m_alphaTaken) {
    if (CanvasGroup* g = m_group.Get()) g->m_alpha = m_restAlpha;
    m_alphaTaken = false;
  }
}

bool Animation::IsPlaying(std::string_view _name) const noexcept {
  return m_playing >= 0 && m_clips.clips()[static_cast<size_t>(m_playing)].name == _name;
}

// The view points into the clip's own name, so copy it before adding or replacing clips.
std::string_view Animation::PlayingName() const noexcept {
  return m_playing < 0 ? std::string_view{} : std::string_view{m_clips.clips()[static_cast<size_t>(m_playing)].name};
}

void Animation::Update(float _deltaTime) {
  if (m_playing < 0) return;
  AnimationClip& clip = m_clips.At(m_playing);
  m_time += _deltaTime;
  if (clip.loop) {
    // A loop keeps its phase across the wrap; one of no length holds its first pose.
    m_time = clip.length > 0.0f ? std::fmod(m_time, clip.length) : 0.0f;
    Apply(clip, m_time);
    return;
  }
  if (m_time < clip.length) {
    Apply(clip, m_time);
    return;
  }
  // The last frame shows the clip's end pose; the handlers may start another clip.
  Apply(clip, clip.length);
  // The play state is cleared before the handlers run. Clearing it afterwards would cancel a clip
  // that one of them had just started.
  const int ended = m_playing;
  m_playing = -1;
  m_time = 0.0f;
  m_clips.At(ended).onEnd.Invoke();
}

void RegisterAnimationComponents(ComponentRegistry& _registry) {
  _registry.Register<Animation>("Animation")
      .Field("clips", &Animation::m_clips)
      .FieldReader("playOnAwake", [](Animation& _a, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
        std::string error;
        if (!field::Parse(_v, _a.m_playOnAwake, error)) {
          _ctx.AddError(_where + ": " + error);
          return;
        }
        // The clips may be set after this field (a template's clips, a later key); a name set
        // again meanwhile is checked by its own setting.
        _ctx.Defer([&_a, &_ctx, _where, name = _a.m_playOnAwake] {
          // The deferred check holds references to the component and the context, so both must
          // still exist when it runs; the name and the place are copies.
          if (_a.m_playOnAwake == name && !name.empty() && !_a.HasClip(name)) {
            _ctx.AddError(_where + ": the object has no clip '" + _a.m_playOnAwake + "' to play on wake");
          }
        });
      });
}

}  // namespace engine
