// The daemon's reports to the event library.
#pragma once

#include <winsock2.h>

namespace inetd {

enum class Event {
  ClassFailed = 1007,
  WindowFailed = 1008,
  StartingAsService = 25000,
  DispatcherFailed,
  StartingAsProgram,
  WorkerEnded,
  UnsupportedPlatform,
  StartingAsServiceProcess,
  NoRegisterServiceProcess,
  RegisterServiceProcessFailed,
  ServerListKeyFailed,
  DefaultRecordFailed,
  ServerListReadFailed,
  StatusAreaExists,
  StatusAreaFailed,
  StatusAreaNotMapped,
  WinsockFailed,
  StartRequestFailed = 25016,
  StopRequestFailed,
  StartTypeRequestFailed,
  StartupFailed,
  LibraryNotLoaded,
  ThreadFailed,
  Idle,
  SelectFailed,
  AcceptFailed,
  NoFreeBlock,
  ConnectionThreadFailed,
  NoStopFunction,
  CloseSocketFailed,
  EntryPointMissing,
  SocketFailed,
  BindFailed,
  LibraryNotFreed,
};

void ReportInformation(Event event);
void ReportError(Event event);
void ReportError(Event event, const char* name);
void ReportWinsockError(Event event, int error = WSAGetLastError());
void ReportBindFailed(SOCKET socket);
void ReportCloseFailed(SOCKET socket, int error = WSAGetLastError());

}  // namespace inetd
