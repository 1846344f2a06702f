#include "xserver/frontend/platform/folders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace xserver {
namespace {

TEST(DirectoryExists, TakesABareDriveAsItsRootAndATrailingBackslashAsTheFolder) {
  const testing::TempFolder folder;
  folder.MakeFolder("sub");
  folder.Write("file", "x");
  const std::string sub = folder.WindowsPath("sub");
  char drive[] = "?:";
  drive[0] = sub[0];
  EXPECT_TRUE(DirectoryExists(drive));
  EXPECT_TRUE(DirectoryExists(sub));
  EXPECT_FALSE(DirectoryExists(folder.WindowsPath("file")));
  EXPECT_FALSE(DirectoryExists(folder.WindowsPath("missing")));
  EXPECT_FALSE(DirectoryExists(""));
  // A relative path loses its trailing backslash.
  char current[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryA(sizeof current, current));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.WindowsPath().c_str()));
  EXPECT_TRUE(DirectoryExists("sub\\"));
  EXPECT_FALSE(DirectoryExists("file\\"));
  SetCurrentDirectoryA(current);
}

}  // namespace
}  // namespace xserver
