/*
 * Asks for the host's file name and the transfer method, and works out which of the dialog's
 * fields apply. The type flags are computed from the settings before the dialog opens and again
 * after a change of method, and the dialog reads them to show or hide the name field. Changes of
 * method and of the check boxes go into the settings at once, while the name and record size are
 * stored on OK. The name last accepted is remembered for the next run.
 */
#include "terminal/connect/host_transfer/host_file_dialog.h"

#include "base/path.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "base/win/window.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/host_transfer/status_window.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr size_t kLongestHostName = 120;

std::string rememberedName;

TransferProtocol Protocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol); }
TransferMethod Method() { return GetSettingAs<TransferMethod>(Id::TransferMethod); }
bool HostIs(HostSystem system) { return GetSettingAs<HostSystem>(Id::ZyvHostSystem) == system; }
bool IsBuiltIn() { return Protocol() == TransferProtocol::Zyv || Protocol() == TransferProtocol::OldZyv; }

// A copy of what the settings said at the last ComputeTransferTypeFlags. Whoever changes the
// protocol, the method or the ZMODEM start command must compute it again, or NeedsHostName answers
// for the old state.
TransferTypes transferTypes;

bool NeedsHostName() { return transferTypes.Has(TransferType::HostNameNeeded); }

// Removes the first of the spellings that occurs.
bool RemoveOption(std::string& name, std::initializer_list<std::string_view> spellings) {
  // The longer spelling has to come first: ";l" also occurs in ";label" and would leave "abel"
  // behind. Spellings must be lower case, since they are sought in a lower-case copy of the name.
  for (const std::string_view spelling : spellings) {
    const size_t position = base::ToLower(name).find(spelling);
    if (position == name.npos) continue;
    name.erase(position, spelling.size());
    return true;
  }
  return false;
}

// Strips the options before it appends them, so that repeated calls do not pile them up. When
// sending "C:\data\Report.txt" to an HP 3000 with extension removal and purge on, and that file as
// the local name, the result is "Report;Purge", or "Report;Purge;Label" with the image method.
std::string WithHostOptions(std::string name, bool sending) {
  const bool hp = HostIs(HostSystem::Hp3000);
  if (name.size() > 1 && name[1] == ':') name.erase(0, 2);
  name.erase(0, name.rfind('\\') + 1);
  const bool labelTyped = RemoveOption(name, {";label", ";l"});
  if (HostIs(HostSystem::Vms)) RemoveOption(name, {"/image", "/i"});
  if (hp && sending) {
    RemoveOption(name, {";purge", ";p"});
    // The extension is cut only while the field still shows the local file's own name; a host name
    // typed by the user keeps its dot.
    const bool isLocalName = base::EqualsIgnoringCase(name, base::FileNameOf(GetSettingString(Id::LocalFileName)));
    if (isLocalName && IsSettingOn(Id::ZyvRemoveExtension)) name = TruncateAtChar(name, '.', win::IsAnsiLeadByte);
    if (IsSettingOn(Id::PurgeHostFile)) name += ";Purge";
  }
  if (labelTyped || Method() == TransferMethod::Image) name += hp ? ";Label" : "/I";
  return name;
}

int TemplateFor(bool sending) {
  if (!sending) return IDD_HOST_RECEIVE;
  return HostIs(HostSystem::Hp3000) ? IDD_HOST_SEND_HP : IDD_HOST_SEND;
}

// The controls act on settings, and Update then brings the fields into line with them.
class HostFileDialog final : public HelpedDialog {
 public:
  explicit HostFileDialog(bool sending) : HelpedDialog(TemplateFor(sending), TemplateFor(sending)), sending_(sending) {}

 private:
  void OnInit() override {
    SetWindowTextA(Hwnd(), (win::WindowText(Hwnd()) + " (" + TransferProtocolName(Protocol()) + ")").c_str());
    FillMethods();
    const SettingControls controls{Hwnd()};
    controls.EditFromSetting(IDC_HOST_RECORD_SIZE, Id::ZyvHostRecordSize);
    controls.CheckBoxFromSetting(IDC_HOST_REMOVE_EXTENSION, Id::ZyvRemoveExtension);
    controls.CheckBoxFromSetting(IDC_HOST_PURGE, Id::PurgeHostFile);
    Item(IDC_HOST_FILE_NAME).LimitText(kLongestHostName);
    const std::string proposal = rememberedName.empty() ? GetSettingString(Id::LocalFileName) : rememberedName;
    // When receiving, only the remembered host name is proposed, cut at its first ';', since a
    // local name says nothing about the host's file.
    Item(IDC_HOST_FILE_NAME)
        .SetText(sending_ ? proposal : std::string{TruncateAtChar(rememberedName, ';', win::IsAnsiLeadByte)});
    Update();
  }

  // The list position is used as the method's number, here and in OnCommand, so the entries must
  // stay in the order of TransferMethod. The host is one system, so at most one of the two extra
  // entries is added.
  void FillMethods() {
    const win::ListControl list = List(IDC_HOST_METHOD);
    for (const TransferMethod method : {TransferMethod::Ascii, TransferMethod::Binary}) {
      list.Add(GetSettingText(NameForm::Display, Id::TransferMethod, base::ToNumber(method)));
    }
    if (IsBuiltIn() && HostIs(HostSystem::Hp3000)) list.Add(LoadLangString(IDS_METHOD_LABELS));
    if (IsBuiltIn() && HostIs(HostSystem::Vms)) list.Add(LoadLangString(IDS_METHOD_IMAGE));
    const int method = base::ToNumber(Method());
    // A method that the list does not offer, such as Image with a protocol that is not built in,
    // is shown as Binary.
    list.Select(method < list.Count() ? method : base::ToNumber(TransferMethod::Binary));
  }

  void Update() {
    for (const int id : {IDC_HOST_FILE_NAME, IDC_HOST_FILE_NAME_LABEL}) Item(id).Show(NeedsHostName());
    for (const int id : {IDC_HOST_RECORD_SIZE, IDC_HOST_RECORD_SIZE_LABEL}) Item(id).Show(AsksRecordSize());
    for (const int id : {IDC_HOST_REMOVE_EXTENSION, IDC_HOST_PURGE}) Item(id).Show(IsBuiltIn());
    const win::Control name = Item(IDC_HOST_FILE_NAME);
    if (IsBuiltIn()) name.SetText(WithHostOptions(name.Text(), sending_));
    if (!IsBuiltIn() && sending_) name.SetText(std::string{base::FileNameOf(name.Text())});
  }

  bool AsksRecordSize() const { return sending_ && IsBuiltIn() && Method() != TransferMethod::Image; }

  void OnCommand(int id, int code) override {
    if (id == IDC_HOST_METHOD && code == CBN_SELCHANGE) {
      SetSetting(Id::TransferMethod, List(id).Selection());
      ComputeTransferTypeFlags();
      std::string name = Item(IDC_HOST_FILE_NAME).Text();
      // WithHostOptions takes a label found in the name as typed by the user and would keep it
      // after the image method is left.
      RemoveOption(name, {";label"});
      Item(IDC_HOST_FILE_NAME).SetText(name);
    } else if (id == IDC_HOST_REMOVE_EXTENSION) {
      ToggleSetting(Id::ZyvRemoveExtension);
      // An extension that was cut cannot be regained from the field, so the name starts again from
      // the local file, and Update cuts it if the setting is now on.
      rememberedName.clear();
      Item(IDC_HOST_FILE_NAME).SetText(GetSettingString(Id::LocalFileName));
    } else if (id == IDC_HOST_PURGE) {
      ToggleSetting(Id::PurgeHostFile);
    } else {
      // Leaves without Update, so that typing in the name field does not rewrite the text under
      // the user's hands.
      return;
    }
    Update();
  }

  bool OnOk() override {
    if (AsksRecordSize()) {
      const SettingControls controls{Hwnd()};
      if (!controls.ValidateSettingField(IDC_HOST_RECORD_SIZE, Id::ZyvHostRecordSize, IDS_FIELD_RECORD_SIZE))
        return false;
      controls.SettingFromEdit(IDC_HOST_RECORD_SIZE, Id::ZyvHostRecordSize);
    }
    const std::string name = NeedsHostName() ? Item(IDC_HOST_FILE_NAME).Text() : "";
    // Kermit may go on with an empty name; for the other protocols that need one, the dialog's
    // answer is refused with a beep.
    if (name.empty() && NeedsHostName() && Protocol() != TransferProtocol::Kermit) {
      Shell().TerminalBeep();
      return false;
    }
    SetSettingText(Id::HostFileName, name);
    // Another host file should not land on the path of the previous one. The comparison needs the
    // old remembered name, so it comes before the assignment.
    if (!sending_ && name != rememberedName) ForgetWholeTransferPath();
    rememberedName = name;
    return true;
  }

  const bool sending_;
};

}  // namespace

TransferTypes ComputeTransferTypeFlags() {
  constexpr struct {
    TransferProtocol protocol;
    TransferType type;
  } kProtocolTypes[] = {
      {TransferProtocol::Kermit, TransferType::Kermit}, {TransferProtocol::Xmodem, TransferType::Xmodem},
      {TransferProtocol::Zmodem, TransferType::Zmodem}, {TransferProtocol::OldZyv, TransferType::OldZyv},
      {TransferProtocol::Zyv, TransferType::Zyv},
  };
  TransferTypes types;
  types.Set(TransferType::Hp3000Host, HostIs(HostSystem::Hp3000));
  types.Set(TransferType::VmsHost, HostIs(HostSystem::Vms));
  for (const auto& [protocol, type] : kProtocolTypes) types.Set(type, Protocol() == protocol);
  types.Set(TransferType::ImageMethod, Method() == TransferMethod::Image);
  bool hostNameNeeded = Protocol() != TransferProtocol::Xmodem;
  if (Protocol() == TransferProtocol::Zmodem) {
    hostNameNeeded = !GetSettingString(Id::ZmodemSendStartupCommand).empty();
    if (!hostNameNeeded) SetSettingText(Id::HostFileName, "");
  }
  types.Set(TransferType::HostNameNeeded, hostNameNeeded);
  return transferTypes = types;
}

bool RunHostFileDialog(bool sending, bool deriveName) {
  // The dialog writes a chosen method to the settings at once, so both values are kept for a
  // cancelled dialog, and the flags are then computed again to match.
  const TransferProtocol protocol = Protocol();
  const TransferMethod method = Method();
  ComputeTransferTypeFlags();
  if (!HostFileDialog{sending}.Run()) {
    SetSetting(Id::TransferProtocol, protocol);
    SetSetting(Id::TransferMethod, method);
    ComputeTransferTypeFlags();
    return false;
  }
  SetSetting(Id::Sending, sending);
  if (!sending && deriveName) {
    const std::string name = GetSettingString(Id::HostFileName);
    // "DISK:[DIR]NAME.TXT;3" is cut after the ']' and before the ';', which leaves "NAME.TXT".
    // Without a separator npos + 1 is 0 and the name is used from its start.
    SetSettingText(Id::LocalFileName, TruncateAtChar(std::string_view{name}.substr(name.find_last_of(":\\]") + 1), ';',
                                                     win::IsAnsiLeadByte));
  }
  return true;
}

}  // namespace terminal
