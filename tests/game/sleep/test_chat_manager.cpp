// The sleep chat line and the scrolling line queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/data/gds_text_data.h"
#include "game/game_module.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/chat_manager.h"
#include "game/sleep/line_chat_manager.h"
#include "scenes/shipped_world.h"
#include "support/test_world.h"

using game::ChatManager;
using game::LineChatManager;
using testing_support::TestEngine;

namespace {

// The line object starts inactive and its label reads "keep", a text no message table here
// contains, so a label that was never written can be told from one that was.
const char* kChatScene = R"({"objects": [
  {"name": "MsgTextUI", "components": [{"type": "ChatManager", "SHOW_TIME": 10, "RefChatObj": "MsgTextUI/ChatText"}], "children": [
    {"name": "ChatText", "active": false, "children": [{"name": "Label", "components": [{"type": "Text", "text": "keep"}]}]}
  ]}
]})";

// Writes one "sleep_msg_N" entry for each given number, so a number left out makes a gap in the
// table. The success message is there in every table and must never turn up among the loaded chat
// lines.
std::string TextTable(const std::vector<int>& _numbers) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<table name=\"text_data\">\n";
  xml += "  <info id=\"1\" str_id=\"main_success_msg\" text=\"Good morning!\"/>\n";
  for (const int n : _numbers) {
    xml += "  <info id=\"" + std::to_string(100 + n) + "\" str_id=\"sleep_msg_" + std::to_string(n) + "\" text=\"message " +
           std::to_string(n) + "\"/>\n";
  }
  return xml + "</table>\n";
}

class ChatTest : public ::testing::Test {
 protected:
  // The label sits under the inactive ChatText, so the search has to include inactive objects.
  // Both pointers belong to the world of te and are valid only as long as it is.
  void SetUp() override {
    ASSERT_TRUE(te.initialized()) << te.initError();
    engine::GameObject* ui = te.world().Find("MsgTextUI");
    chat = ui->GetComponent<ChatManager>();
    label = ui->FindDescendant("Label", true)->GetComponent<engine::Text>();
  }

  // The text table of the data folder with these "sleep_msg_" numbers, built as the boot does.
  void BuildTextTable(const std::vector<int>& _numbers) {
    // The file has to be written before the instance is created from the folder. A test may call
    // this again with other numbers, and the new table then takes the place of the old one.
    te.data().Write("game_data/text_data.xml", TextTable(_numbers));
    engine::ScopedLogCapture quiet;  // the species tables are not part of this data folder
    game::GameDataUtility::CreateGDSInstance(te.data().path());
    ASSERT_NE(game::GameDataUtility::GetTextData(), nullptr);
    ASSERT_TRUE(game::GameDataUtility::GetTextData()->IsBuild());
  }
  std::vector<std::string> Loaded() const {
    std::vector<std::string> texts;
    for (const auto& info : chat->m_ltChat) texts.push_back(info.sChatText);
    return texts;
  }
  engine::GameObject& ChatText() { return *chat->RefChatObj.Get(); }

  // The game's components are registered through the callback, because the scene names ChatManager
  // by its type.
  TestEngine te{testing_support::Files{{"scenes/World.json", kChatScene}},
                [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }};
  ChatManager* chat = nullptr;
  engine::Text* label = nullptr;
};

}  // namespace

// The numbers are tried in order from 1. The missing 6 ends the search, so 7 is not loaded
// although the table has it. The extra frames would show 10 or more entries if a full list were
// loaded again.
TEST_F(ChatTest, LoadsTheMessagesUpToTheFirstMissingNumber) {
  BuildTextTable({1, 2, 3, 4, 5, 7});
  te.Frames(1);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"message 1", "message 2", "message 3", "message 4", "message 5"}));
  te.Frames(3);
  EXPECT_EQ(chat->m_ltChat.size(), 5u) << "loaded once";
}

// An empty list is what keeps the loading going, so a table that arrives late, or is replaced by a
// better one, is still picked up. The table {2, 3} counts as nothing to load, because the search
// ends at the missing 1.
TEST_F(ChatTest, KeepsTryingEveryFrameUntilThereIsSomethingToLoad) {
  te.Frames(3);
  EXPECT_TRUE(chat->m_ltChat.empty()) << "no text table yet";
  BuildTextTable({2, 3});
  te.Frames(3);
  EXPECT_TRUE(chat->m_ltChat.empty()) << "without a first message, the rest is never reached";
  BuildTextTable({1, 2, 3});
  te.Frames(1);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"message 1", "message 2", "message 3"}));
}

// 30 frames of 0.5 s are 15 s, past the SHOW_TIME of 10, so a change of message does come due here
// and must cope with an empty list.
TEST_F(ChatTest, WithNothingLoadedTheLineKeepsItsText) {
  chat->BeginChat();
  EXPECT_TRUE(ChatText().activeSelf());
  te.Frames(30, 0.5f);
  EXPECT_EQ(label->text(), "keep");
}

// The time on show must exceed 10 s, not just reach it. In steps of 0.5 s that happens at 10.5,
// and after the restart from zero again at 21.0. The next change would come at 31.5, after the 25
// s are over, which leaves the first message and two changes.
TEST_F(ChatTest, ATwentyFiveSecondSleepShowsThreeMessages) {
  BuildTextTable({1, 2, 3, 4, 5});
  te.Frames(1);
  const std::vector<std::string> loaded = Loaded();
  chat->BeginChat();
  EXPECT_TRUE(ChatText().activeSelf());
  EXPECT_TRUE(chat->m_isBegin);
  // BeginChat() picks a message at once, so the first one is read before any frame has run.
  std::vector<std::string> shown{label->text()};
  std::vector<double> changedAt;
  double time = 0.0;
  float before = chat->m_fShowTime;
  for (int i = 0; i < 50; ++i) {  // 25 s
    te.Frames(1, 0.5f);
    time += 0.5;
    // A new pick restarts the show time, whether or not it repeats the message on show.
    if (chat->m_fShowTime < before) {
      changedAt.push_back(time);
      shown.push_back(label->text());
    }
    before = chat->m_fShowTime;
  }
  EXPECT_EQ(changedAt, (std::vector<double>{10.5, 21.0})) << "a change once more than SHOW_TIME has passed";
  ASSERT_EQ(shown.size(), 3u);
  // The picks are random and may repeat, so only their membership in the loaded list can be
  // checked.
  for (const std::string& s : shown) EXPECT_NE(std::find(loaded.begin(), loaded.end(), s), loaded.end()) << s;

  chat->EndChat();
  EXPECT_FALSE(ChatText().activeSelf());
  EXPECT_FALSE(chat->m_isBegin);
  te.Frames(40, 0.5f);
  // The 20 s that have just passed would have left a value here if the timer ran without a begun
  // chat. The next sleep thus starts with a full show time.
  EXPECT_EQ(chat->m_fShowTime, 0.0f) << "no time counts between sleeps";
}

// ChangeChat() is called directly, so 200 picks need no frames. With five messages, that many
// picks make it practically impossible for one to be missed by chance.
TEST_F(ChatTest, PicksComeFromTheSeededSourceAndReachEveryMessage) {
  BuildTextTable({1, 2, 3, 4, 5});
  te.Frames(1);
  auto picks = [&](uint64_t _seed) {
    // Seeding restarts the engine's random sequence, which is why the second run with 42 must
    // repeat the first pick for pick.
    te.engine().random().Seed(_seed);
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) {
      chat->ChangeChat();
      out.push_back(label->text());
    }
    return out;
  };
  const std::vector<std::string> first = picks(42);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 5u) << "every message can come";
  EXPECT_EQ(picks(42), first) << "the same seed, the same messages";
  EXPECT_NE(picks(43), first);
}

// The failed assertion is logged and does not stop the call: the chat still counts as begun.
TEST_F(ChatTest, AMissingLineObjectIsReported) {
  chat->RefChatObj.Reset();
  engine::ScopedLogCapture log;
  chat->BeginChat();
  EXPECT_TRUE(log.Contains("assertion failed: [ChatManager] RefChatObj")) << log.text();
  EXPECT_TRUE(chat->m_isBegin);
}

// The component is added after the boot, when the text table exists, so a single frame is enough
// to load the messages.
TEST(ChatShipped, TheShippedTextTableHasTheSleepMessages) {
  testing_support::ShippedWorld w;
  ASSERT_TRUE(w.ok());
  ASSERT_TRUE(w.Boot());
  auto* chat = w.world().CreateObject("MsgTextUI")->AddComponent<ChatManager>();
  w.Frames(1);
  ASSERT_FALSE(chat->m_ltChat.empty());
  EXPECT_EQ(chat->m_ltChat.front().sChatText, game::GameDataUtility::SearchText("sleep_msg_1"));
}

// ---- the line queue

namespace {

// The line tests run on the template that ships, not on a copy. If the file cannot be opened the
// result is an empty string, and the failure shows only when a line is made from it.
std::string ShippedLineTemplate() {
  std::ifstream in(std::string(NAPPET_BUILD_DATA_DIR) + "/templates/LineChatObj.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The numbers suit steps of 0.5 s: a line stays for 3 s, then moves 80 in 2 s, which is 20 per
// step.
const char* kLineScene = R"({"objects": [
  {"name": "LineChat", "components": [{"type": "LineChatManager", "m_ChatObjTemplate": "templates/LineChatObj.json",
                                        "SHOW_TIME": 3, "MOVE_LENGTH": 80, "MOVE_TIME": 2}]}
]})";

class LineChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(te.initialized()) << te.initError();
    root = te.world().Find("LineChat");
    lines = root->GetComponent<LineChatManager>();
  }
  // at() throws when there is no such entry, so a line missing from the queue fails the test
  // instead of reading past the end.
  engine::GameObject* Line(size_t _i) const { return lines->m_ltChatObj.at(_i).Get(); }
  static std::string TextOf(const engine::GameObject* _line) { return _line->GetComponentInChildren<engine::Text>(true)->text(); }

  TestEngine te{testing_support::Files{{"scenes/World.json", kLineScene}, {"templates/LineChatObj.json", ShippedLineTemplate()}},
                [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); }};
  engine::GameObject* root = nullptr;
  LineChatManager* lines = nullptr;
};

}  // namespace

// Six steps make exactly 3.0 s, which is not yet past SHOW_TIME. The seventh makes 3.5 s and sets
// m_isNextChat, even though no other line is waiting.
TEST_F(LineChatTest, TheFirstLineShowsAtOnceAndStaysForItsTime) {
  lines->AddChat("hello");
  ASSERT_EQ(lines->m_ltChatObj.size(), 1u);
  engine::GameObject* first = Line(0);
  EXPECT_EQ(first->parent(), root);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(TextOf(first), "hello");
  te.Frames(6, 0.5f);  // SHOW_TIME 3 is not yet passed
  EXPECT_FALSE(lines->m_isNextChat);
  EXPECT_EQ(first->transform().position.y, 0.0f);
  te.Frames(1, 0.5f);
  EXPECT_TRUE(lines->m_isNextChat) << "past its time, it starts to go";
}

// A waiting line cuts the show time short: the first one has been up for only 0.5 s when it is
// told to go. The second stays hidden until the move is over, so the two are not seen together.
TEST_F(LineChatTest, ASecondLineSendsTheFirstUpAndThenShows) {
  lines->AddChat("one");
  te.Frames(1, 0.5f);
  lines->AddChat("two");
  engine::GameObject* first = Line(0);
  // A weak reference, because the object is destroyed during the test and the plain pointer must
  // not be used after that.
  engine::Weak<engine::GameObject> firstRef = first;
  engine::GameObject* second = Line(1);
  EXPECT_FALSE(second->activeSelf()) << "waits hidden";
  EXPECT_EQ(TextOf(second), "two");
  EXPECT_TRUE(lines->m_isNextChat);

  const float expectedY[] = {-20.0f, -40.0f, -60.0f};  // up by MOVE_LENGTH over MOVE_TIME
  for (const float y : expectedY) {
    te.Frames(1, 0.5f);
    EXPECT_EQ(first->transform().position.y, y);
    EXPECT_EQ(first->transform().position.x, 0.0f);
    EXPECT_FALSE(second->activeSelf());
  }
  // The fourth step completes the 2 s of the move. In this one frame the old line goes, the next
  // one appears and the flag is cleared.
  te.Frames(1, 0.5f);
  EXPECT_FALSE(firstRef) << "gone once the move is over";
  ASSERT_EQ(lines->m_ltChatObj.size(), 1u);
  EXPECT_EQ(Line(0), second);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->transform().position.y, 0.0f);
  EXPECT_FALSE(lines->m_isNextChat);

  // Seven steps take the line past its 3 s and four more are its move. The last line leaves like
  // the others, with no successor to push it out.
  te.Frames(7 + 4, 0.5f);  // its still time, then its move
  EXPECT_TRUE(lines->m_ltChatObj.empty());
  EXPECT_EQ(root->childCount(), 0u);
}

TEST_F(LineChatTest, ClearAllTakesEveryLine) {
  lines->AddChat("one");
  lines->AddChat("two");
  lines->AddChat("three");
  te.Frames(2, 0.5f);
  lines->ClearAll();
  te.Frames(1);
  EXPECT_TRUE(lines->m_ltChatObj.empty());
  EXPECT_FALSE(lines->m_isNextChat);
  EXPECT_EQ(lines->m_fShowTime, 0.0f);
  EXPECT_EQ(lines->m_fMoveDeltaTime, 0.0f);
  EXPECT_EQ(root->childCount(), 0u);
}

// A failed creation must not leave an empty entry in the queue, because the head of the queue is
// what gets shown and moved.
TEST_F(LineChatTest, ATemplateThatCannotBeMadeAddsNothing) {
  lines->m_ChatObjTemplate = "templates/Missing.json";
  engine::ScopedLogCapture log;
  lines->AddChat("lost");
  EXPECT_TRUE(lines->m_ltChatObj.empty());
  EXPECT_TRUE(log.Contains("templates/Missing.json")) << log.text();
}
