// The memory blocks and atoms of the DDE message protocol, read and made within their bounds.
#pragma once

#include <windows.h>

#include <dde.h>

#include <optional>
#include <string>
#include <string_view>

namespace terminal::automation {

// The DDE status codes that the client and the server answer; 0 is success.
enum class DdeStatus : int {
  Success = 0,
  PostFailed = 201,
  NoMemory = 202,
  NoConversation = 203,
  NoSlot = 204,
  NoAnswer = 205,
  Refused = 206,
  Busy = 207,
  NotIdle = 208,
  NoLink = 209,
  NoVariableLink = 210,
  AlreadyLinked = 211,
  BadItem = 212,
  NotSupported = 213,
  LanguageError = 214,
  BadExecute = 215,
  CommandFailed = 216,
  Running = 217,
  Terminating = 218,
  Disabled = 219,
};

// Bits of the flags word at the start of the blocks, and of an acknowledgement.
enum DdeFlag : WORD {
  kDdeAck = 0x8000,
  kDdeBusy = 0x4000,
  kDdeAckRequested = 0x8000,
  kDdeDeferUpdate = 0x4000,
  kDdeRelease = 0x2000,
  kDdeResponse = 0x1000,
};

struct DdeBlock {
  WORD flags = 0;
  short format = 0;
  std::string value;  // up to its first zero, and never beyond the block
};

// A data, poke or advise block; nothing when it cannot be locked or is too small for its header.
std::optional<DdeBlock> ReadDdeBlock(HGLOBAL block, bool withValue);
// The text of an execute block, up to its first zero and within the block.
std::optional<std::string> ReadDdeText(HGLOBAL block);
// A block that the receiver may free: data or poke with its flags, format CF_TEXT and the text.
HGLOBAL MakeDdeData(WORD flags, std::string_view text);
HGLOBAL MakeDdeAdvise(WORD flags);
HGLOBAL MakeDdeText(std::string_view text);

std::string AtomText(ATOM atom);

}  // namespace terminal::automation
