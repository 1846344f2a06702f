#include "terminal/connect/library_transfer/transfer_services.h"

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

NumberField FieldOf(SettingId id) {
  const auto found = std::ranges::find(kNumberFields, id, &NumberField::id);
  return found == std::end(kNumberFields) ? NumberField{id, IDS_FIELD_TRANSFER_TEXT} : *found;
}

void Fill(char* buffer, std::string_view text) { base::CopyText({buffer, MAX_PATH}, text); }

class Services final : public xfer::TransferServices {
 public:
  void FillList(HWND dialog, int control, SettingId id) override {
    const SettingControls controls{dialog};
    if (const int count = FieldOf(id).offeredValues) return controls.FillComboFromList(control, id, count);
    controls.FillComboFromSetting(control, id);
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

void ForgetTransferLogon() { SecureZeroMemory(&keptTexts, sizeof keptTexts); }

void ResetTransferLogonStrings() {
  ForgetTransferLogon();
  if (App().state.Has(AppState::Starting) && !GetSettingString(Id::TransferDownloadDirectory).empty()) return;
  const uint32_t modified = SettingsModifiedMask();
  for (const Id id : {Id::TransferDownloadDirectory, Id::CurrentDownloadDirectory})
    SetSettingText(id, GetUserDirectory());
  SettingsModifiedMask() = modified;
}

}  // namespace terminal
