// What another program finds behind a pane's window: the window's object model, through IDispatch
// under the class's own interface, with no members.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "base/com/ptr.h"
#include "testing/desktop.h"

namespace ftp {

// The site panes, the local pane and the blank pane share one; the command window has its own, and
// the site's folder tree control another.
inline constexpr IID kSitePaneInterface = {
    0x31F16133, 0x22FC, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
inline constexpr IID kCommandWindowInterface = {
    0x60FD7523, 0x246F, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
inline constexpr IID kFolderTreeInterface = {
    0x31F16131, 0x22FC, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};

struct ViewObject {
  explicit ViewObject(const testing::Window& view) {
    AccessibleObjectFromWindow(reinterpret_cast<HWND>(view.Handle()), static_cast<DWORD>(OBJID_NATIVEOM), IID_IDispatch,
                               dispatch.PutVoid());
  }
  bool Answers(REFIID iid) const { return static_cast<bool>(com::Query<IUnknown>(dispatch.Get(), iid)); }
  bool HasNoMembers() const {
    UINT count = 1;
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"Refresh");
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    return dispatch->GetTypeInfoCount(&count) == S_OK && count == 0 &&
           dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) == DISP_E_UNKNOWNNAME &&
           dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr) ==
               DISP_E_MEMBERNOTFOUND;
  }
  com::Ptr<IDispatch> dispatch;
};

}  // namespace ftp
