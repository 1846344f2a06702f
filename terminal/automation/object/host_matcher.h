// Waits for strings from the host one byte at a time: a Knuth-Morris-Pratt matcher that never looks back at bytes
// that it has seen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terminal::automation {

class HostMatcher {
 public:
  enum class Step { NoProgress, FirstByte, Progress, Complete };

  explicit HostMatcher(std::string_view pattern);

  Step Feed(char byte);
  size_t Length() const { return pattern_.size(); }

 private:
  std::string pattern_;
  std::vector<int> failure_;  // the longest proper prefix that is also a suffix of the first k + 1 bytes
  size_t matched_ = 0;
};

}  // namespace terminal::automation
