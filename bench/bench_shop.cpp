// One frame of the egg shop, headless, on the CPU: the ring of ten anima eggs placed and
// coloured (four of them black silhouettes), the item texts updated, every model animated.
#include <benchmark/benchmark.h>

#include <string>

#include "booted_world.h"
#include "game/save/game_data_utility.h"
#include "game/save/event_flag.h"
#include "game/shop/egg_shop.h"
#include "game/shop/shop_manager.h"

namespace {

void BM_EggShopFrame(benchmark::State& _state) {
  bench_support::BootedWorld w("nappet-bench-shop");
  if (!w.error().empty()) {
    _state.SkipWithError(w.error().c_str());
    return;
  }
  engine::Engine& e = w.engine();
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  game::GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Shop, true);
  std::string what;
  if (!e.FindScriptCommand("debug-scene")->run({"EggShop"}, what)) {
    _state.SkipWithError(what.c_str());
    return;
  }
  const game::EggShop* shop = nullptr;
  for (int i = 0; i < 600; ++i) {
    w.Frame();
    engine::GameObject* root = e.world().Find("EggShop");
    shop = root ? root->GetComponent<game::EggShop>() : nullptr;
    if (shop && shop->IsFreeExec() && shop->m_ShopMgr && shop->m_ShopMgr->IsRingShown()) break;
  }
  if (!shop || !shop->IsFreeExec() || !shop->m_ShopMgr->IsRingShown()) {
    _state.SkipWithError("the egg shop never showed its ring");
    return;
  }
  // The ring off its rest and settling, set again each frame so that every frame does the same
  // work.
  game::ShopManager* mgr = shop->m_ShopMgr.Get();
  for (auto _ : _state) {
    mgr->m_fMoveAngle = 10.0f;
    w.Frame();
  }
}
BENCHMARK(BM_EggShopFrame);

}  // namespace
