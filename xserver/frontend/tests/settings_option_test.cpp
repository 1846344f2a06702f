// The configuration named with -s brings its own language library.
#include <gtest/gtest.h>

#include <filesystem>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr char kOther[] = "HKCU\\Software\\Vantorel\\X\\Configurations\\other";
constexpr int kBlockSize = 787;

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

TEST(SettingsOption, AConfigurationOfAnotherLanguageLoadsItsLanguageLibrary) {
  XServer server{{.start = false}};
  const std::string language = "T" + std::to_string(server.Port());
  const LanguageCopy copy{language};
  server.WriteSettingsInto(kOther);
  Desktop::WriteRegistry(kOther, std::to_string(static_cast<int>(StringSetting::ResourceLanguage)), language);
  server.Start("-s other");
  server.WaitUntilReady();
  const std::vector<std::string> texts = SharedBlockTexts(server);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[1].ends_with("\\ztres" + language + ".dll")) << texts[1];
  EXPECT_EQ(texts[3], "other");
}

}  // namespace
}  // namespace testing
