#include "xserver/frontend/progress/progress_dialog.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/frontend/platform/language_dialog.h"
#include "xserver/frontend/progress/progress_dialog_ids.h"
#include "xserver/frontend/text/display_path.h"

namespace xserver {

struct ProgressDialog {
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  HWND dialog = nullptr;
  HWND bar = nullptr;
  bool shown = false;
  RECT inner{};  // the bar inside its frame, in the bar window
  std::string title;
  std::string firstLabel;
  std::string secondLabel;
  bool hasFirstLine = false;
  bool hasSecondLine = false;
  std::string firstText;
  std::string secondText;
  size_t textLimit = 0;  // characters of a path that fit into the first line
  int minimum = 0;
  int maximum = 0;
  int value = 0;
  int drawnValue = 0;
  ProgressCallback callback = nullptr;
  void* data = nullptr;
  std::vector<std::string> captions;
};

namespace {

constexpr char kBarClass[] = "ZTThermoClass";
constexpr size_t kLongestLabel = 260;
constexpr size_t kLongestCaption = 19;
constexpr std::string_view kSamplePath = R"(C:\Folder\Subfolder\xy)";  // 22 characters of a typical path
constexpr COLORREF kFilledColour = 0xFF0000;
constexpr COLORREF kEmptyColour = 0xFFFFFF;
constexpr INT_PTR kBarBackground = 0x10;  // a system colour index plus one
constexpr int kTicks = 10;
constexpr int kTickGap = 2;
constexpr int kTickHeight = 8;

struct Margins {
  int top = 4;
  int bottom = 12;
  int side = 3;
};
constexpr Margins kMargins;

// Records handed out and not yet destroyed; anything else is refused without being read.
std::set<ProgressDialog*> liveRecords;
win::Brush filledBrush;
win::Brush emptyBrush;

bool IsLive(ProgressDialog* record) { return record && liveRecords.contains(record); }

std::string Cut(const char* text, size_t longest) { return std::string(text).substr(0, longest); }

ProgressDialog* RecordOf(HWND window, int slot) {
  auto* record = reinterpret_cast<ProgressDialog*>(GetWindowLongPtrA(window, slot));
  return IsLive(record) ? record : nullptr;
}

int FilledEnd(const ProgressDialog& record, int value) {
  const int width = record.inner.right - record.inner.left;
  // In 64 bits, since a range may span every int.
  const int64_t range = static_cast<int64_t>(record.maximum) - record.minimum;
  if (range <= 0) return record.inner.right;
  const int64_t done = width * (static_cast<int64_t>(value) - record.minimum) / range;
  return record.inner.left + static_cast<int>(std::clamp<int64_t>(done, 0, width));
}

void Bevel(HDC dc, RECT& rect, int width, bool raised) {
  const HBRUSH light = GetSysColorBrush(raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  const HBRUSH dark = GetSysColorBrush(raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  for (int step = 0; step < width; ++step) {
    const RECT top{rect.left, rect.top, rect.right, rect.top + 1};
    const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom};
    const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
    const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
    InflateRect(&rect, -1, -1);
  }
}

void BlackFrame(HDC dc, RECT& rect) {
  FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&rect, -1, -1);
}

// Frame, margins and scale; leaves the bar's inner rectangle in the record.
void PaintFrame(HDC dc, ProgressDialog& record) {
  RECT rect = win::ClientRect(record.bar);
  BlackFrame(dc, rect);
  Bevel(dc, rect, 2, true);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  rect.top += kMargins.top;
  rect.bottom -= kMargins.bottom;
  rect.left += kMargins.side;
  rect.right -= kMargins.side;
  const int scaleTop = rect.bottom + kTickGap;
  const int scaleLeft = rect.left;
  const int scaleWidth = rect.right - rect.left;
  Bevel(dc, rect, 2, false);
  BlackFrame(dc, rect);
  InflateRect(&rect, -1, -1);
  record.inner = rect;
  const HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  for (int tick = 0; tick < kTicks; ++tick) {
    const int x = scaleLeft + (scaleWidth - 1) * tick / (kTicks - 1);
    const RECT mark{x, scaleTop, x + 1, scaleTop + kTickHeight};
    FillRect(dc, &mark, ink);
  }
}

void PaintBar(HDC dc, ProgressDialog& record) {
  PaintFrame(dc, record);
  const int end = FilledEnd(record, record.value);
  const RECT filled{record.inner.left, record.inner.top, end, record.inner.bottom};
  const RECT empty{end, record.inner.top, record.inner.right, record.inner.bottom};
  FillRect(dc, &filled, filledBrush);
  FillRect(dc, &empty, emptyBrush);
  record.drawnValue = record.value;
}

// Only the strip between the old and the new end is painted.
void UpdateBar(ProgressDialog& record) {
  if (!record.bar) return;
  const int from = FilledEnd(record, record.drawnValue);
  const int to = FilledEnd(record, record.value);
  if (from != to) {
    const win::WindowDc dc{record.bar};
    const RECT strip{std::min(from, to), record.inner.top, std::max(from, to), record.inner.bottom};
    FillRect(dc, &strip, to > from ? filledBrush : emptyBrush);
  }
  record.drawnValue = record.value;
}

LRESULT CALLBACK BarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* record = static_cast<ProgressDialog*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(record));
      if (IsLive(record)) record->bar = window;
      break;
    }
    case WM_CREATE:
      ShowWindow(window, SW_SHOW);
      return 0;
    case WM_PAINT: {
      const win::PaintDc paint{window};
      if (ProgressDialog* record = RecordOf(window, 0)) PaintBar(paint, *record);
      return 0;
    }
    case WM_DESTROY:
      if (ProgressDialog* record = RecordOf(window, 0)) record->bar = nullptr;
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterBarClass(HINSTANCE instance) {
  const WNDCLASSA barClass{.lpfnWndProc = &BarProcedure,
                           .cbWndExtra = sizeof(LONG_PTR),
                           .hInstance = instance,
                           .hIcon = LoadIconA(nullptr, IDI_APPLICATION),
                           .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                           .hbrBackground = reinterpret_cast<HBRUSH>(kBarBackground),
                           .lpszClassName = kBarClass};
  if (!RegisterClassA(&barClass)) return false;
  filledBrush = win::Brush{CreateSolidBrush(kFilledColour)};
  emptyBrush = win::Brush{CreateSolidBrush(kEmptyColour)};
  return true;
}

RECT ItemRect(HWND dialog, int id) {
  RECT rect = win::WindowRect(GetDlgItem(dialog, id));
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void MoveItem(HWND dialog, int id, const RECT& rect) {
  MoveWindow(GetDlgItem(dialog, id), rect.left, rect.top, win::Width(rect), win::Height(rect), FALSE);
}

// The dialog's rows from top to bottom; a hidden row gives its height to the rows below it.
struct Row {
  std::vector<int> items;
  bool shown;
};

void LayOut(HWND dialog, const ProgressDialog& record) {
  std::vector<int> buttons;
  for (int id = IDC_PROGRESS_FIRST_BUTTON; id <= IDC_PROGRESS_LAST_BUTTON; ++id) buttons.push_back(id);
  const Row rows[] = {
      {{IDC_PROGRESS_FIRST_LABEL, IDC_PROGRESS_FIRST_TEXT}, record.hasFirstLine},
      {{IDC_PROGRESS_SECOND_LABEL, IDC_PROGRESS_SECOND_TEXT}, record.hasSecondLine},
      {{IDC_PROGRESS_BAR_PLACE}, true},
      {buttons, record.callback != nullptr},
  };
  const RECT client = win::ClientRect(dialog);
  int removed = 0;
  for (size_t index = 0; index < std::size(rows); ++index) {
    const Row& row = rows[index];
    const int top = ItemRect(dialog, row.items[0]).top;
    const int nextTop = index + 1 < std::size(rows) ? ItemRect(dialog, rows[index + 1].items[0]).top : client.bottom;
    if (!row.shown) {
      for (const int id : row.items) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
      removed += nextTop - top;
      continue;
    }
    for (const int id : row.items) {
      RECT rect = ItemRect(dialog, id);
      OffsetRect(&rect, 0, -removed);
      MoveItem(dialog, id, rect);
    }
  }
  if (record.callback) {
    // The buttons that are used share the row evenly, the first at the right.
    const int left = ItemRect(dialog, IDC_PROGRESS_FIRST_BUTTON).left;
    const int right = ItemRect(dialog, IDC_PROGRESS_LAST_BUTTON).right;
    const int count = static_cast<int>(record.captions.size());
    const int slot = count ? (right - left) / count : 0;
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index) {
      const HWND button = GetDlgItem(dialog, buttons[index]);
      if (index >= count) {
        ShowWindow(button, SW_HIDE);
        continue;
      }
      RECT rect = ItemRect(dialog, buttons[index]);
      const int width = win::Width(rect);
      const int x = right - slot * (index + 1) + (slot - width) / 2;
      MoveItem(dialog, buttons[index], {x, rect.top, x + width, rect.bottom});
      SetWindowTextA(button, record.captions[index].c_str());
    }
  }
  RECT frame = win::WindowRect(dialog);
  SetWindowPos(dialog, nullptr, 0, 0, win::Width(frame), win::Height(frame) - removed,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

size_t TextLimit(HWND dialog) {
  const HWND text = GetDlgItem(dialog, IDC_PROGRESS_FIRST_TEXT);
  const win::WindowDc dc{text};
  const win::Selected font{dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0))};
  SIZE sample{};
  GetTextExtentPoint32A(dc, kSamplePath.data(), static_cast<int>(kSamplePath.size()), &sample);
  const int width = win::Width(win::ClientRect(text));
  return sample.cx > 0 ? kSamplePath.size() * width / sample.cx : kSamplePath.size();
}

void PlaceBar(HWND dialog, ProgressDialog& record) {
  const HWND place = GetDlgItem(dialog, IDC_PROGRESS_BAR_PLACE);
  const RECT rect = ItemRect(dialog, IDC_PROGRESS_BAR_PLACE);
  DestroyWindow(place);
  CreateWindowExA(0, kBarClass, "", WS_CHILD, rect.left, rect.top, win::Width(rect), win::Height(rect), dialog,
                  reinterpret_cast<HMENU>(IDC_PROGRESS_BAR_PLACE), record.instance, &record);
}

void Notify(HWND dialog, ProgressDialog& record, UINT message, int code) {
  if (record.callback) record.callback(dialog, message, code, &record, record.data);
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR preset = ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Window);
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<ProgressDialog*>(lParam);
    if (!IsLive(record)) return TRUE;
    record->dialog = dialog;
    ShowWindow(dialog, SW_HIDE);
    CenterDialogOnOwner(GetParent(dialog), dialog);
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    LayOut(dialog, *record);
    PlaceBar(dialog, *record);
    record->textLimit = TextLimit(dialog);
    SetWindowTextA(dialog, record->title.c_str());
    SetDlgItemTextA(dialog, IDC_PROGRESS_FIRST_LABEL, record->firstLabel.c_str());
    SetDlgItemTextA(dialog, IDC_PROGRESS_SECOND_LABEL, record->secondLabel.c_str());
    SetDlgItemTextA(dialog, IDC_PROGRESS_FIRST_TEXT, ShortenDisplayPath(record->firstText, record->textLimit).c_str());
    SetDlgItemTextA(dialog, IDC_PROGRESS_SECOND_TEXT,
                    ShortenDisplayPath(record->secondText, record->textLimit).c_str());
    return TRUE;
  }
  ProgressDialog* record = RecordOf(dialog, DWLP_USER);
  if (!record) return preset;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDCANCEL || id == IDC_PROGRESS_FIRST_BUTTON) {
        Notify(dialog, *record, WM_COMMAND, IDC_PROGRESS_FIRST_BUTTON);
      } else if (id > IDC_PROGRESS_FIRST_BUTTON && id <= IDC_PROGRESS_LAST_BUTTON) {
        Notify(dialog, *record, WM_COMMAND, id);
      }
      return TRUE;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_CLOSE) return preset;
      PostMessageA(dialog, WM_COMMAND, IDC_PROGRESS_FIRST_BUTTON, 0);
      return TRUE;
    case WM_CLOSE:
      Notify(dialog, *record, WM_CLOSE, 0);
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      record->dialog = nullptr;
      record->shown = false;
      return TRUE;
    default:
      return preset;
  }
}

}  // namespace

ProgressDialog* CreateProgressDialog(HINSTANCE instance, HWND owner, const std::string& title, const char* firstLabel,
                                     const char* secondLabel, int minimum, int maximum, ProgressCallback callback,
                                     void* data, const std::vector<std::string>& captions) {
  if (liveRecords.empty() && !RegisterBarClass(instance)) return nullptr;
  auto* record = new ProgressDialog;
  record->instance = instance;
  record->owner = owner;
  record->title = Cut(title.c_str(), kLongestLabel);
  record->hasFirstLine = firstLabel != nullptr;
  record->hasSecondLine = secondLabel != nullptr;
  if (firstLabel) record->firstLabel = Cut(firstLabel, kLongestLabel);
  if (secondLabel) record->secondLabel = Cut(secondLabel, kLongestLabel);
  record->minimum = std::min(minimum, maximum);
  record->maximum = std::max(minimum, maximum);
  record->value = record->drawnValue = record->minimum;
  record->callback = callback;
  record->data = data;
  if (captions.size() <= kMostProgressButtons)
    for (const std::string& caption : captions) record->captions.push_back(Cut(caption.c_str(), kLongestCaption));
  liveRecords.insert(record);
  return record;
}

HWND ShowProgressDialog(ProgressDialog* record, bool show) {
  if (!IsLive(record)) return nullptr;
  if (!record->dialog) {
    HWND dialog = nullptr;
    CreateLanguageDialog(record->owner, &dialog, &DialogProcedure, IDD_PROGRESS, reinterpret_cast<LPARAM>(record),
                         true);
    if (!dialog) return nullptr;
  }
  record->shown = show;
  if (show) {
    BringWindowToTop(record->dialog);
    ShowWindow(record->dialog, SW_SHOW);
    if (record->bar) InvalidateRect(record->bar, nullptr, TRUE);
  } else {
    ShowWindow(record->dialog, SW_HIDE);
  }
  return record->dialog;
}

bool UpdateProgressDialog(ProgressDialog* record, int value, const char* firstText, const char* secondText,
                          const std::vector<std::string>& captions) {
  if (!IsLive(record)) return false;
  const auto setText = [&](const char* text, std::string& kept, int id) {
    if (!text || kept == text) return;
    kept = text;
    if (record->dialog)
      SetDlgItemTextA(record->dialog, id,
                      ShortenDisplayPath(kept, record->textLimit ? record->textLimit : kept.size() + 1).c_str());
  };
  setText(firstText, record->firstText, IDC_PROGRESS_FIRST_TEXT);
  setText(secondText, record->secondText, IDC_PROGRESS_SECOND_TEXT);
  if (!captions.empty() && captions.size() <= kMostProgressButtons) {
    for (size_t index = 0; index < captions.size() && index < record->captions.size(); ++index) {
      record->captions[index] = Cut(captions[index].c_str(), kLongestCaption);
      if (record->dialog)
        SetDlgItemTextA(record->dialog, IDC_PROGRESS_FIRST_BUTTON + static_cast<int>(index),
                        record->captions[index].c_str());
    }
  }
  const int clamped = std::clamp(value, record->minimum, record->maximum);
  if (clamped != record->value) {
    record->value = clamped;
    UpdateBar(*record);
  }
  return true;
}

void DestroyProgressDialog(ProgressDialog* record) {
  if (!IsLive(record)) return;
  if (record->dialog) DestroyWindow(record->dialog);
  liveRecords.erase(record);
  const HINSTANCE instance = record->instance;
  delete record;
  if (!liveRecords.empty()) return;
  UnregisterClassA(kBarClass, instance);
  filledBrush.Reset();
  emptyBrush.Reset();
}

}  // namespace xserver
