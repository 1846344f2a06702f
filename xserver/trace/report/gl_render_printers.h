// What the printers of GL commands share: the parameter line codes, reading in the client's byte order, and the
// table of the printers that go beyond a fixed set of values.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {

class TracePrinter;

enum class GlParam : uint8_t {
  Byte,        // B, widened with zeros
  SignedByte,  // B, widened with its sign
  I16,         // D, sign-extended
  U16,         // D, zero-extended
  I32,         // D
  X32,         // X
  F32,         // F
  F64,         // F8
  None,        // a field that is not printed, or printed as a list
};

// One parameter line; a byte-swapped client's value is reversed first.
void PrintGlParam(TracePrinter& printer, const char* label, GlParam type, MessageView data, uint64_t at);
uint32_t GlWord(const TracePrinter& printer, MessageView data, uint64_t at);

using GlPrinter = void (*)(TracePrinter&, MessageView data);

struct GlPrinterRow {
  uint16_t opcode;
  GlPrinter printer;
};

std::span<const GlPrinterRow> GlListPrinters();

}  // namespace xserver::trace
