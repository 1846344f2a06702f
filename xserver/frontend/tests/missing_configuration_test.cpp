// A configuration named at start that only the computer's settings hold is offered for taking over into the user's.
#include <gtest/gtest.h>

#include "base/text.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr char kOwn[] = "HKCU\\Software\\Vantorel\\X\\Configurations\\office";
constexpr char kComputers[] = "HKLM\\Software\\Vantorel\\X\\Configurations\\office";
constexpr char kFolderValue[] = "ProgramFolder";
constexpr char kComment[] = "set up for every user";
constexpr char kDialogTitle[] = "Vantorel X Configuration";
constexpr int kQuestionText = 24003;

std::string Value(StringSetting id) { return std::to_string(static_cast<int>(id)); }

std::string OwnProgramFolder() {
  const std::string program = ToWindowsPath(DistPath("ZT.exe"));
  return program.substr(0, program.rfind('\\'));
}

// The computer's configuration "office" puts the server where this test expects it.
void SetUpForEveryUser(const XServer& server, const std::string& madeIn) {
  server.WriteSettingsInto(kComputers);
  Desktop::WriteRegistry(kComputers, Value(StringSetting::ConfigurationComment), kComment);
  Desktop::WriteRegistry(kComputers, kFolderValue, madeIn);
}

void ExpectTakenOver() {
  EXPECT_EQ(Desktop::ReadRegistry(kOwn, Value(StringSetting::ConfigurationComment)), kComment);
  EXPECT_EQ(Desktop::ReadRegistry(kOwn, Value(StringSetting::LocalTcpAddress)), "127.0.0.1");
  EXPECT_TRUE(base::EqualsIgnoringCase(Desktop::ReadRegistry(kOwn, kFolderValue).value_or(""), OwnProgramFolder()));
}

TEST(MissingConfiguration, OneMadeForAnotherCopyIsTakenOverWhenTheUserAgrees) {
  XServer server{{.start = false}};
  SetUpForEveryUser(server, "C:\\Program Files\\Other X");
  server.Start("-s office");
  const Window question = Desktop::WaitForDialog(kDialogTitle);
  EXPECT_EQ(question.ProcessId(), server.Process().Id());
  const std::string text = question.Item(kQuestionText).Text();
  EXPECT_NE(text.find("but this computer has one ("), std::string::npos) << text;
  EXPECT_FALSE(Desktop::ReadRegistry(kOwn, Value(StringSetting::ConfigurationComment)));
  question.Item(kIdOk).Click();
  // The server listens where the configuration says.
  server.WaitUntilReady();
  ExpectTakenOver();
  EXPECT_EQ(server.Run("/usr/bin/xdpyinfo >/dev/null").status, 0);
}

TEST(MissingConfiguration, OneMadeForThisCopyIsTakenOverWithoutAQuestion) {
  XServer server{{.start = false}};
  SetUpForEveryUser(server, OwnProgramFolder() + "\\");
  server.Start("-s office");
  server.WaitUntilReady();
  EXPECT_TRUE(Desktop::FindAll({kDialogClass, kDialogTitle}).empty());
  ExpectTakenOver();
}

// Without the configuration the server would take the default user directory; a file in its way makes the server
// stop there and say so, before it listens anywhere.
TEST(MissingConfiguration, CancelLeavesTheUsersSettingsAsTheyWere) {
  constexpr char kBlockUserFolder[] = "/c type nul > \"%APPDATA%\\Vantorel\"";
  XServer server{{.start = false}};
  SetUpForEveryUser(server, "C:\\Program Files\\Other X");
  ASSERT_EQ(server.TheDesktop().Start("cmd.exe", kBlockUserFolder).WaitForExit(), 0);
  server.Start("-s office");
  Desktop::WaitForDialog(kDialogTitle).Item(kIdCancel).Click();
  std::optional<std::string> warning;
  WaitFor([&] { return (warning = Desktop::MessageBoxText()).has_value(); }, "the warning on the user directory");
  EXPECT_NE(warning->find("does not exist"), std::string::npos) << *warning;
  server.Process().Kill();
  server.TheDesktop().Start("cmd.exe", "/c del \"%APPDATA%\\Vantorel\"").WaitForExit();
  for (const std::string& value : {Value(StringSetting::ConfigurationComment), std::string(kFolderValue)})
    EXPECT_FALSE(Desktop::ReadRegistry(kOwn, value)) << value;
  EXPECT_EQ(Desktop::ReadRegistry(kComputers, Value(StringSetting::ConfigurationComment)), kComment);
}

}  // namespace
}  // namespace testing
