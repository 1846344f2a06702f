// Transfers and the shell's view of a site, against vsftpd.
#include <filesystem>

#include "base/text.h"
#include "base/win/files.h"
#include "ftp/common/socks_settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"

namespace ftp {
namespace {

using testing::Desktop;

// Each test starts with a logged-in engine whose local directory is the test's folder. The helpers
// stand in for the shell: they make data objects and id lists and pass them to the drop handler.
class TransferTest : public testing::Test {
 protected:
  void SetUp() override {
    CoCreateInstance(kDropHandlerClassId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFtpDropHandler), dropper.PutVoid());
    ASSERT_EQ(ftp.Connect(LoopbackSite(server.Port())), S_OK);
    ftp.shell->SetLocalDirectory(local.WindowsPath().c_str());
  }
  void TearDown() override {
    // Copy puts a data object on the clipboard that belongs to this test's engine. It has to be
    // released before the engine and the apartment go.
    OleSetClipboard(nullptr);
    SetCurrentDirectoryA("C:\\");
  }

  CItemIdList LocalList(const std::string& name = "") const {
    return CItemIdList{PathToItemIdList(local.WindowsPath(name)).get()};
  }
  // Asks the local folder for the data object of one item, as a drag from a file window would.
  com::Ptr<IDataObject> LocalData(const std::string& name) const {
    return UiObjectOf<IDataObject>(BindToShellFolder(LocalList()).Get(), name);
  }
  // Drops into the folder that the target engine is in at the time. Null data means the
  // clipboard's contents.
  HRESULT DropOnSite(IDataObject* data, const EngineDriver& target) const {
    const auto folder = target.Folder();
    return dropper->DropData(data, folder.Get(), FolderIdListOf(folder.Get()), nullptr, nullptr);
  }
  // The target is given as an id list relative to the desktop, and the folder has to exist before
  // a list can be made for it.
  HRESULT DropOnLocal(IDataObject* data, const std::string& name) const {
    local.MakeFolder(name);
    return dropper->DropData(data, DesktopFolder().Get(), LocalList(name), nullptr, ftp.engine.Get());
  }
  // Reads the engine's site, changes it and writes it back, so settings that the change does not
  // touch keep their values.
  void ChangeSite(const std::function<void(CFtpSite&)>& change) {
    CFtpSite site;
    ftp.engine->GetSite(&site);
    change(site);
    ftp.engine->SetSite(&site);
  }

  com::Apartment apartment;
  Desktop desktop;
  // Refers to a part of desktop, which must therefore be declared before it. The same holds for
  // remote and server.
  const testing::TempFolder& local = desktop.Folder();
  // Without these options vsftpd accepts TYPE A but sends and stores the bytes unchanged, and the
  // tests of text conversion would fail.
  testing::FtpServer server{"ascii_upload_enable=YES\nascii_download_enable=YES"};
  const testing::TempFolder& remote = server.Home();
  EngineDriver ftp;
  com::Ptr<IFtpDropHandler> dropper;
};

TEST_F(TransferTest, ATreeGoesUpAndDownActivePassiveAndThroughSocks) {
  // Random bytes show a lost block as well as an unwanted text conversion. The hidden file, the
  // empty file and the empty folder are cases that a listing or a recursive copy can easily drop.
  local.Write("tree/big file.bin", testing::RandomBytes(3'000'000));
  local.Write("tree/Sub Folder/.hidden", "h");
  local.Write("tree/Sub Folder/empty", "");
  local.MakeFolder("tree/nothing");
  const auto socksPort = static_cast<uint16_t>(testing::FreePort());
  const testing::HostProcess socks{base::Format("exec microsocks -i 127.0.0.1 -p %d -u me -P secret", socksPort)};
  testing::TcpConnection::Connect(socksPort);
  SaveSocksProxy({"127.0.0.1", socksPort, "me", "secret"});

  // Each mode has its own engine and its own local target folder, named after the mode.
  for (const std::string mode : {"active", "passive", "socks"}) {
    CFtpSite site = LoopbackSite(server.Port());
    site.passive = mode == "passive";
    site.proxy = mode == "socks" ? ProxyKind::Socks : ProxyKind::Direct;
    EngineDriver engine;
    ASSERT_EQ(engine.Connect(site), S_OK) << engine.Errors();
    EXPECT_EQ(DropOnSite(LocalData("tree").Get(), engine), S_OK) << engine.Errors();
    EXPECT_EQ(engine.events->texts[EngineEvent::RemoteContents], "/");
    EXPECT_EQ(DropOnLocal(UiObjectOf<IDataObject>(engine.Folder().Get(), "tree").Get(), mode), S_OK) << engine.Errors();
    // diff ends with 0 only if both trees hold the same names and contents, the empty folder
    // included.
    const auto compared = testing::RunCommand("cd " + local.Path() + " && diff -r tree " + mode + "/tree 2>&1");
    EXPECT_EQ(compared.status, 0) << compared.output << engine.events->texts[EngineEvent::Sent]
                                  << engine.events->texts[EngineEvent::Reply] << engine.Errors();
    // The socks pass leaves passive off as the active one does, yet no PORT may be sent in it.
    EXPECT_EQ(engine.events->texts[EngineEvent::Sent].find("PORT") != std::string::npos, mode == "active");
    // Tests deletion of a full tree and also clears the server for the next mode.
    EXPECT_EQ(Invoke(UiObjectOf<IContextMenu>(engine.Folder().Get(), "tree").Get(), "Delete"), S_OK);
    EXPECT_FALSE(remote.Has("tree"));
  }
  // Shows that the last pass really went through the proxy and did not connect directly.
  EXPECT_TRUE(socks.WaitForOutput("connected to 127.0.0.1"));
}

// Sizes, offsets and progress past 32 bits. The file is sparse here, with marks beyond 4 GB to compare.
TEST_F(TransferTest, AFileOver4GbGoesUpAndDown) {
  // 4,295,163,921 bytes. A size cut to 32 bits would come out as 196,625, and the odd 17 bytes
  // keep the file from ending on a block boundary.
  constexpr uint64_t kSize = (uint64_t{1} << 32) + 3 * 65536 + 17;
  // The local file is sparse; the server's copy and the one that comes back are not.
  constexpr uint64_t kRoom = 2 * kSize + (uint64_t{1} << 30);
  if (std::filesystem::space(local.WindowsPath()).available < kRoom)
    GTEST_SKIP() << "needs " << (kRoom >> 30) << " GB of free disk";
  local.Write("huge.bin", "");
  // conv=notrunc keeps dd from cutting the file at the place where it stops writing. The four
  // bytes of tail fill the file's end exactly, so an offset that wraps at 4 GB would put them in
  // the wrong place.
  testing::RunCommand(base::Format(
      "cd %s && truncate -s %llu huge.bin && printf head | dd of=huge.bin conv=notrunc "
      "&& printf tail | dd of=huge.bin bs=1 seek=%llu conv=notrunc",
      local.Path().c_str(), static_cast<unsigned long long>(kSize), static_cast<unsigned long long>(kSize - 4)));
  const auto same = [&](const std::string& a, const std::string& b) {
    return testing::RunCommand("cmp " + a + " " + b, std::chrono::minutes{5}).status == 0;
  };

  EXPECT_EQ(ftp.Run("put huge.bin"), S_OK) << ftp.Errors();
  EXPECT_TRUE(same(local.Path("huge.bin"), remote.Path("huge.bin")));
  EXPECT_EQ(ViewItem(ItemsOf(ftp.Folder().Get())["huge.bin"]).size, kSize);

  // A separate folder, so that the download does not meet the file it is compared with.
  local.MakeFolder("back");
  ftp.shell->SetLocalDirectory(local.WindowsPath("back").c_str());
  EXPECT_EQ(ftp.Run("get huge.bin"), S_OK) << ftp.Errors();
  EXPECT_TRUE(same(remote.Path("huge.bin"), local.Path("back/huge.bin")));
}

TEST_F(TransferTest, EachType) {
  local.Write("a.txt", "x\ty\r\n");
  local.Write("a.exe", "x\ty\r\n");
  // A text transfer expands the tab to the next multiple of eight, so x is followed by seven
  // spaces, and turns CR LF into LF. The ascii type does this even to an .exe, while smart goes by
  // the extension.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"ascii", "a.exe", "x       y\n"}, {"binary", "a.txt", "x\ty\r\n"}, {"smart", "a.txt", "x       y\n"},
      {"tenex", "a.txt", "x\ty\r\n"},    {"smart", "a.exe", "x\ty\r\n"},
  };
  for (const auto& [type, name, stored] : cases) {
    ftp.Run(type);
    EXPECT_EQ(ftp.Run(std::string{"put "} + name), S_OK);
    EXPECT_EQ(remote.Read(name), stored) << type;
  }
  EXPECT_NE(ftp.events->texts[EngineEvent::Sent].find("TYPE L 8"), std::string::npos);

  // The byte 0x84 is an a with diaeresis in code page 437 and becomes 0xE4 in the Windows set. The
  // space before the line end is dropped and LF becomes CR LF. The type is still smart from the
  // last case, which treats .txt as text.
  remote.Write("dos.txt", "\x84 \n");
  ChangeSite([](CFtpSite& site) {
    site.translation.translateFiles = site.translation.serverDeleteSpaces = TRUE;
    site.translation.serverSet = ServerCharacterSet::Pc437;
  });
  ftp.Run("get dos.txt");
  EXPECT_EQ(local.Read("dos.txt"), "\xE4\r\n");

  local.Write("unknown.xyz", "\r\n");
  // The extension does not tell smart which type to use, so a command from the command window
  // asks. The answer ASCII shows in the stored line end.
  WithUser([&] { return ftp.Run("put unknown.xyz", CommandSource::CommandWindow); },
           [] { Desktop::WaitForDialog("Transfer Method").Child({.text = "ASCII"}).Click(); });
  EXPECT_EQ(remote.Read("unknown.xyz"), "\n");
}

TEST_F(TransferTest, EachIfExistsChoiceInBothDirections) {
  // Unique has to stay last: it leaves f_2.dat in the target, and a choice tried after it in the
  // same direction would find that file and fail the check.
  const std::tuple<IfExists, HRESULT, const char*> cases[] = {
      {IfExists::Overwrite, S_OK, "new"},          {IfExists::Append, S_OK, "oldnew"},
      {IfExists::Cancel, kEngineCancelled, "old"}, {IfExists::Skip, S_OK, "old"},
      {IfExists::AskUser, S_OK, "oldnew"},         {IfExists::Unique, S_OK, "old"},
  };
  for (const bool up : {true, false}) {
    const testing::TempFolder& target = up ? remote : local;
    for (const auto& [choice, result, contents] : cases) {
      (up ? local : remote).Write("f.dat", "new");
      // Both files are written anew for each choice, since the one before may have replaced or
      // extended the target.
      target.Write("f.dat", "old");
      ftp.engine->SetIfExistsMode(choice);
      const bool asks = choice == IfExists::AskUser;
      const auto user = [&] {
        if (asks) Desktop::WaitForDialog("File Exists").Child({.text = "Append"}).Click();
      };
      EXPECT_EQ(WithUser([&] { return ftp.Run(up ? "put f.dat" : "get f.dat"); }, user), result);
      EXPECT_EQ(target.Read("f.dat"), contents) << static_cast<int>(choice);
      // Only Unique stores the incoming file under a new name, and it leaves the old one
      // untouched.
      EXPECT_EQ(target.Read("f_2.dat") == "new", choice == IfExists::Unique);
    }
  }
}

TEST_F(TransferTest, NameRules) {
  for (const char* name : {"SHORT.TXT", "Mixed.txt", "A LONG NAME.TXT"}) local.Write(name, "");
  ftp.Run("mput *.txt");
  // A name that is all capitals and fits 8.3 is sent in lower case; one with mixed case or too
  // long for 8.3 keeps its spelling. The pattern matches .TXT as well as .txt.
  EXPECT_EQ(NamesIn(ftp.Folder().Get()), "A LONG NAME.TXT|Mixed.txt|short.txt|");

  remote.Write("d/long name one.html", "1");
  remote.Write("d/long name two.html", "2");
  // Windows reserves the name con, so the shell has to create the file. The space before the
  // redirection matters, because 3> would be read as a file descriptor.
  testing::RunCommand("printf 3 >" + remote.Path("d/con"));
  ChangeSite([](CFtpSite& site) { site.create83 = TRUE; });
  EXPECT_EQ(ftp.Run("getdir d"), S_OK);
  // The spaces are dropped and the rest cut to eight and three characters. The second name would
  // also be longname, so it is cut to six characters and gets _2 to stay within eight.
  EXPECT_EQ(local.Read("d/longname.htm"), "1");
  EXPECT_EQ(local.Read("d/longna_2.htm"), "2");
  EXPECT_EQ(local.Read("d/_con"), "3");
  // Windows cannot remove a file of that name.
  EXPECT_EQ(ftp.Run("delete d/con"), S_OK);
}

TEST_F(TransferTest, FoldersBindCompareAndFollowTheCurrentDirectory) {
  remote.Write("pub/linux/b.txt", "22");
  remote.Write("pub/linux/a.zip", "333");
  remote.MakeFolder("pub/linux/z");
  // Taken before the directory changes, to show that a folder object keeps its own path while new
  // ones follow the engine.
  const auto home = ftp.Folder();
  ftp.Run("cd pub/linux");
  const auto folder = ftp.Folder();
  EXPECT_EQ(RemotePathOf(folder.Get()), "/pub/linux");
  EXPECT_EQ(NamesIn(home.Get()), "pub|");

  com::Ptr<IShellFolder> bound;
  // The folder's id list has to lead there even when the binding starts from another folder.
  ASSERT_EQ(FolderIdListOf(folder.Get()).BindToFolder(home.Get(), bound.Put()), S_OK);
  EXPECT_EQ(RemotePathOf(bound.Get()), "/pub/linux");
  EXPECT_EQ(folder->CompareIDs(0, FolderIdListOf(folder.Get()), FolderIdListOf(bound.Get())), 0);
  EXPECT_NE(folder->CompareIDs(0, FolderIdListOf(folder.Get()), FolderIdListOf(home.Get())), 0);

  auto items = ItemsOf(folder.Get());
  // The column travels in the lParam, and the order comes back as a signed number in the code part
  // of the HRESULT.
  const auto order = [&](RemoteColumn column, const char* a, const char* b) {
    return FromComparison(folder->CompareIDs(static_cast<LPARAM>(column), items[a], items[b]));
  };
  // Folders come before files, so z precedes a.zip. Among files the name decides here, and by size
  // the 3 bytes of a.zip follow the 2 of b.txt.
  EXPECT_LT(order(RemoteColumn::Name, "z", "a.zip"), 0);
  EXPECT_LT(order(RemoteColumn::Name, "a.zip", "b.txt"), 0);
  EXPECT_GT(order(RemoteColumn::Size, "a.zip", "b.txt"), 0);
  EXPECT_GT(order(RemoteColumn::Type, "a.zip", "b.txt"), 0);

  // The engine is inside the renamed folder, so its current directory has to change with the new
  // name.
  EXPECT_EQ(ftp.engine->RenameFile(com::MakeBstr("/pub"), com::MakeBstr("moved")), S_OK);
  EXPECT_EQ(RemotePathOf(ftp.Folder().Get()), "/moved/linux");
  char paths[64], names[64];
  ASSERT_EQ(ftp.shell->SplitRemotePath("/a/b", paths, names, sizeof paths), S_OK);
  // The paths take 2 + 3 + 5 bytes with their terminators, and the zero that ends the list makes
  // 11. A buffer of 10 is one too small and must be refused.
  EXPECT_EQ(std::string(paths, 11), std::string("/\0/a\0/a/b\0", 11));
  EXPECT_NE(ftp.shell->SplitRemotePath("/a/b", paths, names, 10), S_OK);
}

TEST_F(TransferTest, ADeclinedDeleteFailsAndALinkGoesWithoutItsTarget) {
  remote.Write("real/keep", "");
  // The link is relative, so it points to the folder real beside it.
  testing::RunCommand("ln -s real " + remote.Path("link"));
  CClientViewSettings view;
  ftp.engine->SetClientViewSettings(&view);
  EXPECT_TRUE(ViewItem(ItemsOf(ftp.Folder().Get())["link"]).kind == ItemKind::Folder);
  const auto menu = UiObjectOf<IContextMenu>(ftp.Folder().Get(), "link");
  const auto remove = [&] { return Invoke(menu.Get(), MAKEINTRESOURCEA(ItemCommand::DeleteFolder)); };
  // The answer No has to give a failure and leave the link, because the next line uses the same
  // menu to delete it.
  EXPECT_TRUE(FAILED(WithUser(remove, [] { Desktop::AnswerMessageBox(IDNO); })));
  EXPECT_EQ(WithUser(remove, [] { return Desktop::AnswerMessageBox(IDYES); }), S_OK);
  EXPECT_EQ(NamesIn(ftp.Folder().Get()), "real|");
  // Following the link during deletion would have emptied the real folder.
  EXPECT_TRUE(remote.Has("real/keep"));
}

TEST_F(TransferTest, TheClipboardCarriesItemsBetweenSitesAndLocalFolders) {
  remote.Write("d/f", "contents");
  const testing::FtpServer otherServer;
  EngineDriver other;
  other.Connect(LoopbackSite(otherServer.Port()));
  EXPECT_EQ(Invoke(UiObjectOf<IContextMenu>(ftp.Folder().Get(), "d").Get(), "Copy"), S_OK);
  // The clipboard's items come from this very folder, so dropping them back is refused. The other
  // site takes them.
  EXPECT_NE(DropOnSite(nullptr, ftp), S_OK);
  EXPECT_EQ(DropOnSite(nullptr, other), S_OK);
  EXPECT_EQ(otherServer.Home().Read("d/f"), "contents");

  local.Write("plain", "p");
  EXPECT_EQ(DropOnLocal(LocalData("plain").Get(), "copies"), S_OK);
  EXPECT_EQ(local.Read("copies/plain"), "p");
  EXPECT_EQ(ftp.events->counts[EngineEvent::LocalContents], 1);
}

// Shows a data object as another program sees it: with the shell's formats only.
class ForeignData final : public com::Object<IDataObject> {
 public:
  explicit ForeignData(com::Ptr<IDataObject> inner) : inner_(std::move(inner)) {}

  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // Hides the engine's own format, so the receiver has to fall back on the general ones.
    // Registering a name again gives the same number, so the comparison holds across calls.
    return format->cfFormat == RegisterClipboardFormatA("Vantorel FTP Items") ? E_FAIL
                                                                              : inner_->GetData(format, medium);
  }
  STDMETHODIMP QueryGetData(FORMATETC* format) override { return inner_->QueryGetData(format); }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  com::Ptr<IDataObject> inner_;
};

TEST_F(TransferTest, OtherProgramsGetVirtualFiles) {
  remote.Write("d/e/f", "contents");
  const auto data = com::Make<ForeignData>(UiObjectOf<IDataObject>(ftp.Folder().Get(), "d"));
  EXPECT_EQ(DropOnLocal(data.Get(), "out"), S_OK);
  // The nested path has to be rebuilt below the target from the names that the virtual files
  // carry.
  EXPECT_EQ(local.Read("out/d/e/f"), "contents");
}

}  // namespace
}  // namespace ftp
