// The bytes on the wire of one client's run of requests, sent directly and carried by a proxy over a compressed
// stream with delta coding. The figures are bytes, so the ratio is how many times fewer LBX sends.
#include <xcb/xproto.h>

#include <functional>

#include "bench/ratio.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace {

using namespace testing;

using Sender = std::function<void(uint8_t opcode, uint8_t data, const base::ByteWriter& body)>;

// What a small drawing program does: a window, some GCs, many rectangles and lines, a text property read back, and
// the round trips of its toolkit.
void ClientRun(uint32_t idBase, uint32_t root, const Sender& send) {
  constexpr int kFrames = 200;
  const uint32_t window = idBase + 1;
  send(XCB_CREATE_WINDOW, 0,
       base::ByteWriter{}.U32(window).U32(root).U32(0).U16(400).U16(300).U16(0).U16(1).U32(0).U32(0));
  send(XCB_MAP_WINDOW, 0, base::ByteWriter{}.U32(window));
  for (uint32_t gc = 0; gc < 4; ++gc)
    send(XCB_CREATE_GC, 0,
         base::ByteWriter{}.U32(idBase + 2 + gc).U32(window).U32(XCB_GC_FOREGROUND).U32(gc * 0x3F3F3F));
  const std::string title(60, 't');
  send(XCB_CHANGE_PROPERTY, XCB_PROP_MODE_REPLACE,
       base::ByteWriter{}.U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_STRING).U8(8).Zeros(3).U32(60).Text(title));
  for (int frame = 0; frame < kFrames; ++frame) {
    const uint32_t gc = idBase + 2 + frame % 4;
    base::ByteWriter rectangles;
    rectangles.U32(window).U32(gc);
    for (int index = 0; index < 8; ++index)
      rectangles.I16(static_cast<int16_t>(frame + 10 * index)).I16(static_cast<int16_t>(index * 20)).U16(30).U16(12);
    send(XCB_POLY_FILL_RECTANGLE, 0, rectangles);
    send(XCB_POLY_LINE, XCB_COORD_MODE_ORIGIN,
         base::ByteWriter{}
             .U32(window)
             .U32(gc)
             .I16(0)
             .I16(static_cast<int16_t>(frame))
             .I16(399)
             .I16(static_cast<int16_t>(frame)));
    send(XCB_GET_GEOMETRY, 0, base::ByteWriter{}.U32(window));
    send(XCB_GET_INPUT_FOCUS, 0, base::ByteWriter{});
    if (frame % 20 == 0)
      send(XCB_GET_PROPERTY, 0,
           base::ByteWriter{}.U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_STRING).U32(0).U32(100));
  }
}

size_t DirectBytes() {
  SimulatedServer server;
  SimulatedClient client = server.Connect();
  size_t bytes = 0;
  ClientRun(client.IdBase(), client.Root(), [&](uint8_t opcode, uint8_t data, const base::ByteWriter& body) {
    base::ByteWriter request;
    request.U8(opcode).U8(data).U16(0).Bytes(body.View()).Align(4);
    request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
    bytes += request.Size();
    client.SendBytes(request.View());
    SimulatedServer::Run();
    bytes += client.socket->fromServer.size();
    client.socket->fromServer.clear();
  });
  return bytes;
}

size_t ProxiedBytes() {
  SimulatedServer server{{.initExtensions = &xserver::LbxExtensionInit}};
  SimulatedClient wire = server.Connect();
  WireProxy proxy{wire};
  base::ByteWriter options;
  options.U8(1).U8(2).U8(14).U8(1).U8(7).Text("XC-ZLIB").U8(3).U8(1).U8(6);
  proxy.Start(options.View(), true);
  const size_t startBytes = proxy.BytesSent() + proxy.BytesReceived();
  const ProxyMessage answer = proxy.AddClient(1);
  ClientRun(answer.U32(12), wire.Root(),
            [&](uint8_t opcode, uint8_t data, const base::ByteWriter& body) { proxy.Send(1, opcode, data, body); });
  proxy.Drain();
  return proxy.BytesSent() + proxy.BytesReceived() - startBytes;
}

}  // namespace

int main() {
  const size_t plain = DirectBytes();
  const size_t lbx = ProxiedBytes();
  bench::PrintRatio("x.lbx", static_cast<double>(plain), static_cast<double>(lbx));
  return 0;
}
