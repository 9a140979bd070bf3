// An animation controller: named integer and bool parameters, layers of named states and the
// transitions between them, evaluated once a frame (or at once, on request).
//
// In a layout:
//   {"type": "Animator",
//    "parameters": {"state": 1, "touchMotNumber": 0, "isIdle": false},   ints and bools by JSON type
//    "layers": [{
//      "name": "Base", "defaultState": "STAND",
//      "states": [
//        {"name": "STAND", "length": 2.0,
//         "motions": [{"target": "./Body", "clip": "breathe"}],      Animation clips played on entry
//         "show": ["./Face/EyesOpen"], "hide": ["./Face/EyesClosed"]},   objects switched on entry
//        ...],
//      "transitions": [
//        {"from": "ANY", "to": "SLEEP", "conditions": [{"param": "state", "mode": "Equals", "value": 2}]},
//        {"from": "TOUCH", "to": "STAND", "exitTime": 1.0},
//        ...]}]}
// Targets are paths below the Animator's object ("." for the object itself).
//
// The format in detail (every key not named here is a layout error):
// - "parameters": names to JSON integers or true / false. A second setting (a scene over a
//   template) sets the parameters it names and keeps the others.
// - "layers": a list; each layer has "states" (at least one), optionally "name", "defaultState"
//   (a state name; the first state when left out) and "transitions".
// - A state: "name" (unique in its layer; "ANY" is reserved), optionally "length" (seconds, more
//   than 0), "motions" ({"target": path, "clip": name}; "target" defaults to "."), "show" and
//   "hide" (lists of paths).
// - A transition: "from" (a state name or "ANY"), "to" (a state name), optionally "conditions"
//   ({"param": name, "mode": ..., "value": int}; "value" only with the int modes, where it is
//   required) and "exitTime" (0 or more).
// - `AnimatorController::FromLayout` reads the same two keys from one object
//   {"parameters": ..., "layers": ...} (tools, tests); the Animator's entry carries them itself.
// Unknown state names, modes and parameters, a condition on a parameter of the other type, a
// transition with neither conditions nor an exit time and a bad default state are layout errors.
// Motion targets, their Animation components and clips, and show / hide paths are looked up on
// entry: a missing one warns once and is skipped.
//
// Rules:
// - A layer starts in its default state (entered when the component wakes: its motions play and
//   its show/hide lists apply).
// - Condition modes: "Equals", "NotEqual", "Greater", "Less" (int parameters, against "value");
//   "If", "IfNot" (bool parameters). A transition fires when all its conditions hold and, when it
//   has an "exitTime", once the state's normalized time (time in the state / its length) has
//   reached it. A transition without conditions needs an exit time. The normalized time does
//   not wrap: a state whose motions loop passes 1 and goes on.
// - Each evaluation first moves the time of the current state by the time step, then tries the
//   "ANY" transitions in order (never into the state the layer is in), then those of the
//   current state in order; the first that fires enters its target, at most one per layer and
//   evaluation.
// - A state's length is its "length", or else the length of its first motion's clip (when that
//   clip is found and lasts more than 0), or else 1.
// - Entering a state stops the motions of the state left (their objects go back to rest; an
//   object that code set to another clip meanwhile is left alone), applies the new state's hide
//   list, then its show list, and plays its motions from their start.
// - Setting or reading an unknown parameter, or one of the other type, changes nothing and
//   warns once per name.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

class Animation;
class ComponentRegistry;
class LayoutContext;

struct AnimatorCondition {
  enum class Mode { EQUALS, NOT_EQUAL, GREATER, LESS, IF, IF_NOT };
  std::string param;
  Mode mode = Mode::EQUALS;
  int value = 0;
  // The parameter's index, resolved when the Animator begins (-1: none of the condition's type;
  // such a condition never holds).
  int paramIndex = -1;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 for ANY
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.0f;
};

struct AnimatorMotion {
  std::string target;  // path below the Animator's object
  std::string clip;
};

struct AnimatorState {
  std::string name;
  float length = 0.0f;  // 0: taken from the first motion's clip
  std::vector<AnimatorMotion> motions;
  std::vector<std::string> show;
  std::vector<std::string> hide;
};

struct AnimatorLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
  enum class Type { INT, BOOL };
  std::string name;
  Type type = Type::INT;
  int value = 0;  // bools as 0 / 1
};

// The parameters and layers, as a layout gives them.
class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  void FromLayout(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);
};

class Animator : public Component {
 public:
  AnimatorController m_controller;

  void Awake() override;
  void Update(float _deltaTime) override;

  // One evaluation with this time step; 0 lets parameter changes take effect in this frame.
  void Evaluate(float _deltaTime);

  void SetInteger(std::string_view _name, int _value);
  void SetBool(std::string_view _name, bool _value);
  [[nodiscard]] int GetInteger(std::string_view _name) const;
  [[nodiscard]] bool GetBool(std::string_view _name) const;
  [[nodiscard]] bool HasParameter(std::string_view _name) const noexcept;

  [[nodiscard]] int layerCount() const noexcept { return static_cast<int>(m_controller.layers.size()); }
  // The name of the layer's current state ("" for a layer that does not exist).
  [[nodiscard]] std::string_view GetCurrentStateName(int _layer) const noexcept;
  [[nodiscard]] bool IsInState(int _layer, std::string_view _stateName) const noexcept;
  // Seconds in the layer's current state, and that time over the state's length.
  [[nodiscard]] float GetCurrentStateTime(int _layer) const noexcept;
  [[nodiscard]] float GetCurrentStateNormalizedTime(int _layer) const noexcept;

 private:
  struct PlayingMotion {
    Weak<Animation> animation;
    size_t motion = 0;  // index in the state's motions
  };
  struct LayerRun {
    int state = -1;  // -1: a layer without states
    float time = 0.0f;
    float length = 1.0f;
    std::vector<PlayingMotion> motions;  // kept between entries so that entering allocates nothing
  };
  // Resolves the conditions' parameters and enters every layer's default state. Runs on wake,
  // and again at an evaluation when code gave the controller another number of layers (an
  // Animator made by code wakes before its controller is filled in).
  void Begin();
  void Enter(size_t _layer, int _state);
  [[nodiscard]] bool Holds(const AnimatorTransition& _t, const LayerRun& _run) const noexcept;
  // The state's length, once the run has its motions.
  [[nodiscard]] float StateLength(const AnimatorState& _state, const LayerRun& _run) const noexcept;
  [[nodiscard]] GameObject* FindTarget(const std::string& _path, const char* _what) const;
  // The index of the parameter of that name and type, or -1 (with a warning, once per name).
  [[nodiscard]] int FindParameter(std::string_view _name, AnimatorParameter::Type _type, const char* _what) const;
  void WarnOnce(std::string _key, std::string_view _message) const;

  std::vector<LayerRun> m_runs;
  bool m_entered = false;
  mutable std::vector<std::string> m_warned;
};

void RegisterAnimatorComponents(ComponentRegistry& _registry);

}  // namespace engine
