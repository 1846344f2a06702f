#include "terminal/common/shell_hooks.h"
#include "terminal/input/executor.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal {
namespace {

int beeps = 0;

// A key that ACCEPT's line refuses sounds the terminal's bell, which the user may have silenced or chosen.
TEST_F(SessionTest, AcceptRefusesAKeyWithTheTerminalBell) {
  Shell().TerminalBeep = [] { ++beeps; };
  beeps = 0;
  PendingKey() = Keystroke{CommandId::CursorLeft};
  EXPECT_EQ(ycl::RunCommandLine("ACCEPT 0:0:1 V1 LIMIT 3"), ycl::RunOutcome::Finished);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ycl::GetStringVariable(1), "");
}

}  // namespace
}  // namespace terminal
