// Named clips on an object: short keyframed changes of its scale and position, played by name,
// with handlers that run when a clip reaches its end.
//
// In a layout:
//   {"type": "Animation", "clips": [
//      {"name": "button_down", "length": 0.08, "scale": [[0, 1, 1], [0.08, 0.9, 0.9]]},
//      {"name": "button_click", "scale": [[0, 0.9, 0.9], [0.1, 1.1, 1.1], [0.2, 1, 1]],
//       "onEnd": {"target": ".", "component": "ButtonFotterIcon", "method": "OnEndClickAnime"}}]}
// Keys are [time, x, y]: "scale" multiplies the object's scale at rest, "offset" moves it from
// its position at rest (logical pixels). Between keys the values run linearly; before the first
// key a track holds its first value, after the last its last. A clip lasts "length" seconds, or
// until its last key when no length is given.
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

struct AnimationKey {
  float time = 0.0f;
  Vec2 value{};
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  std::vector<AnimationKey> scale;
  std::vector<AnimationKey> offset;
  Event<> onEnd;  // runs once the clip has shown its last frame

  // The track's value at a time; `_rest` for an empty track.
  [[nodiscard]] static Vec2 Sample(const std::vector<AnimationKey>& _track, float _time, Vec2 _rest) noexcept;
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

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // Starts a clip from its beginning, replacing the one playing. False (and a warning) when the
  // object has no clip of that name.
  bool Play(std::string_view _name);
  // Stops the clip playing and puts the object back at rest; its end handlers do not run.
  void Stop();
  [[nodiscard]] bool IsPlaying() const noexcept { return m_playing >= 0; }
  [[nodiscard]] bool IsPlaying(std::string_view _name) const noexcept;
  // The clip playing ("" when none) and how far it has come, in seconds.
  [[nodiscard]] std::string_view PlayingName() const noexcept;
  [[nodiscard]] float PlayingTime() const noexcept { return m_time; }
  [[nodiscard]] bool HasClip(std::string_view _name) const noexcept { return m_clips.Find(_name) != nullptr; }

 private:
  void CaptureRest();
  void Apply(const AnimationClip& _clip, float _time);

  int m_playing = -1;  // index of the clip playing: code may add clips meanwhile
  float m_time = 0.0f;
  bool m_hasRest = false;
  Vec2 m_restScale{1.0f, 1.0f};
  Vec3 m_restPosition{};
};

void RegisterAnimationComponents(ComponentRegistry& _registry);

}  // namespace engine
