#include "terminal/connect/library_transfer/transfer_services.h"

#include <algorithm>
#include <cstring>

#include "terminal/common/scrambler.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/library_transfer/transfer_commands.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/connect/library_transfer/transfer_presets.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::TransferServiceBlock;

struct NumberField {
  SettingId id;
  UINT nameId;
  int offeredValues = 0;
};

constexpr NumberField kNumberFields[] = {
    {Id::TransferReceiveTimeout, IDS_FIELD_RECEIVE_TIMEOUT},
    {Id::TransferStartTimeout, IDS_FIELD_START_TIMEOUT},
    {Id::TransferRetryLimit, IDS_FIELD_RETRY_LIMIT},
    {Id::SpacesPerTab, IDS_FIELD_SPACES_PER_TAB},
    {Id::ZyvFrameSize, IDS_FIELD_FRAME_SIZE, 6},
    {Id::ZyvWindowSize, IDS_FIELD_WINDOW_SIZE, 4},
    {Id::ZyvHostRecordSize, IDS_FIELD_RECORD_SIZE},
    {Id::ZmodemPacketSize, IDS_FIELD_PACKET_SIZE, 6},
    {Id::KermitPacketSize, IDS_FIELD_PACKET_SIZE, 8},
    {Id::KermitWindowSize, IDS_FIELD_WINDOW_SIZE},
};

xfer::KeptTexts keptTexts;
KeptLogonRecord keptLogon;
std::uint16_t statusWord = 0;

// The option codes by which the libraries name a field of their dialogs.
struct OptionCode {
  std::uint16_t code;
  SettingId id;
};

constexpr OptionCode kListCodes[] = {
    {1, Id::TransferDisposition}, {3, Id::ZyvTransferType},     {4, Id::ZyvTransferLink},
    {5, Id::ZyvCompression},      {6, Id::ZyvFastFileTransfer}, {7, Id::ZyvHostSystem},
    {8, Id::ZmodemTransferType},  {9, Id::KermitTransferType},  {10, Id::KermitChecksum},
    {11, Id::XmodemTransferType}, {12, Id::ZyvFrameSize},       {13, Id::ZyvWindowSize},
    {14, Id::ZmodemPacketSize},   {15, Id::KermitPacketSize},   {23, Id::Transfer8Dot3FilenameCase},
    {24, Id::FtpTransferType},
};

constexpr OptionCode kCheckedCodes[] = {
    {16, Id::TransferReceiveTimeout}, {17, Id::TransferStartTimeout}, {18, Id::TransferRetryLimit},
    {19, Id::SpacesPerTab},           {12, Id::ZyvFrameSize},         {20, Id::ZyvHostRecordSize},
    {14, Id::ZmodemPacketSize},       {15, Id::KermitPacketSize},     {21, Id::KermitWindowSize},
};

constexpr std::uint16_t kExtensionsCode = 22;
constexpr std::size_t kScrambledRoom = 266;

template <std::size_t N>
std::optional<SettingId> SettingOfCode(const OptionCode (&table)[N], std::uint16_t code) {
  const auto found = std::ranges::find(table, code, &OptionCode::code);
  return found == std::end(table) ? std::nullopt : std::optional{found->id};
}

std::uint32_t FillBuffer(std::uintptr_t size, std::uintptr_t buffer, std::string_view text) {
  if (buffer == 0 || size == 0) return 0;
  return static_cast<std::uint32_t>(base::CopyText({reinterpret_cast<char*>(buffer), size}, text));
}

NumberField FieldOf(SettingId id) {
  const auto found = std::ranges::find(kNumberFields, id, &NumberField::id);
  return found == std::end(kNumberFields) ? NumberField{id, IDS_FIELD_TRANSFER_TEXT} : *found;
}

void Fill(char* buffer, std::string_view text) { base::CopyText({buffer, MAX_PATH}, text); }

class Services final : public xfer::TransferServices {
 public:
  void FillList(HWND dialog, int control, SettingId id, std::optional<bool> combo) override {
    const SettingControls controls{dialog};
    if (const int count = FieldOf(id).offeredValues) return controls.FillComboFromList(control, id, count);
    controls.FillComboFromSetting(control, id, combo);
    // The libraries know only the newer ZYV.
    if (id == Id::TransferProtocol)
      win::ListControl{GetDlgItem(dialog, control)}.Remove(base::ToNumber(TransferProtocol::OldZyv));
  }

  bool ValidateField(HWND dialog, int control, SettingId id, const TransferServiceBlock& block) override {
    const auto standIn = UseDialogOwner(GetAncestor(dialog, GA_ROOT));
    if (!IsExtensionList(id)) return SettingControls{dialog}.ValidateSettingField(control, id, FieldOf(id).nameId);
    // The lists after this one are checked against it in their turn.
    const auto earlier = std::make_unique<TransferServiceBlock>(block);
    for (int later = base::ToNumber(id) + 1; IsExtensionList(static_cast<Id>(later)); ++later)
      earlier->SetText(static_cast<Id>(later), "");
    const win::Control field{GetDlgItem(dialog, control)};
    if (MatchTransferFileType(field.Text(), id, earlier.get())) return true;
    ShowSettingValueError(IDS_FIELD_EXTENSIONS);
    field.Focus();
    return false;
  }

  void Beep() override { Shell().TerminalBeep(); }
  void ShowHelp(HWND dialog) override { HelpOnWindowText(dialog); }
  void WindowTitle(char* buffer) override { Fill(buffer, Shell().ExpandTitleTemplate()); }

  void StoreOptions(const TransferServiceBlock& block) override { StoreTransferOptions(block); }
  void ClearPendingSettings() override { terminal::ClearPendingSettings(); }
  void ResetCategory(TransferServiceBlock& block, xfer::Category category) override {
    ResetTransferCategory(block, category);
  }
  void ApplySideEffects(TransferServiceBlock& block, SettingId changed) override {
    ApplyPresetSideEffects(block, changed);
  }

  bool PresetMatches(const TransferServiceBlock& block) override { return PresetMatchesBlock(block); }
  void ApplyPreset(TransferServiceBlock& block) override { ApplyPresetToBlock(block); }
  bool PresetName(TransferProtocol protocol, int index, char* buffer) override {
    const std::vector<std::string> names = PresetNames(protocol);
    if (index < 0 || index >= std::ssize(names)) return false;
    Fill(buffer, names[index]);
    return true;
  }
  void LocalizePresetName(char* buffer) override { Fill(buffer, terminal::LocalizePresetName(buffer)); }

  void ScramblePassword(char* buffer) override { Fill(buffer, ScrambleSessionPassword(buffer)); }
  void UnscramblePassword(char* buffer) override { Fill(buffer, UnscrambleSessionPassword(buffer)); }
  xfer::KeptTexts& Kept() override { return keptTexts; }

  xfer::Status RunTransfer(const TransferServiceBlock& block, xfer::Direction direction, const char* local,
                           const char* remote) override {
    return RunDialogTransfer(block, direction, local, remote);
  }
};

}  // namespace

xfer::TransferServices& TerminalTransferServices() {
  static Services services;
  return services;
}

KeptLogonRecord& KeptLogon() { return keptLogon; }

std::uint16_t& TransferStatusWord() { return statusWord; }

void ForgetTransferLogon() {
  SecureZeroMemory(&keptTexts, sizeof keptTexts);
  SecureZeroMemory(&keptLogon, sizeof keptLogon);
  statusWord = 0;
}

void WINAPI TransferTraceProc(std::uint32_t type, std::uint32_t value) {
  const auto kind = static_cast<TraceType>(type);
  if (IsSettingOn(Id::EventTrace)) Scripts().TraceEvent(kind, static_cast<int>(value));
  if (GetSettingAs<TrafficTrace>(Id::Trace) != TrafficTrace::Off)
    Scripts().LogTrafficByte(kind, static_cast<int>(value));
}

std::uint32_t WINAPI TransferServiceCallback(HWND context, xfer::ServiceRequest request, std::uintptr_t in,
                                             std::uintptr_t out) {
  using enum xfer::ServiceRequest;
  xfer::TransferServices& services = TerminalTransferServices();
  auto* block = reinterpret_cast<TransferServiceBlock*>(out);
  const auto control = static_cast<int>(in);
  switch (request) {
    case FillList:
      if (const auto id = SettingOfCode(kListCodes, LOWORD(out)))
        services.FillList(context, control, *id, HIWORD(out) != 0);
      return 0;
    case Beep:
      services.Beep();
      return 0;
    case ClearPending:
    case ClearPendingToo:
      terminal::ClearPendingSettings();
      return 0;
    case ValidateField: {
      const auto id = SettingOfCode(kCheckedCodes, LOWORD(out));
      if (!id) return 1;
      const auto standIn = UseDialogOwner(context);
      const bool number = HIWORD(out) != 0;
      return SettingControls{context}.ValidateSettingField(control, *id, FieldOf(*id).nameId, number) ? 1 : 0;
    }
    case ShowFieldError:
      if (LOWORD(out) != kExtensionsCode) return 0;
      {
        const auto standIn = UseDialogOwner(context);
        ShowSettingValueError(IDS_FIELD_EXTENSIONS);
      }
      SetFocus(GetDlgItem(context, control));
      return 0;
    case StoreOptions:
      if (!block) return 0;
      block->TakeFromLayout();
      StoreTransferOptions(*block);
      return 0;
    case KeepLogonTexts:
      if (!block) return 0;
      base::CopyText(keptTexts.ftpHost, block->layout.logonTexts[0]);
      base::CopyText(keptTexts.ftpUser, block->layout.logonTexts[1]);
      base::CopyText(keptTexts.ftpPassword, block->layout.logonTexts[2]);
      return 0;
    case StoreHostOptions:
      if (!block) return 0;
      for (const Id id : {Id::ZyvMpeFilenames, Id::ZyvMpeStream, Id::ZyvQeditFormat, Id::ZyvSendSpooled,
                          Id::ZyvRemoveExtension, Id::ZyvShowHidden, Id::ZyvSubmitPrint, Id::ZyvSubmitBatch,
                          Id::ZyvKeepFile, Id::ZyvPreserveCounts, Id::ZyvUseBlockReads, Id::ZyvTranslateCctl}) {
        SetSetting(id, xfer::FromTransferValue(id, block->recordB.hostOptionBits));
      }
      return 0;
    case KeepLogonRecord:
      if (!block) return 0;
      keptLogon.value1 = block->recordD.hasBefore;
      std::memcpy(keptLogon.bytes1, &block->recordD.before, sizeof keptLogon.bytes1);
      keptLogon.value2 = block->recordD.hasSince;
      std::memcpy(keptLogon.bytes2, &block->recordD.since, sizeof keptLogon.bytes2);
      base::CopyText(keptLogon.text, block->logonText);
      keptLogon.hostOptionBits = block->recordB.hostOptionBits;
      return 0;
    case ResetCategory:
      if (block) ResetTransferCategory(*block, static_cast<xfer::Category>(in));
      return 0;
    case PresetMatches:
      if (!block) return 0;
      block->TakeFromLayout();
      return PresetMatchesBlock(*block) ? 1 : 0;
    case ApplyPreset:
      if (!block) return 0;
      block->TakeFromLayout();
      ApplyPresetToBlock(*block);
      return 0;
    case WindowTitle:
      return FillBuffer(in, out, Shell().ExpandTitleTemplate());
    case HelpFile:
      return FillBuffer(in, out, GetHelpFilePath());
    case LocalizePresetName:
      return out ? FillBuffer(in, out, terminal::LocalizePresetName(reinterpret_cast<const char*>(out))) : 0;
    case DelocalizePresetName:
      return out ? FillBuffer(in, out, terminal::DelocalizePresetName(reinterpret_cast<const char*>(out))) : 0;
    case ScramblePassword: {
      const auto* password = reinterpret_cast<const char*>(in);
      if (out == 0) return 0;
      if (!password || !*password) return FillBuffer(kScrambledRoom, out, "");
      return FillBuffer(kScrambledRoom, out, ScrambleSessionPassword(password));
    }
    case UnscramblePassword:
      if (auto* scrambled = reinterpret_cast<char*>(in); scrambled && *scrambled) {
        const std::string plain = UnscrambleSessionPassword(scrambled);
        base::CopyText({scrambled, std::strlen(scrambled) + 1}, plain);
      }
      return 0;
    case KeepTexts:
      if (!block) return 0;
      if (in != 0) {
        base::CopyText(keptTexts.localName, block->layout.keptTexts[0]);
        base::CopyText(keptTexts.hostName, block->layout.keptTexts[1]);
      } else {
        base::CopyText(block->layout.keptTexts[0], keptTexts.localName);
        base::CopyText(block->layout.keptTexts[1], keptTexts.hostName);
      }
      return 0;
    case StoreExtensionLists:
      if (!block) return 0;
      SetSetting(Id::AutoDetectDefaultType, block->layout.autoDetectDefault);
      for (size_t i = 0; i < std::size(block->layout.extensionLists); ++i) {
        const Id list = static_cast<Id>(base::ToNumber(Id::AutoDetectAsciiList) + static_cast<int>(i));
        SetSettingText(list, block->layout.extensionLists[i]);
      }
      return 0;
    default:
      return 0;
  }
}

// The logon record's text outlives a reset; its numbers, the kept texts and the status word do not.
void ResetTransferLogonStrings() {
  SecureZeroMemory(&keptTexts, sizeof keptTexts);
  keptLogon.value1 = 0;
  keptLogon.value2 = 0;
  std::ranges::fill(keptLogon.bytes1, 0);
  std::ranges::fill(keptLogon.bytes2, 0);
  keptLogon.hostOptionBits = 0;
  statusWord = 0;
  if (App().state.Has(AppState::Starting) && !GetSettingString(Id::TransferDownloadDirectory).empty()) return;
  const uint32_t modified = SettingsModifiedMask();
  for (const Id id : {Id::TransferDownloadDirectory, Id::CurrentDownloadDirectory})
    SetSettingText(id, GetUserDirectory());
  SettingsModifiedMask() = modified;
}

}  // namespace terminal
