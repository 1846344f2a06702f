// The item slots of the library's dialogs and the numbers of the per-control operations of the dialog object, with
// the well-known control ids that the framework's dialog templates share.
#pragma once

#include "hostsession/companions/framework/dialog_item_ids.h"

#ifndef RC_INVOKED

namespace q7dlg {

// The slots of the item table.
enum ItemSlot : int {
  kSlotCheck = 0,
  kSlotEdit = 10,
  kSlotSpin = 25,
  kSlotCombo = 33,
  kSlotRadio1 = 48,
  kSlotRadio2 = 58,
  kSlotRadio3 = 62,
  kSlotRadio4 = 66,
  kSlotButton = 70,
  kSlotOk = 95,
  kSlotCancel = 96,
  kSlotOkAgain = 97,
  kSlotList = 98,
  kSlot530 = 101,
  kSlot540 = 102,
  kSlot545 = 104,
  kSlot570 = 105,
  kSlot596 = 110,
  kSlot598 = 111,
  kSlot600 = 112,
  kSlot605 = 113,
  kSlot700 = 115,
  kSlot703 = 118,
  kSlot704 = 119,
  kSlot705 = 120,
  kItemSlots = 121,
};

// The numbered operations of the dialog object for its controls; an operation of an id range adds the id's offset.
enum DialogSlot : int {
  kOnButton = 35,
  kOnAnyButton = 60,
  kOnCheck = 61,
  kOnEditChange = 71,
  kOnEditFocus = 86,
  kOnRadioGroup = 101,
  kOnListSelect = 105,
  kOnListDoubleClick = 108,
  kOnListFocus = 111,
  kOnListNotifyA = 114,
  kOnListNotifyB = 117,
  kOnComboSelect = 120,
  kOnCombo596Select = 135,
  kOnComboEditChange = 136,
  kOnCombo703EditChange = 151,
  kOnComboEditUpdate = 152,
  kOnComboDropDown = 167,
  kOnComboFocus = 182,
  kOnSpin = 197,
  kOnPalette540 = 205,
  kOnPalette = 206,
  kOnButton575 = 207,
  kOnButton580 = 208,
  kOnButton580Double = 209,
  kOnButton585 = 210,
  kOnList590 = 211,
  kOnList590Double = 212,
  kOnList590NotifyA = 213,
  kOnList590NotifyB = 214,
  kOn605 = 215,
  kOn606 = 216,
  kOn605NotifyA = 217,
  kOn606NotifyA = 218,
  kOn605NotifyB = 219,
  kOn606NotifyB = 220,
  kOnDragStart = 221,
  kOnDragOver = 222,
  kOnDrop = 223,
  kOnStatusHelp = 224,
  kOnCustomMessage = 225,
};

}  // namespace q7dlg

#endif
