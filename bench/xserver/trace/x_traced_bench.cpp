// Rectangles drawn a second while a full trace records the client, against the same server with no trace running.
#include "bench/ratio.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace testing;

constexpr int kTraceCommand = 0x50;
constexpr int kTraceFile = 23014;
constexpr int kStart = 23022;
constexpr int kStop = 23023;
constexpr int kAllClients = 23026;
constexpr int kFullData = 23030;
constexpr int kRequestsInRound = 200;
constexpr int kRectanglesInRequest = 8;

// The body is built once, so a round costs 200 sends of 8 rectangles, 1600 in all. The round trip
// at the end makes the client wait for the server; without it the rate would count requests that
// are only queued.
double DrawingRate(RawClient& client, uint32_t window, uint32_t gc) {
  base::ByteWriter body = client.Body();
  body.U32(window).U32(gc);
  // The rectangles start at x 0, 9 and so on up to 63 and are 8 wide, so they neither touch nor
  // leave the 200 pixel window.
  for (int i = 0; i < kRectanglesInRequest; ++i) body.I16(static_cast<int16_t>(i * 9)).I16(5).U16(8).U16(8);
  return bench::Rate(kRequestsInRound * kRectanglesInRequest, [&] {
    for (int i = 0; i < kRequestsInRound; ++i) client.Send(XCB_POLY_FILL_RECTANGLE, 0, body);
    client.RoundTrip();
  });
}

}  // namespace

int main() {
  const XServer server;
  RawClient client = server.ConnectRaw();
  const uint32_t window = client.NewId();
  client.Send(XCB_CREATE_WINDOW, 0,
              client.Body().U32(window).U32(client.Root()).U16(0).U16(0).U16(200).U16(200).U16(0).U16(1).U32(0).U32(0));
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  const uint32_t gc = client.NewId();
  client.Send(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(window).U32(0));
  // Window and graphics context must exist before the clock starts.
  client.RoundTrip();
  const double untraced = DrawingRate(client, window, gc);

  server.CommandWindow().Post(kWmSysCommand, kTraceCommand);
  const Window dialog = Desktop::WaitForDialog("X Protocol Trace");
  dialog.Item(kTraceFile).SetText(server.UserDirectory().WindowsPath("bench.trc"));
  dialog.Item(kFullData).SetChecked(true);
  dialog.Item(kAllClients).Click();
  dialog.Item(kStart).Click();
  // Drawing before the Stop button is enabled could be measured without the trace, which would
  // raise the traced rate.
  WaitFor([&] { return dialog.Item(kStop).Enabled(); }, "the trace to start");
  // Only new clients and those connected at the start are traced; this one was connected.
  const double traced = DrawingRate(client, window, gc);
  dialog.Item(kStop).Click();
  bench::PrintRatio("x.traced", traced, untraced);
  return 0;
}
