// The words of the command language: commands, qualifiers and functions.
#pragma once

#include <string_view>

namespace terminal::ycl {

// The ids of the command keyword table; a keyword without a handler fails as an unknown command.
enum class Command {
  NotLexed = 0,
  Accept = 1,
  AcceptBox = 2,
  Alert = 3,
  Background = 4,
  Break = 5,
  Chain = 6,
  ChangeDirectory = 7,
  CloseConnection = 8,
  Connect = 9,
  DdeAdvise = 10,
  DdeExecute = 11,
  DdeInitiate = 12,
  DdePoke = 13,
  DdeRequest = 14,
  DdeServerTopic = 15,
  DdeTerminate = 16,
  DdeTerminateAll = 17,
  DdeUnadvise = 18,
  Dialog = 19,
  Disable = 20,
  Call = 21,
  Close = 22,
  Empty = 23,  // an empty statement or a comment
  Continue = 24,
  Copy = 25,
  CopyClip = 26,
  Display = 27,
  Else = 28,
  Enable = 29,
  EndIf = 30,
  Erase = 32,
  Exit = 33,
  FileInfo = 34,
  For = 35,
  Foreground = 36,
  Gosub = 37,
  Goto = 38,
  Hold = 40,
  If = 41,
  Unknown = 42,  // the first word names a script or a drive
  Invoke = 43,
  Label = 44,
  Let = 45,
  Load = 46,
  Log = 47,
  MClear = 48,
  Message = 49,
  MSave = 50,
  On = 51,
  Open = 52,
  Paste = 53,
  Print = 54,
  PTransmit = 55,
  Quiet = 56,
  Read = 57,
  ReadHost = 58,
  Rename = 60,
  ResumeConnection = 61,
  Return = 62,
  Save = 63,
  ScanCode = 64,
  Set = 65,
  Shell = 66,
  Shutdown = 67,
  Speak = 68,
  Stop = 69,
  SuspendConnection = 71,
  Transfer = 72,
  Transmit = 73,
  Type = 74,
  Wait = 75,
  Write = 76,
  WTransmit = 77,
  Mr = 79,
  Dir = 80,
  Help = 81,
  LongDir = 82,
  Verify = 83,
  StartTrace = 84,
  StopTrace = 85,
  ProcessTrace = 86,
  Restore = 87,
  Backup = 88,
  Send = 89,
  KBye = 90,
  KFinish = 91,
  KGet = 92,
  KReceive = 93,
  KSend = 94,
  KServer = 95,
  Receive = 96,
  XReceive = 97,
  XSend = 98,
  Server = 99,
  Finish = 100,
  ZSend = 101,
  ZReceive = 102,
  Disconnect = 103,
  ResetComm = 104,
  MemCheck = 105,
  Keymap = 106,
  Count
};

// All of these take a word in upper case, and look it up in the keyword tables.
// The flags of the command keyword are stored through `flags`; Unknown, with flags 0, when the word is no keyword.
Command FindCommand(std::string_view word, int* flags = nullptr);
// The id of the qualifier or function; -1 when the word is none, or an operator or help topic.
int FindQualifier(std::string_view word);
bool IsQualifier(std::string_view word);
// The one qualifier of the transfer commands that begins so; empty when there is none, or several.
std::string_view FindTransferQualifier(std::string_view prefix);

}  // namespace terminal::ycl
