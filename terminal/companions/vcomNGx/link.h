// What a port needs of the transport beneath it. No call but Wait blocks.
#pragma once

#include <windows.h>

#include <memory>

#include "terminal/companions/vcomNGx/port.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"

namespace terminal::vcom {

class Link {
 public:
  virtual ~Link() = default;

  virtual void Configure(const ConnectionSettings& settings) = 0;
  // Also moves queued output on.
  virtual size_t Receive(std::span<char> buffer) = 0;
  virtual void Send(std::string_view bytes, Traffic traffic) = 0;
  virtual size_t Queued() = 0;
  virtual void Wait(DWORD milliseconds) = 0;
  virtual void Reset() = 0;
  virtual void SetBreak(bool on) = 0;
  virtual void SetDisconnectSignal(bool on) = 0;
  virtual void SetWindowSize(int /*columns*/, int /*rows*/) {}
  virtual Signals ReadSignals() = 0;
  virtual bool WantsLocalEcho() const { return false; }

  bool ended = false;  // nothing more will be received
  LineCounters counters;
};

// Waits for one of the events or for a window message.
inline void WaitForEventOrMessage(std::span<const HANDLE> events, DWORD milliseconds) {
  MsgWaitForMultipleObjectsEx(static_cast<DWORD>(events.size()), events.data(), milliseconds, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

// For the loops that wait on a host or a modem: repaints, and answers whether the user has pressed Escape.
bool RepaintAndCheckEscape();

// Windows are repainted while it waits for the host, and the Escape key cancels.
Error OpenTelnetLink(const ConnectionSettings& settings, std::unique_ptr<Link>& link);
Error OpenSerialLink(const ConnectionSettings& settings, std::unique_ptr<Link>& link);

}  // namespace terminal::vcom
