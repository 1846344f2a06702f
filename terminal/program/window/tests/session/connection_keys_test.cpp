#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/input/executor.h"
#include "terminal/program/window/shell_commands.h"
#include "terminal/program/window/tests/session/session_test.h"

namespace terminal {
namespace {

// With no suspended connection, a connection key sounds the bell.
int beeps = 0;

TEST_F(SessionTest, AConnectionKeyWaitsUntilTheHostDataAreProcessed) {
  Shell().TerminalBeep = [] { ++beeps; };
  beeps = 0;
  App().state.Set(AppState::HostDataPending);
  ExecuteCommandId(CommandId::Connection1);
  RunDeferredConnectionKey();
  EXPECT_EQ(beeps, 0);
  App().state.Clear(AppState::HostDataPending);
  RunDeferredConnectionKey();
  EXPECT_EQ(beeps, 1);
  RunDeferredConnectionKey();
  EXPECT_EQ(beeps, 1);
  ExecuteCommandId(CommandId::Connection2);
  EXPECT_EQ(beeps, 2);
}

// The menu lists sixteen connections; the keys beyond them have no function, even while host data wait.
TEST_F(SessionTest, ConnectionKeysBeyondSixteenBeep) {
  Shell().TerminalBeep = [] { ++beeps; };
  beeps = 0;
  App().state.Set(AppState::HostDataPending);
  for (const CommandId key : {CommandId::Connection17, CommandId::Connection32}) ExecuteCommandId(key);
  App().state.Clear(AppState::HostDataPending);
  RunDeferredConnectionKey();
  EXPECT_EQ(beeps, 2);
}

}  // namespace
}  // namespace terminal
