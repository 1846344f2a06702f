// Ports: the open lines to hosts, known by small numbers. A port outlives the connection object that opened it, which
// is how a connection is suspended. Every function is harmless on a number that names no port.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terminal::vcom {

using PortHandle = int;
inline constexpr PortHandle kNoPort = 0;

// False for a port that has been closed, and for one whose host has gone and whose last byte has been read.
bool IsPortKnown(PortHandle port);
// Whether a connection object has the port; one that none has is suspended.
bool IsPortAttached(PortHandle port);
std::vector<PortHandle> ListPorts();
// By connection name or host name; kNoPort when there is none.
PortHandle FindSuspendedPort(std::string_view name);

std::string PortTypeName(PortHandle port);
// Where the port leads, such as "alpha" or "COM1".
std::string ConnectDetails(PortHandle port);

// The received bytes that have not been consumed. Never waits. The view lasts until the next call about the port.
std::string_view Peek(PortHandle port);
void Consume(PortHandle port, size_t count);
size_t Read(PortHandle port, std::span<char> buffer);
void DropReceived(PortHandle port);
// Drops what waits in both directions and releases a line that flow control has stopped.
void ResetPort(PortHandle port);

// Returns when the port may have something to read or room to write, when a window message waits, or after the time.
void WaitForActivity(PortHandle port, std::chrono::milliseconds most);

// Typed text gets the connection's line ends, echo and delays; the bytes of a file transfer get none of them.
enum class Traffic { Typed, Exact };

// What the line does not take at once is queued. False when the port is gone.
bool Write(PortHandle port, std::string_view bytes, Traffic traffic = Traffic::Typed);

inline constexpr int kIdleTransmitRoom = 32767;
// How many more bytes may be queued without running ahead of the line; -1 when the port is gone.
int TransmitRoom(PortHandle port);

// A request of the library that is under way on a port, for as long as it lives; kNoPort stands for a connection that
// has no port yet. While `waiting` it waits for the line, the modem or the host.
class [[nodiscard]] PortRequest {
 public:
  explicit PortRequest(PortHandle port, bool waiting = false);
  ~PortRequest();
  PortRequest(const PortRequest&) = delete;
  PortRequest& operator=(const PortRequest&) = delete;

  void SetWaiting(bool waiting);

 private:
  PortHandle port_;
  bool waiting_ = false;
};

bool IsBusy(PortHandle port);

// The bits of a port's state word.
inline constexpr uint16_t kPortAttached = 0x0001;  // a connection object has the port
inline constexpr uint16_t kPortHostGone = 0x0004;  // the host has ended the line; only unread bytes are left
inline constexpr uint16_t kPortBusy = 0x8000;      // a request of the library is under way on it
// A port in any of these states cannot be taken over by another connection.
inline constexpr uint16_t kPortUnavailable = kPortAttached | kPortHostGone | kPortBusy;
// A number that names no port reads as gone.
uint16_t PortState(PortHandle port);
inline constexpr int kWaitingState = 32;
// kWaitingState while a request on the port waits, else 0.
int WaitState(PortHandle port);

void SetBreak(PortHandle port, bool on);
// Drops or raises the data-terminal-ready signal; a network connection ends. False when the port is gone.
bool SetDisconnectSignal(PortHandle port, bool on);
void SetWindowSize(PortHandle port, int columns, int rows);

struct Signals {
  bool clearToSend = false;
  bool dataSetReady = false;
  bool carrier = false;
};

Signals ReadSignals(PortHandle port);

struct LineCounters {
  uint32_t received = 0;
  uint32_t sent = 0;
  uint32_t parityErrors = 0;
  uint32_t framingErrors = 0;
  uint32_t overruns = 0;
};

LineCounters ReadCounters(PortHandle port);

}  // namespace terminal::vcom
