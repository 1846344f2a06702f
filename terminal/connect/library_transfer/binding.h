// The table through which the terminal calls the transfer libraries, xfrk6x and tqlk6x. Neither is linked: the
// program starts and runs without them. Each entry first holds its own binding stub, which loads the library and
// finds the export on the first call and then leaves the export itself in the entry. A library that cannot be
// loaded or an export that is missing makes that entry answer 0 from then on; the next entry tries the library again.
// All of it is for the user-interface thread.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "terminal/companions/xfrk6x/api/exports.h"

namespace terminal {

enum class TransferLibrary { Protocols, Zyv };

// In the order of the table below.
enum class TransferExport : std::uint8_t {
  TqlAbortConnection,
  TqlAbortXfer,
  TqlConnect,
  TqlDefXferStatusProc,
  TqlDisconnect,
  TqlGetExtStatusCode,
  TqlGetExtStatusString,
  TqlGetHostInfo,
  TqlGetStatusCode,
  TqlGetStatusString,
  TqlVcomCall,
  TqlReceiveFile,
  TqlReleaseXfer,
  TqlResetConnectionStatus,
  TqlSendFile,
  TqlSetConnectionCallback,
  TqlStartServer,
  TqlStartServerEx,
  TqlStopServer,
  FtpAbortConnection,
  FtpAbortXfer,
  FtpCloseInternetSession,
  FtpConnect,
  FtpDisconnect,
  FtpOpenInternetSession,
  FtpReceiveFile,
  FtpReleaseXfer,
  FtpSendFile,
  KermitAbort,
  KermitDefStatusProc,
  KermitFinish,
  KermitInitialize,
  KermitReceiveFile,
  KermitSendFile,
  KermitShutdown,
  KermitStartup,
  XymodemAbort,
  XymodemDefStatusProc,
  XymodemFinish,
  XymodemInitialize,
  XymodemReceiveFile,
  XymodemSendFile,
  ZmodemAbort,
  ZmodemDefStatusProc,
  ZmodemFinish,
  ZmodemInitialize,
  ZmodemQueueFile,
  ZmodemReceiveFile,
  ZmodemSendFile,
  XferClearStoredNames,
  XferFileDialog,
  XferFileSetup,
  XferGetExtStatusCode,
  XferGetExtStatusString,
  XferGetStatusCode,
  XferGetStatusString,
};

struct TransferExportRow {
  const char* name;
  TransferLibrary library;
  int arguments;  // each one pointer-sized word
  bool answersNothing;
};

inline constexpr TransferLibrary kTql = TransferLibrary::Zyv;
inline constexpr TransferLibrary kXfr = TransferLibrary::Protocols;

inline constexpr std::array<TransferExportRow, 56> kTransferExports = {{
    {"tqlAbortConnection", kTql, 1},
    {"tqlAbortXfer", kTql, 2},
    {"tqlConnect", kTql, 3},
    {"tqlDefXferStatusProc", kTql, 4, true},
    {"tqlDisconnect", kTql, 1},
    {"tqlGetExtStatusCode", kTql, 1},
    {"tqlGetExtStatusString", kTql, 4},
    {"tqlGetHostInfo", kTql, 3},
    {"tqlGetStatusCode", kTql, 1},
    {"tqlGetStatusString", kTql, 4},
    {"tqlVcomCall", kTql, 2},
    {"tqlReceiveFile", kTql, 11},
    {"tqlReleaseXfer", kTql, 1},
    {"tqlResetConnectionStatus", kTql, 2},
    {"tqlSendFile", kTql, 11},
    {"tqlSetConnectionCallback", kTql, 5},
    {"tqlStartServer", kTql, 4},
    {"tqlStartServerEx", kTql, 5},
    {"tqlStopServer", kTql, 1},
    {"ftpAbortConnection", kXfr, 1},
    {"ftpAbortXfer", kXfr, 1},
    {"ftpCloseInternetSession", kXfr, 1},
    {"ftpConnect", kXfr, 9},
    {"ftpDisconnect", kXfr, 1},
    {"ftpOpenInternetSession", kXfr, 5},
    {"ftpReceiveFile", kXfr, 5},
    {"ftpReleaseXfer", kXfr, 1},
    {"ftpSendFile", kXfr, 7},
    {"kermitAbort", kXfr, 1},
    {"kermitDefStatusProc", kXfr, 3, true},
    {"kermitFinish", kXfr, 2},
    {"kermitInitialize", kXfr, 4},
    {"kermitReceiveFile", kXfr, 6},
    {"kermitSendFile", kXfr, 6},
    {"kermitShutdown", kXfr, 3},
    {"kermitStartup", kXfr, 3},
    {"xymodemAbort", kXfr, 1},
    {"xymodemDefStatusProc", kXfr, 3, true},
    {"xymodemFinish", kXfr, 1},
    {"xymodemInitialize", kXfr, 4},
    {"xymodemReceiveFile", kXfr, 6},
    {"xymodemSendFile", kXfr, 6},
    {"zmodemAbort", kXfr, 1},
    {"zmodemDefStatusProc", kXfr, 3, true},
    {"zmodemFinish", kXfr, 1},
    {"zmodemInitialize", kXfr, 3},
    {"zmodemQueueFile", kXfr, 3},
    {"zmodemReceiveFile", kXfr, 6},
    {"zmodemSendFile", kXfr, 4},
    {"xferClearStoredNames", kXfr, 1},
    {"xferFileDialog", kXfr, 11},
    {"xferFileSetup", kXfr, 5},
    {"xferGetExtStatusCode", kXfr, 1},
    {"xferGetExtStatusString", kXfr, 3},
    {"xferGetStatusCode", kXfr, 1},
    {"xferGetStatusString", kXfr, 3},
}};

constexpr const TransferExportRow& RowOf(TransferExport id) { return kTransferExports[static_cast<size_t>(id)]; }

// The address that the entry holds now: its stub until the first call has bound it. A status procedure is handed to
// a library as this address.
using EntryAddress = void (*)();
EntryAddress TransferEntry(TransferExport id);

template <class Value>
UINT_PTR AsWord(Value value) {
  if constexpr (std::is_null_pointer_v<Value>) {
    return 0;
  } else if constexpr (std::is_pointer_v<Value>) {
    return reinterpret_cast<UINT_PTR>(value);
  } else {
    return static_cast<UINT_PTR>(value);
  }
}

template <class>
using Word = UINT_PTR;

// Calls the export through its entry, with the export's own number of arguments. 0 when its library or the export
// is missing, and for the status procedures, which answer nothing.
template <TransferExport id, class... Arguments>
UINT_PTR CallTransferExport(Arguments... arguments) {
  static_assert(sizeof...(Arguments) == static_cast<size_t>(RowOf(id).arguments));
  const auto entry = reinterpret_cast<UINT_PTR(WINAPI*)(Word<Arguments>...)>(TransferEntry(id));
  const UINT_PTR result = entry(AsWord(arguments)...);
  return RowOf(id).answersNothing ? 0 : result;
}

}  // namespace terminal
