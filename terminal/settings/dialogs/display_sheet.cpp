/*
 * Runs the display setup sheet and moves its results into the session. The font, screen and window
 * pages edit a working copy of the settings that reaches the session only on OK, whereas colours
 * change live and are undone from a snapshot on Cancel. OK first settles what happens to colours
 * linked to a document, then applies the colours, takes a new snapshot and copies the other
 * settings over in a fixed order. The sheet also notes which modified marks were set when it
 * opened, so that Cancel does not clear marks that were there before.
 */
#include "terminal/settings/dialogs/display_sheet.h"

#include <array>
#include <memory>

#include "terminal/common/settings/modified_parts.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/settings/dialogs/ansi_color_page.h"
#include "terminal/settings/dialogs/attribute_color_page.h"
#include "terminal/settings/dialogs/color_documents.h"
#include "terminal/settings/dialogs/color_sheet_state.h"
#include "terminal/settings/dialogs/copy_back.h"
#include "terminal/settings/dialogs/display_pages.h"
#include "terminal/settings/dialogs/font_page.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/session_colors.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kLinkedColorsHelp = 356;
constexpr int kDisplaySheetHelpTable = 20009;
// The buffer made from this has one more place, for the terminator.
constexpr int kLongestCaption = 80;

// In the order in which they go into the session.
constexpr SettingId kAppliedSettings[] = {Id::FontSize,
                                          Id::FontWeight,
                                          Id::AutoFontSize,
                                          Id::CompensateFrameSpaces,
                                          Id::FontName,
                                          Id::DisplayRows,
                                          Id::CursorShape,
                                          Id::CursorVisible,
                                          Id::DisplayMemoryBlocks,
                                          Id::HostStatusLine,
                                          Id::ShowControlCharacters,
                                          Id::EndOfLineWrap,
                                          Id::DisplayColumns,
                                          Id::AlternateColumns,
                                          Id::SmoothScroll,
                                          Id::JumpScrollSpeed,
                                          Id::ConnectionIndicator,
                                          Id::CursorBlink};
// These follow the Wyse label lines, which go into the session between the two lists and only for
// those terminal types.
constexpr SettingId kAppliedAfterLabels[] = {Id::CompressBlankLines,
                                             Id::NewPageOnClear,
                                             Id::SaveFromScrollingRegion,
                                             Id::ShowTerminalFrame,
                                             Id::ShowTerminalKeyboard,
                                             Id::ShowTitleBar,
                                             Id::ShowMenuBar,
                                             Id::ShowToolbar,
                                             Id::ShowStatusBar,
                                             Id::ShowVerticalScrollBar,
                                             Id::Caption};

struct PageCommand {
  DisplaySheetPage page;
  CommandId command;
};
// The command that opens each page, and the one that decides whether the page may be used.
constexpr PageCommand kEntryCommands[] = {{DisplaySheetPage::Colors, CommandId::ColorSetup},
                                          {DisplaySheetPage::Font, CommandId::TerminalFonts},
                                          {DisplaySheetPage::Screen, CommandId::ScreenSetup},
                                          {DisplaySheetPage::WindowOptions, CommandId::DisplayOptions}};
// Differs from the table above for the screen page alone, which is opened by ScreenSetup but
// governed by DisplaySetup.
constexpr PageCommand kGoverningCommands[] = {{DisplaySheetPage::Colors, CommandId::ColorSetup},
                                              {DisplaySheetPage::Font, CommandId::TerminalFonts},
                                              {DisplaySheetPage::Screen, CommandId::DisplaySetup},
                                              {DisplaySheetPage::WindowOptions, CommandId::DisplayOptions}};

class DisplaySheet : public SetupSheet {
 public:
  DisplaySheet() : SetupSheet(LoadLangString(IDS_DISPLAY_SETUP_TITLE)) {
    SetLookHook(usek::OlderSystemLook());
    SetContextHelpTable(kDisplaySheetHelpTable);
    // Both colour pages exist as members, but only the one for the colour model in use joins the
    // sheet. The model is read from the session.
    if (IsSettingOn(Id::UseAnsiColor))
      Add(colors_);
    else
      Add(attributeColors_);
    Add(font_);
    Add(screen_);
    Add(window_);
  }

  // Carries the governing commands' availability over to the pages, and returns false when none of
  // the commands is available, in which case the sheet is not opened.
  bool SetAvailable() {
    bool any = false;
    for (const auto& [page, command] : kGoverningCommands) {
      const bool available = IsCommandAvailable(command);
      for (usek::Page* each : Pages())
        if (each->Number() == static_cast<int>(page)) each->available = available;
      any = any || available;
    }
    return any;
  }

 private:
  std::array<usek::Page*, 4> Pages() { return {&attributeColors_, &font_, &screen_, &window_}; }

  void OnOpen() override {
    HideApply();
    const std::string linked = GetSettingString(Id::LinkedColors);
    // Without a linked document the caption stays as the constructor set it.
    if (linked.empty()) return;
    char caption[kLongestCaption + 1] = {};
    GetWindowTextA(Hwnd(), caption, sizeof caption);
    SetWindowTextA(Hwnd(), LinkedTitle(linked, caption).c_str());
  }

  bool Ansi() const { return IsSettingOn(Id::UseAnsiColor); }

  // The colours that OK is about to apply, as a colour document holds them.
  static ColorContents ColorsToApply() {
    if (IsSettingOn(Id::UseAnsiColor)) return AnsiColorsToSave();
    // The options come from the sheet's flags and not from the settings, because a linked document
    // is saved before ApplyAttributeColors has written them.
    const unsigned flags = SheetColors().flags;
    ColorContents colors = TakeColors();
    colors.options =
        StoredAttributeOptions{(flags & kBlinkFlag) != 0, (flags & kUnderlineFlag) != 0, (flags & kBoldFlag) != 0};
    return colors;
  }

  // Colours linked to a document of their own go there, or leave it; false keeps the sheet open.
  bool SettleLinkedColors() {
    ColorSheetState& state = SheetColors();
    const std::string linked = GetSettingString(Id::LinkedColors);
    // There is nothing to ask when the colours are unchanged or belong to no document.
    if (!state.colorsChanged || linked.empty()) return true;
    switch (AskAboutLinkedFile(Hwnd(), linked, kLinkedColorsHelp)) {
      case LinkedFileChoice::Unasked:
        return true;
      case LinkedFileChoice::Cancel:
        return false;
      case LinkedFileChoice::Save:
        // The marks are cleared only if the save succeeds, as the document then holds the changes.
        if (SaveDocumentFile(DocumentKind::Colors, linked, SaveOption::FinalName | SaveOption::Copy,
                             {.colors = ColorsToApply()})) {
          ClearSettingsModified(SettingsPart::Colors);
          state.colorsChanged = false;
        }
        return true;
      case LinkedFileChoice::Unlink:
        // Once unlinked, the colours are no longer kept in a document of their own, so they are
        // marked as changes to the session's settings.
        UnlinkColors(Hwnd());
        SetSettingsModified(SettingsPart::Colors);
        state.colorsChanged = true;
        return true;
    }
    return true;
  }

  bool OnApply() override {
    ColorSheetState& state = SheetColors();
    // ANSI colours are compared with the palette as last opened or applied, the attribute model by
    // its stored flags alone. With a saved copy of 0x01 and flags of 0x09, the masked value is
    // still 0x01, so switching on kEditAllFlag does not by itself count as a colour change.
    if (Ansi() ? Colors().ansiPalette != openingPalette_ : (state.flags & kStoredFlags) != state.savedFlags)
      state.colorsChanged = true;
    // Colours changed earlier and not yet saved stay marked.
    if (state.colorsChanged || colorsMarked_)
      SetSettingsModified(SettingsPart::Colors);
    else
      ClearSettingsModified(SettingsPart::Colors);
    // Asked before any setting is applied, so that Cancel in the question returns to a sheet whose
    // working copy has not yet reached the session.
    if (!SettleLinkedColors()) return false;
    // From here on the applied palette is the one that later changes are measured against.
    openingPalette_ = Colors().ansiPalette;
    if (!Ansi()) ApplyAttributeColors();
    // A later Cancel now goes back to what was just applied. This must follow
    // ApplyAttributeColors: SaveColorState reloads the sheet's flags from the settings, and before
    // that call it would overwrite the user's choices with the old values.
    snapshot_ = SaveColorState();
    CopyBackSetting(Id::FontCharSet, *copy_);
    // A font sized to the window keeps the size the session has worked out.
    if (copy_->IsOn(Id::AutoFontSize) && IsSettingOn(Id::AutoFontSize))
      PutSettingValue(Id::FontSize, GetSetting(Id::FontSize), *copy_, StoreFlag::Internal);
    // Settings that already match the session are skipped, which includes a font size taken over
    // just above.
    for (const SettingId id : kAppliedSettings) CopyBackSetting(id, *copy_);
    const auto type = copy_->As<TerminalType>(Id::TerminalType);
    // The label lines matter for these two types only, judged by the working copy's terminal type.
    if (type == TerminalType::Wyse50 || type == TerminalType::Wyse60) CopyBackSetting(Id::WyseLabelLines, *copy_);
    for (const SettingId id : kAppliedAfterLabels) CopyBackSetting(id, *copy_);
    return true;
  }

  // In the attribute colour model the options go into their settings, and the colours into theirs.
  void ApplyAttributeColors() {
    ColorSheetState& state = SheetColors();
    SaveModeValuesSetting();
    // Unlike the table used for restoring, this one includes the light screen, so OK writes all
    // five flags.
    constexpr std::pair<unsigned, SettingId> kOptions[] = {{kBlinkFlag, Id::BlinkCharacters},
                                                           {kUnderlineFlag, Id::UnderlineCharacters},
                                                           {kBoldFlag, Id::BoldCharacters},
                                                           {kEditAllFlag, Id::EditAllAttributes},
                                                           {kLightScreenFlag, Id::InverseVideo}};
    for (const auto& [flag, id] : kOptions) SetSetting(id, (state.flags & flag) != 0);
    // After a change by hand the shared name is empty, and this clears the stored scheme name as
    // well.
    PutSettingText(Id::ColorSchemeName, state.schemeName, CurrentSettings(), StoreFlag::Internal);
  }

  // The colours were changed live; they and their modified mark go back to what they were.
  void OnCancel() override {
    // Restoring writes settings, so the modified marks are put right only afterwards.
    RestoreColorState(snapshot_);
    // The options that the colour page applied at once marked the terminal settings, and a colour document
    // opened there ended the link to another. The light screen keeps what it was changed to, and its mark.
    if (!terminalMarked_ && IsSettingOn(Id::InverseVideo) == lightScreenAtOpening_)
      ClearSettingsModified(SettingsPart::Terminal);
    // A mark that was there before the sheet opened belongs to an earlier change and stays.
    if (!linkMarked_) ClearSettingsModified(SettingsPart::ColorsLink);
    // Set or cleared outright, because live changes may have altered the mark in either direction.
    if (colorsMarked_)
      SetSettingsModified(SettingsPart::Colors);
    else
      ClearSettingsModified(SettingsPart::Colors);
    SetupSheet::OnCancel();
  }

  void OnDefaults(usek::DefaultsScope scope) override {
    // A reset of one page is left to that page's own OnDefaults.
    if (scope != usek::DefaultsScope::AllPages) return;
    ResetFontSettings(*copy_);
    ResetWindowOptions(*copy_);
    ResetScreenSetup(*copy_);
    // The three resets above touch the working copy only and vanish with it on Cancel. The colours
    // are reset in the session itself, and Cancel undoes that through snapshot_.
    if (IsSettingOn(Id::UseAnsiColor)) {
      ResetAnsiColors(snapshot_, Hwnd());
      InvalidateTerminal();
    } else {
      ResetAttributeColors(snapshot_, Hwnd());
    }
  }

  static ColorSnapshot OpenColors() {
    // The shared state outlives each sheet, so what an earlier run left is cleared first. The
    // scheme name has to be in place before the snapshot is taken, which copies it.
    SheetColors() = {};
    SheetColors().schemeName = GetSettingString(Id::ColorSchemeName);
    return SaveColorState();
  }

  // Members are initialised in the order of declaration, and the order matters: the pages at the
  // end take references to this copy, to warningAccepted_ and to snapshot_.
  std::unique_ptr<SettingsRecord> copy_ = std::make_unique<SettingsRecord>(CurrentSettings());
  bool warningAccepted_ = false;
  ColorPalette openingPalette_ = Colors().ansiPalette;
  // The marks and the light screen are noted before OpenColors runs, so that they show the session
  // as the user left it.
  bool colorsMarked_ = IsSettingsPartModified(SettingsPart::Colors);
  bool terminalMarked_ = IsSettingsPartModified(SettingsPart::Terminal);
  bool lightScreenAtOpening_ = IsSettingOn(Id::InverseVideo);
  bool linkMarked_ = IsSettingsPartModified(SettingsPart::ColorsLink);
  ColorSnapshot snapshot_ = OpenColors();
  AnsiColorPage colors_{static_cast<int>(DisplaySheetPage::AnsiColors), snapshot_};
  AttributeColorPage attributeColors_{static_cast<int>(DisplaySheetPage::Colors), snapshot_};
  TerminalFontPage font_{static_cast<int>(DisplaySheetPage::Font), *copy_};
  ScreenSetupPage screen_{static_cast<int>(DisplaySheetPage::Screen), *copy_, warningAccepted_};
  WindowOptionsPage window_{static_cast<int>(DisplaySheetPage::WindowOptions), *copy_};
};

}  // namespace

void ShowDisplaySheet(DisplaySheetPage page) {
  // Checked before the page is exchanged for its ANSI form, because the table knows the colour
  // page only as Colors.
  for (const auto& [entry, command] : kEntryCommands) {
    if (entry == page && !IsCommandAvailable(command)) return;
  }
  // The two colour pages have different numbers, and only the one for the model in use is in the
  // sheet, so the starting page has to match.
  if (page == DisplaySheetPage::Colors && IsSettingOn(Id::UseAnsiColor)) page = DisplaySheetPage::AnsiColors;
  DisplaySheet sheet;
  // With no page available the function returns without showing the sheet.
  if (!sheet.SetAvailable()) return;
  sheet.Run(DialogOwner(), static_cast<int>(page));
}

}  // namespace terminal
