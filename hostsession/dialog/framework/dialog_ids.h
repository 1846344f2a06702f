// The well-known control ids of the library's dialogs, the item slots that hold their items, and the numbers of the
// per-control operations of the dialog object. Resource scripts include this header, so the ids are macros.
#pragma once

#define Q7_ID_OK 1
#define Q7_ID_CANCEL 2
#define Q7_ID_HELP 9
#define Q7_ID_BUTTON_FIRST 301
#define Q7_ID_BUTTON_LAST 325
#define Q7_ID_CHECK_FIRST 330
#define Q7_ID_CHECK_LAST 339
#define Q7_ID_EDIT_FIRST 340
#define Q7_ID_EDIT_LAST 354
#define Q7_ID_SPIN_FIRST 360
#define Q7_ID_SPIN_LAST 367
#define Q7_ID_RADIO1_FIRST 380
#define Q7_ID_RADIO1_LAST 385
#define Q7_ID_RADIO2_FIRST 390
#define Q7_ID_RADIO2_LAST 393
#define Q7_ID_RADIO3_FIRST 394
#define Q7_ID_RADIO3_LAST 397
#define Q7_ID_RADIO4_FIRST 398
#define Q7_ID_RADIO4_LAST 401
#define Q7_ID_LIST_FIRST 420
#define Q7_ID_LIST_LAST 422
#define Q7_ID_COMBO_FIRST 440
#define Q7_ID_COMBO_LAST 454
#define Q7_ID_TEXT1 460
#define Q7_ID_TEXT2 461
#define Q7_ID_TEXT3 462
#define Q7_ID_TEXT4 463
#define Q7_ID_TEXT5 464
#define Q7_ID_RELOAD 521
#define Q7_ID_APPLY_ITEMS 522
#define Q7_ID_PALETTE 545
#define Q7_ID_COMBO_596 596
#define Q7_ID_LIST_VIEW 598
#define Q7_ID_ICON 600
#define Q7_ID_ICON_TEXT 601
#define Q7_ID_ICON_TEXT2 602
#define Q7_ID_ICON_BIG 1000
#define Q7_ID_APPLY 2007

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
