// The selection chooser, opened from the server's command window.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kChooseSelection = 0xA0;
constexpr int kSelectionList = 20002;

TEST(SelectionChooser, ListsTheSelectionsAndClosesOnOk) {
  XServer server;
  server.CommandWindow().Post(kWmSysCommand, kChooseSelection);
  const Window chooser = Desktop::WaitForDialog("Choose Selection");
  EXPECT_FALSE(chooser.Item(kSelectionList).Items().empty());
  chooser.Item(kIdOk).Click();
  WaitFor([&] { return !chooser.Exists(); }, "the chooser to close");
}

}  // namespace
}  // namespace testing
