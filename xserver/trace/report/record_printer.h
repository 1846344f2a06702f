// The headings of trace records (message number, client, direction, size, time), the dispatch of each kind into its
// formatters, and the printers of connection set-up.
#pragma once

#include <cstdint>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

void PrintRequestRecord(TracePrinter& printer, int client, uint32_t time, MessageView request);
void PrintEndRequestRecord(TracePrinter& printer, int client, uint32_t time);
// A 32-byte message with what its record holds behind it: an error, a reply or an event by its first byte.
void PrintMessageRecord(TracePrinter& printer, int client, uint32_t time, MessageView message);
void PrintConnectionOpenRecord(TracePrinter& printer, int client, uint32_t time, MessageView body);
// The 8-byte prefix followed by the data of the second record.
void PrintConnSetupRecord(TracePrinter& printer, int client, uint32_t time, MessageView reply);
void PrintClientGoneRecord(TracePrinter& printer, int client);

// The kind line and, from level 2, the fields; also for the event inside SendEvent.
void PrintTraceEvent(TracePrinter& printer, uint8_t code, int client, MessageView event);

}  // namespace xserver::trace
