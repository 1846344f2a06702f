// Controls that keep the base behaviour of the control object, showing their label through the system class.
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"

namespace q7dlg {

namespace {

class PlainControl : public ControlObject {
 public:
  using ControlObject::ControlObject;
  void OnCreate(const CREATESTRUCTA& creation) override {
    ControlObject::OnCreate(creation);
    CallBase(WM_SETTEXT, 0, LPARAM(displayText_.c_str()));
  }
};

template <ControlType kType>
ControlObject* MakePlain(HWND window) {
  return new PlainControl(window, kType);
}

}  // namespace

ControlObject* MakeCheckBox(HWND window) { return MakePlain<ControlType::CheckBox>(window); }

}  // namespace q7dlg
