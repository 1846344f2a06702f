// The performance tuner, offered at a start that the settings ask for.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

TEST(PerformanceTuner, StoresTheFasterChoiceOfEachDrawing) {
  XServer server{{.numbers = {{Setting::TuneAtNextStart, 1}}, .start = false}};
  server.Start();
  const Window question = Desktop::WaitForDialog("Vantorel X Performance Tuner");
  question.Item(kIdOk).Click();
  server.WaitUntilReady();
  for (const Setting choice : {Setting::GdiLines, Setting::GdiCircles, Setting::GdiEllipses}) {
    WaitFor([&] { return XServer::Stored(static_cast<int>(choice)).has_value(); }, "the tuner's choice");
    const std::string value = *XServer::Stored(static_cast<int>(choice));
    EXPECT_TRUE(value == "0" || value == "1") << value;
  }
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::TuneAtNextStart)), "0");
  EXPECT_TRUE(server.Connect().Sync());
}

TEST(PerformanceTuner, IsNotRunWhenTheUserDeclines) {
  XServer server{{.numbers = {{Setting::TuneAtNextStart, 1}}, .start = false}};
  server.Start();
  Desktop::WaitForDialog("Vantorel X Performance Tuner").Item(kIdCancel).Click();
  server.WaitUntilReady();
  EXPECT_TRUE(server.Connect().Sync());
  EXPECT_FALSE(XServer::Stored(static_cast<int>(Setting::GdiLines)));
}

// The broadcast that the settings ask for at start waits for the tuner, and follows when its client has gone.
TEST(PerformanceTuner, TheStartupBroadcastFollowsTheTuner) {
  constexpr int kNoticeText = 31101;
  XServer server{{.numbers = {{Setting::TuneAtNextStart, 1}}, .start = false}};
  server.Start();
  const Window question = Desktop::WaitForDialog("Vantorel X Performance Tuner");
  // Only now: a start from the command line takes the broadcast away.
  XServer::Set(Setting::StartupXdmcpBroadcast, 1);
  question.Item(kIdOk).Click();
  WaitFor([] { return XServer::Stored(static_cast<int>(Setting::GdiLines)).has_value(); }, "the tuner's choice");
  const Window notice = Desktop::WaitForDialog("Vantorel X");
  EXPECT_EQ(notice.Item(kNoticeText).Text(), "Waiting for an XDMCP host to answer...");
}

}  // namespace
}  // namespace testing
