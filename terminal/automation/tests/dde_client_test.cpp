#include <optional>
#include <string>
#include <vector>

#include "terminal/automation/tests/dde_peers.h"
#include "terminal/testing/terminal_test.h"

namespace terminal::automation {
namespace {

// The terminal's client in a script, talking to a peer of this test.
class DdeClientTest : public TerminalTest {
 protected:
  // Runs the commands through the terminal's own server and gives the status in which they ended. The peer of this
  // thread answers only while the thread pumps, so the status is asked for once the peer has seen the end.
  std::string Run(const RawDdePeer& peer, const std::string& commands) const {
    DdemlClient ycl;
    EXPECT_TRUE(ycl.Connect("KESTA", "YCL"));
    DdemlClient status;
    EXPECT_TRUE(status.Connect("KESTA", "System"));
    EXPECT_TRUE(ycl.Execute(commands));
    PumpUntil([&] { return peer.Terminated(); }, "the end of the conversation");
    std::optional<std::string> ended;
    PumpUntil(
        [&] {
          ended = status.Request("ExecuteStatusValue");
          return ended && *ended != "217";
        },
        "the end of the commands");
    return *ended;
  }
};

TEST_F(DdeClientTest, EndingAllConversationsSucceedsWhenAPartnerStaysSilent) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  EXPECT_EQ(Run(peer, std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" +
                          RawDdePeer::kTopic + "\" V0][DDE-TERMINATE-ALL]"),
            "0");
}

// A script's texts are in the host's character set; its partners get them in the local one.
TEST_F(DdeClientTest, AScriptPokesInTheLocalCharacterSet) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  constexpr char kCurrencySign[] = "\xA4";  // 0xA4 here, 0xA8 in the host's supplemental set
  Run(peer, std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" + RawDdePeer::kTopic +
                "\" V0][DDE-POKE V0 \"item\" \"" + kCurrencySign + "\"][DDE-TERMINATE-ALL]");
  EXPECT_EQ(peer.Poked(), kCurrencySign);
}

// A statement that shows its messages tells the user how a DDE operation failed.
TEST_F(DdeClientTest, AFailureOfTheClientIsShown) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  ASSERT_TRUE(ycl.Execute("[SET DDE-TIMEOUT 1][DDE-INITIATE \"NOSUCHPEER\" \"Raw\" V0]"));
  const Window box = Desktop::WaitForDialog("Kesta");
  constexpr int kMessageText = 0xFFFF;
  EXPECT_EQ(box.Item(kMessageText).Text(),
            "The DDE operation Initiate failed.\nNo DDE server answers to this name and topic.");
  box.Child({.text = "OK"}).Click();
  box.WaitUntilGone();
  EXPECT_EQ(ycl.Request("V0"), "-1");
  EXPECT_EQ(ycl.Request("Error-Code"), "203");
}

// A request that the partner acknowledges without sending data has brought nothing: it fails, and its variable is
// emptied.
TEST_F(DdeClientTest, ARequestAnsweredWithoutDataFails) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  ASSERT_TRUE(ycl.Execute(std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" +
                          RawDdePeer::kTopic + "\" V0][LET V1=\"before\"][DDE-REQUEST V0 \"item\" V1]"));
  // The failure is shown; the peer answers only while this thread pumps.
  PumpUntil([] { return Desktop::MessageBoxText().has_value(); }, "the failure to be shown");
  Desktop::AnswerMessageBox();
  EXPECT_EQ(ycl.Request("Error-Code"), "206");
  EXPECT_EQ(ycl.Request("V1"), "");
}

// A server that is too busy to take a link has no link with the client: advising again is refused as busy once
// more, not as a link that exists. Ending the link that was never made names the text format of this client's links.
TEST_F(DdeClientTest, ALinkThatAServerRefusesIsNotKept) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  const auto failure = [&](const std::string& commands) {
    EXPECT_TRUE(ycl.Execute(commands));
    PumpUntil([] { return Desktop::MessageBoxText().has_value(); }, "the failure to be shown");
    Desktop::AnswerMessageBox();
    return ycl.Request("Error-Code").value_or("");
  };
  EXPECT_EQ(failure(std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" +
                    RawDdePeer::kTopic + "\" V0][DDE-ADVISE V0 \"item\" V1]"),
            "207");
  EXPECT_EQ(failure("[DDE-ADVISE V0 \"item\" V1]"), "207");
  EXPECT_EQ(peer.Advises(), 2);
  EXPECT_EQ(failure("[DDE-UNADVISE V0 \"item\"]"), "209");
  EXPECT_EQ(peer.UnadviseFormat(), CF_TEXT);
}

// The client keeps the first 19 characters of the name that a server answers with, and the first 39 of its topic.
TEST_F(DdeClientTest, TheNamesThatAServerGivesAreCut) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const std::string service(25, 'S');
  const RawDdePeer peer{service, std::string(45, 't'), RawDdePeer::Terminate::Answered};
  EXPECT_EQ(Run(peer, "[DDE-SERVER-TOPIC \"" + service + "\" \"\" V0]"), "0");
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  EXPECT_EQ(ycl.Request("V0"), std::string(19, 'S') + ", " + std::string(39, 't') + "\t");
}

// A server that answers when every conversation is taken is told why there is no room for it.
TEST_F(DdeClientTest, AnInitiateBeyondTheFortiethConversationIsRefused) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  // Four at a time, as an execute string holds no more. The peer answers only while this thread pumps, so the
  // commands end with a poke that it sees, and only then is the terminal asked whether they have ended.
  const std::string initiate = std::string("[DDE-INITIATE \"") + RawDdePeer::kService + "\" \"Raw\" V1]";
  for (int last = 3; last < 40; last += 4) {
    const std::string round = std::to_string(last);
    ASSERT_TRUE(ycl.Execute(initiate + initiate + initiate + initiate + "[DDE-POKE V1 \"i\" \"" + round + "\"]"));
    PumpUntil([&] { return peer.Poked() == round; }, "the next conversations");
    PumpUntil([&] { return status.Request("ExecuteStatusValue") == "0"; }, "the end of the commands");
  }
  EXPECT_EQ(peer.Initiates(), 40);
  ASSERT_TRUE(ycl.Execute(std::string("[DDE-INITIATE \"") + RawDdePeer::kService + "\" \"Raw\" V2]"));
  std::vector<Window> boxes;
  PumpUntil([&] { return !(boxes = Desktop::FindAll({testing::kDialogClass, "Kesta"})).empty(); }, "the message");
  constexpr int kMessageText = 0xFFFF;
  EXPECT_EQ(boxes[0].Item(kMessageText).Text(),
            "The DDE operation Initiate failed.\nAll DDE conversations are in use.");
  boxes[0].Child({.text = "OK"}).Click();
  PumpUntil([&] { return ycl.Request("V2") == "-1"; }, "the end of the initiate");
}

}  // namespace
}  // namespace terminal::automation
