// The printing of GLX request, end-of-request and reply records, with the walk over the GL commands of Render and
// RenderLarge requests and the formatters of the other GLX requests and of the GLX replies.
#pragma once

#include <cstdint>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

void PrintGlxRequestRecord(TracePrinter& printer, int client, uint32_t time, MessageView request);
void PrintGlxEndRequestRecord(TracePrinter& printer, int client, uint8_t opcode, uint32_t requestTime, uint32_t time);
void PrintGlxReplyRecord(TracePrinter& printer, uint8_t opcode, int client, uint32_t time, MessageView reply);

void PrintGlxOpRequest(TracePrinter& printer, MessageView request, uint8_t minorOpcode);
void PrintGlxOpReply(TracePrinter& printer, MessageView reply, uint8_t minorOpcode);

// The parameters of one GL command; `data` holds `dataBytes` bytes after the command header.
void PrintGlRenderCommand(TracePrinter& printer, uint32_t opcode, MessageView data);

}  // namespace xserver::trace
