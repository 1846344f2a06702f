// The exports that every control answers: each finds the control's object and calls one of its operations. A window
// without object does nothing and answers 0.
#include <windows.h>

#include "base/text.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

extern "C" {

int WINAPI getControlType(HWND window) {
  ControlObject* object = GetControlObject(window);
  return object ? int(object->Type()) : 0;
}

LRESULT WINAPI vcParentMessage(HWND control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlObject* object = GetControlObject(control);
  return object ? object->ParentMessage(window, message, wParam, lParam) : 0;
}

void WINAPI vcSetElement(HWND window, int kind, LPARAM value) {
  if (ControlObject* object = GetControlObject(window)) object->SetElement(kind, value);
}

void WINAPI vcSetStyle(HWND window, DWORD bits) {
  if (ControlObject* object = GetControlObject(window)) object->SetStyle(bits);
}

DWORD WINAPI vcGetStyle(HWND window) {
  ControlObject* object = GetControlObject(window);
  return object ? object->GetStyle() : 0;
}

void WINAPI vcCreateBitmap(HWND window, LPARAM a, LPARAM b, LPARAM c) {
  if (ControlObject* object = GetControlObject(window)) object->CreateBitmap(a, b, c);
}

void WINAPI vcCreateRectRegion(HWND window, LPARAM a, LPARAM b, LPARAM c, LPARAM d, LPARAM e) {
  if (ControlObject* object = GetControlObject(window)) object->CreateRectRegion(a, b, c, d, e);
}

LRESULT WINAPI vcDragNotify(HWND window, LPARAM a, LPARAM b, LPARAM c) {
  ControlObject* object = GetControlObject(window);
  return object ? object->DragNotify(a, b, c) : 0;
}

void WINAPI vcSetTipText(HWND window, const char* text) {
  if (ControlObject* object = GetControlObject(window)) object->SetTipText(text);
}

// At most size - 2 characters and a terminator; nothing fits in a buffer of fewer than 2 bytes.
int WINAPI vcGetTipText(HWND window, char* buffer, int size) {
  ControlObject* object = GetControlObject(window);
  if (!object || !buffer || size < 1) return 0;
  buffer[0] = 0;
  if (size < 2) return 0;
  const std::string& tip = object->TipText();
  const size_t count = std::min(tip.size(), size_t(size - 2));
  return int(base::CopyText({buffer, count + 1}, tip));
}

void WINAPI vcSetTipPos(HWND window, int x, int y) {
  if (ControlObject* object = GetControlObject(window)) object->SetTipPosition(x, y);
}

void WINAPI vcPlayAVI(HWND window, UINT resource) {
  if (ControlObject* object = GetControlObject(window)) object->PlayAnimation(resource);
}

void WINAPI vcStopAVI(HWND window) {
  if (ControlObject* object = GetControlObject(window)) object->StopAnimation();
}

void WINAPI vcUpdateAVI(HWND window) {
  if (ControlObject* object = GetControlObject(window)) object->UpdateAnimation();
}

void WINAPI vcEnableSplitBtnRight(HWND window, BOOL flag) {
  if (ControlObject* object = GetControlObject(window)) object->EnableSplitRight(flag);
}

void WINAPI vcEnableSplitBtnLeft(HWND window, BOOL flag) {
  if (ControlObject* object = GetControlObject(window)) object->EnableSplitLeft(flag);
}

LRESULT WINAPI vcGetClickSide(HWND window, LPARAM value) {
  ControlObject* object = GetControlObject(window);
  return object ? object->GetClickSide(value) : 0;
}

LRESULT WINAPI vcIsSplitRightEnabled(HWND window) {
  ControlObject* object = GetControlObject(window);
  return object ? object->IsSplitRightEnabled() : 0;
}

LRESULT WINAPI vcIsSplitLeftEnabled(HWND window) {
  ControlObject* object = GetControlObject(window);
  return object ? object->IsSplitLeftEnabled() : 0;
}

void WINAPI vcPress(HWND window) {
  if (ControlObject* object = GetControlObject(window)) object->Press();
}

void WINAPI vcSetCheck(HWND window, int state) {
  if (ControlObject* object = GetControlObject(window)) object->SetCheck(state);
}

}  // extern "C"

}  // namespace q7dlg
