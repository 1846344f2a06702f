// What the server checks of a definition before it starts it, and what it tidies afterwards.
#include <gtest/gtest.h>

#include <string>

#include "testing/desktop.h"
#include "testing/wait.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

std::string Definition(const std::string& lines) { return "[ZT Connection]\r\nVersion=3\r\n" + lines; }

struct RefusedDefinition {
  const char* lines;
  const char* report;
};

TEST(DefinitionStart, ADefinitionThatCannotStartIsReported) {
  const RefusedDefinition cases[] = {
      {"Type=2\r\nMethod=1\r\n", "cannot be started as it stands. It is opened in the client starter. (ZT5086)"},
      {"Type=3\r\nExeFile=\"C:\\windows\\notepad.exe\r\n", "has no closing quote, or nothing inside its quotes: "},
      {"Type=3\r\nExeFile=\" \"C:\\windows\\notepad.exe\r\n", "has no closing quote, or nothing inside its quotes: "},
      {"Type=3\r\nExeFile=C:\\windows\\win.ini\r\n", "win.ini is not a Windows program. (ZT1954)"},
  };
  for (const RefusedDefinition& refused : cases) {
    SCOPED_TRACE(refused.lines);
    XServer server{{.files = {{"refused.ztc", Definition(refused.lines)}}, .start = false}};
    server.Start("-c refused.ztc");
    EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find(refused.report), std::string::npos);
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

}  // namespace
}  // namespace testing
