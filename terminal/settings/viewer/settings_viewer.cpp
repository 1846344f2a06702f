#include "terminal/settings/viewer/settings_viewer.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/resources/viewer_ids.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/shell_items.h"
#include "terminal/settings/viewer/listing_modes.h"
#include "terminal/settings/viewer/script/script_text.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kViewerHelp = 531;
constexpr int kPointsPerInch = 72;
// The list data of connection setting lines, counting down; settings carry their id, other lines 0.
constexpr LPARAM kFirstConnectionLine = -1;
constexpr std::string_view kConnectionLine = "ConnectionSetting ";
constexpr int kFieldMargin = 4;  // pixels between a font's cell and the edit field's border
constexpr std::size_t kScriptCapacity = 1024;
constexpr int kEditControls[] = {IDC_VIEWER_PATH, IDC_VIEWER_BROWSE, IDC_VIEWER_TEXT, IDC_VIEWER_NUMBER,
                                 IDC_VIEWER_SPIN, IDC_VIEWER_CHOICE, IDC_VIEWER_OFF,  IDC_VIEWER_ON};
// Secrets are never shown, whatever view is chosen.
constexpr Id kSecrets[] = {Id::ConnectionPassword, Id::FtpPassword, Id::ProfilePassword};

// What may let the host or a script run programs; the disabled listing shows them whatever their state.
constexpr Id kPermissions[] = {Id::EnableHostDirectory,       Id::EnableOleAutomation,   Id::EnableBasic,
                               Id::EnableBasicHost,           Id::EnableBasicLocal,      Id::EnableYcl,
                               Id::HostInitiatedCommands,     Id::EnableYclLocal,        Id::EnableTracing,
                               Id::EnableFileTransferReceive, Id::EnableFileTransferSend};

// The viewer's text for each part of the settings document that can be marked modified.
constexpr std::pair<SettingsPart, UINT> kPartTexts[] = {
    {SettingsPart::Terminal, IDS_VIEWER_TERMINAL_CHANGED},
    {SettingsPart::Connection, IDS_VIEWER_CONNECTION_CHANGED},
    {SettingsPart::KeyMap, IDS_VIEWER_KEY_MAP_CHANGED},
    {SettingsPart::MouseMap, IDS_VIEWER_MOUSE_MAP_CHANGED},
    {SettingsPart::Toolbars, IDS_VIEWER_TOOLBARS_CHANGED},
    {SettingsPart::Hotspots, IDS_VIEWER_HOTSPOTS_CHANGED},
    {SettingsPart::DisabledKeys, IDS_VIEWER_SWITCHED_OFF_KEYS_CHANGED},
    {SettingsPart::Colors, IDS_VIEWER_COLORS_CHANGED},
    {SettingsPart::Tabs, IDS_VIEWER_TABS_CHANGED},
    {SettingsPart::OtherTabs, IDS_VIEWER_OTHER_TABS_CHANGED},
    {SettingsPart::WindowPlacement, IDS_VIEWER_WINDOW_CHANGED},
    {SettingsPart::UserKeys, IDS_VIEWER_USER_KEYS_CHANGED},
    {SettingsPart::Menus, IDS_VIEWER_MENUS_CHANGED},
};

bool Has(const SettingItem& item, SettingFlag flag) { return item.flags.Has(flag); }

// On a double-byte system the list leaves out the number that heads a line ("#1234").
std::string ShownLine(std::string line) {
  constexpr size_t kNumberLength = 5;
  const bool numbered = line.size() >= kNumberLength && line[0] == '#' &&
                        std::all_of(line.begin() + 1, line.begin() + kNumberLength,
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  if (numbered && usek::IsDoubleByteSystem()) line.erase(0, kNumberLength);
  return line;
}

void AddLine(const win::ListControl& list, const std::string& line, LPARAM data) { list.Add(ShownLine(line), data); }

bool IsTextType(SettingType type) {
  switch (type) {
    case SettingType::Character:
    case SettingType::Text:
    case SettingType::CountedText:
    case SettingType::File:
    case SettingType::Folder:
      return true;
    default:
      return false;
  }
}

bool IsNumberType(SettingType type) {
  return type == SettingType::Byte || type == SettingType::Short || type == SettingType::Long;
}

int DigitsOf(int number) { return static_cast<int>(std::to_string(number).size()); }

// How many characters the edit control takes.
int FieldWidth(const SettingItem& item) {
  if (IsNumberType(item.type)) return DigitsOf(item.maximum);
  if (IsTextSetting(item.id)) return item.size - 1;
  return item.size;
}

// The external name without its marks: a leading non-letter, and the ")" that closes a leading "(".
std::string PlainExternalName(const SettingItem& item) {
  std::string_view name = item.externalName;
  if (name.starts_with('(') && name.ends_with(')')) name.remove_suffix(1);
  if (!name.empty() && !std::isalpha(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  return std::string(name);
}

class SettingsViewer : public HelpedDialog {
 public:
  SettingsViewer()
      : HelpedDialog(IDD_SETTINGS_VIEWER, kViewerHelp),
        edited_(new (std::nothrow) SettingsRecord()),
        opened_(new (std::nothrow) SettingsRecord()) {
    if (!Ready()) return;
    *edited_ = CurrentSettings();
    // The settings that the registry or the connection keeps are edited here too, and reach their place on OK.
    edited_->holdsGlobals = true;
    for (const Id id : SettingOrder()) {
      if (!GetSettingItem(id).flags.Has(SettingFlag::PerSession)) TakeOutsideValue(id);
    }
    *opened_ = *edited_;
    SettingItem& ports = GetSettingItem(Id::NumberOfComPorts);
    if (!SettingIsDefault(Id::NumberOfComPorts, *edited_, DefaultSet::BuiltIn)) ports.flags.Set(SettingFlag::Named);
  }

  bool Ready() const { return edited_ && opened_; }

 private:
  bool ScriptView() const { return Item(IDC_VIEWER_SCRIPT_NAMES).Checked(); }
  // Texts are written as the chosen view's scripts write them.
  ScriptForm Form() const { return ScriptView() ? ScriptForm::Basic : ScriptForm::CommandLanguage; }

  DefaultSet ChosenSet() const {
    return Item(IDC_VIEWER_NOT_BUILT_IN).Checked() ? DefaultSet::BuiltIn : DefaultSet::Site;
  }

  bool IsConcealed(Id id) const {
    for (const Id secret : kSecrets)
      if (id == secret) return true;
    return id == Id::Answerback && edited_->IsOn(Id::AnswerbackConcealed);
  }

  std::string ListName(const SettingItem& item) const {
    if (ScriptView() && !item.externalName.empty()) return PlainExternalName(item);
    if (!ScriptView() && item.DescriptionId() != 0) {
      std::string text = LoadLangString(item.DescriptionId());
      if (!text.empty()) return text;
    }
    if (!item.internalName.empty() && item.size != 0)
      return "_" + std::string(item.internalName) + " = " + std::to_string(static_cast<int>(item.id));
    return {};
  }

  bool Editable(const SettingItem& item) const {
    if (!Has(item, SettingFlag::Changeable) || !Has(item, SettingFlag::Listed)) return false;
    return !ScriptView() || Has(item, SettingFlag::WritableProperty);
  }

  void OnInit() override {
    const std::string site = GetSiteDefaultsName();
    if (site.empty()) {
      Item(IDC_VIEWER_NOT_SITE).SetText(LoadLangString(IDS_VIEWER_NO_SITE));
      Item(IDC_VIEWER_NOT_SITE).Enable(false);
    } else {
      Item(IDC_VIEWER_NOT_SITE).SetText(LoadLangString(IDS_VIEWER_NOT_SITE, {site}));
    }
    Item(IDC_VIEWER_ALL).SetChecked(true);
    Item(IDC_VIEWER_DISPLAY_NAMES).SetChecked(true);
    ShowSettingsGroup();
  }

  bool OnOk() override {
    StorePendingEdit();
    // What is kept outside the record and was not edited here keeps what it has now, which the connection or another
    // program may have changed while the viewer was open.
    for (const Id id : SettingOrder()) {
      if (!GetSettingItem(id).flags.Has(SettingFlag::PerSession) && Unedited(id)) TakeOutsideValue(id);
    }
    CopySettingsRecord(CurrentSettings(), *edited_);
    return true;
  }

  // Taken as it is, without the follow-ups that storing some of these settings has.
  void TakeOutsideValue(Id id) {
    const auto index = static_cast<size_t>(id);
    if (IsTextSetting(id)) {
      edited_->texts[index] = GetSettingTextIn(id, CurrentSettings());
    } else {
      edited_->numbers[index] = GetSettingValueIn(id, CurrentSettings());
    }
  }

  bool Unedited(Id id) const {
    const auto index = static_cast<size_t>(id);
    return edited_->numbers[index] == opened_->numbers[index] && edited_->texts[index] == opened_->texts[index];
  }

  void OnCancel() override {
    StorePendingEdit();
    End(IDCANCEL);
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_VIEWER_LIST:
        if (code == LBN_SELCHANGE) {
          StorePendingEdit();
          ShowSettingDetails();
        }
        break;
      case IDC_VIEWER_ALL:
      case IDC_VIEWER_NOT_SITE:
      case IDC_VIEWER_NOT_BUILT_IN:
      case IDC_VIEWER_DISPLAY_NAMES:
      case IDC_VIEWER_SCRIPT_NAMES:
        if (code == BN_CLICKED) ShowSettingsGroup();
        break;
      case IDC_VIEWER_CHOICE:
        if (code == CBN_SELCHANGE) StoreAndUpdate();
        break;
      case IDC_VIEWER_OFF:
      case IDC_VIEWER_ON:
        if (code == BN_CLICKED) StoreAndUpdate();
        break;
      case IDC_VIEWER_PATH:
      case IDC_VIEWER_TEXT:
      case IDC_VIEWER_NUMBER:
        if (code == EN_CHANGE) StoreAndUpdate();
        break;
      case IDC_VIEWER_HELP:
        ShowHelpContext(kViewerHelp);
        break;
      case IDC_VIEWER_RESET:
        ResetViewedSetting();
        break;
      case IDC_VIEWER_RESTORE:
        RestoreViewedSetting();
        break;
      case IDC_VIEWER_SETTING_HELP:
        SettingsViewerHelp();
        break;
      case IDC_VIEWER_BROWSE:
        BrowseViewedFolder();
        break;
      case IDC_VIEWER_TERMINAL_FONT:
        if (code == BN_CLICKED) ShowTextFont();
        break;
      case IDC_VIEWER_KEYWORD:
        if (GetKeyState(VK_MENU) < 0) SettingsViewerKeyword();
        break;
      case IDC_VIEWER_RESET_ALL:
        // The shown setting first, since it may be one that the record does not keep for the session.
        StorePendingEdit();
        if (shown_ != Id::None && Editable(GetSettingItem(shown_)))
          ResetSettingToDefault(shown_, *edited_, DefaultSet::Site);
        ResetSettings(*edited_, DefaultSet::Site, StoreFlags{StoreFlag::KeepLocked} | StoreFlag::KeepSiteLocked);
        // The controls show the reset value before the list is refilled, which stores what they show.
        ShowSettingDetails();
        ShowSettingsGroup();
        break;
      default:
        break;
    }
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The spin control steps the number through the edit, which the store then checks.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->idFrom == IDC_VIEWER_SPIN &&
        reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS)
      PostMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_VIEWER_NUMBER, EN_CHANGE), 0);
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  void StoreAndUpdate() {
    StorePendingEdit();
    UpdateButtons();
    ShowDetailsText();
  }

  std::optional<Id> Selected() const {
    const auto data = List(IDC_VIEWER_LIST).SelectedData();
    if (!data || *data <= kFirstConnectionLine) return std::nullopt;
    return static_cast<Id>(*data);
  }

  // The setting last shown takes the value of its control, when that control is in use and the value fits.
  void StorePendingEdit() {
    if (shown_ == Id::None) return;
    const SettingItem& item = GetSettingItem(shown_);
    switch (item.type) {
      case SettingType::Boolean:
        if (IsWindowEnabled(Item(IDC_VIEWER_ON))) PutSettingValue(shown_, Item(IDC_VIEWER_ON).Checked(), *edited_);
        return;
      case SettingType::Enumeration: {
        const win::ListControl choice = List(IDC_VIEWER_CHOICE);
        if (IsWindowEnabled(choice) && choice.Selection() >= 0)
          PutSettingValue(shown_, item.minimum + choice.Selection(), *edited_);
        return;
      }
      case SettingType::Seconds:
        return;
      default:
        break;
    }
    if (IsTextType(item.type)) {
      const win::Control edit =
          Item(item.type == SettingType::File || item.type == SettingType::Folder ? IDC_VIEWER_PATH : IDC_VIEWER_TEXT);
      if (!IsWindowEnabled(edit)) return;
      const std::string text = edit.Text();
      if (static_cast<int>(text.size()) <= FieldWidth(item) && text != GetSettingTextIn(shown_, *edited_))
        PutSettingText(shown_, text, *edited_);
      return;
    }
    const win::Control edit = Item(IDC_VIEWER_NUMBER);
    if (!IsWindowEnabled(edit)) return;
    const auto number = edit.Number();
    if (number && *number >= item.minimum && *number <= item.maximum) PutSettingValue(shown_, *number, *edited_);
  }

  void ShowSettingsGroup() {
    StorePendingEdit();
    const ListingModes& modes = ViewerListingModes();
    for (const Id id : kPermissions) {
      SettingFlags& flags = GetSettingItem(id).flags;
      modes.disabled ? flags.Set(SettingFlag::Named) : flags.Clear(SettingFlag::Named);
    }
    const win::ListControl list = List(IDC_VIEWER_LIST);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    list.Clear();
    for (int n = 1; n < kSettingCount; ++n) {
      const SettingItem& item = GetSettingItem(static_cast<Id>(n));
      if (!IsInGroup(item)) continue;
      const std::string name = ListName(item);
      if (!name.empty()) AddLine(list, name, n);
    }
    AddModeLines(list);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    if (shown_ == Id::None || !list.SelectData(static_cast<LPARAM>(shown_))) list.Select(0);
    ShowSettingDetails();
  }

  // Whether the chosen group button and the listing modes list the setting.
  bool IsInGroup(const SettingItem& item) const {
    const ListingModes& modes = ViewerListingModes();
    if (!Has(item, SettingFlag::Named)) return false;
    if (modes.unsaved && (!Has(item, SettingFlag::Saved) || Has(item, SettingFlag::Registry))) return false;
    if (Item(IDC_VIEWER_ALL).Checked()) return true;
    if (modes.disabled && !Has(item, SettingFlag::Changeable)) return true;
    const SettingsRecord* saved = SavedSettingsRecord().get();
    if (modes.unsaved && saved) {
      // The connection's type is compared with the document only while the connection part is changed.
      if (item.id == Id::ConnectionType && !IsSettingsPartModified(SettingsPart::Connection)) return false;
      return !SettingsEqual(item.id, *edited_, *saved);
    }
    return !SettingIsDefault(item.id, *edited_, ChosenSet());
  }

  // The lines that are no settings: the modified parts, and the commands with their state. They carry no setting.
  void AddModeLines(const win::ListControl& list) const {
    const ListingModes& modes = ViewerListingModes();
    if (modes.unsaved) {
      for (const auto& [part, text] : kPartTexts) {
        if (part == SettingsPart::WindowPlacement && !IsSettingOn(Id::SaveWindowPosition)) continue;
        if (IsSettingsPartModified(part)) AddLine(list, ">> " + LoadLangString(text), 0);
      }
    }
    AddConnectionLines(list);
    if (!modes.disabled) return;
    const bool all = Item(IDC_VIEWER_ALL).Checked();
    for (const CommandDescriptor& command : CommandTable().subspan(1)) {
      const std::string_view name = command.names.substr(0, command.names.find(' '));
      if (name.empty() || (command.switchedOn && !all)) continue;
      AddLine(list,
              LoadLangString(command.switchedOn ? IDS_VIEWER_COMMAND_ON : IDS_VIEWER_COMMAND_OFF, {std::string(name)}),
              0);
    }
  }

  // One line for each name of the connection's settings text, which holds every setting of its type but the password.
  void AddConnectionLines(const win::ListControl& list) const {
    const auto words = vcom::SplitSettingsText(vcom::FullSettingsText(CurrentConnection()));
    if (!words) return;
    const auto settings = vcom::NamedSettings();
    // The words are names and values by turns.
    for (size_t w = 0; w < words->size(); w += 2) {
      const std::string& keyword = (*words)[w];
      const auto info = std::ranges::find_if(
          settings, [&](const vcom::SettingInfo& named) { return base::EqualsIgnoringCase(named.keyword, keyword); });
      if (info == settings.end() || info->property == vcom::Property::Password) continue;
      AddLine(list,
              ScriptView() ? std::string(kConnectionLine) + keyword
                           : LoadLangString(IDS_VIEWER_CONNECTION_SETTING, {keyword}),
              kFirstConnectionLine - static_cast<LPARAM>(info - settings.begin()));
    }
  }

  // A connection setting's value as the details show it.
  std::string ConnectionValue(const vcom::ConnectionSettings& settings, const vcom::SettingInfo& info) const {
    if (info.kind == vcom::SettingKind::Boolean) {
      if (ScriptView()) return settings.IsOn(info.property) ? "True" : "False";
      return LoadLangString(settings.IsOn(info.property) ? IDS_TRUE_VALUE : IDS_FALSE_VALUE);
    }
    const std::string value = vcom::ValueText(settings, info.property);
    return info.IsText() ? QuoteScriptText(value, kScriptCapacity, Form()) : value;
  }

  void ShowConnectionDetails(const vcom::SettingInfo& info) {
    const vcom::Connection& connection = CurrentConnection();
    vcom::ConnectionSettings defaults;
    defaults.SetText(vcom::Property::Type, connection.Text(vcom::Property::Type));
    const std::string value = ConnectionValue(connection, info);
    std::string details = LoadLangString(IDS_VIEWER_VALUES, {value, ConnectionValue(defaults, info)});
    if (ScriptView()) {
      details +=
          "\n.ConnectionSettings = " + QuoteScriptText(vcom::FullSettingsText(connection), kScriptCapacity, Form()) +
          "\n";
      details +=
          "If .ConnectionSetting(" + QuoteScriptText(info.keyword, kScriptCapacity, Form()) + ") = " + value + "\n";
    }
    Item(IDC_VIEWER_DETAILS).SetText(details);
  }

  void HideEditControls() {
    for (const int control : kEditControls) {
      Item(control).Show(false);
      Item(control).Enable(false);
    }
  }

  void ShowControl(int control, bool editable) {
    Item(control).Show(true);
    Item(control).Enable(editable);
  }

  void ShowSettingDetails() {
    HideEditControls();
    shown_ = Id::None;
    const auto data = List(IDC_VIEWER_LIST).SelectedData();
    if (data && *data <= kFirstConnectionLine) {
      ShowConnectionDetails(vcom::NamedSettings()[static_cast<size_t>(kFirstConnectionLine - *data)]);
      UpdateButtons();
      return;
    }
    const auto id = Selected();
    if (!id || *id == Id::None) {
      Item(IDC_VIEWER_DETAILS).SetText("");
      UpdateButtons();
      return;
    }
    const SettingItem& item = GetSettingItem(*id);
    const bool editable = Editable(item);
    switch (item.type) {
      case SettingType::Boolean:
        Item(IDC_VIEWER_OFF).SetText(ValueName(*id, 0));
        Item(IDC_VIEWER_ON).SetText(ValueName(*id, 1));
        Item(IDC_VIEWER_OFF).SetChecked(!edited_->IsOn(*id));
        Item(IDC_VIEWER_ON).SetChecked(edited_->IsOn(*id));
        ShowControl(IDC_VIEWER_OFF, editable);
        ShowControl(IDC_VIEWER_ON, editable);
        break;
      case SettingType::Enumeration: {
        const win::ListControl choice = List(IDC_VIEWER_CHOICE);
        choice.Clear();
        const int last = editable ? std::max(item.maximum, edited_->Number(*id)) : edited_->Number(*id);
        for (int value = item.minimum; value <= last; ++value) choice.Add(ValueName(*id, value), value);
        choice.SelectData(edited_->Number(*id));
        ShowControl(IDC_VIEWER_CHOICE, editable);
        break;
      }
      case SettingType::File:
      case SettingType::Folder:
        Item(IDC_VIEWER_PATH).LimitText(FieldWidth(item));
        Item(IDC_VIEWER_PATH).SetText(edited_->Text(*id));
        ShowControl(IDC_VIEWER_PATH, editable);
        if (item.type == SettingType::Folder || *id == Id::HostsFile) ShowControl(IDC_VIEWER_BROWSE, editable);
        break;
      case SettingType::Character:
      case SettingType::Text:
      case SettingType::CountedText: {
        const win::Control edit = Item(IDC_VIEWER_TEXT);
        edit.Send(EM_SETPASSWORDCHAR, IsConcealed(*id) ? '*' : 0);
        edit.LimitText(FieldWidth(item));
        edit.SetText(GetSettingTextIn(*id, *edited_));
        ShowControl(IDC_VIEWER_TEXT, editable);
        break;
      }
      case SettingType::Seconds:
        break;
      default:
        Item(IDC_VIEWER_NUMBER).LimitText(FieldWidth(item) + (item.minimum < 0 ? 1 : 0));
        Item(IDC_VIEWER_SPIN).Send(UDM_SETRANGE32, item.minimum, item.maximum);
        Item(IDC_VIEWER_NUMBER).SetNumber(edited_->Number(*id));
        ShowControl(IDC_VIEWER_NUMBER, editable);
        ShowControl(IDC_VIEWER_SPIN, editable);
        break;
    }
    shown_ = *id;
    UpdateButtons();
    ShowDetailsText();
  }

  std::string ValueName(Id id, int value) const {
    const SettingItem& item = GetSettingItem(id);
    if (ScriptView() && (Has(item, SettingFlag::ReadableProperty) || Has(item, SettingFlag::WritableProperty))) {
      // As the automation interface writes it: the constant of an enumerated value, True or False for a switch.
      std::string name = Automation().ScriptValueName(id, value);
      if (name.empty() && item.type == SettingType::Boolean)
        name = (Has(item, SettingFlag::InverseKeyword) ? value == 0 : value != 0) ? "True" : "False";
      if (!name.empty()) return name;
    }
    // A setting whose keyword says the opposite of its name is shown by the sense of its name.
    if (item.type == SettingType::Boolean && Has(item, SettingFlag::InverseKeyword)) value = value ? 0 : 1;
    return FormatSettingValueIn(NameForm::Display, id, value, *edited_);
  }

  // A value as the details show it: by name for a choice, quoted for a text, hidden for a secret.
  std::string ShownValue(Id id, const SettingsRecord& record) const {
    const SettingItem& item = GetSettingItem(id);
    if (IsConcealed(id)) return LoadLangString(IDS_VIEWER_CONCEALED);
    if (item.type == SettingType::Boolean || item.type == SettingType::Enumeration)
      return ValueName(id, record.Number(id));
    if (IsTextType(item.type)) return QuoteScriptText(GetSettingTextIn(id, record), kScriptCapacity, Form());
    return GetSettingTextIn(id, record, NameForm::Display);
  }

  std::string ShownDefault(Id id) const {
    const SettingItem& item = GetSettingItem(id);
    if (IsConcealed(id)) return LoadLangString(IDS_VIEWER_CONCEALED);
    if (item.type == SettingType::Boolean || item.type == SettingType::Enumeration)
      return ValueName(id, GetSettingDefault(id, ChosenSet()));
    const std::string text = GetSettingDefaultText(id, ChosenSet(), NameForm::Display);
    return IsTextType(item.type) ? QuoteScriptText(text, kScriptCapacity, Form()) : text;
  }

  void ShowDetailsText() {
    if (shown_ == Id::None) return;
    const SettingItem& item = GetSettingItem(shown_);
    std::string details =
        LoadLangString(IDS_VIEWER_VALUES, {ShownValue(shown_, CurrentSettings()), ShownDefault(shown_)});
    if (IsNumberType(item.type))
      details += LoadLangString(IDS_VIEWER_NUMBER_LIMITS, {std::to_string(item.minimum), std::to_string(item.maximum)});
    else if (IsTextType(item.type))
      details += LoadLangString(IDS_VIEWER_TEXT_LIMIT, {std::to_string(FieldWidth(item))});
    if (ViewerListingModes().internalNames) details += "Internal name: _" + std::string(item.internalName) + "\n";
    if (!Has(item, SettingFlag::Saved))
      details += LoadLangString(Has(item, SettingFlag::Registry) ? IDS_VIEWER_IN_REGISTRY : IDS_VIEWER_NOT_SAVED);
    if (ScriptView()) {
      const std::string name = PlainExternalName(item);
      const std::string value = ShownValue(shown_, *edited_);
      if (Has(item, SettingFlag::WritableProperty))
        details += "." + name + " = " + value + "\n";
      else if (Has(item, SettingFlag::ReadableProperty))
        details += "If ." + name + " = " + value + "\n";
      else
        details += LoadLangString(IDS_VIEWER_NOT_SCRIPTED);
      if (ViewerListingModes().keywords && Has(item, SettingFlag::HasKeyword)) {
        details += LoadLangString(IDS_VIEWER_SET_KEYWORD, {GetSettingKeyword(shown_)});
        if (Has(item, SettingFlag::InverseKeyword)) details += LoadLangString(IDS_VIEWER_SET_INVERTED);
      }
    }
    if (ViewerListingModes().disabled && !Has(item, SettingFlag::Changeable))
      details += LoadLangString(Has(item, SettingFlag::Unlockable) ? IDS_VIEWER_LOCKED : IDS_VIEWER_SITE_LOCKED);
    Item(IDC_VIEWER_DETAILS).SetText(details);
  }

  void UpdateButtons() {
    const bool editable = shown_ != Id::None && Editable(GetSettingItem(shown_));
    Item(IDC_VIEWER_RESET).Enable(editable && !SettingIsDefault(shown_, *edited_, ChosenSet()));
    Item(IDC_VIEWER_RESTORE).Enable(editable && DiffersFromSession(shown_));
    Item(IDC_VIEWER_SETTING_HELP).Enable(shown_ != Id::None && HasHelp(GetSettingItem(shown_)));
  }

  // Whether the edited value is another than the session's, wherever the session keeps it.
  bool DiffersFromSession(Id id) const {
    if (IsTextSetting(id)) return GetSettingTextIn(id, *edited_) != GetSettingTextIn(id, CurrentSettings());
    return GetSettingValueIn(id, *edited_) != GetSettingValueIn(id, CurrentSettings());
  }

  bool HasHelp(const SettingItem& item) const {
    if (!Has(item, SettingFlag::HasHelp)) return false;
    if (ScriptView())
      return item.flags.HasAny(SettingFlags{SettingFlag::ReadableProperty} | SettingFlag::WritableProperty);
    return item.flags.HasAny(SettingFlags{SettingFlag::Listed} | SettingFlag::ReadableProperty);
  }

  std::optional<std::string> AskWord() const {
    const usek::InputRequest request{LoadLangString(IDS_VIEWER_KEYWORD_TITLE),
                                     LoadLangString(IDS_VIEWER_KEYWORD_PROMPT)};
    auto word = usek::InputBox(Hwnd(), request);
    if (!word || word->empty()) return std::nullopt;
    return word;
  }

  void SettingsViewerKeyword() {
    const auto word = AskWord();
    if (!word) return;
    ListingModes& modes = ViewerListingModes();
    switch (MatchListingWord(*word)) {
      case ListingWord::MakeCode:
        if (const auto phrase = AskWord()) win::SetClipboardText(Hwnd(), ListingCodeText(*phrase));
        return;
      case ListingWord::InternalNames:
        modes.internalNames = !modes.internalNames;
        return ShowDetailsText();
      case ListingWord::Disabled:
        modes.disabled = !modes.disabled;
        return ShowSettingsGroup();
      case ListingWord::Unsaved:
        modes.unsaved = !modes.unsaved;
        return ShowSettingsGroup();
      case ListingWord::Keywords:
        modes.keywords = !modes.keywords;
        return ShowDetailsText();
      case ListingWord::AllSettings:
        for (int n = 1; n < kSettingCount; ++n) {
          if (n != static_cast<int>(Id::ConnectionSettings))
            GetSettingItem(static_cast<Id>(n)).flags.Set(SettingFlag::Named);
        }
        return ShowSettingsGroup();
      case ListingWord::TextsOnly:
        for (int n = 1; n < kSettingCount; ++n) {
          SettingItem& item = GetSettingItem(static_cast<Id>(n));
          if (item.type != SettingType::Text || !Has(item, SettingFlag::Listed)) item.flags.Clear(SettingFlag::Named);
        }
        return ShowSettingsGroup();
      case ListingWord::None:
        MessageBeep(MB_ICONERROR);
        return;
    }
  }

  // Help on the setting by its name in the chosen view.
  void SettingsViewerHelp() const {
    const win::ListControl list = List(IDC_VIEWER_LIST);
    if (list.Selection() < 0) return;
    ShowHelpKeyword(list.ItemText(list.Selection()), ScriptView() ? HelpFile::Automation : HelpFile::Settings);
  }

  // A folder from the system's chooser, or the hosts file from an open dialog, into the path field.
  void BrowseViewedFolder() {
    if (shown_ == Id::None) return;
    const win::Control path = Item(IDC_VIEWER_PATH);
    std::optional<std::string> chosen;
    if (shown_ == Id::HostsFile) {
      FileDialog dialog;
      // The chooser starts from the hosts file that the communications library uses, whatever the field holds.
      dialog.name = vcom::HostsFile();
      dialog.filterId = FilterForShell(IDS_ALL_FILES_FILTER_PLAIN);
      if (dialog.Run(Hwnd())) chosen = base::ToLower(dialog.name);
    } else {
      std::string start = path.Text();
      if (start.empty()) start = GetUserDirectory();
      if (start.size() > 1 && start.back() == '\\') start.pop_back();
      chosen = BrowseForFolder(Hwnd(), start, LoadLangString(IDS_BROWSE_FOLDER_TITLE),
                               LoadLangString(GetSettingItem(shown_).DescriptionId()));
    }
    if (!chosen) return;
    path.SetText(*chosen);
    StoreAndUpdate();
  }

  // The text field in the edited terminal font, or in the dialog's own.
  void ShowTextFont() {
    const win::Control edit = Item(IDC_VIEWER_TEXT);
    if (!Item(IDC_VIEWER_TERMINAL_FONT).Checked()) {
      edit.Send(WM_SETFONT, static_cast<WPARAM>(SendMessageA(Hwnd(), WM_GETFONT, 0, 0)), TRUE);
      textFont_ = {};
      return;
    }
    LOGFONTA font{};
    const win::WindowDc screen;
    // The field keeps its height, so a large terminal font is shown as large as fits.
    RECT field{};
    GetClientRect(edit, &field);
    const int height = MulDiv(edited_->Number(Id::FontSize), GetDeviceCaps(screen, LOGPIXELSY), kPointsPerInch);
    font.lfHeight = -std::min<int>(height, field.bottom - kFieldMargin);
    font.lfWeight = edited_->Number(Id::FontWeight);
    font.lfCharSet = static_cast<BYTE>(edited_->Number(Id::FontCharSet));
    lstrcpynA(font.lfFaceName, edited_->Text(Id::FontName).c_str(), LF_FACESIZE);
    // The field lets go of the earlier font before it is deleted.
    win::Font chosen{CreateFontIndirectA(&font)};
    edit.Send(WM_SETFONT, reinterpret_cast<WPARAM>(chosen.Get()), TRUE);
    textFont_ = std::move(chosen);
  }

  void RestoreViewedSetting() {
    StorePendingEdit();
    if (shown_ != Id::None) CopySetting(shown_, *edited_, CurrentSettings());
    ShowSettingDetails();
  }

  void ResetViewedSetting() {
    StorePendingEdit();
    if (shown_ != Id::None) ResetSettingToDefault(shown_, *edited_, ChosenSet());
    ShowSettingDetails();
  }

  std::unique_ptr<SettingsRecord> edited_;
  std::unique_ptr<SettingsRecord> opened_;  // the edited record as the viewer opened
  Id shown_ = Id::None;
  win::Font textFont_;
};

}  // namespace

void ShowSettingsViewer() {
  // Without room for the edited record the viewer stays closed.
  const auto viewer = std::unique_ptr<SettingsViewer>(new (std::nothrow) SettingsViewer());
  if (viewer && viewer->Ready()) viewer->Run();
}

void InstallSettingsViewer() {
  SetCommandHandler(CommandId::ViewSettings, [](CommandId) { ShowSettingsViewer(); });
}

}  // namespace terminal
