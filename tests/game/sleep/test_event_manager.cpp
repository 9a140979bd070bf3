/*
 * Follows an event through its life: a reservation waits in m_ltReserveEvent, the next frame turns
 * it into a running event in m_ltEvent, and the frame after it ends drops it. CheckExistEvent is
 * true during all of that time. The tests enter a HomeScene first, because the events act on its
 * objects, then step the world by hand and look at the lists between frames. The last test skips
 * the reservation and calls AddEvent directly.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "game/presentation/simple_anime.h"
#include "game/sleep/event_manager.h"
#include "sleep/home_scene.h"

using game::EventID;
using game::EventState;
using testing_support::HomeScene;

namespace {

// Every tween that the start and end events move, set to end in no time.
void MakeTweensInstant(HomeScene& _home) {
  // The names and children form a grid in which not every pair has to exist, so a missing object
  // or child is skipped and is no failure.
  for (const char* name : {"FotterUI", "HeaderUI", "ExpLvUI", "TimerUI", "RootNutsButton", "AdNutsButton", "TimerButton"}) {
    engine::GameObject* obj = _home.Find(name);
    if (!obj) continue;
    for (const char* child : {"SimpleAnime", "AnimeNode", "SimpleAnimeWake"}) {
      engine::GameObject* c = obj->FindChild(child);
      if (!c) continue;
      for (game::SimpleAnime* a : c->GetComponents<game::SimpleAnime>()) {
        // Both durations go to zero, since a tween left with a move or a fade to play would still
        // hold its event open. The live components are changed, so this has to run after Enter and
        // before the event starts.
        a->m_fMovePosAnimeTime = 0.0f;
        a->m_fMoveAlphaAnimeTime = 0.0f;
      }
    }
  }
}

}  // namespace

TEST(EventManager, AnEventExistsFromItsReservationUntilTheFrameAfterItEnded) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  game::EventManager* events = home.events();
  ASSERT_NE(events, nullptr);
  EXPECT_FALSE(events->CheckExistEvent(EventID::START_SLEEP));
  events->ReserveEvent(EventID::START_SLEEP);
  EXPECT_TRUE(events->CheckExistEvent(EventID::START_SLEEP));
  home.world().Frames(1);
  ASSERT_EQ(events->m_ltEvent.size(), 1u);
  // A raw pointer into an event that m_ltEvent owns. It is good until the frame that drops the
  // event, so nothing reads it after that frame.
  game::BaseEvent* event = events->m_ltEvent.front().get();
  EXPECT_EQ(event->m_eventID, EventID::START_SLEEP);
  EXPECT_EQ(event->m_state, EventState::DOING);
  EXPECT_TRUE(events->m_ltReserveEvent.empty());
  ASSERT_TRUE(home.world().FramesUntil([&] { return event->IsStateEnd(); }, 120));
  EXPECT_TRUE(events->CheckExistEvent(EventID::START_SLEEP)) << "still there until the manager's next frame";
  home.world().Frames(1);
  EXPECT_FALSE(events->CheckExistEvent(EventID::START_SLEEP));
  EXPECT_TRUE(events->m_ltEvent.empty());
  // The start event put the screen in its sleep layout.
  EXPECT_EQ(home.Find("SliderTimeLimit"), nullptr);
  EXPECT_EQ(home.Find("TimerStartButton"), nullptr);
  EXPECT_NE(home.Find("TimerWakeButton"), nullptr);
}

TEST(EventManager, EventsReservedInOneFrameStartInOrderAndRunTogether) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  game::EventManager* events = home.events();
  events->ReserveEvent(EventID::NONE);  // ignored
  // The end event is reserved before the start event, so the order expected below can come from
  // the reservations alone.
  events->ReserveEvent(EventID::END_SLEEP);
  events->ReserveEvent(EventID::START_SLEEP);
  home.world().Frames(1);
  ASSERT_EQ(events->m_ltEvent.size(), 2u);
  EXPECT_EQ(events->m_ltEvent[0]->m_eventID, EventID::END_SLEEP);
  EXPECT_EQ(events->m_ltEvent[1]->m_eventID, EventID::START_SLEEP);
  // The list holds BaseEvent pointers. The static cast relies on both sleep events being
  // SimpleAnimeEvent, whose counter shows that an event gets its first update in the frame that
  // creates it.
  for (const auto& e : events->m_ltEvent) {
    EXPECT_EQ(static_cast<game::SimpleAnimeEvent*>(e.get())->m_animationCount, 1u) << "updated in its first frame";
  }
  EXPECT_FALSE(events->CheckExistEvent(EventID::NONE));
}

TEST(EventManager, AShowNeverEndsInItsFirstFrameEvenWithInstantTweens) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  MakeTweensInstant(home);
  game::EventManager* events = home.events();
  events->ReserveEvent(EventID::START_SLEEP);
  home.world().Frames(1);
  ASSERT_EQ(events->m_ltEvent.size(), 1u);
  EXPECT_EQ(events->m_ltEvent.front()->m_state, EventState::DOING);
  home.world().Frames(1);
  EXPECT_EQ(events->m_ltEvent.front()->m_state, EventState::END);
}

// The nut buttons' tweens belong to the shows only once the nuts are unlocked.
TEST(EventManager, NutButtonsMoveOnlyOnceTheNutsAreUnlocked) {
  struct Case {
    game::TutorialState tutorial;
    size_t startTweens;
    size_t endTweens;
  };
  // Unlocking the nuts adds two tweens to each show: the start goes from 4 to 6 and the end from 5
  // to 7.
  const Case cases[] = {{game::TutorialState::EVOLVE_HELPWIN_END, 4, 5}, {game::TutorialState::NUTS_HELP_WIN_END, 6, 7}};
  for (const Case& c : cases) {
    HomeScene home;
    ASSERT_TRUE(home.Enter(30, 4, c.tutorial));
    game::EventManager* events = home.events();
    events->ReserveEvent(EventID::START_SLEEP);
    events->ReserveEvent(EventID::END_SLEEP);
    home.world().Frames(1);
    ASSERT_EQ(events->m_ltEvent.size(), 2u);
    // Index 0 is the start event because it was reserved first. The references stay good here
    // because no further frame runs.
    const auto& start = static_cast<game::SimpleAnimeEvent&>(*events->m_ltEvent[0]);
    const auto& end = static_cast<game::SimpleAnimeEvent&>(*events->m_ltEvent[1]);
    EXPECT_EQ(start.m_ltAnime.size(), c.startTweens) << static_cast<int>(c.tutorial);
    EXPECT_EQ(end.m_ltAnime.size(), c.endTweens) << static_cast<int>(c.tutorial);
    for (const auto& a : start.m_ltAnime) EXPECT_NE(a.Get(), nullptr) << "every named tween is in the home layout";
    for (const auto& a : end.m_ltAnime) EXPECT_NE(a.Get(), nullptr) << "every named tween is in the home layout";
  }
}

TEST(EventManager, AnIdOutsideTheTableCreatesNothing) {
  HomeScene home;
  ASSERT_TRUE(home.Enter(30, 4));
  engine::ScopedLogCapture log;
  // The id has no entry in the table, so AddEvent logs the message, returns null and leaves the
  // list empty.
  EXPECT_EQ(home.events()->AddEvent(static_cast<EventID>(99)), nullptr);
  EXPECT_TRUE(log.Contains(game::EventManager::UNDEFINED_EVENT_MSG)) << log.text();
  EXPECT_TRUE(home.events()->m_ltEvent.empty());
}
