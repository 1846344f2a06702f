#include "ftp/framework/subclass.h"

#include <mutex>
#include <unordered_map>

#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/window.h"

namespace ftp {
namespace {

// The objects of the subclassed windows. A window property would serve too, but reading one asks the
// window server, and a list being filled gets tens of thousands of messages.
struct ControlTable {
  std::mutex lock;
  std::unordered_map<HWND, SubclassedControl*> objects;
};

ControlTable& Controls() {
  static ControlTable table;
  return table;
}

}  // namespace

SubclassedControl::~SubclassedControl() {
  const HWND window = window_;
  if (window) Detach();
  if (window && owned_) DestroyWindow(window);
}

// The ANSI procedure makes the texts of all messages ANSI, whatever the control's own kind.
void SubclassedControl::Attach(HWND window) {
  window_ = window;
  {
    ControlTable& table = Controls();
    const std::lock_guard locked{table.lock};
    table.objects[window] = this;
  }
  original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
}

void SubclassedControl::Detach() {
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
  ControlTable& table = Controls();
  const std::lock_guard locked{table.lock};
  table.objects.erase(window_);
  window_ = nullptr;
}

bool SubclassedControl::Create(const char* className, DWORD style, const RECT& place, HWND parent, int id) {
  const HWND window =
      CreateWindowExA(0, className, "", WS_CHILD | style, place.left, place.top, win::Width(place), win::Height(place),
                      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), win::ThisModule(), nullptr);
  if (!window) return false;
  owned_ = true;
  Attach(window);
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(parent)));
  return true;
}

LRESULT SubclassedControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = window_;
  if (window && message == WM_NCDESTROY) Detach();
  return window ? CallWindowProcA(original_, window, message, wParam, lParam) : 0;
}

LRESULT CALLBACK SubclassedControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  SubclassedControl* control = nullptr;
  {
    ControlTable& table = Controls();
    const std::lock_guard locked{table.lock};
    const auto known = table.objects.find(window);
    if (known != table.objects.end()) control = known->second;
  }
  return control ? control->OnMessage(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)); }

int TextWidth(HWND window, std::string_view text) {
  const win::WindowDc dc{window};
  const win::Selected font{dc, FontOf(window)};
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace ftp
