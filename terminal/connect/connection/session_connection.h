// The session's one connection object: its life, opening and closing it, and what the user is told about it.
#pragma once

#include "terminal/companions/vcomNGx/connection.h"

namespace terminal {

vcom::Connection& CurrentConnection();
inline vcom::PortHandle HostPort() { return CurrentConnection().port; }
inline bool IsConnected() { return CurrentConnection().IsConnected(); }

// Starts the communications library. After a failure, which is reported, the program must end.
bool CreateSessionConnection();
// The data format that the library gave at its start for the line of a file transfer.
vcom::DataFormat TransferLineCode();
void DestroySessionConnection();
// Tells the connection what it needs to know of the session: its window, terminal type and trigger character.
void BindConnectionToWindow();
// The library's tracing switch is only noted until start-up has ended.
void NotifyTransportReady(bool tracingOff);
void MarkTransportReady();

// Called first by every routine that opens, sets up, connects, closes or ends a connection: one place where a
// debugger or a trace can catch them all. It does nothing.
inline void ConnectionNoop() {}
// Connecting forgets a disconnect that was still to be announced.
void ForgetDisconnectAnnouncement();

// Suspends the current connection and resumes that of the port.
vcom::Error OpenConnection(vcom::PortHandle port);
// Suspends: the port stays open.
vcom::Error CloseConnection(vcom::Connection& connection = CurrentConnection());
// Ends connections and runs the disconnect script. `connection` may be null for DisconnectMode::All.
bool DisconnectSession(const vcom::Connection* connection, vcom::DisconnectMode mode, bool announce);
// Ends the connection without script or message.
void HangUp();
// Before the program closes: disconnects, if there is a disconnect script to run.
void RunDisconnectString();
void RunConnectScript();
void SendWindowSize(const vcom::Connection& connection = CurrentConnection());

// Notices that the host has gone, and keeps the status line's indicator right.
void PollConnectionStatus();
void RefreshConnectionStatus();
void ShowConnectMessage();
void ShowDisconnectMessage();
void ReportConnectionError(vcom::Error error);
// How a transfer partner is to be told that the session has come to a point: kSetEvent sets the event at once,
// kFlushThenSetEvent first hands every channel's waiting bytes on; any other kind does nothing.
inline constexpr int kSetEvent = 1;
inline constexpr int kFlushThenSetEvent = 4;
void SignalTransferEvent(HANDLE event, int kind);

// Keeps the error and its text in the settings where automation reads them.
void RecordConnectionError(vcom::Error error);

}  // namespace terminal
