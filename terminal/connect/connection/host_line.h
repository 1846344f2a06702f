// The bytes and signals that pass between the session and its host.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "base/scope_guard.h"
#include "terminal/common/script_hooks.h"
#include "terminal/companions/vcomNGx/port.h"

namespace terminal {

void TransmitToHost(std::string_view bytes);
// Grows with every byte and break that is sent.
uint32_t HostTransmitCount();
// For the length of a scope, what is transmitted is a file's bytes and is left exactly as it is.
[[nodiscard]] base::ScopedValue<vcom::Traffic> UseExactTraffic();

bool IsTrafficTraced();
// Hands bytes to the event trace and the traffic log, as far as these are on.
void TraceTraffic(TraceType direction, std::string_view bytes);

// Fills the receive area if it is empty, and tells whether it holds anything. Never waits.
bool ReadHostData();
// Returns when the host may have sent something, when a window message waits, or after the time.
void WaitForHostActivity(std::chrono::milliseconds most);
void DiscardHostInput();
// Also releases a line that flow control has stopped.
void ResetHostInput();
// Shows a text as if the host had sent it.
void InsertHostText(std::string_view localText);

// Starts a break, or queues one; the idle step ends it.
void BeginBreak();
void EndBreakWhenDue();
// A whole break, waited out.
void SendBreak();
// Holds the disconnect signal for two seconds.
void DropDtrLine();
// Waits out the delay that the line wants between characters.
void ApplyPacingDelay();
// Whether pacing has taken the host's handshake character since this was last asked; the next transfer then puts
// an XON before what the host sends.
bool TakePacingHandshake();
// Forgets that XON, for a host command or a script that deals with the host's flow control itself.
void ClearXonInject();

bool IsCarrierPresent();
inline constexpr int kLineStatusUnknown = 0xFFFF;
// The room in the line's transmit queue.
int ReadLineStatus();
// True, despite its name, while the communications library is busy with the session's port; the main window shows the
// wait cursor meanwhile.
bool ConnectionIdle();

}  // namespace terminal
