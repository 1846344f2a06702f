// The transfer libraries are loaded when one of their functions is first needed; the program runs without them.
#pragma once

#include "base/win/module.h"
#include "terminal/companions/xfrk6x/api/exports.h"

namespace terminal {

enum class TransferLibrary { Protocols, Zyv };

// From the program's folder, and for good. Null when it cannot be loaded; the next call tries again.
HMODULE LoadTransferLibrary(TransferLibrary library);

// An export that is looked up once. One that was missing then stays so, as does one without a name.
template <class Function>
class LazyExport {
 public:
  constexpr LazyExport() = default;
  constexpr LazyExport(const char* name, TransferLibrary library = TransferLibrary::Protocols)
      : name_(name), library_(library) {}

  Function* Get() {
    if (name_) function_ = win::FindExport<Function>(LoadTransferLibrary(library_), std::exchange(name_, nullptr));
    return function_;
  }

 private:
  const char* name_ = nullptr;
  TransferLibrary library_ = TransferLibrary::Protocols;
  Function* function_ = nullptr;
};

struct ProtocolExports {
  LazyExport<xfer::OpenSession> open;
  LazyExport<xfer::SessionAction> close;
  LazyExport<xfer::SessionAction> abort;
  LazyExport<xfer::TransferFile> send;
  LazyExport<xfer::TransferFile> receive;
  LazyExport<xfer::SessionRequest> startServer = {};
  LazyExport<xfer::EndServer> stopServer = {};
  LazyExport<xfer::TransferFile> queue = {};
};

ProtocolExports& ExportsOf(TransferProtocol protocol);
xfer::RunDialog* TransferDialogExport();
xfer::RunDialog* SetupDialogExport();

}  // namespace terminal
