// Building blocks of the layout objects the art ships as templates: objects, images that never
// catch touches, and Animation clips (scale, offset, rotation and alpha tracks).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

using Json = nlohmann::ordered_json;

// Rounded to a thousandth, so that the files read "1.03" and not "1.0299999713897705".
[[nodiscard]] double Round3(double _v) noexcept;

// A layout object; `_size` and `_pos` are omitted when empty / zero.
[[nodiscard]] Json Object(const std::string& _name, std::array<double, 2> _pos, std::array<double, 2> _size,
                          Json _components = Json::array(), Json _children = Json::array(), bool _active = true);
[[nodiscard]] Json ImageComponent(const std::string& _sprite, const std::optional<std::string>& _colour = std::nullopt);
// A CanvasGroup that only fades: it never blocks touches.
[[nodiscard]] Json FadeGroup(double _alpha = 1.0);
[[nodiscard]] Json TextComponent(const std::string& _text, int _fontSize, const std::string& _colour, bool _bold = true);

template <size_t N>
struct Key {
  double t = 0.0;
  std::array<double, N> v{};
};
using Key2 = Key<2>;
using Key1 = Key<1>;

struct Clip {
  std::string name{};
  double length = 0.0;
  bool loop = false;
  std::vector<Key2> scale{};
  std::vector<Key2> offset{};
  std::vector<Key1> rotation{};  // degrees, clockwise
  std::vector<Key1> alpha{};     // the object's CanvasGroup alpha

  [[nodiscard]] Json ToJson() const;
  // The same loop started `_seconds` later: at time t it shows what this clip shows at
  // t - `_seconds` (wrapping around its length).
  [[nodiscard]] Clip Delayed(double _seconds, std::string _name) const;
  // The same clip, not looping, starting `_seconds` later: every track holds its first value
  // until then, and the clip is that much longer.
  [[nodiscard]] Clip Later(double _seconds, std::string _name) const;
};

// An Animation component with these clips, playing `_playOnAwake` (if not empty) on its own.
[[nodiscard]] Json AnimationComponent(const std::vector<Clip>& _clips, const std::string& _playOnAwake = "");

}  // namespace artgen
