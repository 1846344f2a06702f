// The configuration named with -s at start: its language library, and one that only the computer's settings hold,
// which is offered for taking over into the user's.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr char kOther[] = "HKCU\\Software\\Vantorel\\X\\Configurations\\other";
constexpr char kOwn[] = "HKCU\\Software\\Vantorel\\X\\Configurations\\office";
constexpr char kComputers[] = "HKLM\\Software\\Vantorel\\X\\Configurations\\office";
constexpr char kFolderValue[] = "ProgramFolder";
constexpr char kComment[] = "set up for every user";
constexpr char kDialogTitle[] = "Vantorel X Configuration";
constexpr int kQuestionText = 24003;
constexpr int kBlockSize = 787;

std::string Value(StringSetting id) { return std::to_string(static_cast<int>(id)); }

// A language library beside the program for this test alone, since the program folder is shared.
class LanguageCopy {
 public:
  explicit LanguageCopy(const std::string& language) : path_(DistPath("ztres" + language + ".dll")) {
    std::filesystem::copy_file(DistPath("ztres.dll"), path_, std::filesystem::copy_options::overwrite_existing);
  }
  ~LanguageCopy() { std::filesystem::remove(path_); }

 private:
  std::string path_;
};

// The texts of the serial-link block, the language library's path second.
std::vector<std::string> SharedBlockTexts(const XServer& server) {
  const std::string output = server.UserDirectory().Path("block.bin");
  const std::string arguments = "zyv_kolvex_info " + std::to_string(kBlockSize) + " \"" + ToWindowsPath(output) + "\"";
  EXPECT_EQ(server.TheDesktop().Start("shared_block.exe", arguments).WaitForExit(), 0);
  const std::string block = ReadFileText(output).value_or("");
  std::vector<std::string> texts;
  for (size_t at = 0, end; texts.size() < 4 && (end = block.find('\0', at)) != std::string::npos; at = end + 1)
    texts.push_back(block.substr(at, end - at));
  return texts;
}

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

TEST(SettingsOption, AConfigurationOfAnotherLanguageLoadsItsLanguageLibrary) {
  XServer server{{.start = false}};
  const std::string language = "T" + std::to_string(server.Port());
  const LanguageCopy copy{language};
  server.WriteSettingsInto(kOther);
  Desktop::WriteRegistry(kOther, Value(StringSetting::ResourceLanguage), language);
  server.Start("-s other");
  server.WaitUntilReady();
  const std::vector<std::string> texts = SharedBlockTexts(server);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[1].ends_with("\\ztres" + language + ".dll")) << texts[1];
  EXPECT_EQ(texts[3], "other");
}

TEST(SettingsOption, AConfigurationMadeForAnotherCopyIsTakenOverWhenTheUserAgrees) {
  XServer server{{.start = false}};
  SetUpForEveryUser(server, "C:\\Program Files\\Other X");
  const std::string language = "T" + std::to_string(server.Port());
  const LanguageCopy copy{language};
  Desktop::WriteRegistry(kComputers, Value(StringSetting::ResourceLanguage), language);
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
  // Its texts and dialogs come in its language.
  const std::vector<std::string> texts = SharedBlockTexts(server);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[1].ends_with("\\ztres" + language + ".dll")) << texts[1];
}

TEST(SettingsOption, AConfigurationMadeForThisCopyIsTakenOverWithoutAQuestion) {
  XServer server{{.start = false}};
  SetUpForEveryUser(server, OwnProgramFolder() + "\\");
  server.Start("-s office");
  server.WaitUntilReady();
  EXPECT_TRUE(Desktop::FindAll({kDialogClass, kDialogTitle}).empty());
  ExpectTakenOver();
}

// A file where the default user directory would be, in the prefix's application data folder.
class BlockedUserFolder {
 public:
  explicit BlockedUserFolder(const Desktop& desktop) : desktop_(desktop) {
    EXPECT_EQ(desktop_.Start("cmd.exe", "/c type nul > \"%APPDATA%\\Vantorel\"").WaitForExit(), 0);
  }
  ~BlockedUserFolder() { desktop_.Start("cmd.exe", "/c del \"%APPDATA%\\Vantorel\"").WaitForExit(); }

 private:
  const Desktop& desktop_;
};

// Without the configuration the server would take the default user directory; a file in its way makes the server
// stop there and say so, before it listens anywhere.
TEST(SettingsOption, CancellingTheTakeOverLeavesTheUsersSettingsAsTheyWere) {
  XServer server{{.start = false}};
  SetUpForEveryUser(server, "C:\\Program Files\\Other X");
  const BlockedUserFolder blocked{server.TheDesktop()};
  server.Start("-s office");
  Desktop::WaitForDialog(kDialogTitle).Item(kIdCancel).Click();
  std::optional<std::string> warning;
  WaitFor([&] { return (warning = Desktop::MessageBoxText()).has_value(); }, "the warning on the user directory");
  EXPECT_NE(warning->find("does not exist"), std::string::npos) << *warning;
  server.Process().Kill();
  for (const std::string& value : {Value(StringSetting::ConfigurationComment), std::string(kFolderValue)})
    EXPECT_FALSE(Desktop::ReadRegistry(kOwn, value)) << value;
  EXPECT_EQ(Desktop::ReadRegistry(kComputers, Value(StringSetting::ConfigurationComment)), kComment);
}

}  // namespace
}  // namespace testing
