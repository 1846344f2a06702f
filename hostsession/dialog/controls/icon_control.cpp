// "Q7icon32": shows one icon at its top left.
#include <windows.h>

#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

class IconControl : public ControlObject {
 public:
  explicit IconControl(HWND window) : ControlObject(window, ControlType::Icon) {}
  ~IconControl() override { Forget(); }

  // SetIcon replaces the icon in one step: the old one is let go first, and a null handle leaves
  // the control empty.
  void SetIcon(HICON icon, bool owns) {
    Forget();
    icon_ = icon;
    ownsIcon_ = owns;
    // The erase flag is TRUE because DrawIcon leaves transparent pixels alone, so the old icon
    // would show through the new one.
    InvalidateRect(window_, nullptr, TRUE);
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    if (icon_) DrawIcon(dc, 0, 0, icon_);
    EndPaint(window_, &paint);
    return 0;
  }

 private:
  void Forget() {
    // DestroyIcon is for handles the control was given to own. Icons from LoadIconA are shared by
    // the system, which is why iconSetIconStr passes false.
    if (icon_ && ownsIcon_) DestroyIcon(icon_);
    icon_ = nullptr;
    ownsIcon_ = false;
  }

  HICON icon_ = nullptr;
  bool ownsIcon_ = false;
};

ControlObject* MakeIcon(HWND window) { return new IconControl(window); }

extern "C" {

void WINAPI iconSetIconStr(HWND window, HMODULE module, const char* name) {
  auto* control = GetControl<IconControl>(window);
  if (!control || !name) return;
  if (!module) module = control->ResourceModule();
  // A name that is not found gives a null icon, and the control then shows nothing.
  control->SetIcon(LoadIconA(module, name), false);
}

void WINAPI iconSetIconhIcon(HWND window, HICON icon, BOOL owns) {
  if (auto* control = GetControl<IconControl>(window)) control->SetIcon(icon, owns != FALSE);
}

}  // extern "C"

}  // namespace q7dlg
