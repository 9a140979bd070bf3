/*
 * Connects the box scene to an engine in two independent steps: one binds the component classes,
 * with some of their fields and methods, to string names, and the other adds a snapshot of the
 * scene to the state dump. The snapshot is built afresh on each call by finding two objects by
 * name and reading their components through const pointers. Only the world pointer is kept between
 * calls, so the scene may load and unload freely.
 */
#include "game/box/register_box.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/box/box_content.h"
#include "game/box/box_manager.h"
#include "game/box/box_menu.h"

namespace game {

// The strings are what the layouts refer to: a C++ member can be renamed alone, but a changed
// string breaks the layouts that use it.
void RegisterBoxComponents(engine::ComponentRegistry& _r) {
  // The box scene: its controller, the list manager, the scrolling grid and the two labels.
  _r.Register<BoxMenu>("BoxMenu");
  _r.Register<BoxManager>("BoxManager")
      .Field("m_modelPosition", &BoxManager::m_modelPosition)
      .Field("m_modelScale", &BoxManager::m_modelScale)
      .Method("SetSortTypeUserAnimaId", &BoxManager::SetSortTypeUserAnimaId)
      .Method("SetSortTypeAnimaId", &BoxManager::SetSortTypeAnimaId)
      .Method("SetSortTypeName", &BoxManager::SetSortTypeName)
      .Method("SetSortTypeFavorite", &BoxManager::SetSortTypeFavorite)
      .Method("SetSortTypeLevel", &BoxManager::SetSortTypeLevel)
      .Method("SetSortTypeRare", &BoxManager::SetSortTypeRare)
      .Method("OnSortButtonUserAnimaId", &BoxManager::OnSortButtonUserAnimaId)
      .Method("OnSortButtonAnimaId", &BoxManager::OnSortButtonAnimaId)
      .Method("OnSortButtonName", &BoxManager::OnSortButtonName)
      .Method("OnSortButtonFavorite", &BoxManager::OnSortButtonFavorite)
      .Method("OnSortButtonLevel", &BoxManager::OnSortButtonLevel)
      .Method("OnSortButtonRare", &BoxManager::OnSortButtonRare)
      .Method("OnSortContentsObject", &BoxManager::OnSortContentsObject)
      .Method("OnFavoriteToggleChanged", &BoxManager::OnFavoriteToggleChanged)
      .Method("OnSellCurrentContent", &BoxManager::OnSellCurrentContent);
  // Only the settings are bound; scroll, velocity and drag state are left out and start from their
  // defaults in the class.
  _r.Register<BoxScrollView>("BoxScrollView")
      .Field("m_content", &BoxScrollView::m_content)
      .Field("m_columns", &BoxScrollView::m_columns)
      .Field("m_cellSize", &BoxScrollView::m_cellSize)
      .Field("m_spacing", &BoxScrollView::m_spacing)
      .Field("m_padding", &BoxScrollView::m_padding)
      .Field("m_marginRows", &BoxScrollView::m_marginRows)
      .Field("m_decelerationRate", &BoxScrollView::m_decelerationRate);
  _r.Register<BoxAnimaName>("BoxAnimaName");
  _r.Register<BoxAnimaLevel>("BoxAnimaLevel");
  _r.Register<BoxAnimaRare>("BoxAnimaRare");
}

// The provider keeps a plain pointer to the world, so that world must outlive the provider's last
// call.
void RegisterBoxAutomation(engine::Engine& _engine) {
  engine::World* world = &_engine.world();
  // The box scene, while it is loaded (null otherwise): its state, the order, the cells as user
  // anima ids in grid order, the cursor, the favourites, the chosen anima and the scroll.
  _engine.AddStateProvider("boxMenu", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("BoxMenu");
    const BoxMenu* menu = root ? root->GetComponent<BoxMenu>() : nullptr;
    if (!menu) return nullptr;
    engine::GameObject* canvas = world->Find("BoxCanvas");
    const BoxManager* manager = canvas ? canvas->GetComponent<BoxManager>() : nullptr;
    nlohmann::json state = {{"sceneState", BoxMenu::SceneStateName(menu->m_sceneState)}};
    // The menu can be found without the canvas or its manager; the dump then holds sceneState
    // alone, so readers must not count on the other keys.
    if (!manager) return state;
    nlohmann::json cells = nlohmann::json::array();
    nlohmann::json favorites = nlohmann::json::array();
    // One pass fills both lists, so favourites keep grid order: cells 7, 3, 9 with 3 and 9 marked
    // give favorites [3, 9].
    for (const BoxContent* c : manager->m_boxContentsList) {
      cells.push_back(c->userAnimaID());
      if (c->IsFavorite()) favorites.push_back(c->userAnimaID());
    }
    const BoxContent* selected = manager->selectContent();
    const engine::GameObject* cursor = manager->m_selectCuesorImage.Get();
    const BoxScrollView* scroll = manager->scrollView();
    const engine::GameObject* model = manager->m_boxAnimaModel.Get();
    const BaseAnima* modelAnima = model ? model->GetComponent<BaseAnima>() : nullptr;
    state["isBuild"] = manager->m_isBuild;
    state["sortType"] = BoxContentSorter::SortTypeName(manager->m_sortType);
    state["cells"] = std::move(cells);
    state["favorites"] = std::move(favorites);
    // Both branches are wrapped in json because a number and nullptr share no type for the
    // conditional operator.
    state["selected"] = selected ? nlohmann::json(selected->userAnimaID()) : nlohmann::json(nullptr);
    // The two values have separate sources, the cursor object's active state and the chosen cell,
    // so they can disagree.
    state["cursor"] = {{"visible", cursor && cursor->activeInHierarchy()}, {"index", selected ? manager->IndexOf(selected) : -1}};
    state["model"] = modelAnima ? nlohmann::json(modelAnima->userAnimaID) : nlohmann::json(nullptr);
    // Without a scroll view the same four keys are still written, as zeros and false.
    state["scroll"] = {{"offset", scroll ? scroll->scroll() : 0.0f},
                       {"max", scroll ? scroll->maxScroll() : 0.0f},
                       {"velocity", scroll ? scroll->velocity() : 0.0f},
                       {"dragging", scroll && scroll->isDragging()}};
    return state;
  });
}

}  // namespace game
