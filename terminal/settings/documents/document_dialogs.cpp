#include "terminal/settings/documents/document_dialogs.h"

#include <windows.h>

#include <dlgs.h>

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/product_text.h"
#include "terminal/services/setting_controls.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/shortcuts.h"
#include "terminal/settings/documents/summary_dialog.h"
#include "terminal/settings/format/older_file.h"
#include "terminal/shell/frame/new_session.h"

namespace terminal {
namespace {

constexpr DWORD kSaveHelp = 301;
constexpr DWORD kOpenHelp = 303;
constexpr size_t kLongestSummaryTitle = 31;
constexpr std::string_view kWidestShortName = "wwwwwwww.www ";
constexpr size_t kShortestJudgedExtension = 3;
// Room for the patterns of the session documents that the product locator gives.
constexpr size_t kLongestDocumentPatterns = MAX_PATH;
// How many types the type lists show at once.
constexpr int kOlderTypeListItems = 6;
constexpr int kSaveTypeListItems = 7;

// In the order of the type list.
constexpr DocumentKind kListedKinds[] = {DocumentKind::Session,   DocumentKind::KeyMap,   DocumentKind::Toolbars,
                                         DocumentKind::Colors,    DocumentKind::Hotspots, DocumentKind::Menus,
                                         DocumentKind::Connection};

class DocumentDialog : public FileDialog {
 public:
  DocumentDialog() {
    filterId = FilterForShell(IDS_DOCUMENT_FILTER);
    flags = OFN_NOCHANGEDIR;
    folder = App().settingsFile.empty() ? GetUserDirectory() : std::string(base::FolderOf(App().settingsFile));
  }

  DocumentKind Kind() const {
    return kListedKinds[std::clamp<size_t>(static_cast<size_t>(filterIndex), 1, std::size(kListedKinds)) - 1];
  }
  bool IsSession() const { return Kind() == DocumentKind::Session; }
};

class OpenDialog : public DocumentDialog {
 public:
  OpenDialog() {
    title = LoadLangString(IDS_OPEN_SETTINGS_TITLE);
    helpContext = kOpenHelp;
    explorerTemplate = IDD_OPEN_SETTINGS;
    olderTemplate = IDD_OPEN_SETTINGS_OLDER;
    name = std::string(base::FileNameOf(App().settingsFile));
  }

  DocumentToOpen choice;

 private:
  void OnReady() override {
    StandButtonsAt(IDC_DOCUMENT_BUTTONS_PLACE);
    if (!Explorer()) usek::FitDropDownList(GetDlgItem(Dialog(), cmb1), kOlderTypeListItems);
    LineUpWithFileList({IDC_OPEN_NEW_WINDOW, IDC_OPEN_CONNECT, IDC_OPEN_LINK});
    Item(IDC_OPEN_LINK).Show(IsSettingOn(SettingId::DisplayLinkCheckBox));
    Item(IDC_OPEN_CONNECT).SetChecked(true);
  }

  void OnTypeChanged() override {
    // The older style proposes the settings file chosen last where it is of the type; the explorer style keeps the
    // current document's name.
    if (!Explorer()) ProposeName(LastChosenOfType());
    Item(IDC_OPEN_LINK).SetChecked(false);
    Item(IDC_OPEN_LINK).Enable(!IsSession());
    Item(IDC_OPEN_CONNECT).Enable(IsSession() || Kind() == DocumentKind::Connection);
    ShowNewWindowBox(false);
  }

  void OnSelectionChanged() override {
    if (Explorer()) return ShowNewWindowBox(IsSession() && FindProgramForExtension(TypedPath()));
    // The older style judges the name as it is typed: one with another extension than a session's is opened in a
    // new window.
    if (!IsSession()) return;
    const win::Control box = Item(IDC_OPEN_NEW_WINDOW);
    if (HasForeignExtension(Item(edt1).Text())) {
      box.SetChecked(true);
      box.Enable(false);
    } else if (!box.Enabled()) {
      box.Enable(true);
      box.SetChecked(false);
    }
  }

  // An extension counts where it has at least three characters.
  static bool HasForeignExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot - 1 < kShortestJudgedExtension) return false;
    const std::string extension = base::ToLower(name.substr(dot + 1));
    return base::ToLower(GetAppObjectText(kLongestDocumentPatterns)).find(extension) == std::string::npos;
  }

  // The older style appends a session's extension only while the first type is chosen and the session has a
  // document; otherwise a name typed without an extension is taken as it is.
  std::string DefaultExtension(int index) const override {
    const std::string own = DocumentDialog::DefaultExtension(index);
    if (Explorer() || (index == 1 && !App().settingsFile.empty())) return own;
    return LoadLangString(IDS_OLDER_SETTINGS_EXTENSION);
  }

  std::string LastChosenOfType() const {
    const std::string& last = App().lastChosenFile;
    const std::string_view wanted = DocumentExtension(Kind());
    const bool anyType = DefaultExtension(filterIndex) == "*";
    if (last.empty() || (!anyType && !base::EqualsIgnoringCase(base::ExtensionOf(last), wanted))) return {};
    // Shown without its folder where that is the folder that the dialog starts in.
    const bool here = base::EqualsIgnoringCase(base::FolderOf(last), base::FolderOf(folder + "\\"));
    return here ? std::string(base::FileNameOf(last)) : last;
  }

  void ShowNewWindowBox(bool otherProgram) {
    const bool offered = IsSession() && FindCommandDescriptor(CommandId::FileNewSession).switchedOn;
    Item(IDC_OPEN_NEW_WINDOW).Enable(offered && !otherProgram);
    Item(IDC_OPEN_NEW_WINDOW).SetChecked(otherProgram || (offered && wantsNewWindow_));
  }

  void OnCommand(int id, int) override {
    if (id == IDC_OPEN_NEW_WINDOW) wantsNewWindow_ = Item(id).Checked();
  }

  bool OnFileOk(const std::string& path) override {
    const bool declined = Item(IDC_OPEN_CONNECT) && !Item(IDC_OPEN_CONNECT).Checked();
    const bool newWindow = IsSession() && (Item(IDC_OPEN_NEW_WINDOW).Checked() || FindProgramForExtension(path));
    choice = {path, Kind(), newWindow, Item(IDC_OPEN_LINK).Checked(), !declined};
    if (!choice.link || CheckSettingsFile(path) != DocumentType::Session) return true;
    ShowMessage(IDS_CANNOT_LINK_SESSION, kError, {path});
    return false;
  }

  bool wantsNewWindow_ = IsConnected();
};

class SaveDialog : public DocumentDialog {
 public:
  SaveDialog() {
    save = true;
    title = LoadLangString(App().mode.Has(AppMode::Embedded) ? IDS_SAVE_COPY_TITLE : IDS_SAVE_SETTINGS_TITLE);
    button = LoadLangString(IDS_OK_BUTTON);
    helpContext = kSaveHelp;
    explorerTemplate = IDD_SAVE_SETTINGS;
    olderTemplate = IDD_SAVE_SETTINGS_OLDER;
    name = App().settingsFile.empty() ? DefaultDocumentName() : std::string(base::FileNameOf(App().settingsFile));
    if (App().settingsFile.empty() && !name.empty()) name += DocumentExtension(DocumentKind::Session);
  }

  bool shortcut = false;

  // The older style makes the folder of a part document the one that transfers look in next; a session document's
  // folder, and any that the explorer style chose, is left out of it.
  bool SetsTransferFolder() const { return !Explorer() && !IsSession(); }

 private:
  void OnReady() override {
    StandButtonsAt(IDC_DOCUMENT_BUTTONS_PLACE);
    Item(stc2).SetText(LoadLangString(IDS_SAVE_TYPE_LABEL));
    Item(IDC_SAVE_SUMMARY).Enable(IsCommandAvailable(CommandId::FileProperties));
    Item(IDC_SAVE_SHORTCUT).Show(IsSettingModifiable(SettingId::CreateShortcut));
    Item(IDC_SAVE_SHORTCUT_FOLDER).Show(IsSettingModifiable(SettingId::ShortcutFolder));
    usek::FitDropDownList(GetDlgItem(Dialog(), cmb1), Explorer() ? kSaveTypeListItems : kOlderTypeListItems);
  }

  void OnTypeChanged() override {
    ProposeName(IsSession() ? name : "");
    ShowShortcutLine();
  }

  void ShowShortcutLine() {
    Item(IDC_SAVE_SHORTCUT).SetText(ShortcutLineText());
    Item(IDC_SAVE_SHORTCUT).SetChecked(IsSession() && IsSettingOn(SettingId::CreateShortcut));
    Item(IDC_SAVE_SHORTCUT).Enable(IsSession());
    Item(IDC_SAVE_SHORTCUT_FOLDER).Enable(IsSession());
  }

  void OnCommand(int id, int) override {
    // The summary is of the document under the name in the dialog; the title chosen there is proposed when it opens
    // again.
    if (id == IDC_SAVE_SUMMARY) {
      const std::string typed = TypedPath();
      ShowSummaryInfoDialog(Dialog(), typed.empty() ? App().settingsFile : typed, &summaryTitle_);
    }
    if (id != IDC_SAVE_SHORTCUT_FOLDER) return;
    ShowShortcutFolderDialog(Dialog());
    ShowShortcutLine();
  }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DRAWITEM || wParam != lst1) return false;
    DrawFileWithTitle(*win::FromParam<DRAWITEMSTRUCT>(lParam));
    return true;
  }

  bool OnFileOk(const std::string& path) override {
    if (IsSession() && IsLinkedFileName(path)) {
      ShowMessage(IDS_NAME_IS_LINKED, kError, {path});
      return false;
    }
    if (!ConfirmOverwrite(Dialog(), path)) return false;
    // A session document gets its shortcut, once it is saved, where shortcuts are made and the name can have one.
    shortcut = IsSession() && IsSettingOn(SettingId::CreateShortcut) && Item(IDC_SAVE_SHORTCUT).Checked() &&
               CheckFileNameUsable(path, false);
    return true;
  }

  std::string summaryTitle_ = GetSettingString(SettingId::ConnectionName).substr(0, kLongestSummaryTitle);
};

}  // namespace

namespace {

// The title that an older settings file stores; only a file named as a settings file is read.
std::string OlderFileDescription(const std::string& name) {
  const std::string extension = "." + std::string(base::TrimLeft(LoadLangString(IDS_SETTINGS_EXTENSION), "."));
  if (!base::EqualsIgnoringCase(base::ExtensionOf(name), extension)) return {};
  const auto bytes = win::ReadWholeFile(name, UINT16_MAX);
  return bytes ? OlderFileTitle(*bytes) : "";
}

win::Font LightFixedFont() {
  LOGFONTA font{};
  GetObjectA(GetStockObject(SYSTEM_FIXED_FONT), sizeof font, &font);
  font.lfWeight = FW_LIGHT;
  return win::Font{CreateFontIndirectA(&font)};
}

}  // namespace

void DrawFileWithTitle(const DRAWITEMSTRUCT& item) {
  const std::string name = win::ListControl{item.hwndItem}.ItemText(static_cast<int>(item.itemID));
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const win::SavedDc saved(item.hDC);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const std::string title = name.size() < kWidestShortName.size() ? OlderFileDescription(name) : "";
  SIZE column{};
  GetTextExtentPoint32A(item.hDC, kWidestShortName.data(), static_cast<int>(kWidestShortName.size()), &column);
  // A name with a title beside it keeps to its column.
  RECT nameArea = item.rcItem;
  if (!title.empty()) nameArea.right = std::min(nameArea.right, item.rcItem.left + column.cx);
  ExtTextOutA(item.hDC, item.rcItem.left, item.rcItem.top, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
  ExtTextOutA(item.hDC, item.rcItem.left, item.rcItem.top, ETO_CLIPPED, &nameArea, name.c_str(),
              static_cast<UINT>(name.size()), nullptr);
  if (title.empty()) return;
  static const win::Font light = LightFixedFont();
  SelectObject(item.hDC, light.Get() ? static_cast<HGDIOBJ>(light.Get()) : GetStockObject(SYSTEM_FIXED_FONT));
  ExtTextOutA(item.hDC, item.rcItem.left + column.cx, item.rcItem.top, ETO_CLIPPED, &item.rcItem, title.c_str(),
              static_cast<UINT>(title.size()), nullptr);
}

namespace {
// The type in the dialogs' list of the document that was opened last, from 0.
int currentType = 0;
}  // namespace

void SetCurrentDocumentType(DocumentKind kind) {
  const auto* listed = std::ranges::find(kListedKinds, kind);
  currentType = listed == std::end(kListedKinds) ? 0 : static_cast<int>(listed - std::begin(kListedKinds));
}

int GetDocumentKind() { return currentType + 1; }

std::optional<DocumentToOpen> AskDocumentToOpen() {
  static int lastType = 1;
  OpenDialog dialog;
  dialog.filterIndex = lastType;
  const bool chosen = dialog.Run(DialogOwner());
  App().commandErrorStatus = chosen ? CommandStatus::Success : CommandStatus::FileNotFound;
  if (!chosen) return std::nullopt;
  lastType = dialog.filterIndex;
  return dialog.choice;
}

// The open and the save dialog each start from the type that was chosen in it last.
std::optional<DocumentToSave> AskDocumentToSave() {
  static int lastType = 1;
  SaveDialog dialog;
  dialog.filterIndex = lastType;
  const bool chosen = dialog.Run(DialogOwner());
  App().commandErrorStatus = chosen ? CommandStatus::Success : CommandStatus::SaveCancelled;
  if (chosen) lastType = dialog.filterIndex;
  if (chosen && dialog.SetsTransferFolder()) SetTransferDirectories(dialog.name);
  return chosen ? std::optional(DocumentToSave{dialog.name, dialog.Kind(), dialog.shortcut}) : std::nullopt;
}

std::string DefaultDocumentName() {
  using vcom::Property;
  const vcom::Connection& connection = CurrentConnection();
  std::string name(base::StemOf(connection.Text(Property::ConnectScript)));
  if (name.empty()) name = connection.Text(Property::Host);
  if (name.empty() && vcom::Describe(Property::ModemPhoneNumber).AppliesTo(connection.Transport())) {
    name = connection.Text(Property::ModemPhoneNumber);
  }
  if (name.empty() && vcom::Describe(Property::Baud).AppliesTo(connection.Transport())) {
    name = connection.Text(Property::Type) + " at " + vcom::ValueText(connection, Property::Baud);
  }
  return name.empty() ? name : base::SafeFileName(name);
}

}  // namespace terminal
