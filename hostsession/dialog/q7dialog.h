// The exports of the dialog-services library q7dialog: the dialog client of a session, the generic and family
// exports of the custom controls, fonts, utilities, and the dialogs. Each takes the control window or the session
// first and answers its failure value, as a rule 0, when it finds no object.
#pragma once

#include <windows.h>

#include <cstddef>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/dialog_client.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/base/short_string.h"
#include "hostsession/dialog/standard/file_request.h"

extern "C" {

using q7dlg::SessionId;
using q7dlg::ShortString;

// Dialog client.
VDIALOGCLIENT* WINAPI newVDIALOGCLIENT(SessionId session, HWND owner);
void WINAPI deleteVDIALOGCLIENT(VDIALOGCLIENT* client);
VDIALOGCLIENT* WINAPI getDialogClient(SessionId session);
void WINAPI dlgSysColorChange(VDIALOGCLIENT* client);
int WINAPI browserClosePromptDlg(SessionId session, HWND owner);
int WINAPI browserDownloadPromptDlg(SessionId session, HWND owner, const char* text);
int WINAPI checkUserPasswordDlg(SessionId session);
INT_PTR WINAPI _execCommandMethod(SessionId session, UINT command, INT_PTR* arguments);
INT_PTR CALLBACK testFontProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HFONT WINAPI getNormalControlFont();
HFONT WINAPI getNormalControlAplFont();
HFONT WINAPI getSmallControlFont();
HFONT WINAPI getSmallControlAplFont();
HFONT WINAPI getThinControlFont();
BYTE WINAPI getResCharSet();
BYTE WINAPI getWinCharSet();
q7dlg::GdiObjects* WINAPI getGDIObjects();
BYTE WINAPI determineResCharSet(SessionId session);

// Generic control exports.
int WINAPI getControlType(HWND window);
LRESULT WINAPI vcParentMessage(HWND control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI vcSetElement(HWND window, int kind, LPARAM value);
void WINAPI vcSetStyle(HWND window, DWORD bits);
DWORD WINAPI vcGetStyle(HWND window);
void WINAPI vcCreateBitmap(HWND window, LPARAM a, LPARAM b, LPARAM c);
void WINAPI vcCreateRectRegion(HWND window, LPARAM a, LPARAM b, LPARAM c, LPARAM d, LPARAM e);
LRESULT WINAPI vcDragNotify(HWND window, LPARAM a, LPARAM b, LPARAM c);
void WINAPI vcSetTipText(HWND window, const char* text);
int WINAPI vcGetTipText(HWND window, char* buffer, int size);
void WINAPI vcSetTipPos(HWND window, int x, int y);
void WINAPI vcPlayAVI(HWND window, UINT resource);
void WINAPI vcStopAVI(HWND window);
void WINAPI vcUpdateAVI(HWND window);
void WINAPI vcEnableSplitBtnRight(HWND window, BOOL flag);
void WINAPI vcEnableSplitBtnLeft(HWND window, BOOL flag);
LRESULT WINAPI vcGetClickSide(HWND window, LPARAM value);
LRESULT WINAPI vcIsSplitRightEnabled(HWND window);
LRESULT WINAPI vcIsSplitLeftEnabled(HWND window);
void WINAPI vcPress(HWND window);
void WINAPI vcSetCheck(HWND window, int state);

// Numeric and masked edit box.
void WINAPI ebSetRange(HWND window, LONG minimum, LONG maximum);
void WINAPI ebSetMinimum(HWND window, LONG minimum);
void WINAPI ebSetMaximum(HWND window, LONG maximum);
void WINAPI ebSetSigned(HWND window, BOOL isSigned);
void WINAPI ebSetWrap(HWND window, BOOL wrap);
void WINAPI ebSetFormatMask(HWND window, const char* mask);
void WINAPI ebSetValueText(HWND window, LONG value, const char* text);
void WINAPI ebIncrement(HWND window);
void WINAPI ebDecrement(HWND window);
HFONT WINAPI ebSetFont(HWND window, HFONT font);

// List view.
LRESULT WINAPI lvParentMessage(HWND control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Utilities.
int WINAPI parseNumber(int width, int radix, int isSigned, const char* text, DWORD* result);
int WINAPI radixOfText(const char* text);
BOOL WINAPI isHexDigit(char c);
BOOL WINAPI isNumberChar(char c, BOOL signsAllowed);
BOOL WINAPI getSwitchValue(char* commandLine, char* value, const char* pattern, const char* separators, BOOL stripPath);
char* WINAPI findChar(const char* text, char c);
char* WINAPI findLastChar(const char* text, char c);
void WINAPI skipLeadingBlanks(char* text);
int WINAPI trimTrailingBlanks(char* text);
void WINAPI expandTabs(char* text, int length, int tabWidth);
char* WINAPI appendToStringList(char* list, UINT* size, UINT* used, const char* text);
int WINAPI localeCompare(const char* a, int lengthA, const char* b, int lengthB);
int WINAPI naturalCompare(const char* a, const char* b, BOOL natural);
int WINAPI menuTextCompare(const char* a, const char* b, BOOL natural);
void WINAPI scrambleString(int direction, char* text);
void WINAPI centreWindow(HWND window, HWND reference);
void WINAPI fitComboDropHeight(HWND combo);
void WINAPI fitDialogComboDropHeight(HWND dialog, int id);
void WINAPI fillComboFromList(HWND combo, const char* list);
BOOL WINAPI placeWindowBesideRect(const RECT* reference, const RECT* anchor, const RECT* current, RECT* result);
BOOL WINAPI raiseWindowBehind(HWND window, HWND reference, HWND owner);
BOOL WINAPI rectToWorkArea(RECT* rect);
void WINAPI setEditSel(HWND edit, BOOL scroll, int start, int end);
void WINAPI getEditSel(HWND edit, DWORD* start, DWORD* end);
void WINAPI setComboEditSel(HWND combo, int start, int end);
void WINAPI getComboEditSel(HWND combo, DWORD* start, DWORD* end);
void WINAPI selectArgumentAtCaret(HWND edit);

// The growable string.
void WINAPI shortStringInit(ShortString* string);
void WINAPI shortStringInitCapacity(ShortString* string, UINT capacity);
UINT WINAPI shortStringInitText(ShortString* string, const char* text);
void WINAPI shortStringFree(ShortString* string);
void WINAPI shortStringClear(ShortString* string);
UINT WINAPI shortStringAssign(ShortString* string, const char* text);
UINT WINAPI shortStringReserve(ShortString* string, UINT size);
UINT WINAPI shortStringAppend(ShortString* string, const char* text);
UINT WINAPI shortStringCopyOut(const ShortString* string, char* buffer, UINT size);
UINT WINAPI shortStringCopyTo(const ShortString* string, ShortString* other);
UINT WINAPI shortStringLength(const ShortString* string);
UINT WINAPI shortStringTrimLeading(ShortString* string);
UINT WINAPI shortStringTrimTrailing(ShortString* string);
const char* WINAPI shortStringFindLast(const ShortString* string, char c);
UINT WINAPI shortStringTruncate(ShortString* string, UINT position);
BOOL WINAPI shortStringCharIs(const ShortString* string, UINT position, char c);
BOOL WINAPI shortStringHasText(const ShortString* string);
const char* WINAPI shortStringText(const ShortString* string);

// 3-D controls.
BOOL WINAPI q7_Ctl3dLoaded();
BOOL WINAPI q7_Ctl3dRegister(HINSTANCE instance);
BOOL WINAPI q7_Ctl3dUnregister(HINSTANCE instance);
BOOL WINAPI q7_Ctl3dAutoSubclass(HINSTANCE instance);
BOOL WINAPI q7_Ctl3dSubclassCtl(HWND window);
BOOL WINAPI q7_Ctl3dSubclassDlg(HWND window);
BOOL WINAPI q7_Ctl3dSubclassDlgEx(HWND window, DWORD flags);
BOOL WINAPI q7_Ctl3dColorChange();
HBRUSH WINAPI q7_Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam);

// Dialogs.
int WINAPI exitDialog(SessionId session);
int WINAPI helpAboutVantorel(SessionId session, LPARAM ownerData);
int WINAPI fileNameDialog(VDIALOGCLIENT* client, int kind, q7dlg::FileRequest* request, LPARAM ownerData);
BOOL WINAPI getCommandFileName(VDIALOGCLIENT* client, DWORD classCode, char* buffer, DWORD* saveResult);
int WINAPI setLastFileClass(VDIALOGCLIENT* client, int kind, DWORD classValue);
BOOL WINAPI checkModulesExistence(SessionId session, HWND owner, BOOL report, const char* const* names);
BOOL WINAPI describeModule(const char* name, char* line, char* specialBuild);
// Program modules (flag 0) or system modules (flag 1): each module's line and then its special-build text, or a
// blank, each ending in a zero, and one more zero after the last. The text comes from the support library's
// allocator (MiscFree releases it). Nonzero when any module carries a special-build text.
BOOL WINAPI listModuleVersions(int flag, char** text);

}  // extern "C"

extern "C" {

// List view.
BOOL WINAPI lvInitColumn(HWND window, int index, int alignment, int characters, const char* heading);
int WINAPI lvAddRecord(HWND window);
void WINAPI lvAddSubItem(HWND window, const char* text, int row, int column);
int WINAPI lvFindItem(HWND window, const char* text, int start, BOOL wrap, LPARAM unused);
void WINAPI lvGetItemText(HWND window, int row, int column, char* buffer, int size);
void WINAPI lvCopySelectionToClipboard(HWND window);
int WINAPI lvGetSelectedCount(HWND window);
void WINAPI lvSelectAll(HWND window);

// Small controls.
void WINAPI iconSetIconStr(HWND window, HMODULE module, const char* name);
void WINAPI iconSetIconhIcon(HWND window, HICON icon, BOOL owns);

}  // extern "C"

extern "C" {

// Bitmap control and start screen.
void WINAPI bmSetBitmapName(HWND window, const char* name);
void WINAPI bmCreateBitmap(HWND window, HMODULE module, UINT id);
void WINAPI bmSetBitmap(HWND window, HGLOBAL resource);
HWND WINAPI bmCreateStartScreen(const char* name, HWND owner);

// Fonts.
int WINAPI initFonts(SessionId session, HWND owner);
int WINAPI uninitFonts();
BYTE WINAPI determineSystemCharSet();
const char* WINAPI determineSystemVantorelFont(BOOL fileName);
const char* WINAPI getDefaultFontName();
void WINAPI getFaceName(SessionId session, char* buffer, int index);
BOOL WINAPI verifyFontName(SessionId session, const char* face);
BOOL WINAPI isFontDisplayable(SessionId session, BYTE charSet, BYTE pitchAndFamily);

}  // extern "C"

namespace q7dlg {
struct FontCell;
}

extern "C" {
void WINAPI getVantorelLogFont(SessionId session, int index, int width, int height, LOGFONTA* logFont, BYTE* flag);
BOOL WINAPI findFontFit(const char* face, BOOL bold, int width, int height);
BOOL WINAPI fitFont2Rect(SessionId session, const char* face, int width, int height, q7dlg::FontCell* cell,
                         q7dlg::FontCell* font);
}  // extern "C"

extern "C" {

// Owner-drawn list and combo box.
LRESULT WINAPI itemSetElement(HWND window, int index, int element, LPARAM value);
LRESULT WINAPI itemGetElement(HWND window, int index, int element);
HBITMAP WINAPI itemLoadBitmap(HWND window, HMODULE module, const char* name);
int WINAPI itemGetTopIndex(HWND window);
void WINAPI itemSetTopIndex(HWND window, int index);
int WINAPI itemGetSelCount(HWND window);
int WINAPI itemGetSelItems(HWND window, int maximum, int* buffer);
int WINAPI itemPtToItem(HWND window, POINT point);

}  // extern "C"

namespace q7dlg {
struct NodeTree;
using TreeReleaseProc = void(WINAPI*)(SessionId session, LPARAM data);
using TreeCopyProc = LPARAM(WINAPI*)(SessionId session, LPARAM data);
using TreeExpandProc = BOOL(WINAPI*)(SessionId session, int row);
using TreeIterateProc = BOOL(WINAPI*)(SessionId session, int branch, BOOL included, LPARAM data);
}  // namespace q7dlg

extern "C" {

// Tree view.
int WINAPI treeAddImage(HWND window, int slot, const char* name);
int WINAPI treeAddItem(HWND window, int mode, int branch, int unused, BOOL isBranch, int placement, int closedImage,
                       int openImage, const char* path, LPARAM data);
int WINAPI treeAppendItem(HWND window, int mode, int unused, int level, const char* name, const char* fullName,
                          const char* option, BOOL included, BOOL branch, BOOL collapsed, BOOL populated,
                          int closedImage, int openImage, LPARAM data);
int WINAPI treeFindItem(HWND window, LPARAM unused);
int WINAPI treeMoveItem(HWND window, LPARAM unused1, LPARAM unused2);
int WINAPI treeGetCurSel(HWND window);
void WINAPI treeSetSelection(HWND window, int row);
int WINAPI treeDeleteItem(HWND window, int row);
void WINAPI treeExpandCurLevel(HWND window);
int WINAPI treeGetItemName(HWND window, int row, char* buffer, int size);
int WINAPI treeGetItemFullName(HWND window, int row, char* buffer, int size);
int WINAPI treeGetItemOptionText(HWND window, int row, char* buffer, int size);
LPARAM WINAPI treeGetItemData(HWND window, int row);
void WINAPI treeSetItemData(HWND window, int row, LPARAM data);
void WINAPI treeClear(HWND window);
int WINAPI treeGetCount(HWND window);
void WINAPI treeSetForEachProc(HWND window, q7dlg::TreeReleaseProc procedure);
int WINAPI treeIterate(HWND window, q7dlg::TreeIterateProc procedure);
void WINAPI treeSetCopyProc(HWND window, q7dlg::TreeCopyProc procedure);
int WINAPI treeCopyItem(HWND window, q7dlg::NodeTree* source, int sourceRow, int row, int placement, BOOL collapsed);
void WINAPI treeSetDblClkProc(HWND window, q7dlg::TreeExpandProc procedure);
q7dlg::NodeTree* WINAPI treeGetTreeData(HWND window, BOOL keep);
void WINAPI treeSetTreeData(HWND window, q7dlg::NodeTree* nodes);
int WINAPI treeUpdateItem(HWND window, int row, const char* name, LPARAM data);
int WINAPI treeGetLevel(HWND window, int row);
int WINAPI treeMoreItemsAtThisLevel(HWND window, int row);
int WINAPI treeEnableItem(HWND window, int row, BOOL included);
int WINAPI treeCountBranchItems(HWND window, int row);
int WINAPI treeCountNodes(HWND window);
int WINAPI treeCountItems(HWND window);
int WINAPI treeCountIncludedItems(HWND window, int row);
int WINAPI treeItemSelected(HWND window, int row, BOOL* parentIncluded);
void WINAPI treeSetMaxLevel(HWND window, int level);
int WINAPI treeIsOpen(HWND window, int row);
int WINAPI treeGetItemParentText(HWND window, int row, char* buffer, int size, LPARAM* data);

}  // extern "C"

namespace q7dlg {
struct PanelList;
struct DlgSection;
using PanelProc = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using PostCreation = void(WINAPI*)(HWND window, LPARAM value);
// What a caller tells the engine of one panel. Callers build it themselves, so it is packed without gaps: 26 bytes
// on 32-bit Windows, the panel data and the procedure taking the platform's width.
#pragma pack(push, 1)
struct PanelInfo {
  DWORD id;
  WORD templateId;
  DWORD captionId;
  DWORD callerWord;
  LPARAM data;
  PanelProc procedure;
  DWORD enabled;
};
#pragma pack(pop)
static_assert(offsetof(PanelInfo, captionId) == 6 && offsetof(PanelInfo, data) == 14 &&
              offsetof(PanelInfo, procedure) == 14 + sizeof(LPARAM) &&
              sizeof(PanelInfo) == 22 + 2 * (sizeof(void*) - 4) + 4);
}  // namespace q7dlg

extern "C" {

// Panel dialogs.
q7dlg::PanelList* WINAPI PanelListInit(WORD frameTemplate, DLGPROC callback, LONG rows, BOOL about,
                                       q7dlg::PostCreation routine, LPARAM routineValue);
BOOL WINAPI PanelListTerm(q7dlg::PanelList* list);
BOOL WINAPI PanelListValidate(q7dlg::PanelList* list);
int WINAPI AddPanel(q7dlg::PanelList* list, LPARAM unused, const q7dlg::PanelInfo* info);
UINT WINAPI GetPanelCount(q7dlg::PanelList* list);
BOOL WINAPI GetPanelInfo(q7dlg::PanelList* list, UINT index, q7dlg::PanelInfo* info);
INT_PTR WINAPI StartPanelDlg(LPARAM unused, HMODULE module, HWND owner, q7dlg::PanelList* list, DWORD initialId,
                             BOOL switching, LPARAM dialogData, DWORD* lastId);
INT_PTR CALLBACK PanelDlgProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
LPARAM WINAPI GetPanelData(HWND frame);
LPARAM WINAPI GetDialogData(HWND frame);
DWORD WINAPI GetCurrentPanel(HWND frame);
int WINAPI SwitchTabs(HWND frame, DWORD id);
void WINAPI EnableApply(HWND frame);
int WINAPI EnablePanelButton(HWND frame, int id, BOOL enable);
int WINAPI SetPanelButtonText(HWND frame, int id, const char* text);
q7dlg::PanelList* WINAPI SuspendApplyHooking(HWND frame);
q7dlg::PanelList* WINAPI ResumeApplyHooking(HWND frame);
BOOL WINAPI SuspendApplyHookingPnlList(q7dlg::PanelList* list);
BOOL WINAPI ResumeApplyHookingPnlList(q7dlg::PanelList* list);
void WINAPI SetPanelDlgReturn(HWND frame, INT_PTR value);
BOOL WINAPI EnableTabOnOffMessages(q7dlg::PanelList* list);
BOOL WINAPI SetTabStyle(q7dlg::PanelList* list, int style);
BOOL WINAPI SetTabFrameID(q7dlg::PanelList* list, WORD id);
void WINAPI SetXAndYOffsets(q7dlg::PanelList* list, int x, int y);

// Dialog sections.
HGLOBAL WINAPI CreateDlgItems(HWND window, HMODULE module, WORD templateId, WORD placeholderId,
                              q7dlg::PostCreation routine, LPARAM value, const WORD* excluded, int* width, int* height,
                              int xOffset, int yOffset);
HGLOBAL WINAPI DestroyDlgItems(HGLOBAL list, RECT* damage);
q7dlg::DlgSection* WINAPI NewDlgSection(WORD templateId, WORD placeholderId, q7dlg::PostCreation routine);
int WINAPI DeleteDlgSection(q7dlg::DlgSection* section);
WORD WINAPI GetDlgSectionID(q7dlg::DlgSection* section);
BOOL WINAPI ChangeDlgSections(HWND window, HMODULE module, q7dlg::DlgSection* old, q7dlg::DlgSection* next);
BOOL WINAPI ChangeDlgSectionsNoLockWindowUpdate(HWND window, HMODULE module, q7dlg::DlgSection* old,
                                                q7dlg::DlgSection* next);

}  // extern "C"

extern "C" {
// Small controls.
void WINAPI smpCreateFont(HWND window, BYTE charSet, int width, int height, BOOL bold, BOOL fixed, const char* face,
                          BOOL slashed);
void WINAPI throttleSetRange(HWND window, BOOL redraw, DWORD maximum);
void WINAPI throttleSetValue(HWND window, BOOL redraw, DWORD value);
void WINAPI spinSetRange(HWND window, LONG minimum, LONG maximum, LONG value);
LONG WINAPI spinGetValue(HWND window);
}  // extern "C"

extern "C" {
// Colour grid.
void WINAPI cgSetSelection(HWND window, int colour);
}  // extern "C"

namespace q7dlg {
using HistoryEventProc = BOOL(WINAPI*)(SessionId session, HWND combo, int event, LRESULT* result);
}  // namespace q7dlg

extern "C" {
// Command-history edit combo.
void WINAPI checSetEventProc(HWND window, q7dlg::HistoryEventProc procedure);
int WINAPI checGetText(HWND window, char* buffer, int size);
void WINAPI checSetText(HWND window, const char* text);
void WINAPI checAddToHistory(HWND window, const char* text);
void WINAPI checGetSel(HWND window, DWORD* start, DWORD* end);
void WINAPI checSetSel(HWND window, int start, int end);
void WINAPI checReplaceSel(HWND window, const char* text);
void WINAPI checSetRedraw(HWND window, BOOL redraw);
void WINAPI checSelectArg(HWND window);
}  // extern "C"

extern "C" {
// Folder list, drive combo and file list.
void WINAPI dirSetInstance(HWND window, SessionId session);
void WINAPI dirFill(HWND window);
int WINAPI dirChangeDir(HWND window);
int WINAPI dirGetName(HWND window, POINT point, char* buffer, int size);
void WINAPI drvSetInstance(HWND window, SessionId session);
void WINAPI drvFill(HWND window);
void WINAPI drvSelect(HWND window, char letter);
int WINAPI drvGetSelection(HWND window);
void WINAPI fileSetInstance(HWND window, SessionId session);
void WINAPI fileFill(HWND window, const char* patterns);
void WINAPI fileSelNone(HWND window);
int WINAPI fileBuildList(HWND window, ShortString* list);
int WINAPI fileGetSelCount(HWND window);
}  // extern "C"

// What cmdlistList does: insert the selected entry, cancel the line's selection then set the tip, or set the tip.
enum CommandListKind : int { kCommandListInsert = 1, kCommandListCancelThenTip = 2, kCommandListTip = 1406 };

extern "C" {
// Command list.
void WINAPI cmdlistDisplayMode(HWND window, int id);
LRESULT WINAPI cmdlistList(HWND window, int kind, LPARAM argument);
void WINAPI cmdlistBrowseScript(HWND window);
void WINAPI cmdlistRemoveAccels(HWND window);
}  // extern "C"

extern "C" {
// Internal trace dialog.
INT_PTR WINAPI iterateTraceProcCallback(SessionId session, q7::TraceNode* node);
BOOL WINAPI queueCommandsCallback(SessionId session, HWND dialog, int item, LPARAM data);
BOOL WINAPI deleteTraceNodesCallback(SessionId session, HWND dialog, int item, LPARAM data);
}  // extern "C"
