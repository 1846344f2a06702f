// Dialog sections: the controls of a dialog template created in a window at run time, destroyed again, and swapped
// for the controls of another template in the same place.
#include <windows.h>

#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/text.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/panels/panels.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr int kMostItems = 255;
constexpr size_t kClassRoom = 80;
constexpr size_t kTitleRoom = 256;
constexpr WORD kOrdinal = 0xFFFF;
constexpr DWORD kSetFont = 0x40;
constexpr LPARAM kEveryControl = 0xFFFF;
constexpr int kDamageMargin = 2;
constexpr DWORD kStaticTypeBits = 0x1F;

// Systems from version 4 on outside the NT family give edits, lists and frames a sunken edge.
bool ClientEdgesWanted() {
  OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&version);
#pragma GCC diagnostic pop
  return version.dwMajorVersion >= 4 && version.dwPlatformId != VER_PLATFORM_WIN32_NT;
}

constexpr const char* kPredefined[] = {"Button", "Edit", "Static", "Listbox", "Scrollbar", "Combobox"};

std::string Narrow(std::u16string_view text, size_t room) {
  std::string out;
  const std::wstring wide{text.begin(), text.end()};
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  out.resize(size_t(std::max(size, 0)));
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), size, nullptr, nullptr);
  if (out.size() >= room) out.resize(room - 1);
  return out;
}

std::u16string WideString(base::ByteReader& in) {
  std::u16string text;
  while (in) {
    const char16_t c = char16_t(in.U16());
    if (!in || c == 0) break;
    text += c;
  }
  return text;
}

// An ordinal or a string, as menu, class and title fields are written.
struct NameOrOrdinal {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string text;
};

NameOrOrdinal ReadName(base::ByteReader& in) {
  NameOrOrdinal name;
  const size_t start = in.Position();
  if (in.U16() == kOrdinal) {
    name.isOrdinal = true;
    name.ordinal = in.U16();
    return name;
  }
  in.Seek(start);
  name.text = WideString(in);
  return name;
}

struct TemplateItem {
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  std::string className;
  std::string title;
};

struct Template {
  short cx = 0, cy = 0;
  std::vector<TemplateItem> items;
};

std::optional<Template> ParseTemplate(base::ByteSpan bytes) {
  base::ByteReader in{bytes};
  const DWORD style = in.U32();
  in.U32();  // extended style
  const WORD count = in.U16();
  in.Skip(4);  // x, y
  Template parsed;
  parsed.cx = in.I16();
  parsed.cy = in.I16();
  if (!in || HIWORD(style) == 0xFFFF) return std::nullopt;  // the extended form is refused
  ReadName(in);
  ReadName(in);
  WideString(in);
  if (style & kSetFont) {
    in.U16();
    WideString(in);
  }
  for (int i = 0; i < std::min<int>(count, kMostItems) && in; ++i) {
    in.Align(4);
    TemplateItem item{};
    item.style = in.U32();
    in.U32();
    item.x = in.I16();
    item.y = in.I16();
    item.cx = in.I16();
    item.cy = in.I16();
    item.id = in.U16();
    const NameOrOrdinal className = ReadName(in);
    if (className.isOrdinal) {
      const int kind = (className.ordinal & 0xF) - 0;
      if (kind > 5) return std::nullopt;
      item.className = kPredefined[kind];
    } else {
      item.className = Narrow(className.text, kClassRoom);
    }
    const NameOrOrdinal title = ReadName(in);
    item.title = title.isOrdinal ? "#" + std::to_string(title.ordinal) : Narrow(title.text, kTitleRoom);
    const WORD extra = in.U16();
    in.Skip(extra);
    if (!in) return std::nullopt;
    parsed.items.push_back(item);
  }
  return parsed;
}

// Sections and control lists reach callers as bare pointers; only those that this library made and has not freed
// are taken back.
std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}
bool IsLive(const void* made) { return made && Live().contains(made); }

}  // namespace

// Dialog units to pixels by the window's dialog base units: a dialog's own, from its font; for any other window the
// system's.
void DialogUnitsToPixels(HWND window, RECT& rect) {
  if (MapDialogRect(window, &rect)) return;
  const LONG units = GetDialogBaseUnits();
  const int x = LOWORD(units), y = HIWORD(units);
  rect = {MulDiv(rect.left, x, 4), MulDiv(rect.top, y, 8), MulDiv(rect.right, x, 4), MulDiv(rect.bottom, y, 8)};
}

ControlList CreateControls(HWND window, HMODULE module, WORD templateId, WORD placeholderId, PostCreation routine,
                           LPARAM value, const WORD* excluded, int* width, int* height, int xOffset, int yOffset) {
  if (!window || !module || !templateId) return nullptr;
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));
  if (!found) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  if (!bytes) return nullptr;
  const auto parsed = ParseTemplate({bytes, SizeofResource(module, found)});
  if (!parsed) return nullptr;
  const auto instance = HINSTANCE(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  if (!instance) return nullptr;
  const HFONT font = getNormalControlFont();
  POINT origin{0, 0};
  if (placeholderId) {
    const HWND placeholder = GetDlgItem(window, placeholderId);
    if (!placeholder) return nullptr;
    RECT rect;
    GetWindowRect(placeholder, &rect);
    origin = {rect.left, rect.top};
    ScreenToClient(window, &origin);
  }
  if (width) *width = parsed->cx;
  if (height) *height = parsed->cy;
  // Room for every item and the terminator; skipped items and windows that could not be made leave no gap.
  const ControlList list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (parsed->items.size() + 1) * sizeof(HWND));
  if (!list) return nullptr;
  try {
    Live().insert(list);
  } catch (const std::bad_alloc&) {
    GlobalFree(list);
    return nullptr;
  }
  auto* handles = static_cast<HWND*>(GlobalLock(list));
  size_t listed = 0;
  const bool clientEdges = ClientEdgesWanted();
  for (const TemplateItem& item : parsed->items) {
    bool skip = false;
    for (const WORD* id = excluded; id && *id; ++id) skip |= *id == item.id;
    if (skip) continue;
    RECT rect{item.x, item.y, item.x + item.cx, item.y + item.cy};
    DialogUnitsToPixels(window, rect);
    DWORD style = item.style;
    DWORD extended = 0;
    if (clientEdges) {
      const auto is = [&](const char* kind) { return base::EqualsIgnoringCase(item.className, kind); };
      if (is("edit") || is("listbox")) extended = WS_EX_CLIENTEDGE;
      if (is("static") && (style & kStaticTypeBits) == SS_BLACKFRAME) {
        style &= ~kStaticTypeBits;
        extended = WS_EX_CLIENTEDGE;
      }
    }
    const HWND control =
        CreateWindowExA(extended, item.className.c_str(), item.title.c_str(), style, rect.left + origin.x + xOffset,
                        rect.top + origin.y + yOffset, rect.right - rect.left, rect.bottom - rect.top, window,
                        HMENU(UINT_PTR(item.id)), instance, nullptr);
    if (!control) continue;
    if (font) SendMessageA(control, WM_SETFONT, WPARAM(font), FALSE);
    if (handles) handles[listed++] = control;
  }
  if (routine) routine(window, value);
  GlobalUnlock(list);
  return list;
}

std::vector<HWND> ListedWindows(ControlList list) {
  std::vector<HWND> windows;
  if (!IsLive(list)) return windows;
  const auto* handles = static_cast<const HWND*>(GlobalLock(list));
  for (size_t i = 0; handles && handles[i]; ++i) windows.push_back(handles[i]);
  GlobalUnlock(list);
  return windows;
}

ControlList DestroyControls(ControlList list, RECT* damage) {
  if (damage) SetRectEmpty(damage);
  if (!IsLive(list)) return nullptr;
  const std::vector<HWND> windows = ListedWindows(list);
  Live().erase(list);
  const HWND parent = windows.empty() ? nullptr : GetParent(windows.front());
  for (const HWND control : windows) {
    if (!IsWindow(control)) continue;
    RECT rect;
    GetWindowRect(control, &rect);
    InflateRect(&rect, kDamageMargin, kDamageMargin);
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    if (parent) InvalidateRect(parent, &rect, TRUE);
    if (damage) UnionRect(damage, damage, &rect);
    ShowWindow(control, SW_HIDE);
    SendMessageA(control, kReleaseChildren, 0, 0);
    DestroyWindow(control);
  }
  GlobalFree(list);
  return nullptr;
}

void FreeControlList(ControlList list) {
  if (!IsLive(list)) return;
  Live().erase(list);
  GlobalFree(list);
}

namespace {

bool ChangeSections(HWND window, HMODULE module, DlgSection* old, DlgSection* next, bool lock) {
  if (!window || !module || !IsLive(next) || (old && !IsLive(old))) return false;
  if (old == next) return true;
  if (lock) {
    UpdateWindow(window);
    LockWindowUpdate(window);
  }
  RECT damage{};
  if (old && old->controls) {
    RECT gone;
    old->controls = DestroyControls(old->controls, &gone);
    UnionRect(&damage, &damage, &gone);
  }
  if (!next->controls) {
    int x = 0, y = 0;
    PanelOffsets(window, x, y);
    next->controls = CreateControls(window, module, next->templateId, next->placeholderId, next->routine, kEveryControl,
                                    nullptr, &next->width, &next->height, x, y);
    if (!next->controls) {
      if (lock) LockWindowUpdate(nullptr);
      return false;
    }
  }
  if (lock) {
    LockWindowUpdate(nullptr);
    ValidateRect(window, nullptr);
  }
  for (const HWND control : ListedWindows(next->controls)) {
    if (!IsWindowVisible(control)) continue;
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    UnionRect(&damage, &damage, &rect);
  }
  InvalidateRect(window, &damage, TRUE);
  if (!old || old->width != next->width || old->height != next->height) {
    RECT size{0, 0, next->width, next->height};
    DialogUnitsToPixels(window, size);
    SetWindowPos(window, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI CreateDlgItems(HWND window, HMODULE module, WORD templateId, WORD placeholderId, PostCreation routine,
                              LPARAM value, const WORD* excluded, int* width, int* height, int xOffset, int yOffset) {
  return CreateControls(window, module, templateId, placeholderId, routine, value, excluded, width, height, xOffset,
                        yOffset);
}

HGLOBAL WINAPI DestroyDlgItems(HGLOBAL list, RECT* damage) { return DestroyControls(list, damage); }

DlgSection* WINAPI NewDlgSection(WORD templateId, WORD placeholderId, PostCreation routine) {
  auto* section = new (std::nothrow) DlgSection{templateId, placeholderId, nullptr, routine, 0, 0};
  if (!section) return nullptr;
  try {
    Live().insert(section);
  } catch (const std::bad_alloc&) {
    delete section;
    return nullptr;
  }
  return section;
}

int WINAPI DeleteDlgSection(DlgSection* section) {
  if (!IsLive(section)) return 0;
  Live().erase(section);
  DestroyControls(section->controls, nullptr);
  delete section;
  return 0;
}

WORD WINAPI GetDlgSectionID(DlgSection* section) { return IsLive(section) ? section->templateId : 0; }

BOOL WINAPI ChangeDlgSections(HWND window, HMODULE module, DlgSection* old, DlgSection* next) {
  return ChangeSections(window, module, old, next, true);
}

BOOL WINAPI ChangeDlgSectionsNoLockWindowUpdate(HWND window, HMODULE module, DlgSection* old, DlgSection* next) {
  return ChangeSections(window, module, old, next, false);
}

}  // extern "C"

}  // namespace q7dlg
