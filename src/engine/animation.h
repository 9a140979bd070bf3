// Named clips on an object: short keyframed changes of its scale, position, rotation and
// opacity, played by name, with handlers that run when a clip reaches its end.
//
// In a layout:
//   {"type": "Animation", "playOnAwake": "float", "clips": [
//      {"name": "button_down", "length": 0.08, "scale": [[0, 1, 1], [0.08, 0.9, 0.9]]},
//      {"name": "button_click", "scale": [[0, 0.9, 0.9], [0.1, 1.1, 1.1], [0.2, 1, 1]],
//       "onEnd": {"target": ".", "component": "ButtonFotterIcon", "method": "OnEndClickAnime"}},
//      {"name": "float", "loop": true, "offset": [[0, 0, 0], [1, 0, -12], [2, 0, 0]],
//       "rotation": [[0, -5], [1, 5], [2, -5]], "alpha": [[0, 0.4], [1, 1], [2, 0.4]]}]}
// Tracks:
// - "scale": [time, x, y] keys; multiplies the object's scale at rest.
// - "offset": [time, x, y] keys; moves the object from its position at rest (logical pixels).
// - "rotation": [time, degrees] keys; added to the object's rotation at rest.
// - "alpha": [time, a] keys, a from 0 to 1; sets the opacity (`CanvasGroup::m_alpha`) of the
//   object. An object without a CanvasGroup gets one when the Animation wakes (or when such a
//   clip first plays) if a clip has an alpha track. Clips without an alpha track leave the
//   opacity alone, so code may fade the group meanwhile.
// Between keys the values run linearly; before the first key a track holds its first value,
// after the last its last. A clip lasts "length" seconds, or until its last key when no length
// is given.
//
// A clip with "loop": true starts again at its end instead of stopping; its "onEnd" handlers
// never run (a loop has no end), and it plays until Stop or another Play. "playOnAwake" names a
// clip that starts when the component wakes, for effects that move by themselves; a name that
// is not one of the clips is a layout error.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class ComponentRegistry;
class LayoutContext;

class CanvasGroup;

struct AnimationKey {
  float time = 0.0f;
  Vec2 value{};
};

// A key of a one-value track (rotation, alpha).
struct AnimationScalarKey {
  float time = 0.0f;
  float value = 0.0f;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<AnimationKey> scale;
  std::vector<AnimationKey> offset;
  std::vector<AnimationScalarKey> rotation;
  std::vector<AnimationScalarKey> alpha;
  Event<> onEnd;  // runs once a clip that does not loop has shown its last frame

  // The track's value at a time; `_rest` for an empty track.
  [[nodiscard]] static Vec2 Sample(const std::vector<AnimationKey>& _track, float _time, Vec2 _rest) noexcept;
  [[nodiscard]] static float Sample(const std::vector<AnimationScalarKey>& _track, float _time, float _rest) noexcept;
};

// The clips of one Animation component, as a layout gives them.
class AnimationClipList {
 public:
  [[nodiscard]] const std::vector<AnimationClip>& clips() const noexcept { return m_clips; }
  [[nodiscard]] const AnimationClip* Find(std::string_view _name) const noexcept;
  [[nodiscard]] AnimationClip* Find(std::string_view _name) noexcept;
  // The index of the clip of that name, or -1.
  [[nodiscard]] int IndexOf(std::string_view _name) const noexcept;
  [[nodiscard]] AnimationClip& At(int _index) noexcept { return m_clips[static_cast<size_t>(_index)]; }
  [[nodiscard]] bool HasAlphaTrack() const noexcept;
  // Code may add clips too; the handlers of a clip stay with it.
  AnimationClip& Add(AnimationClip _clip);

  void FromLayout(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);

 private:
  std::vector<AnimationClip> m_clips;
  // Clips a layout replaced, kept while bindings into them may still be pending.
  std::vector<std::vector<AnimationClip>> m_replaced;
};

class Animation : public Component {
 public:
  AnimationClipList m_clips;
  std::string m_playOnAwake;  // a clip to start on wake ("" for none)

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // Starts a clip from its beginning, replacing the one playing. False (and a warning) when the
  // object has no clip of that name.
  bool Play(std::string_view _name);
  // Stops the clip playing and puts the object back at rest, also when a clip that ended left
  // it in its end pose; end handlers do not run.
  void Stop();
  [[nodiscard]] bool IsPlaying() const noexcept { return m_playing >= 0; }
  [[nodiscard]] bool IsPlaying(std::string_view _name) const noexcept;
  // The clip playing ("" when none) and how far it has come, in seconds.
  [[nodiscard]] std::string_view PlayingName() const noexcept;
  [[nodiscard]] float PlayingTime() const noexcept { return m_time; }
  [[nodiscard]] bool HasClip(std::string_view _name) const noexcept { return m_clips.Find(_name) != nullptr; }

 private:
  void CaptureRest();
  // The object's CanvasGroup, added when missing.
  CanvasGroup& Group();
  void Apply(const AnimationClip& _clip, float _time);

  int m_playing = -1;  // index of the clip playing: code may add clips meanwhile
  float m_time = 0.0f;
  bool m_hasRest = false;
  Vec2 m_restScale{1.0f, 1.0f};
  Vec3 m_restPosition{};
  float m_restRotation = 0.0f;
  // The opacity before the first alpha clip took it over; given back on Stop.
  bool m_alphaTaken = false;
  float m_restAlpha = 1.0f;
  Weak<CanvasGroup> m_group;
};

void RegisterAnimationComponents(ComponentRegistry& _registry);

}  // namespace engine
