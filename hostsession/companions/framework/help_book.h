// The session's help: topics by number, each with a title and its text, read from the help text that the core
// carries. Some topics make up the contents; the others are the short texts of dialog controls.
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
  bool inContents;
};

class HelpBook {
 public:
  // A line "@NUMBER Title" starts a topic of the contents, "#NUMBER Title" the text of a control; the lines up to
  // the next topic are its text. Lines before the first topic are remarks.
  static HelpBook Parse(std::string_view text);

  const HelpTopic* Find(uint32_t number) const;
  // Without regard to case; null when no topic has that title.
  const HelpTopic* FindByTitle(std::string_view title) const;
  // The topics of the contents, in the order of the text.
  std::vector<const HelpTopic*> Contents() const;
  bool Empty() const { return topics_.empty(); }

  static constexpr uint32_t kContents = 0;

 private:
  std::vector<HelpTopic> topics_;
};

}  // namespace q7
