#include "ftp/client/paths/path_parts.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace ftp {
namespace {

TEST(PathPartsTest, RootsDirectoriesAndNames) {
  struct Case {
    const char* path;
    size_t root;
    const char* name;
    std::optional<std::string> directory;
  };
  const Case cases[] = {
      {"C:\\dir\\file.txt", 2, "file.txt", "C:\\dir\\"},
      {"C:file", 2, "file", "C:"},
      {"file.txt", 0, "file.txt", std::nullopt},
      {"\\\\srv\\share", 11, "", "\\\\srv\\share"},
      {"\\\\srv\\share\\a\\b.txt", 11, "b.txt", "\\\\srv\\share\\a\\"},
      {"\\\\srv", 0, "srv", "\\\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPathRoot(c.path, nullptr, nullptr), c.root) << c.path;
    EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(GetDirectoryPart(c.path), c.directory) << c.path;
  }
}

TEST(PathPartsTest, TheLastComponentOfAFolderName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b", "b"},
      {"C:\\", "C:\\"},
      {"C:\\a\\", "a\\"},
      {"\\\\srv\\share", "share"},
      {"::{20D04FE0}", "{20D04FE0}"},
      {"Desktop", "Desktop"},
  };
  for (const auto& [name, last] : cases) EXPECT_EQ(LastPathComponent(name), last) << name;
}

TEST(PathPartsTest, FullDirectoriesEndWithABackslashAndLeaveTheCurrentOne) {
  char before[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, before);
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_EQ(GetFullDirectory(system), std::string{system} + "\\");
  EXPECT_FALSE(GetFullDirectory("Z:\\no\\such\\folder"));
  char after[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(before, after);
  EXPECT_EQ(GetCurrentDirectoryWithSlash()->back(), '\\');
}

}  // namespace
}  // namespace ftp
