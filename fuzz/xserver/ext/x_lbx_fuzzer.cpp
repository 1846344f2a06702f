// A proxy that sends arbitrary bytes: first its option list, then its stream, with one client carried or none.
#include <cstdlib>

#include "base/byte_writer.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/testing/request_soup.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace {

constexpr uint8_t kStartProxy = 1;
constexpr uint8_t kSwitch = 3;
constexpr uint8_t kNewClient = 4;
constexpr size_t kChunk = 64;

void SendRequest(testing::SimulatedClient& wire, uint8_t major, uint8_t minor, const base::ByteWriter& body) {
  base::ByteWriter request;
  request.U8(major).U8(minor).U16(0).Bytes(body.View()).Align(4);
  request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
  wire.SendBytes(request.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::SimulatedServer server{{.initExtensions = &xserver::LbxExtensionInit}};
  testing::SimulatedClient wire = server.Connect();
  testing::SimulatedClient bystander = server.Connect();
  const uint8_t major = wire.QueryExtension("LBX").U8(9);
  base::ByteReader in{{data, size}};
  const uint8_t mode = in.U8();
  SendRequest(wire, major, kStartProxy, base::ByteWriter{}.Bytes(in.Bytes(in.U8())));
  server.Run();
  // With a carried client, most of what follows is that client's requests.
  if (mode % 2 == 0) {
    SendRequest(wire, major, kNewClient, base::ByteWriter{}.U32(1).U8('l').U8(0).U16(11).U16(0).U32(0).U16(0));
    SendRequest(wire, major, kSwitch, base::ByteWriter{}.U32(1));
  }
  while (!in.AtEnd()) {
    wire.SendBytes(in.Bytes(std::min(kChunk, in.Remaining())));
    server.Run();
    wire.socket->fromServer.clear();
  }
  wire.Disconnect();
  if (!bystander.RoundTrip()) std::abort();
  return 0;
}
