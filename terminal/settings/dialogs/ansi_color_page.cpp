#include "terminal/settings/dialogs/ansi_color_page.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "base/win/handles.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/color_setup_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/settings/dialogs/color_documents.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/settings/store/settings.h"

namespace terminal {
namespace {

constexpr DWORD kAnsiColorHelp = 355;
constexpr int kColorFields[] = {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE};
constexpr size_t kComponentDigits = 3;
constexpr int kBrightest = 255;
// BBS-ANSI hosts know only the first eight.
constexpr int kBbsColors = 8;

}  // namespace

AnsiColorPage::AnsiColorPage(int number, ColorSnapshot& snapshot)
    : Page(number, IDD_ANSI_COLOR_PAGE, IDS_COLOR_PAGE, kAnsiColorHelp), snapshot_(snapshot) {}

int AnsiColorPage::CellCount() const {
  return GetSettingAs<TerminalType>(SettingId::TerminalType) == TerminalType::BbsAnsi ? kBbsColors : kPaletteSize;
}

void AnsiColorPage::OnStart() {
  for (const int field : kColorFields) Item(field).LimitText(kComponentDigits);
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    const bool offered = cell < CellCount();
    Item(IDC_COLOR_FIRST_CELL + cell).Show(offered);
    Item(IDC_COLOR_FIRST_CELL + cell).Enable(offered);
  }
  if (CellCount() == kBbsColors) {
    // The frame ends where the second row would begin.
    const RECT secondRow = usek::RectInParent(Item(IDC_COLOR_FIRST_CELL + kBbsColors));
    const RECT frame = usek::RectInParent(Item(IDC_COLOR_FRAME));
    SetWindowPos(Item(IDC_COLOR_FRAME), nullptr, 0, 0, frame.right - frame.left, secondRow.top - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  Item(IDC_ATTRIBUTE_SAVE).Enable(IsCommandAvailable(CommandId::FileSaveAs));
  Item(IDC_ATTRIBUTE_OPEN).Enable(IsCommandAvailable(CommandId::FileOpen));
  ShowScheme();
  Select(std::min(selected_, CellCount() - 1));
}

void AnsiColorPage::ShowScheme() { Item(IDC_ATTRIBUTE_SCHEME).SetText(SheetColors().schemeName); }

// The document gets the built-in attribute colours with these colours; the session keeps its own.
void AnsiColorPage::SaveColors() {
  const auto path = SaveColorFile(Hwnd(), AnsiColorsToSave());
  if (!path) return;
  snapshot_.schemeName = SheetColors().schemeName;
  SheetColors().schemeName = ColorSchemeNameFromPath(*path, kSchemeNameLength);
  ShowScheme();
  UnlinkColors(Sheet().Hwnd());
}

void AnsiColorPage::OpenColors() {
  const auto path = OpenColorFile(Hwnd());
  if (!path) return;
  snapshot_.schemeName = SheetColors().schemeName;
  SheetColors().schemeName = ColorSchemeNameFromPath(*path, kSchemeNameLength);
  SheetColors().colorsChanged = true;
  ShowScheme();
  UnlinkColors(Sheet().Hwnd());
  RefreshColors();
  InvalidateTerminal();
}

void AnsiColorPage::RefreshColors() {
  for (int cell = 0; cell < kPaletteSize; ++cell) InvalidateRect(Item(IDC_COLOR_FIRST_CELL + cell), nullptr, TRUE);
  ShowSelected();
}

void ResetAnsiColors(ColorSnapshot& snapshot) {
  const auto& site = SiteDefaultsRecord();
  const auto type = site ? site->As<TerminalType>(SettingId::TerminalType) : TerminalType{};
  if ((type == TerminalType::BbsAnsi || type == TerminalType::ScoAnsi) && LoadSitePart(DocumentKind::Colors)) return;
  ResetPalette();
  ClearColorSchemeName(snapshot);
}

void AnsiColorPage::Select(int cell) {
  const int before = selected_;
  selected_ = cell;
  InvalidateRect(Item(IDC_COLOR_FIRST_CELL + before), nullptr, TRUE);
  InvalidateRect(Item(IDC_COLOR_FIRST_CELL + cell), nullptr, TRUE);
  ShowSelected();
}

void AnsiColorPage::ShowSelected() {
  const COLORREF color = GetPaletteColor(selected_);
  const base::ScopedValue filling{showing_, true};
  Item(IDC_COLOR_RED).SetNumber(GetRValue(color));
  Item(IDC_COLOR_GREEN).SetNumber(GetGValue(color));
  Item(IDC_COLOR_BLUE).SetNumber(GetBValue(color));
  InvalidateRect(Item(IDC_COLOR_SAMPLE), nullptr, TRUE);
}

// Each change goes into the session at once, so that the terminal shows it.
void AnsiColorPage::StoreTyped() {
  const auto component = [&](int field) { return std::clamp(Item(field).Number().value_or(0), 0, kBrightest); };
  const COLORREF color = RGB(component(IDC_COLOR_RED), component(IDC_COLOR_GREEN), component(IDC_COLOR_BLUE));
  if (color == GetPaletteColor(selected_)) return;
  SetPaletteEntry(selected_, color);
  ForgetSchemeName();
  ShowScheme();
  InvalidateTerminal();
  InvalidateRect(Item(IDC_COLOR_FIRST_CELL + selected_), nullptr, TRUE);
  InvalidateRect(Item(IDC_COLOR_SAMPLE), nullptr, TRUE);
}

void AnsiColorPage::OnCommand(int id, int code) {
  if (id >= IDC_COLOR_FIRST_CELL && id < IDC_COLOR_FIRST_CELL + CellCount() && code == BN_CLICKED)
    Select(id - IDC_COLOR_FIRST_CELL);
  if (std::ranges::find(kColorFields, id) != std::end(kColorFields) && code == EN_CHANGE && !showing_) StoreTyped();
  if (code != BN_CLICKED) return;
  if (id == IDC_ATTRIBUTE_SAVE) SaveColors();
  if (id == IDC_ATTRIBUTE_OPEN) OpenColors();
}

void AnsiColorPage::OnDefaults(usek::DefaultsScope scope) {
  if (scope == usek::DefaultsScope::None) return;
  ResetAnsiColors(snapshot_);
  ShowScheme();
  InvalidateTerminal();
  RefreshColors();
}

void AnsiColorPage::DrawCell(const DRAWITEMSTRUCT& item) const {
  const int cell = static_cast<int>(item.CtlID) - IDC_COLOR_FIRST_CELL;
  const COLORREF color = GetPaletteColor(item.CtlID == IDC_COLOR_SAMPLE ? selected_ : cell);
  RECT area = item.rcItem;
  const bool chosen = item.CtlID != IDC_COLOR_SAMPLE && cell == selected_;
  FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (chosen) FrameRect(item.hDC, &area, GetSysColorBrush(COLOR_HIGHLIGHT));
  InflateRect(&area, -2, -2);
  const win::Brush brush{CreateSolidBrush(color)};
  FillRect(item.hDC, &area, brush);
  FrameRect(item.hDC, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
  if ((item.itemState & ODS_FOCUS) != 0) {
    InflateRect(&area, 1, 1);
    DrawFocusRect(item.hDC, &area);
  }
}

std::optional<LRESULT> AnsiColorPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    DrawCell(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return Page::OnMessage(message, wParam, lParam);
}

}  // namespace terminal
