#include "xserver/frontend/text/absolute_path.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace xserver;

// Drive D is the current one, with its current folder D:\work; drive C is at its root; drive Q cannot be read.
const CurrentFolders kFolders{
    .drive = [] { return 'D'; },
    .folderOf = [](char drive) -> std::optional<std::string> {
      if (drive == 'D' || drive == 'd') return "D:\\work";
      if (drive == 'C') return "C:\\";
      return std::nullopt;
    },
};

struct Case {
  const char* path;
  std::string expected;
};

TEST(MakeAbsolutePath, KeepsAbsoluteFormsAndCompletesTheOthers) {
  const Case cases[] = {
      {"a", "a"},
      {"C:", "C:"},  // two characters or less stay
      {R"(\\host\share\x.ztc)", R"(\\host\share\x.ztc)"},
      {R"(E:\defs\x.ztc)", R"(E:\defs\x.ztc)"},
      {"d:x.ztc", R"(D:\work\x.ztc)"},  // the current folder of that drive
      {"C:x.ztc", R"(C:\x.ztc)"},
      {"Q:x.ztc", R"(Q:\x.ztc)"},              // a drive that cannot be read: its root
      {R"(\defs\x.ztc)", R"(D:\defs\x.ztc)"},  // the current drive
      {R"(\_x.ztc)", R"(U:\user\\_x.ztc)"},    // no letter or digit after the backslash
      {R"(defs\x.ztc)", R"(U:\user\defs\x.ztc)"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(MakeAbsolutePath(test.path, "U:\\user\\", kFolders), test.expected) << test.path;
}

TEST(MakeAbsolutePath, CutsTheResultTo260Characters) {
  const std::string name(300, 'n');
  EXPECT_EQ(MakeAbsolutePath(name, "U:\\user\\", kFolders), ("U:\\user\\" + name).substr(0, kLongestAbsolutePath));
  EXPECT_EQ(MakeAbsolutePath("C:\\" + name, "U:\\", kFolders).size(), kLongestAbsolutePath);
}

TEST(ResolveUserPath, LeavesAPathForTheUsersFolderMarkerAlone) {
  EXPECT_EQ(ResolveUserPath(R"(%USERS_PATH%\x.ztc)", "U:\\user\\", kFolders), R"(%USERS_PATH%\x.ztc)");
  EXPECT_EQ(ResolveUserPath("x.ztc", "U:\\user\\", kFolders), R"(U:\user\x.ztc)");
}

}  // namespace
}  // namespace testing
