// The transfer protocol, its link and the status of a running transfer.
#include <algorithm>

#include "terminal/connect/host_transfer/status_window.h"
#include "terminal/settings/apply/change.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr int kShortestSubBlock = 40;
// Stands for an unset record size under OLD-ZYV. ApplyProtocol turns 0 into 255 on the way there
// and 255 into 0 on the way back; a size such as 128 survives both.
constexpr int kOldRecordSize = 255;

constexpr SettingId kStatusItems[] = {
    Id::ZyvHostRecordSize, Id::ConsecutiveErrors, Id::TransferErrorsTotal, Id::TransferBytesDone,  Id::ElapsedTime,
    Id::EstimatedTime,     Id::TransferMethod,    Id::TransferSpeed,       Id::TransferBytesTotal, Id::HostFileName,
    Id::HostMessage,       Id::HostMessage2,      Id::HostMessage3,        Id::LocalFileName};

struct LinkCharacters {
  TransferLink link;
  char presentation;
  char start;
  char end;
};
// The eight-bit link is framed by the ASCII controls STX and ETX. UserDefined has no row, which
// both lookups below rely on.
constexpr LinkCharacters kLinks[] = {{TransferLink::SevenBit, 'C', '(', ')'},
                                     {TransferLink::EightBit, 'A', '\x02', '\x03'}};

// The start command of the protocol in use, which HostStartCommand mirrors.
SettingId OwnStartCommand(const SettingsRecord& record) {
  // Reads the protocol from the record, so ApplyProtocol gets the new protocol's command only
  // because the record already holds the new value.
  return record.As<TransferProtocol>(Id::TransferProtocol) == TransferProtocol::OldZyv ? Id::OldZyvStartupCommand
                                                                                       : Id::ZyvStartupCommand;
}

void ApplyProtocol(const SettingChange& change) {
  const SettingsRecord& record = change.record;
  const TransferProtocol protocol{change.value};
  change.StoreText(Id::HostStartCommand, record.Text(OwnStartCommand(record)));
  const int recordSize = record.Number(Id::ZyvHostRecordSize);
  if (protocol == TransferProtocol::OldZyv && recordSize == 0) change.Store(Id::ZyvHostRecordSize, kOldRecordSize);
  if (protocol == TransferProtocol::Zyv && recordSize == kOldRecordSize) change.Store(Id::ZyvHostRecordSize, 0);
  // Only ZYV has the image method.
  if (protocol == TransferProtocol::Zyv || record.As<TransferMethod>(Id::TransferMethod) != TransferMethod::Image)
    return;
  // The usual method takes over from Image, unless it is Image itself; then ASCII does.
  const auto usual = record.As<TransferMethod>(Id::ZyvTransferType);
  change.Store(Id::TransferMethod, usual == TransferMethod::Image ? TransferMethod::Ascii : usual);
}

// All three characters have to match a row. 'A' with '(' and ')' matches neither and gives
// UserDefined.
void DeriveLink(const SettingChange& change) {
  const SettingsRecord& record = change.record;
  const auto* found = std::ranges::find_if(kLinks, [&](const LinkCharacters& link) {
    return record.Number(Id::ZyvPresentation) == link.presentation &&
           record.Number(Id::ZyvStartCharacter) == link.start && record.Number(Id::ZyvEndCharacter) == link.end;
  });
  change.Store(Id::ZyvTransferLink, found == std::end(kLinks) ? TransferLink::UserDefined : found->link);
}

// The reverse of DeriveLink; UserDefined leaves the characters alone. They are stored one by one
// with StoreAlone, since a DeriveLink in between would see a mixture of two links and give
// UserDefined.
void ApplyLink(const SettingChange& change) {
  const auto* found = std::ranges::find(kLinks, TransferLink{change.value}, &LinkCharacters::link);
  if (found == std::end(kLinks)) return;
  change.StoreAlone(Id::ZyvPresentation, found->presentation);
  change.StoreAlone(Id::ZyvStartCharacter, found->start);
  change.StoreAlone(Id::ZyvEndCharacter, found->end);
}

}  // namespace

void ApplyTransferChange(const SettingChange& change) {
  if (change.InSession() && std::ranges::count(kStatusItems, change.id) > 0) ShowTransferStatusItem(change.id);
  const std::string& text = change.record.Text(change.id);
  switch (change.id) {
    case Id::TransferProtocol:
      return ApplyProtocol(change);
    case Id::HostStartCommand:
      // HostStartCommand and the command of the protocol in use follow each other both ways. The
      // other protocol's command can be edited without showing in HostStartCommand until that
      // protocol is chosen.
      return change.StoreText(OwnStartCommand(change.record), text);
    case Id::OldZyvStartupCommand:
    case Id::ZyvStartupCommand:
      if (change.id == OwnStartCommand(change.record)) change.StoreText(Id::HostStartCommand, text);
      break;
    case Id::ZyvTransferType:
      return change.Store(Id::TransferMethod, change.value);
    case Id::OldZyvSubBlockLength:
      // A length of 20 becomes 40, while 0 is left as it is.
      if (change.IsOn() && change.value < kShortestSubBlock) change.Store(change.id, kShortestSubBlock);
      break;
    case Id::ZyvStartCharacter:
    case Id::ZyvEndCharacter:
    case Id::ZyvPresentation:
      return DeriveLink(change);
    case Id::ZyvTransferLink:
      return ApplyLink(change);
    case Id::TransferDownloadDirectory:
      return change.StoreText(Id::CurrentDownloadDirectory, text);
    default:
      break;
  }
}

}  // namespace terminal
