/*
 * Runs the page on which the sixteen ANSI colours, or the first eight for BBS-ANSI, are edited
 * while the session shows them. Commands and window messages go to the chooser first; the palette
 * is copied before and compared after, and a difference drops the scheme name. The loading_ flag
 * switches that comparison off while colours arrive from a document, a reset or the page's own
 * start. Saving, opening and resetting work on the shared sheet state and then redraw the name,
 * the chooser or the terminal as needed.
 */
#include "terminal/settings/dialogs/ansi_color_page.h"

#include "base/scope_guard.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/color_setup_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/settings/dialogs/color_documents.h"
#include "terminal/settings/documents/session_defaults.h"

namespace terminal {
namespace {

constexpr DWORD kAnsiColorHelp = 355;
// BBS-ANSI hosts know only the first eight.
constexpr int kBbsColors = 8;

}  // namespace

AnsiColorPage::AnsiColorPage(int number, ColorSnapshot& snapshot)
    : Page(number, IDD_ANSI_COLOR_PAGE, IDS_COLOR_PAGE, kAnsiColorHelp), snapshot_(snapshot) {
  contextHelpTable = IDD_ANSI_COLOR_PAGE;
}

int AnsiColorPage::CellCount() const {
  return GetSettingAs<TerminalType>(SettingId::TerminalType) == TerminalType::BbsAnsi ? kBbsColors : kPaletteSize;
}

void AnsiColorPage::OnStart() {
  // Set before the chooser is touched, so that messages it causes while opening or reloading are
  // not taken for a change by hand.
  const base::ScopedValue starting{loading_, true};
  // The page starts again after its defaults, with the chooser already on it.
  if (chooser_.IsOpen()) return chooser_.Reload();
  Item(IDC_ATTRIBUTE_SCHEME).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
  // A cell chosen earlier may not exist for the present terminal type: with cell 12 selected and
  // eight cells available, the chooser opens on cell 0.
  chooser_.Open(Hwnd(), chooser_.Selected() < CellCount() ? chooser_.Selected() : 0, snapshot_.palette);
  if (CellCount() == kBbsColors) {
    for (int cell = kBbsColors; cell < kPaletteSize; ++cell) {
      Item(IDC_CHOOSER_FIRST_CELL + cell).Show(false);
      Item(IDC_CHOOSER_FIRST_CELL + cell).Enable(false);
    }
    // The frame ends where the second row would begin.
    const RECT secondRow = usek::RectInParent(Item(IDC_CHOOSER_FIRST_CELL + kBbsColors));
    const RECT frame = usek::RectInParent(Item(IDC_COLOR_FRAME));
    // SWP_NOMOVE makes the two zeros meaningless, so just the height changes, to the distance from
    // the frame's top to the second row.
    SetWindowPos(Item(IDC_COLOR_FRAME), nullptr, 0, 0, frame.right - frame.left, secondRow.top - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  Item(IDC_ATTRIBUTE_SAVE).Enable(IsCommandAvailable(CommandId::FileSaveAs));
  Item(IDC_ATTRIBUTE_OPEN).Enable(IsCommandAvailable(CommandId::FileOpen));
  ShowScheme();
}

void AnsiColorPage::OnEnd() {
  chooser_.Close();
  InvalidateTerminal();
}

void AnsiColorPage::ShowScheme() { Item(IDC_ATTRIBUTE_SCHEME).SetText(SheetColors().schemeName); }

// The document gets the built-in attribute colours with these colours; the session keeps its own.
void AnsiColorPage::SaveColors() {
  const auto path = SaveColorFile(Hwnd(), AnsiColorsToSave());
  if (!path) return;
  // The name in use goes into the snapshot before the document's name replaces it; the other way
  // round the old name would be lost.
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
  const base::ScopedValue loading{loading_, true};
  chooser_.Reload();
}

void AnsiColorPage::AfterEdit(const ColorPalette& before) {
  // An empty name means there is no scheme left to drop, so further edits cost nothing here.
  if (loading_ || Colors().ansiPalette == before || SheetColors().schemeName.empty()) return;
  ForgetSchemeName();
  ShowScheme();
}

void AnsiColorPage::OnCommand(int id, int code) {
  // A copy, not a reference: the chooser changes the live palette in place, and a reference would
  // compare equal to itself.
  const ColorPalette before = Colors().ansiPalette;
  chooser_.OnCommand(id, code);
  AfterEdit(before);
  if (code != BN_CLICKED) return;
  if (id == IDC_APPLY) chooser_.Apply();
  if (id == IDC_ATTRIBUTE_SAVE) SaveColors();
  if (id == IDC_ATTRIBUTE_OPEN) OpenColors();
}

void AnsiColorPage::OnDefaults(usek::DefaultsScope scope) {
  if (scope == usek::DefaultsScope::None) return;
  ResetAnsiColors(snapshot_, Sheet().Hwnd());
  ShowScheme();
  InvalidateTerminal();
  RefreshColors();
}

void ResetAnsiColors(ColorSnapshot& snapshot, HWND sheet) {
  const auto& site = SiteDefaultsRecord();
  const auto type = site ? site->As<TerminalType>(SettingId::TerminalType) : TerminalType{};
  // The load is tried just for these two types. When it succeeds the standard palette must not
  // overwrite it, hence the return; when it fails the standard colours and a cleared name follow.
  if ((type == TerminalType::BbsAnsi || type == TerminalType::ScoAnsi) && LoadSitePart(DocumentKind::Colors)) return;
  ResetPalette();
  ClearColorSchemeName(snapshot, sheet);
}

std::optional<LRESULT> AnsiColorPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const ColorPalette before = Colors().ansiPalette;
  // The comparison runs even when the chooser has handled the message, since that is when it may
  // have changed a colour.
  const std::optional<LRESULT> result = chooser_.OnMessage(message, wParam, lParam);
  AfterEdit(before);
  if (result) return result;
  return Page::OnMessage(message, wParam, lParam);
}

}  // namespace terminal
