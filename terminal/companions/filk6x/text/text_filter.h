// The conventions of PC text files that a host does not share: tabs, trailing spaces and Ctrl-Z.
#pragma once

#include <string>
#include <string_view>

namespace terminal::filk {

inline constexpr char kCtrlZ = 0x1A;

// Plain data, so that it can be handed to a DLL. The default changes nothing.
struct TextRules {
  bool ctrlZEnds = false;  // reading
  bool tabsToSpaces = false;
  bool writeCtrlZ = false;  // writing
  bool spacesToTabs = false;
  bool dropTrailingSpaces = false;
  int tabWidth = 8;
  // The host's own lines end in CR: spaces before a bare line feed are kept.
  bool onlyCrEndsLine = false;
};

class TextReader {
 public:
  explicit TextReader(const TextRules& rules = {}) : rules_(rules) {}

  void Filter(std::string_view text, std::string& out);
  // A Ctrl-Z has ended the text.
  bool Ended() const { return ended_; }

 private:
  TextRules rules_;
  int column_ = 0;
  bool ended_ = false;
};

class TextWriter {
 public:
  explicit TextWriter(const TextRules& rules = {}) : rules_(rules), tabsActive_(rules.spacesToTabs) {}

  void Filter(std::string_view text, std::string& out);
  // Writes what is held back, and the Ctrl-Z of a text that is `complete`.
  void Finish(std::string& out, bool complete = true);

 private:
  void ReleaseSpaces(std::string& out);
  void Put(char byte, std::string& out);

  TextRules rules_;
  bool tabsActive_;  // off from a quotation mark to the end of its line
  bool afterFullStop_ = false;
  int column_ = 0;
  int heldSpaces_ = 0;
};

}  // namespace terminal::filk
