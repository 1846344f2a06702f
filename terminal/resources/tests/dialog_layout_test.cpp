// Every dialog template of the language library, laid out by Windows in its own font: each label has room for its
// text, and no two controls of one dialog answer the same Alt key.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/resources/connection_setup_ids.h"

namespace {

// Classes of the program's own controls; a template names them, the program registers them.
constexpr const char* kProgramClasses[] = {"ColorPicker", "CustomTab", "KmpKeyboardPicture", "ModifierButton",
                                           "SampleScreen"};

// Its Telnet and serial options share one place, and only the set of the chosen connection type is shown.
const std::set<WORD> kAlternativeSets = {IDD_CONNECTION_SETUP};

struct Control {
  std::string className;
  std::string text;
  LONG style = 0;
  RECT box{};
};

struct LaidOut {
  WORD id = 0;
  std::vector<Control> controls;
  std::vector<std::string> clipped;  // texts without room
};

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(ids)->push_back(LOWORD(name));
  return TRUE;
}

bool Is(const Control& control, const char* className) { return lstrcmpiA(control.className.c_str(), className) == 0; }

// The width that a control leaves for its text, or -1 when it shows no text of its own to measure.
int RoomForText(const Control& control) {
  const int width = control.box.right - control.box.left;
  if (Is(control, "Static")) {
    const LONG kind = control.style & SS_TYPEMASK;
    return kind <= SS_RIGHT || kind == SS_LEFTNOWORDWRAP ? width : -1;
  }
  if (!Is(control, "Button")) return -1;
  switch (control.style & BS_TYPEMASK) {
    case BS_GROUPBOX:
      return width - 14;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return width - 6;
    case BS_OWNERDRAW:
      return -1;
    default:
      return width - 16;  // the box or circle and its gap
  }
}

bool WrapsText(const Control& control) {
  if (Is(control, "Static")) return (control.style & SS_TYPEMASK) <= SS_RIGHT;
  return (control.style & BS_MULTILINE) != 0;
}

std::string Clipping(HDC dc, const Control& control) {
  const int room = RoomForText(control);
  if (room < 0 || control.text.empty()) return {};
  const bool wraps = WrapsText(control) && (control.style & BS_TYPEMASK) != BS_GROUPBOX;
  RECT needed{0, 0, room, 0};
  DrawTextA(dc, control.text.c_str(), -1, &needed, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  const int height = control.box.bottom - control.box.top;
  if (needed.right <= room && (!wraps || needed.bottom <= height)) return {};
  return "\"" + control.text + "\" needs " + std::to_string(needed.right) + "x" + std::to_string(needed.bottom) +
         " and has " + std::to_string(room) + "x" + std::to_string(height);
}

LaidOut LayOut(HMODULE library, WORD id) {
  LaidOut result{.id = id};
  // A page is a child window and needs a parent to be made.
  HWND host = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamA(library, MAKEINTRESOURCEA(id), host, QuietProc, 0);
  if (!dialog) {
    ADD_FAILURE() << "dialog " << id << " cannot be made: " << GetLastError();
    DestroyWindow(host);
    return result;
  }
  HDC dc = GetDC(dialog);
  const HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    Control control;
    char text[512];
    GetClassNameA(child, text, sizeof text);
    control.className = text;
    GetWindowTextA(child, text, sizeof text);
    control.text = text;
    control.style = GetWindowLongA(child, GWL_STYLE);
    GetWindowRect(child, &control.box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.box), 2);
    if (const std::string clipping = Clipping(dc, control); !clipping.empty()) result.clipped.push_back(clipping);
    result.controls.push_back(control);
  }
  SelectObject(dc, earlier);
  ReleaseDC(dialog, dc);
  DestroyWindow(dialog);
  DestroyWindow(host);
  return result;
}

// The letter after a single "&", or 0.
char Mnemonic(const Control& control) {
  if (!Is(control, "Static") && !Is(control, "Button")) return 0;
  if (Is(control, "Static") && (control.style & SS_NOPREFIX)) return 0;
  const std::string& text = control.text;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '&') continue;
    if (text[at + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 1])));
    ++at;
  }
  return 0;
}

class DialogLayout : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    for (const char* name : kProgramClasses) {
      WNDCLASSA stand_in{.style = CS_GLOBALCLASS, .lpfnWndProc = DefWindowProcA, .lpszClassName = name};
      RegisterClassA(&stand_in);
    }
    library_ = LoadLibraryExA("KESTAENU.NLR", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library_, nullptr);
    std::vector<WORD> ids;
    EnumResourceNamesA(library_, RT_DIALOG, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    for (const WORD id : ids) dialogs_.push_back(LayOut(library_, id));
  }

  static inline HMODULE library_ = nullptr;
  static inline std::vector<LaidOut> dialogs_;
};

TEST_F(DialogLayout, EachTextHasRoom) {
  EXPECT_GT(dialogs_.size(), 60u);
  for (const LaidOut& dialog : dialogs_) {
    for (const std::string& clipping : dialog.clipped) ADD_FAILURE() << "dialog " << dialog.id << ": " << clipping;
  }
}

TEST_F(DialogLayout, EachAltKeyChoosesOneControl) {
  for (const LaidOut& dialog : dialogs_) {
    if (kAlternativeSets.contains(dialog.id)) continue;
    std::map<char, std::string> owners;
    for (const Control& control : dialog.controls) {
      const char letter = Mnemonic(control);
      if (!letter) continue;
      const auto [owner, added] = owners.emplace(letter, control.text);
      EXPECT_TRUE(added) << "dialog " << dialog.id << ": Alt+" << letter << " is \"" << owner->second << "\" and \""
                         << control.text << "\"";
    }
  }
}

}  // namespace
