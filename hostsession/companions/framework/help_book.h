// The session's help: topics by number, each with a title and its text, read from the help text that the core
// carries. Topics below 1000 make up the contents; the others are the short texts of dialog controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q7 {

struct HelpTopic {
  uint32_t number;
  std::string title;
  std::string text;  // paragraphs divided by an empty line, each on one line
};

class HelpBook {
 public:
  // A line "@NUMBER Title" starts a topic, and the lines up to the next one are its text; a line that begins with
  // ";" before the first topic is a remark.
  static HelpBook Parse(std::string_view text);

  const HelpTopic* Find(uint32_t number) const;
  // The topics of the contents, in the order of the text.
  std::vector<const HelpTopic*> Contents() const;
  bool Empty() const { return topics_.empty(); }

  static constexpr uint32_t kContents = 0;
  static constexpr uint32_t kFirstControlText = 1000;

 private:
  std::vector<HelpTopic> topics_;
};

}  // namespace q7
