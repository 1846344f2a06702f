// Panel dialogs and dialog sections: the records they share and the routines of one another that they use.
#pragma once

#include <windows.h>

#include <vector>

#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

// Called after a section's or panel's controls exist, with the window and a value.
using PostCreation = void(WINAPI*)(HWND window, LPARAM value);
struct DlgSection;

// A control list: movable global memory that holds the windows made from one template, in template order, ended by
// a null handle. Callers of the exports may lock it and walk it.
using ControlList = HGLOBAL;

struct DlgSection {
  WORD templateId;
  WORD placeholderId;
  ControlList controls;
  PostCreation routine;
  int width;
  int height;
};

ControlList CreateControls(HWND window, HMODULE module, WORD templateId, WORD placeholderId, PostCreation routine,
                           LPARAM value, const WORD* excluded, int* width, int* height, int xOffset, int yOffset);
ControlList DestroyControls(ControlList list, RECT* damage);
// Frees a list whose windows are already gone.
void FreeControlList(ControlList list);
// The windows that a list holds.
std::vector<HWND> ListedWindows(ControlList list);
// Converts a rectangle in dialog units to pixels with the window's dialog base units.
void DialogUnitsToPixels(HWND window, RECT& rect);
// The offsets of a running panel dialog, 0 for any other window.
void PanelOffsets(HWND window, int& x, int& y);

// With kPanelActive, kPanelQueryLeave, kPanelDestroy and kPanelCreate of the control messages.
enum PanelMessage : UINT {
  kPanelAbout = 3422,
  kTabHoverOn = 3423,
  kTabHoverOff = 3424,
};

enum TabStripMessage : UINT {
  kTsmSelecting = 1456,
  kTsmGetTab = 1457,
  kTsmGetConfig = 1458,
  kTsmBuild = 1459,
  kTsmHoverOn = 1460,
  kTsmHoverOff = 1461,
};

enum TabFlag : DWORD {
  kTabLocked = 0x04,
  kTabMnemonics = 0x08,
  kTabAlways = 0x10,
  kTab3d = 0x40,
  kTabHover = 0x100,
  kTabNewLook = 0x200,
};

struct TabRequest {
  DWORD index;
  char caption[256];
  DWORD enabled;
};

struct TabConfig {
  LONG rows;
  DWORD selected;
  DWORD flags;
  DWORD pageFrameId;
};

inline constexpr int kTabStripId = 2009;
inline constexpr int kPageFrameId = 2008;
inline constexpr int kApplyId = 2007;

bool RegisterTabClasses(HINSTANCE instance);
// Selects a tab of the strip as the user would; focus when asked. False when the dialog refused.
bool SelectTab(HWND strip, int index, bool focus);
// The strip of a frame dialog that has a tab with this mnemonic; the tab's index, or -1.
int TabOfMnemonic(HWND strip, char c);

}  // namespace q7dlg
