// Top-level windows and keys, against what Windows and Winsock need for the same.
#include "bench/ratio.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace testing;

constexpr xcb_rectangle_t kPlace{100, 100, 200, 150};

void AwaitEvent(const XClient& client, int type) {
  xcb_flush(client);
  while (const XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(client)}) {
    if (event->response_type == type) return;
  }
  throw std::runtime_error{"the X server closed the connection"};
}

void TopLevels(const XServer& server) {
  constexpr int kCount = 200;
  const XClient client = server.Connect();
  // Named before it is mapped, as a client's main windows are: a window without a name is made again at its map,
  // as a tool window without a task-bar button.
  const double ours = bench::Seconds([&] {
    for (int made = 0; made < kCount; ++made) {
      const xcb_window_t window = client.CreateWindow(
          client.Root(), kPlace, {{XCB_CW_BACK_PIXEL, 0xFFFFFF}, {XCB_CW_EVENT_MASK, XCB_EVENT_MASK_EXPOSURE}});
      xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 4, "Bare");
      xcb_map_window(client, window);
      AwaitEvent(client, XCB_EXPOSE);
      xcb_destroy_window(client, window);
    }
    client.Sync();
  });

  // The bare program is asked for each window on a socket and answers once it is shown, as the server is.
  constexpr size_t kRequestBytes = 48;
  const std::string makeWindow(kRequestBytes, '\1');
  const std::string destroyWindow(kRequestBytes, '\0');
  const int port = FreePort();
  server.TheDesktop().Start("bare_windows.exe", std::to_string(port));
  TcpConnection bareClient = TcpConnection::Connect(port);
  const double bare = bench::Seconds([&] {
    for (int made = 0; made < kCount; ++made) {
      bareClient.Send(makeWindow);
      bareClient.Receive(32);
    }
    bareClient.Send(destroyWindow);
    bareClient.Receive(32);
  });
  bench::PrintRatio("x.toplevel", kCount / ours, kCount / bare);
}

// Keys that arrive in a second, one after the other. The time includes the test driver's way to the window.
void Keys(const XServer& server) {
  constexpr int kKeyDown = 0x100;
  constexpr int kKeyUp = 0x101;
  constexpr int kScanCodeOfA = 0x1E0001;
  const XClient client = server.Connect();
  const xcb_window_t id = client.CreateWindow(
      client.Root(), kPlace, {{XCB_CW_EVENT_MASK, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE}});
  client.SetTitle(id, "Keys");
  client.MapAndWait(id);
  const Window window = XServer::TopLevel("Keys");
  window.Activate();
  const double ours = bench::Rate(2, [&] {
    window.Post(kKeyDown, 'A', kScanCodeOfA);
    AwaitEvent(client, XCB_KEY_PRESS);
    window.Post(kKeyUp, 'A', kScanCodeOfA);
    AwaitEvent(client, XCB_KEY_RELEASE);
  });

  // The bare window is sent its keys the same way, and answers each on its socket.
  const int port = FreePort();
  server.TheDesktop().Start("bare_keys.exe", std::to_string(port));
  TcpConnection bare = TcpConnection::Connect(port);
  const Window bareWindow = Desktop::WaitForWindow({"BareKeys", "BareKeys"});
  bareWindow.Activate();
  bench::PrintRatio("x.keylatency", ours, bench::Rate(2, [&] {
                      bareWindow.Post(kKeyDown, 'A', kScanCodeOfA);
                      bare.Receive(32);
                      bareWindow.Post(kKeyUp, 'A', kScanCodeOfA);
                      bare.Receive(32);
                    }));
}

}  // namespace

int main() {
  const XServer server;
  TopLevels(server);
  Keys(server);
}
