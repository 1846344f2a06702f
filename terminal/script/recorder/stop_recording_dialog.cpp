/*
 * Asks in the system's save dialog, extended with option boxes and buttons, what becomes of a
 * stopped recording, and can put a button for the saved script on a toolbar. StopDialog edits the
 * caller's RecordingOutput directly: a click on a box is read into it, then ApplyRules settles
 * which boxes may stay on. The dialog ends through the system's OK, through a button of its own,
 * or by being cancelled, which means resume. StopRecordingDialog tells these three apart and fills
 * in the file and description for a script that goes to a file.
 */
#include "terminal/script/recorder/stop_recording_dialog.h"

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <array>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/text.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_action.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

constexpr DWORD kStopRecordingHelp = 387;
constexpr char kScriptExtension[] = ".nbs";
constexpr size_t kLongestName = MAX_PATH;

// The controls of the system's save dialog that name the file; none of them matters while the script goes to the
// clipboard.
constexpr int kFileControls[] = {stc1, stc2, stc3, stc4, stc5, lst1, lst2, cmb1, cmb2, edt1, cmb13};

// One option box: while the rules disable it, it is unchecked and its value waits here.
struct OptionBox {
  int id;
  // A pointer to the member, so that one loop can read, clear and restore four different options.
  bool RecordingOutput::*option;
  bool remembered = false;
};

// The name alone decides: a toolbar bearing one of these three names counts as built in, whatever
// the case of its letters.
bool IsBuiltInToolbar(const ToolbarDescription& toolbar) {
  return std::ranges::any_of(std::array{IDS_STANDARD_TOOLBAR, IDS_RECORDER_TOOLBAR, IDS_TROUBLESHOOTING_TOOLBAR},
                             [&](UINT id) { return base::EqualsIgnoringCase(toolbar.name, LoadLangString(id)); });
}

// The toolbar that a new script's button goes to; null when there is none.
Toolbar ToolbarForScripts(bool standardToo) {
  if (standardToo) {
    const Toolbar standard = TbFindItem(LoadLangString(IDS_STANDARD_TOOLBAR));
    if (standard && GetToolbarPlacement(standard).visible) return standard;
  }
  // The first match in the order of Toolbars() wins; hidden toolbars are passed over.
  for (const Toolbar& toolbar : Toolbars()) {
    const ToolbarDescription description = GetToolbarPlacement(toolbar);
    if (description.visible && !IsBuiltInToolbar(description)) return toolbar;
  }
  return {};
}

class StopDialog : public FileDialog {
 public:
  StopDialog(RecordingOutput& output, bool connected) : output_(output), connected_(connected) {
    save = true;
    flags = OFN_OVERWRITEPROMPT;
    title = LoadLangString(IDS_RECORD_STOP);
    filterId = FilterForShell(IDS_RECORD_FILTER);
    // Filter entries count from 1. OnTypeChanged takes entry 2 as the Outer target and other
    // entries as Inner.
    filterIndex = 1;
    helpContext = kStopRecordingHelp;
    explorerTemplate = IDD_STOP_RECORDING;
    name = SuggestScriptName();
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    folder = base::ToLower(current);
  }

  // Stays Resume unless OnFileOk or End sets it, so a plain cancel needs no code of its own.
  StopChoice choice = StopChoice::Resume;
  bool ended = false;  // by a button of ours rather than the system's

 private:
  void OnReady() override {
    SetDlgItemTextA(Dialog(), IDCANCEL, LoadLangString(IDS_RECORD_RESUME).c_str());
    // The Copy button of the clipboard mode stands in the column of OK.
    // Our buttons stand in the column of OK, the Copy button of the clipboard mode first.
    const RECT ok = win::WindowRect(GetDlgItem(Dialog(), IDOK));
    // Just the horizontal place changes; the buttons keep the height at which the template put
    // them.
    for (const int id : {IDC_RECORD_COPY, IDC_RECORD_DISCARD}) MoveIntoColumn(Item(id), ok);
    const AppModeFlags mode = App().mode;
    if (mode.Has(AppMode::Embedded) && !mode.Has(AppMode::ShownInPlace))
      EnableWindow(GetDlgItem(Dialog(), IDCANCEL), false);
    // A connection made while recording preselects the connection script, unless the rules refuse
    // it. This comes before ApplyRules, which then shows the check and disables the boxes that
    // conflict with it.
    if (connected_ && !ConnectionScriptRefused()) output_.connectionScript = true;
    ApplyRules();
  }

  // Help on one of the dialog's controls, by its topic in the dialog's table.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return DialogContextHelp(message, wParam, lParam, IDD_STOP_RECORDING);
  }

  void OnTypeChanged() override {
    output_.target = filterIndex == 2 ? RecordingTarget::Outer : RecordingTarget::Inner;
    ApplyRules();
  }

  void OnCommand(int id, int code) override {
    if (code != BN_CLICKED) return;
    switch (id) {
      case IDC_RECORD_ADD_BUTTON:
      case IDC_RECORD_CLIPBOARD:
      case IDC_RECORD_EDITOR:
      case IDC_RECORD_CONNECTION_SCRIPT:
        // The box has to be read before ApplyRules runs below, since that sets the checks from the
        // options and would undo the click.
        ReadBox(id);
        break;
      case IDC_RECORD_DISCARD:
        return End(StopChoice::Discard);
      case IDC_RECORD_COPY:
        if (output_.addToolbarButton || output_.openInEditor) {
          ShowMessage(IDS_RECORD_COPY_NEEDS_FILE, kWarning);
          break;
        }
        output_.copyToClipboard = true;
        return End(StopChoice::Save);
      default:
        return;
    }
    ApplyRules();
  }

  bool OnFileOk(const std::string& path) override {
    if (path.empty() || win::FolderExists(path)) return false;
    // OK means a file, so the clipboard option is cleared; StopRecordingDialog looks at it to
    // decide whether to fill in the file.
    output_.copyToClipboard = false;
    choice = StopChoice::Save;
    return true;
  }

  // Ends the system's dialog the way that keeps its file checks out of it.
  void End(StopChoice chosen) {
    choice = chosen;
    // Set because the dialog is closed by a cancel command, which would otherwise count as Resume.
    // Discard, for example, leaves choice at Discard and ended true, and StopRecordingDialog
    // returns that choice.
    ended = true;
    PostMessageA(Dialog(), WM_COMMAND, IDCANCEL, 0);
  }

  // Right-aligned with the column; a button keeps its own width, which its text needs.
  static void MoveIntoColumn(HWND button, const RECT& column) {
    const RECT place = win::WindowRect(button);
    // With the column's right edge at 500 and a button 90 wide, the left edge becomes 410. These
    // are screen coordinates, so they are converted to the parent's before the move.
    POINT corner{column.right - win::Width(place), place.top};
    ScreenToClient(GetParent(button), &corner);
    SetWindowPos(button, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void ReadBox(int id) {
    for (OptionBox& box : boxes_) {
      if (box.id == id) output_.*box.option = Item(id).Checked();
    }
  }

  bool ConnectionScriptRefused() const {
    // Besides the conflicts with other options, a connection that already has a connect script
    // refuses another one.
    return output_.target == RecordingTarget::Outer || output_.copyToClipboard || output_.addToolbarButton ||
           !CurrentConnection().Text(vcom::Property::ConnectScript).empty() ||
           !IsCommandAvailable(CommandId::ConnectionSetup);
  }

  // The clipboard excludes the other three options, and the toolbar button and the connection
  // script exclude each other. The editor goes together with either of those two. The conflicts
  // work in both directions: whichever option is on keeps its rivals disabled until it is cleared.
  bool Refused(int id) const {
    const bool outer = output_.target == RecordingTarget::Outer;
    const bool clipboard = output_.copyToClipboard;
    switch (id) {
      case IDC_RECORD_CLIPBOARD:
        return output_.openInEditor || output_.addToolbarButton || output_.connectionScript;
      case IDC_RECORD_EDITOR:
        return outer || clipboard || !IsCommandAvailable(CommandId::EditScript) || App().mode.Has(AppMode::Embedded);
      case IDC_RECORD_ADD_BUTTON:
        return outer || clipboard || output_.connectionScript || !HasToolbarForScripts() ||
               !IsCommandAvailable(CommandId::ToolbarSetup);
      default:
        return ConnectionScriptRefused();
    }
  }

  // Until nothing changes: a refused box is emptied and keeps its value; an allowed one gets it back.
  void ApplyRules() {
    // One pass is not enough, because a later box can free an earlier one. Say the connection
    // script is on, which disables the clipboard box, and the type changes to Outer. The first
    // pass still finds the clipboard refused, then clears the connection script; the second pass
    // enables the clipboard box, and the third finds nothing to change.
    for (bool changed = true; changed;) {
      changed = false;
      for (OptionBox& box : boxes_) {
        const bool refused = Refused(box.id);
        // The window's own enabled state records the last decision. The value is therefore saved
        // just once, on the change to refused; saving it again on a later pass would overwrite it
        // with the cleared option.
        const bool enabled = IsWindowEnabled(Item(box.id)) != FALSE;
        bool& option = output_.*box.option;
        if (refused && enabled) {
          box.remembered = option;
          option = false;
          Item(box.id).Enable(false);
          changed = true;
        } else if (!refused && !enabled) {
          option = box.remembered;
          Item(box.id).Enable(true);
          changed = true;
        }
        Item(box.id).SetChecked(option);
      }
    }
    ShowClipboardMode(output_.copyToClipboard);
  }

  void ShowClipboardMode(bool clipboard) {
    for (const int id : kFileControls) {
      if (const HWND control = GetDlgItem(Dialog(), id)) EnableWindow(control, !clipboard);
    }
    // The dialog's toolbars are found by window class, each search starting after the previous
    // child, until none is left.
    for (HWND child = FindWindowExA(Dialog(), nullptr, TOOLBARCLASSNAMEA, nullptr); child;
         child = FindWindowExA(Dialog(), child, TOOLBARCLASSNAMEA, nullptr))
      EnableWindow(child, !clipboard);
    const HWND ok = GetDlgItem(Dialog(), IDOK);
    ShowWindow(ok, clipboard ? SW_HIDE : SW_SHOW);
    // Hiding a button does not disable it, so both are done, and the default button moves to Copy
    // for the Enter key.
    EnableWindow(ok, !clipboard);
    Item(IDC_RECORD_COPY).Show(clipboard);
    SendMessageA(Dialog(), DM_SETDEFID, clipboard ? IDC_RECORD_COPY : IDOK, 0);
  }

  // The caller's own object, which must outlive the dialog. Options changed here stay changed even
  // when the answer is Resume or Discard.
  RecordingOutput& output_;
  const bool connected_;
  std::array<OptionBox, 4> boxes_{{
      {IDC_RECORD_CLIPBOARD, &RecordingOutput::copyToClipboard},
      {IDC_RECORD_EDITOR, &RecordingOutput::openInEditor},
      {IDC_RECORD_ADD_BUTTON, &RecordingOutput::addToolbarButton},
      {IDC_RECORD_CONNECTION_SCRIPT, &RecordingOutput::connectionScript},
  }};
};

}  // namespace

StopChoice StopRecordingDialog(RecordingOutput& output, bool connected) {
  StopDialog dialog(output, connected);
  const bool chosen = dialog.Run(MainWindow());
  // Neither a file was accepted nor one of our buttons pressed: the user cancelled, and the
  // recording goes on.
  if (!chosen && !dialog.ended) return StopChoice::Resume;
  if (dialog.choice != StopChoice::Save) return dialog.choice;
  // For the clipboard, file and description keep what the caller had in them.
  if (!output.copyToClipboard) {
    output.file = dialog.name;
    output.description = std::string(base::StemOf(dialog.name)).substr(0, RecordingOutput::kLongestDescription);
  }
  return StopChoice::Save;
}

// Sources are tried in turn: the settings file, the host, the modem's phone number, then the
// connection type with its speed, in the form "type at 9600". Host and phone number count just
// when no settings file is open.
std::string SuggestScriptName() {
  using vcom::Property;
  std::string name(base::StemOf(App().settingsFile));
  const vcom::Connection& connection = CurrentConnection();
  if (App().settingsFile.empty()) name = connection.Text(Property::Host);
  if (App().settingsFile.empty() && name.empty()) name = connection.Text(Property::ModemPhoneNumber);
  // The speed is used if the connection's transport has one; otherwise the name can remain empty.
  if (name.empty() && vcom::Describe(Property::Baud).AppliesTo(connection.Transport()))
    name = connection.Text(Property::Type) + " at " + vcom::ValueText(connection, Property::Baud);
  // Returns before the extension is added, so that no source gives an empty name rather than a
  // bare ".nbs".
  if (name.empty()) return name;
  name = base::SafeFileName(name) + kScriptExtension;
  return name.substr(0, kLongestName);
}

bool HasToolbarForScripts() { return static_cast<bool>(ToolbarForScripts(false)); }

// Returns false when there is no suitable toolbar or the action cannot be made. Both checks come
// before PutToolbar, so a failure leaves the toolbars as they were.
bool AddScriptToolbarButton(const std::string& file, const std::string& description) {
  const Toolbar toolbar = ToolbarForScripts(true);
  if (!toolbar) return false;
  ToolbarData data = DataOf(toolbar);
  auto action = MakeAction({ActionItem::Of(ActionItem::Kind::BasicScript, file)});
  if (!action) return false;
  // The same description is cut twice, to the limit for the button's text and to the separate
  // limit for its description.
  const std::string text = description.substr(0, ToolbarButton::kLongestText);
  data.buttons.push_back({text, text, description.substr(0, ToolbarButton::kLongestDescription),
                          ActionToBinary(*action), LoadButtonPicture(IDB_SCRIPT), LoadButtonPicture(IDB_SCRIPT_LARGE)});
  // The new button was added to a local ToolbarData, which has to be stored before the toolbars'
  // buttons are refreshed.
  PutToolbar(data);
  RefreshToolbarButtons();
  SetFocus(MainWindow());
  return true;
}

}  // namespace terminal
