// The first bytes of a connection from a host that is not admitted.
#include <cstdlib>

#include "xserver/testing/simulation/simulated_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kStranger = 0x0A000003;
  static testing::SimulatedServer server;
  server.reports.clear();
  testing::SimulatedClient stranger = server.Open(kStranger);
  // Half of the inputs are the policy of a security query, which mutation alone would hardly reach.
  if (size > 0 && data[0] % 2 != 0) stranger.SetUp({"XC-QUERY-SECURITY-1", std::string(data + 1, data + size)});
  stranger.SendBytes({data, size});
  server.Run();
  if (xserver::clientTable.nClients != 0) std::abort();
  stranger.Disconnect();
  return 0;
}
