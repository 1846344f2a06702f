// The printers of 8-bit and 16-bit strings, of lists of counted strings and of property values, which are decoded by
// the property's name and type.
#pragma once

#include <cstdint>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

// Lengths are unsigned, as the protocol's are, so that a string of more than 32767 bytes prints whole.
void PrintTraceString(TracePrinter& printer, MessageView data, uint64_t length, const char* label);
void PrintTraceString16(TracePrinter& printer, MessageView data, uint64_t byteCount, const char* label);
void PrintTraceStringList(TracePrinter& printer, MessageView data, int count, const char* label);
void PrintPropertyValue(TracePrinter& printer, uint32_t property, uint32_t type, uint8_t format, uint32_t count,
                        MessageView data);

}  // namespace xserver::trace
