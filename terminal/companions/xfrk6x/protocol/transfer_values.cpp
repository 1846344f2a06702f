#include "terminal/companions/xfrk6x/protocol/transfer_values.h"

#include <algorithm>
#include <iterator>

#include "terminal/common/settings/setting_values.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

struct Code {
  int value;
  std::uint32_t code;
};

// In each table the first row of a code is the value that the code gives back.
constexpr Code kProtocols[] = {
    {static_cast<int>(TransferProtocol::Zyv), 0},    {static_cast<int>(TransferProtocol::Zmodem), 1},
    {static_cast<int>(TransferProtocol::Xmodem), 3}, {static_cast<int>(TransferProtocol::Kermit), 2},
    {static_cast<int>(TransferProtocol::Ftp), 4},    {static_cast<int>(TransferProtocol::OldZyv), 0}};

constexpr Code kDispositions[] = {
    {static_cast<int>(TransferDisposition::Append), 2},    {static_cast<int>(TransferDisposition::AskUser), 5},
    {static_cast<int>(TransferDisposition::Cancel), 0},    {static_cast<int>(TransferDisposition::Delete), 4},
    {static_cast<int>(TransferDisposition::Overwrite), 3}, {static_cast<int>(TransferDisposition::Purge), 1},
    {static_cast<int>(TransferDisposition::Rename), 8},    {static_cast<int>(TransferDisposition::Resume), 9},
    {static_cast<int>(TransferDisposition::Skip), 6},      {static_cast<int>(TransferDisposition::Update), 7},
    {static_cast<int>(TransferDisposition::UseRemote), 10}};

constexpr Code kBuiltInMethods[] = {{static_cast<int>(TransferMethod::Ascii), 1},
                                    {static_cast<int>(TransferMethod::Binary), 0},
                                    {static_cast<int>(TransferMethod::Image), 2},
                                    {static_cast<int>(TransferMethod::AutoDetect), 4}};

// The line protocols know two methods; a library's code 2 comes back as automatic detection.
constexpr Code kLineMethods[] = {{static_cast<int>(TransferMethod::Ascii), 1},
                                 {static_cast<int>(TransferMethod::Binary), 0},
                                 {static_cast<int>(TransferMethod::AutoDetect), 2}};

constexpr Code kFtpTypes[] = {{static_cast<int>(TransferMethod::Ascii), 1},
                              {static_cast<int>(TransferMethod::Binary), 0},
                              {static_cast<int>(TransferMethod::Image), 2}};

// The letter that record A gives the kind of link.
constexpr Code kLinks[] = {{static_cast<int>(TransferLink::EightBit), 'A'},
                           {static_cast<int>(TransferLink::UserDefined), 'B'},
                           {static_cast<int>(TransferLink::SevenBit), 'C'}};

// Bits 2 and 4 of record A's fast-transfer word.
constexpr std::uint32_t kFastBit = 1u << 2;
constexpr std::uint32_t kFastBothBit = 1u << 4;
// Bits 18 and 19 of record B's host-option word.
constexpr std::uint32_t kPosixBit = 1u << 18;
constexpr std::uint32_t kMpeOnlyBit = 1u << 19;

struct Bit {
  Id setting;
  int bit;
};

constexpr Bit kBits[] = {
    {Id::ConvertEolToSeparator, 4},
    {Id::ZmodemTranslateFilenames, 4},
    {Id::ReadCtrlZAsEof, 8},
    {Id::ZyvSendSpooled, 8},
    {Id::WriteCtrlZAsEof, 9},
    {Id::ZyvRemoveExtension, 9},
    {Id::ConvertSeparatorToEol, 7},
    {Id::ZyvQeditFormat, 7},
    {Id::WriteSpacesAsTab, 0},
    {Id::ZmodemEscapeControlChars, 0},
    {Id::KermitTranslateCharacters, 0},
    {Id::ZyvSubmitPrint, 0},
    {Id::TransferSpacesToUnderscores, 0},
    {Id::XmodemTranslateCharacters, 0},
    {Id::FtpTranslateCharacters, 0},
    {Id::ReadTabAsSpaces, 1},
    {Id::ZmodemAutoDownload, 1},
    {Id::KermitAutomaticServer, 1},
    {Id::ZyvSubmitBatch, 1},
    {Id::TransferUnderscoresToSpaces, 1},
    {Id::FtpUpdateHostDirectory, 1},
    {Id::DeleteTrailingSpaces, 10},
    {Id::ZyvPreserveDate, 10},
    {Id::ZyvUpdateHostDirectory, 2},
    {Id::ZmodemDeleteCancelledReceives, 2},
    {Id::ZyvKeepFile, 2},
    {Id::TransferReceiveAs8Dot3, 2},
    {Id::KermitTranslateFilenames, 2},
    {Id::ZmodemTranslateCharacters, 3},
    {Id::ZyvPreserveCounts, 3},
    {Id::ZyvUseBlockReads, 5},
    {Id::ZyvTranslateCctl, 6},
    {Id::ZyvMpeStream, 20},
    {Id::ZyvShowHidden, 21},
    {Id::ZyvTransferWithAttributes, 12},
};

template <std::size_t N>
const Code* ByValue(const Code (&table)[N], int value) {
  const auto found = std::ranges::find(table, value, &Code::value);
  return found == std::end(table) ? nullptr : found;
}

template <std::size_t N>
const Code* ByCode(const Code (&table)[N], std::uint32_t code) {
  const auto found = std::ranges::find(table, code, &Code::code);
  return found == std::end(table) ? nullptr : found;
}

// The table of a setting that has one; `toLibrary` false for those that convert one way only.
template <class Use>
bool WithTable(Id setting, Use use) {
  switch (setting) {
    case Id::TransferProtocol:
      return use(kProtocols, true);
    case Id::TransferDisposition:
      return use(kDispositions, true);
    case Id::ZyvTransferType:
      return use(kBuiltInMethods, true);
    case Id::ZmodemTransferType:
    case Id::KermitTransferType:
    case Id::XmodemTransferType:
      return use(kLineMethods, true);
    case Id::FtpTransferType:
      return use(kFtpTypes, true);
    case Id::ZyvTransferLink:
      return use(kLinks, false);
    default:
      return false;
  }
}

const Bit* BitOf(Id setting) {
  const auto found = std::ranges::find(kBits, setting, &Bit::setting);
  return found == std::end(kBits) ? nullptr : found;
}

}  // namespace

std::uint32_t ToTransferValue(SettingId setting, int value, std::uint32_t current) {
  if (setting == Id::ZyvFastFileTransfer) {
    current &= ~(kFastBit | kFastBothBit);
    if (value == static_cast<int>(FastFileTransfer::Negotiate)) return current | kFastBit | kFastBothBit;
    return value == static_cast<int>(FastFileTransfer::Always) ? current | kFastBit : current;
  }
  if (setting == Id::ZyvMpeFilenames) {
    current &= ~(kPosixBit | kMpeOnlyBit);
    switch (static_cast<MpeFilenames>(value)) {
      case MpeFilenames::Posix:
        return current | kPosixBit;
      case MpeFilenames::MpeOnly:
        return current | kMpeOnlyBit;
      case MpeFilenames::Automatic:
        return current | kPosixBit | kMpeOnlyBit;
      default:
        return current;
    }
  }
  if (const Bit* bit = BitOf(setting)) {
    const std::uint32_t mask = 1u << bit->bit;
    return value == 1 ? current | mask : current & ~mask;
  }
  std::uint32_t code = static_cast<std::uint32_t>(value);
  WithTable(setting, [&](const auto& table, bool toLibrary) {
    const Code* row = toLibrary ? ByValue(table, value) : nullptr;
    if (row) code = row->code;
    return true;
  });
  return code;
}

int FromTransferValue(SettingId setting, std::uint32_t code) {
  if (setting == Id::ZyvFastFileTransfer) {
    if (!(code & kFastBit)) return static_cast<int>(FastFileTransfer::Never);
    return static_cast<int>(code & kFastBothBit ? FastFileTransfer::Negotiate : FastFileTransfer::Always);
  }
  if (setting == Id::ZyvMpeFilenames) {
    const bool posix = (code & kPosixBit) != 0;
    const bool mpeOnly = (code & kMpeOnlyBit) != 0;
    if (posix && mpeOnly) return static_cast<int>(MpeFilenames::Automatic);
    if (posix) return static_cast<int>(MpeFilenames::Posix);
    return static_cast<int>(mpeOnly ? MpeFilenames::MpeOnly : MpeFilenames::Mpe);
  }
  if (const Bit* bit = BitOf(setting)) return (code >> bit->bit) & 1;
  int value = static_cast<int>(code);
  WithTable(setting, [&](const auto& table, bool) {
    if (const Code* row = ByCode(table, code)) value = row->value;
    return true;
  });
  return value;
}

std::uint16_t SecondDispositionCode(int disposition) {
  switch (static_cast<TransferDisposition>(disposition)) {
    case TransferDisposition::Append:
      return 2;
    case TransferDisposition::Cancel:
    case TransferDisposition::Resume:
    case TransferDisposition::UseRemote:
      return 0;
    case TransferDisposition::Delete:
      return 4;
    case TransferDisposition::Overwrite:
      return 3;
    case TransferDisposition::Purge:
      return 1;
    case TransferDisposition::Rename:
      return 8;
    case TransferDisposition::Skip:
      return 6;
    case TransferDisposition::Update:
      return 7;
    default:
      return 5;
  }
}

std::uint16_t HostKindCode(int hostSystem) {
  switch (static_cast<HostSystem>(hostSystem)) {
    case HostSystem::Hp3000:
    case HostSystem::Hp1000:
      return 2;
    case HostSystem::Vms:
      return 1;
    default:
      return 3;
  }
}

}  // namespace terminal::xfer
