/*
 * Plays the box scene in the shipped world through BoxScene and checks the grid, the displayed
 * model, the favourite mark, sending anima away and scrolling. A test enters with a list of anima,
 * whose user anima ids are their positions in it, taps objects by name, runs frames so the scene
 * can catch up, and compares the cells with the box record, the save files and the recorded sound
 * calls. Cells point straight at the owned records, so several tests check that these pointers
 * still match after the record's storage has changed.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "box/box_scene.h"
#include "engine/log.h"
#include "game/anima/base_anima.h"

using game::BoxContent;
using game::BoxManager;
using testing_support::BoxAnima;
using testing_support::BoxScene;
using Ids = std::vector<uint32_t>;

namespace {

// Gives UINT32_MAX when no model is shown or it has no BaseAnima, a value that none of the small
// ids used here can equal.
uint32_t ModelUserAnimaID(BoxManager& _manager) {
  engine::GameObject* model = _manager.m_boxAnimaModel.Get();
  const game::BaseAnima* anima = model ? model->GetComponent<game::BaseAnima>() : nullptr;
  return anima ? anima->userAnimaID : UINT32_MAX;
}

// Counts the active models at the root of the world scene, not just the one the manager points to,
// so a replaced model that was left behind raises the count.
int DisplayedModels(engine::World& _w) {
  int count = 0;
  for (const auto& root : _w.worldScene().roots()) {
    if (root->name() == "AnimaObj" && root->activeInHierarchy()) ++count;
  }
  return count;
}

// The two frames after the tap let the window act on the answer and close before the caller looks
// at the result.
void Answer(BoxScene& _box, const char* _button) {
  ASSERT_TRUE(_box.world().Tap(_button)) << _button;
  _box.world().Frames(2);
}

}  // namespace

// One cell per owned anima, in the list's order, each with its four named layers: frame grade,
// rarity, icon and favourite mark, only the frame taking touches; then its level. The rarity
// badge is drawn in front of the icon.
TEST(BoxManager, BuildsOneCellWithFourLayersPerOwnedAnima) {
  BoxScene box;
  // Levels 49, 50 and 9 are chosen around the steps of the frame grade: they give frm04, frm05 and
  // frm00.
  ASSERT_TRUE(
      box.Enter({{.animaID = 30, .level = 49}, {.animaID = 62, .level = 50, .favorite = true}, {.animaID = 10, .level = 9}}, 0));
  EXPECT_EQ(box.Cells(), (Ids{0, 1, 2}));
  struct Case {
    uint32_t userAnimaID;
    const char* name;
    const char* frame;
    const char* rare;
    const char* icon;
    bool favoriteShown;
  };
  const Case cases[] = {{0, "an00030_0", "frm04", "rare01", "an00030", false},
                        {1, "an00062_1", "frm05", "rare04", "an00062", true},
                        {2, "an00010_2", "frm00", "rare01", "an00010", false}};
  for (const Case& c : cases) {
    BoxContent* cell = box.Cell(c.userAnimaID);
    ASSERT_NE(cell, nullptr) << c.name;
    const engine::GameObject& obj = cell->gameObject();
    EXPECT_EQ(obj.name(), std::string("box_") + c.name);
    // The four picture layers and, as the last child, the level text.
    ASSERT_EQ(obj.childCount(), 5u) << c.name;
    const char* sprites[] = {c.frame, c.rare, c.icon, "favorite"};
    for (size_t i = 0; i < 4; ++i) {
      const engine::GameObject* layer = obj.GetChild(i);
      EXPECT_EQ(layer->name(), std::string("img_") + c.name);
      const auto* image = layer->GetComponent<engine::Image>();
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->m_sprite, sprites[i]) << c.name << " layer " << i;
      // The sprite was found and not merely named.
      EXPECT_NE(image->m_spriteRef, nullptr) << c.name << " layer " << i;
      EXPECT_EQ(image->m_raycastTarget, i == 0) << c.name << " layer " << i;
    }
    EXPECT_EQ(obj.GetChild(3)->activeSelf(), c.favoriteShown) << c.name;
    // The cell's reference has to lead to this same child, because the favourite toggle shows and
    // hides the mark through it.
    EXPECT_EQ(cell->FavoriteIcon.Get(), obj.GetChild(3));
    // A smaller z is nearer to the viewer.
    EXPECT_LT(obj.GetChild(1)->transform().position.z, obj.GetChild(2)->transform().position.z)
        << "the badge is nearer than the icon";
    const engine::GameObject* level = obj.GetChild(4);
    ASSERT_NE(level->GetComponent<engine::Text>(), nullptr) << c.name;
    EXPECT_EQ(level->GetComponent<engine::Text>()->text(), "Lv " + std::to_string(cell->BoxData->level)) << c.name;
    EXPECT_EQ(cell->LevelText.Get(), level->GetComponent<engine::Text>());
    EXPECT_FALSE(level->GetComponent<engine::Image>()->m_raycastTarget) << "the frame alone takes touches";
    // Compared as pointers: the cell has no copy of its own, so a change to the record is seen by
    // both.
    EXPECT_EQ(cell->BoxData, box.box()->SearchData(c.userAnimaID)) << "the cell shares the owned record";
    ASSERT_NE(cell->AnimaData, nullptr);
    EXPECT_EQ(cell->AnimaData->animaID, cell->BoxData->animaID);
  }
}

TEST(BoxManager, EnteringSelectsTheHomeAnimasCellAndShowsItsModel) {
  BoxScene box;
  // The home anima is 1, the second in the list, so a scene that just picks the first cell fails.
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}, {.animaID = 62}}, 1));
  BoxManager* m = box.manager();
  ASSERT_NE(m->selectContent(), nullptr);
  EXPECT_EQ(m->selectContent()->userAnimaID(), 1u);
  // The grid opens in the order of user anima ids, the order its "No." button shows as chosen.
  EXPECT_EQ(m->m_sortType, game::BoxContentSorter::SortType::kUserAnimaId);
  EXPECT_EQ(box.Cells(), (Ids{0, 1, 2}));
  const engine::Image* chosen = box.Under("SortButton_UserAnimaId")->GetComponent<engine::Image>();
  const engine::Image* other = box.Under("SortButton_AnimaId")->GetComponent<engine::Image>();
  EXPECT_NE(chosen->m_color.r, other->m_color.r) << "the chosen order's button stands out from the first frame";
  // Gives the cursor time to move to the chosen cell.
  box.world().Frames(2);
  engine::GameObject* cursor = box.Under("Cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(cursor->activeInHierarchy());
  EXPECT_EQ(cursor->transform().position.x, box.Cell(1)->gameObject().transform().position.x);
  EXPECT_EQ(cursor->transform().position.y, box.Cell(1)->gameObject().transform().position.y);
  EXPECT_EQ(ModelUserAnimaID(*m), 1u);
  EXPECT_EQ(DisplayedModels(box.w()), 1);
  // The model object exists before its contents have loaded, so the test waits for the build to
  // finish before it reads the name and rarity.
  ASSERT_TRUE(box.world().FramesUntil([&] { return m->m_boxAnimaModel->GetComponent<game::BaseAnima>()->IsBuild(); }));
  EXPECT_EQ(box.Under("AnimaName")->GetComponent<engine::Text>()->text(), "Sandle");
  EXPECT_EQ(box.Under("AnimaRare")->GetComponent<engine::Image>()->m_sprite, "rarity_01");
}

TEST(BoxManager, EnteringWithTheHomeAnimaMissingSelectsNothing) {
  BoxScene box;
  // The box holds ids 0 and 1, so a home anima of 7 matches no cell.
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 7));
  box.world().Frames(2);
  EXPECT_EQ(box.manager()->selectContent(), nullptr);
  EXPECT_FALSE(box.Under("Cursor")->activeSelf());
  // Neither the manager's reference nor a search of the world finds a model.
  EXPECT_EQ(box.manager()->m_boxAnimaModel.Get(), nullptr);
  EXPECT_EQ(game::GameUtility::SearchDisplayAnimaObj(), nullptr);
  EXPECT_EQ(box.selectedHome(), 7u) << "the player's choice is left as it was";
}

TEST(BoxManager, TappingACellChoosesItForHomeAndTappingItAgainDoesNothing) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 0));
  box.world().Frames(1);
  game::UserData* user = game::GameDataUtility::GetUserData();
  engine::GameObject* firstModel = box.manager()->m_boxAnimaModel.Get();
  // Drops the sounds made while entering, so the comparison below sees those of the tap alone.
  sound_calls::Clear();
  ASSERT_TRUE(box.world().Tap(box.CellName(1)));
  EXPECT_EQ(box.selectedHome(), 1u);
  EXPECT_EQ(box.manager()->selectContent()->userAnimaID(), 1u);
  EXPECT_EQ(ModelUserAnimaID(*box.manager()), 1u);
  EXPECT_EQ(DisplayedModels(box.w()), 1) << "the previous model went";
  // Choosing another anima creates a new model object; the old one is not refilled.
  EXPECT_NE(box.manager()->m_boxAnimaModel.Get(), firstModel);
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "subenter"}}));

  // The save count and the model are noted after the first tap, so that any effect of the second
  // tap on either would show.
  const int saves = user->saveCount();
  engine::GameObject* model = box.manager()->m_boxAnimaModel.Get();
  ASSERT_TRUE(box.world().Tap(box.CellName(1)));
  EXPECT_EQ(user->saveCount(), saves) << "no save";
  EXPECT_EQ(box.manager()->m_boxAnimaModel.Get(), model) << "no new model";
}

// Taps quicker than a model loads: each one supersedes the load before it, which is dropped
// without an error, and the model of the last tap is the one shown.
TEST(BoxManager, QuickTapsOnCellsLogNoErrorsAndShowTheLastChoice) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}, {.animaID = 62}}, 0));
  box.world().Frames(1);
  engine::ScopedLogCapture log;
  // No frames are run between the taps here. The sequence starts from cell 0, comes back to it
  // halfway and ends on 1, so a late load from an earlier tap would show the wrong model.
  for (int cell : {1, 2, 0, 2, 1}) ASSERT_TRUE(box.world().Tap(box.CellName(cell))) << cell;
  // Time for the last load to finish and for a dropped one to do harm if it still could.
  box.world().Frames(30);
  EXPECT_EQ(box.selectedHome(), 1u);
  EXPECT_EQ(ModelUserAnimaID(*box.manager()), 1u);
  EXPECT_EQ(DisplayedModels(box.w()), 1);
  EXPECT_FALSE(log.Contains("error")) << log.text();
}

TEST(BoxManager, SortButtonsSetTheOrderAndReorderTheGrid) {
  BoxScene box;
  // Species 62 Rivetron (rarity 4), 10 Sandle (1), 30 Sproutle (1), 50 Wisplet (2).
  ASSERT_TRUE(box.Enter({{.animaID = 62, .level = 3},
                         {.animaID = 30, .level = 20, .favorite = true},
                         {.animaID = 10, .level = 8},
                         {.animaID = 50, .level = 30}},
                        0));
  struct Case {
    const char* button;
    game::BoxContentSorter::SortType type;
    Ids cells;
  };
  // Ties fall back to the species: by rarity, 62 and 50 lead with 4 and 2, then the two of rarity
  // 1 come as Sandle (10) before Sproutle (30). The last case puts the grid back in the order of
  // user anima ids, which the check after the loop starts from.
  const Case cases[] = {
      {"SortButton_Name", game::BoxContentSorter::SortType::kName, {0, 2, 1, 3}},
      {"SortButton_Level", game::BoxContentSorter::SortType::kLevel, {3, 1, 2, 0}},
      {"SortButton_Rare", game::BoxContentSorter::SortType::kRare, {0, 3, 2, 1}},
      {"SortButton_Favorite", game::BoxContentSorter::SortType::kFavorite, {1, 2, 3, 0}},
      {"SortButton_AnimaId", game::BoxContentSorter::SortType::kAnimaId, {2, 1, 3, 0}},
      {"SortButton_UserAnimaId", game::BoxContentSorter::SortType::kUserAnimaId, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(box.world().Tap(c.button)) << c.button;
    EXPECT_EQ(box.manager()->m_sortType, c.type) << c.button;
    EXPECT_EQ(box.Cells(), c.cells) << c.button;
    // The order is the cells' sibling order: it holds across frames.
    box.world().Frames(2);
    // Read from the scene objects rather than the manager's list, since the sibling order is what
    // decides where a cell is placed.
    Ids siblings;
    for (const auto& child : box.Under("Content")->children())
      siblings.push_back(child->GetComponent<BoxContent>()->userAnimaID());
    EXPECT_EQ(siblings, c.cells) << c.button;
  }
  // A setter alone sorts nothing until the sort is asked for.
  box.manager()->SetSortTypeLevel();
  box.world().Frames(1);
  EXPECT_EQ(box.Cells(), (Ids{0, 1, 2, 3}));
  // This call applies the level order chosen above: 30, 20, 8, 3.
  box.manager()->OnSortContentsObject();
  EXPECT_EQ(box.Cells(), (Ids{3, 1, 2, 0}));
}

TEST(BoxManager, TheFavouriteToggleMarksTheChosenAnimaAndLocksItsSendButton) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 1));
  box.world().Frames(1);
  EXPECT_TRUE(box.ActiveSelf("Button_sell"));
  EXPECT_FALSE(box.ActiveSelf("Button_sell_deactive"));
  // The contents of the box file before the mark, to show that the toggle writes it at once.
  const std::string fileBefore = box.BoxFile();
  sound_calls::Clear();
  ASSERT_TRUE(box.world().Tap("Toggle_fav"));
  EXPECT_EQ(box.box()->SearchData(1)->favorite, 1u);
  EXPECT_TRUE(box.Under("Toggle_fav")->GetComponent<engine::Toggle>()->isOn());
  EXPECT_TRUE(box.Cell(1)->FavoriteIcon->activeSelf());
  // The two send buttons take turns: the working one hides and the inactive one appears in its
  // place while the anima is a favourite.
  EXPECT_FALSE(box.ActiveSelf("Button_sell"));
  EXPECT_TRUE(box.ActiveSelf("Button_sell_deactive"));
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "anima_lock"}}));
  EXPECT_NE(box.BoxFile(), fileBefore) << "the mark is saved";

  sound_calls::Clear();
  ASSERT_TRUE(box.world().Tap("Toggle_fav"));
  EXPECT_EQ(box.box()->SearchData(1)->favorite, 0u);
  EXPECT_FALSE(box.Cell(1)->FavoriteIcon->activeSelf());
  EXPECT_TRUE(box.ActiveSelf("Button_sell"));
  EXPECT_TRUE(sound_calls::Of("PlaySE").empty()) << "unmarking plays nothing";

  // Choosing another cell shows its own mark on the toggle.
  box.box()->SearchData(0)->favorite = 1;
  // The mark was written straight into the record, so the toggle can only show it by reading the
  // record when the cell is chosen.
  ASSERT_TRUE(box.world().Tap(box.CellName(0)));
  EXPECT_TRUE(box.Under("Toggle_fav")->GetComponent<engine::Toggle>()->isOn());
  EXPECT_TRUE(box.ActiveSelf("Button_sell_deactive"));
}

TEST(BoxManager, WithNothingChosenTheFavouriteToggleStaysOff) {
  BoxScene box;
  // No anima has id 9, so the scene opens with nothing chosen.
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 9));
  ASSERT_TRUE(box.world().Tap("Toggle_fav"));
  // The tap reaches the toggle, but with no anima to mark it must not stay on, and neither record
  // changes.
  EXPECT_FALSE(box.Under("Toggle_fav")->GetComponent<engine::Toggle>()->isOn());
  EXPECT_EQ(box.box()->SearchData(0)->favorite, 0u);
  EXPECT_EQ(box.box()->SearchData(1)->favorite, 0u);
  // And the send button does nothing.
  ASSERT_TRUE(box.world().Tap("Button_sell"));
  box.world().Frames(2);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
}

// Sending away the chosen anima chooses the next cell, or the one before it when it was last,
// saves that choice and the box, and removes the cell.
TEST(BoxManager, SendingAwayChoosesTheNeighbourAndSaves) {
  struct Case {
    uint32_t selected;
    uint32_t next;
    Ids left;
  };
  // With 1 chosen out of 0, 1, 2 the next cell is 2; with 2 chosen there is no next, so the choice
  // falls back to 1. Each case enters a scene of its own, as sending away changes the box.
  for (const Case& c : {Case{1, 2, {0, 2}}, Case{2, 1, {0, 1}}}) {
    BoxScene box;
    ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}, {.animaID = 62}}, c.selected));
    box.world().Frames(1);
    ASSERT_TRUE(box.world().Tap("Button_sell"));
    box.world().Frames(1);
    // The question comes first; nothing is removed until it is answered.
    EXPECT_EQ(BoxScene::OpenWindowText(), game::GameDataUtility::SearchText("box_send_msg"));
    Answer(box, "ButtonYes");
    EXPECT_EQ(box.Cells(), c.left) << c.selected;
    EXPECT_EQ(box.manager()->selectContent()->userAnimaID(), c.next);
    // The new choice also becomes the home anima, which would otherwise still name the one that
    // was sent away.
    EXPECT_EQ(box.selectedHome(), c.next);
    EXPECT_EQ(box.box()->SearchData(c.selected), nullptr);
    EXPECT_EQ(box.box()->DataList.size(), 2u);
    // Removing a record moves those behind it forward: once 1 is gone, the record of 2 sits where
    // 1 was. Each remaining cell must point at its own record again, not at its old place.
    for (BoxContent* cell : box.manager()->m_boxContentsList)
      EXPECT_EQ(cell->BoxData, box.box()->SearchData(cell->userAnimaID()));
    EXPECT_EQ(ModelUserAnimaID(*box.manager()), c.next);
    // The cell's scene object is gone as well, not just its entry in the list: "box_an00010_1" or
    // "box_an00062_2".
    EXPECT_EQ(box.w().Find(std::string("box_an00") + (c.selected == 1 ? "010_1" : "062_2")), nullptr);
    // What was saved is what a new start reads.
    game::UserAnimaBoxData reread;
    // A separate object loads the box from the save, so the check does not depend on what the
    // running game holds in memory.
    ASSERT_TRUE(reread.Initialize());
    ASSERT_TRUE(reread.Build());
    ASSERT_EQ(reread.DataList.size(), 2u);
    EXPECT_EQ(reread.SearchData(c.selected), nullptr);
  }
}

TEST(BoxManager, AnsweringNoSendsNothingAwayAndSavesNothing) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 1));
  box.world().Frames(1);
  // Both saves are noted before the question: the box by its file's contents, the player record by
  // its save count.
  const std::string file = box.BoxFile();
  const int userSaves = game::GameDataUtility::GetUserData()->saveCount();
  ASSERT_TRUE(box.world().Tap("Button_sell"));
  box.world().Frames(1);
  // No closes the window and leaves the grid, the box file and the player record as they were.
  Answer(box, "ButtonNo");
  EXPECT_EQ(box.Cells(), (Ids{0, 1}));
  EXPECT_EQ(box.BoxFile(), file);
  EXPECT_EQ(game::GameDataUtility::GetUserData()->saveCount(), userSaves);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
}

TEST(BoxManager, TheLastAnimaCannotBeSentAway) {
  BoxScene box;
  // A box with a single anima, which must keep it.
  ASSERT_TRUE(box.Enter({{.animaID = 30}}, 0));
  box.world().Frames(1);
  const std::string file = box.BoxFile();
  ASSERT_TRUE(box.world().Tap("Button_sell"));
  box.world().Frames(1);
  // The same button opens a notice with only an OK here, not the Yes/No question.
  EXPECT_EQ(BoxScene::OpenWindowText(), game::GameDataUtility::SearchText("box_warning_last_send"));
  Answer(box, "ButtonOK");
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
  EXPECT_EQ(box.Cells(), (Ids{0}));
  // The delete step refuses on its own too.
  box.manager()->DeleteContent(box.Cell(0));
  // Called directly, without the button or a window, the removal must still leave the cell, the
  // record and the file alone.
  EXPECT_EQ(box.Cells(), (Ids{0}));
  EXPECT_EQ(box.box()->DataList.size(), 1u);
  EXPECT_EQ(box.BoxFile(), file);
}

TEST(BoxManager, AFavouriteCannotBeSentAway) {
  BoxScene box;
  // The favourite is also the chosen anima, so the buttons show its locked state from the start.
  ASSERT_TRUE(box.Enter({{.animaID = 30, .favorite = true}, {.animaID = 10}}, 0));
  box.world().Frames(1);
  EXPECT_FALSE(box.ActiveSelf("Button_sell"));
  EXPECT_TRUE(box.ActiveSelf("Button_sell_deactive"));
  // The inactive button can be tapped, but it opens no window.
  ASSERT_TRUE(box.world().Tap("Button_sell_deactive"));
  box.world().Frames(2);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
  // A call that goes around the hidden button is refused the same way.
  box.manager()->OnSellCurrentContent();
  box.world().Frames(2);
  EXPECT_EQ(BoxScene::OpenWindowText(), "");
  EXPECT_EQ(box.Cells(), (Ids{0, 1}));
}

// Anima that join or leave the box record while the grid is shown (the debug panel, another
// screen) get or lose their cells, and no cell keeps pointing at a record that moved.
TEST(BoxManager, CellsFollowTheBoxRecordWhenItChangesBehindTheGrid) {
  BoxScene box;
  ASSERT_TRUE(box.Enter({{.animaID = 30}, {.animaID = 10}}, 0));
  game::UserAnimaBoxData* record = box.box();
  // Asking for more than the present capacity makes the vector allocate anew, so each record gets
  // a new address and the pointers the cells held are out of date.
  record->DataList.reserve(record->DataList.capacity() + 64);  // the storage moves
  const uint32_t added = game::GameDataUtility::AddUserAnima(62, 12);
  // The manager notices the change while frames run; the new cell goes to the end, as its id is
  // the highest.
  box.world().Frames(2);
  EXPECT_EQ(box.Cells(), (Ids{0, 1, added}));
  for (BoxContent* cell : box.manager()->m_boxContentsList) EXPECT_EQ(cell->BoxData, record->SearchData(cell->userAnimaID()));
  // Taken out of the record directly, without the send button, so the grid has to find out for
  // itself. The records behind it move forward by one place.
  record->DeleteUserAnimaBoxData(*record->SearchData(0));
  box.world().Frames(2);
  EXPECT_EQ(box.Cells(), (Ids{1, added}));
  // Unlike sending away, this picks no neighbour: the choice is simply cleared.
  EXPECT_EQ(box.manager()->selectContent(), nullptr) << "the chosen anima left";
  for (BoxContent* cell : box.manager()->m_boxContentsList) EXPECT_EQ(cell->BoxData, record->SearchData(cell->userAnimaID()));
}

// A box longer than the window scrolls: a drag moves it, a flick glides on and slows to a stop
// at the end, only the rows near the view are active, and a drag that ends on a cell does not
// choose it.
TEST(BoxManager, ALongBoxScrollsByDragAndFlick) {
  BoxScene box;
  // Sixty equal anima, with ids 0 to 59, make a grid longer than its window.
  std::vector<BoxAnima> many(60, BoxAnima{.animaID = 30, .level = 1, .favorite = false});
  ASSERT_TRUE(box.Enter(many, 0));
  box.world().Frames(1);
  game::BoxScrollView* scroll = box.manager()->scrollView();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->maxScroll(), 0.0f);
  EXPECT_EQ(scroll->scroll(), 0.0f);
  // Cells out of view are switched off rather than removed, so all sixty stay children and only
  // the active ones are counted.
  size_t active = 0;
  for (const auto& child : box.Under("Content")->children()) active += child->activeSelf() ? 1 : 0;
  EXPECT_LT(active, 40u) << "only the rows near the view are active";
  EXPECT_TRUE(box.Cell(0)->gameObject().activeSelf());
  EXPECT_FALSE(box.Cell(59)->gameObject().activeSelf());

  engine::Input& input = box.world().engine().input();
  const engine::Vec2 start = engine::ScreenRect(box.Cell(11)->gameObject()).Center();
  input.FingerDown(0, start);
  box.world().Frames(1);
  // Far enough that the cell under the finger leaves the view: the drag goes on all the same.
  for (int i = 1; i <= 50; ++i) {
    // Moves the finger 12 units further up in each frame, 600 in all; moving up scrolls towards
    // the end.
    input.FingerMove(0, {start.x, start.y - 12.0f * static_cast<float>(i)});
    box.world().Frames(1);
  }
  const float dragged = scroll->scroll();
  // The drag starts to scroll only after the finger has passed the threshold, so that distance is
  // missing from the total. The tolerance of 12.5 allows for one step of 12 either way.
  EXPECT_NEAR(dragged, 600.0f - engine::EventSystem::DRAG_THRESHOLD, 12.5f);
  input.FingerUp(0);
  box.world().Frames(1);
  // The finger went down on cell 11, yet the choice is still 0, because a press that became a drag
  // does not count as a tap.
  EXPECT_EQ(box.manager()->selectContent()->userAnimaID(), 0u) << "the drag chose nothing";
  box.world().Frames(10);
  EXPECT_GT(scroll->scroll(), dragged) << "the flick glides on";
  // Ten seconds, long enough for the glide to come to rest.
  box.world().Frames(600);
  EXPECT_EQ(scroll->velocity(), 0.0f);
  EXPECT_LE(scroll->scroll(), scroll->maxScroll());
  // A precondition for the checks below: with less scroll, the first rows could still be near
  // enough to the view to stay active.
  ASSERT_GT(scroll->scroll(), 700.0f) << "the first rows are out of view and past the margin";
  EXPECT_FALSE(box.Cell(0)->gameObject().activeSelf()) << "rows far above the view are put away";
  EXPECT_FALSE(box.Under("Cursor")->activeSelf()) << "the chosen cell is out of view";
  // A flick into the end stops there.
  scroll->SetScroll(scroll->maxScroll() - 5.0f);
  // The view now stands 5 units before the end, and the frame lets it take up that position.
  box.world().Frames(1);
  input.FingerDown(0, start);
  box.world().Frames(1);
  // Six moves of 20 make 120 units, far more than the 5 that are left.
  for (int i = 1; i <= 6; ++i) {
    input.FingerMove(0, {start.x, start.y - 20.0f * static_cast<float>(i)});
    box.world().Frames(1);
  }
  input.FingerUp(0);
  box.world().Frames(30);
  // Exactly the maximum: the scroll is held at the end, with no overshoot and no speed left over.
  EXPECT_EQ(scroll->scroll(), scroll->maxScroll());
  EXPECT_EQ(scroll->velocity(), 0.0f);
  EXPECT_TRUE(box.Cell(59)->gameObject().activeSelf());
}

TEST(BoxManager, EnteringALongBoxScrollsToTheChosenAnima) {
  BoxScene box;
  std::vector<BoxAnima> many(60, BoxAnima{.animaID = 10, .level = 1, .favorite = false});
  // Anima 57 is among the last of the sixty, so the top of the grid would not show it.
  ASSERT_TRUE(box.Enter(many, 57));
  box.world().Frames(1);
  EXPECT_GT(box.manager()->scrollView()->scroll(), 0.0f);
  EXPECT_TRUE(box.Cell(57)->gameObject().activeSelf());
  EXPECT_TRUE(box.Under("Cursor")->activeSelf());
  // Being active is not enough, since rows near the view are active too; a tap that lands shows
  // that the cell can really be reached.
  EXPECT_TRUE(box.world().Tap(box.CellName(57))) << "the chosen cell is in view and takes touches";
}

// A cell's layers are made when it first comes into view, from its own record as it is then:
// cells never shown have none, and a cell scrolled away and back keeps the ones it has.
TEST(BoxManager, ACellsLayersAreMadeWhenItFirstComesIntoViewForItsOwnAnima) {
  BoxScene box;
  const uint32_t species[] = {30, 62, 10};
  std::vector<BoxAnima> many;
  // Species, level and mark repeat at different intervals (3, 50 and 7), so neighbouring cells
  // differ and a cell that shows another's layers is caught. Anima 3, for example, is species 30
  // at level 4 and a favourite, while 58 is species 62 at level 9 and is not.
  for (uint32_t i = 0; i < 60; ++i) many.push_back({.animaID = species[i % 3], .level = 1 + i % 50, .favorite = i % 7 == 3});
  ASSERT_TRUE(box.Enter(many, 0));
  box.world().Frames(1);
  // Works out the expected names, sprites and level from the record as it is at the time of the
  // call, so it also holds after scrolling and sorting. The trace adds the id to any failure, as
  // the same checks run for many cells.
  const auto expectShows = [&](uint32_t _id) {
    SCOPED_TRACE("user anima " + std::to_string(_id));
    BoxContent* cell = box.Cell(_id);
    ASSERT_NE(cell, nullptr);
    const engine::GameObject& obj = cell->gameObject();
    ASSERT_EQ(obj.childCount(), 5u);
    const game::UserAnimaBoxDataInfo& record = *box.box()->SearchData(_id);
    const std::string part = BoxManager::ContentNamePart(record.animaID, _id);
    // The numbers are padded to the width the sprite names use: level 10 gives grade 1 and
    // "frm01", species 10 gives "an00010".
    const std::string sprites[] = {fmt::format("frm{:02d}", BoxManager::CalcFrameGrade(record.level)),
                                   fmt::format("rare{:02d}", cell->AnimaData->rare), fmt::format("an{:05d}", record.animaID),
                                   "favorite"};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(obj.GetChild(i)->name(), "img_" + part);
      EXPECT_EQ(obj.GetChild(i)->GetComponent<engine::Image>()->m_sprite, sprites[i]) << "layer " << i;
    }
    EXPECT_EQ(obj.GetChild(3)->activeSelf(), record.favorite != 0);
    EXPECT_EQ(cell->FavoriteIcon.Get(), obj.GetChild(3));
    EXPECT_EQ(cell->LevelText->text(), "Lv " + std::to_string(record.level));
    EXPECT_EQ(obj.GetChild(4)->name(), "lv_" + part);
  };
  expectShows(0);
  expectShows(3);
  // The cell itself exists from the start, so it can be sorted and scrolled to; only its children
  // wait.
  EXPECT_EQ(box.Cell(59)->gameObject().childCount(), 0u) << "a cell never shown has no layers";
  box.box()->SearchData(59)->favorite = 1;  // changed while out of view

  game::BoxScrollView* scroll = box.manager()->scrollView();
  scroll->SetScroll(scroll->maxScroll());
  // The jump takes effect in this frame, in which the last rows become active and get their
  // layers.
  box.world().Frames(1);
  ASSERT_TRUE(box.Cell(59)->gameObject().activeSelf());
  // Species 10 at level 10, neither of which cell 0 has, so layers taken over from the first cell
  // would fail.
  expectShows(59);
  expectShows(58);
  EXPECT_FALSE(box.Cell(0)->gameObject().activeSelf());
  // Scrolling back then only has to switch the cell on again.
  EXPECT_EQ(box.Cell(0)->gameObject().childCount(), 5u) << "a cell out of view keeps its layers";

  // Back at the top, and then in another order: every cell in view shows its own anima.
  scroll->SetScroll(0.0f);
  box.world().Frames(1);
  // The layers are the ones made at the start, and they must still match the same anima.
  expectShows(0);
  box.manager()->m_sortType = game::BoxContentSorter::SortType::kLevel;
  // The order is set directly on the manager, so the sort has to be asked for, as a sort button
  // would do.
  box.manager()->OnSortContentsObject();
  box.world().Frames(1);
  for (BoxContent* c : box.manager()->m_boxContentsList) {
    // Cells outside the view are skipped, since one that has not been shown yet has no layers to
    // compare.
    if (c->gameObject().activeSelf()) expectShows(c->userAnimaID());
  }
  // The levels run from 1 to 50 and then start again, so anima 49 alone has level 50 and must lead
  // the grid.
  EXPECT_EQ(box.manager()->m_boxContentsList.front()->BoxData->level, 50u);
}
