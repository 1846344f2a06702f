// Requests of two clients, one of each byte order, through a whole server generation.
#include <cstdlib>

#include "xserver/testing/request_soup.h"
#include "xserver/testing/simulation/simulated_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::SimulatedServer server;
  testing::SimulatedClient little = server.Connect(base::ByteOrder::Little);
  testing::SimulatedClient big = server.Connect(base::ByteOrder::Big);
  testing::SimulatedClient bystander = server.Connect();
  testing::RequestSoup soup{little};
  for (base::ByteReader in{{data, size}}; !in.AtEnd();) {
    // The first byte of a round picks the client and the second a number below 128: 3 and 130 give
    // the big-endian client and 2. The soup reads on from the same input.
    testing::SimulatedClient& client = in.U8() % 2 == 0 ? little : big;
    soup.Send(client, in.U8() % 128, in);
    server.Run();
    client.socket->fromServer.clear();
  }
  little.Disconnect();
  big.Disconnect();
  // Whatever the two clients did, a third one must still get its answer.
  if (!bystander.RoundTrip()) std::abort();
  return 0;
}
