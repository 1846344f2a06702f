// The objects of the control classes, one factory for each, defined beside each control.
#pragma once

#include <windows.h>

namespace q7dlg {

class ControlObject;

ControlObject* MakeEditBox(HWND window);
ControlObject* MakeSpin(HWND window);
ControlObject* MakeListBox(HWND window);
ControlObject* MakeComboBox(HWND window);
ControlObject* MakeCheckBox(HWND window);
ControlObject* MakeButton(HWND window);
ControlObject* MakeSampleText(HWND window);
ControlObject* MakeBitmapControl(HWND window);
ControlObject* MakeIcon(HWND window);
ControlObject* MakeRadioBox(HWND window);
ControlObject* MakeColourGrid(HWND window);
ControlObject* MakeRadioBitmap(HWND window);
ControlObject* MakeCommandList(HWND window);
ControlObject* MakeThrottle(HWND window);
ControlObject* MakeFileList(HWND window);
ControlObject* MakeDirList(HWND window);
ControlObject* MakeDriveCombo(HWND window);
ControlObject* MakeListView(HWND window);
ControlObject* MakeTreeView(HWND window);
ControlObject* MakeHistoryCombo(HWND window);

}  // namespace q7dlg
