#include "terminal/connect/library_transfer/binding.h"

#include "base/enums.h"

namespace terminal {

HMODULE LoadTransferLibrary(TransferLibrary library) {
  static HMODULE loaded[2];
  HMODULE& module = loaded[base::ToNumber(library)];
  if (!module) module = win::LoadSuiteLibrary(library == TransferLibrary::Zyv ? "tqlk6x.dll" : "xfrk6x.dll").Release();
  return module;
}

ProtocolExports& ExportsOf(TransferProtocol protocol) {
  constexpr TransferLibrary kZyv = TransferLibrary::Zyv;
  // In the order of TransferProtocol.
  static ProtocolExports exports[] = {
      {{"tqlStartServer", kZyv},
       {"tqlStopServer", kZyv},
       {"tqlAbortXfer", kZyv},
       {"tqlSendFile", kZyv},
       {"tqlReceiveFile", kZyv},
       {"tqlConnect", kZyv},
       {"tqlDisconnect", kZyv}},
      {"zmodemInitialize",
       "zmodemFinish",
       "zmodemAbort",
       "zmodemSendFile",
       "zmodemReceiveFile",
       {},
       {},
       "zmodemQueueFile"},
      {"xymodemInitialize", "xymodemFinish", "xymodemAbort", "xymodemSendFile", "xymodemReceiveFile"},
      {"kermitInitialize", "kermitFinish", "kermitAbort", "kermitSendFile", "kermitReceiveFile", "kermitStartup",
       "kermitShutdown"},
      {"ftpOpenInternetSession", "ftpCloseInternetSession", "ftpAbortXfer", "ftpSendFile", "ftpReceiveFile",
       "ftpConnect", "ftpDisconnect"},
  };
  return exports[base::ToNumber(protocol == TransferProtocol::OldZyv ? TransferProtocol::Zyv : protocol)];
}

xfer::RunDialog* TransferDialogExport() {
  static LazyExport<xfer::RunDialog> dialog{"xferFileDialog"};
  return dialog.Get();
}

xfer::RunDialog* SetupDialogExport() {
  static LazyExport<xfer::RunDialog> dialog{"xferFileSetup"};
  return dialog.Get();
}

}  // namespace terminal
