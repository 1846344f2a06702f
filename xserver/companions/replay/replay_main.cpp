// The trace replay program: it connects to the server once for each client of a trace file and sends the client's
// requests again, in the order of the file. Its window stays until it is closed, and with it the connections.
//
//   replay -s"settings" -f"trace file"
#include <winsock2.h>
#include <windows.h>

#include <ws2tcpip.h>

#include <memory>
#include <string>
#include <vector>

#include "base/win/files.h"
#include "base/win/socket.h"
#include "base/win/window.h"
#include "xserver/companions/replay/replay_script.h"
#include "xserver/companions/replay/resource_ids.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/trace/report/message_view.h"

namespace xserver::replay {
namespace {

constexpr char kWindowClass[] = "ZTReplayClass";
constexpr int kFirstDisplayPort = 6000;
constexpr UINT_PTR kDrainTimer = 1;
constexpr UINT kDrainMillis = 50;
constexpr DWORD kSetupPatience = 10000;

// The server's side of one recorded client. An empty socket means that the client's requests are
// skipped.
struct Connection {
  win::Socket socket;
  uint32_t idBase = 0;
};

// Throws away what the server has sent. The socket must be non-blocking: the loop ends when recv
// finds nothing more, and would otherwise wait there.
void Drain(SOCKET socket) {
  char buffer[4096];
  while (recv(socket, buffer, sizeof buffer, 0) > 0) {
  }
}

bool SendAll(SOCKET socket, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int result =
        send(socket, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
    if (result > 0) {
      sent += static_cast<size_t>(result);
      continue;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    // The send buffer is full. The server may itself be held up by replies that nobody reads, so
    // these are taken out before the next try.
    Drain(socket);
    Sleep(1);
  }
  return true;
}

// Reads the set-up reply and gives the resource-id base, or nothing when the server refused.
std::optional<uint32_t> ReadSetup(SOCKET socket) {
  std::vector<uint8_t> reply;
  const DWORD start = GetTickCount();
  // The first 8 bytes tell how long the reply is; until they are in, no more than them is asked
  // for.
  size_t wanted = 8;
  // The unsigned difference stays right when the tick count wraps.
  while (reply.size() < wanted && GetTickCount() - start < kSetupPatience) {
    char buffer[4096];
    const int got = recv(socket, buffer, static_cast<int>(std::min(sizeof buffer, wanted - reply.size())), 0);
    if (got > 0) {
      reply.insert(reply.end(), buffer, buffer + got);
      // Bytes 6 and 7 count the 4-byte words that follow the prefix: a count of 50 makes 8 + 200 =
      // 208 bytes.
      if (reply.size() >= 8) wanted = 8 + size_t{static_cast<uint16_t>(reply[6] | reply[7] << 8)} * 4;
    } else if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
      return std::nullopt;
    } else {
      Sleep(1);
    }
  }
  // A first byte of 1 means success, and the id base takes up bytes 12 to 15.
  if (reply.size() < 16 || reply[0] != 1) return std::nullopt;
  return trace::MessageView{reply}.U32(12);
}

win::Socket Connect(int port) {
  win::Socket socket{::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!socket || connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  socket.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  // This comes after connect, which on a non-blocking socket would return at once with an error
  // and be taken for a failure.
  socket.SetNonBlocking();
  return socket;
}

// Owns the connections, so they last as long as the window, and keeps reading from them on a timer
// once the replay has been sent.
class ReplayWindow final : public win::Window {
 public:
  std::vector<Connection> connections;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kDrainTimer) {
      for (const Connection& connection : connections)
        if (connection.socket) Drain(connection.socket.Get());
      return 0;
    }
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
      return 0;
    }
    return Window::OnMessage(message, wParam, lParam);
  }
};

// Gives the exit code: 2 when the trace file cannot be read, 3 when Winsock or the window fails,
// otherwise 0 once the window is closed. A client that cannot connect does not change it.
int Replay(const std::string& commandLine) {
  const std::string settings = CommandLineOption(commandLine, 's');
  const std::string traceFile = CommandLineOption(commandLine, 'f');
  if (!settings.empty()) ztctrl::UseConfiguration(settings);
  const std::optional<base::ByteVector> file = win::ReadWholeFile(traceFile);
  if (!file) return 2;
  trace::BytesInput input{*file};
  const ReplayScript script = ReadReplayScript(input);

  // Declared before the window, so that it is destroyed after the window's sockets.
  const win::Winsock winsock;
  if (!winsock) return 3;
  ReplayWindow window;
  win::Window::Register({.lpszClassName = kWindowClass});
  if (!window.Create({.className = kWindowClass,
                      .title = "X Trace Replay",
                      .style = WS_OVERLAPPEDWINDOW,
                      .width = 320,
                      .height = 80}))
    return 3;
  ShowWindow(window.Hwnd(), SW_SHOWMINNOACTIVE);
  // Display 1 listens on port 6001.
  const int port = kFirstDisplayPort + ztctrl::GetNumeric(xserver::Setting::DisplayNumber);
  // Has the same indexes as script.clients, so that step.client serves for both.
  window.connections.resize(script.clients.size());
  for (const ReplayStep& step : script.steps) {
    Connection& connection = window.connections[step.client];
    if (step.opens) {
      connection.socket = Connect(port);
      if (!connection.socket || !SendAll(connection.socket.Get(), ConnectionRequest())) continue;
      const std::optional<uint32_t> base = ReadSetup(connection.socket.Get());
      // With the socket empty, the later steps of a refused client are passed over.
      if (!base) connection.socket.Reset();
      connection.idBase = base.value_or(0);
      continue;
    }
    if (!connection.socket) continue;
    // The script is const and the ids are moved in place, hence the copy.
    std::vector<uint8_t> request = step.request;
    const ReplayClient& client = script.clients[step.client];
    // With the mask 0x003FFFFF, id 0x00400001 of the base 0x00400000 becomes 0x00600001 when the
    // new base is 0x00600000.
    MoveResourceIds(request, client.idBase, client.idMask, connection.idBase);
    if (!SendAll(connection.socket.Get(), request)) connection.socket.Reset();
  }
  // Nothing is sent from here on, so SendAll no longer drains the sockets and the timer takes
  // over.
  SetTimer(window.Hwnd(), kDrainTimer, kDrainMillis, nullptr);
  MSG message;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace
}  // namespace xserver::replay

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  return xserver::replay::Replay(commandLine ? commandLine : "");
}
