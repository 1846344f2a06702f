// The error numbers of the socket libraries, and their reporting.
#pragma once

#include <cstdint>

namespace xserver {

enum class SocketError : int {
  None = 0,
  Interrupted = 10004,
  BadSocket = 10009,
  TryAgain = 10011,  // how PATHWORKS says WouldBlock
  AccessDenied = 10013,
  TooManySockets = 10024,
  WouldBlock = 10035,
  InProgress = 10036,
  NotASocket = 10038,
  MessageTooLong = 10040,
  NotSupported = 10045,
  AddressInUse = 10048,
  AddressNotAvailable = 10049,
  NetworkDown = 10050,
  NetworkUnreachable = 10051,
  NetworkReset = 10052,
  ConnectionAborted = 10053,
  ConnectionReset = 10054,
  NoBuffers = 10055,
  NotConnected = 10057,
  ShutDown = 10058,
  TimedOut = 10060,
  ConnectionRefused = 10061,
  HostDown = 10064,
  HostUnreachable = 10065,
  HostNotFound = 11001,
};

constexpr bool IsWouldBlock(SocketError error) {
  return error == SocketError::WouldBlock || error == SocketError::TryAgain;
}

// The operations whose failures are reported. Receive, Send and AsyncSelect keep their reporting state although the
// server reads and writes through Read and Write, and waits through Select.
enum class SocketOperation : uint8_t {
  Accept,
  Bind,
  Connect,
  Close,
  GetPeerName,
  GetSockName,
  Listen,
  Ioctl,
  Read,
  Receive,
  ReceiveFrom,
  Select,
  Send,
  SendTo,
  SetOption,
  Socket,
  Write,
  GetHostByName,
  GetHostName,
  Shutdown,
  AsyncSelect,
  Count,
};

// Logs a failure, unless it is an expected one or its operation has failed too often.
void ReportSocketError(SocketError error, SocketOperation operation);
// Ends the operation's run of would-block results.
void NoteSocketSuccess(SocketOperation operation);
void ResetSocketErrorCounts();

}  // namespace xserver
