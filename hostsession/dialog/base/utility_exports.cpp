// The exports of the text, number and placement routines, which the shell and sibling components use too.
#include <windows.h>

#include <cstring>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

// What the shell gives getSwitchValue: its value buffers hold 256 bytes, and the line is read for 255.
constexpr size_t kSwitchValueSize = 256;
constexpr UINT kListGrowth = 1024;

}  // namespace

extern "C" {

int WINAPI parseNumber(int width, int radix, int isSigned, const char* text, DWORD* result) {
  DWORD value = 0;
  const ParseResult answer = ParseNumber(width, radix, isSigned != 0, text ? text : "", value);
  if (result) *result = value;
  return int(answer);
}

int WINAPI radixOfText(const char* text) { return RadixOfText(text ? text : ""); }
BOOL WINAPI isHexDigit(char c) { return IsHexDigit(c); }
BOOL WINAPI isNumberChar(char c, BOOL signsAllowed) { return IsNumberChar(c, signsAllowed != FALSE); }

BOOL WINAPI getSwitchValue(char* commandLine, char* value, const char* pattern, const char* separators,
                           BOOL stripPath) {
  return GetSwitchValue(commandLine, value, kSwitchValueSize, pattern, separators, stripPath != FALSE);
}

char* WINAPI findChar(const char* text, char c) { return const_cast<char*>(FindChar(text, c)); }
char* WINAPI findLastChar(const char* text, char c) { return const_cast<char*>(FindLastChar(text, c)); }

void WINAPI skipLeadingBlanks(char* text) {
  if (!text) return;
  size_t blanks = 0;
  while (text[blanks] == ' ') ++blanks;
  if (blanks) std::memmove(text, text + blanks, strlen(text + blanks) + 1);
}

int WINAPI trimTrailingBlanks(char* text) {
  if (!text) return -1;
  int last = int(strlen(text)) - 1;
  while (last >= 0 && text[last] == ' ') text[last--] = 0;
  return last;
}

void WINAPI expandTabs(char* text, int length, int tabWidth) {
  if (!text || length <= 0) return;
  const std::string expanded = ExpandTabs(text, size_t(length), tabWidth);
  base::CopyText({text, size_t(length)}, expanded);
}

// The list grows by 1024 bytes from the framework's allocator; null when growing fails.
char* WINAPI appendToStringList(char* list, UINT* size, UINT* used, const char* text) {
  if (!size || !used) return nullptr;
  const UINT length = text ? UINT(strlen(text)) : 0;
  if (length == 0) return list;
  if (!list || *used + length + 2 > *size) {
    const UINT grown = *size + kListGrowth * ((*used + length + 2 - *size) / kListGrowth + 1);
    char* moved = static_cast<char*>(list ? q7::MiscResize(list, grown) : q7::MiscAllocate(grown, TRUE));
    if (!moved) return nullptr;
    list = moved;
    *size = grown;
  }
  std::memcpy(list + *used, text, length + 1);
  *used += length + 1;
  list[*used] = 0;
  return list;
}

int WINAPI localeCompare(const char* a, int lengthA, const char* b, int lengthB) {
  if (!a || !b) return -2;
  return LocaleCompare({a, lengthA < 0 ? strlen(a) : size_t(lengthA)}, {b, lengthB < 0 ? strlen(b) : size_t(lengthB)});
}

int WINAPI naturalCompare(const char* a, const char* b, BOOL natural) {
  return NaturalCompare(a ? a : "", b ? b : "", natural != FALSE);
}

int WINAPI menuTextCompare(const char* a, const char* b, BOOL natural) {
  return MenuTextCompare(a ? a : "", b ? b : "", natural != FALSE);
}

void WINAPI scrambleString(int direction, char* text) { ScrambleString(direction, text); }

void WINAPI centreWindow(HWND window, HWND reference) { CentreWindow(window, reference); }
void WINAPI fitComboDropHeight(HWND combo) { FitComboDropHeight(combo); }
void WINAPI fitDialogComboDropHeight(HWND dialog, int id) {
  if (dialog && IsWindow(dialog)) FitComboDropHeight(GetDlgItem(dialog, id));
}
void WINAPI fillComboFromList(HWND combo, const char* list) { FillComboFromList(combo, list); }

BOOL WINAPI placeWindowBesideRect(const RECT* reference, const RECT* anchor, const RECT* current, RECT* result) {
  if (!reference || !anchor || !current || !result) return FALSE;
  return PlaceWindowBesideRect(*reference, *anchor, *current, *result);
}

BOOL WINAPI raiseWindowBehind(HWND window, HWND reference, HWND owner) {
  return RaiseWindowBehind(window, reference, owner);
}

BOOL WINAPI rectToWorkArea(RECT* rect) { return rect && RectToWorkArea(*rect); }

void WINAPI setEditSel(HWND edit, BOOL scroll, int start, int end) {
  SendMessageA(edit, EM_SETSEL, WPARAM(start), LPARAM(end));
  if (scroll) SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void WINAPI getEditSel(HWND edit, DWORD* start, DWORD* end) {
  SendMessageA(edit, EM_GETSEL, WPARAM(start), LPARAM(end));
}

void WINAPI setComboEditSel(HWND combo, int start, int end) {
  SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

void WINAPI getComboEditSel(HWND combo, DWORD* start, DWORD* end) {
  SendMessageA(combo, CB_GETEDITSEL, WPARAM(start), LPARAM(end));
}

void WINAPI selectArgumentAtCaret(HWND edit) {
  if (edit && IsWindow(edit)) SelectArgumentAtCaret(edit);
}

}  // extern "C"

}  // namespace q7dlg
