// The request loop, and the state by which the rest of the server steers it.
#pragma once

#include <atomic>

#include "xserver/core/dispatch/client.h"

namespace xserver {

namespace DispatchException {
inline constexpr uint8_t Reset = 1;
inline constexpr uint8_t Terminate = 2;
inline constexpr uint8_t PriorityChange = 4;
}  // namespace DispatchException

enum class ServerGrabState : uint8_t { None, Active, Kickout };

struct DispatchState {
  uint32_t serverGeneration = 0;
  bool serverRunning = false;  // from the end of initialisation until the request loop ends
  std::atomic<uint8_t> exception = 0;
  bool isItTimeToYield = false;  // ends the current client's turn
  // Kickout makes the loop drop the other ready clients once, when a grab has just begun.
  ServerGrabState grabState = ServerGrabState::None;
  int messagePumpDepth = 0;               // message loops that the main thread is inside
  bool suppressLastClientAction = false;  // for the next time only

  bool Ending() const { return (exception & (DispatchException::Reset | DispatchException::Terminate)) != 0; }
};

inline DispatchState dispatchState;

// Sets the bits and wakes the request loop.
void RaiseDispatchException(uint8_t bits);

// One pass: a turn for each of the ready clients of the highest priority. A client's read function may pass the turn
// on, by making another client the table's requestingClient.
void ServeReadyClients();

// Has the current request read and run again later, as the client sent it and under the same
// sequence number. The handler then returns Success, usually after IgnoreClient or ClientSleep.
void ResetCurrentRequest(ClientRec& client);
// ResetCurrentRequest and IgnoreClient; AttendClient lets the request run again.
void SuspendCurrentRequest(ClientRec& client);

// Told when a server grab starts or ends, and when a client stops or starts being subject to one.
enum class ServerGrabChange : uint8_t { Grabbed, Ungrabbed, ClientPervious, ClientImpervious };
struct ServerGrabInfoRec {
  ClientRec* client;
  ServerGrabChange grabstate;
};
inline CallbackListPtr ServerGrabCallback = nullptr;

inline void TellServerGrab(ClientRec& client, ServerGrabChange change) {
  ServerGrabInfoRec info{&client, change};
  CallCallbacks(&ServerGrabCallback, &info);
}

}  // namespace xserver
