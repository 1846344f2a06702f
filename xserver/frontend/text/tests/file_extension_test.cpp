#include "xserver/frontend/text/file_extension.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using xserver::FindFileExtension;

TEST(FindFileExtension, IsTheLastDotOfTheFileNamePart) {
  const struct {
    std::string_view path;
    std::optional<size_t> dot;
  } kCases[] = {
      {"notes.txt", 5},
      {"archive.tar.gz", 11},
      {"ends with a dot.", 15},
      {R"(C:\my.folder\notes)", std::nullopt},  // the folder's dot is not the name's
      {"my.folder/notes", std::nullopt},
      {"C:notes", std::nullopt},
      {"a.b:notes", std::nullopt},
      {".profile", std::nullopt},  // a dot in the first character does not count
      {R"(C:\home\.profile)", 8},
      {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, dot] : kCases) EXPECT_EQ(FindFileExtension(path), dot) << path;
}

}  // namespace
}  // namespace testing
