// What xfrk6x and tqlk6x export, as every caller sees it. Each argument and result is one pointer-sized word, so that
// the terminal can bind any export by name and argument count alone, and any library that exports these names with
// these meanings can serve it.
//
// A port is the line that the caller lends for the call: the communications library lives in the program, which
// reads and writes the line for the library. A session is the library's handle of one protocol's transfers; the block
// that it was made with must outlive it. Operations that can fail answer null on success, or a status object that
// the status calls of the same library describe.
#pragma once

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal::xfer {

class Session;
struct StatusObject;
using Port = HostLine*;

// Events that a library reports to the status procedure of a transfer.
enum class StatusEvent : UINT_PTR {
  Progress = 100,         // value: the errors so far; report: the file and its counts
  TransferStarted = 101,  // value: the transfer, for its abort
  // The library protocol's errors: each with a nonzero value counts one.
  FirstError = 131,
  SecondError = 132,
  LineError = 133,
  // What a caller tells the window of a server's start and stop and of a cancel; the report may be empty.
  ServerStarting = 138,
  Cancelling = 141,
  ServerStopping = 143,
  // How the caller shows a line error while connecting and while disconnecting.
  LineErrorConnecting = 139,
  LineErrorDisconnecting = 140,
};

// The procedure that a caller hands to a transfer: context is the caller's own.
using StatusProcedure = void WINAPI(UINT_PTR context, StatusEvent event, UINT_PTR value, const StatusReport* report);
// A library's own way of showing an event in the user-interface library's progress window.
using DefaultStatusProcedure = void WINAPI(HWND window, StatusEvent event, const StatusReport* report);
// A library's traces, for the event trace and the traffic log.
using TraceProcedure = void WINAPI(std::uint32_t type, std::uint32_t value);

// What the transfer dialog tells the procedure that its caller hands it: a statement that repeats a finished
// transfer, for a script being recorded, or other text for the recorder. The first and third words mean nothing.
enum class DialogCallback : UINT_PTR { Statement = 14, Text = 15 };
using DialogCallbackProcedure = UINT_PTR WINAPI(UINT_PTR, DialogCallback type, UINT_PTR, const char* text);

// What tqlVcomCall is asked about a port.
enum class PortRequest : UINT_PTR {
  IsHeld = 1,   // 1 when a server of the library has the port
  Release = 2,  // the program takes the port back: every server lets go of it; gives how many had it
};

}  // namespace terminal::xfer
