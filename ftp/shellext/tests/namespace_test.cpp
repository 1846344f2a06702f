/*
 * Drives the built extension from outside, through its exported functions, its COM interfaces and
 * a test browser window that hosts its views. The fixture stores a site on a local FTP server, and
 * the tests compare list rows, menu texts, registry keys and server files with what is expected.
 * Dialogs block the calling code, so they are answered by a second function that runs beside the
 * action. After each fixture test the extension has to report that it can be unloaded, which makes
 * a leaked reference fail the test.
 */
#include <shlwapi.h>

#include <thread>

#include "base/byte_reader.h"
#include "base/com/registration.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "ftp/common/browser.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/registry_values.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/tests/test_browser.h"
#include "testing/tcp.h"

namespace ftp {
namespace {

using testing::Desktop;
using Texts = std::vector<std::string>;

// Rows ends each cell with a bar, so "Add Site|||||" is one name followed by four empty cells.
constexpr int kSiteColumns = 5;

// Reads the text before the click, since the control goes with the dialog. Waiting until the
// dialog is gone keeps a later call from finding the same one again. A dialog without the message
// control gives an empty text.
std::string AnswerDialog(const std::string& title, int button) {
  const testing::Window dialog = Desktop::WaitForDialog(title);
  const auto texts = dialog.FindAll({.id = IDC_MESSAGE_TEXT});
  const std::string text = texts.empty() ? "" : texts[0].Text();
  dialog.Item(button).Click();
  dialog.WaitUntilGone();
  return text;
}

// The view's window class is there from the loading of the module, before any view asks for it, until its unloading.
TEST(ViewWindowClass, LivesWithTheModule) {
  constexpr char kViewClass[] = "VantorelFTP_DefView";
  const HMODULE module = LoadLibraryA(testing::ToWindowsPath(testing::DistPath("vFtpExt.dll")).c_str());
  ASSERT_TRUE(module);
  WNDCLASSA found{};
  EXPECT_TRUE(GetClassInfoA(module, kViewClass, &found));
  EXPECT_EQ(found.style, static_cast<UINT>(CS_PARENTDC));
  EXPECT_EQ(found.cbWndExtra, 4);
  // Windows takes a system colour as a class brush in the form of its index plus one.
  EXPECT_EQ(found.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  FreeLibrary(module);
  // The module has to be really gone for the next line to mean anything; from here on its handle
  // is just a number to look the class up by.
  EXPECT_FALSE(GetModuleHandleA("vFtpExt.dll"));
  EXPECT_FALSE(GetClassInfoA(module, kViewClass, &found));
}

// The factory serves one class; an object it cannot give the interface of is gone again, and server locks
// keep the module as objects do, each apart from the other.
TEST(ClassFactory, CountsObjectsAndLocksApart) {
  const com::Apartment apartment;
  const win::Library module{LoadLibraryA(testing::ToWindowsPath(testing::DistPath("vFtpExt.dll")).c_str())};
  ASSERT_TRUE(module);
  using GetClassObject = HRESULT STDAPICALLTYPE(REFCLSID, REFIID, void**);
  const auto getClassObject = win::FindExport<GetClassObject>(module, "DllGetClassObject");
  const auto canUnloadNow = win::FindExport<HRESULT STDAPICALLTYPE()>(module, "DllCanUnloadNow");
  // Starts out non-null, pointing at itself, so that the check below can tell a cleared result
  // from an untouched one.
  void* none = &none;
  EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  {
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(kNamespaceClassId, IID_IClassFactory, factory.PutVoid()), S_OK);
    com::Ptr<IUnknown> refused;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDataObject, refused.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(refused);
    com::Ptr<IUnknown> folder;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, folder.PutVoid()), S_OK);
    EXPECT_TRUE(com::Query<IShellFolder>(folder.Get()));
    EXPECT_EQ(factory->CreateInstance(folder.Get(), IID_IUnknown, refused.PutVoid()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // The factory is an object too and has to go first, so that the folder alone is left to keep
    // the module loaded.
    factory.Reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "an unbalanced unlock leaves the folder counted";
  }
  com::Ptr<IClassFactory> again;
  ASSERT_EQ(getClassObject(kNamespaceClassId, IID_IClassFactory, again.PutVoid()), S_OK);
  again->LockServer(TRUE);
  again->LockServer(TRUE);
  again.Reset();
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "locked, with no object";
  ASSERT_EQ(getClassObject(kNamespaceClassId, IID_IClassFactory, again.PutVoid()), S_OK);
  // One unlock is enough for the two locks because the earlier unbalanced one still counts: -1 + 2
  // - 1 = 0. A count that stopped at zero would be left at 1 here and keep the module.
  again->LockServer(FALSE);
  again.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// At the end everything has to be released.
class NamespaceTest : public testing::Test {
 protected:
  void SetUp() override {
    LoopbackSite(server.Port(), "A").Save();
    // This one is stored as well, yet the expected rows and names in the tests never include it:
    // the root does not list it as a site.
    LoopbackSite(21, "Default").Save();
    CFtpSettings settings;
    // A known start that differs from the Tenex chosen later, so that a change made through the
    // view can be seen.
    settings.smartTypes.defaultMethod = SmartMethod::Binary;
    settings.Save();
    server.Home().Write("readme.txt", "hello");
    server.Home().Write("pub/inner.zip", "");
  }
  void TearDown() override {
    if (browser) browser->Close();
    // Asking is also what ends the sessions once no view is open, so the browser has to be closed
    // before. The question is repeated because the last references may take a moment to go.
    EXPECT_TRUE(testing::Eventually([&] { return extension.Call("DllCanUnloadNow") == S_OK; }));
  }

  void OpenRoot(const char* className = "TestBrowser") {
    browser = com::Make<TestBrowser>(className);
    ASSERT_EQ(browser->BrowseObject(Extension::Root(), 0), S_OK);
  }
  // The action may sit in a modal dialog until it is answered, so the answer comes from the second
  // function. The comma expression gives WithUser the value it expects from an action that returns
  // none.
  std::string Answered(const std::function<void()>& action, const std::string& title, int button) {
    std::string text;
    WithUser([&] { return action(), true; }, [&] { text = AnswerDialog(title, button); });
    return text;
  }

  // Members are destroyed in reverse order. The apartment stands first so that it outlives the
  // browser and the other members, which may still hold COM objects.
  com::Apartment apartment;
  Desktop desktop;
  Extension extension;
  testing::FtpServer server;
  com::Ptr<TestBrowser> browser;
};

TEST_F(NamespaceTest, TheRootListsSitesAndOpensThem) {
  OpenRoot();
  EXPECT_EQ(browser->Rows(kSiteColumns), (Texts{"Add Site|||||", "A|127.0.0.1|tester||Disconnected|"}));
  browser->Select("A");
  EXPECT_TRUE(browser->ButtonEnabled(IDM_CONNECT) && !browser->ButtonEnabled(IDM_DISCONNECT));
  // An empty text between two bars is a separator.
  EXPECT_EQ(browser->MenuItems(0), "Open|Explore||Disconnect||Delete|Rename|Properties||Close|");

  browser->Open("A");
  // The folder has no size, and 5 is the length of "hello".
  EXPECT_EQ(browser->Rows(2), (Texts{"pub||", "readme.txt|5|"}));
  EXPECT_TRUE(browser->ButtonEnabled(IDM_DISCONNECT));
  EXPECT_EQ(browser->MenuItems(2, 5), "by Name|by Type|by Size|by Date|");
  browser->Open("pub");
  EXPECT_EQ(browser->Rows(), Texts{"inner.zip|"});
  EXPECT_EQ(extension.Call("DllCanUnloadNow"), S_FALSE);

  browser->BrowseObject(Extension::Root(), 0);
  // Row 1 is A, below Add Site, and column 4 is the status. Leaving the folder keeps the
  // connection, and the root must show the new state rather than the "Disconnected" it read
  // earlier.
  EXPECT_EQ(browser->List().Cell(1, 4), "Connected");
}

// The server lists a folder by name; the first item it gives keeps the focus when the view sorts by size.
TEST_F(NamespaceTest, TheFirstListedItemHasTheFocusWhereverTheSortPutsIt) {
  // With 50 bytes against the 5 of readme.txt, this file is last by size although it comes first
  // by name.
  server.Home().Write("big.bin", std::string(50, 'x'));
  OpenRoot();
  browser->Open("A");
  browser->Command(258);
  ASSERT_EQ(browser->Rows(), (Texts{"pub|", "readme.txt|", "big.bin|"}));
  // Lists the folder again with the sort order already set, so the first item arrives while its
  // place is at the end.
  browser->view->Refresh();
  const int focused = browser->List().Next(LVNI_FOCUSED);
  ASSERT_GE(focused, 0);
  EXPECT_EQ(browser->List().Cell(focused, 0), "big.bin");
}

// Each thread of the shell is an apartment with its own sessions: a site open in one is not connected in the other.
TEST_F(NamespaceTest, EachThreadHasItsOwnSessions) {
  OpenRoot();
  browser->Open("A");
  std::vector<std::string> rows;
  // The thread only collects the rows; they are compared after the join, when nothing else can
  // write to them. Its apartment is declared first and so is left after the browser has been
  // released.
  std::thread other{[&] {
    const com::Apartment own;
    const auto second = com::Make<TestBrowser>();
    if (second->BrowseObject(Extension::Root(), 0) == S_OK) rows = second->Rows(kSiteColumns);
    second->Close();
  }};
  other.join();
  EXPECT_EQ(rows, (Texts{"Add Site|||||", "A|127.0.0.1|tester||Disconnected|"}));
  // The second browser was closed on its own thread, and the first view must not have lost its
  // rows by that.
  EXPECT_EQ(browser->Rows(2), (Texts{"pub||", "readme.txt|5|"}));
}

TEST_F(NamespaceTest, ADroppedFileIsUploadedAndAppears) {
  OpenRoot();
  browser->BrowseObject(Extension::Site("A"), 0);
  desktop.Folder().Write("dropped.bin", "bytes");
  // The data object comes from the system's own folder, so the drop carries what a real drag from
  // there would carry.
  const auto local = BindToShellFolder(PathToItemIdList(desktop.Folder().WindowsPath()).get());
  const auto data = UiObjectOf<IDataObject>(local.Get(), "dropped.bin");
  const auto target = com::Query<IDropTarget>(browser->view.Get());
  // The source allows both effects. Getting back copy alone tells it to keep its file.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragEnter(data.Get(), MK_LBUTTON, {}, &effect), S_OK);
  EXPECT_EQ(target->Drop(data.Get(), 0, {}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(server.Home().Read("dropped.bin"), "bytes");
  // The test asks for no refresh: the upload itself has to bring the new row.
  EXPECT_EQ(browser->Rows(), (Texts{"pub|", "dropped.bin|", "readme.txt|"}));
}

TEST_F(NamespaceTest, FoldersAreMadeRenamedAndDeleted) {
  OpenRoot(kExplorerWindowClass);
  browser->Open("A");
  browser->Command(IDM_NEW_FOLDER);
  // An empty label keeps the proposed name, and the folder is still made.
  browser->TypeLabel("");
  EXPECT_TRUE(server.Home().Has("New Folder"));
  browser->Select("New Folder");
  browser->Command(IDM_RENAME);
  browser->TypeLabel("mine");
  EXPECT_TRUE(server.Home().Has("mine"));

  browser->Command(IDM_NEW_FOLDER);
  // SetUp has already put a folder of this name on the server, so making it again fails and the
  // message has to name it.
  EXPECT_TRUE(
      Answered([&] { browser->TypeLabel("pub"); }, "Vantorel FTP", IDOK).starts_with("Cannot create the folder pub:"));
  browser->Select("mine");
  WithUser([&] { return browser->Command(IDM_DELETE), true; }, [] { Desktop::AnswerMessageBox(IDYES); });
  EXPECT_EQ(browser->Rows(), (Texts{"pub|", "readme.txt|"}));

  browser->Command(IDM_DISCONNECT);
  // Disconnecting has taken the browser back to the root, where the same cell now reads the status
  // of A.
  EXPECT_EQ(browser->List().Cell(1, 4), "Disconnected");
}

TEST_F(NamespaceTest, DeletingAConnectedSiteClosesItsWindowsAndRemovesItsKey) {
  OpenRoot();
  // Shows the site itself, so that the deletion has a window to close; the first browser stays at
  // the root and must survive.
  const auto other = com::Make<TestBrowser>();
  other->BrowseObject(Extension::Site("A"), 0);
  browser->Select("A");
  EXPECT_EQ(Answered([&] { browser->Command(IDM_DELETE); }, "Confirm Site Delete", IDNO),
            "Are you sure you want to delete 'A'?");
  EXPECT_TRUE(SiteExists("A") && other->Hwnd());
  browser->Select("A");
  // The site is connected, so the deletion is left pending while the engine disconnects. That
  // event closes the windows of the engine, and the end of its busy period then deletes the stored
  // site.
  Answered([&] { browser->Command(IDM_DELETE); }, "Confirm Site Delete", IDYES);
  EXPECT_FALSE(SiteExists("A") || other->Hwnd());
  EXPECT_EQ(browser->Rows(), Texts{"Add Site|"});
  // The ended session goes by a name that a user may give a site too; its next busy period deletes nothing.
  LoopbackSite(server.Port(), "REMOVED").Save();
  // A search by this name finds the ended session, which is still in the list. Its pending
  // deletion was cleared when A went, so another busy period leaves the new site alone.
  browser->BrowseObject(Extension::Site("REMOVED"), 0);
  EXPECT_TRUE(SiteExists("REMOVED"));
}

// Once its session has ended, a folder that the shell still holds lists nothing rather than open a connection
// that no session would close.
TEST_F(NamespaceTest, AFolderOutlivingItsSessionConnectsNoMore) {
  const auto folder = BindToShellFolder(Extension::Site("A"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(NamesIn(folder.Get()), "pub|readme.txt|");
  // Held by the test beyond the session, so that its state can still be asked for afterwards.
  const auto engine = EngineOf(folder.Get());
  ASSERT_TRUE(HasState(engine.Get(), kStateConnected));
  // The engine's folder is no object of the extension: with no view open the session ends.
  EXPECT_EQ(extension.Call("DllCanUnloadNow"), S_OK);
  // The destructor of the session disconnects the engine and switches off connecting on demand;
  // the next lines check the second half of that.
  EXPECT_FALSE(HasState(engine.Get(), kStateConnected));
  // The names do not matter here, only that asking for them opens no connection.
  NamesIn(folder.Get());
  EXPECT_FALSE(HasState(engine.Get(), kStateConnected));
}

// A site whose changes cannot be stored is told so, and the engine keeps the site as it was stored.
TEST_F(NamespaceTest, ASitePropertySheetThatCannotStoreSaysSo) {
  // Keys that last only while the system runs take no lasting key below them: the site's key is there, the key of
  // the settings that every site stores with itself cannot be made.
  const CFtpSite stored = [] {
    CFtpSite site;
    site.Load("A");
    return site;
  }();
  // The array size counts the terminating zero, so two less drops that and the last character of
  // the key.
  const std::string product{kProductKey, std::size(kProductKey) - 2};
  win::DeleteRegistryTree(HKEY_CURRENT_USER, product);
  for (const std::string& key : {product, std::string{kSitesKey} + "A", std::string{kFtpSettingsKey}}) {
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
  }
  // Has to succeed while all three keys are still there, so that the sheet finds a stored site.
  // Taking the settings key away afterwards is what makes the next save fail.
  ASSERT_TRUE(stored.Save());
  ASSERT_TRUE(win::DeleteRegistryTree(HKEY_CURRENT_USER, kFtpSettingsKey));
  const auto root = BindToShellFolder(Extension::Root());
  const auto menu = UiObjectOf<IContextMenu>(root.Get(), "A");
  ASSERT_TRUE(menu);
  const std::string told = Answered(
      [&] {
        // Two dialogs follow each other within one command. The inner user confirms the sheet, and
        // the outer one answers the error message, which appears before the command returns.
        WithUser([&] { return Invoke(menu.Get(), "Properties"), true; },
                 [] { Desktop::WaitForDialog("A Properties").Item(IDOK).Click(); });
      },
      "Vantorel FTP", IDOK);
  EXPECT_EQ(told, "The site could not be saved.");
}

// The list of sites in a window of its own follows a rename as the Explorer's does.
TEST_F(NamespaceTest, ARenamedSiteIsShownInEveryListOfSites) {
  OpenRoot();
  const auto root = BindToShellFolder(Extension::Root());
  const TaskIdList site = MakeItemId(ItemKind::Site, "A");
  LPITEMIDLIST renamed = nullptr;
  ASSERT_EQ(root->SetNameOf(nullptr, site.get(), L"C", SHGDN_NORMAL, &renamed), S_OK);
  // The rename went through a folder object that is not the browser's, so the row can change only
  // if the open site lists are told of it.
  EXPECT_EQ(browser->Rows(), (Texts{"Add Site|", "C|"}));
}

TEST_F(NamespaceTest, RenamingASiteRefusesATakenName) {
  LoopbackSite(21, "B").Save();
  const auto root = BindToShellFolder(Extension::Root());
  const TaskIdList site = MakeItemId(ItemKind::Site, "A");
  // Starts out non-null, so that the checks show the result being cleared, after a failure and
  // after a success alike.
  LPITEMIDLIST renamed = site.get();
  // "b" differs from the stored "B" in case only, and that already counts as taken.
  EXPECT_EQ(root->SetNameOf(nullptr, site.get(), L"b", SHGDN_NORMAL, &renamed), E_FAIL);
  EXPECT_FALSE(renamed);
  renamed = site.get();
  EXPECT_EQ(root->SetNameOf(nullptr, site.get(), L"C", SHGDN_NORMAL, &renamed), S_OK);
  EXPECT_FALSE(renamed);
  EXPECT_EQ(NamesIn(root.Get()), "Add Site|B|C|");
}

TEST_F(NamespaceTest, ForeignItemsAndDeadServersGiveErrors) {
  const auto root = BindToShellFolder(Extension::Root());
  const uint8_t truncated[] = {8, 0, 0xEF, 0xCD, 0xAB, 0x89, 'A', 'A', 0, 0};
  // A shell item begins with a 16-bit count that includes the count itself, and a zero count ends
  // the list.
  auto foreign = reinterpret_cast<LPCITEMIDLIST>(truncated);
  com::Ptr<IShellFolder> folder;
  STRRET name;
  SFGAOF attributes = 0;
  EXPECT_EQ(root->BindToObject(foreign, nullptr, IID_IShellFolder, folder.PutVoid()), E_UNEXPECTED);
  EXPECT_EQ(root->GetDisplayNameOf(foreign, SHGDN_FORPARSING, &name), E_INVALIDARG);
  EXPECT_EQ(root->GetAttributesOf(1, &foreign, &attributes), E_UNEXPECTED);
  // The low 16 bits of the answer are read as a signed number: 0xFFFF is -1, so the foreign item
  // sorts before the other.
  EXPECT_EQ(root->CompareIDs(0, foreign, MakeItemId(ItemKind::AddSite, "").get()), 0xFFFF);
  EXPECT_EQ(root->BindToObject(MakeItemId(ItemKind::Site, "A").get(), nullptr, IID_IStream, folder.PutVoid()),
            E_NOINTERFACE);

  LoopbackSite(testing::FreePort(), "Dead").Save();
  OpenRoot();
  browser->Open("Dead");
  // Add Site, A and Dead: the failed opening has left the browser at the root.
  EXPECT_EQ(browser->Rows().size(), 3);
  browser->Close();
  // The engine's errors are shown later rather than from within its call, so there is no action to
  // run, just a dialog to wait for.
  EXPECT_NE(Answered([] {}, "Vantorel FTP", IDOK).find("refused"), std::string::npos);
}

// Whatever the bytes, every answer is an error, and nothing is read beyond the item's own count.
TEST_F(NamespaceTest, MalformedItemsAreRefusedByEveryOperation) {
  const auto root = BindToShellFolder(Extension::Root());
  const std::vector<std::vector<uint8_t>> items = {
      {0, 0},                                                         // an empty list
      {1, 0, 0, 0},                                                   // a count that does not even cover itself
      {2, 0, 0, 0},                                                   // no record at all
      {6, 0, 0x78, 0x56, 0x34, 0x12, 0, 0},                           // another namespace's magic
      {7, 0, 0xEF, 0xCD, 0xAB, 0x89, 0xFF, 0, 0},                     // a record cut after its magic
      {10, 0, 0xEF, 0xCD, 0xAB, 0x89, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0},  // a name longer than the item
  };
  for (const auto& bytes : items) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    auto item = reinterpret_cast<LPCITEMIDLIST>(bytes.data());
    com::Ptr<IUnknown> object;
    STRRET name{};
    // A value set beforehand shows that a refused item leaves the attributes as they were.
    SFGAOF attributes = SFGAO_FOLDER;
    LPITEMIDLIST renamed = nullptr;
    EXPECT_EQ(root->BindToObject(item, nullptr, IID_IShellFolder, object.PutVoid()), E_UNEXPECTED);
    EXPECT_EQ(root->GetDisplayNameOf(item, SHGDN_NORMAL, &name), E_INVALIDARG);
    EXPECT_EQ(root->GetDisplayNameOf(item, SHGDN_FORPARSING, &name), E_INVALIDARG);
    EXPECT_EQ(root->GetAttributesOf(1, &item, &attributes), E_UNEXPECTED);
    EXPECT_EQ(attributes, SFGAO_FOLDER);
    EXPECT_EQ(root->SetNameOf(nullptr, item, L"B", SHGDN_NORMAL, &renamed), S_FALSE);
    EXPECT_FALSE(renamed);
    EXPECT_EQ(root->CompareIDs(0, item, MakeItemId(ItemKind::Site, "A").get()), 0xFFFF);

    com::Ptr<IContextMenu> menu;
    // Making the menu succeeds for a bad item; the refusal comes with QueryContextMenu, which
    // returns before it adds anything, hence the zero items below.
    ASSERT_EQ(root->GetUIObjectOf(nullptr, 1, &item, IID_IContextMenu, nullptr, menu.PutVoid()), S_OK);
    const win::Menu popup{CreatePopupMenu()};
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_NORMAL), E_UNEXPECTED);
    EXPECT_EQ(GetMenuItemCount(popup), 0);
    com::Ptr<IExtractIconA> icon;
    ASSERT_EQ(root->GetUIObjectOf(nullptr, 1, &item, IID_IExtractIconA, nullptr, icon.PutVoid()), S_OK);
    char file[MAX_PATH] = "";
    // A marker that must still be there afterwards: the call answers S_OK but gives no icon.
    int index = -7;
    UINT flags = 0;
    EXPECT_EQ(icon->GetIconLocation(GIL_FORSHELL, file, sizeof file, &index, &flags), S_OK);
    EXPECT_EQ(index, -7);
  }
  EXPECT_EQ(NamesIn(root.Get()), "A|Add Site|");  // sorted; nothing was renamed
}

// A server that takes the connection and never greets: the site's timeout ends the wait.
TEST_F(NamespaceTest, ASilentServerEndsInAnError) {
  const testing::TcpListener silent;
  CFtpSite site = LoopbackSite(silent.Port(), "Silent");
  // Both limits are set, so the wait is short whichever of them ends it.
  site.connectTimeout = site.sessionTimeout = 2;
  site.Save();
  OpenRoot();
  const DWORD start = GetTickCount();
  browser->Open("Silent");
  // The bound is generous, as it need only tell a timeout from an endless wait. The unsigned
  // difference stays right even if the tick count wraps to zero in between.
  EXPECT_LT(GetTickCount() - start, 30'000u);
  EXPECT_EQ(browser->Rows().size(), 3);
  browser->Close();
  Answered([] {}, "Vantorel FTP", IDOK);
}

TEST_F(NamespaceTest, TheViewKeepsItsStateAndTheTransferSettings) {
  OpenRoot();
  // Has the view save its state, rewinds the stream and returns the number of bytes read and the
  // first three integers after the class id. Of 44 bytes, 16 are the class id and 28 the rest. The
  // buffer is larger, so a longer state would show in the count.
  const auto stored = [&] {
    browser->view->SaveViewState();
    base::ByteVector bytes(100);
    ULONG count = 0;
    IStream_Reset(browser->state.Get());
    browser->state->Read(bytes.data(), 100, &count);
    base::ByteReader in{bytes};
    in.Skip(sizeof(CLSID));
    return std::vector<int>{static_cast<int>(count), in.I32(), in.I32(), in.I32()};
  };
  browser->Command(257);
  browser->Command(258);
  EXPECT_EQ(stored(), (std::vector{44, 2, 0, browser->List().ColumnWidth(0)}));
  browser->List().SetColumnWidth(0, 77);
  EXPECT_EQ(stored(), (std::vector{44, 2, 5, 77}));
  const auto second = com::Make<TestBrowser>();
  // Gives the new browser the saved stream, from which its view has to take the width of 77.
  second->state = browser->state;
  second->BrowseObject(Extension::Root(), 0);
  EXPECT_EQ(second->List().ColumnWidth(0), 77);
  second->Close();

  browser->Command(IDM_TENEX);
  browser->Command(IDM_SKIP);
  // The star marks the checked item.
  EXPECT_EQ(browser->MenuItems(3, 0), "ASCII|Binary|Tenex (Local 8)*|Smart|");
  // A new settings object reads the store, so this proves that the choice was saved and not just
  // shown.
  EXPECT_EQ(CClientViewSettings{}.ifExists, IfExists::Skip);
  // The chosen type is also what smart transfers fall back on.
  EXPECT_EQ(CSmartTypes{}.defaultMethod, SmartMethod::Tenex);
  // The view is the parent of the list and gets the message as if the user had moved over the menu
  // item; the help text ends up in the browser's status.
  SendMessageA(GetParent(browser->List()), WM_MENUSELECT, IDM_SELECT_ALL, win::ToParam(GetMenu(browser->Hwnd())));
  EXPECT_EQ(browser->status, "Selects all items in the window.");
}

TEST_F(NamespaceTest, TheNamespaceIsRemovedFromTheDesktop) {
  com::Ptr<IContextMenu> menu;
  CoCreateInstance(kNamespaceClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, menu.PutVoid());
  // Looks the name up afresh at each call, so the same check serves before and after the removal.
  const auto onDesktop = [] { return CItemIdList{}.FromChildName(DesktopFolder().Get(), "Vantorel FTP Vicinity"); };
  EXPECT_TRUE(onDesktop());
  // The verb table has "Delete"; verbs are matched without regard to case.
  Answered([&] { Invoke(menu.Get(), "delete"); }, "Confirm Delete", IDYES);
  EXPECT_FALSE(onDesktop());
  // Removal from the desktop leaves the class registered, and its name with it; the name goes only
  // when the server is unregistered.
  EXPECT_EQ(GetNamespaceDisplayName(), "Vantorel FTP Vicinity");
  EXPECT_EQ(extension.Call("DllUnregisterServer"), S_OK);
  EXPECT_EQ(GetNamespaceDisplayName(), "");
}

// Each of the shell's threads is an apartment; after the removal no key of the class is left anywhere.
TEST_F(NamespaceTest, TheClassIsRegisteredAndRemovedWhole) {
  const std::string classKey = "Software\\Classes\\CLSID\\" + com::GuidText(kNamespaceClassId);
  const auto model = [&](HKEY root) {
    return win::RegistryKey::Open(root, classKey + "\\InprocServer32").ReadText("ThreadingModel");
  };
  // The class may be registered for the machine or for the user. The machine's entry is asked
  // first, and an empty text stands for neither.
  EXPECT_EQ(model(HKEY_LOCAL_MACHINE).value_or(model(HKEY_CURRENT_USER).value_or("")), "Apartment");
  EXPECT_EQ(extension.Call("DllUnregisterServer"), S_OK);
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) EXPECT_FALSE(win::RegistryKey::Open(root, classKey));
  // Registering has to work again after a complete removal.
  EXPECT_EQ(extension.Call("DllRegisterServer"), S_OK);
}

TEST_F(NamespaceTest, OpensInTheSystemsExplorer) {
  // The key is posted, not sent, so the test does not wait inside the Explorer while it opens the
  // folder.
  const auto open = [](const testing::Window& list, const std::string& name) {
    list.Select(name);
    list.Post(WM_KEYDOWN, VK_RETURN);
  };
  desktop.Start("explorer.exe");
  const testing::Window explorer = Desktop::WaitForWindow({"ExplorerWClass"});
  open(explorer.Child({"SHELLDLL_DefView"}).Child({WC_LISTVIEWA}), "Vantorel FTP Vicinity");
  // Looks through every list in the window, as old and new views may exist side by side, and gives
  // the one whose first column matches. The other columns follow a tab and are cut off; a row
  // without a tab stays whole.
  const auto rowsAre = [&](const Texts& names) {
    for (const testing::Window& list : explorer.FindAll({WC_LISTVIEWA})) {
      // A view that is being replaced may go at any moment.
      try {
        Texts rows = list.Items();
        for (std::string& row : rows) row = row.substr(0, row.find('\t'));
        if (rows == names) return std::optional{list};
      } catch (const std::runtime_error&) {
      }
    }
    return std::optional<testing::Window>{};
  };
  testing::WaitFor([&] { return rowsAre({"Add Site", "A"}).has_value(); }, "the root");
  const testing::Window list = *rowsAre({"Add Site", "A"});
  open(list, "A");
  testing::WaitFor([&] { return rowsAre({"pub", "readme.txt"}).has_value(); }, "the site");
}

}  // namespace
}  // namespace ftp
