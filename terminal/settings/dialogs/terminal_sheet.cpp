/*
 * Runs the terminal setup sheet on copies: a settings record shared by three pages, and the tab
 * stops for the fourth. OnApply carries both copies into the session, setting by setting, and
 * nothing the pages store reaches it before that. ShowSetupSheet opens one sheet at a time, offers
 * the pages whose menu commands are enabled, and keeps the tab class registered and the open flag
 * set while the sheet runs.
 */
#include "terminal/settings/dialogs/terminal_sheet.h"

#include <memory>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_map.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/custom_tab.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/dialogs/copy_back.h"
#include "terminal/settings/dialogs/font_page.h"
#include "terminal/settings/dialogs/tabs_page.h"
#include "terminal/settings/dialogs/terminal_pages.h"

namespace terminal {
namespace {

using Id = SettingId;

// In the order in which they go into the session, so that each change handler sees those before it.
constexpr SettingId kAppliedSettings[] = {Id::TerminalType,
                                          Id::Online,
                                          Id::AutoLineFeed,
                                          Id::HostCharacterSet,
                                          Id::TerminalId,
                                          Id::TextFileCharacterSet,
                                          Id::EndOfLineWrap,
                                          Id::RecognizeDel,
                                          Id::ReceivedCr,
                                          Id::WyseBlockTerminator,
                                          Id::WyseReturnKey,
                                          Id::WyseEnterKey,
                                          Id::RegisMoveMouse,
                                          Id::NationalReplacementSet,
                                          Id::UseNrc,
                                          Id::UserFeaturesLocked,
                                          Id::UserDefinedKeysLocked,
                                          Id::AutoAnswerback,
                                          Id::AnswerbackConcealed,
                                          Id::Answerback,
                                          Id::HostStatusLine,
                                          Id::BreakEnabled,
                                          Id::LocalEcho,
                                          Id::MarginBell,
                                          Id::Bell,
                                          Id::VtBackspaceSends,
                                          Id::CursorKeyMode,
                                          Id::KeypadMode};
constexpr SettingId kAppliedFontSettings[] = {Id::FontCharSet,           Id::FontSize, Id::FontWeight, Id::AutoFontSize,
                                              Id::CompensateFrameSpaces, Id::FontName};

// Ties a page to the menu command that opens it, so that the page is offered just when the command
// is enabled.
struct PageCommand {
  TerminalSheetPage page;
  CommandId command;
};
constexpr PageCommand kPageCommands[] = {{TerminalSheetPage::TerminalType, CommandId::TerminalTypeSetup},
                                         {TerminalSheetPage::Terminal, CommandId::EmulationSetup},
                                         {TerminalSheetPage::Keyboard, CommandId::KeyboardSetup},
                                         {TerminalSheetPage::Tabs, CommandId::TabsSetup}};

// Owns the working copies and the pages that edit them; the pages hold references to the copies,
// so they must not outlive the sheet.
class TerminalSheet : public SetupSheet {
 public:
  TerminalSheet() : SetupSheet(LoadLangString(IDS_TERMINAL_SETUP_TITLE), IDD_TERMINAL_SHEET) {
    // The page members are complete by now, since members are initialised before the constructor's
    // body runs.
    Add(type_);
    Add(terminal_);
    Add(keyboard_);
    Add(tabsPage_);
  }

  void SetAvailable(TerminalSheetPage page, bool available) {
    // The casts give the list one element type, as the pages are of different classes. A number
    // that no page has changes nothing.
    for (usek::Page* each : {static_cast<usek::Page*>(&type_), static_cast<usek::Page*>(&terminal_),
                             static_cast<usek::Page*>(&keyboard_), static_cast<usek::Page*>(&tabsPage_)})
      if (each->Number() == static_cast<int>(page)) each->available = available;
  }

 private:
  void OnOpen() override { HideApply(); }

  // The pages show in the user-interface library's dialog font, whatever their templates name.
  void OnPageActivated(const usek::Page& page, bool active) override {
    // The base class acts first; the font is set afterwards, and just for the page that becomes
    // active.
    SetupSheet::OnPageActivated(page, active);
    if (!active) return;
    EnumChildWindows(page.Hwnd(), SetDialogFont, 0);
  }

  // Called for each window below the page, nested ones included; returning TRUE keeps the
  // enumeration going.
  static BOOL CALLBACK SetDialogFont(HWND control, LPARAM) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()), TRUE);
    return TRUE;
  }

  bool OnApply() override {
    for (const SettingId id : kAppliedSettings) CopyBackSetting(id, *page_);
    // Left out of the list above because of this condition: while repeat is forced, the keyboard
    // page does not store its box, and the session's own value stays.
    if (!page_->IsOn(Id::ForceAutoRepeat)) CopyBackSetting(Id::AutoRepeat, *page_);
    for (const SettingId id : kAppliedFontSettings) CopyBackSetting(id, *page_);
    // Tab stops are a part of the settings document of their own. The mark is set whatever else is marked, since a
    // mark of the terminal settings whose values have come back to the saved ones is dropped when it is asked for.
    if (tabs_ != Engine().tabs) SetSettingsModified(SettingsPart::Tabs);
    // Must follow the comparison above, which would otherwise find the two equal and never mark
    // the tab stops as modified.
    Engine().tabs = tabs_;
    return true;
  }

  void OnDefaults(usek::DefaultsScope scope) override {
    // A reset of one page is handled by that page's own OnDefaults; this covers the reset of the
    // whole sheet.
    if (scope != usek::DefaultsScope::AllPages) return;
    // Joins the lists of the terminal and keyboard pages. The terminal type is not in it, and
    // these defaults follow the type that the record holds at this moment.
    ResetTerminalPageDefaults(*page_,
                              {Id::HostCharacterSet,     Id::Online,        Id::AutoLineFeed, Id::TerminalId,
                               Id::TextFileCharacterSet, Id::EndOfLineWrap, Id::RecognizeDel, Id::ReceivedCr,
                               Id::WyseBlockTerminator,  Id::WyseReturnKey, Id::WyseEnterKey, Id::RegisMoveMouse,
                               Id::BreakEnabled,         Id::LocalEcho,     Id::MarginBell,   Id::Bell,
                               Id::CursorKeyMode,        Id::KeypadMode,    Id::AutoRepeat,   Id::VtBackspaceSends});
    ResetAdvancedTerminalDefaults(*page_);
    SaveKeyboardMapDefault(*page_);
    ResetFontSettings(*page_);
  }

  // Members are initialised in the order they are declared, so the record has to stand before the
  // three pages that bind a reference to it. It is a copy of the current settings, taken when the
  // sheet is made.
  std::unique_ptr<SettingsRecord> page_ = std::make_unique<SettingsRecord>(CurrentSettings());
  TerminalTypePage type_{static_cast<int>(TerminalSheetPage::TerminalType), *page_};
  TerminalPage terminal_{static_cast<int>(TerminalSheetPage::Terminal), *page_};
  KeyboardPage keyboard_{static_cast<int>(TerminalSheetPage::Keyboard), *page_};
  // A copy as well, and declared before tabsPage_, which takes a reference to it. Cancelling the
  // sheet drops it and leaves the engine's stops alone.
  TabStops tabs_ = Engine().tabs;
  TabsPage tabsPage_{static_cast<int>(TerminalSheetPage::Tabs), tabs_};
};

}  // namespace

void ShowSetupSheet(TerminalSheetPage page) {
  // A second sheet over the same settings would undo the first one's edits, or have them undone.
  if (App().terminalSheetOpen) return;
  // Made after the test for an open sheet, and copies the settings and tab stops as they are now.
  TerminalSheet sheet;
  bool any = false;
  for (const auto& [each, command] : kPageCommands) {
    // The command's own state decides, not whether a script or a lock holds commands back just now.
    const bool available = FindCommandDescriptor(command).enabled;
    sheet.SetAvailable(each, available);
    any = any || available;
  }
  // With no page to offer there is nothing to show. Leaving here is harmless to later calls, as
  // neither the class nor the open flag has been set yet.
  if (!any) return;
  // The sheet's template has its tab strip in a class of the program's own.
  if (!RegisterCustomTabClass()) return;
  sheet.SetLookHook(usek::OlderSystemLook());
  // Raised just around Run. Both early returns above come before it, so they cannot leave it set
  // and block the sheet for good.
  App().terminalSheetOpen = true;
  sheet.Run(DialogOwner(), static_cast<int>(page));
  App().terminalSheetOpen = false;
  // The counterpart of the registration above, done once Run has returned and the sheet no longer
  // needs the class.
  UnregisterCustomTabClass();
}

}  // namespace terminal
