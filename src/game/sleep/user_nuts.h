// The nut count of the home screen's header. While the nut toggle is on it shows the count the
// sleep will leave (one less) in the highlight colour; with no nut it shows 0 in the warning colour.
#pragma once

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class UserNuts : public engine::Component {
 public:
  engine::Weak<engine::Text> m_NutsNumText;  // set in the scene
  engine::ShownValue<uint32_t> m_shown;      // the number the text shows

  void Update(float _deltaTime) override;
};

}  // namespace game
