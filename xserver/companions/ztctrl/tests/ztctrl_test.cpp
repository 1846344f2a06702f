// Configurations found in the other stores of the computer and taken over, and the language library that follows the
// configuration.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "xserver/companions/ztctrl/configurations_elsewhere.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"

namespace ztctrl {
namespace {

constexpr char kOtherUser[] = "S-1-5-21-1004336348-1177238915-682003330-1512";
constexpr char kOtherCopy[] = "C:\\Program Files\\Other X";
constexpr char kName[] = "office";
constexpr UINT kCaption = 100;

struct Store {
  HKEY root;
  std::string hive;  // below HKEY_USERS
};

const Store kComputer{HKEY_LOCAL_MACHINE, ""};
const Store kOtherUsersStore{HKEY_USERS, kOtherUser};
const Store kSystemStore{HKEY_USERS, ".DEFAULT"};

std::string Below(const Store& store, const std::string& path) {
  return store.hive.empty() ? path : store.hive + '\\' + path;
}

std::string Value(Setting id) { return std::to_string(static_cast<int>(id)); }
std::string Value(StringSetting id) { return std::to_string(static_cast<int>(id)); }

class Configurations : public ::testing::Test {
 protected:
  Configurations() { Clear(); }
  ~Configurations() override {
    Clear();
    UseConfiguration(kDefaultConfiguration);
  }

  static void Clear() {
    for (const Store& store : {kComputer, kOtherUsersStore, kSystemStore, Store{HKEY_CURRENT_USER, ""}})
      win::DeleteRegistryTree(store.root, Below(store, kProductKey));
  }

  // A configuration in the display number, a user directory and the folder of the server that made it.
  static win::RegistryKey Make(const Store& store, const std::string& folder) {
    win::RegistryKey key = win::RegistryKey::Create(store.root, Below(store, ConfigurationKey(kName)));
    key.WriteNumber(Value(Setting::DisplayNumber), 42);
    key.WriteText(Value(StringSetting::UserDirectory), "C:\\users\\ann\\X\\");
    key.WriteText(Value(StringSetting::LocalCookie), "0123456789abcdef");
    if (!folder.empty()) key.WriteText(kProgramFolderValue, folder);
    return key;
  }
};

std::string AccountOf(const char* sidText) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidA(sidText, &sid)) return "";
  char name[256] = "";
  char domain[256] = "";
  DWORD nameSize = sizeof name;
  DWORD domainSize = sizeof domain;
  SID_NAME_USE use;
  const bool found = LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  LocalFree(sid);
  return found ? std::string(domain) + '\\' + name : sidText;
}

std::string Computer() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

TEST_F(Configurations, EachStoreOfTheComputerIsSearchedButTheUsersOwn) {
  struct Row {
    Store store;
    ConfigurationPlace place;
    std::string location;
  };
  const Row rows[] = {
      {kComputer, ConfigurationPlace::Computer, Computer()},
      // An account that this computer does not know goes by its SID.
      {kOtherUsersStore, ConfigurationPlace::OtherUser, kOtherUser},
      {kSystemStore, ConfigurationPlace::SystemAccount, AccountOf("S-1-5-18")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.location);
    Clear();
    Make(row.store, std::string(kOtherCopy) + "\\");
    const auto found = FindConfigurationElsewhere(kName);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->place, row.place);
    EXPECT_EQ(found->location, row.location);
    EXPECT_EQ(found->directory, kOtherCopy);
    EXPECT_TRUE(ConfigurationExistsAnywhere(kName));
    EXPECT_FALSE(ConfigurationExists(kName));
  }
  Clear();
  Make(Store{HKEY_CURRENT_USER, ""}, "");
  EXPECT_FALSE(FindConfigurationElsewhere(kName));
  EXPECT_TRUE(ConfigurationExistsAnywhere(kName));
  EXPECT_FALSE(FindConfigurationElsewhere("office\\..\\Default"));
}

TEST_F(Configurations, TheComputersIsPreferredAndAFolderIsNotedOnlyWhenMade) {
  Make(kOtherUsersStore, kOtherCopy);
  Make(kComputer, "");
  const auto found = FindConfigurationElsewhere(kName);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->place, ConfigurationPlace::Computer);
  EXPECT_EQ(found->directory, "");
}

TEST_F(Configurations, ATakenOverConfigurationReadsBackAndBelongsToThisCopy) {
  for (const bool fromComputer : {true, false}) {
    SCOPED_TRACE(fromComputer ? "from the computer" : "from another user");
    Clear();
    Make(fromComputer ? kComputer : kOtherUsersStore, kOtherCopy)
        .WriteText(Value(StringSetting::ResourceLanguage), "DEU");
    UseConfiguration(kName);
    const std::string ownDirectory = GetString(StringSetting::UserDirectory);
    ASSERT_EQ(GetNumeric(Setting::DisplayNumber), 0);
    const auto found = FindConfigurationElsewhere(kName);
    ASSERT_TRUE(found);
    ASSERT_TRUE(TakeOverConfiguration(kName, *found));

    EXPECT_TRUE(ConfigurationExists(kName));
    EXPECT_EQ(GetNumeric(Setting::DisplayNumber), 42);
    EXPECT_EQ(GetString(StringSetting::ResourceLanguage), "DEU");
    // Another account's folder holds that account's files, and its cookie admits that account's clients.
    EXPECT_EQ(GetString(StringSetting::UserDirectory), fromComputer ? "C:\\users\\ann\\X\\" : ownDirectory);
    EXPECT_EQ(GetString(StringSetting::LocalCookie), fromComputer ? "0123456789abcdef" : "");
    const auto own = win::RegistryKey::Open(HKEY_CURRENT_USER, ConfigurationKey(kName));
    EXPECT_EQ(own.ReadText(kProgramFolderValue), OwnProgramFolder());
    // The other store is left as it was.
    EXPECT_EQ(found->key.ReadText(kProgramFolderValue), kOtherCopy);
  }
}

TEST_F(Configurations, AConfigurationMadeHereNotesTheProgramFolder) {
  UseConfiguration(kName);
  ASSERT_TRUE(SetNumeric(Setting::DisplayNumber, 3));
  const auto own = win::RegistryKey::Open(HKEY_CURRENT_USER, ConfigurationKey(kName));
  EXPECT_EQ(own.ReadText(kProgramFolderValue), OwnProgramFolder());
  EXPECT_FALSE(OwnProgramFolder().ends_with('\\'));
}

// The server keeps its configuration open; what another program put in its place is read once the server reopens it.
TEST_F(Configurations, AReplacedConfigurationIsReadOnceReopened) {
  UseConfiguration(kName);
  Make(Store{HKEY_CURRENT_USER, ""}, "");
  ASSERT_EQ(GetNumeric(Setting::DisplayNumber), 42);
  win::DeleteRegistryTree(HKEY_CURRENT_USER, ConfigurationKey(kName));
  win::RegistryKey::Create(HKEY_CURRENT_USER, ConfigurationKey(kName)).WriteNumber(Value(Setting::DisplayNumber), 7);
  FlushSettings();
  ReopenConfiguration();
  EXPECT_EQ(GetNumeric(Setting::DisplayNumber), 7);
}

// The desktop-windows page's own options are settings of the store; when the page closes they are read afresh.
TEST_F(Configurations, TheDesktopWindowOptionsAreKeptAndReadAfreshAsThePageCloses) {
  UseConfiguration(kName);
  for (int id = static_cast<int>(Setting::LibraryDesktopOption1);
       id <= static_cast<int>(Setting::LibraryDesktopOption6); ++id) {
    EXPECT_EQ(NumericDefault(Setting{id}), 0) << id;
    EXPECT_TRUE(SetNumeric(Setting{id}, id - 1000)) << id;
    EXPECT_EQ(GetNumeric(Setting{id}), id - 1000) << id;
  }
  win::DeleteRegistryTree(HKEY_CURRENT_USER, ConfigurationKey(kName));
  win::RegistryKey::Create(HKEY_CURRENT_USER, ConfigurationKey(kName))
      .WriteNumber(Value(Setting::LibraryDesktopOption3), 1);
  DesktopWindowOptionsChanged();
  EXPECT_EQ(GetNumeric(Setting::LibraryDesktopOption3), 1);
  EXPECT_EQ(GetNumeric(Setting::LibraryDesktopOption1), 0);
}

TEST(UserDirectory, IsAcceptedWhenAFileCanBeMadeInIt) {
  const std::string folder = base::JoinPath(win::ProgramFolder(), "accepted folder");
  RemoveDirectoryA(folder.c_str());
  EXPECT_FALSE(AcceptUserDirectory(folder));
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_TRUE(AcceptUserDirectory(folder));
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));  // nothing was left in it
}

TEST(SettingsArea, IsNamedForTheSupportReportOnlyWhenGiven) {
  EXPECT_EQ(SettingsAreaForSupport(), std::nullopt);
  SetSettingsArea("  \\\\hub\\settings ");
  EXPECT_EQ(SettingsAreaForSupport(), "\\\\hub\\settings");
  SetSettingsArea("");
  EXPECT_EQ(SettingsAreaForSupport(), std::nullopt);
}

// The keys of a modeless dialog reach it from the message loop; those of a modal question are its own loop's.
TEST(DialogPreProcessing, MakesAModelessDialogKnownToTheMessageLoop) {
  for (const DialogKind kind : {DialogKind::Window, DialogKind::Question}) {
    const HWND dialog = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(PreProcessDialogMessage(dialog, WM_INITDIALOG, 0, 0, kind), FALSE);
    MSG key{.hwnd = dialog, .message = WM_KEYDOWN, .wParam = VK_TAB};
    EXPECT_EQ(PreFilterMessage(key), kind == DialogKind::Window);
    DestroyWindow(dialog);
  }
}

// A copy of the language library whose caption reads differently, as a translated one would.
void MakeTranslatedLibrary(const std::string& file, const std::wstring& caption) {
  constexpr WORD kCaptionBlock = kCaption / 16 + 1;
  const std::string plain = base::JoinPath(win::ProgramFolder(), kLanguageLibraryName);
  const std::string copy = base::JoinPath(win::ProgramFolder(), file);
  ASSERT_TRUE(CopyFileA(plain.c_str(), copy.c_str(), FALSE));
  const win::Library original{LoadLibraryExA(plain.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
  WORD language = 0;
  EnumResourceLanguagesA(
      original, RT_STRING, MAKEINTRESOURCEA(kCaptionBlock),
      [](HMODULE, LPCSTR, LPCSTR, WORD found, LONG_PTR out) -> BOOL {
        *reinterpret_cast<WORD*>(out) = found;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&language));
  const HRSRC resource = FindResourceExA(original, RT_STRING, MAKEINTRESOURCEA(kCaptionBlock), language);
  ASSERT_NE(resource, nullptr);
  const auto* entry = static_cast<const WCHAR*>(LockResource(LoadResource(original, resource)));
  // A string block is 16 texts, each its length and its characters.
  std::vector<WCHAR> block;
  for (UINT index = 0; index < 16; ++index) {
    const std::wstring text = index == kCaption % 16 ? caption : std::wstring(entry + 1, *entry);
    block.push_back(static_cast<WCHAR>(text.size()));
    block.insert(block.end(), text.begin(), text.end());
    entry += 1 + *entry;
  }
  const HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  ASSERT_TRUE(UpdateResourceA(update, RT_STRING, MAKEINTRESOURCEA(kCaptionBlock), language, block.data(),
                              static_cast<DWORD>(block.size() * sizeof(WCHAR))));
  ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
}

TEST_F(Configurations, TheLanguageLibraryIsLoadedAnewForTheConfigurationsLanguage) {
  MakeTranslatedLibrary("ztresTST.dll", L"Vantorel X in test");
  UseConfiguration(kDefaultConfiguration);
  ReleaseLanguageLibrary();
  const HMODULE first = LanguageLibrary();
  const std::string plainCaption = win::LoadText(first, kCaption);
  ASSERT_FALSE(plainCaption.empty());

  struct Row {
    const char* language;
    std::string caption;
    const char* file;
  };
  const Row rows[] = {
      {"TST", "Vantorel X in test", "ztresTST.dll"},
      {" tst ", "Vantorel X in test", "ztresTST.dll"},
      {"XYZ", plainCaption, "ztres.dll"},  // no such library
      {"..\\ztresTST", plainCaption, "ztres.dll"},
      {"", plainCaption, "ztres.dll"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    UseConfiguration(kName);
    SetString(StringSetting::ResourceLanguage, row.language);
    ReleaseLanguageLibrary();
    EXPECT_NE(LoadLanguageResources(kLanguageLibraryBaseName), nullptr);
    EXPECT_EQ(win::LoadText(LanguageLibrary(), kCaption), row.caption);
    EXPECT_TRUE(base::EqualsIgnoringCase(base::FileNameOf(LanguageLibraryPath()), row.file)) << LanguageLibraryPath();
  }
  // What was loaded before stays readable for the windows made from it.
  EXPECT_EQ(win::LoadText(first, kCaption), plainCaption);
}

}  // namespace
}  // namespace ztctrl
