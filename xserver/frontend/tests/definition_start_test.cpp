// What the server checks of a definition before it starts it, and what it tidies afterwards.
#include <gtest/gtest.h>

#include <string>

#include "testing/desktop.h"
#include "testing/wait.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

std::string Definition(const std::string& lines) { return "[ZT Connection]\r\nVersion=3\r\n" + lines; }

// What the definition lacks is for the client starter to mend, where the definition is opened.
TEST(DefinitionStart, ADefinitionThatCannotStartIsReported) {
  const char* const refused[] = {
      "Type=1\r\nHost=somewhere\r\nline1=1,0,login:,ann,0,0\r\n",  // no command
      "Type=2\r\nMethod=1\r\n",                                    // a direct query without a host
      "Type=3\r\nExeFile=\"C:\\windows\\notepad.exe\r\n",          // a quote that is not closed
      "Type=3\r\nExeFile=C:\\windows\\win.ini\r\n",                // no program of this suite's age
      "Type=3\r\nExeFile=C:\\nowhere\\kesta.exe\r\n",              // not there
  };
  for (const char* lines : refused) {
    SCOPED_TRACE(lines);
    XServer server{{.files = {{"refused.ztc", Definition(lines)}}, .start = false}};
    server.Start("-c refused.ztc");
    EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("cannot be started as it stands. It is opened in the client "
                                                   "starter. (ZT5086)"),
              std::string::npos);
    server.WaitUntilReady();
  }
}

TEST(DefinitionStart, AStartedSessionTakesItsTemporaryCopyAlong) {
  XServer server{{.files = {{"session.ztc", Definition("Type=2\r\nHost=127.0.0.1\r\nMethod=1\r\n")},
                            {"session.ztt", Definition("Type=2\r\nHost=127.0.0.1\r\nMethod=1\r\nTemporary=1\r\n")},
                            {"other.ztt", Definition("Type=2\r\nHost=127.0.0.1\r\nMethod=1\r\nTemporary=0\r\n")}},
                  .start = false}};
  server.Start("-c session.ztc");
  Desktop::WaitForDialog("Vantorel X");  // the notice that waits for the host
  EXPECT_TRUE(Eventually([&] { return !server.UserDirectory().Has("session.ztt"); }));
  EXPECT_TRUE(server.UserDirectory().Has("other.ztt"));
  EXPECT_TRUE(server.UserDirectory().Has("session.ztc"));
}

// A method that is neither a query nor a broadcast switches XDMCP off: nothing waits for a host.
TEST(DefinitionStart, AnUnknownXdmcpMethodQueriesNoHost) {
  constexpr int kAboutCommand = 0x30;
  XServer server{{.files = {{"other.ztc", Definition("Type=2\r\nHost=127.0.0.1\r\nMethod=4\r\n")}}, .start = false}};
  server.Start("-c other.ztc");
  server.WaitUntilReady();
  // The command window takes its messages in turn, so the definition has been started once the About box is up.
  server.CommandWindow().Post(kWmSysCommand, kAboutCommand);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  about.Close();
  // The About box's own title holds the notice's, so it must be gone first.
  ASSERT_TRUE(Eventually([&] { return !about.Exists(); }));
  EXPECT_TRUE(Desktop::FindAll({kDialogClass, "Vantorel X"}).empty());
}

// Temporary copies that an earlier run left behind are cleared at the start; other files stay.
TEST(DefinitionStart, TheServerClearsAwayLeftOverTemporaryCopiesAsItStarts) {
  const XServer server{{.files = {{"client00.ztt", Definition("Type=1\r\nTemporary=1\r\n")},
                                  {"kept.ztt", Definition("Type=2\r\nTemporary=0\r\n")},
                                  {"notes.ztt", "not a definition"},
                                  {"saved.ztc", Definition("Type=1\r\nTemporary=1\r\n")}}}};
  EXPECT_FALSE(server.UserDirectory().Has("client00.ztt"));
  EXPECT_TRUE(server.UserDirectory().Has("kept.ztt"));
  EXPECT_TRUE(server.UserDirectory().Has("notes.ztt"));
  EXPECT_TRUE(server.UserDirectory().Has("saved.ztc"));
}

}  // namespace
}  // namespace testing
