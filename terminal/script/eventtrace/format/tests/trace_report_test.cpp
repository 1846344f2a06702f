/*
 * Builds small traces in memory, formats them with FormatTraceReport and searches the resulting
 * text for expected fragments. Each event is a pair of a type and one byte, so the tests append
 * them in the order a session would produce them. Names of commands and settings come from fixed
 * callbacks, which keeps the expected text independent of the program's own tables. Each test
 * builds its own TraceFile, and no state passes between tests.
 */
#include "terminal/script/eventtrace/format/trace_report.h"

#include <gtest/gtest.h>

namespace terminal::trace {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string CommandName(int id) { return id == 300 ? "VtF6" : "?"; }
std::string SettingName(int id) { return id == 164 ? "SPACES-PER-TAB" : "?"; }
// Only the first data byte is read, so a record of 164 followed by 6 gives "SPACES-PER-TAB" and
// "6". Another id or empty data gives no setting.
std::optional<SettingText> SettingOfRecord(int id, std::string_view data) {
  if (id != 164 || data.empty()) return std::nullopt;
  return SettingText{"SPACES-PER-TAB", std::to_string(static_cast<uint8_t>(data[0]))};
}

TraceReport Report(const TraceFile& file, ReportOptions options = {}) {
  return FormatTraceReport(file, options, CommandName, SettingName, SettingOfRecord);
}

// One event per character. The cast to unsigned keeps bytes above 0x7F, such as 0x90, from being
// negative where char is signed.
void Add(TraceFile& file, TraceType type, std::string_view text) {
  for (const char c : text) file.events.push_back({static_cast<uint8_t>(type), static_cast<uint8_t>(c)});
}

TEST(TraceReport, LabelsEachRunOfEventsAndNamesWhatCannotBePrinted) {
  TraceFile file;
  // The braces in the setting record make a string of two bytes, the id 164 and the value 6.
  // Parentheses would select the constructor that takes a count and a character.
  file.header = {{RecordType::Format, std::string(1, static_cast<char>(kFormatVersion))},
                 {RecordType::Version, "EXE version - 6.00"},
                 {RecordType::SettingLow, std::string{static_cast<char>(164), 6}}};
  file.events.push_back({static_cast<uint8_t>(TraceType::TimeStamp), 0x2A});  // 0.42 seconds
  Add(file, TraceType::Received, "login: \x1B[m<\x90");
  Add(file, TraceType::Typed, "joe\r");
  // A command above 255 arrives as two events, high byte first: 1 * 256 + 44 = 300, which
  // CommandName knows as VtF6. It belongs to the same Keyboard run as the typed text before it.
  file.events.push_back({static_cast<uint8_t>(TraceType::KeyHigh), 1});
  file.events.push_back({static_cast<uint8_t>(TraceType::KeyLow), 44});
  file.events.push_back({static_cast<uint8_t>(TraceType::SettingLow), 164});
  file.events.push_back({static_cast<uint8_t>(TraceType::ConditionValue), 1});
  file.events.push_back({static_cast<uint8_t>(TraceType::Error), 12});
  file.trailer = {{RecordType::ConnectionType, "TELNET"}};
  const std::string report = Report(file).text;
  EXPECT_TRUE(Contains(report, "Version: EXE version - 6.00\r\n")) << report;
  EXPECT_TRUE(Contains(report, "Setting SPACES-PER-TAB = 6\r\n")) << report;
  // No later stamp follows, so every run here shows 0.42. A literal "<" is written as <LT>, which
  // keeps it apart from the bracketed names.
  EXPECT_TRUE(Contains(report, "0.42     Chars recd      login: <ESC>[m<LT><90>\r\n")) << report;
  EXPECT_TRUE(Contains(report, "0.42     Keyboard        joe<CR><VtF6 key>\r\n")) << report;
  EXPECT_TRUE(Contains(report, "0.42     Unknown event   Change-->SPACES-PER-TAB\r\n")) << report;
  EXPECT_TRUE(Contains(report, "0.42     YCL If result   TRUE\r\n")) << report;
  EXPECT_TRUE(Contains(report, "0.42     Debug check     Error code 12\r\n")) << report;
  EXPECT_TRUE(Contains(report, "Connection\r\n----------\r\nTELNET\r\n")) << report;
  EXPECT_TRUE(report.ends_with("\f"));
  EXPECT_FALSE(Contains(report, "Event Trace Report"));
}

// The combined forms and the user menu items have labels of their own, which say what they hold.
TEST(TraceReport, EachKindOfEventHasItsOwnLabel) {
  TraceFile file;
  file.header = {{RecordType::Format, std::string(1, static_cast<char>(kFormatVersion))}};
  Add(file, TraceType::Typed, "a");
  Add(file, TraceType::SpecialKey, "m");
  Add(file, static_cast<TraceType>(6), "b");
  Add(file, static_cast<TraceType>(10), "c");
  const std::string report = Report(file, {.timeStamps = false}).text;
  // The leading line break shows that, without time stamps, the label stands at the very start of
  // its line.
  for (const char* line : {"\r\nKeyboard        a\r\n", "\r\nUser menu item  m\r\n", "\r\nKbd + sent      b\r\n",
                           "\r\nGen+sent+echo   c\r\n"})
    EXPECT_TRUE(Contains(report, line)) << line << report;
}

// A printed byte shows as itself; the printer's other events by their names.
// An ENQ answered by ACK, with a time stamp between them, is one name; an ACK alone keeps its own, and a control
// without a name of its own shows as its letter.
TEST(TraceReport, AnAnsweredEnqIsOneName) {
  TraceFile file;
  Add(file, TraceType::Received, "\x05");
  file.events.push_back({static_cast<uint8_t>(TraceType::TimeStamp), 7});
  Add(file, TraceType::Sent, "\x06");
  // This ACK follows an exchange already complete, and this ENQ is followed by "x", so neither is
  // joined. 0x1D has no name and shows as the character 0x40 higher, "]".
  Add(file, TraceType::Received, "\x06\x05x\x1D");
  const std::string report = Report(file, {.timeStamps = false}).text;
  EXPECT_TRUE(Contains(report, "Chars recd      <ENQ-ACK><ACK><ENQ>x<^]>\r\n")) << report;
  EXPECT_FALSE(Contains(report, "Chars sent")) << report;
}

// Without the events' detail the report holds the trace's records alone.
TEST(TraceReport, EventDetailCanBeLeftOut) {
  TraceFile file;
  file.header = {{RecordType::Version, "EXE version - 6.00"}};
  Add(file, TraceType::Received, "abc");
  const std::string report = Report(file, {.eventDetail = false, .formFeedAtEnd = false}).text;
  EXPECT_TRUE(Contains(report, "Version: EXE version - 6.00\r\n")) << report;
  EXPECT_FALSE(Contains(report, "Chars recd")) << report;
  EXPECT_FALSE(report.ends_with("\f"));
}

TEST(TraceReport, NamesThePrintersEvents) {
  TraceFile file;
  // These types carry their meaning alone and their byte is zero; type 14 carries the printed
  // character.
  for (const int type : {26, 27, 28}) file.events.push_back({static_cast<uint8_t>(type), 0});
  file.events.push_back({14, 'x'});
  for (const int type : {15, 16, 17, 29, 30}) file.events.push_back({static_cast<uint8_t>(type), 0});
  const std::string report = Report(file).text;
  for (const char* name : {"<Open printer>", "<Start of document>", "<Start of page>", "x", "<End of line>",
                           "<New line>", "<End of page>", "<End of document>", "<Close printer>"}) {
    EXPECT_TRUE(Contains(report, name)) << name << " in " << report;
  }
  // The zero bytes must not also appear as control letters.
  EXPECT_FALSE(Contains(report, "<^")) << report;
}

TEST(TraceReport, WrapsUnderItsLabelAndStartsANewLineAfterLineFeed) {
  TraceFile file;
  Add(file, TraceType::Received, std::string(30, 'a') + "\n" + std::string(100, 'b'));
  // The label takes 16 of the 60 columns and leaves 44 for text, so 100 characters split into 44,
  // 44 and 12.
  const std::string report = Report(file, {.timeStamps = false, .formFeedAtEnd = false, .lineWidth = 60}).text;
  const std::string indent(16, ' ');
  EXPECT_TRUE(Contains(report, "Chars recd      " + std::string(30, 'a') + "<LF>\r\n" + indent + std::string(44, 'b') +
                                   "\r\n" + indent + std::string(44, 'b') + "\r\n" + indent + std::string(12, 'b') +
                                   "\r\n"))
      << report;
  // Measures each line up to its CR LF, then skips those two characters.
  for (size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 60u);
}

TEST(TraceReport, AHeaderPageComesFirstAndAnotherFormatStops) {
  TraceFile file;
  const std::string page =
      Report(file, {.headerPage = true, .product = "Kesta", .changedSettings = {"BELL = OFF"}}).text;
  EXPECT_TRUE(page.starts_with("Event Trace Report - Kesta\r\n")) << page;
  EXPECT_TRUE(Contains(page, "Setting BELL = OFF\r\n\f")) << page;

  // A format number other than the expected one sets otherFormat and keeps the events out, whereas
  // the traces above with no Format record are still reported.
  file.header = {{RecordType::Format, std::string(1, '\x01')}};
  Add(file, TraceType::Received, "x");
  const TraceReport other = Report(file);
  EXPECT_TRUE(other.otherFormat);
  EXPECT_FALSE(Contains(other.text, "Chars recd"));
}

}  // namespace
}  // namespace terminal::trace
