/*
 * Converts text byte by byte, the reader from a PC file and the writer to one. Column, end mark
 * and held spaces live in the objects, so a text may arrive in pieces cut anywhere. The writer
 * holds spaces back until the next other byte shows whether they are dropped, written or turned
 * into tabs. Finish must follow the last Filter call, or spaces still held are lost.
 */
#include "terminal/companions/filk6x/text/text_filter.h"

#include <algorithm>

namespace terminal::filk {
namespace {

int ToNextStop(const TextRules& rules, int column) {
  const int width = std::max(rules.tabWidth, 1);
  // From 1 to the width: at width 8, column 3 gives 5 and column 0 gives 8.
  return width - column % width;
}

bool EndsLine(char byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

void TextReader::Filter(std::string_view text, std::string& out) {
  for (const char byte : text) {
    ended_ |= byte == kCtrlZ && rules_.ctrlZEnds;
    if (ended_) return;
    const bool expand = byte == '\t' && rules_.tabsToSpaces;
    const int count = expand ? ToNextStop(rules_, column_) : 1;
    out.append(count, expand ? ' ' : byte);
    column_ = EndsLine(byte) ? 0 : (column_ + count) % std::max(rules_.tabWidth, 1);
  }
}

void TextWriter::Filter(std::string_view text, std::string& out) {
  for (const char byte : text) {
    if (byte == ' ' && (rules_.dropTrailingSpaces || tabsActive_)) {
      ++heldSpaces_;
      continue;
    }
    const bool endsLine = rules_.onlyCrEndsLine ? byte == '\r' : EndsLine(byte);
    if (endsLine && rules_.dropTrailingSpaces) heldSpaces_ = 0;
    ReleaseSpaces(out);
    Put(byte, out);
  }
}

void TextWriter::Finish(std::string& out, bool complete) {
  if (!rules_.dropTrailingSpaces) ReleaseSpaces(out);
  if (rules_.writeCtrlZ && complete) out += kCtrlZ;
}

// The space between words, and the two between sentences, never become a tab.
void TextWriter::ReleaseSpaces(std::string& out) {
  if (tabsActive_ && heldSpaces_ > (afterFullStop_ ? 2 : 1)) {
    // Five spaces held at column 6 of 8 become one tab for the first two, then three spaces.
    while (heldSpaces_ >= ToNextStop(rules_, column_)) {
      heldSpaces_ -= ToNextStop(rules_, column_);
      Put('\t', out);
    }
  }
  for (; heldSpaces_ > 0; --heldSpaces_) Put(' ', out);
}

void TextWriter::Put(char byte, std::string& out) {
  if (byte == '"' || byte == '\'') tabsActive_ = false;
  if (EndsLine(byte)) tabsActive_ = rules_.spacesToTabs;
  afterFullStop_ = byte == '.';
  column_ = byte == '\t' || EndsLine(byte) ? 0 : (column_ + 1) % std::max(rules_.tabWidth, 1);
  out += byte;
}

}  // namespace terminal::filk
