// The custom control window classes: their registration at load and the window procedure that gives each control
// window its object.
#pragma once

#include <windows.h>

#include "hostsession/dialog/base/control_object.h"

namespace q7dlg {

using ControlFactory = ControlObject* (*)(HWND window);

struct ControlClass {
  const char* name;
  const char* systemClass;  // null for a fresh class
  ControlType type;
  UINT addStyle;
  UINT removeStyle;
  int background;          // a system colour + 1, 0 to keep the base's, -1 for none
  int extraBytes;          // added to the base's
  ControlFactory factory;  // null for a class without object
  // A fresh class whose windows leave what they do not handle to a system class's procedure; null for the default
  // window procedure.
  const char* defaultClass = nullptr;
};

void RegisterControlClasses(HINSTANCE instance);
HINSTANCE LibraryInstance();
// The system window procedure that a superclass hands its messages to.
WNDPROC SystemProcedure(const char* systemClass);

}  // namespace q7dlg
