// The wizards and sheets, worked as a user would.
#include <algorithm>

#include "base/text.h"
#include "ftp/common/registry_values.h"
#include "ftp/common/socks_settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "ftp/dialogs/exports.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

using testing::Desktop;
using testing::WaitFor;
using testing::Window;
using Texts = std::vector<std::string>;

Window Tabs(const Window& sheet) { return sheet.Child({"SysTabControl32"}); }

void PressAndSee(const Window& wizard, int button, const std::string& heading) {
  wizard.Item(button).Click();
  wizard.Child({.text = heading, .id = IDC_WIZARD_HEADING});
}

// The heading's font, which the wizard's first page makes and the last page window takes with it.
int HeadingWeight(const Window& wizard) {
  LOGFONTA font{};
  const auto handle = reinterpret_cast<HFONT>(wizard.Child({.id = IDC_WIZARD_HEADING}).Send(WM_GETFONT));
  return handle && GetObjectA(handle, sizeof font, &font) ? font.lfWeight : 0;
}

std::string Refusal(const Window& sheet, int button = IDOK) {
  sheet.Item(button).Click();
  return Desktop::AnswerMessageBox();
}

class DialogsTest : public testing::Test {
 protected:
  // No lasting key can be made below one that lasts only while the system runs, so every store of the
  // suite fails.
  static void MakeStoresFail() {
    const std::string product{kProductKey, std::size(kProductKey) - 2};
    win::DeleteRegistryTree(HKEY_CURRENT_USER, product);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_FALSE(win::RegistryKey::Create(HKEY_CURRENT_USER, kFtpSettingsKey));
  }

  BOOL AddSite(const std::function<void(const Window&)>& user) {
    return WithUser([&] { return vFtpLLib_AddSiteWizard(engine, name, sizeof name, &connectNow); },
                    [&] { user(Desktop::WaitForDialog("Vantorel FTP")); });
  }
  BOOL EditSite(CFtpSite* site, const std::function<void(const Window&)>& user) {
    return WithUser([&] { return vFtpLLib_FtpServerProperties(engine, !site, site, SitePage::General); },
                    [&] { user(Desktop::WaitForDialog("Test Properties")); });
  }
  BOOL EditOptions(const std::function<void(const Window&)>& user) {
    return WithUser([&] { return vFtpLLib_FtpApplicationProperties(engine); },
                    [&] { user(Desktop::WaitForDialog("Options")); });
  }

  com::Apartment apartment;
  Desktop desktop;
  EngineDriver ftp;
  IFtpEngine* engine = ftp.engine.Get();
  char name[MAX_PATH] = "";
  BOOL connectNow = -1;
};

TEST_F(DialogsTest, TheWizardSkipsTheUserPageAndRefusesTakenNames) {
  EXPECT_TRUE(AddSite([](const Window& wizard) {
    EXPECT_EQ(HeadingWeight(wizard), FW_SEMIBOLD);
    EXPECT_EQ(Refusal(wizard, testing::kIdWizardNext), "Invalid FTP server name.");
    wizard.Item(IDC_NEW_HOST).SetText("ftp.example.com");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    PressAndSee(wizard, testing::kIdWizardBack, "Add FTP Site");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    wizard.Item(testing::kIdWizardFinish).Click();
  }));
  EXPECT_STREQ(name, "Example");
  EXPECT_TRUE(connectNow == TRUE && SiteExists("Example"));

  EXPECT_TRUE(AddSite([](const Window& wizard) {
    EXPECT_EQ(HeadingWeight(wizard), FW_SEMIBOLD) << "the second wizard makes the font again";
    wizard.Item(IDC_NEW_HOST).SetText("ftp.example.com");
    wizard.Item(IDC_NEW_USER).SetChecked(true);
    PressAndSee(wizard, testing::kIdWizardNext, "FTP User Login");
    wizard.Item(IDC_NEW_USER_NAME).SetText("me");
    wizard.Item(IDC_NEW_SAVE_PASSWORD).SetChecked(true);
    wizard.Item(IDC_NEW_PASSWORD).SetText("pw");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    PressAndSee(wizard, testing::kIdWizardBack, "FTP User Login");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    EXPECT_EQ(wizard.Item(IDC_NEW_NAME).Text(), "Example (2)");
    for (const auto& [typed, message] :
         {std::pair{"example", "Site already"}, {"default", "Site already"}, {"a\\b", "Invalid site"}}) {
      wizard.Item(IDC_NEW_NAME).SetText(typed);
      EXPECT_TRUE(Refusal(wizard, testing::kIdWizardFinish).starts_with(message));
    }
    wizard.Item(IDC_NEW_NAME).SetText("");
    EXPECT_FALSE(wizard.Item(testing::kIdWizardFinish).Enabled());
    wizard.Item(IDC_NEW_NAME).SetText("Mine");
    wizard.Item(IDC_CONNECT_NO).SetChecked(true);
    wizard.Item(testing::kIdWizardFinish).Click();
  }));
  CFtpSite site;
  EXPECT_TRUE(site.Load("Mine") && !site.anonymous && site.password.View() == "pw" && !connectNow);
}

// The half-written site is removed, so that its name is not taken, and the wizard stays open.
TEST_F(DialogsTest, ASiteThatCannotBeStoredIsNotReportedAsAdded) {
  MakeStoresFail();
  EXPECT_FALSE(AddSite([](const Window& wizard) {
    wizard.Item(IDC_NEW_HOST).SetText("ftp.example.com");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    EXPECT_EQ(Refusal(wizard, testing::kIdWizardFinish), "The site could not be saved.");
    EXPECT_EQ(wizard.Item(IDC_NEW_NAME).Text(), "Example");
    wizard.Item(IDCANCEL).Click();
  }));
  EXPECT_FALSE(SiteExists("Example"));
  EXPECT_FALSE(connectNow);
}

TEST_F(DialogsTest, ANameTooLongForTheCallersBufferIsCut) {
  char shortName[4] = "xyz";
  const auto finish = [](const Window& wizard) {
    wizard.Item(IDC_NEW_HOST).SetText("ftp.example.com");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    wizard.Item(testing::kIdWizardFinish).Click();
  };
  EXPECT_TRUE(WithUser([&] { return vFtpLLib_AddSiteWizard(engine, shortName, sizeof shortName, nullptr); },
                       [&] { finish(Desktop::WaitForDialog("Vantorel FTP")); }));
  EXPECT_STREQ(shortName, "Exa");
  EXPECT_TRUE(SiteExists("Example"));
}

TEST_F(DialogsTest, NoPasswordIsKeptWhenTheSettingsForbidIt) {
  CFtpSettings settings;
  settings.disableSavePassword = TRUE;
  ASSERT_TRUE(settings.Save());
  EXPECT_TRUE(AddSite([](const Window& wizard) {
    wizard.Item(IDC_NEW_HOST).SetText("ftp.example.com");
    wizard.Item(IDC_NEW_USER).SetChecked(true);
    PressAndSee(wizard, testing::kIdWizardNext, "FTP User Login");
    for (const int id : {IDC_NEW_SAVE_PASSWORD, IDC_NEW_SAVE_TEXT, IDC_NEW_PASSWORD, IDC_NEW_PASSWORD_LABEL})
      EXPECT_FALSE(wizard.Item(id).Enabled()) << id;
    wizard.Item(IDC_NEW_USER_NAME).SetText("me");
    PressAndSee(wizard, testing::kIdWizardNext, "Connect");
    wizard.Item(testing::kIdWizardFinish).Click();
  }));
  CFtpSite added;
  EXPECT_TRUE(added.Load("Example") && added.userName.View() == "me" && !added.savePassword);

  CFtpSite site = LoopbackSite(21);
  site.anonymous = FALSE;
  site.userName = "me";
  site.password = "pw";
  site.savePassword = TRUE;
  EXPECT_TRUE(EditSite(&site, [](const Window& sheet) {
    EXPECT_FALSE(sheet.Item(IDC_SITE_SAVE_PASSWORD).Enabled() || sheet.Item(IDC_SITE_SAVE_PASSWORD).Checked());
    EXPECT_FALSE(sheet.Item(IDC_SITE_PASSWORD).Enabled());
    EXPECT_EQ(sheet.Item(IDC_SITE_PASSWORD).Text(), "");
    sheet.Item(IDC_SITE_ADDRESS).SetText("localhost");
    sheet.Item(IDOK).Click();
  }));
  EXPECT_EQ(site.address.View(), "localhost");
  EXPECT_TRUE(site.password.View().empty() && !site.savePassword);
}

TEST_F(DialogsTest, TheCallersRecordIsAsLastApplied) {
  CFtpSite site = LoopbackSite(50021);
  EXPECT_TRUE(EditSite(&site, [](const Window& sheet) {
    EXPECT_EQ(Tabs(sheet).Items(), (Texts{"General", "Proxy", "Translation", "Advanced"}));
    Tabs(sheet).Select("Advanced");
    EXPECT_EQ(sheet.Item(IDC_PORT).Text(), "50021");
    EXPECT_FALSE(sheet.Item(testing::kIdApply).Enabled());
    sheet.Item(IDC_PASSIVE).SetChecked(true);
    sheet.Item(testing::kIdApply).Click();
    WaitFor([&] { return !sheet.Item(testing::kIdApply).Enabled(); });
    sheet.Item(IDC_PORT).SetText("65536");
    EXPECT_EQ(Refusal(sheet), "Please enter an integer between 0 and 65535.");
    sheet.Item(IDC_PORT).SetText("1");
    sheet.Item(IDCANCEL).Click();
  }));
  EXPECT_TRUE(site.passive);
  EXPECT_EQ(site.port, 50021);
  EXPECT_FALSE(SiteExists("Test"));
}

TEST_F(DialogsTest, ProxiesAndCharacterSets) {
  CFtpSite site = LoopbackSite(21);
  // The dialog knows the style by the field's low 16 bits, and keeps the others.
  site.passthrough.style = PassthroughStyle{0x10001};
  EXPECT_TRUE(EditSite(&site, [](const Window& sheet) {
    Tabs(sheet).Select("Proxy");
    sheet.Item(IDC_PROXY_NONE).SetChecked(false);
    sheet.Item(IDC_PROXY_CONFIGURE).Click();
    const Window socks = Desktop::WaitForDialog("SOCKS Proxy Server");
    socks.Child({"Edit"}).SetText("proxy");
    socks.Item(IDOK).Click();
    socks.WaitUntilGone();

    sheet.Item(IDC_PROXY_PASSTHROUGH).SetChecked(true);
    sheet.Item(IDC_PROXY_CONFIGURE).Click();
    const Window gate = Desktop::WaitForDialog("Passthrough Server");
    gate.Item(IDC_GATE_STYLE).Select("username@servername");
    EXPECT_FALSE(gate.Item(IDC_GATE_USER).Enabled());
    gate.Item(IDOK).Click();
    gate.WaitUntilGone();

    Tabs(sheet).Select("Translation");
    // Beyond the spin's range, the spaces per tab are stored as typed.
    sheet.Item(IDC_SPACES_PER_TAB).SetText("21");
    sheet.Item(IDC_CHARACTER_SETS).Click();
    const Window sets = Desktop::WaitForDialog("Character Sets");
    // The sheet cannot be closed under the dialog.
    EXPECT_FALSE(sheet.Enabled());
    EXPECT_FALSE(sets.Item(IDC_SERVER_SET).Enabled());
    sets.Item(IDC_TRANSLATE_FILES).SetChecked(true);
    for (const auto& [set, kanji] : {std::pair{"EUC", true}, {"Shift JIS", false}, {"PC Cyrillic (866)", false}}) {
      sets.Item(IDC_SERVER_SET).Select(set);
      EXPECT_EQ(sets.Item(IDC_DETECT_KANJI).Enabled(), kanji) << set;
    }
    sets.Item(IDOK).Click();
    sets.WaitUntilGone();
    sheet.Item(IDOK).Click();
  }));
  EXPECT_EQ(LoadSocksProxy().host, "proxy");
  EXPECT_EQ(site.proxy, ProxyKind::Passthrough);
  EXPECT_EQ(static_cast<int>(site.passthrough.style), 0x10002);
  EXPECT_EQ(static_cast<int>(site.translation.serverSet), 113);
  EXPECT_EQ(site.translation.clientSpacesPerTab, 21);
}

TEST_F(DialogsTest, AConnectedSiteHasAnInformationPageAndIsStored) {
  const testing::FtpServer server;
  ftp.Connect(LoopbackSite(server.Port()));
  EXPECT_TRUE(EditSite(nullptr, [](const Window& sheet) {
    sheet.Item(IDC_SITE_USE_CURRENT).Click();
    WaitFor([&] { return sheet.Item(IDC_SITE_HOME).Text() == "/"; });
    sheet.Item(IDC_SITE_ANONYMOUS).SetChecked(true);
    WaitFor([&] { return sheet.Item(IDC_SITE_USER_NAME).Text() == "anonymous"; });
    EXPECT_EQ(sheet.Item(IDC_SITE_PASSWORD).Text(), "");
    Tabs(sheet).Select("Information");
    EXPECT_TRUE(sheet.Item(IDC_INFO_BANNER).Text().starts_with("(vsFTPd"));
    sheet.Item(IDC_INFO_RESET).Click();
    WaitFor([&] { return sheet.Item(IDC_INFO_AVERAGE_RATE).Text() == "0 KB per second"; });
    EXPECT_EQ(sheet.Item(IDC_INFO_LAST_RATE).Text(), "0 KB per second");
    EXPECT_EQ(sheet.Item(IDC_INFO_LAST_TIME).Text(), "");
    sheet.Item(IDOK).Click();
  }));
  CFtpSite stored, engines;
  engine->GetSite(&engines);
  EXPECT_TRUE(stored.Load("Test") && stored.anonymous && stored.homeDirectory.View() == "/" && stored.Equals(engines));
}

// A name that cannot be a key is refused by the store, which the user is told once; the engine still takes the
// edited record, and the sheet counts as applied.
TEST_F(DialogsTest, AFailedSaveIsToldAndTheEngineStillTakesTheSite) {
  const CFtpSite site = LoopbackSite(21, "a\\Test");
  engine->SetSite(&site);
  EXPECT_TRUE(EditSite(nullptr, [](const Window& sheet) {
    sheet.Item(IDC_SITE_ADDRESS).SetText("edited.example");
    Tabs(sheet).Select("Advanced");
    EXPECT_EQ(Refusal(sheet), "The site could not be saved.");
    sheet.WaitUntilGone();
  }));
  CFtpSite engines;
  engine->GetSite(&engines);
  EXPECT_EQ(engines.address.View(), "edited.example");
  EXPECT_FALSE(SiteExists("a\\Test") || SiteExists("a") || SiteExists("Test"));
  EXPECT_FALSE(Desktop::MessageBoxText()) << "told once";
}

// A store that fails is told once, though OK applies each page that was shown; the engine still takes the
// settings, and the sheet counts as applied.
TEST_F(DialogsTest, FailedSettingsStoresAreToldAndTheEngineStillTakesThem) {
  MakeStoresFail();
  EXPECT_TRUE(EditOptions([](const Window& sheet) {
    sheet.Item(IDC_EMAIL_ADDRESS).SetText("me@example.com");
    Tabs(sheet).Select("Preferences");
    sheet.Item(IDC_CONFIRM_DELETE).SetChecked(true);
    EXPECT_EQ(Refusal(sheet), "The settings could not be saved.");
    sheet.WaitUntilGone();
  }));
  EXPECT_FALSE(Desktop::MessageBoxText()) << "told once";
  CFtpSettings settings;
  engine->GetFtpSettings(&settings);
  EXPECT_EQ(settings.emailAddress.View(), "me@example.com");
  CClientViewSettings view;
  engine->GetClientViewSettings(&view);
  EXPECT_TRUE(view.confirmDelete);
}

TEST_F(DialogsTest, OptionsCheckTheFolderAndFileTypes) {
  EXPECT_TRUE(EditOptions([](const Window& sheet) {
    EXPECT_EQ(sheet.Item(IDC_DOWNLOAD_DIRECTORY).Text(), "Desktop");
    sheet.Item(IDC_DOWNLOAD_DIRECTORY).SetText("C:\\nowhere");
    EXPECT_TRUE(Refusal(sheet).starts_with("C:\\nowhere\nPath does not exist."));
    sheet.Item(IDC_DOWNLOAD_DIRECTORY).SetText("Desktop");

    Tabs(sheet).Select("File Types");
    sheet.Item(IDC_NEW_TYPE).Click();
    const Window dialog = Desktop::WaitForDialog("Add Smart File Type");
    dialog.Item(IDC_FILE_TYPE).Select("<none>");
    for (const auto& [type, message] :
         {std::pair{".TXT", "File type TXT already exists."}, {"a,b", "Invalid file type a,b."}}) {
      dialog.Item(IDC_FILE_TYPE).SetText(type);
      EXPECT_EQ(Refusal(dialog), message);
    }
    dialog.Item(IDC_FILE_TYPE).SetText(".log");
    dialog.Item(IDC_TRANSFER_METHOD).Select("Tenex");
    dialog.Item(IDOK).Click();
    WaitFor([&] { return sheet.Item(IDC_TYPE_LIST).Items().size() == 10 && sheet.Enabled(); });
    sheet.Item(IDC_TYPE_LIST).Select("bat");
    sheet.Item(IDC_DELETE_TYPE).Click();
    EXPECT_EQ(Desktop::AnswerMessageBox(IDYES), "Delete file type bat?");

    Tabs(sheet).Select("Preferences");
    sheet.Item(IDC_SAVE_ALWAYS).SetChecked(true);
    sheet.Item(IDOK).Click();
  }));
  EXPECT_EQ(win::RegistryKey::Open(HKEY_CURRENT_USER, kFtpSettingsKey).ReadText("Download Directory"), "");
  EXPECT_EQ(CClientViewSettings{}.saveType, SaveType::Automatically);
  CFtpSettings settings;
  settings.smartTypes.SetDefaults();
  engine->GetFtpSettings(&settings);
  EXPECT_EQ(settings.smartTypes.ascii.View(), "htm,html,ini,txt,");
  EXPECT_EQ(settings.smartTypes.tenex.View(), "log,");
}

// The browser starts at the stored folder, not at what was typed; the page's other texts stay as typed.
TEST_F(DialogsTest, TheFolderBrowserStartsAtTheStoredFolder) {
  CFtpSettings settings;
  settings.downloadDirectory = "C:\\windows";
  engine->SetFtpSettings(&settings);
  EXPECT_TRUE(EditOptions([](const Window& sheet) {
    sheet.Item(IDC_EMAIL_ADDRESS).SetText("me@example.com");
    sheet.Item(IDC_DOWNLOAD_DIRECTORY).SetText("C:\\users");
    sheet.Item(IDC_BROWSE).Click();
    const Window browser = Desktop::WaitForDialog("Browse for Folder");
    browser.Item(IDOK).Click();
    browser.WaitUntilGone();
    WaitFor([&] { return sheet.Enabled(); });
    EXPECT_EQ(base::ToLower(sheet.Item(IDC_DOWNLOAD_DIRECTORY).Text()), "c:\\windows");
    EXPECT_EQ(sheet.Item(IDC_EMAIL_ADDRESS).Text(), "me@example.com");
    sheet.Item(IDOK).Click();
  }));
  CFtpSettings stored;
  engine->GetFtpSettings(&stored);
  EXPECT_EQ(base::ToLower(stored.downloadDirectory.String()), "c:\\windows");
}

TEST_F(DialogsTest, FileTypesAreListedInAlphabeticalOrder) {
  CFtpSettings settings;
  settings.smartTypes.ascii = "txt,bat,htm,html,ini,";
  settings.smartTypes.binary = "zip,exe,gif,jpg,wav,";
  // A type of two lists keeps a row for each, and stays in both.
  settings.smartTypes.tenex = "Bin,zip,";
  engine->SetFtpSettings(&settings);
  EXPECT_TRUE(EditOptions([](const Window& sheet) {
    Tabs(sheet).Select("File Types");
    const Window list = sheet.Item(IDC_TYPE_LIST);
    Texts rows = list.Items();
    // Rows of one type keep no order among themselves.
    if (rows.size() >= 2) std::sort(rows.end() - 2, rows.end());
    EXPECT_EQ(rows, (Texts{"bat\tASCII", "Bin\tTenex", "exe\tBinary", "gif\tBinary", "htm\tASCII", "html\tASCII",
                           "ini\tASCII", "jpg\tBinary", "txt\tASCII", "wav\tBinary", "zip\tBinary", "zip\tTenex"}));
    sheet.Item(IDC_NEW_TYPE).Click();
    const Window dialog = Desktop::WaitForDialog("Add Smart File Type");
    dialog.Item(IDC_FILE_TYPE).Select("<none>");
    dialog.Item(IDC_FILE_TYPE).SetText("c");
    dialog.Item(IDC_TRANSFER_METHOD).Select("ASCII");
    dialog.Item(IDOK).Click();
    WaitFor([&] { return list.Items().size() == 13 && sheet.Enabled(); });
    EXPECT_EQ(list.Items().at(2), "c\tASCII");
    EXPECT_EQ(list.Items().at(3), "exe\tBinary");
    sheet.Item(IDOK).Click();
  }));
  CFtpSettings stored;
  engine->GetFtpSettings(&stored);
  EXPECT_EQ(stored.smartTypes.ascii.View(), "bat,c,htm,html,ini,txt,");
  EXPECT_EQ(stored.smartTypes.binary.View(), "exe,gif,jpg,wav,zip,");
  EXPECT_EQ(stored.smartTypes.tenex.View(), "Bin,zip,");
}

TEST_F(DialogsTest, AboutShowsOnePaneAtATime) {
  EXPECT_FALSE(WithUser([&] { return vFtpLLib_FtpProperties(engine); },
                        [] {
                          const Window sheet = Desktop::WaitForDialog("Vantorel FTP Properties");
                          Tabs(sheet).Select("About");
                          sheet.Item(IDC_ABOUT_PANE).Select("Network");
                          EXPECT_EQ(sheet.Item(IDC_ABOUT_FACTS).Items().at(2), "Windows Sockets\tVersion 2.2");
                          sheet.Item(IDC_ABOUT_PANE).Select("System");
                          EXPECT_EQ(sheet.Item(IDC_ABOUT_FACTS).Items().back(),
                                    "Display Capabilities\t1024x768 pixels, 32-bit color");
                          EXPECT_EQ(sheet.Item(IDC_ABOUT_FACTS).Items().size(), 4);
                          // These tests run as a 64-bit program on an x86-64 machine.
                          EXPECT_EQ(sheet.Item(IDC_ABOUT_FACTS).Items().at(1), "CPU\tx64");
                          sheet.Item(IDC_ABOUT_PANE).Select("Modules");
                          const auto isEngine = [](const std::string& row) { return row.starts_with("vFtpCom\t6."); };
                          EXPECT_TRUE(std::ranges::any_of(sheet.Item(IDC_ABOUT_MODULES).Items(), isEngine));
                          sheet.Item(IDCANCEL).Click();
                        }));
}

TEST_F(DialogsTest, MarkingFieldsMakesAnUnknownListingReadable) {
  const std::string line = "DIR  docs  0  1999/01/02";
  ScriptedServer server{
      {{"LIST", [&](ScriptedServer& s) { s.SendData(line + "\r\nFILE my notes.txt 123 2000/03/04\r\n"); }}}};
  ftp.Connect(server.Site());
  EXPECT_EQ(NamesIn(ftp.Folder().Get()), "");

  int busyInWizard = 0;
  ftp.events->onEvent = [&](EngineEvent event) {
    if (event == EngineEvent::BusyState) busyInWizard = std::max(busyInWizard, ftp.events->busy);
  };
  const auto user = [&] {
    const Window wizard = Desktop::WaitForDialog("Vantorel FTP");
    PressAndSee(wizard, testing::kIdWizardNext, "FTP Site Information");
    EXPECT_TRUE(wizard.Item(IDC_SERVER_BANNER).Text().starts_with("Scripted\r\n"));
    wizard.Item(IDC_SERVER_TYPE).Select("Windows or DOS");
    for (const auto& [heading, mark] :
         {std::pair{"File Name", "docs"}, {"File Size", "0"}, {"Date", "1999/01/02"}, {"Marker", "DIR"}}) {
      PressAndSee(wizard, testing::kIdWizardNext, heading);
      const Window edit = wizard.Child({"Edit", line});
      edit.Send(EM_SETSEL, line.find(mark), line.find(mark) + strlen(mark));
      edit.Send(WM_LBUTTONUP);
    }
    PressAndSee(wizard, testing::kIdWizardNext, "Summary");
    EXPECT_TRUE(wizard.Item(IDC_SERVER_SUMMARY)
                    .Text()
                    .starts_with("Server type:  Windows or DOS\r\n\r\nFields defined:\r\n\tFile name"));
    wizard.Item(IDCANCEL).Click();
    Desktop::AnswerMessageBox(IDNO);
    wizard.Item(testing::kIdWizardFinish).Click();
  };
  EXPECT_EQ(WithUser([&] { return engine->RunDirectoryWizard(); }, user), S_OK);
  EXPECT_EQ(ftp.events->counts[EngineEvent::BusyState], 2);
  EXPECT_EQ(busyInWizard, 1);
  EXPECT_EQ(ftp.events->busy, 0);
  auto items = ItemsOf(ftp.Folder().Get());
  EXPECT_EQ(ViewItem(items["docs"]).kind, ItemKind::Folder);
  EXPECT_EQ(ViewItem(items["my notes.txt"]).size, 123);

  EXPECT_NE(WithUser([&] { return engine->RunDirectoryWizard(); }, [] { Desktop::AnswerMessageBox(IDCANCEL); }), S_OK);
}

// The library serves no COM class: a class id is refused with the class-library answer, and nothing
// it made keeps it loaded.
TEST(DialogsLibraryTest, NoClassIsServedAndTheLibraryMayUnload) {
  const HMODULE library = GetModuleHandleA("vFtpLLib.dll");
  ASSERT_TRUE(library);
  const auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  const auto canUnloadNow =
      reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
  ASSERT_TRUE(getClassObject && canUnloadNow);
  void* factory = &factory;
  EXPECT_EQ(getClassObject(CLSID_StdGlobalInterfaceTable, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(getClassObject(CLSID_StdGlobalInterfaceTable, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace ftp
