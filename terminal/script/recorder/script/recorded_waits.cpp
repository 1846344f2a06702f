#include "terminal/script/recorder/script/recorded_waits.h"

#include <array>
#include <cctype>
#include <string_view>

namespace terminal::recording {
namespace {

constexpr size_t kLongestWait = 133;
// How many digit groups back a text that the host repeated may be pinned; a host that repeats itself between every
// group must not make the search deeper than the stack.
constexpr int kDeepestPin = 8;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;
constexpr char kHostDigit = '0';
constexpr char kEchoedDigit = '9';
constexpr char kPlain = '\0';
constexpr std::string_view kModemConnect = "CONNECT";

// Words that come with dates and times, and vary with them.
constexpr std::array<std::string_view, 42> kVaryingWords = {
    "Jan",       "Feb",      "Mar",     "Apr",      "May",    "Jun",   "Jul",  "Aug",  "Sep",    "Sept",      "Oct",
    "Nov",       "Dec",      "January", "February", "March",  "April", "June", "July", "August", "September", "October",
    "November",  "December", "Mon",     "Tue",      "Wed",    "Thu",   "Fri",  "Sat",  "Sun",    "Monday",    "Tuesday",
    "Wednesday", "Thursday", "Friday",  "Saturday", "Sunday", "AM",    "PM",   "UTC",  "GMT"};

// Between two digit groups these make one group of them, as in "1,024", "3.14" and "29 12".
bool IsJoiningSeparator(uint8_t byte) { return byte == ',' || byte == '.' || byte == ' '; }

bool IsLetter(uint8_t byte) { return byte < 128 && std::isalpha(byte); }

// Text of a line, as against the control characters that end lines and start sequences.
bool IsLineText(uint8_t byte) { return byte >= 32 && byte != kDelete && (byte < 128 || byte >= 160); }

bool IsVaryingWord(std::string_view word) {
  for (const std::string_view known : kVaryingWords) {
    if (known.size() != word.size()) continue;
    bool same = true;
    for (size_t i = 0; i < word.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(word[i])) == std::tolower(static_cast<unsigned char>(known[i]));
    if (same) return true;
  }
  return false;
}

class WaitBuilder {
 public:
  explicit WaitBuilder(const HostHistory& history) : history_(history), hostText_(history.HostText()) { Mask(); }

  HistoryWaits Build() {
    const size_t end = history_.size();
    const size_t first = history_.LineStart();
    size_t start = end;
    while (start > first && end - start < kLongestWait && IsLineText(history_[start - 1].byte)) --start;
    if (start == end) return {};
    // The line end before the line belongs to it; an escape sequence's start is the host's drawing, not its text.
    const bool lineStart =
        start > first && end - start < kLongestWait && !history_[start - 1].echo && history_[start - 1].byte != kEscape;
    if (lineStart) --start;
    HistoryWaits waits;
    const std::string text = Text(start, end);
    waits.connectSeen = text.size() > kModemConnect.size() && (text[0] == '\r' || text[0] == '\n') &&
                        std::string_view{text}.substr(1).starts_with(kModemConnect);
    Resolve(start, end);
    waits.lines = std::move(lines_);
    return waits;
  }

 private:
  // Digits vary, and so do the words of dates and times beside them, and the separators between them. What the
  // terminal echoed itself is never sent by the host, so that it is no more waited for than a digit.
  void Mask() {
    const size_t size = history_.size();
    mask_.assign(size, kPlain);
    for (size_t i = 0; i < size; ++i) {
      const HostCharacter& c = history_[i];
      if (c.echo) mask_[i] = kEchoedDigit;
      if (!c.echo && c.byte < 128 && std::isdigit(c.byte)) mask_[i] = kHostDigit;
    }
    for (bool changed = true; changed;) {
      const bool words = MaskWords();
      const bool joined = JoinGroups();
      changed = words || joined;
    }
  }

  bool Varies(size_t index) const { return index < mask_.size() && mask_[index] != kPlain; }

  // A varying character stands right beside the place, or one separator away from it.
  bool VariesBeside(size_t place, bool before) const {
    if (before) {
      if (place == 0) return false;
      if (Varies(place - 1)) return true;
      return place >= 2 && IsJoiningSeparator(history_[place - 1].byte) && Varies(place - 2);
    }
    if (Varies(place)) return true;
    return place + 1 < mask_.size() && IsJoiningSeparator(history_[place].byte) && Varies(place + 1);
  }

  bool MaskWords() {
    bool changed = false;
    for (size_t i = 0; i < history_.size();) {
      if (!IsLetter(history_[i].byte) || history_[i].echo) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < history_.size() && IsLetter(history_[end].byte) && !history_[end].echo) ++end;
      if (!Varies(i) && IsVaryingWord(Text(i, end)) && (VariesBeside(i, true) || VariesBeside(end, false))) {
        for (size_t k = i; k < end; ++k) mask_[k] = kHostDigit;
        changed = true;
      }
      i = end;
    }
    return changed;
  }

  bool JoinGroups() {
    bool changed = false;
    for (size_t i = 1; i + 1 < history_.size(); ++i) {
      if (Varies(i) || !IsJoiningSeparator(history_[i].byte) || !Varies(i - 1) || !Varies(i + 1)) continue;
      mask_[i] = mask_[i - 1];
      changed = true;
    }
    return changed;
  }

  std::string Text(size_t start, size_t end) const {
    std::string text;
    for (size_t i = start; i < end; ++i) text += static_cast<char>(history_[i].byte);
    return text;
  }

  // How often the host sent the text of characters that it all sent, counting up to two.
  int Occurrences(size_t start, size_t end) const {
    const std::string needle = Text(start, end);
    int count = 0;
    for (size_t at = hostText_.find(needle); at != std::string::npos && count < 2; at = hostText_.find(needle, at + 1))
      ++count;
    return count;
  }

  void Add(WaitLineKind kind, std::string text = {}) { lines_.push_back({kind, std::move(text)}); }

  // Digit groups and the texts between them, in turn: the texts come one after the other once the first is found.
  void Sequence(size_t start, size_t end) {
    for (size_t i = start; i < end;) {
      const bool varies = Varies(i);
      size_t next = i;
      while (next < end && Varies(next) == varies) ++next;
      if (varies) {
        Add(WaitLineKind::DigitsComment);
        Add(WaitLineKind::CommentedWait, Text(i, next));
      } else {
        Add(WaitLineKind::Wait, Text(i, next));
      }
      i = next;
    }
  }

  void Resolve(size_t start, size_t end) {
    size_t group = start;
    while (group < end && !Varies(group)) ++group;
    if (group == end) return Unique(start, end, 0);
    if (group > start) Unique(start, group, 0);
    Sequence(group, end);
  }

  // A text without digits: its shortest end that the host sent once pins the place.
  void Unique(size_t start, size_t end, int depth) {
    for (size_t first = end; first-- > start;) {
      if (Occurrences(first, end) == 1) return Add(WaitLineKind::Wait, Text(first, end));
    }
    Add(WaitLineKind::NotUniqueComment);
    Add(WaitLineKind::CommentedWait, Text(start, end));
    // A longer text, back through what the host sent before.
    size_t first = start;
    while (first > 0 && !Varies(first - 1) && end - first < kLongestWait) {
      --first;
      if (Occurrences(first, end) == 1) return Add(WaitLineKind::Wait, Text(first, end));
    }
    // From the start of the history, the first place where the text comes is this one.
    if (first == 0 || !Varies(first - 1)) return Add(WaitLineKind::Wait, Text(first, end));
    // Digits stand before: what precedes them pins the place, and the text follows them.
    if (depth == kDeepestPin) return Add(WaitLineKind::Wait, Text(first, end));
    size_t group = first;
    while (group > 0 && Varies(group - 1)) --group;
    if (group > 0) {
      size_t before = group - 1;
      while (before > 0 && !Varies(before - 1) && group - before < kLongestWait) --before;
      Unique(before, group, depth + 1);
    }
    Sequence(group, end);
  }

  const HostHistory& history_;
  const std::string hostText_;
  std::string mask_;  // per character: the host's varying text, the terminal's echo, or plain
  std::vector<WaitLine> lines_;
};

}  // namespace

HistoryWaits WaitsFromHistory(const HostHistory& history) { return WaitBuilder{history}.Build(); }

}  // namespace terminal::recording
