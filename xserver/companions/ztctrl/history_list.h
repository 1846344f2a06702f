// The lists of recently used texts that the server and its programs share, newest first: the definition files that
// were opened ("fileHistory") and the commands that definitions ran ("commandHistory").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ztctrl {

inline constexpr char kFileHistory[] = "fileHistory";
inline constexpr size_t kFileHistoryLength = 4;
inline constexpr char kCommandHistory[] = "commandHistory";
inline constexpr size_t kCommandHistoryLength = 10;

class HistoryList {
 public:
  // Entries beyond the capacity, left by a longer list of the same name, are not shown and drop at the next change.
  HistoryList(std::string name, size_t capacity);

  std::optional<std::string> Entry(size_t index) const;
  // To the front; an entry equal to it but for case moves there, and the oldest beyond the capacity drops.
  void Add(const std::string& text);
  void Remove(const std::string& text);

 private:
  void Store() const;

  std::string name_;
  size_t capacity_;
  std::vector<std::string> entries_;
};

}  // namespace ztctrl
