#include "xserver/frontend/text/display_path.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using xserver::ShortenDisplayPath;

TEST(ShortenDisplayPath, KeepsTheDriveAndTheFileNameAroundTheEllipsis) {
  EXPECT_EQ(ShortenDisplayPath(R"(C:\a\b\c\file.txt)", 16), R"(C:\...\file.txt)");
  EXPECT_EQ(ShortenDisplayPath(R"(C:\a\b\c\file.txt)", 18), R"(C:\a\b\c\file.txt)");  // it fits
  EXPECT_EQ(ShortenDisplayPath(R"(C:\a\b\c\file.txt)", 15), R"(...\file.txt)");       // the drive does not fit too
  EXPECT_EQ(ShortenDisplayPath(R"(C:\folder\averyverylongname.txt)", 10), "...me.txt");
}

TEST(ShortenDisplayPath, StaysWithinTheLimit) {
  const std::string path = R"(C:\Program Files\Vantorel\X\traces\session-0001.trc)";
  // A limit of the path's own length leaves room for one character less: the path is shortened, not cut.
  for (size_t limit = 5; limit <= path.size(); ++limit) {
    const std::string shown = ShortenDisplayPath(path, limit);
    EXPECT_LE(shown.size(), limit - 1) << limit;
    EXPECT_NE(shown.find("..."), std::string::npos) << limit;
  }
  EXPECT_EQ(ShortenDisplayPath("abcdef", 4), "abc");
}

}  // namespace
}  // namespace testing
