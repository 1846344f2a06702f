#include "inetd/daemon/worker.h"

#include "inetd/daemon/events.h"
#include "inetd/daemon/hidden_window.h"
#include "inetd/daemon/server_table.h"

namespace inetd {
namespace {

constexpr UINT kStartListener = 8984;

// Closing travels from the configuration window to the server-thread window and on to the main window.
void PassOnClose(HWND next) {
  if (next) PostMessageA(next, WM_CLOSE, 0, 0);
}

class ServerThreadWindow : public HiddenWindow {
 public:
  explicit ServerThreadWindow(ServerTable& servers) : servers_(servers) {}

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kStartListener) servers_.StartListener(Hwnd());
    if (message == WM_CLOSE) PassOnClose(FindWindowA(kMainWindowClass, nullptr));
    return HiddenWindow::OnMessage(message, wParam, lParam);
  }

  ServerTable& servers_;
};

class ConfigurationWindow : public HiddenWindow {
 public:
  explicit ConfigurationWindow(ServerTable& servers) : servers_(servers) {}

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kStartServerRequest:
        if (!servers_.StartServer(wParam)) ReportError(Event::StartRequestFailed);
        return 0;
      case kStopServerRequest:
        if (!servers_.StopServer(wParam, lParam)) ReportError(Event::StopRequestFailed);
        return 0;
      case kStartTypeRequest:
        if (!servers_.SetStartType(wParam, lParam == 1)) ReportError(Event::StartTypeRequestFailed);
        return 0;
      case kRefreshRequest:
        servers_.RefreshLibraryServers();
        return 0;
      case WM_CLOSE:
        PassOnClose(GetParent(Hwnd()));
        [[fallthrough]];
      default:
        return HiddenWindow::OnMessage(message, wParam, lParam);
    }
  }

  ServerTable& servers_;
};

}  // namespace

Worker::~Worker() {
  SetEvent(ending_);
  Resume();
  thread_.Join();
}

bool Worker::Start() {
  return thread_.Start([this] { Run(); });
}

void Worker::Suspend() {
  if (!std::exchange(suspended_, true)) SuspendThread(thread_.Handle());
}

void Worker::Resume() {
  if (std::exchange(suspended_, false)) ResumeThread(thread_.Handle());
}

void Worker::ReportServing(bool serving) {
  std::call_once(reported_, [&] { serving_.set_value(serving); });
}

void Worker::Run() {
  if (const win::Winsock winsock; !winsock) {
    ReportWinsockError(Event::WinsockFailed, winsock.Error());
  } else if (auto servers = std::make_unique<ServerTable>(ending_); servers->Load()) {
    Serve(*servers);
    servers->StopAllServers();
    // The threads of a library that would not stop still point into the table.
    std::ignore = servers.release();
  }
  ReportServing(false);
  ReportInformation(Event::WorkerEnded);
}

void Worker::Serve(ServerTable& servers) {
  if (const win::Handle dataReady{OpenEventA(EVENT_MODIFY_STATE, FALSE, kDataReadyEventName)}) SetEvent(dataReady);

  ServerThreadWindow window{servers};
  const bool withoutWindow = insideService_ && CurrentPlatform() == Platform::Nt;
  if (!(withoutWindow ? servers.StartListener(nullptr) : window.CreateHidden("SERVERTHREAD"))) return;

  Thread configuration;
  if (!configuration.Start([&, parent = window.Hwnd()] { RunConfiguration(servers, parent); })) return;
  RunMessageLoop(ending_);
  SetEvent(ending_);
  window.Destroy();
}

void Worker::RunConfiguration(ServerTable& servers, HWND serverThreadWindow) {
  servers.StartServersAtStartup();
  if (serverThreadWindow) PostMessageA(serverThreadWindow, kStartListener, 0, 0);

  ConfigurationWindow window{servers};
  const bool created = window.CreateHidden("SERVERCONFTHREAD", serverThreadWindow);
  servers.PublishConfigurationWindow(window.Hwnd());
  ReportServing(created);
  if (created) RunMessageLoop(ending_);
}

}  // namespace inetd
