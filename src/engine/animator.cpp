/*
 * Runs a state machine per layer that shows and hides objects and starts Animation clips on them.
 * Layout JSON is read into a controller of parameters and layers, with state names turned into
 * indexes; conditions are checked against the parameters only once the layout is built. Begin then
 * resolves the parameter of each condition and enters the default states. From there each
 * evaluation advances the clock of a layer, looks for a transition that holds and enters its
 * target. Setters only store parameter values, which the next evaluation reads, and m_runs keeps
 * the running state of each layer under the layer's index.
 */
#include "engine/animator.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace engine {

using nlohmann::json;

// ---- reading a controller from a layout

namespace {

// As a transition's "from" this is stored as index -1, which Evaluate matches against whatever
// state the layer is in.
constexpr std::string_view ANY_STATE = "ANY";

// These sets are the keys each kind of object accepts. A key added to a reader below must be added
// here as well, or layouts that use it get an error.
const std::set<std::string> kControllerKeys = {"parameters", "layers"};
const std::set<std::string> kLayerKeys = {"name", "defaultState", "states", "transitions"};
const std::set<std::string> kStateKeys = {"name", "length", "motions", "show", "hide"};
const std::set<std::string> kMotionKeys = {"target", "clip"};
const std::set<std::string> kTransitionKeys = {"from", "to", "conditions", "exitTime"};
const std::set<std::string> kConditionKeys = {"param", "mode", "value"};

struct ModeName {
  std::string_view name;
  AnimatorCondition::Mode mode;
};
// Maps the mode text of a layout to the enum. A new mode also needs a case in Holds, its name in
// the error text of ReadCondition and, if it tests a bool, a place in IsBoolMode.
constexpr ModeName kModes[] = {
    {"Equals", AnimatorCondition::Mode::EQUALS},   {"NotEqual", AnimatorCondition::Mode::NOT_EQUAL},
    {"Greater", AnimatorCondition::Mode::GREATER}, {"Less", AnimatorCondition::Mode::LESS},
    {"If", AnimatorCondition::Mode::IF},           {"IfNot", AnimatorCondition::Mode::IF_NOT},
};

bool IsBoolMode(AnimatorCondition::Mode _mode) noexcept {
  return _mode == AnimatorCondition::Mode::IF || _mode == AnimatorCondition::Mode::IF_NOT;
}

// Each mode tests exactly one parameter type: If and IfNot a bool, the four comparisons an int.
// Both the layout check and Begin compare this with the declared type.
AnimatorParameter::Type ModeType(AnimatorCondition::Mode _mode) noexcept {
  return IsBoolMode(_mode) ? AnimatorParameter::Type::BOOL : AnimatorParameter::Type::INT;
}

const char* ParameterTypeName(AnimatorParameter::Type _type) noexcept {
  return _type == AnimatorParameter::Type::BOOL ? "a bool" : "an int";
}

// Linear search returning the first match or -1. The index is what conditions keep, so the order
// of the parameters must not change once Begin has resolved them.
int ParameterIndex(const std::vector<AnimatorParameter>& _parameters, std::string_view _name) noexcept {
  for (size_t i = 0; i < _parameters.size(); ++i) {
    if (_parameters[i].name == _name) return static_cast<int>(i);
  }
  return -1;
}

// Used while a layer is read, to turn the names in "defaultState", "from" and "to" into positions
// in the state list.
int StateIndex(const AnimatorLayer& _layer, std::string_view _name) noexcept {
  for (size_t i = 0; i < _layer.states.size(); ++i) {
    if (_layer.states[i].name == _name) return static_cast<int>(i);
  }
  return -1;
}

// Reports each unknown key and lets the caller go on, so a misspelt key does not hide other faults
// in the same object.
void CheckKeys(const json& _j, const std::set<std::string>& _keys, LayoutContext& _ctx, const std::string& _where) {
  for (auto it = _j.begin(); it != _j.end(); ++it) {
    if (!_keys.contains(it.key())) _ctx.AddError(_where + ": unknown key \"" + it.key() + "\"");
  }
}

// An object with only the keys given; `_keys` null leaves the keys to a later check, under a
// place that has the object's name in it.
bool CheckObject(const json& _j, const std::set<std::string>* _keys, const char* _what, LayoutContext& _ctx,
                 const std::string& _where) {
  if (!_j.is_object()) {
    _ctx.AddError(_where + ": " + _what + " is an object {...}, found " + field::Describe(_j));
    return false;
  }
  if (_keys) CheckKeys(_j, *_keys, _ctx, _where);
  return true;
}

// A key's value through the field parsers; false (with an error) when present and wrong.
template <class V>
bool Take(const json& _j, const char* _key, V& _out, LayoutContext& _ctx, const std::string& _where) {
  // A key left out counts as success and leaves `_out` at the caller's default. A caller that must
  // tell a default from a given value asks contains itself.
  if (!_j.contains(_key)) return true;
  std::string error;
  if (field::Parse(_j[_key], _out, error)) return true;
  _ctx.AddError(_where + " \"" + _key + "\": " + error);
  return false;
}

// For keys that must be there: absent, not a text and empty are all the same error. The type is
// tested before get_ref, which throws on a value of another type.
bool TakeName(const json& _j, const char* _key, std::string& _out, LayoutContext& _ctx, const std::string& _where) {
  if (!_j.contains(_key) || !_j[_key].is_string() || _j[_key].get_ref<const std::string&>().empty()) {
    _ctx.AddError(_where + ": needs a \"" + _key + "\" text");
    return false;
  }
  _out = _j[_key].get<std::string>();
  return true;
}

// Merges into the parameters already there instead of replacing them, so a scene can change one
// value of a template and keep the rest. A faulty entry is reported and skipped without losing the
// others.
void ReadParameters(AnimatorController& _c, const json& _v, LayoutContext& _ctx, const std::string& _where) {
  if (!_v.is_object()) {
    _ctx.AddError(_where + ": parameters are {\"name\": an integer or true / false, ...}, found " + field::Describe(_v));
    return;
  }
  for (auto it = _v.begin(); it != _v.end(); ++it) {
    AnimatorParameter p{.name = it.key()};
    const std::string where = _where + " parameter '" + p.name + "'";
    if (p.name.empty()) {
      _ctx.AddError(where + ": a parameter needs a name");
      continue;
    }
    // Both types share one integer field, with true stored as 1 and false as 0; the type decides
    // which setters, getters and modes may use it.
    if (it->is_boolean()) {
      p.type = AnimatorParameter::Type::BOOL;
      p.value = it->get<bool>() ? 1 : 0;
    } else {
      std::string error;
      // The integer test comes first so that a number such as 1.5 is refused as an error whatever
      // the field parser makes of it.
      if (!it->is_number_integer() || !field::Parse(*it, p.value, error)) {
        _ctx.AddError(where + ": expected a 32-bit integer or true / false, found " + field::Describe(*it));
        continue;
      }
      p.type = AnimatorParameter::Type::INT;
    }
    // A name set again takes over its old slot, type included, so a later setting may turn an int
    // into a bool. The other parameters keep their indexes.
    const int same = ParameterIndex(_c.parameters, p.name);
    if (same >= 0)
      _c.parameters[static_cast<size_t>(same)] = std::move(p);
    else
      _c.parameters.push_back(std::move(p));
  }
}

bool ReadPaths(const json& _j, const char* _key, std::vector<std::string>& _out, LayoutContext& _ctx, const std::string& _where) {
  if (!_j.contains(_key)) return true;
  std::string error;
  if (!field::Parse(_j[_key], _out, error)) {
    _ctx.AddError(_where + " \"" + _key + "\": a list of object paths: " + error);
    return false;
  }
  return true;
}

// The name is read first because later errors carry it in their place. Without a name the rest is
// skipped, but the state still fills its slot in the layer, so indexes keep matching the positions
// in the layout.
void ReadState(const json& _j, AnimatorState& _state, LayoutContext& _ctx, const std::string& _where) {
  if (!CheckObject(_j, nullptr, "a state", _ctx, _where)) return;
  if (!TakeName(_j, "name", _state.name, _ctx, _where)) return;
  const std::string where = _where + " '" + _state.name + "'";
  CheckKeys(_j, kStateKeys, _ctx, where);
  if (_state.name == ANY_STATE) _ctx.AddError(where + ": \"ANY\" stands for every state and cannot name one");
  // Only a length that is given has to be above 0. StateLength takes a value of 0 or less to mean
  // that the state has none of its own.
  if (Take(_j, "length", _state.length, _ctx, where) && _j.contains("length") && _state.length <= 0.0f) {
    _ctx.AddError(where + " \"length\": expected seconds of more than 0, found " + field::Describe(_j["length"]));
  }
  ReadPaths(_j, "show", _state.show, _ctx, where);
  ReadPaths(_j, "hide", _state.hide, _ctx, where);
  if (!_j.contains("motions")) return;
  const json& motions = _j["motions"];
  if (!motions.is_array()) {
    _ctx.AddError(where + " \"motions\": a list of {\"target\": path, \"clip\": name}, found " + field::Describe(motions));
    return;
  }
  for (size_t i = 0; i < motions.size(); ++i) {
    const std::string mwhere = where + " motion " + std::to_string(i);
    const json& mj = motions[i];
    // A faulty motion is left out and the next one tried. Motion indexes therefore count the
    // motions that were read, not the entries of the list.
    if (!CheckObject(mj, &kMotionKeys, "a motion", _ctx, mwhere)) continue;
    AnimatorMotion motion{.target = ".", .clip = {}};
    if (!TakeName(mj, "clip", motion.clip, _ctx, mwhere)) continue;
    if (!Take(mj, "target", motion.target, _ctx, mwhere)) continue;
    _state.motions.push_back(std::move(motion));
  }
}

// Returns false after reporting an error, and the caller then drops the condition. The type of the
// parameter is not looked at here, since the parameters may not have been read yet.
bool ReadCondition(const json& _j, AnimatorCondition& _cond, LayoutContext& _ctx, const std::string& _where) {
  if (!CheckObject(_j, &kConditionKeys, "a condition", _ctx, _where)) return false;
  std::string mode;
  if (!TakeName(_j, "param", _cond.param, _ctx, _where) || !TakeName(_j, "mode", mode, _ctx, _where)) return false;
  const ModeName* found = nullptr;
  for (const ModeName& m : kModes) {
    if (m.name == mode) found = &m;
  }
  if (!found) {
    _ctx.AddError(_where + ": unknown mode '" + mode + "' (Equals, NotEqual, Greater, Less, If, IfNot)");
    return false;
  }
  _cond.mode = found->mode;
  // Bool modes refuse a "value" outright: accepting it would suggest that it takes part in the
  // test, which looks at the parameter alone.
  if (IsBoolMode(_cond.mode)) {
    if (_j.contains("value")) {
      _ctx.AddError(_where + ": mode '" + mode + "' tests a bool parameter and takes no \"value\"");
      return false;
    }
    return true;
  }
  if (!_j.contains("value")) {
    _ctx.AddError(_where + ": mode '" + mode + "' needs an integer \"value\"");
    return false;
  }
  return Take(_j, "value", _cond.value, _ctx, _where);
}

// Resolves both ends to indexes at once, so the states of `_layer` must have been read before.
void ReadTransition(const json& _j, const AnimatorLayer& _layer, AnimatorTransition& _t, LayoutContext& _ctx,
                    const std::string& _where) {
  if (!CheckObject(_j, nullptr, "a transition", _ctx, _where)) return;
  std::string from;
  std::string to;
  if (!TakeName(_j, "from", from, _ctx, _where) || !TakeName(_j, "to", to, _ctx, _where)) return;
  const std::string where = _where + " (" + from + " to " + to + ")";
  CheckKeys(_j, kTransitionKeys, _ctx, where);
  if (from == ANY_STATE) {
    _t.from = -1;
  } else if ((_t.from = StateIndex(_layer, from)) < 0) {
    _ctx.AddError(where + ": \"from\" names an unknown state '" + from + "'");
  }
  // An unknown target stays at -1, and Evaluate skips transitions whose target is outside the
  // state list.
  if ((_t.to = StateIndex(_layer, to)) < 0) _ctx.AddError(where + ": \"to\" names an unknown state '" + to + "'");
  if (_j.contains("exitTime")) {
    // Set only if the number could be read, so Holds does not compare against a time that failed
    // to parse.
    _t.hasExitTime = Take(_j, "exitTime", _t.exitTime, _ctx, where);
    if (_t.hasExitTime && _t.exitTime < 0.0f)
      _ctx.AddError(where + " \"exitTime\": expected 0 or more, found " + field::Describe(_j["exitTime"]));
  }
  if (_j.contains("conditions")) {
    const json& conditions = _j["conditions"];
    if (!conditions.is_array()) {
      _ctx.AddError(where + " \"conditions\": a list of {\"param\": name, \"mode\": ..., \"value\": int}, found " +
                    field::Describe(conditions));
      return;
    }
    for (size_t i = 0; i < conditions.size(); ++i) {
      AnimatorCondition cond;
      if (ReadCondition(conditions[i], cond, _ctx, where + " condition " + std::to_string(i)))
        _t.conditions.push_back(std::move(cond));
    }
  }
  // Conditions that failed to read have their own errors; only a transition given none at all
  // would fire at once, and again at every evaluation.
  if (!_j.contains("exitTime") && (!_j.contains("conditions") || _j["conditions"].empty())) {
    _ctx.AddError(where + ": a transition without conditions needs an \"exitTime\"");
  }
}

// Reads the states first because the default state and the transitions refer to them by name and
// are stored as indexes.
void ReadLayer(const json& _j, AnimatorLayer& _layer, LayoutContext& _ctx, const std::string& _where) {
  if (!CheckObject(_j, nullptr, "a layer", _ctx, _where)) return;
  Take(_j, "name", _layer.name, _ctx, _where);
  const std::string where = _layer.name.empty() ? _where : _where + " '" + _layer.name + "'";
  CheckKeys(_j, kLayerKeys, _ctx, where);
  if (!_j.contains("states") || !_j["states"].is_array() || _j["states"].empty()) {
    _ctx.AddError(where + ": a layer needs a list of \"states\", at least one");
    return;
  }
  const json& states = _j["states"];
  // One slot per entry up front, so state 2 of the layout is index 2 even if state 1 was faulty.
  _layer.states.resize(states.size());
  for (size_t i = 0; i < states.size(); ++i) {
    ReadState(states[i], _layer.states[i], _ctx, where + " state " + std::to_string(i));
    // A repeated name is an error because StateIndex stops at the first match, so no transition
    // could lead to the second state. States whose name failed to read are passed over, as they
    // have their own error.
    for (size_t j = 0; j < i; ++j) {
      if (!_layer.states[i].name.empty() && _layer.states[j].name == _layer.states[i].name) {
        _ctx.AddError(where + " state " + std::to_string(i) + ": a second state named '" + _layer.states[i].name + "'");
      }
    }
  }
  if (_j.contains("defaultState")) {
    std::string name;
    // An unknown name falls back to the first state, which keeps defaultState a valid index.
    if (Take(_j, "defaultState", name, _ctx, where) && (_layer.defaultState = StateIndex(_layer, name)) < 0) {
      _ctx.AddError(where + " \"defaultState\": no state named '" + name + "'");
      _layer.defaultState = 0;
    }
  }
  if (!_j.contains("transitions")) return;
  const json& transitions = _j["transitions"];
  if (!transitions.is_array()) {
    _ctx.AddError(where + " \"transitions\": expected a list, found " + field::Describe(transitions));
    return;
  }
  _layer.transitions.resize(transitions.size());
  for (size_t i = 0; i < transitions.size(); ++i) {
    ReadTransition(transitions[i], _layer, _layer.transitions[i], _ctx, where + " transition " + std::to_string(i));
  }
}

// Conditions name parameters that may be set after the layers (keys come in name order, a
// scene may add parameters to a template): they are checked once the layout is built.
void CheckConditions(const AnimatorController& _c, LayoutContext& _ctx, const std::string& _where) {
  for (size_t l = 0; l < _c.layers.size(); ++l) {
    const AnimatorLayer& layer = _c.layers[l];
    for (size_t t = 0; t < layer.transitions.size(); ++t) {
      for (size_t k = 0; k < layer.transitions[t].conditions.size(); ++k) {
        const AnimatorCondition& cond = layer.transitions[t].conditions[k];
        const std::string where =
            _where + " layer " + std::to_string(l) + " transition " + std::to_string(t) + " condition " + std::to_string(k);
        // The index found here serves only this check; Begin looks the parameter up again and
        // stores the result in the condition.
        const int p = ParameterIndex(_c.parameters, cond.param);
        if (p < 0) {
          _ctx.AddError(where + ": no parameter named '" + cond.param + "'");
        } else if (_c.parameters[static_cast<size_t>(p)].type != ModeType(cond.mode)) {
          _ctx.AddError(where + ": parameter '" + cond.param + "' is " +
                        ParameterTypeName(_c.parameters[static_cast<size_t>(p)].type) + ", which this mode does not test");
        }
      }
    }
  }
}

// Replaces all layers at once, unlike the parameters, which are merged: a scene that gives
// "layers" has to give the full list.
void ReadLayers(AnimatorController& _c, const json& _v, LayoutContext& _ctx, const std::string& _where) {
  if (!_v.is_array()) {
    _ctx.AddError(_where + ": layers are a list of {\"states\": [...], \"transitions\": [...]}, found " + field::Describe(_v));
    return;
  }
  std::vector<AnimatorLayer> layers(_v.size());
  for (size_t i = 0; i < _v.size(); ++i) ReadLayer(_v[i], layers[i], _ctx, _where + " layer " + std::to_string(i));
  _c.layers = std::move(layers);
  // Layers set again meanwhile (a scene over a template) are checked by their own setting; the
  // buffer identifies the setting, and a reused address only checks twice.
  _ctx.Defer([&_c, &_ctx, _where, buffer = reinterpret_cast<std::uintptr_t>(_c.layers.data())] {
    if (reinterpret_cast<std::uintptr_t>(_c.layers.data()) == buffer) CheckConditions(_c, _ctx, _where);
  });
}

}  // namespace

// Each part is optional, and one that is left out keeps what the controller already holds.
void AnimatorController::FromLayout(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  if (!CheckObject(_value, &kControllerKeys, "a controller", _ctx, _where)) return;
  if (_value.contains("parameters")) ReadParameters(*this, _value["parameters"], _ctx, _where + " \"parameters\"");
  if (_value.contains("layers")) ReadLayers(*this, _value["layers"], _ctx, _where + " \"layers\"");
}

// ---- the component

void Animator::WarnOnce(std::string _key, std::string_view _message) const {
  for (const std::string& k : m_warned) {
    if (k == _key) return;
  }
  m_warned.push_back(std::move(_key));
  Log::Warning("[Animator] '{}': {}", gameObject().PathName(), _message);
}

// Gives -1 for an unknown name as well as for one of the wrong type, and callers then do nothing
// or return a default. The bare name is the warning key, so each parameter name warns at most
// once, whatever the kind of misuse.
int Animator::FindParameter(std::string_view _name, AnimatorParameter::Type _type, const char* _what) const {
  const int i = ParameterIndex(m_controller.parameters, _name);
  if (i < 0) {
    WarnOnce(std::string(_name), fmt::format("{} an unknown parameter '{}'", _what, _name));
    return -1;
  }
  const AnimatorParameter::Type type = m_controller.parameters[static_cast<size_t>(i)].type;
  if (type != _type) {
    WarnOnce(std::string(_name), fmt::format("{} parameter '{}' as {}, but it is {}", _what, _name, ParameterTypeName(_type),
                                             ParameterTypeName(type)));
    return -1;
  }
  return i;
}

// The key holds the use as well as the path, so a path missing from both "show" and "hide" is
// reported once for each. Callers skip the entry on null.
GameObject* Animator::FindTarget(const std::string& _path, const char* _what) const {
  GameObject* o = gameObject().FindPath(_path);
  if (!o) WarnOnce(std::string(_what) + ":" + _path, fmt::format("no object at {} path '{}'", _what, _path));
  return o;
}

void Animator::Awake() {
  // Evaluate may have begun the layers before the wake; beginning again would throw them back to
  // their default states.
  if (!m_entered) Begin();
}

// Starts or restarts all layers. Parameters must be in place by now: a condition whose parameter
// is not found gets index -1 and fails until Begin runs again.
void Animator::Begin() {
  m_entered = true;
  for (AnimatorLayer& layer : m_controller.layers) {
    for (AnimatorTransition& t : layer.transitions) {
      for (AnimatorCondition& c : t.conditions) {
        c.paramIndex = FindParameter(c.param, ModeType(c.mode), "a condition tests");
      }
    }
  }
  // Must come before the loop, as Enter works on the run at the layer's index.
  m_runs.resize(m_controller.layers.size());
  for (size_t l = 0; l < m_controller.layers.size(); ++l) {
    const AnimatorLayer& layer = m_controller.layers[l];
    LayerRun& run = m_runs[l];
    // With no state and no motions recorded, Enter has nothing to leave and goes straight to the
    // default state. A layer without states stays at -1, which Evaluate skips.
    run.state = -1;
    run.motions.clear();
    if (layer.states.empty()) continue;
    const bool known = layer.defaultState >= 0 && static_cast<size_t>(layer.defaultState) < layer.states.size();
    Enter(l, known ? layer.defaultState : 0);
  }
}

// Takes the state's own length, else that of the clip of its first motion, else 1 second. The
// result is above 0, which the divisions by it in Holds and GetCurrentStateNormalizedTime need.
float Animator::StateLength(const AnimatorState& _state, const LayerRun& _run) const noexcept {
  if (_state.length > 0.0f) return _state.length;
  // Only motion 0 sets the length. If it could not start, the first entry recorded is a later
  // motion, say 1, and the state lasts 1 second instead of taking over that clip's length.
  if (!_run.motions.empty() && _run.motions.front().motion == 0) {
    if (const Animation* a = _run.motions.front().animation.Get()) {
      if (const AnimationClip* clip = a->m_clips.Find(_state.motions.front().clip); clip && clip->length > 0.0f)
        return clip->length;
    }
  }
  return 1.0f;
}

// Stops the motions of the state being left, then hides, shows and plays for the new one. The old
// motions go first because Stop puts an object back at rest, which would undo a new clip on the
// same target. `_state` must be a valid index. Entering the current state again restarts it.
void Animator::Enter(size_t _layer, int _state) {
  const AnimatorLayer& layer = m_controller.layers[_layer];
  LayerRun& run = m_runs[_layer];
  if (run.state >= 0 && static_cast<size_t>(run.state) < layer.states.size()) {
    const AnimatorState& left = layer.states[static_cast<size_t>(run.state)];
    for (const PlayingMotion& pm : run.motions) {
      Animation* a = pm.animation.Get();
      if (!a || pm.motion >= left.motions.size()) continue;
      // Resets a target whose clip has ended, since it still stands in its end pose, or that still
      // plays this state's clip. A different clip was started by someone else and is left running.
      if (!a->IsPlaying() || a->IsPlaying(left.motions[pm.motion].clip)) a->Stop();
    }
  }
  run.motions.clear();
  run.state = _state;
  run.time = 0.0f;
  const AnimatorState& state = layer.states[static_cast<size_t>(_state)];
  // Hiding comes before showing, so an object in both lists ends up active.
  for (const std::string& path : state.hide) {
    if (GameObject* o = FindTarget(path, "hide")) o->SetActive(false);
  }
  for (const std::string& path : state.show) {
    if (GameObject* o = FindTarget(path, "show")) o->SetActive(true);
  }
  for (size_t m = 0; m < state.motions.size(); ++m) {
    const AnimatorMotion& motion = state.motions[m];
    GameObject* o = FindTarget(motion.target, "motion target");
    if (!o) continue;
    Animation* a = o->GetComponent<Animation>();
    if (!a) {
      WarnOnce("animation:" + motion.target, fmt::format("the motion target '{}' has no Animation", motion.target));
      continue;
    }
    // Asked before Play, which would log its own warning at each entry instead of once.
    if (!a->HasClip(motion.clip)) {
      WarnOnce("clip:" + motion.target + ":" + motion.clip,
               fmt::format("the motion target '{}' has no clip '{}'", motion.target, motion.clip));
      continue;
    }
    (void)a->Play(motion.clip);
    // Only motions that started are recorded. The index leads back to the clip name when the state
    // is left.
    run.motions.push_back(PlayingMotion{.animation = a, .motion = m});
  }
  // Has to follow the motions, because the length may come from the first clip that was started.
  run.length = StateLength(state, run);
}

// True when the exit time, if there is one, has passed and all conditions hold. Without conditions
// the exit time alone decides.
bool Animator::Holds(const AnimatorTransition& _t, const LayerRun& _run) const noexcept {
  // A hair of tolerance: frame times summed in floats land just short of a whole length.
  constexpr float EXIT_TIME_TOLERANCE = 1e-4f;
  // Exit times count in state lengths, not seconds: with a length of 0.2, an exitTime of 1 is met
  // at 0.2 seconds, and already at 0.19999, where 0.99995 plus the tolerance exceeds 1. The time
  // does not wrap, so once met the test stays met until the state changes.
  if (_t.hasExitTime && _run.time / _run.length + EXIT_TIME_TOLERANCE < _t.exitTime) return false;
  for (const AnimatorCondition& c : _t.conditions) {
    // A condition that Begin could not resolve blocks its transition rather than being ignored.
    if (c.paramIndex < 0) return false;
    const int v = m_controller.parameters[static_cast<size_t>(c.paramIndex)].value;
    bool holds = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::EQUALS:
        holds = v == c.value;
        break;
      case AnimatorCondition::Mode::NOT_EQUAL:
        holds = v != c.value;
        break;
      case AnimatorCondition::Mode::GREATER:
        holds = v > c.value;
        break;
      case AnimatorCondition::Mode::LESS:
        holds = v < c.value;
        break;
      case AnimatorCondition::Mode::IF:
        holds = v != 0;
        break;
      case AnimatorCondition::Mode::IF_NOT:
        holds = v == 0;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::Update(float _deltaTime) { Evaluate(_deltaTime); }

// Can be called directly with a time step, also before the wake. Each layer takes at most one
// transition per call, and firing resets no parameter: a bool stays set until code clears it.
void Animator::Evaluate(float _deltaTime) {
  // A changed number of layers no longer matches the runs, so all layers start over from their
  // default states.
  if (!m_entered || m_runs.size() != m_controller.layers.size()) Begin();
  for (size_t l = 0; l < m_runs.size(); ++l) {
    LayerRun& run = m_runs[l];
    if (run.state < 0) continue;
    // Time is added before the tests, so a transition can fire in the same step in which its exit
    // time is reached.
    run.time += _deltaTime;
    const AnimatorLayer& layer = m_controller.layers[l];
    const int stateCount = static_cast<int>(layer.states.size());
    const AnimatorTransition* fired = nullptr;
    for (const AnimatorTransition& t : layer.transitions) {
      // Transitions from any state go first, and the earliest in the list wins. They skip the
      // current state as target; otherwise one whose conditions keep holding would restart its
      // state at each evaluation.
      if (t.from < 0 && t.to != run.state && t.to >= 0 && t.to < stateCount && Holds(t, run)) {
        fired = &t;
        break;
      }
    }
    if (!fired) {
      for (const AnimatorTransition& t : layer.transitions) {
        // Here a state may lead back to itself, which restarts its clips and its clock.
        if (t.from == run.state && t.to >= 0 && t.to < stateCount && Holds(t, run)) {
          fired = &t;
          break;
        }
      }
    }
    // The new state starts at 0 without the surplus: leaving a state of 0.2 seconds at 0.25 does
    // not carry 0.05 over.
    if (fired) Enter(l, fired->to);
  }
}

// Stores the value only; transitions that depend on it are tested at the next evaluation. An
// unknown name or a bool parameter changes nothing and warns once.
void Animator::SetInteger(std::string_view _name, int _value) {
  const int i = FindParameter(_name, AnimatorParameter::Type::INT, "setting");
  if (i >= 0) m_controller.parameters[static_cast<size_t>(i)].value = _value;
}

void Animator::SetBool(std::string_view _name, bool _value) {
  const int i = FindParameter(_name, AnimatorParameter::Type::BOOL, "setting");
  if (i >= 0) m_controller.parameters[static_cast<size_t>(i)].value = _value ? 1 : 0;
}

// Returns 0 for an unknown or bool parameter too, so ask HasParameter where the difference
// matters.
int Animator::GetInteger(std::string_view _name) const {
  const int i = FindParameter(_name, AnimatorParameter::Type::INT, "reading");
  return i < 0 ? 0 : m_controller.parameters[static_cast<size_t>(i)].value;
}

bool Animator::GetBool(std::string_view _name) const {
  const int i = FindParameter(_name, AnimatorParameter::Type::BOOL, "reading");
  return i >= 0 && m_controller.parameters[static_cast<size_t>(i)].value != 0;
}

// Looks at the name alone, whatever the type, and does not warn.
bool Animator::HasParameter(std::string_view _name) const noexcept { return ParameterIndex(m_controller.parameters, _name) >= 0; }

// Empty for a layer that does not exist, has no states or has not begun yet. The view points into
// the controller, so copy it if the layers may be set again.
std::string_view Animator::GetCurrentStateName(int _layer) const noexcept {
  if (_layer < 0 || static_cast<size_t>(_layer) >= m_runs.size()) return {};
  const int state = m_runs[static_cast<size_t>(_layer)].state;
  const AnimatorLayer& layer = m_controller.layers[static_cast<size_t>(_layer)];
  if (state < 0 || static_cast<size_t>(state) >= layer.states.size()) return {};
  return layer.states[static_cast<size_t>(state)].name;
}

bool Animator::IsInState(int _layer, std::string_view _stateName) const noexcept {
  const std::string_view current = GetCurrentStateName(_layer);
  // The test for empty keeps a layer without a current state from matching an empty name.
  return !current.empty() && current == _stateName;
}

float Animator::GetCurrentStateTime(int _layer) const noexcept {
  if (_layer < 0 || static_cast<size_t>(_layer) >= m_runs.size()) return 0.0f;
  return m_runs[static_cast<size_t>(_layer)].time;
}

// Time in state lengths, not capped at 1: 0.3 seconds into a state of 0.2 gives 1.5. This is the
// scale that exitTime is measured on.
float Animator::GetCurrentStateNormalizedTime(int _layer) const noexcept {
  if (_layer < 0 || static_cast<size_t>(_layer) >= m_runs.size()) return 0.0f;
  const LayerRun& run = m_runs[static_cast<size_t>(_layer)];
  return run.time / run.length;
}

// The two fields fill the component's controller through the same readers as
// AnimatorController::FromLayout, so both routes accept the same layout and report the same
// errors.
void RegisterAnimatorComponents(ComponentRegistry& _registry) {
  _registry.Register<Animator>("Animator")
      .FieldReader("parameters", [](Animator& _a, const json& _v, LayoutContext& _ctx,
                                    const std::string& _where) { ReadParameters(_a.m_controller, _v, _ctx, _where); })
      .FieldReader("layers", [](Animator& _a, const json& _v, LayoutContext& _ctx, const std::string& _where) {
        ReadLayers(_a.m_controller, _v, _ctx, _where);
      });
}

}  // namespace engine
