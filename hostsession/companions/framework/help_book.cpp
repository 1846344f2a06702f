/*
 * Reads the help text line by line into topics and finds them by number or title. Parse starts a
 * topic at each numbered head line and hands the lines after it to AddLine, which joins them into
 * paragraphs. The searches return pointers into the book, valid as long as the book itself stays
 * in place.
 */
#include "hostsession/companions/framework/help_book.h"

#include "base/text.h"

namespace q7 {

namespace {

// The lines of a paragraph are joined by blanks, the paragraphs by an empty line.
void AddLine(HelpTopic& topic, std::string_view line, bool& paragraphEnded) {
  if (line.empty()) {
    // Empty lines before a topic's first text leave no gap, and several in a row count as one,
    // since the break is written only when more text follows.
    paragraphEnded = !topic.text.empty();
    return;
  }
  if (paragraphEnded) {
    topic.text += "\r\n\r\n";
  } else if (!topic.text.empty()) {
    topic.text += ' ';
  }
  paragraphEnded = false;
  topic.text += line;
}

}  // namespace

HelpBook HelpBook::Parse(std::string_view text) {
  HelpBook book;
  bool paragraphEnded = false;
  for (std::string_view line : base::Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('@') || line.starts_with('#')) {
      const std::string_view head = line.substr(1);
      const size_t blank = head.find(' ');
      const auto number = base::ParseNumber<uint32_t>(head.substr(0, blank));
      // A marked line without a valid number is dropped whole: it neither starts a topic nor joins
      // the text.
      if (!number) continue;
      const std::string_view title = blank == std::string_view::npos ? std::string_view{} : head.substr(blank + 1);
      // From "@12 Printing" come the number 12, the title Printing and a place in the contents;
      // with # the topic stays out of them.
      book.topics_.push_back({*number, std::string{base::Trim(title)}, {}, line.starts_with('@')});
      paragraphEnded = false;
      continue;
    }
    if (book.topics_.empty()) continue;  // remarks before the first topic
    AddLine(book.topics_.back(), base::Trim(line), paragraphEnded);
  }
  return book;
}

const HelpTopic* HelpBook::Find(uint32_t number) const {
  for (const HelpTopic& topic : topics_) {
    if (topic.number == number) return &topic;
  }
  return nullptr;
}

const HelpTopic* HelpBook::FindByTitle(std::string_view title) const {
  for (const HelpTopic& topic : topics_) {
    if (base::EqualsIgnoringCase(topic.title, title)) return &topic;
  }
  return nullptr;
}

std::vector<const HelpTopic*> HelpBook::Contents() const {
  std::vector<const HelpTopic*> contents;
  for (const HelpTopic& topic : topics_) {
    if (topic.inContents) contents.push_back(&topic);
  }
  return contents;
}

}  // namespace q7
