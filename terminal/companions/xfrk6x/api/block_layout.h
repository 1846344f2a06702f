// The fixed part of the service block, as every transfer library reads it: the transfer settings in the libraries'
// codes (transfer_values.h), the texts kept from earlier transfers, the lock of each setting, and the four records of
// the built-in protocol. It is the first thing in the block, so that a library that knows only this part finds it
// where the block begins. Fields that hold an address or a handle are pointer-sized; on the 32-bit build every field
// is at the offset that the libraries expect, and the part is 6888 bytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace terminal::xfer {

// The protocol set-up record, which the built-in protocol's set-up routine fills from the transfer settings.
struct RecordA {
  static constexpr std::uint16_t kSize = 612;
  static constexpr std::size_t kExtraLength = 65;
  // The Part's 262 bytes of the user directory end where the block puts the trace procedure.
  static constexpr std::size_t kUserDirectoryLength = 258;

  std::uint16_t size;
  char startupCommand[256];  // hostStartZYV
  std::uint16_t receiveTimeout;
  std::uint8_t startCharacter;
  std::uint8_t endCharacter;
  std::uint8_t terminator;
  std::uint8_t reserved263;
  std::uint16_t frameSize;
  char presentation;  // 'A' 8-bit, 'B' user-defined, 'C' 7-bit link
  std::uint8_t windowSize;
  std::uint8_t extraCount;
  char extraCharacters[kExtraLength];
  std::uint16_t receiveTimeoutAgain;
  std::uint16_t retryLimit;
  std::uint16_t zero338;
  std::uint16_t traceValue;  // TRACE, or 2 while only the event trace is on
  std::uint16_t hostKind;    // 2 HP3000 and HP1000, 1 VAX/VMS, 3 UNIX and other
  std::uint32_t flags;       // the bits below, with the fast-transfer bits
  std::uint16_t startTimeout;
  char userDirectory[kUserDirectoryLength];
  void* traceProcedure;  // the same as the fixed part's
};

// Bits of record A's flags beside those of the fast transfer (4 and 0x10).
inline constexpr std::uint32_t kHostInitiated = 1;
inline constexpr std::uint32_t kEnqAck = 2;
inline constexpr std::uint32_t kForceCtermFrameSize = 8;

// The file options record.
struct RecordB {
  static constexpr std::uint16_t kSize = 1076;
  static constexpr std::uint16_t kSix = 6;

  std::uint16_t size;
  std::uint16_t methodCode;
  std::uint16_t dispositionCode;  // the second form, SecondDispositionCode
  std::uint16_t compression;
  std::uint32_t hostOptionBits;  // bit 11 comes from the kept logon data
  std::uint16_t recordSize;
  std::uint16_t zero14;
  std::uint32_t displayBits;  // the display bits below
  std::uint16_t six;
  std::uint16_t fastCompression;
  std::uint32_t allowSend;
  std::uint32_t allowReceive;
  std::uint8_t autoDetectDefault;
  char extensionLists[4][MAX_PATH];  // text, binary, clone and scan files
};

// Of record B's host-option word, the bits that the terminal's state and a statement's qualifiers give.
inline constexpr std::uint32_t kGlobalTolerance = 0x8000;
inline constexpr std::uint32_t kRecorderOn = 0x20000;
inline constexpr std::uint32_t kUpdateOnly = 0x800;
inline constexpr std::uint32_t kAttributesOnly = 0x2000;

// Record B's display bits.
inline constexpr std::uint32_t kShowHidden = 1;
inline constexpr std::uint32_t kHostDirectoryOff = 2;
inline constexpr std::uint32_t kShowHostDirectory = 4;
inline constexpr std::uint32_t kUpdateHostDirectoryShown = 8;
inline constexpr std::uint32_t kMpePosixShown = 0x10;
inline constexpr std::uint32_t kMpeOnlyShown = 0x20;
inline constexpr std::uint32_t kMpeStreamShown = 0x40;

// The text conversion record.
struct RecordC {
  static constexpr std::uint16_t kSize = 24;
  static constexpr std::uint16_t kUntranslatedSet = 14;

  std::uint16_t size;
  std::uint8_t lineBits;  // 0x10 CR/LF as separator, 0x80 separator as CR, 2 tabs to spaces, 1 spaces to tabs
  std::uint8_t fileBits;  // 1 Ctrl-Z ends, 2 write Ctrl-Z, 4 delete trailing spaces
  std::uint16_t spacesPerTab;
  std::uint16_t toHostCode;
  std::uint16_t toLocalCode;
  std::uint16_t reserved10[2];
  std::uint16_t nationalSetCode;
  std::uint16_t firstSet;
  std::uint16_t secondSet;
  std::uint16_t fileNameBits;  // 4 receive as 8.3, 2 underscores to spaces, 1 spaces to underscores
  std::uint16_t fileNameCase;
};

// A local date and time as the libraries take it. The seconds go in steps of two.
struct TransferDate {
  std::uint8_t day;    // 1-31
  std::uint8_t month;  // 1-12
  std::uint8_t year;   // since 1900
  std::uint8_t seconds;
  std::uint8_t minutes;
  std::uint8_t hours;
};
static_assert(sizeof(TransferDate) == 6);

// Which of several files take part. The terminal keeps it between transfers with the logon texts.
struct RecordD {
  std::uint32_t reserved0;
  std::uint32_t hasBefore;  // only files modified before `before`
  TransferDate before;
  std::uint8_t reserved14[2];
  std::uint32_t hasSince;  // only files modified since `since`
  TransferDate since;
  std::uint8_t reserved26[2];
  char* logonText;  // 512 characters: patterns of the files left out, separated by commas or blanks
  std::uint32_t reserved32;
};

// What a library asks of the terminal through the block's callback. `in` and `out` are as each request says; for
// the requests about the block, `out` is the block.
enum class ServiceRequest : std::uint32_t {
  FillList = 0,  // in: control; out: low word the option code, high word the combo flag
  Beep = 1,
  ClearPending = 2,
  ClearPendingToo = 3,
  ValidateField = 4,  // in: control; out: low word the option code, high word the number flag; 1 when the field is good
  ShowFieldError = 5,
  StoreOptions = 7,
  KeepLogonTexts = 8,
  StoreHostOptions = 9,
  KeepLogonRecord = 10,
  ResetCategory = 11,  // in: the category
  PresetMatches = 12,  // gives 1 when the block is as its preset
  ApplyPreset = 13,
  WindowTitle = 18,           // in: the buffer's size; out: the buffer; gives the length
  HelpFile = 19,              // the same
  LocalizePresetName = 20,    // in: the buffer's size; out: the name, replaced
  DelocalizePresetName = 21,  // the same
  ScramblePassword = 22,      // in: the password; out: at least 266 bytes
  UnscramblePassword = 23,    // in: the scrambled password, unscrambled in place
  KeepTexts = 24,             // in: 1 keeps the block's two texts, 0 gives the kept ones back
  StoreExtensionLists = 25,
};

using ServiceCallback = std::uint32_t WINAPI(HWND context, ServiceRequest request, std::uintptr_t in,
                                             std::uintptr_t out);
// What happens on the line during a transfer, for the event trace and the traffic log: a trace type and its value.
using TraceProcedure = void WINAPI(std::uint32_t type, std::uint32_t value);

// The language of the terminal's texts, as the libraries choose theirs.
enum class BlockLanguage : std::uint16_t { Other = 0, French = 1, German = 2, Swedish = 3, Japanese = 4 };

// Of record B's host-option word, the bit that the built-in protocol's log-on keeps for the next transfer.
constexpr std::uint32_t kKeptLogonBit = 1u << 11;

// Bits of the word at offset 10.
enum BlockFlags : std::uint16_t { kUnattended = 1, kRecording = 2, kUpdateHostDirectory = 4 };

struct BlockLayout {
  static constexpr std::uint16_t kSize = 6888;
  static constexpr std::size_t kPresetLength = 81;
  static constexpr std::size_t kLogonLength = 1024;
  static constexpr std::size_t kLockCount = 72;

  std::uint16_t size;
  HWND owner;
  std::uint16_t protocolCode;
  std::uint16_t flags;  // BlockFlags
  std::uint8_t setupDisabled;
  std::uint16_t* statusWord;
  std::uint16_t receiveTimeout;
  std::uint16_t startTimeout;
  std::uint16_t retryLimit;
  std::uint16_t lineSpeed;  // property 0 of a connection whose type begins with "COM"; else 0
  std::uint16_t dispositionCode;
  BlockLanguage language;
  TraceProcedure* traceProcedure;  // none while neither the event trace nor the traffic log is on
  ServiceCallback* callback;
  void* subclassDialog;
  std::uint16_t textConversionBits;
  std::uint16_t spacesPerTab;
  std::uint16_t recordWords[5];
  char presets[5][kPresetLength];  // ZYV, Zmodem, Kermit, Xmodem, FTP
  char downloadFolder[MAX_PATH];
  void* connection;
  std::uint16_t six;
  std::uint16_t fileNameBits;  // 1 spaces to underscores, 2 underscores to spaces, 4 receive as 8.3
  std::uint16_t fileNameCase;
  std::uint32_t showRecordSize;
  std::uint32_t allowReceive;
  std::uint32_t allowSend;
  std::uint32_t disconnectWhenDone;
  char keptTexts[2][MAX_PATH];
  std::uint32_t newTransferDialog;
  RecordA* recordA;
  RecordB* recordB;
  RecordC* recordC;
  RecordD* recordD;
  std::uint16_t hostSystem;
  char logonTexts[3][kLogonLength];
  std::uint16_t change;
  std::uint16_t zmodemMethodCode;
  std::uint16_t zmodemAsciiTranslated;
  std::uint32_t hostStarted;
  char zmodemRemoteReceive[kPresetLength];
  char zmodemRemoteSend[kPresetLength];
  std::uint16_t zmodemPacketSize;
  std::uint16_t zmodemBits;
  std::uint16_t ten;
  std::uint16_t kermitMethodCode;
  std::uint16_t kermitChecksum;
  std::uint16_t kermitPacketSize;
  std::uint16_t kermitWindowSize;
  std::uint16_t kermitBits;
  std::uint16_t kermitSendStart;
  std::uint16_t kermitSendEnd;
  std::uint16_t kermitReceiveStart;
  std::uint16_t kermitReceiveEnd;
  char kermitRemoteReceive[kPresetLength];
  char kermitRemoteSend[kPresetLength];
  char kermitRemoteServer[kPresetLength];
  std::uint32_t zero4808;
  std::uint16_t xmodemMethodCode;
  std::uint16_t xmodemExtension;  // NONE 0, CRC 1, 1K 2
  std::uint16_t xmodemBits;
  char ftpUserName[256];
  char ftpPassword[210];
  char ftpHostName[256];
  std::uint32_t ftpAnonymous;
  std::uint32_t ftpUseSuiteClient;
  std::uint16_t ftpTypeCode;
  std::uint16_t ftpBits;
  std::uint32_t savePasswords;
  std::uint8_t autoDetectDefault;
  char extensionLists[4][MAX_PATH];  // ASCII, binary, clone, scan
  std::uint32_t locks[kLockCount];
};

// Where the libraries find each field on the 32-bit build.
constexpr bool kNarrow = sizeof(void*) == 4;
static_assert(!kNarrow || sizeof(BlockLayout) == BlockLayout::kSize);
static_assert(!kNarrow || offsetof(BlockLayout, owner) == 4);
static_assert(offsetof(BlockLayout, protocolCode) == (kNarrow ? 8 : 16));
static_assert(!kNarrow || offsetof(BlockLayout, statusWord) == 16);
static_assert(!kNarrow || offsetof(BlockLayout, receiveTimeout) == 20);
static_assert(!kNarrow || offsetof(BlockLayout, traceProcedure) == 32);
static_assert(!kNarrow || offsetof(BlockLayout, callback) == 36);
static_assert(!kNarrow || offsetof(BlockLayout, textConversionBits) == 44);
static_assert(!kNarrow || offsetof(BlockLayout, presets) == 58);
static_assert(!kNarrow || offsetof(BlockLayout, downloadFolder) == 463);
static_assert(!kNarrow || offsetof(BlockLayout, connection) == 724);
static_assert(!kNarrow || offsetof(BlockLayout, six) == 728);
static_assert(!kNarrow || offsetof(BlockLayout, showRecordSize) == 736);
static_assert(!kNarrow || offsetof(BlockLayout, keptTexts) == 752);
static_assert(!kNarrow || offsetof(BlockLayout, newTransferDialog) == 1272);
static_assert(!kNarrow || offsetof(BlockLayout, recordA) == 1276);
static_assert(!kNarrow || offsetof(BlockLayout, recordD) == 1288);
static_assert(!kNarrow || offsetof(BlockLayout, hostSystem) == 1292);
static_assert(!kNarrow || offsetof(BlockLayout, logonTexts) == 1294);
static_assert(!kNarrow || offsetof(BlockLayout, change) == 4366);
static_assert(!kNarrow || offsetof(BlockLayout, hostStarted) == 4372);
static_assert(!kNarrow || offsetof(BlockLayout, zmodemRemoteReceive) == 4376);
static_assert(!kNarrow || offsetof(BlockLayout, zmodemPacketSize) == 4538);
static_assert(!kNarrow || offsetof(BlockLayout, kermitMethodCode) == 4544);
static_assert(!kNarrow || offsetof(BlockLayout, kermitSendStart) == 4554);
static_assert(!kNarrow || offsetof(BlockLayout, kermitRemoteReceive) == 4562);
static_assert(!kNarrow || offsetof(BlockLayout, zero4808) == 4808);
static_assert(!kNarrow || offsetof(BlockLayout, xmodemMethodCode) == 4812);
static_assert(!kNarrow || offsetof(BlockLayout, ftpUserName) == 4818);
static_assert(!kNarrow || offsetof(BlockLayout, ftpPassword) == 5074);
static_assert(!kNarrow || offsetof(BlockLayout, ftpHostName) == 5284);
static_assert(!kNarrow || offsetof(BlockLayout, ftpAnonymous) == 5540);
static_assert(!kNarrow || offsetof(BlockLayout, ftpTypeCode) == 5548);
static_assert(!kNarrow || offsetof(BlockLayout, savePasswords) == 5552);
static_assert(!kNarrow || offsetof(BlockLayout, autoDetectDefault) == 5556);
static_assert(!kNarrow || offsetof(BlockLayout, extensionLists) == 5557);
static_assert(!kNarrow || offsetof(BlockLayout, locks) == 6600);
static_assert(!kNarrow || sizeof(RecordA) == RecordA::kSize);
static_assert(offsetof(RecordA, receiveTimeout) == 258);
static_assert(offsetof(RecordA, terminator) == 262);
static_assert(offsetof(RecordA, presentation) == 266);
static_assert(offsetof(RecordA, extraCount) == 268);
static_assert(offsetof(RecordA, extraCharacters) == 269);
static_assert(offsetof(RecordA, receiveTimeoutAgain) == 334);
static_assert(offsetof(RecordA, traceValue) == 340);
static_assert(offsetof(RecordA, hostKind) == 342);
static_assert(offsetof(RecordA, flags) == 344);
static_assert(offsetof(RecordA, startTimeout) == 348);
static_assert(offsetof(RecordA, userDirectory) == 350);
static_assert(offsetof(RecordA, traceProcedure) == 608);
static_assert(sizeof(RecordB) == RecordB::kSize);
static_assert(offsetof(RecordB, hostOptionBits) == 8);
static_assert(offsetof(RecordB, displayBits) == 16);
static_assert(offsetof(RecordB, fastCompression) == 22);
static_assert(offsetof(RecordB, allowReceive) == 28);
static_assert(offsetof(RecordB, extensionLists) == 33);
static_assert(sizeof(RecordC) == RecordC::kSize);
static_assert(offsetof(RecordC, nationalSetCode) == 14);
static_assert(offsetof(RecordC, fileNameCase) == 22);
static_assert(!kNarrow || sizeof(RecordD) == 36);
static_assert(offsetof(RecordD, logonText) == 28 || !kNarrow);

}  // namespace terminal::xfer
