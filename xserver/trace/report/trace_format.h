// The layout of a trace file: a file header, then records of a connection number, a type, a tick count and a body.
// Framing fields are little-endian, and so are the X messages, which are kept in the server's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xserver::trace {

enum class TraceRecordType : uint8_t {
  Reply = 1,
  Request = 2,
  ConnSetupRefused = 3,
  EventOrError = 4,
  ConnSetup = 5,
  IllegalRequest = 6,
  FileHeader = 7,
  ConnectionOpen = 8,
  ClientGone = 10,
  DisplayFact = 11,
  Atom = 12,
  EndRequest = 13,
  Setting = 14,
  GlxRequest = 15,
  EndGlxRequest = 16,
  GlxReply = 17,
};

constexpr bool IsDefinedRecordType(uint8_t type) { return type >= 1 && type <= 17 && type != 9; }

enum class TraceDataMode : uint8_t { None = 0, Partial = 1, Full = 2 };

enum class SettingRecordKind : uint16_t {
  NumericDefault = 1,
  StringDefault = 2,
  NumericChanged = 3,
  StringChanged = 4
};

inline constexpr uint8_t kTraceFormatVersion = 5;
inline constexpr uint8_t kFirstTimedVersion = 4;
inline constexpr size_t kShortRecordHeader = 2;
inline constexpr size_t kRecordHeader = 6;
inline constexpr size_t kFileHeaderBody = 6;
inline constexpr size_t kXMessage = 32;
// The code of an event without the bit that marks one sent with SendEvent.
inline constexpr uint8_t kEventCodeBits = 0x7F;
inline constexpr size_t kLongestFactText = 256;
inline constexpr size_t kLongestSettingText = 261;

// Core opcodes that the framing of replies and the converter know by number.
inline constexpr uint8_t kGetWindowAttributes = 3;
inline constexpr uint8_t kInternAtom = 16;
inline constexpr uint8_t kGetProperty = 20;
inline constexpr uint8_t kQueryKeymap = 44;
inline constexpr uint8_t kQueryFont = 47;
inline constexpr uint8_t kListFonts = 49;
inline constexpr uint8_t kListFontsWithInfo = 50;
inline constexpr uint8_t kGetKeyboardControl = 103;
inline constexpr uint8_t kConnectionSetupCode = 126;

// The bytes that follow the 32 of a reply in its record, by the opcode of the last request record.
constexpr uint64_t ExtraReplyLength(TraceDataMode mode, uint8_t lastOpcode, uint8_t firstByte, uint32_t length) {
  if (firstByte != 1) return 0;
  if (mode != TraceDataMode::Partial) return uint64_t{length} * 4;
  switch (lastOpcode) {
    case kGetWindowAttributes:
      return 12;
    case kQueryKeymap:
      return 8;
    case kQueryFont:
    case kListFontsWithInfo:
      return 28;
    case kGetKeyboardControl:
      return 20;
    default:
      return 0;
  }
}

}  // namespace xserver::trace
