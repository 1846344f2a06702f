/*
 * Drives a running terminal program by its command line and reads the settings back from its
 * screen, to see what the handlers made of each change. The table of cases runs in one session, so
 * a case starts from what the earlier ones left and their order matters. The other two tests start
 * a host as well and check what the terminal displays and what it answers. All of them read
 * settings through Shown, which needs a new mark for each call within a session.
 */
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

// Scripts change settings as a user would, and read back what the change handlers made of them.
struct Case {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> values;  // SET keyword and value as text afterwards
};

// The mark tells this answer from earlier ones still on the screen: with mark 7 and 24 rows the
// terminal displays <7:24>, and the text between the colon and the next > is returned.
std::string Shown(const TerminalProgram& terminal, const std::string& keyword, int mark) {
  const std::string open = "<" + std::to_string(mark) + ":";
  // On a line of its own, so that it is not wrapped.
  terminal.RunCommandLine("DISPLAY \"^M^J" + open + "\" & VALUE(" + keyword + ") & \">\"");
  terminal.WaitForText(open);
  const std::string text = terminal.Text();
  const std::size_t start = text.find(open) + open.size();
  return text.substr(start, text.find('>', start) - start);
}

TEST_F(TerminalTest, ChangeHandlersKeepRelatedSettingsInStep) {
  // SET CAPTURE YES stands here twice: it gives YES at first, but NO once DISABLE TRACING has run
  // between the two.
  const Case cases[] = {
      {{"SET TERMINAL-TYPE VT300-7"}, {{"TERMINAL-TYPE", "VT400-7"}}},
      {{"SET TERMINAL-TYPE SCO-ANSI"}, {{"DISPLAY-ROWS", "25"}, {"HOST-CHARACTER-SET", "PC-English"}}},
      {{"SET TERMINAL-TYPE VT400-7"}, {{"DISPLAY-ROWS", "24"}, {"HOST-CHARACTER-SET", "DEC-Supplemental"}}},
      {{"SET LOCAL-ECHO YES", "SET TERMINAL-TYPE VT102"}, {{"LOCAL-ECHO", "YES"}}},
      {{"SET TERMINAL-TYPE WYSE60"},
       {{"TERMINAL-TYPE", "WYSE60"}, {"LOCAL-ECHO", "NO"}, {"HOST-CHARACTER-SET", "PC-English"}}},
      {{"SET TERMINAL-TYPE VT400-7"}, {{"HOST-CHARACTER-SET", "DEC-Supplemental"}}},
      {{"SET DISPLAY-ROWS 200"}, {{"DISPLAY-ROWS", "172"}}},
      {{"SET DISPLAY-ROWS 24", "SET SUB-BLOCK-LENGTH 20"}, {{"SUB-BLOCK-LENGTH", "40"}}},
      {{"SET DEFAULT-TRANSFER-METHOD BINARY"}, {{"TRANSFER-METHOD", "BINARY"}}},
      {{"SET HOST-STARTUP 'run peer'", "SET TRANSFER-PROTOCOL OLD-ZYV"},
       {{"HOST-START-ZYV", "run peer"}, {"HOST-STARTUP", "RUN VAXPEER"}}},
      {{"SET TRANSFER-PROTOCOL ZYV"}, {{"HOST-STARTUP", "run peer"}}},
      {{"SET PRINTER-CLOSE-MANUALLY YES", "SET PRINTER-TIMEOUT 5"}, {{"PRINTER-CLOSE-MANUALLY", "NO"}}},
      {{"SET HOST-CHARACTER-SET ISO-Latin-1", "SET NATIONAL-REPLACEMENT-SET German"},
       {{"NATIONAL-REPLACEMENT-SET", "German"}}},
      {{"SET HOST-CHARACTER-SET PC-English"}, {{"NATIONAL-REPLACEMENT-SET", "None"}}},
      {{"SET NATIONAL-REPLACEMENT-SET German"}, {{"NATIONAL-REPLACEMENT-SET", "None"}}},
      {{"SET CAPTURE YES"}, {{"CAPTURE", "YES"}}},
      {{"DISABLE TRACING"}, {{"CAPTURE", "NO"}}},
      {{"SET CAPTURE YES"}, {{"CAPTURE", "NO"}}},
      {{"SET HOST-INITIATED-COMMANDS YES"}, {{"HOST-INITIATED-COMMANDS", "YES"}}},
      {{"DISABLE YCL", "ENABLE YCL"}, {{"HOST-INITIATED-COMMANDS", "NO"}}},
      {{"SET HOST-INITIATED-COMMANDS NO", "DISABLE ENABLE", "SET HOST-INITIATED-COMMANDS YES"},
       {{"HOST-INITIATED-COMMANDS", "NO"}}},
      {{"SET TERMINAL-TYPE SCO-ANSI", "SET HOST-CHARACTER-SET ISO-Latin-1", "SET NATIONAL-REPLACEMENT-SET German"},
       {{"HOST-CHARACTER-SET", "ISO-Latin-1"}, {"NATIONAL-REPLACEMENT-SET", "None"}}},
  };
  const TerminalProgram terminal = Start();
  int mark = 0;
  for (const Case& c : cases) {
    for (const std::string& line : c.lines) terminal.RunCommandLine(line);
    // The values are compared only after all lines of the case have run; a failure names the last
    // line.
    for (const auto& [keyword, value] : c.values) EXPECT_EQ(Shown(terminal, keyword, ++mark), value) << c.lines.back();
  }
}

TEST_F(TerminalTest, ANationalSetInUseShowsItsCharacters) {
  auto [terminal, host] = StartWithHost();
  terminal.RunCommandLine("SET NATIONAL-REPLACEMENT-SET German");
  terminal.RunCommandLine("SET USE-NRC YES");
  EXPECT_EQ(Shown(terminal, "NATIONAL-REPLACEMENT-SET", 1), "German");
  EXPECT_EQ(Shown(terminal, "USE-NRC", 2), "YES");
  // The German set replaces these seven ASCII characters with umlauts and sharp s, expected here
  // as Windows Latin bytes; the angle brackets stay and frame the match.
  host.Send("<[\\]{|}~>\r\n");
  terminal.WaitForText("<\xC4\xD6\xDC\xE4\xF6\xFC\xDF>");
}

TEST_F(TerminalTest, TheDaResponseAnswersTheHost) {
  auto [terminal, host] = StartWithHost();
  host.Send("\x1B[c");
  // The first parameter is the service class: 63 at the start, 62 once VT220 is chosen, with the
  // rest unchanged.
  EXPECT_TRUE(host.ReceiveUntil("c").ends_with("\x1B[?63;1;2;6;7;8;9c"));
  terminal.RunCommandLine("SET DA-RESPONSE VT220");
  EXPECT_EQ(Shown(terminal, "DA-RESPONSE", 1), "VT220");
  host.Send("\x1B[c");
  EXPECT_TRUE(host.ReceiveUntil("c").ends_with("\x1B[?62;1;2;6;7;8;9c"));
}

}  // namespace
}  // namespace terminal
