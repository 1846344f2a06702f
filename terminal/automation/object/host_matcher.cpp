#include "terminal/automation/object/host_matcher.h"

namespace terminal::automation {

HostMatcher::HostMatcher(std::string_view pattern) : pattern_(pattern), failure_(pattern.size(), 0) {
  size_t k = 0;
  for (size_t i = 1; i < pattern_.size(); ++i) {
    while (k > 0 && pattern_[i] != pattern_[k]) k = failure_[k - 1];
    if (pattern_[i] == pattern_[k]) ++k;
    failure_[i] = static_cast<int>(k);
  }
}

HostMatcher::Step HostMatcher::Feed(char byte) {
  if (pattern_.empty()) return Step::Complete;
  // After a complete match the next byte continues from the longest border, so matches may overlap.
  if (matched_ == pattern_.size()) matched_ = failure_[matched_ - 1];
  while (matched_ > 0 && byte != pattern_[matched_]) matched_ = failure_[matched_ - 1];
  if (byte == pattern_[matched_]) ++matched_;
  if (matched_ == pattern_.size()) return Step::Complete;
  if (matched_ == 0) return Step::NoProgress;
  return matched_ == 1 ? Step::FirstByte : Step::Progress;
}

}  // namespace terminal::automation
