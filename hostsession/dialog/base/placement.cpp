#include "hostsession/dialog/base/placement.h"

#include <algorithm>
#include <string>

#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7dlg {

namespace {

RECT WorkArea() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (q7::MiscIsNewLook()) SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

void CentreWindow(HWND window, HWND reference) {
  if (!window || !IsWindow(window)) return;
  RECT own, around;
  GetWindowRect(window, &own);
  const RECT area = WorkArea();
  if (reference && IsWindowVisible(reference) && !IsIconic(reference)) {
    GetWindowRect(reference, &around);
  } else {
    around = area;
  }
  const int width = own.right - own.left, height = own.bottom - own.top;
  int x = around.left + (around.right - around.left - width) / 2;
  int y = around.top + (around.bottom - around.top - height) / 2;
  // A window past the right (or bottom) edge moves back to fit; only one that is not keeps its left (top) edge
  // inside the area, so that a window larger than the area ends flush with its right and bottom edges.
  if (x + width > area.right) {
    x = area.right - width;
  } else if (x < area.left) {
    x = area.left;
  }
  if (y + height > area.bottom) {
    y = area.bottom - height;
  } else if (y < area.top) {
    y = area.top;
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitComboDropHeight(HWND combo) {
  if (!combo || !IsWindow(combo)) return;
  const int field = int(SendMessageA(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  const int item = int(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  const int count = std::max(0, int(SendMessageA(combo, CB_GETCOUNT, 0, 0)));
  const int most = GetSystemMetrics(SM_CYSCREEN) < 600 ? 16 : 20;
  int height = field + (std::min(count, most) + 1) * item;
  if (count == 0) height = field * 3;
  RECT dropped;
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
  if (dropped.bottom - dropped.top == height) return;
  if (const HWND parent = GetParent(combo)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&dropped), 2);
  SetWindowPos(combo, nullptr, dropped.left, dropped.top, dropped.right - dropped.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void FillComboFromList(HWND combo, const char* list) {
  if (!combo) return;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const char* text = list; text && *text; text += strlen(text) + 1) {
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text));
  }
  FitComboDropHeight(combo);
}

BOOL PlaceWindowBesideRect(const RECT& oldAnchor, const RECT& newAnchor, const RECT& window, RECT& result) {
  result = window;
  const int centreX = (window.left + window.right) / 2, centreY = (window.top + window.bottom) / 2;
  const int anchorX = (oldAnchor.left + oldAnchor.right) / 2, anchorY = (oldAnchor.top + oldAnchor.bottom) / 2;
  const int dx = centreX < anchorX ? newAnchor.left - oldAnchor.left : newAnchor.right - oldAnchor.right;
  const int dy = centreY < anchorY ? newAnchor.top - oldAnchor.top : newAnchor.bottom - oldAnchor.bottom;
  return OffsetRect(&result, dx, dy);
}

BOOL RaiseWindowBehind(HWND window, HWND reference, HWND owner) {
  if (!window || !IsWindow(window)) return FALSE;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | (owner && IsIconic(owner) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
  HWND after = nullptr;
  if (reference && reference == GetActiveWindow()) {
    flags |= SWP_NOZORDER;
  } else {
    flags |= SWP_NOACTIVATE;
    after = reference ? GetWindow(reference, GW_HWNDPREV) : nullptr;
    if (after == window || !after) after = GetWindow(window, GW_HWNDPREV);
    if (!after) flags |= SWP_NOZORDER;
  }
  SetWindowPos(window, after, 0, 0, 0, 0, flags);
  EnableWindow(window, TRUE);
  return GetActiveWindow() == window;
}

BOOL RectToWorkArea(RECT& rect) {
  RECT area;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return FALSE;
  OffsetRect(&rect, -area.left, -area.top);
  return TRUE;
}

void SelectArgumentAtCaret(HWND edit) {
  char buffer[514] = "";
  GetWindowTextA(edit, buffer, sizeof buffer);
  const std::string text = buffer;
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  size_t e = std::min<size_t>(end, text.size());
  if (e < text.size() && text[e] == ',')
    ++e;
  else if (e + 1 < text.size() && text[e] == '"' && text[e + 1] == ',')
    e += 2;
  while (e < text.size() && text[e] != ',' && !(text[e] == ')' && (e + 1 >= text.size() || text[e + 1] != '"'))) ++e;
  while (e > 0 && text[e - 1] == ' ') --e;
  size_t s = e;
  if (s > 0 && text[s - 1] == '"') {
    const size_t open = s >= 2 ? text.rfind('"', s - 2) : std::string::npos;
    s = open == std::string::npos ? s - 1 : open;
  } else {
    while (s > 0 && text[s - 1] != ' ' && text[s - 1] != '(' && text[s - 1] != ',') --s;
    while (s < e && text[s] == ' ') ++s;
  }
  if (e > s + 1 && text[s] == '"' && text[e - 1] == '"') ++s, --e;
  SendMessageA(edit, EM_SETSEL, s, e);
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace q7dlg
