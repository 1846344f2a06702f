// The formatters of the core protocol: requests by major opcode, replies by the opcode of the request they answer,
// events by code and errors by class, with the one-line defaults for extension codes.
#pragma once

#include <cstdint>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

void FormatRequest(TracePrinter& printer, MessageView request, uint8_t opcode, int client);
void FormatReply(TracePrinter& printer, MessageView reply, uint8_t opcode, int client);
void FormatEvent(TracePrinter& printer, MessageView event, uint8_t code, int client);
void FormatError(TracePrinter& printer, MessageView error, uint8_t code, int client);

}  // namespace xserver::trace
