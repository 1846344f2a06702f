// The sleep queue: who wakes when, and in which order, also across a wrap of the clock.
#include "xserver/ext/support/sleep_until.h"

#include <gtest/gtest.h>

#include "xserver/core/scheduler/server_time.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

std::vector<int> woken;

void NoteWaking(xserver::ClientRec& client, void*) { woken.push_back(client.index); }

TEST(SleepUntil, SleepersWakeByTimeAndThoseOfOneTimeInTheOrderTheyWentToSleep) {
  SimulatedServer server;
  std::vector<SimulatedClient> clients;
  std::vector<int> indices;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(server.Connect());
    indices.push_back(clients.back().Record().index);
  }
  const auto index = [&](int i) { return indices[i]; };
  woken.clear();
  xserver::UpdateCurrentTime();
  const xserver::TimeStamp start = xserver::currentTime;
  // The first sleeps longest, and the clock wraps before the last ones wake.
  const uint32_t untilWrap = 0u - start.milliseconds;
  const uint32_t delays[] = {untilWrap + 900, 300, untilWrap + 500, 300, untilWrap + 500};
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(xserver::ClientSleepUntil(clients[i].Record(), xserver::TimeStampAfter(start, delays[i]), &NoteWaking));

  SimulatedServer::AdvanceClock(299);
  EXPECT_TRUE(woken.empty());
  SimulatedServer::AdvanceClock(1);
  EXPECT_EQ(woken, (std::vector{index(1), index(3)}));

  // One that goes while it sleeps disturbs none of the others, and wakes in its place.
  clients[2].Disconnect();
  woken.clear();
  SimulatedServer::AdvanceClock(untilWrap + 500 - 300 - 1);
  EXPECT_TRUE(woken.empty());
  SimulatedServer::AdvanceClock(1);
  EXPECT_EQ(woken, (std::vector{index(2), index(4)}));
  SimulatedServer::AdvanceClock(399);
  EXPECT_EQ(woken.size(), 2u);
  SimulatedServer::AdvanceClock(1);
  EXPECT_EQ(woken, (std::vector{index(2), index(4), index(0)}));
}

}  // namespace
}  // namespace testing
