// Time, timers, and the lists whose entries may remove themselves.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "xserver/core/records/screen.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/timer.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/server/reset_guard.h"
#include "xserver/core/support/callback_list.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace xserver;

TEST(ServerTime, StaysOrderedAcrossTheWrap) {
  SimulatedServer server;
  const TimeStamp before = currentTime;
  // The simulated clock starts shortly before the 32-bit wrap. A small client time such as 0x10
  // therefore counts as the near future, after the wrap, and not as the distant past.
  EXPECT_EQ(ClientTimeToServerTime(0x10), (TimeStamp{1, 0x10}));
  server.AdvanceClock(5000);
  UpdateCurrentTime();
  EXPECT_EQ(currentTime, (TimeStamp{1, simulatedTime}));
  // After the wrap the conversion has to work the other way: a large value belongs to the count
  // before.
  EXPECT_EQ(ClientTimeToServerTime(before.milliseconds), before);

  currentTime.milliseconds += 5;  // as an input event may
  // The clock now reads 5 ms less than the current time, and the update must not take the time
  // back.
  UpdateCurrentTime();
  EXPECT_EQ(currentTime, (TimeStamp{1, simulatedTime + 5}));
}

TEST(ServerTime, TheClockNeverReadsBeforeTheStartAndThenRunsFreely) {
  // Static because the clock is replaced by a lambda without captures, which can read a static but
  // not a local.
  static Time tick = 0;
  const auto systemClock = std::exchange(ReadSystemClock, [] { return tick; });
  tick = 0x7FFFFFF0;
  RecordStartTime();
  // This reading lies before the recorded start, so the start is returned in its place.
  tick = 0x7FFFFF00;
  EXPECT_EQ(GetTimeInMillis(), 0x7FFFFFF0u);
  // Once the clock has passed the start, readings are returned as they are, across the wrap to 5
  // and even for 0x7FFFFF00, the value held back above.
  for (const Time later : {0x80000010u, 0xFFFFFFFFu, 5u, 0x7FFFFF00u}) {
    tick = later;
    EXPECT_EQ(GetTimeInMillis(), later);
  }
  ReadSystemClock = systemClock;
}

TEST(Timers, FireInOrderAcrossTheWrap) {
  SimulatedServer server;
  std::string fired;
  Timer late, repeating, cancelled;
  auto selfDestroying = std::make_unique<Timer>();
  // The comma expression appends the letter and returns the second value: 0 ends the timer,
  // another number sets it again after that many milliseconds.
  late.Set(5000, [&](Time) { return fired += 'l', 0; });
  repeating.SetAt(simulatedTime - 1, [&](Time) { return fired += 'r', 3000; });
  cancelled.Set(1000, [&](Time) { return fired += 'c', 0; });
  // The timer is destroyed by its own callback, which goes on to use its captures. The callable
  // must therefore stay alive until it returns, even though its timer is gone.
  selfDestroying->Set(500, [&](Time) { return selfDestroying.reset(), cancelled.Cancel(), fired += 's', 0; });
  server.AdvanceClock(6000);
  // The repeating timer is already due when set and runs first. At 500 ms 's' cancels the one due
  // at 1000, then come 'r' at 3000, 'l' at 5000 and 'r' at 6000.
  EXPECT_EQ(fired, "rsrlr");
  // Forcing works on an armed timer. This one returned 0 and is done, while the repeating one is
  // waiting for its next turn.
  EXPECT_FALSE(late.Force());
  EXPECT_TRUE(repeating.Force());
}

TEST(Timers, SetAgainRunTheOldCallbackOnceOnlyWhenAskedAndArmed) {
  SimulatedServer server;
  std::string fired;
  Timer timer;
  const auto firing = [&](char name, uint32_t next) {
    return [&fired, name, next](Time) { return fired += name, next; };
  };
  timer.Set(1000, firing('a', 1000));
  timer.Set(1000, firing('b', 1000));
  // Replacing 'a' by 'b' ran nothing, but here the pending 'b' runs at once. Its returned 1000
  // must not arm the timer again, as that would compete with the new setting.
  timer.Set(1000, firing('c', 1000), OldCallback::RunOnce);
  EXPECT_EQ(fired, "b");
  // The pending 'c' runs now and 'd' follows after 1000 ms, giving "bcd".
  timer.SetAt(simulatedTime + 1000, firing('d', 0), OldCallback::RunOnce);
  server.AdvanceClock(1500);
  EXPECT_EQ(fired, "bcd");
  timer.Set(0, firing('e', 0), OldCallback::RunOnce);  // no longer armed
  timer.Set(1000, firing('f', 0));
  // Runs the pending 'f' and then, with a delay of 0, leaves the timer disarmed, so 'g' does not
  // run.
  timer.Set(0, firing('g', 0), OldCallback::RunOnce);
  server.AdvanceClock(2000);
  EXPECT_EQ(fired, "bcdf");
  EXPECT_FALSE(timer.Armed());
}

TEST(Timers, TimerSetMakesATimerWhenGivenNoneAndTakesItsFlags) {
  SimulatedServer server;
  std::string fired;
  // With no timer given, TimerSet makes one that the caller owns. Later calls with that timer
  // return the same pointer, so ownership is taken just once.
  const OwnedTimer timer{TimerSet(nullptr, 0, 1000, [&](Time) { return fired += 'a', 0u; })};
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->Armed());
  EXPECT_EQ(TimerSet(timer.get(), TimerForceOld, 1000, [&](Time) { return fired += 'b', 0u; }), timer.get());
  EXPECT_EQ(fired, "a");
  // A time that has passed runs the callback at once; 0 only disarms.
  TimerSet(timer.get(), TimerAbsolute, simulatedTime - 1, [&](Time) { return fired += 'c', 0u; });
  EXPECT_EQ(fired, "ac");
  TimerSet(timer.get(), 0, 500, [&](Time) { return fired += 'd', 0u; });
  // Neither 'd' nor 'e' runs: the old callback is dropped because the flag to force it is missing.
  TimerSet(timer.get(), TimerAbsolute, 0, [&](Time) { return fired += 'e', 0u; });
  server.AdvanceClock(1000);
  EXPECT_EQ(fired, "ac");
  EXPECT_FALSE(timer->Armed());
}

TEST(WaitHandlers, RunInBothOrdersAndMayBeRemovedMeanwhile) {
  std::string calls;
  // Declared ahead of the registration because the second handler captures it by reference in
  // order to remove the first.
  WaitHandlerId first{};
  first = RegisterBlockAndWakeupHandlers([&](WaitRequest&) { calls += 'a'; }, [&](int, SocketSet&) { calls += 'A'; });
  RegisterBlockAndWakeupHandlers([&](WaitRequest&) { calls += 'b'; },
                                 [&](int result, SocketSet&) {
                                   calls += 'B';
                                   if (result == 1) RemoveBlockAndWakeupHandlers(first);
                                 });
  // Round 0 gives "abBA". In round 1 'B' runs first and removes the first pair, so its 'A' is
  // skipped in the same pass: "abB". Round 2 has one pair left: "bB".
  for (const int result : {0, 1, 2}) {
    WaitRequest wait;
    BlockHandler(wait);
    WakeupHandler(result, wait.read);
  }
  // Drops the remaining handlers before the locals they refer to go out of scope.
  InitBlockAndWakeupHandlers();
  EXPECT_EQ(calls, "abBAabBbB");
}

TEST(WaitHandlers, TheScreensComeFirstBeforeTheWaitAndLastAfterIt) {
  // The handlers here capture nothing, so the string has to be static, and it is cleared in case
  // the test runs more than once.
  static std::string calls;
  calls.clear();
  SimulatedServer server;
  ScreenRec& screen = TheScreen();
  screen.blockData = &calls;
  screen.wakeupData = &calls;
  screen.BlockHandler = [](ScreenRec&, void* data, WaitRequest&) { *static_cast<std::string*>(data) += 's'; };
  screen.WakeupHandler = [](ScreenRec&, void* data, int, SocketSet&) { *static_cast<std::string*>(data) += 'S'; };
  RegisterBlockAndWakeupHandlers([](WaitRequest&) { calls += 'a'; }, [](int, SocketSet&) { calls += 'A'; });
  WaitRequest wait;
  BlockHandler(wait);
  WakeupHandler(0, wait.read);
  EXPECT_EQ(calls, "saAS");
}

// Carries the letter in the pointer value itself. It is not an address and must not be
// dereferenced. Equal letters give equal pointers, which lets a deletion find its entry.
void* Letter(char letter) { return reinterpret_cast<void*>(static_cast<intptr_t>(letter)); }

// A callback that appends its letter; the capital one also deletes the lowercase one, and '!' the whole list.
void Note(CallbackListPtr* list, void* data, void* callData) {
  const char letter = static_cast<char>(reinterpret_cast<intptr_t>(data));
  *static_cast<std::string*>(callData) += letter;
  if (letter == 'A') DeleteCallback(list, Note, Letter('a'));
  if (letter == '!') DeleteCallbackList(list);
}

TEST(CallbackList, CallsTheNewestFirstAndSkipsAnEntryDeletedDuringTheCall) {
  CallbackListPtr list = nullptr;
  std::string calls;
  CallCallbacks(&list, &calls);  // no list yet
  ASSERT_TRUE(AddCallback(&list, Note, Letter('a')));
  ASSERT_TRUE(list);
  ASSERT_TRUE(AddCallback(&list, Note, Letter('b')));
  ASSERT_TRUE(AddCallback(&list, Note, Letter('A')));
  // The order of calls is 'A', 'b', 'a'. The first deletes the last before its turn comes, so "Ab"
  // remains.
  CallCallbacks(&list, &calls);
  EXPECT_EQ(calls, "Ab");
  EXPECT_EQ(list->numDeleted, 0);  // swept when the call was over
  EXPECT_FALSE(DeleteCallback(&list, Note, Letter('a')));

  // Deleting the list during a call takes effect when the call is over.
  ASSERT_TRUE(AddCallback(&list, Note, Letter('!')));
  calls.clear();
  // '!' is the newest and deletes the list right at the start, yet 'A' and 'b' still get their
  // turn. Freeing the list at that point would break the walk through it.
  CallCallbacks(&list, &calls);
  EXPECT_EQ(calls, "!Ab");
  EXPECT_EQ(list, nullptr);
}

TEST(CallbackList, TheManagerDeletesEveryListAndAListMayBringItsOwnOperations) {
  static int ownCalls = 0;
  CallbackFuncsRec own = kDefaultCallbackFuncs;
  own.CallCallbacks = [](CallbackListPtr* list, void* callData) {
    ++ownCalls;
    // Passing the call on to the default operation is what makes the entries run; the replacement
    // itself just counts.
    kDefaultCallbackFuncs.CallCallbacks(list, callData);
  };
  CallbackListPtr first = nullptr;
  CallbackListPtr second = nullptr;
  ASSERT_TRUE(CreateCallbackList(&first, &own));
  ASSERT_TRUE(AddCallback(&first, Note, Letter('a')));
  // Adding to a null list creates one with the default operations, so the manager has two kinds of
  // lists to delete.
  ASSERT_TRUE(AddCallback(&second, Note, Letter('b')));
  std::string calls;
  CallCallbacks(&first, &calls);
  EXPECT_EQ(calls, "a");
  EXPECT_EQ(ownCalls, 1);
  // The manager also sets the two list variables to null, so they must still exist when it runs.
  DeleteCallbackManager();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST(XdmcpResetGuard, ObjectsToTheFourthResetInAMinute) {
  XdmcpResetGuard guard;
  // The minute is not a sliding one: at 62 s the resets at 20, 40 and 61 s are less than a minute
  // old, yet it passes. The count starts over at 61 s, after which 62, 63 and 64 s pass and 65 s
  // is the fourth to follow.
  for (const Time seconds : {0, 20, 40, 61, 62, 63, 64}) EXPECT_FALSE(guard.TooManyAfter(true, seconds * 1000));
  EXPECT_TRUE(guard.TooManyAfter(true, 65'000));
  // The objection starts the count over, so three more pass. The reset not caused by XDMCP clears
  // it again, without which the last one would be a fourth.
  for (const bool byXdmcp : {true, true, true, false, true}) EXPECT_FALSE(guard.TooManyAfter(byXdmcp, 66'000));
}

}  // namespace
}  // namespace testing
