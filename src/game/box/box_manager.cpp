#include "game/box/box_manager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/box/box_menu.h"
#include "game/core/debug_utility.h"
#include "game/data/gds_anima_data.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// The sort buttons by order, for showing which order the grid follows.
constexpr const char* SORT_BUTTON_NAMES[BoxContentSorter::SORT_TYPE_NUM] = {"SortButton_UserAnimaId", "SortButton_AnimaId",
                                                                            "SortButton_Name",        "SortButton_Favorite",
                                                                            "SortButton_Level",       "SortButton_Rare"};
// The buttons' own colour; the chosen one in the text colour, so that it reads apart from a pressed
// button (white labels keep their contrast on both).
// A cell's level: white on the text colour, as the counters are.
constexpr engine::Color CELL_LEVEL_PLATE_COLOR{58.0f / 255.0f, 46.0f / 255.0f, 79.0f / 255.0f, 1.0f};
constexpr engine::Color CELL_LEVEL_TEXT_COLOR{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float CELL_LEVEL_FONT_SIZE = 18.0f;
// How far the cursor reaches past the chosen cell on each side.
constexpr float CURSOR_MARGIN = 6.0f;
constexpr engine::Color SORT_BUTTON_COLOR{108.0f / 255.0f, 92.0f / 255.0f, 232.0f / 255.0f, 1.0f};
constexpr engine::Color SORT_BUTTON_CHOSEN_COLOR{58.0f / 255.0f, 46.0f / 255.0f, 79.0f / 255.0f, 1.0f};

// Appends "an00012_7" to the text; the format is compiled in, as a box of thousands names
// a cell for each of its anima.
void AppendNamePart(std::string& _out, uint32_t _animaID, uint32_t _userAnimaID) {
  fmt::format_to(std::back_inserter(_out), FMT_COMPILE("an{:05d}_{}"), _animaID, _userAnimaID);
}

}  // namespace

// ==== BoxManager

std::string BoxManager::ContentNamePart(uint32_t _animaID, uint32_t _userAnimaID) {
  std::string part;
  AppendNamePart(part, _animaID, _userAnimaID);
  return part;
}

void BoxManager::Start() {
  engine::GameObject* canvas = world().Find("BoxCanvas");
  if (!DebugUtility::Assert(canvas != nullptr, "[BoxManager] the box scene has no active \"BoxCanvas\"")) return;
  m_boxCanvas = canvas;
  if (engine::GameObject* fav = canvas->FindDescendant("Toggle_fav", true))
    m_selectFavoriteImage = fav->GetComponent<engine::Toggle>();
  m_sellButton = canvas->FindDescendant("Button_sell", true);
  m_sellButtonDeactive = canvas->FindDescendant("Button_sell_deactive", true);
  for (int i = 0; i < BoxContentSorter::SORT_TYPE_NUM; ++i) {
    engine::GameObject* button = canvas->FindDescendant(SORT_BUTTON_NAMES[i], true);
    m_sortButtonImages[i] = button ? button->GetComponent<engine::Image>() : nullptr;
  }

  engine::GameObject* sellWindow = canvas->CreateChild("BoxSellWindow");
  sellWindow->AddComponent<BoxSellWindow>();
  m_sellWindowObject = sellWindow;

  engine::GameObject* wnd = canvas->FindDescendant("WndScrollAnimas", true);
  engine::GameObject* content = wnd ? wnd->FindDescendant("Content", true) : nullptr;
  engine::GameObject* viewport = canvas->FindDescendant("Viewport", true);
  DebugUtility::Assert(content && viewport, "[BoxManager] the box scene has no \"WndScrollAnimas\"/\"Content\" or \"Viewport\"");
  m_boxImageContentsRoot = content;
  if (wnd) m_scrollView = wnd->GetComponent<BoxScrollView>();

  if (viewport) {
    engine::GameObject* cursor = viewport->CreateChild("Cursor");
    // Behind the cells and a little larger than one: it rings the chosen cell and covers none of
    // the cell's own marks.
    viewport->ReorderChildren({cursor});
    cursor->transform().size = m_scrollView ? m_scrollView->m_cellSize : engine::Vec2{120.0f, 120.0f};
    auto* image = cursor->AddComponent<engine::Image>();
    image->SetSprite(BoxMenuResources::FindIcon("setcursor"));
    image->m_raycastTarget = false;
    cursor->SetActive(false);
    m_selectCuesorImage = cursor;
  }
  // The box shows its own model of the chosen anima; one left by the scene before would stand
  // in its place.
  while (engine::GameObject* stale = GameUtility::SearchDisplayAnimaObj()) world().Destroy(stale);
}

void BoxManager::OnDestroy() {
  UnloadAnimaModel();
  m_boxContentsList.clear();
}

void BoxManager::Update(float /*_deltaTime*/) {
  if (!m_boxImageContentsRoot) return;
  if (!m_isBuild) Build();
  if (!m_isBuild) return;
  Rebind();
  RefreshContentsList();
  if (BoxScrollView* scroll = m_scrollView.Get()) scroll->Layout();
  UpdateCursor();
}

engine::SpritePtr BoxManager::FindSprite(const std::string& _name) {
  // Sprite names may be written as paths; the atlases know the last part only.
  const size_t slash = _name.find_last_of('/');
  const std::string name = slash == std::string::npos ? _name : _name.substr(slash + 1);
  auto it = m_spriteCache.find(name);
  if (it == m_spriteCache.end()) it = m_spriteCache.emplace(name, BoxMenuResources::FindIcon(name)).first;
  return it->second;
}

BoxContent* BoxManager::MakeContent(engine::GameObject& _root, UserAnimaBoxDataInfo& _info) {
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  std::string name = "box_";
  name.reserve(24);
  AppendNamePart(name, _info.animaID, _info.userAnimaID);
  engine::GameObject* cell = _root.CreateChild(std::move(name));
  // The grid shows the cells in view; the others wait inactive. A cell's layers are made when it
  // first comes into view (BoxContent::Awake), so that a box of thousands opens at the cost of
  // the cells on screen.
  cell->SetActive(false);
  if (const BoxScrollView* scroll = m_scrollView.Get()) cell->transform().size = scroll->m_cellSize;
  auto* content = cell->AddComponent<BoxContent>();
  content->BoxData = &_info;
  content->m_userAnimaID = _info.userAnimaID;
  content->AnimaData = table ? table->SearchData(_info.animaID) : nullptr;
  content->Manager = this;
  return content;
}

void BoxManager::MakeLayers(BoxContent& _content) {
  engine::GameObject* cell = &_content.gameObject();
  // Made for the anima the cell shows; the record's values as they are now.
  const uint32_t animaID = _content.BoxData ? _content.BoxData->animaID : _content.AnimaData ? _content.AnimaData->animaID : 0;
  const uint32_t level = _content.BoxData ? _content.BoxData->level : 0;
  const bool favorite = _content.IsFavorite();
  const std::string part = ContentNamePart(animaID, _content.userAnimaID());
  const uint32_t rare = _content.AnimaData ? _content.AnimaData->rare : 0;
  const std::string sprites[] = {fmt::format("frm{:02d}", CalcFrameGrade(level)), fmt::format("rare{:02d}", rare),
                                 fmt::format("an{:05d}", animaID), "favorite"};
  // The frame and the icon fill the cell; the rarity badge and the favourite mark sit small in
  // two corners, where the round icon leaves them in sight.
  const engine::Vec2 cellSize = cell->transform().size;
  const float badge = std::min(cellSize.x, cellSize.y) * 0.3f;
  const engine::Vec2 rareAt{-cellSize.x * 0.5f + badge * 0.6f, cellSize.y * 0.5f - badge * 0.6f};
  const engine::Vec2 favoriteAt{cellSize.x * 0.5f - badge * 0.6f, -cellSize.y * 0.5f + badge * 0.6f};
  for (size_t layer = 0; layer < std::size(sprites); ++layer) {
    engine::GameObject* obj = cell->CreateChild("img_" + part);
    if (layer == 1 || layer == 3) {
      const engine::Vec2 at = layer == 1 ? rareAt : favoriteAt;
      // The badge keeps its place among the layers but is drawn in front of the icon (siblings
      // with a depth are drawn farthest first), so the icon never hides part of it.
      obj->transform().position = {at.x, at.y, layer == 1 ? -1.0f : 0.0f};
      obj->transform().size = {badge, badge};
    } else {
      obj->transform().stretch = true;
      if (layer == 2) obj->transform().position.z = 1.0f;
    }
    auto* image = obj->AddComponent<engine::Image>();
    engine::SpritePtr sprite = FindSprite(sprites[layer]);
    image->SetSprite(sprite);
    // Only the frame takes touches: the layers on it would otherwise take them from it.
    image->m_raycastTarget = layer == 0;
    if (!sprite) obj->SetActive(false);
    if (layer == 3) {
      _content.FavoriteIcon = obj;
      obj->SetActive(sprite && favorite);
    }
  }
  // The level, small in the corner the badges leave free, on a plate of its own so that it reads
  // over any icon.
  engine::GameObject* levelObj = cell->CreateChild("lv_" + part);
  levelObj->transform().size = {cellSize.x * 0.58f, badge * 0.8f};
  levelObj->transform().position = {cellSize.x * 0.5f - levelObj->transform().size.x * 0.5f - 4.0f,
                                    cellSize.y * 0.5f - levelObj->transform().size.y * 0.5f - 4.0f, 0.0f};
  auto* plate = levelObj->AddComponent<engine::Image>();
  plate->m_color = CELL_LEVEL_PLATE_COLOR;
  plate->m_cornerRadius = levelObj->transform().size.y * 0.5f;
  plate->m_raycastTarget = false;
  auto* text = levelObj->AddComponent<engine::Text>();
  text->SetText(BoxAnimaLevel::LevelText(level));
  text->m_fontSize = CELL_LEVEL_FONT_SIZE;
  text->m_bold = true;
  text->m_color = CELL_LEVEL_TEXT_COLOR;
  text->m_raycastTarget = false;
  _content.LevelText = text;
}

void BoxManager::Build() {
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  if (!box || box->IsEmpty() || !GameDataUtility::GetAnimaData()) return;
  engine::GameObject* root = m_boxImageContentsRoot.Get();
  for (UserAnimaBoxDataInfo& info : box->GetUserAnimaBoxDataInfo()) MakeContent(*root, info);
  m_boundData = box->GetUserAnimaBoxDataInfo().data();
  m_boundSize = box->GetUserAnimaBoxDataInfo().size();
  RefreshContentsList();
  if (BoxScrollView* scroll = m_scrollView.Get()) {
    scroll->MarkLayoutDirty();
    scroll->Layout();
  }
  m_isBuild = true;
  // The grid opens in the order its sort buttons show as chosen.
  OnSortContentsObject();
  const UserData* user = GameDataUtility::GetUserData();
  const uint32_t selected = user ? user->GetSelectUserAnimaID() : 0;
  BoxContent* found = nullptr;
  for (BoxContent* c : m_boxContentsList) {
    if (c->userAnimaID() == selected) {
      found = c;
      break;
    }
  }
  // Entering the box shows the chosen anima's cell, wherever it lies in a long box.
  if (found && m_scrollView) m_scrollView->ScrollToIndex(static_cast<size_t>(IndexOf(found)));
  OnUpdateCursorContent(found);
}

void BoxManager::RefreshContentsList() {
  const engine::GameObject* root = m_boxImageContentsRoot.Get();
  // The list is the cells below the root in their order: made again only when those changed.
  if (root && root == m_refreshedRoot && root->childrenVersion() == m_refreshedVersion) return;
  m_boxContentsList.clear();
  m_refreshedRoot = root;
  m_refreshedVersion = root ? root->childrenVersion() : 0;
  if (!root) return;
  for (const auto& child : root->children()) {
    if (child->IsDestroyQueued() || child->components().empty()) continue;
    // Cells carry their BoxContent first: a type check instead of a search per cell and frame.
    const engine::Component& first = *child->components().front();
    if (typeid(first) == typeid(BoxContent))
      m_boxContentsList.push_back(static_cast<BoxContent*>(child->components().front().get()));
  }
}

void BoxManager::Rebind() {
  UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  if (!box || !m_isBuild) return;
  auto& list = box->GetUserAnimaBoxDataInfo();
  if (list.data() == m_boundData && list.size() == m_boundSize) return;
  std::unordered_map<uint32_t, UserAnimaBoxDataInfo*> byID;
  byID.reserve(list.size());
  for (UserAnimaBoxDataInfo& info : list) byID.emplace(info.userAnimaID, &info);
  RefreshContentsList();
  bool lostSelected = false;
  for (BoxContent* c : m_boxContentsList) {
    const auto it = byID.find(c->userAnimaID());
    if (it == byID.end()) {
      // Its anima left the box behind the grid's back.
      c->BoxData = nullptr;
      if (c == m_selectContent.Get()) lostSelected = true;
      world().Destroy(&c->gameObject());
      continue;
    }
    c->BoxData = it->second;
    byID.erase(it);
  }
  if (!byID.empty()) {
    // Anima that joined the box while it is shown get their cells at the end, in list order.
    for (UserAnimaBoxDataInfo& info : list) {
      if (byID.count(info.userAnimaID)) MakeContent(*m_boxImageContentsRoot.Get(), info);
    }
  }
  m_boundData = list.data();
  m_boundSize = list.size();
  RefreshContentsList();
  if (BoxScrollView* scroll = m_scrollView.Get()) scroll->MarkLayoutDirty();
  if (lostSelected) OnUpdateCursorContent(nullptr);
}

int64_t BoxManager::IndexOf(const BoxContent* _content) const noexcept {
  if (!_content) return -1;
  const auto it = std::find(m_boxContentsList.begin(), m_boxContentsList.end(), _content);
  return it == m_boxContentsList.end() ? -1 : static_cast<int64_t>(it - m_boxContentsList.begin());
}

void BoxManager::SetSellButtons(bool _isFavorite) {
  if (engine::GameObject* sell = m_sellButton.Get()) sell->SetActive(!_isFavorite);
  if (engine::GameObject* deactive = m_sellButtonDeactive.Get()) deactive->SetActive(_isFavorite);
}

void BoxManager::UpdateCursor() {
  engine::GameObject* cursor = m_selectCuesorImage.Get();
  if (!cursor) return;
  BoxContent* selected = m_selectContent.Get();
  const bool show = selected && selected->gameObject().activeSelf() && !selected->gameObject().IsDestroyQueued();
  if (cursor->activeSelf() != show) cursor->SetActive(show);
  if (!show) return;
  const engine::GameObject& cell = selected->gameObject();
  const engine::GameObject* content = cell.parent();
  const engine::Vec3 offset = content ? content->transform().position : engine::Vec3{};
  cursor->transform().position = {cell.transform().position.x + offset.x, cell.transform().position.y + offset.y, 0.0f};
  cursor->transform().size = {cell.transform().size.x + 2.0f * CURSOR_MARGIN, cell.transform().size.y + 2.0f * CURSOR_MARGIN};
}

void BoxManager::PlaceModel() {
  engine::GameObject* model = m_boxAnimaModel.Get();
  if (!model) return;
  model->transform().position = m_modelPosition;
  model->transform().scale = {m_modelScale, m_modelScale};
}

void BoxManager::UnloadAnimaModel() {
  if (engine::GameObject* model = m_boxAnimaModel.Get(); model && !model->IsDestroyQueued()) world().Destroy(model);
  m_boxAnimaModel.Reset();
}

void BoxManager::LoadSelectAnimaModel() {
  // One model at a time: the one shown before goes first.
  UnloadAnimaModel();
  if (AnimaBuilder* builder = GameUtility::GetAnimaBuilder()) builder->AnimaCacheClear();
  const UserData* user = GameDataUtility::GetUserData();
  BaseAnima* anima = user ? GameUtility::CreateAnimaByUserAnimaID(user->GetSelectUserAnimaID()) : nullptr;
  m_boxAnimaModel = anima ? anima->GetAnimaRootObj() : nullptr;
  PlaceModel();
}

void BoxManager::OnUpdateCursorContent(BoxContent* _selectContent) {
  Rebind();
  BoxContent* current = m_selectContent.Get();
  if (current && _selectContent && current->userAnimaID() == _selectContent->userAnimaID()) return;
  m_selectContent = _selectContent;
  const bool fav = _selectContent && _selectContent->IsFavorite();
  if (engine::Toggle* toggle = m_selectFavoriteImage.Get()) toggle->SetIsOnWithoutNotify(fav);
  SetSellButtons(fav);
  UpdateCursor();
  if (!_selectContent) {
    UnloadAnimaModel();
    return;
  }
  if (UserData* user = GameDataUtility::GetUserData()) {
    user->SetSelectUserAnimaID(_selectContent->userAnimaID());
    user->Save();
  }
  LoadSelectAnimaModel();
}

void BoxManager::OnSortContentsObject() {
  for (int i = 0; i < BoxContentSorter::SORT_TYPE_NUM; ++i) {
    if (engine::Image* image = m_sortButtonImages[i].Get()) {
      image->m_color = i == static_cast<int>(m_sortType) ? SORT_BUTTON_CHOSEN_COLOR : SORT_BUTTON_COLOR;
    }
  }
  Rebind();
  RefreshContentsList();
  BoxContentSorter::SortByType(m_boxContentsList, m_sortType);
  std::vector<engine::GameObject*> order;
  order.reserve(m_boxContentsList.size());
  for (BoxContent* c : m_boxContentsList) order.push_back(&c->gameObject());
  if (engine::GameObject* root = m_boxImageContentsRoot.Get()) {
    root->ReorderChildren(order);
    // The reorder moved every cell of the list to the front in the list's order: the list is
    // what a walk of the children would find now (anything else follows the cells).
    if (root == m_refreshedRoot) m_refreshedVersion = root->childrenVersion();
  }
  if (BoxScrollView* scroll = m_scrollView.Get()) {
    // A new order is read from its beginning.
    scroll->SetScroll(0.0f);
    scroll->MarkLayoutDirty();
    scroll->Layout();
  }
  UpdateCursor();
}

void BoxManager::OnSortButtonUserAnimaId() {
  SetSortTypeUserAnimaId();
  OnSortContentsObject();
}
void BoxManager::OnSortButtonAnimaId() {
  SetSortTypeAnimaId();
  OnSortContentsObject();
}
void BoxManager::OnSortButtonName() {
  SetSortTypeName();
  OnSortContentsObject();
}
void BoxManager::OnSortButtonFavorite() {
  SetSortTypeFavorite();
  OnSortContentsObject();
}
void BoxManager::OnSortButtonLevel() {
  SetSortTypeLevel();
  OnSortContentsObject();
}
void BoxManager::OnSortButtonRare() {
  SetSortTypeRare();
  OnSortContentsObject();
}

void BoxManager::OnSwitchFavorite() {
  Rebind();
  BoxContent* selected = m_selectContent.Get();
  engine::Toggle* toggle = m_selectFavoriteImage.Get();
  if (!selected || !selected->BoxData) {
    // The toggle flipped itself under the finger; with nothing chosen it has nothing to show.
    if (toggle) toggle->SetIsOnWithoutNotify(false);
    return;
  }
  const uint32_t favorite = selected->BoxData->favorite != 0 ? 0 : 1;
  selected->BoxData->favorite = favorite;
  if (toggle) toggle->SetIsOnWithoutNotify(favorite != 0);
  SetSellButtons(favorite != 0);
  if (engine::GameObject* mark = selected->FavoriteIcon.Get()) {
    const engine::Image* image = mark->GetComponent<engine::Image>();
    mark->SetActive(favorite != 0 && image && image->m_spriteRef);
  }
  if (favorite != 0) SoundManager::PlaySE("anima_lock");
  // Saved at once: a mark kept only in memory would be lost when the app is closed before the
  // next save of the box.
  if (UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData()) box->Save();
}

void BoxManager::OnSellCurrentContent() {
  Rebind();
  RefreshContentsList();
  const BoxSellWindow* window = m_sellWindowObject ? m_sellWindowObject->GetComponent<BoxSellWindow>() : nullptr;
  if (m_isWarningShown || (window && window->IsAsking())) return;
  if (m_boxContentsList.size() < 2) {
    StartCoroutine(ShowWarningLastSendMsgWinOK());
    return;
  }
  BoxContent* selected = m_selectContent.Get();
  if (!selected || IndexOf(selected) < 0) return;
  // The button is hidden for a favourite; a call from elsewhere is refused the same way.
  if (selected->IsFavorite()) return;
  auto* sellWindow = m_sellWindowObject ? m_sellWindowObject->GetComponent<BoxSellWindow>() : nullptr;
  if (!sellWindow) return;
  engine::Weak<BoxManager> self = this;
  engine::Weak<BoxContent> target = selected;
  sellWindow->OpenSellWindow([self, target] {
    if (BoxManager* manager = self.Get()) manager->DeleteContent(target.Get());
  });
}

engine::Task BoxManager::ShowWarningLastSendMsgWinOK() {
  m_isWarningShown = true;
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("box_warning_last_send"), false));
  GameUtility::CloseMsgWinOK();
  m_isWarningShown = false;
}

void BoxManager::DeleteContent(BoxContent* _content) {
  Rebind();
  RefreshContentsList();
  if (!_content || m_boxContentsList.size() <= 1) return;
  const int64_t i = IndexOf(_content);
  if (i < 0 || !_content->BoxData) return;
  if (_content == m_selectContent.Get()) {
    const size_t index = static_cast<size_t>(i);
    BoxContent* next = index + 1 < m_boxContentsList.size() ? m_boxContentsList[index + 1]
                       : index > 0                          ? m_boxContentsList[index - 1]
                                                            : nullptr;
    OnUpdateCursorContent(next);
  }
  if (UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData()) {
    box->DeleteUserAnimaBoxData(*_content->BoxData);
    _content->BoxData = nullptr;
    m_boxContentsList.erase(m_boxContentsList.begin() + i);
    // Out of the grid at once, so that the cells after it close the gap in this frame.
    engine::GameObject& cell = _content->gameObject();
    cell.SetParent(nullptr);
    world().Destroy(&cell);
    // The records after the removed one moved; the cells follow them before anything reads them.
    Rebind();
    box->Save();
  }
  if (BoxScrollView* scroll = m_scrollView.Get()) {
    scroll->MarkLayoutDirty();
    scroll->Layout();
  }
  UpdateCursor();
}

}  // namespace game
