/*
 * Checks how the terminal emulator's command line is put together. TerminalProgramOf takes the
 * program out of a configured text that may carry quotes and arguments, and TerminalCommandLine
 * adds the settings file and the script to it.
 */
#include "xserver/frontend/text/terminal_command.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using xserver::TerminalCommandLine;
using xserver::TerminalProgramOf;

TEST(TerminalCommand, TheProgramIsTakenFromInsideItsQuotes) {
  struct Row {
    const char* exeFile;
    const char* program;  // none: badly quoted
    bool quoted;
  };
  // Blanks around the program are dropped, inside the quotes too. An unclosed quote, or quotes
  // around nothing but blanks, gives no program.
  const Row rows[] = {
      {R"(  C:\kesta\kesta.exe  )", R"(C:\kesta\kesta.exe)", false},
      {R"("C:\Program Files\kesta.exe" -x)", R"(C:\Program Files\kesta.exe)", true},
      {R"(" C:\kesta.exe")", R"(C:\kesta.exe)", true},
      {R"("C:\kesta.exe)", nullptr, false},
      {R"("")", nullptr, false},
      {R"(" " -x)", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.exeFile);
    const auto program = TerminalProgramOf(row.exeFile);
    // ASSERT leaves the test on a mismatch, so the comparisons below run only when both the
    // program and its expected text exist.
    ASSERT_EQ(program.has_value(), row.program != nullptr);
    if (!program) continue;
    EXPECT_EQ(program->program, row.program);
    EXPECT_EQ(program->quoted, row.quoted);
  }
}

TEST(TerminalCommand, AQuotedProgramKeepsItsArgumentsAndFilesTheirQuotes) {
  struct Row {
    const char* exeFile;
    const char* settings;
    const char* script;
    const char* commandLine;
  };
  // The script's extension picks the switch whatever its case: "Logon.Nbs" gives /NBS, "logon.ycl"
  // gives /YCLS. Blank settings add no /S. A text that begins with a quote is passed on as it
  // stands, arguments included; any other is wrapped whole, even with quotes inside it.
  const Row rows[] = {
      {R"(C:\k\kesta.exe)", "host.ksw", "logon.nbs", R"("C:\k\kesta.exe" /S "host.ksw" /NBS "logon.nbs")"},
      {R"(C:\k\kesta.exe)", "", "Logon.Nbs", R"("C:\k\kesta.exe" /NBS "Logon.Nbs")"},
      {R"(C:\k\kesta.exe)", "  ", "logon.ycl", R"("C:\k\kesta.exe" /YCLS "logon.ycl")"},
      {R"(C:\k\kesta.exe)", "", "", R"("C:\k\kesta.exe")"},
      // The text after a quoted program's closing quote belongs to its command line.
      {R"( "C:\k\kesta.exe" -t 5 )", "", "", R"("C:\k\kesta.exe" -t 5)"},
      {R"("C:\k\kesta.exe" -t)", R"("my host.ksw" -r)", R"("a".nbs)",
       R"("C:\k\kesta.exe" -t /S "my host.ksw" -r /NBS "a".nbs)"},
      {R"(C:\k\kesta.exe)", R"(a "b".ksw)", "", R"("C:\k\kesta.exe" /S "a "b".ksw")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    EXPECT_EQ(TerminalCommandLine(row.exeFile, row.settings, row.script), row.commandLine);
  }
}

}  // namespace
}  // namespace testing
