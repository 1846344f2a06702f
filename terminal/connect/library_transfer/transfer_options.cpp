#include "terminal/connect/library_transfer/transfer_options.h"

#include <set>

#include "base/scope_guard.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/connect/library_transfer/transfer_presets.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::Category;
using xfer::TransferOption;
using xfer::TransferServiceBlock;

constexpr size_t kLongestExtension = 3;
constexpr Id kExtensionLists[] = {Id::AutoDetectAsciiList, Id::AutoDetectBinaryList, Id::AutoDetectImageList,
                                  Id::AutoDetectScanList};

// What the libraries read but never change.
constexpr Category kReadOnly{};

struct OptionGroup {
  Category category;
  std::vector<Id> ids;
};

// In the order in which they are stored back.
const OptionGroup kOptionGroups[] = {
    {Category::Presets,
     {Id::TransferProtocol, Id::ZyvPreset, Id::ZmodemPreset, Id::KermitPreset, Id::XmodemPreset, Id::FtpPreset}},
    {Category::General,
     {Id::TransferReceiveTimeout, Id::TransferStartTimeout, Id::TransferRetryLimit, Id::TransferDisposition,
      Id::TransferDownloadDirectory, Id::NewTransferDialog}},
    {Category::TextConversion,
     {Id::ConvertEolToSeparator, Id::ConvertSeparatorToEol, Id::ReadTabAsSpaces, Id::WriteSpacesAsTab,
      Id::ReadCtrlZAsEof, Id::WriteCtrlZAsEof, Id::DeleteTrailingSpaces, Id::SpacesPerTab,
      Id::TransferUnderscoresToSpaces, Id::TransferSpacesToUnderscores, Id::TransferReceiveAs8Dot3,
      Id::Transfer8Dot3FilenameCase}},
    {Category::BuiltIn,
     {Id::ZyvTransferLink,       Id::ZyvPresentation,     Id::ZyvStartCharacter,    Id::ZyvEndCharacter,
      Id::ZyvFrameSize,          Id::ZyvWindowSize,       Id::ZyvTransferType,      Id::ZyvCompression,
      Id::ZyvFastCompression,    Id::ZyvFastFileTransfer, Id::ZyvPreserveDate,      Id::ZyvStartupCommand,
      Id::ZyvHostSystem,         Id::ZyvHostRecordSize,   Id::ZyvShowRecordSize,    Id::ZyvUpdateHostDirectory,
      Id::ZyvMpeFilenames,       Id::ZyvMpeStream,        Id::ZyvQeditFormat,       Id::ZyvSendSpooled,
      Id::ZyvRemoveExtension,    Id::ZyvShowHidden,       Id::ZyvSubmitPrint,       Id::ZyvSubmitBatch,
      Id::ZyvKeepFile,           Id::ZyvPreserveCounts,   Id::ZyvUseBlockReads,     Id::ZyvTranslateCctl,
      Id::AutoDetectDefaultType, Id::AutoDetectAsciiList, Id::AutoDetectBinaryList, Id::AutoDetectImageList,
      Id::AutoDetectScanList}},
    {Category::Zmodem,
     {Id::ZmodemTransferType, Id::ZmodemPacketSize, Id::ZmodemEscapeControlChars, Id::ZmodemTranslateCharacters,
      Id::ZmodemTranslateFilenames, Id::ZmodemAutoDownload, Id::ZmodemDeleteCancelledReceives,
      Id::ZmodemReceiveStartupCommand, Id::ZmodemSendStartupCommand}},
    {Category::Kermit,
     {Id::KermitTransferType, Id::KermitChecksum, Id::KermitPacketSize, Id::KermitWindowSize,
      Id::KermitTranslateCharacters, Id::KermitTranslateFilenames, Id::KermitAutomaticServer,
      Id::KermitReceiveStartupCommand, Id::KermitSendStartupCommand, Id::KermitServerStartupCommand}},
    {Category::Xmodem, {Id::XmodemTransferType, Id::XmodemExtension, Id::XmodemTranslateCharacters}},
    {Category::Ftp,
     {Id::FtpTransferType, Id::FtpUserName, Id::FtpPassword, Id::FtpAnonymous, Id::FtpHostName, Id::FtpUseSuiteClient,
      Id::FtpTranslateCharacters, Id::FtpUpdateHostDirectory}},
    {kReadOnly,
     {Id::KermitSendStartCharacter, Id::KermitSendEndCharacter, Id::KermitReceiveStartCharacter,
      Id::KermitReceiveEndCharacter, Id::EnableFileTransferReceive, Id::EnableFileTransferSend,
      Id::HostTriggerCharacter, Id::EnqAck, Id::ZyvTransferWithAttributes}},
};

// How packets are marked on each kind of link, in the order of TransferLink.
struct LinkMarks {
  char presentation;
  char start;
  char end;
};
constexpr LinkMarks kLinkMarks[] = {{'C', '(', ')'}, {'A', 2, 3}, {'B', 0, 0}};

std::span<const TransferOption> OptionsOf(const TransferServiceBlock& block) {
  return {block.options, block.optionCount};
}

filk::Conversion ConversionFor(filk::Direction direction) {
  return IsSettingOn(Id::DisableTranslation) ? filk::Conversion{direction}
                                             : TextFileConversion(direction, HostSide::WithNationalSet);
}

void StoreOption(const TransferOption& option) {
  if (!option.isText) {
    if (GetSetting(option.id) != option.number) SetSetting(option.id, option.number);
    return;
  }
  const bool secret = option.id == Id::FtpPassword && !IsSettingOn(Id::SavePasswords);
  const base::ScopedValue unrecorded{Scripts().recordingSuppressed, Scripts().recordingSuppressed || secret};
  if (!SettingTextEquals(option.id, option.text)) SetSettingText(option.id, option.text);
}

}  // namespace

std::unique_ptr<TransferServiceBlock> NewTransferServiceBlock() {
  auto block = std::make_unique<TransferServiceBlock>();
  block->owner = MainWindow();
  block->services = &TerminalTransferServices();
  block->unattended = !Scripts().IsScriptIdle();
  block->setupDisabled = ConnectUp().IsCommandDisabled(ConnectCommand::FileTransferSetup);
  block->sevenBitLine = GetSettingString(Id::DataBitsParity).starts_with('7');
  base::CopyText(block->connectedHost, CurrentConnection().Text(vcom::Property::Host));
  block->toHost = ConversionFor(filk::Direction::ToHost);
  block->toLocal = ConversionFor(filk::Direction::ToLocal);
  for (const OptionGroup& group : kOptionGroups) {
    for (const Id id : group.ids) {
      block->options[block->optionCount++] = {id, group.category, IsTextSetting(id), !IsSettingModifiable(id),
                                              GetSetting(id)};
      if (IsTextSetting(id)) block->SetText(id, GetSettingString(id));
    }
  }
  if (block->Protocol() == TransferProtocol::OldZyv) block->Set(Id::TransferProtocol, TransferProtocol::Zyv);
  if (!block->IsOn(Id::XmodemExtension) && IsSettingOn(Id::XmodemCrc))
    block->Set(Id::XmodemExtension, XmodemExtension::Crc);
  return block;
}

void StoreTransferOptions(const TransferServiceBlock& block) {
  // An extension may have moved from one list to another, and would be refused while the first still held it.
  for (const Id id : kExtensionLists) {
    if (!SettingTextEquals(id, block.Text(id)) && !block.Find(id)->locked) SetSettingText(id, "");
  }
  for (const TransferOption& option : OptionsOf(block)) {
    if (option.category != kReadOnly && !option.locked) StoreOption(option);
  }
  if (!block.IsOn(Id::XmodemExtension)) SetSettingOff(Id::XmodemCrc);
  ApplyPendingSettings();
}

void ResetTransferCategory(TransferServiceBlock& block, Category category) {
  for (const TransferOption& option : OptionsOf(block)) {
    if (option.category != category || option.locked) continue;
    block.Set(option.id, GetSettingDefault(option.id));
    if (option.isText)
      block.SetText(option.id,
                    option.id == Id::TransferDownloadDirectory ? GetUserDirectory() : GetSettingDefaultText(option.id));
  }
  if (category != Category::BuiltIn) return;
  ApplyPresetSideEffects(block, Id::ZyvTransferLink);
  ForgetTransferLogon();
}

void ApplyPresetSideEffects(TransferServiceBlock& block, SettingId changed) {
  if (changed != Id::ZyvTransferLink) return;
  const LinkMarks& marks = kLinkMarks[block.Number(changed)];
  block.Set(Id::ZyvPresentation, marks.presentation);
  if (marks.start == 0) return;
  block.Set(Id::ZyvStartCharacter, marks.start);
  block.Set(Id::ZyvEndCharacter, marks.end);
}

bool IsExtensionList(SettingId id) { return std::ranges::count(kExtensionLists, id) != 0; }

bool MatchTransferFileType(std::string_view list, SettingId id, const TransferServiceBlock* block) {
  std::set<std::string, base::LessIgnoringCase> taken;
  for (const Id other : kExtensionLists) {
    const std::string entries = block ? block->Text(other) : GetSettingString(other);
    if (other == id) continue;
    for (const std::string_view entry : base::SplitWords(entries, ",")) taken.emplace(entry);
  }
  const auto isNew = [&](std::string_view entry) {
    return entry.size() <= kLongestExtension && taken.emplace(entry).second;
  };
  return list.size() < MAX_PATH && std::ranges::all_of(base::SplitWords(list, ","), isNew);
}

}  // namespace terminal
