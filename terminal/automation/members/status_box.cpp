// StatusBox and CloseStatusBox: a small modeless window in which a script shows what it is doing.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/resources/common_ids.h"
#include "terminal/script/script_up.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/messages.h"

namespace terminal::automation {
namespace {

constexpr char kStatusBoxClass[] = "KestaStatusBox";
constexpr int kStatusText = 1000;
constexpr int kBoxWidth = 360;
constexpr int kBoxHeight = 90;
constexpr int kMargin = 12;

// The two kinds: an ordinary window, and one that stays above the others.
enum class StatusBoxKind { Normal = 0, Topmost = 1 };

LRESULT CALLBACK StatusBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ShowWindow(window, SW_HIDE);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateStatusBox(StatusBoxKind kind) {
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = StatusBoxProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kStatusBoxClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  if (!registered) return nullptr;
  const HWND owner = MainWindow() ? GetLastActivePopup(MainWindow()) : nullptr;
  const DWORD extended = WS_EX_TOOLWINDOW | (kind == StatusBoxKind::Topmost ? WS_EX_TOPMOST : 0);
  const HWND box = CreateWindowExA(extended, kStatusBoxClass, LoadLangString(IDS_PROGRAM_NAME).c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, kBoxWidth,
                                   kBoxHeight, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!box) return nullptr;
  RECT client;
  GetClientRect(box, &client);
  CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, kMargin, kMargin, client.right - 2 * kMargin,
                  client.bottom - 2 * kMargin, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusText)),
                  GetModuleHandleA(nullptr), nullptr);
  return box;
}

void CloseBox(ApplicationObject& object) {
  if (object.statusBox) DestroyWindow(object.statusBox);
  object.statusBox = nullptr;
}

void StatusBox(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  ApplicationObject& object = call.Object();
  if (object.statusBox && (!IsWindow(object.statusBox) || object.statusBoxKind != *options)) CloseBox(object);
  if (!object.statusBox) {
    object.statusBox = CreateStatusBox(static_cast<StatusBoxKind>(*options));
    object.statusBoxKind = *options;
    if (!object.statusBox) return;
  }
  SetDlgItemTextA(object.statusBox, kStatusText, call.Text(0).c_str());
  ShowWindow(object.statusBox, SW_SHOWNOACTIVATE);
}

void CloseStatusBox(Call& call) { CloseBox(call.Object()); }

constexpr MemberBinding kBindings[] = {
    {Member::StatusBox, StatusBox},
    {Member::CloseStatusBox, CloseStatusBox},
};

}  // namespace

void BindStatusBoxMembers() {
  BindMembers(kBindings);
  ScriptUp().CloseStatusBox = [] {
    if (IDispatch* engine = EngineApplication()) {
      CloseBox(*static_cast<ApplicationObject*>(engine));
      engine->Release();
    }
  };
}

}  // namespace terminal::automation
