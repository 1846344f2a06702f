#include "hostsession/dialog/base/control_classes.h"

#include <commctrl.h>

#include <map>
#include <new>
#include <string>

#include "base/text.h"
#include "hostsession/dialog/base/control_factories.h"

namespace q7dlg {

namespace {

constexpr UINT kFreshStyle = CS_GLOBALCLASS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
constexpr int kNoBackground = -1;
// The room that a system class's procedure keeps its own data in, for the fresh classes that may hand messages to one.
constexpr int kFreshExtra = 16;
constexpr int kKeep = 0;

using enum ControlType;

const ControlClass kClasses[] = {
    {"Q7editbox32", "edit", EditBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeEditBox},
    {"Q7spin32", nullptr, Spin, kFreshStyle, 0, COLOR_BTNFACE + 1, kFreshExtra, MakeSpin},
    {"Q7listbox32", "ListBox", ListBox, CS_GLOBALCLASS, 0, COLOR_WINDOW + 1, 0, MakeListBox},
    {"Q7combobox32", "ComboBox", ComboBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeComboBox},
    {"Q7checkbox32", "Button", CheckBox, CS_GLOBALCLASS, CS_DBLCLKS, kKeep, 0, MakeCheckBox},
    {"Q7button32", "Button", Button, CS_GLOBALCLASS, CS_DBLCLKS, kKeep, 0, MakeButton},
    {"Q7sampletext32", "static", SampleText, CS_GLOBALCLASS, 0, kKeep, 0, MakeSampleText},
    {"Q7bitmap32", "static", Bitmap, CS_GLOBALCLASS, 0, kKeep, 0, MakeBitmapControl},
    {"Q7icon32", "static", Icon, CS_GLOBALCLASS, 0, kKeep, 0, MakeIcon},
    {"Q7radiobox32", "static", RadioBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeRadioBox},
    {"Q7colorgrid32", nullptr, ColourGrid, kFreshStyle, 0, kNoBackground, 0, MakeColourGrid},
    {"Q7radiobitmap32", nullptr, RadioBox, kFreshStyle, 0, COLOR_BTNFACE + 1, kFreshExtra, MakeRadioBitmap, "static"},
    {"Q7commandlist32", nullptr, CommandList, kFreshStyle, 0, COLOR_BTNFACE + 1, kFreshExtra, MakeCommandList},
    {"Q7tooltip32", "static", None, CS_GLOBALCLASS, 0, kKeep, sizeof(void*), nullptr},
    {"Q7reticle32", "static", None, CS_GLOBALCLASS, 0, COLOR_WINDOW + 1, sizeof(void*), nullptr},
    {"Q7throttle32", "static", Throttle, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, 0, kKeep, 0, MakeThrottle},
    {"Q7filelist32", "ListBox", ListBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeFileList},
    {"Q7dirlist32", "ListBox", ListBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeDirList},
    {"Q7drvlistcombo32", "ComboBox", ComboBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeDriveCombo},
    {"Q7ListView32", WC_LISTVIEWA, ListView, CS_GLOBALCLASS, 0, kKeep, 0, MakeListView},
    {"Q7treeview32", "ListBox", ListBox, CS_GLOBALCLASS, 0, COLOR_WINDOW + 1, 0, MakeTreeView},
    {"Q7cmdhisteditcombo32", "ComboBox", ComboBox, CS_GLOBALCLASS, 0, kKeep, 0, MakeHistoryCombo},
};

HINSTANCE libraryInstance = nullptr;

struct Registered {
  const ControlClass* row;
  WNDPROC system;
  int tipExtraOffset;
};

std::map<ATOM, Registered>& Atoms() {
  static std::map<ATOM, Registered> atoms;
  return atoms;
}

std::map<std::string, WNDPROC, base::LessIgnoringCase>& SystemProcedures() {
  static std::map<std::string, WNDPROC, base::LessIgnoringCase> procedures;
  return procedures;
}

const Registered* RowOf(HWND window) {
  const auto found = Atoms().find(ATOM(GetClassLongPtrA(window, GCW_ATOM)));
  return found == Atoms().end() ? nullptr : &found->second;
}

// The control's object, or null when memory ran out while it was made: its window is then not created.
ControlObject* MakeObject(const ControlClass& row, HWND window) {
  try {
    return row.factory(window);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const Registered* registered = RowOf(window);
  if (!registered) return DefWindowProcA(window, message, wParam, lParam);
  const WNDPROC system = registered->system;
  if (message == WM_NCCREATE) {
    if (GetControlObject(window)) return FALSE;
    ControlObject* object = MakeObject(*registered->row, window);
    if (!object) return FALSE;
    object->SetBaseProcedure(system);
    // The system procedure reads the style from the creation record, so the object's changes go there too.
    reinterpret_cast<CREATESTRUCTA*>(lParam)->style = LONG(GetWindowLongPtrA(window, GWL_STYLE));
    return CallWindowProcA(system, window, message, wParam, lParam);
  }
  ControlObject* object = GetControlObject(window);
  if (message == WM_NCDESTROY) {
    delete object;
    return CallWindowProcA(system, window, message, wParam, lParam);
  }
  if (!object) return CallWindowProcA(system, window, message, wParam, lParam);
  // A control that runs out of memory fails the one message, and the program goes on.
  try {
    return object->ControlMessage(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Tips draw for the control whose object they were made with.
LRESULT CALLBACK TipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const Registered* registered = RowOf(window);
  if (!registered) return DefWindowProcA(window, message, wParam, lParam);
  const int offset = registered->tipExtraOffset;
  switch (message) {
    case WM_CREATE: {
      auto* object = static_cast<ControlObject*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, offset, LONG_PTR(object));
      if (object) object->PlaceTip(window);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (auto* object = reinterpret_cast<ControlObject*>(GetWindowLongPtrA(window, offset));
          object && GetControlObject(object->Window()) == object) {
        object->PaintTip(window);
        return 0;
      }
      break;
  }
  return CallWindowProcA(registered->system, window, message, wParam, lParam);
}

// The overlay of a list belongs to the list that owns it; it hands the pointer and the focus back to that list.
LRESULT CALLBACK ReticleProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const Registered* registered = RowOf(window);
  if (!registered) return DefWindowProcA(window, message, wParam, lParam);
  const int offset = registered->tipExtraOffset;
  const auto owner = [&]() -> ControlObject* {
    // Only a control still in the registry is asked; a stale pointer is never followed.
    auto* object = reinterpret_cast<ControlObject*>(GetWindowLongPtrA(window, offset));
    return object && ControlRegistry().FindKeyByObject(object) ? object : nullptr;
  };
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrA(window, offset, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      return 0;
    case WM_SETFOCUS:
    case WM_MOUSEMOVE:
      if (ControlObject* object = owner()) {
        SetFocus(object->Window());
        SetCapture(object->Window());
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (ControlObject* object = owner()) {
        object->PaintReticle(window);
        return 0;
      }
      break;
  }
  return CallWindowProcA(registered->system, window, message, wParam, lParam);
}

}  // namespace

HINSTANCE LibraryInstance() { return libraryInstance; }

WNDPROC SystemProcedure(const char* systemClass) {
  const auto found = SystemProcedures().find(systemClass);
  return found == SystemProcedures().end() ? DefWindowProcA : found->second;
}

void RegisterControlClasses(HINSTANCE instance) {
  libraryInstance = instance;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  for (const ControlClass& row : kClasses) {
    WNDCLASSA windowClass{};
    WNDPROC system = DefWindowProcA;
    if (row.systemClass) {
      if (!GetClassInfoA(nullptr, row.systemClass, &windowClass)) continue;
      system = windowClass.lpfnWndProc;
      SystemProcedures().emplace(row.systemClass, system);
      windowClass.style = (windowClass.style | row.addStyle) & ~row.removeStyle;
    } else {
      windowClass.style = row.addStyle;
      windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      WNDCLASSA fallback{};
      if (row.defaultClass && GetClassInfoA(nullptr, row.defaultClass, &fallback)) system = fallback.lpfnWndProc;
    }
    const int baseExtra = windowClass.cbWndExtra;
    windowClass.cbWndExtra += row.extraBytes;
    if (row.background == kNoBackground) windowClass.hbrBackground = nullptr;
    if (row.background > 0) windowClass.hbrBackground = HBRUSH(INT_PTR(row.background));
    if (!row.factory) windowClass.lpszMenuName = nullptr;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = row.name;
    const std::string_view name = row.name;
    windowClass.lpfnWndProc = row.factory ? ControlProcedure : name == "Q7tooltip32" ? TipProcedure : ReticleProcedure;
    const ATOM atom = RegisterClassA(&windowClass);
    if (atom) Atoms()[atom] = Registered{&row, system, baseExtra};
  }
}

}  // namespace q7dlg
