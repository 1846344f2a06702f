// Shows every control of the dialog library in one window, or one of its dialogs, so that they can be looked at.
// The argument names what to show: controls (the default), password, download, close, exit, open, save, shortcut,
// options, run, trace, about, modules, viewsetup, passwordbox, panels, start, or kindN for the file dialog of kind N.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/file_request.h"
#include "hostsession/dialog/tests/test_ids.h"

namespace {

constexpr q7::Instance kSession = 0x7301;

LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case q7dlg::kSessionQuery:
      return kSession;
    case WM_DRAWITEM:
      return vcParentMessage(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem, window, message, wParam, lParam);
    case WM_MEASUREITEM:
      return vcParentMessage(GetDlgItem(window, int(wParam)), window, message, wParam, lParam);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND Control(HWND parent, const char* name, const char* text, DWORD style, int x, int y, int width, int height,
             int id) {
  return CreateWindowExA(0, name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent, HMENU(INT_PTR(id)),
                         GetModuleHandleA(nullptr), nullptr);
}

void Label(HWND parent, const char* text, int x, int y) {
  const HWND label = Control(parent, "STATIC", text, 0, x, y, 110, 16, -1);
  SendMessageA(label, WM_SETFONT, WPARAM(getNormalControlFont()), FALSE);
}

void ShowControls(HWND main) {
  WNDCLASSA windowClass{0,
                        Parent,
                        0,
                        0,
                        GetModuleHandleA(nullptr),
                        nullptr,
                        LoadCursorA(nullptr, IDC_ARROW),
                        HBRUSH(COLOR_BTNFACE + 1),
                        nullptr,
                        "Q7Showcase"};
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(0, "Q7Showcase", "Dialog library controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                      10, 860, 600, main, nullptr, GetModuleHandleA(nullptr), nullptr);
  const HFONT font = getNormalControlFont();
  const auto withFont = [font](HWND control) {
    SendMessageA(control, WM_SETFONT, WPARAM(font), TRUE);
    return control;
  };
  Label(window, "Q7editbox32", 10, 12);
  withFont(Control(window, "Q7editbox32", "0x1F", WS_TABSTOP, 130, 10, 100, 20, 1));
  Label(window, "Q7button32", 10, 42);
  withFont(Control(window, "Q7button32", "%tip%A tip%text%Button", BS_PUSHBUTTON, 130, 38, 100, 24, 2));
  const HWND split = Control(window, "Q7button32", "", BS_PUSHBUTTON | WS_TABSTOP, 240, 38, 50, 24, 310);
  vcSetStyle(split, vcGetStyle(split) | 0x2000);
  vcEnableSplitBtnRight(split, FALSE);
  Label(window, "Q7checkbox32", 10, 72);
  withFont(Control(window, "Q7checkbox32", "Check box", BS_AUTOCHECKBOX, 130, 70, 120, 20, 3));
  vcSetStyle(withFont(Control(window, "Q7checkbox32", "Key cap", BS_AUTOCHECKBOX, 250, 68, 100, 24, 13)), 0x200);
  Label(window, "Q7listbox32", 10, 102);
  const HWND list = withFont(Control(window, "Q7listbox32", "", LBS_SORT, 130, 100, 200, 90, 4));
  for (const char* text : {"Item 10", "Item 9", "Item 1", "Second\tcolumn"})
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  Label(window, "Q7combobox32", 10, 202);
  const HWND combo =
      withFont(Control(window, "Q7combobox32", "", CBS_DROPDOWNLIST | WS_VSCROLL, 130, 200, 200, 120, 5));
  for (const char* text : {"Red", "Green", "Blue"}) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  itemSetElement(combo, 0, 3, 2);
  itemSetElement(combo, 1, 3, 4);
  itemSetElement(combo, 2, 3, 3);
  Label(window, "Q7treeview32", 10, 236);
  const HWND tree = withFont(Control(window, "Q7treeview32", "", 0, 130, 234, 200, 120, 6));
  vcSetStyle(tree, vcGetStyle(tree) | 0x8000);
  for (const char* path : {"^Hosts^alpha", "^Hosts^beta", "^Printers^laser", "^Scripts"}) {
    treeAddItem(tree, -3, 0, 0, FALSE, 0, -1, -1, path, 0);
  }
  Label(window, "Q7ListView32", 360, 12);
  const HWND view = Control(window, "Q7ListView32", "", 0, 470, 10, 270, 120, 7);
  lvInitColumn(view, 0, 0, 10, "Name");
  lvInitColumn(view, 1, 2, 8, "Size");
  for (const auto& [name, size] : {std::pair{"profile.q7p", "1,024"}, {"session.log", "88"}}) {
    const int row = lvAddRecord(view);
    lvAddSubItem(view, name, row, 0);
    lvAddSubItem(view, size, row, 1);
  }
  Label(window, "Q7spin32", 570, 142);
  withFont(Control(window, "Q7spin32", "", 0, 650, 138, 16, 26, 14));
  Label(window, "Q7icon32", 360, 142);
  iconSetIconhIcon(Control(window, "Q7icon32", "", 0, 470, 140, 32, 32, 8), LoadIconA(nullptr, IDI_INFORMATION), FALSE);
  const char* plain[] = {"Q7sampletext32", "Q7radiobox32", "Q7cmdhisteditcombo32", "Q7bitmap32"};
  // The colour grid is square and the gauge tall enough for its ticks, as in the dialogs that use them.
  Label(window, "Q7colorgrid32", 700, 282);
  const HWND grid = Control(window, "Q7colorgrid32", "", WS_TABSTOP, 700, 300, 72, 72, 15);
  cgSetSelection(grid, 9);
  Label(window, "Q7throttle32", 360, 294);
  const HWND gauge = Control(window, "Q7throttle32", "", 0, 500, 286, 160, 40, 16);
  throttleSetValue(gauge, TRUE, 60);
  Label(window, "Q7commandlist32", 10, 392);
  withFont(Control(window, "Q7commandlist32", "", 0, 130, 390, 210, 140, 9));
  // Mouse-button pickers with two and three buttons; their choices live in hidden radio buttons.
  Label(window, "Q7radiobitmap32", 690, 160);
  vcSetStyle(Control(window, "Q7radiobitmap32", "", WS_TABSTOP, 690, 180, 82, 72, 591), 0x80);
  vcSetStyle(Control(window, "Q7radiobitmap32", "", WS_TABSTOP, 775, 180, 74, 92, 592), 0x100);
  CheckRadioButton(window, 390, 392, 391);
  // The folder, drive and file lists show the folder that the showcase runs in.
  Label(window, "Q7dirlist32", 360, 420);
  const HWND folders = withFont(Control(window, "Q7dirlist32", "", 0, 360, 438, 180, 110, 10));
  dirSetInstance(folders, kSession);
  dirFill(folders);
  Label(window, "Q7drvlistcombo32", 550, 420);
  const HWND drives = withFont(Control(window, "Q7drvlistcombo32", "", 0, 550, 438, 190, 150, 11));
  drvSetInstance(drives, kSession);
  drvFill(drives);
  const HWND files = withFont(Control(window, "Q7filelist32", "", 0, 550, 468, 190, 80, 12));
  fileSetInstance(files, kSession);
  fileFill(files, "*.md, *.txt *.json");
  int y = 180;
  for (const char* name : plain) {
    Label(window, name, 360, y + 2);
    withFont(Control(window, name, "Sample", WS_BORDER, 500, y, 160, 20, 100 + y));
    y += 26;
  }
}

// Presses the shortcut button of the open file dialog, so that the shortcut options show.
BOOL CALLBACK PressShortcutButton(HWND window, LPARAM) {
  constexpr int kShortcutOptions = 211;
  if (GetDlgCtrlID(window) != kShortcutOptions) return TRUE;
  PostMessageA(window, BM_CLICK, 0, 0);
  return FALSE;
}
BOOL CALLBACK PressInDialogs(HWND window, LPARAM) {
  EnumChildWindows(window, PressShortcutButton, 0);
  return TRUE;
}
void CALLBACK OpenShortcutOptions(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), PressInDialogs, 0);
}

// Chooses the About dialog's list of program modules.
BOOL CALLBACK ChooseModules(HWND window, LPARAM) {
  constexpr int kSelector = 33;
  const HWND selector = GetDlgItem(window, kSelector);
  if (!selector) return TRUE;
  SendMessageA(selector, CB_SETCURSEL, 1, 0);
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(kSelector, CBN_SELCHANGE), LPARAM(selector));
  return FALSE;
}
void CALLBACK ShowModules(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), ChooseModules, 0);
}

INT_PTR CALLBACK Frame(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK Panel(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const std::string what = *commandLine ? commandLine : "controls";
  q7::StoreProfilePassword("showcase", "secret");
  q7::OpenSessionRecord("showcase", kSession);
  const HWND main =
      CreateWindowExA(0, "STATIC", "Host A", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  q7::Session* session = q7::CreateSession(kSession, main);
  VDIALOGCLIENT* client = newVDIALOGCLIENT(kSession, main);
  if (what == "controls") {
    ShowControls(main);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  } else if (what == "password") {
    checkUserPasswordDlg(kSession);
  } else if (what == "download") {
    browserDownloadPromptDlg(kSession, main, "C:\\Downloads\\report.pdf");
  } else if (what == "close") {
    browserClosePromptDlg(kSession, main);
  } else if (what == "exit") {
    exitDialog(kSession);
  } else if (what == "open") {
    char name[260] = "";
    DWORD saveResult = 0;
    getCommandFileName(client, 1, name, &saveResult);
  } else if (what == "save" || what == "shortcut" || what == "options") {
    if (what == "options") SetTimer(nullptr, 0, 1000, OpenShortcutOptions);
    q7::SetNumber(q7::GetSettings(kSession), 465, 1);
    char desktop[MAX_PATH] = "";
    GetTempPathA(sizeof desktop, desktop);
    q7::SetString(q7::GetSettings(kSession), 466, desktop);
    q7dlg::FileRequest request{};
    fileNameDialog(client, what == "shortcut" ? 12 : 1, &request, 0);
  } else if (what.starts_with("kind")) {
    // Any kind of file dialog by its number, as "kind4".
    q7dlg::FileRequest request{};
    fileNameDialog(client, std::atoi(what.c_str() + 4), &request, 0);
  } else if (what == "display") {
    q7dlg::FileRequest request{};
    fileNameDialog(client, 7, &request, 0);
  } else if (what == "run") {
    q7dlg::FileRequest request{};
    fileNameDialog(client, 2, &request, 0);
  } else if (what == "trace") {
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
    q7::RunCommand(q7::GetCommandProcessor(kSession), UINT(names->aboutCommand), q7::kOriginDialog,
                   UINT(q7::CommandMode::Queued), nullptr);
    q7::RunCommand(q7::GetCommandProcessor(kSession), UINT(names->startTraceCommand), q7::kOriginDialog,
                   UINT(q7::CommandMode::Now), nullptr);
  } else if (what == "about" || what == "modules") {
    if (what == "modules") SetTimer(nullptr, 0, 1000, ShowModules);
    helpAboutVantorel(kSession, 0);
  } else if (what == "viewsetup" || what == "passwordbox") {
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(kSession);
    char buffer[64] = "";
    UINT size = sizeof buffer;
    INT_PTR words[q7::kCommandWords] = {INT_PTR("Enter the host password:"), INT_PTR("Password"), INT_PTR(buffer),
                                        INT_PTR(&size)};
    q7::RunCommand(q7::GetCommandProcessor(kSession),
                   UINT(what == "viewsetup" ? names->viewSetupSettingsCommand : names->passwordBoxCommand),
                   q7::kOriginDialog, UINT(q7::CommandMode::Now), words);
  } else if (what == "panels") {
    q7dlg::PanelList* list = PanelListInit(TEST_FRAME, Frame, 1, TRUE, nullptr, 0);
    const WORD templates[] = {TEST_PANEL1, TEST_PANEL2, TEST_PANEL3};
    const DWORD captions[] = {TEST_CAPTION1, TEST_CAPTION2, TEST_CAPTION3};
    for (int i = 0; i < 3; ++i) {
      const q7dlg::PanelInfo info{DWORD(i + 1), templates[i], captions[i], 0, 0, Panel, TRUE};
      AddPanel(list, 0, &info);
    }
    StartPanelDlg(0, GetModuleHandleA(nullptr), main, list, 1, TRUE, 0, nullptr);
    PanelListTerm(list);
  } else if (what == "start") {
    bmCreateStartScreen("showcase.bmp", nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  }
  deleteVDIALOGCLIENT(client);
  q7::DeleteSession(session);
  q7::CloseSessionRecord(kSession);
  return 0;
}
