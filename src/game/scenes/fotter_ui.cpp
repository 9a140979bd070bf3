/*
 * Takes a footer icon from press to scene change. The pointer handlers play clips and a sound; the
 * change is asked for when the click clip ends, and the footer may refuse it. Once accepted, the
 * selection moves, input goes off and a coroutine fades out, drops the anima, settles the music
 * and reserves the new scene and the old one's removal with the scene manager. The footer's tabs
 * have to be filled first, which Update retries until the icons are found.
 */
#include "game/scenes/fotter_ui.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"

namespace game {

using IconType = FotterUI::IconType;

void FotterUI::Update(float /*_deltaTime*/) {
  if (!m_isSetupEnd) (void)Initialize();
}

bool FotterUI::Initialize() {
  engine::GameObject* home = gameObject().FindDescendant("IconHome", false);
  engine::GameObject* box = gameObject().FindDescendant("IconBox", false);
  engine::GameObject* shop = gameObject().FindDescendant("IconShop", false);
  // Checked before the tabs are cleared, so a failed try leaves them as they were and Update calls
  // again next frame.
  if (!home || !box || !shop) return false;
  m_tabs.Clear();
  m_tabs.Set(IconType::HOME, {home, m_HomeIconImage, m_HomeIconSelectImage});
  m_tabs.Set(IconType::BOX, {box, m_BoxIconImage, m_BoxIconSelectImage});
  // The dictionary has images but no object here, and GetIconTypeToSceneID gives it no scene
  // either.
  m_tabs.Set(IconType::DICTIONARY, {nullptr, m_DictionaryIconImage, m_DictionaryIconSelectImage});
  m_tabs.Set(IconType::SHOP, {shop, m_ShopIconImage, m_ShopIconSelectImage});
  m_tabs.Set(IconType::JOURNAL,
             {gameObject().FindDescendant("IconJournal", false), m_JournalIconImage, m_JournalIconSelectImage});
  m_isSetupEnd = true;
  return true;
}

SceneManager* FotterUI::FindSceneManager() {
  engine::GameObject* world = GameUtility::GetGameWorldObj();
  SceneManager* mgr = world ? world->GetComponent<SceneManager>() : nullptr;
  if (!mgr) engine::Log::Error("[FotterUI] no SceneManager on \"GameWorld\": the footer cannot change scenes");
  return mgr;
}

bool FotterUI::IsCanChangeScene(IconType _type) const {
  if (_type == m_tabs.Selected()) return false;
  const SceneManager* mgr = FindSceneManager();
  if (!mgr || mgr->IsExistAnyReserveScene() || mgr->IsExistAnyDeleteReserveScene()) return false;
  return !m_isChangeScene;
}

SceneID FotterUI::GetIconTypeToSceneID(IconType _type) noexcept {
  switch (_type) {
    case IconType::HOME:
      return SceneID::MainGame;
    case IconType::BOX:
      return SceneID::BoxMenu;
    case IconType::SHOP:
      return SceneID::EggShop;
    case IconType::JOURNAL:
      return SceneID::Journal;
    default:
      return SceneID::None;
  }
}

void FotterUI::ChangeScene(IconType _type, IconType _prevType) {
  const SceneID newSceneID = GetIconTypeToSceneID(_type);
  const SceneID prevSceneID = GetIconTypeToSceneID(_prevType);
  GameUtility::SetInputEnable(false);
  // Nothing is reserved with the scene manager until the coroutine's waits are over, so in that
  // gap this flag is what makes IsCanChangeScene refuse a second change.
  m_isChangeScene = true;
  StartCoroutine(Col_ChangeScene(newSceneID, prevSceneID));
}

bool FotterUI::IsKeepBGM(SceneID _newSceneID, SceneID _prevSceneID) {
  const auto homeOrBox = [](SceneID _id) {
    return _id == SceneID::MainGame || _id == SceneID::BoxMenu || _id == SceneID::Journal;
  };
  // The hour counts at the moment of the change: leaving home for the box at 13:00 with "main1"
  // still playing asks for "main2", gets false, and the music is stopped.
  return homeOrBox(_newSceneID) && homeOrBox(_prevSceneID) && SoundManager::IsPlayBGM(GameUtility::GetNowTimeMainBGM());
}

engine::Task FotterUI::Col_ChangeScene(SceneID _newSceneID, SceneID _prevSceneID) {
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    fade->BeginFadeOut(CHANGE_SCENE_FADE_OUT_TIME, 0.0f, 1.0f);
  } else {
    engine::Log::Error("[FotterUI] no FadeCtrl on \"FadeCanvas\"/\"Fade\": the scene changes without a fade");
  }
  co_await engine::NextFrame();
  // As long as the fade-out, 0.1 s each, so the anima and the scene are not pulled away while the
  // image is still blending.
  co_await engine::WaitSeconds(CHANGE_SCENE_WAIT_TIME);

  if (engine::GameObject* anima = GameUtility::SearchDisplayAnimaObj()) world().Destroy(anima);

  // The new scene starts its own music; only the home music may carry on between home and box.
  if (!IsKeepBGM(_newSceneID, _prevSceneID)) SoundManager::StopBGM(CHANGE_SCENE_BGM_FADE_OUT_TIME);

  SceneManager* mgr = FindSceneManager();
  if (!mgr) co_return;
  SceneCreateInfo info;
  info.sceneID = _newSceneID;
  mgr->ReserveAddScene(info);
  // From home to the shop this adds EggShop and removes MainGame; with no icon selected before,
  // the previous ID is None and nothing is removed.
  if (_prevSceneID != SceneID::None) mgr->ReserveRemoveScene(_prevSceneID);
  // Input stays off until the new scene's pre-build switches it on.
}

// ---- icon

void ButtonFotterIcon::PlayAnime(const std::string& _sAnimeName) {
  if (auto* anim = gameObject().GetComponent<engine::Animation>()) (void)anim->Play(_sAnimeName);
}

void ButtonFotterIcon::OnDown() {
  if (m_isFotterSelect || m_isPlaying) return;
  m_isPlaying = true;
  PlayAnime("button_down");
}

void ButtonFotterIcon::OnUp() {
  if (m_isFotterSelect || !m_isPlaying) return;
  m_isPlaying = false;
  PlayAnime("button_up");
  SoundManager::PlaySE("slider_pull");
}

void ButtonFotterIcon::OnClick() {
  if (m_isFotterSelect) return;
  PlayAnime("button_click");
}

void ButtonFotterIcon::OnEndClickAnime() {
  if (m_isFotterSelect) return;
  FotterUI* fotter = gameObject().GetComponentInParent<FotterUI>();
  if (!fotter) {
    engine::Log::Error("[ButtonFotterIcon] the icon '{}' is not inside a footer", gameObject().PathName());
    return;
  }
  if (!fotter->IsCanChangeScene(m_IconType)) return;  // refused: the icon can be pressed again
  m_isFotterSelect = true;
  // Read before ChangeSelectIcon replaces the selection, since ChangeScene needs the old icon to
  // know which scene to remove.
  const IconType prev = fotter->GetNowIconType();
  fotter->ChangeSelectIcon(m_IconType);
  fotter->ChangeScene(m_IconType, prev);
}

}  // namespace game
