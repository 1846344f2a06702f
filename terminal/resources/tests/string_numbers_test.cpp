#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "testing/temp_folder.h"

namespace {

// The language library holds one string table: two names of one number would show one of their texts for both.
TEST(StringNumbers, EachNumberNamesOneString) {
  const std::filesystem::path folder = testing::SourcePath("terminal/resources");
  const std::regex define{R"(^#define\s+(IDS_\w+)\s+(\d+)\b)"};
  std::map<int, std::string> names;
  size_t headers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.path().filename().string().ends_with("_ids.h")) continue;
    ++headers;
    std::ifstream in{entry.path()};
    for (std::string line; std::getline(in, line);) {
      std::smatch found;
      if (!std::regex_search(line, found, define)) continue;
      const std::string name = found[1].str() + " (" + entry.path().filename().string() + ")";
      const auto [at, added] = names.emplace(std::stoi(found[2].str()), name);
      EXPECT_TRUE(added || at->second.starts_with(found[1].str() + " ("))
          << found[2] << " is " << at->second << " and " << name;
    }
  }
  EXPECT_GT(headers, 20u);
  EXPECT_GT(names.size(), 500u);
}

}  // namespace
