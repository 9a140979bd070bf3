#include "game/sleep/user_nuts.h"

#include "engine/world.h"
#include "game/core/game_def.h"
#include "game/data/text_format.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/button_nuts.h"

namespace game {

void UserNuts::Update(float /*_deltaTime*/) {
  engine::Text* text = m_NutsNumText.Get();
  if (!text) return;
  const uint32_t nuts = GameDataUtility::GetUserNutsNum();
  engine::GameObject* nutsObj = world().Find("NutsButton");
  const ButtonNuts* button = nutsObj ? nutsObj->GetComponent<ButtonNuts>() : nullptr;
  uint32_t shown = 0;
  if (button && button->IsUseNuts()) {
    text->m_color = GameDef::COLOR_ENABLE;
    // The toggle is switched off in the frame the last nut goes; until then show 0, not a wrap.
    shown = nuts > 0 ? nuts - 1 : 0;
  } else if (nuts > 0) {
    text->m_color = GameDef::COLOR_WHITE;
    shown = nuts;
  } else {
    text->m_color = GameDef::COLOR_MINUS;
  }
  m_shown.Show(*text, shown, [](uint32_t _n) { return FormatText("{0}", _n); });
}

}  // namespace game
