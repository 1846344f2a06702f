#include "terminal/settings/apply/apply_settings.h"

#include <shlobj.h>

#include "base/path.h"
#include "base/win/module.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/global_store.h"
#include "terminal/common/settings/setting_hooks.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_resources.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/apply/change.h"

namespace terminal {
namespace {

using Id = SettingId;

class Registry : public RegistrySettingStore {
  static usek::RegistryScope ScopeOf(Scope scope) {
    return scope == Scope::User ? usek::RegistryScope::User : usek::RegistryScope::Machine;
  }

  std::optional<int> ReadNumber(Scope scope, const char* section, const char* name) override {
    return usek::ReadRegistryNumber(ScopeOf(scope), section, name);
  }
  std::optional<std::string> ReadText(Scope scope, const char* section, const char* name) override {
    return usek::ReadRegistryText(ScopeOf(scope), section, name);
  }
  bool WriteNumber(const char* section, const char* name, int value) override {
    return usek::WriteRegistryNumber(section, name, static_cast<DWORD>(value));
  }
  bool WriteText(const char* section, const char* name, std::string_view text) override {
    return usek::WriteRegistryText(section, name, std::string(text));
  }
  void Delete(const char* section, const char* name) override { usek::DeleteRegistryValue(section, name); }
} registry;

// A setting bound to the connection goes to it before anything else follows the change.
bool PassedToConnection(SettingId id, const SettingsRecord& record) {
  if (!IsCurrent(record) || !GetSettingItem(id).flags.Has(SettingFlag::ConnectionBound)) return false;
  UpdateSlowOutput();
  ApplyConnectionSettingChange(id);
  return true;
}

void Apply(const SettingChange& change) {
  ApplyTerminalChange(change);
  ApplyCharsetChange(change);
  ApplyPermissionChange(change);
  ApplyPrinterChange(change);
  ApplyTransferChange(change);
  if (!change.InSession()) return;
  // The emulator finds out by itself what the change means for it.
  Engine().Synchronize();
  ApplyWindowChange(change);
}

std::string DefaultPrinter() {
  char device[129] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  return device;
}

void StoreCharsetDefaults(SettingsRecord& record) {
  const auto charset = static_cast<WinCharset>(usek::SystemCharset());
  PutSettingValue(Id::PrinterFontCharSet, charset, record);
  PutSettingValue(Id::WindowsCharSet, charset, record);
  PutSettingValue(Id::HostCharacterSet, NationalSetKeyboard(charset), record);
  MatchFontToHostCharset(record);
  PutSettingValue(Id::DoubleByteInUse, usek::IsDoubleByteSystem(), record);
  PutSettingValue(Id::WindowsCharsetCode, WinCharsetToCharsetCode(charset), record);
  PutSettingValue(Id::FontCharsetCode, WinCharsetToCharsetCode(charset), record);
  PutSettingValue(Id::PreferredSupplementalSet, HostCharsetCode(record.Number(Id::HostCharacterSet)), record);
  PutSettingValue(Id::DosCodePage, GetKBCodePage(), record);
}

void StoreSystemDefaults(SettingsRecord& record) {
  PutSettingValue(Id::NumLock, GetKeyState(VK_NUMLOCK) & 1, record);
  PutSettingText(Id::DefaultPrinter, DefaultPrinter(), record);
  PutSettingText(Id::TransferDownloadDirectory, GetUserDirectory(), record);
  std::string menu = ShellFolder(CSIDL_COMMON_STARTMENU);
  if (menu.empty()) menu = ShellFolder(CSIDL_STARTMENU);
  if (!menu.empty())
    PutSettingText(Id::ShortcutFolder, base::JoinPath(menu, LoadLangString(IDS_SHORTCUT_FOLDER_NAME)), record);
  StoreCharsetDefaults(record);
  Periphery().StoreKeyboardNameDefaults();
}

// The tables are resources of the program itself, whose own string table names the settings and their values.
SettingTableSource ProgramSettingTables() {
  const HMODULE program = GetModuleHandleA(nullptr);
  const auto resource = [program](unsigned name, unsigned type) {
    return win::ResourceBytes(program, MAKEINTRESOURCEA(name), MAKEINTRESOURCEA(type));
  };
  return {resource(kSettingItemsResourceName, kSettingItemsResourceType),
          resource(kSetKeywordsResourceName, kSetKeywordsResourceType),
          [program](unsigned id) { return win::LoadText(program, id); }};
}

}  // namespace

void StartSettings() {
  SettingHooks& hooks = SettingStoreHooks();
  // What the connection refused, and so put back, goes no further.
  hooks.ApplySettingChange = [](SettingId id, int value, int oldValue, SettingsRecord& record, StoreFlags flags) {
    if (PassedToConnection(id, record) && record.Number(id) == oldValue) return;
    Apply({id, value, oldValue, record, flags});
  };
  hooks.SetSettingSpecial = [](SettingId id, std::string_view text, SettingsRecord& record, StoreFlags flags) {
    if (PassedToConnection(id, record) && record.Text(id) != text) return;
    Apply({id, static_cast<int>(text.size()), 0, record, flags});
  };
  hooks.MatchFontToHostCharset = MatchFontToHostCharset;
  hooks.ReportValueOutOfRange = [](SettingId id, int value) {
    ShowMessage(IDS_VALUE_OUT_OF_RANGE, kWarning, {GetSettingKeyword(id), "= " + std::to_string(value)});
  };
  hooks.ReportError = ReportError;
  hooks.LoadLangString = [](unsigned id) { return LoadLangString(id); };
  SettingStores().registry = &registry;
  LoadSettingTable(ProgramSettingTables(), StoreSystemDefaults);
}

}  // namespace terminal
