/*
 * Lets the user edit one connection's settings in a modal dialog. The edits go into a copy,
 * edited_; the table kFields ties controls to properties, and Fill and Store move values between
 * the two. OK and a successful Connect store the fields and then run Adopt, which writes the copy
 * to the real connection; leaving in another way drops the copy. Saving in the directory works
 * from the copy too, and leaves the dialog open.
 */
#include <algorithm>

#include "base/enums.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

// COM1 to COM4 are offered without asking whether the device exists; higher numbers are probed.
constexpr int kUsualSerialPorts = 4;

struct Field {
  int control;
  Property property;
  // Stays 0 for a control that has no separate label.
  int label = 0;
};

// The order matters to the user: StoreFields goes through the table from the top and stops at the
// first field that is refused. The connection type is not in it, as OnCommand stores that on
// selection.
constexpr Field kFields[] = {
    {IDC_CONNECTION_HOST, Property::Host, IDC_CONNECTION_HOST_LABEL},
    {IDC_CONNECTION_PORT, Property::TelnetPort, IDC_CONNECTION_PORT_LABEL},
    {IDC_CONNECTION_TERMINAL, Property::TelnetTerminal, IDC_CONNECTION_TERMINAL_LABEL},
    {IDC_CONNECTION_USE_EMULATOR_TERMINAL, Property::TelnetUseEmulatorTerminal},
    {IDC_CONNECTION_WINDOW_SIZE, Property::TelnetSetWindowSize},
    {IDC_CONNECTION_BINARY, Property::TelnetBinary},
    {IDC_CONNECTION_NEGOTIATE, Property::TelnetNegotiation},
    {IDC_CONNECTION_LINE_FEED, Property::TelnetLineFeedAfterReturn},
    {IDC_CONNECTION_BREAK, Property::TelnetBreak},
    {IDC_CONNECTION_ECHO, Property::TelnetEcho},
    {IDC_CONNECTION_BAUD, Property::Baud, IDC_CONNECTION_BAUD_LABEL},
    {IDC_CONNECTION_FORMAT, Property::DataFormat, IDC_CONNECTION_FORMAT_LABEL},
    {IDC_CONNECTION_STOP_BITS, Property::StopBits, IDC_CONNECTION_STOP_BITS_LABEL},
    {IDC_CONNECTION_RECEIVE_PACING, Property::ReceivePacing, IDC_CONNECTION_RECEIVE_PACING_LABEL},
    {IDC_CONNECTION_TRANSMIT_PACING, Property::TransmitPacing, IDC_CONNECTION_TRANSMIT_PACING_LABEL},
    {IDC_CONNECTION_CHECK_PARITY, Property::CheckParity},
    {IDC_CONNECTION_CTS, Property::CtsRequired},
    {IDC_CONNECTION_DSR, Property::DsrRequired},
    {IDC_CONNECTION_CHARACTER_DELAY, Property::CharacterDelay},
    {IDC_CONNECTION_LINE_DELAY, Property::LineDelay},
    {IDC_CONNECTION_SCRIPT, Property::ConnectScript},
    {IDC_CONNECTION_DISCONNECT_SCRIPT, Property::DisconnectScript},
    {IDC_CONNECTION_NAME, Property::Name},
    {IDC_CONNECTION_SETTINGS_FILE, Property::SettingsFile},
};

std::vector<std::string> OfferedTypes() {
  std::vector<std::string> types{std::string{kTelnetConnectionType}};
  const int fixedCount = CurrentEnvironment().limits().serialPorts;
  // A limit other than 0 gives exactly that many ports, unprobed: 2 offers COM1 and COM2. With 0
  // the search runs up to kMostSerialPorts, and COM7, say, is offered only if Windows knows the
  // device.
  for (int number = 1; number <= (fixedCount ? fixedCount : kMostSerialPorts); ++number) {
    const std::string name = "COM" + std::to_string(number);
    char device[MAX_PATH];
    if (fixedCount || number <= kUsualSerialPorts || QueryDosDeviceA(name.c_str(), device, MAX_PATH))
      types.push_back(name);
  }
  return types;
}

class SetupDialog final : public win::Dialog {
 public:
  explicit SetupDialog(Connection& connection)
      : Dialog(CurrentEnvironment().resources, IDD_CONNECTION_SETUP), connection_(connection), edited_(connection) {}

 private:
  void OnInit() override {
    const win::ListControl types = List(IDC_CONNECTION_TYPE);
    // Settled before the fields are filled and shown, since which of them apply depends on the
    // transport.
    if (edited_.Transport() == Transport::None) edited_.SetText(Property::Type, kTelnetConnectionType);
    for (const std::string& type : OfferedTypes()) types.Add(type);
    const int current = types.Find(edited_.Text(Property::Type));
    // A stored type that is not on offer, such as a port since removed, is added to the list so
    // that opening the dialog does not change it.
    types.Select(current >= 0 ? current : types.Add(edited_.Text(Property::Type)));
    for (const std::string& host : ListHostNames()) List(IDC_CONNECTION_HOST).Add(host);
    for (const Field& field : kFields) Fill(field);
    ShowApplicableFields();
    // The host and type controls are disabled here, so the focus step below is skipped.
    if (connection_.IsConnected()) return LockDestination();
    Item(edited_.Transport() == Transport::Telnet ? IDC_CONNECTION_HOST : IDC_CONNECTION_TYPE).Focus();
  }

  void LockDestination() {
    for (const int id : {IDC_CONNECTION_TYPE, IDC_CONNECTION_HOST, IDC_CONNECTION_PORT, IDC_CONNECTION_CONNECT}) {
      Item(id).Enable(false);
    }
    // Enter must press OK now that the Connect button is disabled.
    SendMessageA(Hwnd(), DM_SETDEFID, IDOK, 0);
  }

  void Fill(const Field& field) {
    const SettingInfo& setting = Describe(field.property);
    if (setting.kind == SettingKind::Boolean) return Item(field.control).SetChecked(edited_.IsOn(field.property));
    if (setting.kind != SettingKind::Enumeration)
      return Item(field.control).SetText(ValueText(edited_, field.property));
    // Names are added in value order from 0 to the maximum inclusive, so an entry's index is the
    // property's number, on which Select relies. A maximum of 2 gives three entries.
    for (int value = 0; value <= setting.maximum; ++value) List(field.control).Add(ValueName(setting.values, value));
    List(field.control).Select(edited_.Number(field.property));
  }

  // The Telnet fields and the serial ones share their place.
  void ShowApplicableFields() {
    const Transport transport = edited_.Transport();
    for (const Field& field : kFields) {
      // The data format is shown wherever the baud rate applies, whatever its own description
      // says.
      const Property deciding = field.property == Property::DataFormat ? Property::Baud : field.property;
      for (const int id : {field.control, field.label}) Item(id).Show(Describe(deciding).AppliesTo(transport));
    }
    Item(IDC_CONNECTION_TERMINAL).Enable(!Item(IDC_CONNECTION_USE_EMULATOR_TERMINAL).Checked());
  }

  bool Store(const Field& field) {
    const win::Control control = Item(field.control);
    const bool isFlag = Describe(field.property).kind == SettingKind::Boolean;
    // Only flags are stored as numbers; an enumeration goes back by the text of its chosen entry,
    // not by its index.
    const Error error = isFlag ? edited_.SetNumber(field.property, control.Checked())
                               : SetValueText(edited_, field.property, control.Text());
    // A refused value in a hidden field is passed over, because the user could neither see nor
    // correct it: a bad baud rate does not block a Telnet setup.
    if (error == Error::None || !IsWindowVisible(control)) return true;
    ShowError(Hwnd(), error);
    control.Focus();
    return false;
  }

  bool StoreFields() {
    // Stops at the first refusal, so one message appears at a time; the fields before it are
    // already in the copy.
    if (!std::ranges::all_of(kFields, [this](const Field& field) { return Store(field); })) return false;
    const std::string& script = edited_.Text(Property::ConnectScript);
    // The window is asked only about a script name that is new; an empty or unchanged one passes
    // without a check.
    if (script.empty() || script == connection_.Text(Property::ConnectScript) || Ask(Request::IsScriptFileName))
      return true;
    Item(IDC_CONNECTION_SCRIPT).Focus();
    return false;
  }

  LRESULT Ask(Request request) { return SendRequest(connection_.window, request, Hwnd(), &edited_); }

  void Adopt() {
    // Must be compared before AdoptSettings, after which the two would no longer differ.
    const bool changed = !connection_.SameSettings(edited_);
    connection_.AdoptSettings(edited_);
    Reconfigure(connection_);
    if (changed) Ask(Request::SetupConfirmed);
  }

  bool OnOk() override {
    if (!StoreFields()) return false;
    Adopt();
    return true;
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_CONNECTION_TYPE && code == CBN_SELCHANGE) {
      // The copy takes the type at once, because ShowApplicableFields reads the transport from it.
      edited_.SetText(Property::Type, List(id).ItemText(List(id).Selection()));
      ShowApplicableFields();
    }
    if (code != BN_CLICKED) return;
    if (id == IDC_CONNECTION_USE_EMULATOR_TERMINAL) ShowApplicableFields();
    if (id == IDC_CONNECTION_CONNECT) ConnectNow();
    if (id == IDC_CONNECTION_BROWSE) BrowseForSettingsFile();
    if (id == IDC_CONNECTION_SAVE) SaveInDirectory();
  }

  void ConnectNow() {
    if (!StoreFields()) return;
    const win::WaitCursor waiting;
    // Connects with the copy, so after a failure the real connection keeps its settings and the
    // dialog stays open for another try.
    const Error error = Connect(Hwnd(), edited_, Interaction::None);
    if (error != Error::None) return ShowError(Hwnd(), error);
    // The port opened for the copy is handed over before Adopt, so that Reconfigure works on a
    // connection that already has it.
    connection_.port = edited_.port;
    Adopt();
    End(IDC_CONNECTION_CONNECT);
  }

  void BrowseForSettingsFile() {
    const win::Control field = Item(IDC_CONNECTION_SETTINGS_FILE);
    if (field.Text().empty()) Ask(Request::GenerateSettingsFileName);
    // A generated name is looked for in the copy, not in the field, which is still empty at this
    // point. The field changes only if the request succeeds, and the copy follows at the next
    // StoreFields.
    auto request = SettingsFileRequest::Of(field.Text().empty() ? edited_.Text(Property::SettingsFile) : field.Text());
    if (SendRequest(connection_.window, Request::AskSettingsFile, Hwnd(), &request)) field.SetText(request.Name());
  }

  void SaveInDirectory() {
    if (!StoreFields()) return;
    if (edited_.Text(Property::Name).empty()) {
      edited_.SetText(Property::Name, edited_.Description());
      // The field must show the name too, or the next StoreFields would put the empty text back.
      Item(IDC_CONNECTION_NAME).SetText(edited_.Text(Property::Name));
    }
    const bool hasFile = !edited_.Text(Property::SettingsFile).empty();
    // The settings file goes first: unless it was saved, no directory entry is written.
    if (hasFile && Ask(Request::SaveSettingsFile) != base::ToNumber(SaveAnswer::Done)) return;
    ShowError(Hwnd(), edited_.IsSetUp() ? SaveConnection(edited_) : Error::NoHostName);
  }

  Connection& connection_;
  Connection edited_;
};

}  // namespace

SetupResult RunSetupDialog(HWND owner, Connection& connection) {
  // OK gives Changed even if nothing was edited. Connect's id comes back only from ConnectNow,
  // after the link is open; other results, a failed dialog included, count as Cancelled.
  const INT_PTR button = SetupDialog{connection}.RunModal(owner);
  if (button == IDC_CONNECTION_CONNECT) return SetupResult::Connected;
  return button == IDOK ? SetupResult::Changed : SetupResult::Cancelled;
}

void ShowError(HWND owner, Error error) {
  // Callers may pass a result on unchecked: success and the user's own cancelling show nothing.
  if (error == Error::None || error == Error::Cancelled) return;
  const std::string caption = win::LoadText(CurrentEnvironment().resources, IDS_CONNECTION_CAPTION);
  MessageBoxA(owner, std::string{ErrorText(error)}.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace terminal::vcom
