#include "xserver/testing/simulation/simulated_server.h"

#include <algorithm>
#include <stdexcept>

#include "xserver/core/access/authorization.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_cycle.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/server/generation.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/transport/transport_table.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/testing/simulation/blank_screen.h"

namespace testing {
namespace {

using namespace xserver;

constexpr Time kStartTime = 0xFFFFF000;
constexpr uint32_t kClockStep = 100;

SimulatedServer* running = nullptr;
bool interrupted = false;

std::string MessageText(Message message, Inserts inserts) {
  static const std::map<int, std::string_view> kTexts{
#define MESSAGE(name, number, text) {number, text},
#include "xserver/core/report/messages.inc"
#undef MESSAGE
  };
  return FillInserts(kTexts.at(static_cast<int>(message)), inserts);
}

void EndRunningGeneration() {
  RaiseDispatchException(DispatchException::Reset);
  KillAllClients();
  EndGeneration();
  dispatchState.exception = 0;
}

}  // namespace

ClientRec& SimulatedClient::Record() const { return *ClientOf(IdBase()); }

void SimulatedClient::Disconnect() const {
  socket->closedByPeer = true;
  SimulatedServer::Run();
}

bool SimulatedClient::IsClosed() const {
  SimulatedServer::Run();
  return socket->closedByServer;
}

SimulatedServer::SimulatedServer(const SimulationOptions& options) : options_(options) {
  running = this;
  simulatedTime = kStartTime;
  network.hosts.insert(options.hosts.begin(), options.hosts.end());
  InstallHooks();
  LoadServerSettings();
  transportStatus = {};
  TransportOperations operations = kUndefinedOperations;
  operations.socket = LibrarySocket;
  operations.hostByName = LibraryHostByName;
  operations.hostName = LibraryHostName;
  operations.hostByAddress = LibraryHostByAddress;
  transportTable.Row(Transport::Tcp) = {operations, "", LibraryKind::WindowsSockets, Message::WindowsSockets};
  SetTransportLibrary(Transport::Tcp, &network);
  ResetSocketErrorCounts();
  ResetAuthorization();
  CreateWellKnownSockets();
  InitServer();
  StartGeneration();
  drawingCalls.clear();
}

SimulatedServer::~SimulatedServer() {
  XdmcpOpen(XdmcpState::Off);
  XdmcpRestart();
  XdmcpRegisterBroadcastAddress(std::nullopt);
  xdmcpOptions = {};
  EndRunningGeneration();
  FreeServer();
  SetTransportLibrary(Transport::Tcp, nullptr);
  ResetTransportTable(Transport::Tcp);
  settingStoreHooks = {};
  reportHooks = {};
}

void SimulatedServer::InstallHooks() {
  InterruptWait = [] { interrupted = true; };
  ReadSystemClock = [] { return simulatedTime; };
  settingStoreHooks.GetNumeric = [](Setting id) {
    return running->options_.numbers.try_emplace(id, FindSetting(id)->initial).first->second;
  };
  settingStoreHooks.GetString = [](StringSetting id) {
    return running->options_.strings.try_emplace(id, FindSetting(id)->initial).first->second;
  };
  settingStoreHooks.SetNumeric = [](Setting id, int32_t value) { running->options_.numbers[id] = value; };
  settingStoreHooks.SetString = [](StringSetting id, const std::string& value) {
    running->options_.strings[id] = value;
    return true;
  };
  reportHooks.Format = MessageText;
  reportHooks.Report = [](ReportKind, WindowHandle, Message message, Inserts) {
    running->reports.push_back(message);
    return running->userAnswer;
  };
  InitExtensions = options_.initExtensions;
  InstallBlankScreen();
}

SimulatedClient SimulatedServer::Open(uint32_t from, base::ByteOrder order) {
  const std::shared_ptr<FakeSocket> socket = network.ConnectFrom(from);
  const auto send = [socket](std::string_view bytes) { socket->toServer += bytes; };
  const auto receive = [socket](size_t count) {
    std::string bytes;
    for (size_t before = SIZE_MAX; bytes.size() < count && bytes.size() != before;) {
      if (socket->fromServer.empty()) Run();
      before = bytes.size();
      bytes += socket->fromServer.substr(0, count - before);
      socket->fromServer.erase(0, bytes.size() - before);
    }
    return bytes;
  };
  return {RawClient{{send, receive}, order}, socket};
}

SimulatedClient SimulatedServer::Connect(base::ByteOrder order) {
  SimulatedClient client = Open(kLoopbackAddress, order);
  if (!client.SetUp().Accepted()) throw std::runtime_error{"the simulated server refused a client"};
  return client;
}

void SimulatedServer::Run() {
  for (bool idle = false; !idle && !dispatchState.Ending();) {
    interrupted = false;
    if (std::optional<SocketWait> wait = PrepareSelect()) {
      wait->result = TransSelect(wait->sets, 0);
      wait->error = TransLastError();
      if (GrabBroken(*wait)) {
        BreakServerGrab();
      } else {
        if (wait->result > 0) NoteSelectResult(*wait);
        RunWakeupHandlers(*wait);
        if (wait->result <= 0) AfterEmptySelect(*wait);
      }
      idle = wait->result <= 0;
    }
    ServeReadyClients();
    socketSets.readable = {};
    ProcessMainThreadWork();
    idle = idle && !interrupted && socketSets.Ready().Empty() &&
           (socketSets.outputPending - socketSets.writeBlocked).Empty();
  }
}

void SimulatedServer::AdvanceClock(uint32_t millis) {
  for (uint32_t step = 0; millis > 0; millis -= step) {
    step = std::min(millis, kClockStep);
    simulatedTime += step;
    Run();
  }
}

void SimulatedServer::Reset() {
  EndRunningGeneration();
  LoadServerSettings();
  StartGeneration();
}

size_t SimulatedServer::TimesReported(Message message) const { return std::ranges::count(reports, message); }

}  // namespace testing
