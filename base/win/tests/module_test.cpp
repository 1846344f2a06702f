#include "base/win/module.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/win/files.h"
#include "testing/temp_folder.h"

namespace win {
namespace {

constexpr char kLibrary[] = "base_win_test_library.dll";

TEST(LoadSuiteLibrary, TakesTheLibraryBesideTheProgram) {
  const Library library = LoadSuiteLibrary(kLibrary);
  ASSERT_TRUE(library.Get()) << SystemErrorText();
  EXPECT_EQ(base::FolderOf(ModulePath(library)), base::FolderOf(ModulePath()));
  const auto answer = FindExport<int WINAPI()>(library, "LibraryAnswer");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer(), 42);
  EXPECT_FALSE(FindExport<int WINAPI()>(library, "NoSuchFunction"));
}

TEST(LoadSuiteLibrary, NeverTakesOneFromTheCurrentFolderOrAnother) {
  const testing::TempFolder folder;
  ASSERT_TRUE(CopyFileA(ModulePath(LoadSuiteLibrary(kLibrary)).c_str(), folder.WindowsPath("planted.dll").c_str(), 0));
  const std::string earlier = CurrentFolder();
  ASSERT_TRUE(SetCurrentDirectoryA(folder.WindowsPath().c_str()));
  const Library planted = LoadSuiteLibrary("planted.dll");
  const DWORD error = GetLastError();
  // The ordinary search does find it, so the refusal above is the function's own.
  const Library searched{LoadLibraryA("planted.dll")};
  SetCurrentDirectoryA(earlier.c_str());
  EXPECT_FALSE(planted.Get());
  EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(searched.Get());

  // Each of these names would reach the library above, or leave the folder.
  const std::string outside[] = {"..\\bin\\" + std::string{kLibrary}, "./" + std::string{kLibrary},
                                 folder.WindowsPath("planted.dll"), "Z:planted.dll", ""};
  for (const std::string& name : outside) {
    EXPECT_FALSE(LoadSuiteLibrary(name).Get()) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
    EXPECT_FALSE(LoadLanguageLibrary(name).Get()) << name;
  }
}

TEST(LoadSystemLibrary, TakesTheSystemsOwnCopy) {
  const Library library = LoadSystemLibrary("version.dll");
  ASSERT_TRUE(library.Get());
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, system, -1,
                           std::string{base::FolderOf(ModulePath(library))}.c_str(), -1),
            CSTR_EQUAL);
}

}  // namespace
}  // namespace win
