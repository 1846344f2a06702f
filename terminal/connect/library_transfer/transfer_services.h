// What the terminal does for the transfer libraries' dialogs, and the texts that it keeps for them between transfers.
#pragma once

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

xfer::TransferServices& TerminalTransferServices();

// What the built-in protocol's log-on leaves for the next transfer: record D's values, bytes and text, and record B's
// host-option word.
struct KeptLogonRecord {
  std::uint32_t value1;
  std::uint8_t bytes1[6];
  std::uint32_t value2;
  std::uint8_t bytes2[6];
  char text[xfer::TransferServiceBlock::kLogonTextLength];
  std::uint32_t hostOptionBits;
};
KeptLogonRecord& KeptLogon();
// A word that a library may set for the terminal; every block carries its address. Cleared with the kept texts.
std::uint16_t& TransferStatusWord();

// The terminal's side of the block's callback, which the libraries call on the user-interface thread while their
// dialogs and protocols run.
// Passes what a library reports of a transfer to the event trace and the traffic log, as far as each is on.
void WINAPI TransferTraceProc(std::uint32_t type, std::uint32_t value);
std::uint32_t WINAPI TransferServiceCallback(HWND context, xfer::ServiceRequest request, std::uintptr_t in,
                                             std::uintptr_t out);

// Wipes the kept texts and the logon record, and clears the status word: at exit.
void ForgetTransferLogon();
// Empties the kept texts, the status word and the logon record's numbers, keeping its text, and points the download
// folders at the user's folder without marking the settings as modified.
void ResetTransferLogonStrings();

}  // namespace terminal
