#include <gtest/gtest.h>

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/registry.h"
#include "testing/temp_folder.h"

namespace win {
namespace {

TEST(FileReplacement, TheEarlierFileStaysUntilCommit) {
  const testing::TempFolder folder;
  folder.Write("a.txt", "old");
  {
    FileReplacement abandoned{folder.WindowsPath("a.txt")};
    EXPECT_TRUE(abandoned.Write(base::AsBytes("half")));
  }
  EXPECT_EQ(folder.Read("a.txt"), "old");
  EXPECT_EQ(FindFiles(folder.WindowsPath("*")).size(), 1u);

  EXPECT_TRUE(ReplaceFileContents(folder.WindowsPath("a.txt"), base::AsBytes("new")));
  EXPECT_EQ(folder.Read("a.txt"), "new");
  EXPECT_FALSE(ReplaceFileContents(folder.WindowsPath("missing\\a.txt"), {}));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(RegistryKey, ValuesKeepTheirTypesAndTreesGoWhole) {
  const std::string path = "Software\\Vantorel\\Test";
  const std::string longText(1000, 'x');
  const auto key = RegistryKey::Create(HKEY_CURRENT_USER, path + "\\Inner");
  ASSERT_TRUE(key.WriteText("text", longText) && key.WriteNumber("number", 7));
  EXPECT_EQ(key.ReadText("text"), longText);
  EXPECT_EQ(key.ReadNumber("number"), 7u);
  EXPECT_FALSE(key.ReadNumber("text"));

  EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, path));
  const auto gone = RegistryKey::Open(HKEY_CURRENT_USER, path);
  EXPECT_FALSE(gone);
  EXPECT_FALSE(gone.ReadText("text"));
}

}  // namespace
}  // namespace win
