// The private messages between the library's controls, its dialogs and its panels, and the control type numbers.
// Their numbers are fixed: sibling components send them too.
#pragma once

#include <windows.h>

namespace q7dlg {

// The session of the framework core that a dialog serves: its instance id.
using SessionId = DWORD;

enum ControlMessage : UINT {
  kReleaseChildren = 1128,
  kPaletteCommand = 1397,
  kDragStartNotify = 1398,
  kDragOverQuery = 1399,
  kDropNotify = 1400,
  kSessionQuery = 1401,
  kParentFlagQuery = 1404,
  kStatusHelpNotify = 1405,
  kListNotifyA = 1406,  // notification codes of the lists, sent with WM_COMMAND
  kListNotifyB = 1407,
  kSetEraseFlag = 1408,
  kTreeNotifyFirst = 1456,
  kTreeNotifyLast = 1461,
  kCustomFirst = 1524,
  kCustomLast = 1574,
  kPanelActive = 3419,
  kPanelQueryLeave = 3420,
  kPanelDestroy = 3421,
  kPanelCreate = 3425,
};

enum class ControlType : int {
  None = 0,
  EditBox = 1,
  Button = 2,
  Spin = 3,
  SampleText = 4,
  Bitmap = 5,
  CheckBox = 6,
  ColourGrid = 7,
  ListBox = 8,
  RadioBox = 9,
  ComboBox = 11,
  Throttle = 12,
  CommandList = 13,
  Icon = 14,
  ListView = 15,
};

// The private style bits of vcSetStyle; the base acts on kDragEnabled and kCustomDragCursors.
enum StyleBit : DWORD {
  kDragEnabled = 0x1,
  kStyle2 = 0x2,
  kStyle10 = 0x10,  // kept inverted
  kStyle20 = 0x20,
  kStyle40 = 0x40,
  kCustomDragCursors = 0x1000,
  kStyle4000 = 0x4000,
  kStyle8000 = 0x8000,
  kStyle10000 = 0x10000,
  kStyle20000 = 0x20000,
  kStyle80000 = 0x80000,
  kStyle100000 = 0x100000,
  kStyle200000 = 0x200000,
};

// Only these bits are kept by vcSetStyle and given back by vcGetStyle, beyond those a control reads itself.
inline constexpr DWORD kBaseStyleBits = kDragEnabled | kStyle2 | kStyle10 | kStyle20 | kStyle40 | kCustomDragCursors |
                                        kStyle4000 | kStyle8000 | kStyle10000 | kStyle20000 | kStyle80000 |
                                        kStyle100000 | kStyle200000;

}  // namespace q7dlg
