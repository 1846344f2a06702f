// The well-known control ids of the framework's dialogs: the dialog library finds its items by them and the
// framework's dialog templates use them. Resource scripts include this header, so the ids are macros.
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
