/*
 * Keeps the open ports in a table by number and carries bytes between their links and the callers.
 * Peek refills an empty port from its echo or link, and Consume moves past what was used; Write
 * adds local echo and paces typed text on its way to the link. Ports are looked up with FindPort,
 * which also drops one whose line has ended and whose unread bytes are used up. A second table
 * counts the requests under way, which gives the busy and waiting states.
 */
#include "terminal/companions/vcomNGx/port.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/text.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/port_table.h"

namespace terminal::vcom {
namespace {

constexpr DWORD kMillisecondsPerTenth = 100;

// Call this with `unread` empty, because it overwrites the buffer that `unread` views. Echo goes
// first, and the link is read when no echo waits.
void Refill(Port& port) {
  size_t count = port.echo.copy(port.received.data(), port.received.size());
  port.echo.erase(0, count);
  if (count == 0 && !port.link->ended) {
    count = port.link->Receive(port.received);
    port.link->counters.received += static_cast<uint32_t>(count);
  }
  port.unread = {port.received.data(), count};
}

void SendPaced(Port& port, std::string_view bytes) {
  const DWORD characterDelay = port.settings.Number(Property::CharacterDelay);
  const DWORD lineDelay = port.settings.Number(Property::LineDelay) * kMillisecondsPerTenth;
  // Without a character delay the block is the whole text; with one it is at least 1, so that the
  // loop moves on.
  const size_t block = characterDelay ? std::max(CurrentEnvironment().limits().characterDelayBlock, 1) : bytes.size();
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, block);
    const size_t lineEnd = lineDelay ? piece.find('\r') : piece.npos;
    // A block of 3 that ends on the CR of "ab", CR, LF grows to 4 bytes, so that the pause comes
    // after the LF and not between the two.
    if (lineEnd != piece.npos) piece = bytes.substr(0, lineEnd + (bytes.substr(lineEnd).starts_with("\r\n") ? 2 : 1));
    port.link->Send(piece, Traffic::Typed);
    bytes.remove_prefix(piece.size());
    // After a line end the line delay takes the place of the character delay: 5 tenths give 500 ms
    // with nothing on top.
    if (const DWORD delay = lineEnd != piece.npos ? lineDelay : characterDelay) Sleep(delay);
  }
}

}  // namespace

std::map<PortHandle, Port>& OpenPorts() {
  static std::map<PortHandle, Port> ports;
  return ports;
}

Port* FindPort(PortHandle handle) {
  const auto found = OpenPorts().find(handle);
  if (found == OpenPorts().end()) return nullptr;
  Port& port = found->second;
  // An ended line can still be found while unread bytes are left. After that the lookup erases the
  // port, so a Port pointer must not be kept across another lookup of its number.
  if (!port.link->ended || !port.unread.empty()) return &port;
  Trace("lost " + port.settings.Description());
  OpenPorts().erase(found);
  return nullptr;
}

PortHandle AddPort(std::unique_ptr<Link> link, const ConnectionSettings& settings) {
  static PortHandle last = kNoPort;
  // Numbers count up from 1 and are not used again, so an old handle does not come to name a new
  // port.
  OpenPorts()[++last] = {std::move(link), settings};
  Trace("opened " + settings.Description());
  return last;
}

bool IsPortKnown(PortHandle port) { return FindPort(port) != nullptr; }

bool IsPortAttached(PortHandle handle) {
  const Port* port = FindPort(handle);
  return port && port->attached;
}

std::vector<PortHandle> ListPorts() {
  std::vector<PortHandle> handles;
  for (const auto& entry : OpenPorts()) handles.push_back(entry.first);
  // IsPortKnown can erase a port from the map, so it runs after the loop over the map has ended.
  std::erase_if(handles, [](PortHandle handle) { return !IsPortKnown(handle); });
  return handles;
}

PortHandle FindSuspendedPort(std::string_view name) {
  for (const PortHandle handle : ListPorts()) {
    const Port& port = *FindPort(handle);
    if (port.attached || name.empty()) continue;
    if (base::EqualsIgnoringCase(port.settings.Text(Property::Name), name)) return handle;
    if (base::EqualsIgnoringCase(ConnectDetails(handle), name)) return handle;
  }
  return kNoPort;
}

std::string PortTypeName(PortHandle handle) {
  const Port* port = FindPort(handle);
  return port ? port->settings.Text(Property::Type) : std::string{};
}

std::string ConnectDetails(PortHandle handle) {
  const Port* port = FindPort(handle);
  if (!port) return {};
  return port->settings.Text(port->settings.Transport() == Transport::Serial ? Property::Type : Property::Host);
}

std::string_view Peek(PortHandle handle) {
  Port* port = FindPort(handle);
  if (!port) return {};
  if (port->unread.empty()) Refill(*port);
  return port->unread;
}

void Consume(PortHandle handle, size_t count) {
  if (Port* port = FindPort(handle)) port->unread.remove_prefix(std::min(count, port->unread.size()));
}

size_t Read(PortHandle port, std::span<char> buffer) {
  const size_t count = Peek(port).copy(buffer.data(), buffer.size());
  Consume(port, count);
  return count;
}

void DropReceived(PortHandle port) { Consume(port, Peek(port).size()); }

void ResetPort(PortHandle handle) {
  DropReceived(handle);
  // Looked up again, because once the last bytes of an ended line are dropped the lookup erases
  // the port.
  if (Port* port = FindPort(handle)) port->link->Reset();
}

void WaitForActivity(PortHandle handle, std::chrono::milliseconds most) {
  const auto milliseconds = static_cast<DWORD>(most.count());
  Port* port = FindPort(handle);
  // Waits even without a port, so that a caller's loop does not spin.
  if (!port) return WaitForEventOrMessage({}, milliseconds);
  if (port->unread.empty() && port->echo.empty()) port->link->Wait(milliseconds);
}

bool Write(PortHandle handle, std::string_view bytes, Traffic traffic) {
  Port* port = FindPort(handle);
  if (!port || port->link->ended) return false;
  port->link->counters.sent += static_cast<uint32_t>(bytes.size());
  if (traffic == Traffic::Exact) {
    port->link->Send(bytes, traffic);
    return true;
  }
  if (port->link->WantsLocalEcho()) port->echo += base::ReplaceAll(bytes, "\r", "\r\n");
  SendPaced(*port, bytes);
  return true;
}

int TransmitRoom(PortHandle handle) {
  Port* port = FindPort(handle);
  if (!port) return -1;
  // 40000 queued bytes give 0, not a negative number, which would read as a missing port.
  return kIdleTransmitRoom - static_cast<int>(std::min<size_t>(port->link->Queued(), kIdleTransmitRoom));
}

namespace {

struct Requests {
  int running = 0;
  int waiting = 0;
};

std::map<PortHandle, Requests>& RequestsUnderWay() {
  static std::map<PortHandle, Requests> requests;
  return requests;
}

const Requests* RequestsOn(PortHandle port) {
  const auto found = RequestsUnderWay().find(port);
  return found == RequestsUnderWay().end() ? nullptr : &found->second;
}

}  // namespace

PortRequest::PortRequest(PortHandle port, bool waiting) : port_(port) {
  ++RequestsUnderWay()[port_].running;
  SetWaiting(waiting);
}

PortRequest::~PortRequest() {
  // Must come before the erase: SetWaiting looks up with [] and would create the entry again, and
  // IsBusy goes by the entry's presence alone.
  SetWaiting(false);
  if (--RequestsUnderWay()[port_].running == 0) RequestsUnderWay().erase(port_);
}

void PortRequest::SetWaiting(bool waiting) {
  // A repeated value changes nothing, so a request adds at most 1 to the waiting count and its
  // destructor takes off just what it added.
  if (waiting == std::exchange(waiting_, waiting)) return;
  RequestsUnderWay()[port_].waiting += waiting ? 1 : -1;
}

bool IsBusy(PortHandle port) { return RequestsOn(port) != nullptr; }

uint16_t PortState(PortHandle handle) {
  const Port* port = FindPort(handle);
  if (!port) return kPortHostGone;
  uint16_t state = 0;
  if (port->attached) state |= kPortAttached;
  if (port->link->ended) state |= kPortHostGone;
  if (IsBusy(handle)) state |= kPortBusy;
  return state;
}

int WaitState(PortHandle port) {
  const Requests* requests = RequestsOn(port);
  return requests && requests->waiting > 0 ? kWaitingState : 0;
}

void SetBreak(PortHandle handle, bool on) {
  if (Port* port = FindPort(handle)) port->link->SetBreak(on);
}

bool SetDisconnectSignal(PortHandle handle, bool on) {
  Port* port = FindPort(handle);
  if (port) port->link->SetDisconnectSignal(on);
  return port != nullptr;
}

void SetWindowSize(PortHandle handle, int columns, int rows) {
  if (Port* port = FindPort(handle)) port->link->SetWindowSize(columns, rows);
}

Signals ReadSignals(PortHandle handle) {
  Port* port = FindPort(handle);
  return port ? port->link->ReadSignals() : Signals{};
}

LineCounters ReadCounters(PortHandle handle) {
  const Port* port = FindPort(handle);
  return port ? port->link->counters : LineCounters{};
}

}  // namespace terminal::vcom
