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

// The question has no owner, and stands in the middle of the screen.
TEST(PerformanceTuner, IsNotRunWhenTheUserDeclines) {
  constexpr int kScreenWidth = 1024;
  XServer server{{.numbers = {{Setting::TuneAtNextStart, 1}}, .start = false}};
  server.Start();
  const Window question = Desktop::WaitForDialog("Vantorel X Performance Tuner");
  const Rect frame = question.Frame();
  EXPECT_NEAR(frame.x + frame.width / 2, kScreenWidth / 2, 1);
  question.Item(kIdCancel).Click();
  server.WaitUntilReady();
  EXPECT_TRUE(server.Connect().Sync());
  EXPECT_FALSE(XServer::Stored(static_cast<int>(Setting::GdiLines)));
}

// The tuning that the settings asked for comes first: the definition named on the command line is not opened, which
// for a missing file would be reported in a box.
TEST(PerformanceTuner, IsOfferedInsteadOfTheDefinitionOfTheCommandLine) {
  XServer server{{.numbers = {{Setting::TuneAtNextStart, 1}}, .start = false}};
  server.Start("-c missing.ztc");
  Desktop::WaitForDialog("Vantorel X Performance Tuner").Item(kIdCancel).Click();
  server.WaitUntilReady();
  EXPECT_TRUE(server.Connect().Sync());
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::TuneAtNextStart)), "0");
}

}  // namespace
}  // namespace testing
