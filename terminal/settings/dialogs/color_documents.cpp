#include "terminal/settings/dialogs/color_documents.h"

#include "base/path.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/window/palette.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/color_setup_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/dialogs/color_sheet_state.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/session_colors.h"

namespace terminal {
namespace {

constexpr DWORD kSaveColorsHelp = 353;
constexpr DWORD kOpenColorsHelp = 354;

// The explorer style adds the prompts' template, whose placeholder shows where the buttons stand; the older style
// names its OK button for what it does.
class ColorFileDialog : public FileDialog {
 public:
  explicit ColorFileDialog(bool saving) {
    save = saving;
    explorerTemplate = IDD_SETTINGS_FILE_PROMPT;
    // Only the explorer style can hide the patterns as the shell hides extensions; the older one always shows them.
    const bool explorer = App().mode.Has(AppMode::NewShell);
    filterId = explorer ? FilterForShell(IDS_COLOR_FILTER) : IDS_COLOR_FILTER + 1;
    title = LoadLangString(saving ? IDS_SAVE_FILE_TITLE : IDS_OPEN_FILE_TITLE);
    helpContext = saving ? kSaveColorsHelp : kOpenColorsHelp;
    // The explorer style opens whatever name is typed, and the loader reports a file that is not there; the older
    // style wants the file to exist and, either way, a file that may be written.
    mustExist = !explorer;
    const DWORD savingFlags = OFN_NOREADONLYRETURN | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const DWORD oldStyleFlags = OFN_NOREADONLYRETURN | OFN_OVERWRITEPROMPT;
    flags = OFN_NOCHANGEDIR | (saving ? savingFlags | (explorer ? OFN_PATHMUSTEXIST : 0) : 0) |
            (explorer ? 0 : oldStyleFlags);
    const std::string& last = SheetColors().documentPath;
    folder = last.empty() ? GetUserDirectory() : std::string(base::FolderOf(last));
    if (saving && !last.empty()) name = std::string(base::FileNameOf(last));
  }

 private:
  void OnReady() override {
    if (Explorer()) return StandButtonsAt(IDC_PROMPT_BUTTONS_PLACE);
    SetDlgItemTextA(Dialog(), IDOK, LoadLangString(save ? IDS_OK_BUTTON : IDS_SELECT_BUTTON).c_str());
  }
};

}  // namespace

std::optional<std::string> OpenColorFile(HWND owner) {
  ColorFileDialog dialog(false);
  if (!dialog.Run(owner) || !LoadDocumentFile(DocumentKind::Colors, dialog.name)) return std::nullopt;
  SheetColors().documentPath = dialog.name;
  return dialog.name;
}

std::optional<std::string> SaveColorFile(HWND owner, const ColorContents& colors) {
  ColorFileDialog dialog(true);
  if (!dialog.Run(owner)) return std::nullopt;
  if (!SaveDocumentFile(DocumentKind::Colors, dialog.name, SaveOption::FinalName | SaveOption::Copy,
                        {.colors = colors}))
    return std::nullopt;
  SheetColors().documentPath = dialog.name;
  return dialog.name;
}

ColorContents AnsiColorsToSave() {
  ColorContents colors = TakeColors();
  const AttributeColorTable mono = MonoAttributeColors();
  for (size_t index = 0; index < kStoredColorCount; ++index)
    (*colors.attributes)[index] = {mono[index].background, mono[index].foreground};
  // Blinking on and bold off, unless the site keeps them as they are.
  StoredAttributeOptions& options = *colors.options;
  if (IsSettingModifiable(SettingId::BlinkCharacters)) options.blink = true;
  options.underline = true;
  if (IsSettingModifiable(SettingId::BoldCharacters)) options.bold = false;
  return colors;
}

void UnlinkColors(HWND sheet) {
  if (GetSettingString(SettingId::LinkedColors).empty()) return;
  SetSettingText(SettingId::LinkedColors, "");
  SetSettingsModified(SettingsPart::ColorsLink);
  SetWindowTextA(sheet, LoadLangString(IDS_DISPLAY_SETUP_UNLINKED).c_str());
}

}  // namespace terminal
