// The shipped layouts read as they should: each label stands out from the control it sits on,
// in its normal and its pressed look; no control's normal colour is another's pressed colour,
// so a pressed look is never mistaken for a state; windows and panels that hold text are opaque.
// The checks run as tables drawn from every layout file, so a new control is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/ui.h"

namespace {

using engine::Color;

// Relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
double Luminance(const Color& _c) {
  const auto channel = [](double _v) { return _v <= 0.03928 ? _v / 12.92 : std::pow((_v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(_c.r) + 0.7152 * channel(_c.g) + 0.0722 * channel(_c.b);
}

double Contrast(const Color& _a, const Color& _b) {
  const double la = Luminance(_a);
  const double lb = Luminance(_b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour as it shows over white (the windows and panels the controls stand on).
Color OverWhite(const Color& _c) {
  const auto mix = [&](float _v) { return _v * _c.a + (1.0f - _c.a); };
  return {mix(_c.r), mix(_c.g), mix(_c.b), 1.0f};
}

Color Times(const Color& _c, const Color& _tint) { return {_c.r * _tint.r, _c.g * _tint.g, _c.b * _tint.b, _c.a * _tint.a}; }

std::string Hex(const Color& _c) {
  char text[8];
  const auto byte = [](float _v) { return static_cast<int>(std::lround(std::clamp(_v, 0.0f, 1.0f) * 255.0f)); };
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(_c.r), byte(_c.g), byte(_c.b));
  return text;
}

const nlohmann::json* ComponentOf(const nlohmann::json& _object, const char* _type) {
  if (!_object.contains("components")) return nullptr;
  for (const auto& c : _object["components"]) {
    if (c.value("type", std::string()) == _type) return &c;
  }
  return nullptr;
}

Color ColorOf(const nlohmann::json& _component, const char* _key, Color _default) {
  if (!_component.contains(_key)) return _default;
  Color c;
  std::string error;
  EXPECT_TRUE(engine::field::Parse(_component[_key], c, error)) << error;
  return c;
}

struct Label {
  std::string where;  // file: control / label
  Color text;
  Color normal;   // what the label stands on
  Color pressed;  // the same while the control is held
};

struct Control {
  std::string where;
  Color normal;
  Color pressed;
};

struct Panel {
  std::string where;
  Color color;
};

struct Looks {
  std::vector<Label> labels;
  std::vector<Control> controls;
  std::vector<Panel> panels;  // the images texts stand on, outside controls
};

// Walks one object: `_control` is the button or toggle above it (or null), `_under` the colour of
// the nearest image at or above it inside that control, `_pressed` that colour while held.
// `_panel` is the nearest drawn image above it outside controls, what its text stands on.
void Walk(const std::string& _file, const nlohmann::json& _object, const nlohmann::json* _control, Color _under, Color _pressed,
          const nlohmann::json* _panel, Color _panelColor, Looks& _out) {
  if (!_object.is_object() || !_object.contains("name")) return;
  const std::string name = _object["name"].get<std::string>();
  const nlohmann::json* selectable = ComponentOf(_object, "Button");
  if (!selectable) selectable = ComponentOf(_object, "Toggle");
  const nlohmann::json* image = ComponentOf(_object, "Image");
  if (selectable) {
    _control = &_object;
    const Color own = image ? ColorOf(*image, "color", {1, 1, 1, 1}) : Color{1, 1, 1, 0};
    const Color tint = ColorOf(*selectable, "pressedTint", engine::PRESSED_TINT);
    _under = OverWhite(own);
    _pressed = OverWhite(Times(own, tint));
    // A clear image only takes touches: it shows no colour, pressed or not.
    if (image && own.a > 0.0f) _out.controls.push_back({_file + ": " + name, _under, _pressed});
  } else if (image && _control) {
    // A child image (a toggle's mark, a tab's chosen look) is not tinted by the press.
    _under = _pressed = OverWhite(ColorOf(*image, "color", {1, 1, 1, 1}));
  }
  if (image && !_control) {
    const Color own = ColorOf(*image, "color", {1, 1, 1, 1});
    // Fully clear images only lay out their children; anything else stands behind its text.
    if (own.a > 0.0f) {
      _panel = &_object;
      _panelColor = own;
    }
  }
  const nlohmann::json* text = ComponentOf(_object, "Text");
  if (text && !_control && _panel)
    _out.panels.push_back({_file + ": " + (*_panel)["name"].get<std::string>() + " / " + name, _panelColor});
  if (text && _control) {
    _out.labels.push_back({_file + ": " + (*_control)["name"].get<std::string>() + " / " + name,
                           ColorOf(*text, "color", {0, 0, 0, 1}), _under, _pressed});
  }
  if (_object.contains("children")) {
    for (const auto& child : _object["children"]) Walk(_file, child, _control, _under, _pressed, _panel, _panelColor, _out);
  }
}

// Every object of a layout file: scenes hold "objects" (or one "object"), templates "object".
void WalkLayout(const std::string& _file, const nlohmann::json& _node, Looks& _out) {
  if (_node.is_object() && _node.contains("name") && (_node.contains("components") || _node.contains("children"))) {
    Walk(_file, _node, nullptr, {}, {}, nullptr, {}, _out);
    return;
  }
  if (_node.is_structured()) {
    for (const auto& item : _node) WalkLayout(_file, item, _out);
  }
}

const Looks& ShippedLooks() {
  static const Looks s_looks = [] {
    Looks looks;
    const std::filesystem::path data(NAPPET_BUILD_DATA_DIR);
    for (const char* folder : {"scenes", "templates"}) {
      for (const auto& entry : std::filesystem::directory_iterator(data / folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        WalkLayout(entry.path().filename().string(), nlohmann::json::parse(in), looks);
      }
    }
    return looks;
  }();
  return s_looks;
}

constexpr double MIN_LABEL_CONTRAST = 4.5;

}  // namespace

TEST(LayoutLook, ContrastIsMeasuredAsForTheWeb) {
  struct Case {
    Color a;
    Color b;
    double ratio;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, {0, 0, 0, 1}, 21.0},
      {{1, 1, 1, 1}, {1, 1, 1, 1}, 1.0},
      {{124 / 255.0f, 108 / 255.0f, 242 / 255.0f, 1}, {1, 1, 1, 1}, 3.97},  // the first primary, too light for white
      {{154 / 255.0f, 144 / 255.0f, 232 / 255.0f, 1}, {1, 1, 1, 1}, 2.79},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Contrast(c.a, c.b), c.ratio, 0.01) << Hex(c.a) << " on " << Hex(c.b);
    EXPECT_NEAR(Contrast(c.b, c.a), c.ratio, 0.01) << "either way round";
  }
}

TEST(LayoutLook, EveryLabelStandsOutFromItsControlNormalAndPressed) {
  const Looks& looks = ShippedLooks();
  ASSERT_GT(looks.labels.size(), 20u) << "the layouts' controls were not found";
  for (const Label& l : looks.labels) {
    EXPECT_GE(Contrast(l.text, l.normal), MIN_LABEL_CONTRAST) << l.where << ": " << Hex(l.text) << " on " << Hex(l.normal);
    EXPECT_GE(Contrast(l.text, l.pressed), MIN_LABEL_CONTRAST)
        << l.where << " pressed: " << Hex(l.text) << " on " << Hex(l.pressed);
  }
}

TEST(LayoutLook, NoControlLooksPressedWhileItIsNot) {
  const Looks& looks = ShippedLooks();
  ASSERT_FALSE(looks.controls.empty());
  const auto same = [](const Color& _a, const Color& _b) {
    constexpr float NEAR = 6.0f / 255.0f;
    return std::fabs(_a.r - _b.r) < NEAR && std::fabs(_a.g - _b.g) < NEAR && std::fabs(_a.b - _b.b) < NEAR;
  };
  for (const Control& normal : looks.controls) {
    for (const Control& held : looks.controls) {
      EXPECT_FALSE(same(normal.normal, held.pressed))
          << normal.where << " shows " << Hex(normal.normal) << ", the pressed colour of " << held.where;
    }
  }
}

TEST(LayoutLook, WindowsAndPanelsThatHoldTextAreOpaque) {
  const Looks& looks = ShippedLooks();
  ASSERT_FALSE(looks.panels.empty());
  for (const Panel& p : looks.panels) {
    EXPECT_EQ(p.color.a, 1.0f) << p.where << " lets what is behind it show through its text";
  }
}
