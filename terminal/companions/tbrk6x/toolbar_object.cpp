// The toolbar's COM object, and the library's entry points.
#include "base/com/object.h"
#include "base/com/registration.h"
#include "base/com/variant.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "terminal/companions/tbrk6x/toolbar_window.h"

namespace terminal::tbrk {
namespace {

constexpr com::ClassRegistration kRegistration = {kToolbarClass, "Kesta Toolbar", com::ServerKind::InProcess};

// The ids count up from 0 and index kMemberNames, so both lists must keep the same order.
// DISPID_VALUE makes Name the default property.
enum Member : DISPID { kName = DISPID_VALUE, kVisible, kButtonCount };
constexpr std::string_view kMemberNames[] = {"Name", "Visible", "ButtonCount"};

// The COM face of one ToolbarWindow, whose data is the only copy of the toolbar's state. Most
// changes are written there and followed by a Rebuild; they work without a window too, as the data
// outlives it.
class Toolbar : public com::Object<IToolbar> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }

  // Names after the first would be those of parameters, which no member has, so a request for more
  // than one name fails with each id unknown.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    std::fill_n(ids, count, DISPID_UNKNOWN);
    for (DISPID member = kName; count == 1 && member <= kButtonCount; ++member) {
      if (base::EqualsIgnoringCase(win::ToAnsi(names[0]), kMemberNames[member])) ids[0] = member;
    }
    return count == 1 && ids[0] != DISPID_UNKNOWN ? S_OK : DISP_E_UNKNOWNNAME;
  }

  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* arguments, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (member < kName || member > kButtonCount) return DISP_E_MEMBERNOTFOUND;
    const bool put = (kind & DISPATCH_PROPERTYPUT) != 0;
    // A put brings exactly one argument and a read none. Of the three members only Visible can be
    // put.
    if (arguments->cArgs != (put ? 1u : 0u)) return DISP_E_BADPARAMCOUNT;
    if (put) return member == kVisible ? PutVisible(arguments->rgvarg[0]) : DISP_E_MEMBERNOTFOUND;
    // Detach hands the value over to the caller, who has to clear it.
    if (result) *result = Value(member).Detach();
    return S_OK;
  }

  STDMETHODIMP_(void) Attach(HWND frame, ToolbarHost* host) override {
    // Both must be set before Rebuild, which uses the frame as the parent window and reports the
    // new layout to the host.
    window_.frame = frame;
    window_.host = host;
    window_.Rebuild();
  }

  STDMETHODIMP_(void) Detach() override {
    // Without a frame Rebuild just destroys the window. The host is dropped afterwards, so it
    // still hears that the layout has changed.
    window_.frame = nullptr;
    window_.Rebuild();
    window_.host = nullptr;
  }

  STDMETHODIMP_(HWND) Window() override { return window_.Hwnd(); }

  STDMETHODIMP_(void) GetDescription(ToolbarDescription* description) override { *description = window_.Description(); }

  STDMETHODIMP_(void) PutDescription(const ToolbarDescription& description) override {
    window_.data.description = description;
    window_.Rebuild();
  }

  STDMETHODIMP_(void) PutFlatLook(BOOL flat) override {
    // Called for its side effect: it stores the place of a dragged toolbar in the data before
    // Rebuild destroys the window.
    window_.Description();
    if (std::exchange(window_.flat, flat != FALSE) != window_.flat) window_.Rebuild();
  }

  STDMETHODIMP_(UINT) ButtonCount() override { return static_cast<UINT>(window_.data.buttons.size()); }

  STDMETHODIMP_(BOOL) GetButton(UINT index, ButtonView* button) override {
    if (index >= ButtonCount()) return FALSE;
    *button = ButtonView::Of(window_.data.buttons[index]);
    return TRUE;
  }

  STDMETHODIMP_(void) PutButtons(const ButtonView* buttons, UINT count) override {
    std::vector<ToolbarButton> copies;
    // The views may point into this toolbar's own buttons, as those from GetButton do, so they are
    // copied before the old buttons go.
    for (const ButtonView& button : std::span(buttons, count)) copies.push_back(button.Copy());
    window_.Description();
    window_.data.buttons = std::move(copies);
    window_.Rebuild();
  }

  STDMETHODIMP_(void) PutButtonState(UINT index, BOOL enabled, BOOL pressed) override {
    if (index >= ButtonCount()) return;
    std::uint16_t& state = window_.data.buttons[index].state;
    const std::uint16_t earlier = state;
    // Just these two bits are replaced, so the separator and function key marks survive: 0x000B,
    // put as disabled and not pressed, becomes 0x000D. The control is then updated in place,
    // without a Rebuild.
    state &= ~(ToolbarButton::kDisabled | ToolbarButton::kPressed);
    state |= (enabled ? 0 : ToolbarButton::kDisabled) | (pressed ? ToolbarButton::kPressed : 0);
    if (state != earlier) window_.ShowButtonState(index);
  }

  STDMETHODIMP_(void) TakeRoom(RECT* room, BOOL place) override { window_.TakeRoom(*room, place != FALSE); }

 private:
  // IToolbar derives from IDispatch, so the same object answers for both.
  void* FindInterface(REFIID iid) override { return iid == IID_IDispatch ? this : Object::FindInterface(iid); }

  com::Variant Value(DISPID member) {
    const ToolbarDescription& description = window_.data.description;
    if (member == kName) return com::Variant(description.name);
    return member == kVisible ? com::Variant(description.visible) : com::Variant(static_cast<int>(ButtonCount()));
  }

  HRESULT PutVisible(const VARIANT& value) {
    const auto visible = com::ToBool(value);
    // A value that is no boolean is refused before anything has changed.
    if (!visible) return DISP_E_TYPEMISMATCH;
    // Taken through Description() so that a floating toolbar comes back where the user left it.
    // The host hears of the new placement after the window has been rebuilt.
    ToolbarDescription description = window_.Description();
    description.visible = *visible;
    PutDescription(description);
    if (window_.host) window_.host->PlacementChanged();
    return S_OK;
  }

  ToolbarWindow window_;
};

}  // namespace
}  // namespace terminal::tbrk

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != terminal::tbrk::kToolbarClass) return CLASS_E_CLASSNOTAVAILABLE;
  // QueryInterface takes the caller's own reference, so the factory outlives the temporary that
  // made it.
  return com::MakeClassFactory<terminal::tbrk::Toolbar>()->QueryInterface(iid, out);
}

// The library may be unloaded only when nothing counts as a reference to it any more.
STDAPI DllCanUnloadNow() { return com::moduleReferences == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return com::RegisterServerClass(terminal::tbrk::kRegistration) ? S_OK : E_FAIL; }

STDAPI DllUnregisterServer() { return com::UnregisterServerClass(terminal::tbrk::kRegistration) ? S_OK : E_FAIL; }
