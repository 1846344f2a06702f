#include "hostsession/companions/framework/shell_settings.h"

#include <algorithm>
#include <climits>

namespace q7 {
namespace {

using enum SettingKind;

// Setting ids that the core's own table does not name; the shell's parts give them their use.
enum ShellSetting : uint32_t {
  kToolWindowAnchoredB = 32,
  kToolWindowAnchoredA = 34,
  kProcessorBusy = 36,
  kConnectionKind = 39,
  kSettingsFileName = 43,
  kToolbarShown = 100,
  kStatusLineShown = 160,
  kSessionNameA = 246,
  kModuleFileName = 258,
  kModuleFolder = 260,
  kConnected = 275,
  kSizeLocked = 321,
  kShowingInPlace = 324,
  kTransferring = 325,
  kClosePopupsOnMenu = 326,
  kEndingSession = 346,
  kInputLocked = 348,
  kCancelOutgoingCalls = 350,
  kFocusWindow = 357,
  kPrinting = 359,
  kTransferOwner = 368,
  kInstanceCount = 418,
  kDocumentState = 456,
  kTopWindow = 458,
  kClosePolicy = 475,
};

constexpr uint32_t kShellFlags = kTransient;

constexpr SettingRow kShellSettings[] = {
    {Setting(kToolWindowAnchoredB), "AnchorToolB", "Tool window follows the frame", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting(kToolWindowAnchoredA), "AnchorToolA", "Keypad follows the frame", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting(kProcessorBusy), "ProcessorBusy", "Session busy with a command", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kConnectionKind), "ConnectionKind", "Connection kind", Number, 0, "", 0, 15, kRanged | kViaCommand},
    {Setting(kSettingsFileName), "SettingsFile", "Settings file", Text, 0, "", 0, 260, kViaCommand},
    {Setting(kToolbarShown), "Toolbar", "Toolbar shown", Number, 1, "", 0, 2, kRanged | kViaCommand},
    {Setting(kStatusLineShown), "StatusLine", "Status line shown", Number, 1, "", 0, 1, kRanged | kViaCommand},
    {Setting(kSessionNameA), "SessionName", "Session name", Text, 0, "", 0, 260, kViaCommand},
    {Setting(kModuleFileName), "ProgramFile", "Program file", Text, 0, "", 0, 260, kShellFlags},
    {Setting(kModuleFolder), "ProgramFolder", "Program folder", Text, 0, "", 0, 260, kShellFlags},
    {Setting(kConnected), "Connected", "Session connected", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kSizeLocked), "SizeLocked", "Window size locked", Number, 0, "", 0, 1, kRanged | kViaCommand},
    {Setting(kShowingInPlace), "ShowingInPlace", "Shown in a container", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kTransferring), "Transferring", "File transfer running", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kClosePopupsOnMenu), "ClosePopups", "Close pop-ups on menus", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kEndingSession), "EndingSession", "Windows is ending", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kInputLocked), "InputLocked", "Typing and dropping locked", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kCancelOutgoingCalls), "CancelCalls", "Cancel waiting calls", Number, 0, "", 0, 1, kShellFlags},
    {Setting(kFocusWindow), "FocusWindow", "Window that keeps the focus", Number, 0, "", INT_MIN, INT_MAX, kShellFlags},
    {Setting(kPrinting), "PrintOnStart", "Print on start", Number, 1, "", 0, 1, kShellFlags},
    {Setting(kTransferOwner), "TransferOwner", "Process of the transfer", Number, 0, "", INT_MIN, INT_MAX, kShellFlags},
    {Setting(kInstanceCount), "Instances", "Sessions of this kind", Number, 0, "", 0, INT_MAX, kShellFlags},
    {Setting(kDocumentState), "DocumentState", "Document state", Number, 0, "", 0, 5, kShellFlags},
    {Setting(kTopWindow), "TopWindow", "Container window", Number, 0, "", INT_MIN, INT_MAX, kShellFlags},
    {Setting(kClosePolicy), "ClosePolicy", "When a browser closes the session", Number, 0, "", 0, 3,
     kRanged | kViaCommand},
};

constexpr bool SortedById() {
  for (size_t i = 1; i < std::size(kShellSettings); ++i) {
    if (kShellSettings[i - 1].id >= kShellSettings[i].id) return false;
  }
  return true;
}
static_assert(SortedById());

}  // namespace

std::span<const SettingRow> ShellSettingRows() { return kShellSettings; }

const SettingRow* FindShellSetting(uint32_t id) {
  const auto found = std::lower_bound(std::begin(kShellSettings), std::end(kShellSettings), id,
                                      [](const SettingRow& row, uint32_t key) { return uint32_t(row.id) < key; });
  return found != std::end(kShellSettings) && uint32_t(found->id) == id ? &*found : nullptr;
}

}  // namespace q7
