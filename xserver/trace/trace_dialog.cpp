/*
 * Runs the modeless dialog that starts, stops, converts, views and replays a trace. OnCommand
 * leads each button to its handler; most handlers first call Read, which copies the controls into
 * the members, and SaveSettings stores those members when the window is destroyed.
 * ConvertTraceFile pumps messages, so other handlers, Close among them, can run while Convert is
 * still on the stack. For that case closing_ leaves the ending of the dialog to Convert.
 * ShowTraceDialog keeps a single dialog and brings it to the front when it is asked for again.
 */
#include <windows.h>

#include <memory>

#include "base/win/dialog.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "base/win/window.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/trace/protocol_trace.h"
#include "xserver/trace/report/trace_filter.h"
#include "xserver/trace/resources/trace_dialog_ids.h"
#include "xserver/trace/store_dialog.h"
#include "xserver/trace/trace_conversion.h"
#include "xserver/trace/trace_dialogs.h"
#include "xserver/trace/trace_link.h"

namespace xserver::trace {
namespace {

constexpr size_t kLongestReplayArguments = 782;
constexpr char kReplayProgram[] = "replay.exe";

// The numbers are stored in the TraceClients setting, so changing them would change the meaning of
// settings already saved.
enum class ClientChoice : int32_t { All = 0, Next = 1, Selected = 2 };

class TraceDialog final : public StoreDialog {
 public:
  explicit TraceDialog(HINSTANCE instance)
      : StoreDialog(instance, IDD_TRACE, StoreDialogKind::Trace), instance_(instance) {}

  void BringToFront() {
    // Start and Replay minimize the dialog, and bringing a window to the foreground does not
    // restore it.
    if (IsIconic(Hwnd())) ShowWindow(Hwnd(), SW_RESTORE);
    SetForegroundWindow(Hwnd());
  }

 private:
  void OnInit() override {
    PassMessagesToStore();
    // With FALSE the window gets its own copy of the system menu, so the deletions touch no other
    // window.
    const HMENU menu = GetSystemMenu(Hwnd(), FALSE);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    // The icon comes from the store's language library, with the dialog's template.
    if (const HICON icon = LoadIconA(traceLink.LanguageLibrary(), MAKEINTRESOURCEA(IDI_TRACE))) {
      SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
      SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    LoadSettings();
    SetRunning(false, IDC_START);
    traceLink.RegisterModelessDialog(Hwnd());
    win::CentreWindow(Hwnd());
    ShowWindow(Hwnd(), SW_SHOW);
  }

  static std::string Setting(StringSetting id, bool report) {
    const std::string stored = StoredSetting(id);
    // A report need not exist yet, it is enough that it can be created. A trace or filter file
    // must be there, or the default name is used instead.
    const bool usable = report ? (win::FileExists(stored) || FileCanBeWritten(stored)) : win::FileExists(stored);
    return !stored.empty() && usable ? stored : traceLink.StringDefault(id);
  }

  void LoadSettings() {
    // Only empty names are filled in, so a name the object already holds wins over the stored one.
    if (traceFile_.empty()) traceFile_ = Setting(StringSetting::TraceFile, false);
    if (filterFile_.empty()) filterFile_ = Setting(StringSetting::TraceFilterFile, false);
    if (reportFile_.empty()) reportFile_ = Setting(StringSetting::TraceReportFile, true);
    const auto choice = ClientChoice{StoredSetting(xserver::Setting::TraceClients)};
    Item(IDC_ALL_CLIENTS).SetChecked(choice == ClientChoice::All);
    Item(IDC_NEXT_CLIENT).SetChecked(choice == ClientChoice::Next);
    // Takes every stored value other than 0 and 1, so an unexpected 7 still leaves one of the
    // three buttons checked.
    Item(IDC_SELECTED_CLIENTS).SetChecked(choice != ClientChoice::All && choice != ClientChoice::Next);
    Item(IDC_FULL_DATA).SetChecked(StoredSetting(xserver::Setting::TraceFullData) != 0);
    Item(IDC_WRITE_THROUGH).SetChecked(StoredSetting(xserver::Setting::TraceWriteThrough) != 0);
    Item(IDC_TRACE_FILE).SetText(traceFile_);
    Item(IDC_FILTER_FILE).SetText(filterFile_);
    Item(IDC_REPORT_FILE).SetText(reportFile_);
  }

  void SaveSettings() const {
    // An empty field leaves the setting as it was instead of wiping the stored name.
    if (!traceFile_.empty()) StoreSetting(StringSetting::TraceFile, traceFile_);
    if (!reportFile_.empty()) StoreSetting(StringSetting::TraceReportFile, reportFile_);
    if (!filterFile_.empty()) StoreSetting(StringSetting::TraceFilterFile, filterFile_);
    // The flags are those of the last Read, which Close makes just before the dialog ends. With
    // neither of the two flags set, the choice is Selected.
    const ClientChoice choice = flags_.Has(TraceStartFlag::AllClients)   ? ClientChoice::All
                                : flags_.Has(TraceStartFlag::NextClient) ? ClientChoice::Next
                                                                         : ClientChoice::Selected;
    StoreSetting(xserver::Setting::TraceClients, static_cast<int32_t>(choice));
    StoreSetting(xserver::Setting::TraceFullData, flags_.Has(TraceStartFlag::FullData) ? 1 : 0);
    StoreSetting(xserver::Setting::TraceWriteThrough, flags_.Has(TraceStartFlag::WriteThrough) ? 1 : 0);
  }

  void Read() {
    // Starts from no flags, and takes everything from the controls, so edits typed since the last
    // call replace the members' old values.
    flags_ = {};
    flags_.Set(TraceStartFlag::WriteThrough, Item(IDC_WRITE_THROUGH).Checked());
    flags_.Set(TraceStartFlag::FullData, Item(IDC_FULL_DATA).Checked());
    flags_.Set(TraceStartFlag::AllClients, Item(IDC_ALL_CLIENTS).Checked());
    flags_.Set(TraceStartFlag::NextClient, Item(IDC_NEXT_CLIENT).Checked());
    flags_.Set(TraceStartFlag::KeepSelection, Item(IDC_SELECTED_CLIENTS).Checked());
    traceFile_ = Item(IDC_TRACE_FILE).Text();
    reportFile_ = Item(IDC_REPORT_FILE).Text();
    filterFile_ = Item(IDC_FILTER_FILE).Text();
  }

  // A push button that has the focus shows the default look too, so both give it up.
  void MakeDefaultButton(int id) {
    // Must come before SetFocus, since a disabled window cannot take the focus. It also means that
    // making a button the default enables it, whatever its state was.
    Item(id).Enable(true);
    const HWND focused = GetFocus();
    ClearDefaultButton(focused && IsChild(Hwnd(), focused) ? win::Control{focused} : Item(id));
    // Three separate things: DM_SETDEFID decides what Enter presses, BM_SETSTYLE draws the thick
    // border, and the focus follows so that no other push button looks like the default.
    SendMessageA(Hwnd(), DM_SETDEFID, static_cast<WPARAM>(id), 0);
    Item(id).Send(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(Item(id));
  }

  // Takes the default look from the button and from the dialog's current default button.
  void ClearDefaultButton(const win::Control& button) {
    if (IsDefaultLooking(button)) button.Send(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    const LRESULT current = SendMessageA(Hwnd(), DM_GETDEFID, 0, 0);
    // The high word tells whether there is a default button at all; only then is the low word its
    // id.
    if (HIWORD(current) == DC_HASDEFID) {
      const win::Control earlier = Item(LOWORD(current));
      if (IsDefaultLooking(earlier)) earlier.Send(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
  }

  static bool IsDefaultLooking(const win::Control& button) {
    // Only a default push button answers with this bit. The check also keeps BM_SETSTYLE away from
    // edit fields and radio buttons, which may have the focus and would otherwise be sent a push
    // button style.
    return (button.Send(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON) != 0;
  }

  void SetRunning(bool running, int defaultButton) {
    running_ = running;
    Item(IDC_START).Enable(!running && !TraceConversionRunning());
    Item(IDC_REPLAY).Enable(!running);
    Item(IDC_STOP).Enable(running);
    // Comes last, because the lines above may disable the button that has the focus.
    MakeDefaultButton(defaultButton);
  }

  void Start() {
    // The state of the button is not enough: View makes Start the default button, which enables it
    // even while a trace is running.
    if (running_ || TraceConversionRunning()) return;
    Read();
    if (win::FileExists(traceFile_) && !AskYesNoMessage(Hwnd(), Message::AskOverwriteTrace, traceFile_)) return;
    if (!FileCanBeWritten(traceFile_)) return ReportErrorMessage(Hwnd(), Message::TraceFileNotWritable, traceFile_);
    // The client is picked before the trace file is created, so giving up here leaves an existing
    // trace untouched.
    if (flags_.Has(TraceStartFlag::KeepSelection) && !RunWindowPickDialog(instance_, Hwnd())) return;
    if (!StartProtocolTrace(traceFile_, flags_)) {
      ReportErrorMessage(Hwnd(), Message::TraceFileNotWritable, traceFile_);
      return;
    }
    SetRunning(true, IDC_STOP);
    ShowWindow(Hwnd(), SW_MINIMIZE);
  }

  void Stop() {
    // Lets Convert call this without asking whether a trace is running.
    if (!running_) return;
    SetRunning(false, IDC_REPLAY);
    StopProtocolTrace();
  }

  void Convert() {
    if (TraceConversionRunning()) return;
    // Ends the recording first, as the trace about to be converted may be the one still being
    // written.
    Stop();
    Read();
    // Only a name in parentheses stands for no file; an empty name is one that cannot be loaded.
    const bool named = !filterFile_.starts_with('(');
    // Loads the filter that the conversion will use. A failure has already been reported to the
    // user, so nothing is added here.
    if (!OpenTraceFilter(named ? &filterFile_ : nullptr, Hwnd())) return;
    if (!win::FileExists(traceFile_)) return ReportErrorMessage(Hwnd(), Message::TraceFileMissing, traceFile_);
    if (!FileCanBeWritten(reportFile_)) return ReportErrorMessage(Hwnd(), Message::TraceFileNotWritable, reportFile_);
    EnableOutsideConversion(false);
    const HWND window = Hwnd();
    ConvertTraceFile(traceFile_, reportFile_, filterFile_, instance_, window);
    // Close ran during the conversion and only asked for its end. The dialog is ended here, when
    // ConvertTraceFile has returned and no longer uses the names it was given by reference.
    if (closing_) return End(IDCANCEL);
    EnableOutsideConversion(true);
    // Also enables View, and does so after a failed or cancelled conversion as well; View itself
    // checks that the report exists.
    MakeDefaultButton(IDC_VIEW);
  }

  // The conversion keeps the dialog working; what would start a trace or change the filter it reads waits.
  void EnableOutsideConversion(bool enable) {
    Item(IDC_CONVERT).Enable(enable);
    Item(IDC_START).Enable(enable && !running_);
    Item(IDC_EDIT_FILTER).Enable(enable);
    Item(IDC_BROWSE_FILTER).Enable(enable);
    // Only the disabling is done here. View comes back through MakeDefaultButton when Convert
    // finishes.
    if (!enable) Item(IDC_VIEW).Enable(false);
  }

  void View() {
    MakeDefaultButton(IDC_START);
    Read();
    if (!win::FileExists(reportFile_)) return ReportErrorMessage(Hwnd(), Message::TraceReportMissing, reportFile_);
    traceLink.OpenTextFileInEditor(Hwnd(), reportFile_);
  }

  void Replay() {
    Read();
    MakeDefaultButton(IDC_START);
    const std::string settings = traceLink.CurrentConfiguration();
    // The quotes keep a name with spaces together as one argument: settings "my set" and trace
    // "a.trc" become -s"my set" and -f"a.trc".
    const std::string arguments = " -s\"" + settings + "\" " + " -f\"" + traceFile_ + "\"";
    // A quote in a name would change what the program is told.
    const bool safe = settings.find('"') == std::string::npos && traceFile_.find('"') == std::string::npos &&
                      arguments.size() <= kLongestReplayArguments;
    ShowWindow(Hwnd(), SW_MINIMIZE);
    const std::string program = win::ProgramFolder() + "\\" + kReplayProgram;
    // Unsuitable arguments skip the start altogether and end in the same message as a program that
    // could not be started.
    if (!safe || !win::StartProgram(program, arguments, {.folder = win::ProgramFolder()}))
      ReportErrorMessage(Hwnd(), Message::ReplayNotStarted);
  }

  void Browse(int edit, bool saving, Message title, Message filter, const char* extension) {
    // Opening begins without a name, saving with the one in the field.
    std::string path = saving ? Item(edit).Text() : "";
    if (!ChooseTraceFile(Hwnd(), saving, title, filter, extension, path)) return;
    // IDC_TAKE_FILTER later puts this name into the filter field, whichever browse button it came
    // from.
    lastChosen_ = path;
    Item(edit).SetText(path);
  }

  void EditFilter(bool browseFirst) {
    Read();
    // An empty name counts as none here and leads to the file dialog, as does one like "(none)".
    // Convert differs: there an empty name is an error.
    const bool named = !filterFile_.empty() && filterFile_[0] != '(';
    if (browseFirst || !named) {
      std::string path;
      if (!ChooseTraceFile(Hwnd(), false, Message::TraceFilterTitle, Message::TraceFilterFiles, "flt", path)) return;
      lastChosen_ = filterFile_ = path;
      Item(IDC_FILTER_FILE).SetText(filterFile_);
    }
    // The dialog gets the name by reference and may change it, so the field is written again
    // afterwards.
    if (RunFilterDialog(instance_, Hwnd(), filterFile_) == FilterDialogEnd::Cancelled) lastChosen_.clear();
    Item(IDC_FILTER_FILE).SetText(filterFile_);
  }

  void Close() {
    StopProtocolTrace();
    running_ = false;
    // Has to happen while the controls still exist, because SaveSettings works from the members
    // when the window is destroyed.
    Read();
    if (TraceConversionRunning()) {
      // The conversion is further down the call stack, so the dialog must stay until Convert sees
      // this flag.
      closing_ = true;
      return CancelTraceConversion();
    }
    End(IDCANCEL);
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message == WM_CLOSE) {
      Close();
      return 0;
    }
    if (message == WM_DESTROY) SaveSettings();
    return std::nullopt;
  }

  void OnCancel() override { Close(); }

  void OnCommand(int id, int) override {
    switch (id) {
      case IDC_START:
        return Start();
      case IDC_STOP:
        return Stop();
      case IDC_CONVERT:
        return Convert();
      case IDC_VIEW:
        return View();
      case IDC_REPLAY:
        return Replay();
      case IDC_CLOSE_TRACE:
        return Close();
      case IDC_BROWSE_TRACE:
        return Browse(IDC_TRACE_FILE, false, Message::TraceFileTitle, Message::TraceFiles, "trc");
      case IDC_BROWSE_REPORT:
        return Browse(IDC_REPORT_FILE, false, Message::TraceReportTitle, Message::TraceReportFiles, "txt");
      case IDC_BROWSE_FILTER:
        return EditFilter(true);
      case IDC_TAKE_FILTER:
        // Empty until a file has been chosen, and again after a cancelled filter dialog; the field
        // then keeps its text.
        if (!lastChosen_.empty()) Item(IDC_FILTER_FILE).SetText(lastChosen_);
        return;
      case IDC_EDIT_FILTER:
        return EditFilter(false);
      case IDC_HELP_BUTTON:
        return ShowTraceHelp(Hwnd());
      default:
        return;
    }
  }

  HINSTANCE instance_;
  std::string traceFile_;
  std::string filterFile_;
  std::string reportFile_;
  std::string lastChosen_;
  TraceStartFlags flags_;
  bool running_ = false;
  bool closing_ = false;
};

// The object outlives its window: after closing it stays here without a window until the next
// ShowTraceDialog replaces it.
std::unique_ptr<TraceDialog> dialog;

}  // namespace

void ShowTraceDialog(HWND owner, HINSTANCE instance) {
  // The command window says why when the trace is switched off.
  if (SettingOn(Setting::DisableTrace) || !frontendState.permissions.trace) return;
  // Checks the window too, since the object alone does not mean that the dialog is open.
  if (dialog && dialog->Hwnd()) return dialog->BringToFront();
  // The hook installed below passes no instance, and the language library then supplies the dialog
  // template.
  dialog = std::make_unique<TraceDialog>(instance ? instance : traceLink.LanguageLibrary());
  // An object whose window could not be created is dropped at once.
  if (!dialog->CreateModeless(owner)) dialog.reset();
}

void InstallProtocolTrace() {
  InstallTraceRecorder();
  frontendHooks.ShowTraceDialog = [](WindowHandle owner) { ShowTraceDialog(static_cast<HWND>(owner), nullptr); };
}

}  // namespace xserver::trace
