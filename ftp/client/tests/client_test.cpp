// The client worked from outside, against vsftpd.
#include <windows.h>

#include <ddeml.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <future>
#include <utility>

#include "base/com/ptr.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "ftp/client/server/document_server.h"
#include "ftp/client/tests/view_object.h"
#include "ftp/common/settings.h"
#include "ftp/common/socks_settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "ftp/resources/client/ids.h"
#include "testing/desktop.h"
#include "testing/host_process.h"
#include "testing/peers.h"
#include "testing/tcp.h"

namespace ftp {
namespace {

using testing::Desktop;

constexpr unsigned kChar = 0x0102;  // WM_CHAR
constexpr char kCopy = 3;
constexpr char kPaste = 22;

bool Lists(const testing::Window& list, const std::string& name) {
  for (const std::string& row : list.Items())
    if (row.substr(0, row.find('\t')) == name) return true;
  return false;
}

// Commands wait while the engine is busy; the tool bar shows when it is free and connected.
void WaitUntilConnectedAndIdle(const testing::Window& frame) {
  constexpr unsigned kGetButtonState = 0x0412;  // TB_GETSTATE
  constexpr int64_t kButtonEnabled = 0x04;      // TBSTATE_ENABLED
  const auto bar = frame.Child({.id = ID_VIEW_TOOLBAR});
  testing::WaitFor([&] { return (bar.Send(kGetButtonState, ID_DISCONNECT) & kButtonEnabled) != 0; },
                   "the engine to be connected and free");
}

// For a command that changes nothing when repeated: a busy engine may have let one go by.
void CommandUntil(const testing::Window& frame, int command, const std::function<bool()>& done,
                  const std::string& what) {
  testing::WaitFor(
      [&] {
        if (done()) return true;
        frame.Command(command);
        return false;
      },
      what);
}

// Whether the command window shows a reply of the server with this code at the start of a line; the
// digits alone may be part of a port number.
bool ShowsReply(const testing::Window& output, std::string_view code) {
  const std::string text = output.Text();
  return std::ranges::any_of(base::Split(text, '\n'), [&](std::string_view line) { return line.starts_with(code); });
}

// Types a line into the command window until the engine takes it, and waits for what it shows after
// the line. A line that arrives while the engine lists or transfers is refused aloud.
void TypeCommand(const testing::Window& field, const testing::Window& output, const std::string& line,
                 const std::string& answer) {
  constexpr std::string_view kRefused = "The command was not run";
  testing::WaitFor(
      [&] {
        // A listing that ends meanwhile may have taken the keyboard to its pane.
        testing::WaitFor(
            [&] {
              if (Desktop::Focused() == field) return true;
              Desktop::Click(field.ToScreen({5, 5}));
              return testing::Eventually([&] { return Desktop::Focused() == field; }, testing::Duration{1000});
            },
            "the command line to have the keyboard");
        const size_t before = output.Text().size();
        field.SetText("");
        Desktop::Type(line + "\n");
        std::string shown;
        const auto echoed = [&] { return shown.find(line.substr(0, line.find(' '))); };
        // Keys that went elsewhere are typed again.
        const bool heard = testing::Eventually(
            [&] {
              shown = output.Text().substr(before);
              return shown.find(kRefused) != shown.npos ||
                     (echoed() != shown.npos && shown.find(answer, echoed()) != shown.npos);
            },
            testing::Duration{10'000});
        return heard && shown.find(kRefused) == shown.npos;
      },
      "the engine to take " + line);
}

// The "Contents" stream of a saved document, which names the document's class; nothing when the file
// is no compound file of that class.
std::optional<std::string> StoredContents(const std::string& path) {
  com::Ptr<IStorage> storage;
  if (FAILED(StgOpenStorage(win::ToWide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                            storage.Put())))
    return std::nullopt;
  CLSID kind{};
  if (FAILED(ReadClassStg(storage.Get(), &kind)) || kind != kDocumentClassId) return std::nullopt;
  com::Ptr<IStream> stream;
  if (FAILED(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put())))
    return std::nullopt;
  std::string contents(4096, '\0');
  ULONG read = 0;
  stream->Read(contents.data(), static_cast<ULONG>(contents.size()), &read);
  contents.resize(read);
  return contents;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CClientViewSettings view;
    view.transferType = TransferType::Binary;
    view.ifExists = IfExists::Overwrite;
    view.confirmDelete = FALSE;
    view.saveType = SaveType::Never;
    view.viewType = ViewType::LocalAndSite;
    view.Save();
    CFtpSettings settings;
    settings.smartTypes.defaultMethod = SmartMethod::Binary;
    settings.downloadDirectory = desktop.Folder().WindowsPath();
    settings.Save();
  }

  std::string Address(const std::string& path) const {
    return "ftp://" + std::string{testing::kPeerUser} + ":" + testing::kPeerPassword +
           "@127.0.0.1:" + std::to_string(server.Port()) + "/" + path;
  }

  // A script of the lines, from the command line; the program must end by itself.
  void RunScript(const std::string& lines) const {
    desktop.Folder().Write("s.vfs", "lcd " + desktop.Folder().WindowsPath() + "\r\n" + lines);
    const auto program = desktop.Start("vFtpC.exe", "/W " + Address("") + " /VFS s.vfs");
    EXPECT_EQ(program.WaitForExit(), 0);
  }

  Desktop desktop;
  testing::FtpServer server{"ascii_upload_enable=YES"};
};

TEST_F(ClientTest, AScriptGivenWithAnAddressRunsLogsAndEnds) {
  const std::string data = testing::RandomBytes(1 << 20);
  server.Home().Write("pub/data.bin", data);
  desktop.Folder().Write("up.txt", "sent\r\n");
  desktop.Folder().Write("s.vfs",
                         "lcd " + desktop.Folder().WindowsPath() + "\r\n\r\nbinary\r\nget data.bin\r\nput up.txt\r\n");
  const auto program = desktop.Start("vFtpC.exe", "/W " + Address("pub") + " /VFS s.vfs /L x.log");
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(desktop.Folder().Read("data.bin"), data);
  EXPECT_EQ(server.Home().Read("pub/up.txt"), "sent\r\n");
  const auto log = desktop.Folder().Read("x.log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("get data.bin"), std::string::npos) << *log;
  EXPECT_NE(log->find("PASS"), std::string::npos) << *log;
  EXPECT_EQ(log->find(testing::kPeerPassword + std::string{"\n"}), std::string::npos) << *log;
}

TEST_F(ClientTest, ALogThatIsTheScriptIsRefused) {
  desktop.Folder().Write("s.vfs", "pwd\r\n");
  const auto program = desktop.Start("vFtpC.exe", "/VFS /L s.vfs");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "Error opening log file.");
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(desktop.Folder().Read("s.vfs"), "pwd\r\n");
}

// The repeat word, in any case, runs the script again from its top until Stop Script ends it; the
// program then ends as after any script of its command line.
TEST_F(ClientTest, ARepeatingScriptRunsUntilStopScript) {
  desktop.Folder().Write("s.vfs", "cd /\r\n\r\napgcqujipphrh\r\n");
  const auto program = desktop.Start("vFtpC.exe", "/W " + Address("") + " /VFS s.vfs /L x.log");
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  const auto runs = [&] {
    const std::string log = desktop.Folder().Read("x.log").value_or("");
    size_t count = 0;
    for (size_t at = log.find(": PWD\r\n"); at != std::string::npos; at = log.find(": PWD\r\n", at + 1)) ++count;
    return count;
  };
  // Each change of folder asks the server where it stands; the connection asks once itself.
  testing::WaitFor([&] { return runs() >= 4; }, "the script to run three times");
  frame.Command(ID_STOP_SCRIPT);
  EXPECT_EQ(program.WaitForExit(), 0);
}

// Save asks once for the file, Save As again; the file is a compound file whose "Contents" stream holds
// the connected site's name as an archived string: its length in one byte, then the name.
TEST_F(ClientTest, SaveStoresTheSiteNameInTheChosenFile) {
  const std::string recent = "HKCU\\Software\\Vantorel\\FTP Vicinity\\Vantorel FTP Client\\Recent File List";
  Desktop::WriteRegistry(recent, "File1", "C:\\earlier.vfc");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  WaitUntilConnectedAndIdle(frame);
  const auto saveAs = [&](int command, const std::string& name) {
    // A command that arrives while the engine lists is let go by.
    testing::WaitFor(
        [&] {
          frame.Command(command);
          return testing::Eventually(
              [] {
                return !Desktop::FindAll({testing::kDialogClass, "Save As"}).empty();
              },
              testing::Duration{2000});
        },
        "the Save As dialog");
    const auto dialog = Desktop::WaitForDialog("Save As");
    dialog.Child({.className = "Edit"}).SetText(desktop.Folder().WindowsPath(name));
    dialog.Command(IDOK);
    dialog.WaitUntilGone();
    // The document is written after the dialog has gone; a message sent to the frame is answered only
    // once that is done. Reading the file while the program writes it would make its save fail.
    frame.Send(testing::kWmNull);
  };
  const std::string stored =
      "\x09"
      "127.0.0.1";
  const auto holds = [&](const std::string& name) {
    return StoredContents(desktop.Folder().WindowsPath(name)) == stored;
  };
  saveAs(ID_FILE_SAVE, "site.vfc");
  testing::WaitFor([&] { return holds("site.vfc"); }, "the document");
  // Again without a dialog, into the same file.
  desktop.Folder().Write("site.vfc", "");
  // Sent, not posted: the file is read only after the command has been handled.
  testing::WaitFor(
      [&] {
        frame.Send(testing::kWmCommand, ID_FILE_SAVE);
        return holds("site.vfc");
      },
      "the document saved again");
  EXPECT_TRUE(Desktop::FindAll({testing::kDialogClass, "Save As"}).empty());
  saveAs(ID_FILE_SAVE_AS, "other.vfc");
  testing::WaitFor([&] { return holds("other.vfc"); }, "the document under its new name");
  // The profile's recent files, the latest first, each once, after those of earlier runs.
  EXPECT_EQ(Desktop::ReadRegistry(recent, "File1"), desktop.Folder().WindowsPath("other.vfc"));
  EXPECT_EQ(Desktop::ReadRegistry(recent, "File2"), desktop.Folder().WindowsPath("site.vfc"));
  EXPECT_EQ(Desktop::ReadRegistry(recent, "File3"), "C:\\earlier.vfc");
  EXPECT_EQ(Desktop::ReadRegistry(recent, "File4"), std::nullopt);
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, PastedFilesCrossBothWaysActivePassiveAndThroughSocks) {
  const auto socksPort = static_cast<uint16_t>(testing::FreePort());
  const testing::HostProcess socks{"exec microsocks -i 127.0.0.1 -p " + std::to_string(socksPort) + " -u me -P secret"};
  testing::TcpConnection::Connect(socksPort);
  SaveSocksProxy({"127.0.0.1", socksPort, "me", "secret"});
  for (const std::string mode : {"active", "passive", "socks"}) {
    CFtpSite stored = LoopbackSite(server.Port(), "Loopback");
    stored.homeDirectory = "/pub";
    stored.passive = mode == "passive";
    stored.proxy = mode == "socks" ? ProxyKind::Socks : ProxyKind::Direct;
    ASSERT_TRUE(stored.Save());
    const std::string down = testing::RandomBytes(1 << 20);
    const std::string up = testing::RandomBytes((1 << 20) + 17);
    server.Home().Write("pub/down-" + mode + ".bin", down);
    desktop.Folder().Write("up-" + mode + ".bin", up);
    desktop.Start("vFtpC.exe", "Loopback");
    const auto frame = Desktop::WaitForWindow({.text = "Loopback - Vantorel FTP Client"});
    const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
    const auto local = frame.Child({.id = IDC_LOCAL_LIST});
    testing::WaitFor([&] { return Lists(site, "down-" + mode + ".bin") && Lists(local, "up-" + mode + ".bin"); },
                     "both panes to list");

    local.Select("up-" + mode + ".bin");
    local.Send(kChar, kCopy);
    site.Send(kChar, kPaste);
    testing::WaitFor([&] { return server.Home().Read("pub/up-" + mode + ".bin") == up; }, "the upload");
    testing::WaitFor([&] { return Lists(site, "up-" + mode + ".bin"); }, "the site pane to show it");

    site.Select("down-" + mode + ".bin");
    site.Send(kChar, kCopy);
    local.Send(kChar, kPaste);
    testing::WaitFor([&] { return desktop.Folder().Read("down-" + mode + ".bin") == down; }, "the download");
    testing::WaitFor([&] { return Lists(local, "down-" + mode + ".bin"); }, "the local pane to show it");
    frame.Close();
    frame.WaitUntilGone();
  }
  EXPECT_TRUE(socks.WaitForOutput("connected to 127.0.0.1"));
}

TEST_F(ClientTest, ScriptsTransferByTypeAndByWhatExists) {
  desktop.Folder().Write("crlf.txt", "one\r\ntwo\r\n");
  desktop.Folder().Write("twice.bin", "12345");
  desktop.Folder().Write("once.bin", "new");
  server.Home().Write("once.bin", "old");
  RunScript(
      "smart\r\nput crlf.txt\r\nbinary\r\nifexists append\r\nput twice.bin\r\nput twice.bin\r\n"
      "ifexists skip\r\nput once.bin\r\n");
  EXPECT_EQ(server.Home().Read("crlf.txt"), "one\ntwo\n");
  EXPECT_EQ(server.Home().Read("twice.bin"), "1234512345");
  EXPECT_EQ(server.Home().Read("once.bin"), "old");
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ClientTest, NewFolderRenameAndDeleteChangeTheServerAndThePane) {
  server.Home().Write("pub/keep.txt", "k");
  desktop.Start("vFtpC.exe", "/W " + Address("pub"));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  testing::WaitFor([&] { return Lists(site, "keep.txt"); }, "the site pane to list");
  WaitUntilConnectedAndIdle(frame);
  frame.Activate();
  const auto area = site.ClientArea();
  Desktop::Click(site.ToScreen({area.width - 5, area.height - 5}));

  // Posted commands overtake the input, so the click must have arrived first.
  testing::WaitFor([&] { return Desktop::Focused() == site; }, "the site pane to take the focus");

  frame.Command(ID_NEW_FOLDER);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the new folder's label");
  Desktop::Type("made\n");
  testing::WaitFor([&] { return IsFolder(server.Home().WindowsPath("pub/made")) && Lists(site, "made"); },
                   "the new folder");

  site.Select("made");
  Desktop::Press(testing::Key::F2);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the folder's label");
  Desktop::Type("renamed\n");
  testing::WaitFor([&] { return IsFolder(server.Home().WindowsPath("pub/renamed")) && Lists(site, "renamed"); },
                   "the renamed folder");

  site.Select("renamed");
  frame.Command(ID_DELETE);
  // The pane is empty for a moment while it is filled again.
  testing::WaitFor(
      [&] {
        return !IsFolder(server.Home().WindowsPath("pub/renamed")) && !Lists(site, "renamed") &&
               Lists(site, "keep.txt");
      },
      "the folder to go, and the other files to stay");
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, TypedCommandsShowAndAreRecordedAsAScript) {
  server.Home().Write("x.txt", "x");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  testing::WaitFor([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "x.txt"); }, "the site pane to list");
  WaitUntilConnectedAndIdle(frame);
  frame.Command(ID_VIEW_COMMAND_WINDOW);
  frame.Command(ID_START_RECORDING);
  const auto output = frame.Child({.id = IDC_COMMAND_OUTPUT});
  // A first-version rich-edit control, which the system offers.
  EXPECT_EQ(output.ClassName(), "RICHEDIT");
  const auto field = frame.Child({.id = IDC_COMMAND_HISTORY}).Child({.className = "Edit"});
  testing::WaitFor([&] { return field.Visible(); }, "the command window");
  frame.Activate();
  Desktop::Click(field.ToScreen({5, 5}));
  testing::WaitFor([&] { return Desktop::Focused() == field; }, "the command line to take the focus");
  // The output already holds the server's answers of the connection. A listing that runs meanwhile
  // refuses the first line, which must then be seen and not be recorded.
  frame.Command(ID_REFRESH);
  TypeCommand(field, output, "pwd", "/");
  TypeCommand(field, output, "cd nowhere", "550");
  TypeCommand(field, output, "binary", "Binary");
  TypeCommand(field, output, "ifexists skip", "Skip");

  frame.Command(ID_STOP_RECORDING);
  const auto save = Desktop::WaitForDialog("Save Script");
  save.Child({.className = "Edit"}).SetText(desktop.Folder().WindowsPath("typed.vfs"));
  save.Command(1);
  testing::WaitFor([&] { return desktop.Folder().Read("typed.vfs").has_value(); }, "the script");
  const std::string script = *desktop.Folder().Read("typed.vfs");
  EXPECT_NE(script.find("pwd\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("cd nowhere\r\n; "), std::string::npos) << script;
  for (const std::string_view line : base::Split(script, '\n'))
    EXPECT_TRUE(line.empty() || line.starts_with("pwd") || line.starts_with("cd ") || line.starts_with("; ") ||
                line.starts_with("binary") || line.starts_with("ifexists"))
        << line;
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, TheViewModesChangeThePanes) {
  server.Home().Write("pub/x.txt", "x");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  testing::WaitFor([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "pub"); }, "the site pane to list");
  WaitUntilConnectedAndIdle(frame);
  const auto shows = [&](int id) { return !frame.FindAll({.id = id}).empty(); };
  frame.Command(ID_GO_TO);
  const auto go = Desktop::WaitForDialog("Go To Folder");
  EXPECT_FALSE(go.Item(IDOK).Enabled());
  go.Item(IDCANCEL).Click();
  go.WaitUntilGone();

  CommandUntil(
      frame, ID_VIEW_SITE_ONLY,
      [&] { return shows(IDC_SITE_TREE) && shows(IDC_SITE_CONTENTS) && !shows(IDC_LOCAL_LIST); },
      "the site's tree and contents");
  const auto tree = frame.Child({.id = IDC_SITE_TREE});
  EXPECT_EQ(tree.Items().at(0), "127.0.0.1");
  // The root lists the site's folders at once; choosing one lists it in the contents pane.
  testing::WaitFor(
      [&] {
        const auto items = tree.Items();
        return std::ranges::find(items, "127.0.0.1/pub") != items.end();
      },
      "the site's folders in the tree");
  // A busy engine may let a choice go by, as it does a command; the folder is then chosen again.
  bool again = false;
  testing::WaitFor(
      [&] {
        if (std::exchange(again, true)) {
          WaitUntilConnectedAndIdle(frame);
          tree.Select("127.0.0.1");
        }
        WaitUntilConnectedAndIdle(frame);
        tree.Select("127.0.0.1/pub");
        return testing::Eventually([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "x.txt"); },
                                   testing::Duration{5000});
      },
      "the chosen folder in the contents pane");
  // Choosing the folder made it the engine's current directory; it is renamed on the server all the same.
  const auto treeArea = tree.ClientArea();
  Desktop::Click(tree.ToScreen({treeArea.width - 5, treeArea.height - 5}));
  testing::WaitFor([&] { return Desktop::Focused() == tree; }, "the tree to take the keyboard");
  WaitUntilConnectedAndIdle(frame);
  tree.Select("127.0.0.1/pub");
  WaitUntilConnectedAndIdle(frame);
  frame.Command(ID_RENAME);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the folder's label");
  Desktop::Type("moved\n");
  testing::WaitFor([&] { return IsFolder(server.Home().WindowsPath("moved")); }, "the renamed folder");

  CommandUntil(
      frame, ID_VIEW_SITE_TO_SITE,
      [&] { return !shows(IDC_SITE_TREE) && !shows(IDC_SITE_CONTENTS) && !shows(IDC_LOCAL_LIST); }, "two blank panes");
  CommandUntil(
      frame, ID_VIEW_LOCAL_AND_SITE, [&] { return shows(IDC_LOCAL_LIST); }, "the local pane");
  frame.Close();
  frame.WaitUntilGone();
}

// Exit chosen while the site's folder tree holds the keyboard ends the program, after its close
// sequence.
TEST_F(ClientTest, ExitFromTheSiteTreeEndsTheProgram) {
  const auto program = desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  WaitUntilConnectedAndIdle(frame);
  CommandUntil(
      frame, ID_VIEW_SITE_ONLY, [&] { return !frame.FindAll({.id = IDC_SITE_TREE}).empty(); }, "the site's tree");
  const auto tree = frame.Child({.id = IDC_SITE_TREE});
  frame.Activate();
  const auto area = tree.ClientArea();
  Desktop::Click(tree.ToScreen({area.width - 5, area.height - 5}));
  testing::WaitFor([&] { return Desktop::Focused() == tree; }, "the tree to take the keyboard");
  // A tree with nothing selected selects its first folder as it takes the keyboard, and the engine
  // then enters that folder and lists it; Exit is let go by while the engine is busy.
  CommandUntil(
      frame, ID_APP_EXIT, [&] { return program.ExitCode().has_value(); }, "the program to end");
  EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(ClientTest, ThePanesAnswerAnotherProgramThroughTheirDispatchInterfaces) {
  // The site panes and the command window share no interface.
  constexpr IID kSitePane = kSitePaneInterface;
  constexpr IID kCommandWindow = kCommandWindowInterface;
  const com::Apartment apartment;
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  WaitUntilConnectedAndIdle(frame);
  CommandUntil(
      frame, ID_VIEW_SITE_ONLY,
      [&] {
        return !frame.FindAll({.id = IDC_SITE_TREE}).empty() && !frame.FindAll({.id = IDC_SITE_CONTENTS}).empty();
      },
      "the site's tree and contents");
  // The command window stands hidden in site-only mode; its view answers all the same. Showing it
  // would race with the end of the mode's change, which hides it.
  const struct {
    int child;
    IID own;
    IID other;
  } kPanes[] = {
      {IDC_SITE_TREE, kSitePane, kCommandWindow},
      {IDC_SITE_CONTENTS, kSitePane, kCommandWindow},
      {IDC_COMMAND_OUTPUT, kCommandWindow, kSitePane},
  };
  for (const auto& [child, own, other] : kPanes) {
    const ViewObject view{frame.Child({.id = child, .hiddenToo = true}).Parent()};
    ASSERT_TRUE(view.dispatch) << child;
    EXPECT_TRUE(view.Answers(own)) << child;
    EXPECT_FALSE(view.Answers(other)) << child;
    EXPECT_TRUE(view.HasNoMembers()) << child;
  }
  // The folder tree answers for itself, apart from its pane.
  const ViewObject tree{frame.Child({.className = "SysTreeView32", .id = IDC_SITE_TREE})};
  ASSERT_TRUE(tree.dispatch);
  EXPECT_TRUE(tree.Answers(kFolderTreeInterface));
  EXPECT_FALSE(tree.Answers(kSitePane));
  EXPECT_TRUE(tree.HasNoMembers());
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, TheRightCommandWindowOfSiteToSiteWorksTheSecondEngine) {
  CClientViewSettings view;
  view.viewType = ViewType::SiteToSite;
  view.Save();
  const testing::FtpServer right;
  right.Home().Write("only-right.txt", "");
  LoopbackSite(right.Port(), "Right").Save();
  server.Home().Write("only-left.txt", "");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  testing::WaitFor([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "only-left.txt"); },
                   "the site pane to list");
  WaitUntilConnectedAndIdle(frame);
  // An earlier run may have left it shown.
  if (frame.FindAll({.id = IDC_COMMAND_OUTPUT}).empty()) frame.Command(ID_VIEW_COMMAND_WINDOW);
  const auto left = frame.Child({.id = IDC_COMMAND_OUTPUT});
  const testing::Rect row = left.Parent().Parent().Frame();
  frame.Activate();
  Desktop::Drag({row.x + row.width - 3, row.y + row.height / 2}, row.Centre());
  testing::WaitFor([&] { return frame.FindAll({.id = IDC_COMMAND_OUTPUT}).size() == 2; }, "a second command window");
  auto outputs = frame.FindAll({.id = IDC_COMMAND_OUTPUT});
  if (outputs[0].Frame().x > outputs[1].Frame().x) std::swap(outputs[0], outputs[1]);
  const auto field = outputs[1].Parent().Child({.id = IDC_COMMAND_HISTORY}).Child({.className = "Edit"});
  // The new pane may still be settling when it appears, so a click that missed the line is made again.
  testing::WaitFor(
      [&] {
        Desktop::Click(field.ToScreen({5, 5}));
        return testing::Eventually([&] { return Desktop::Focused() == field; }, testing::Duration{1000});
      },
      "the right command line to take the focus");
  TypeCommand(field, outputs[1], "open Right", "257");
  TypeCommand(field, outputs[1], "ls", "only-right.txt");
  EXPECT_EQ(outputs[0].Text().find("open Right"), std::string::npos) << outputs[0].Text();
  frame.Close();
  frame.WaitUntilGone();
}

HDDEDATA CALLBACK IgnoreDde(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// As the shell sends them when a document file is opened.
bool ExecuteThroughDde(const std::string& commands) {
  constexpr DWORD kTimeoutMs = 10'000;
  DWORD instance = 0;
  if (DdeInitializeA(&instance, IgnoreDde, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  const HSZ service = DdeCreateStringHandleA(instance, "VFtpC", CP_WINANSI);
  const HSZ topic = DdeCreateStringHandleA(instance, "System", CP_WINANSI);
  const HCONV conversation = DdeConnect(instance, service, topic, nullptr);
  DWORD result = 0;
  const HDDEDATA answer = conversation
                              ? DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(commands.c_str())),
                                                     static_cast<DWORD>(commands.size() + 1), conversation, nullptr, 0,
                                                     XTYP_EXECUTE, kTimeoutMs, &result)
                              : nullptr;
  if (conversation) DdeDisconnect(conversation);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  DdeUninitialize(instance);
  return answer != nullptr;
}

// Files that earlier versions saved, the site's name after its length in 32 bits, are still opened; a
// file that is no document is refused aloud. Later saves go to the opened file.
TEST_F(ClientTest, TheShellOpensADocumentInTheRunningClient) {
  desktop.Folder().Write("saved.vfc", std::string{"\x07\0\0\0", 4} + "My Site");
  desktop.Folder().Write("broken.vfc", std::string{"\x09\0\0\0", 4} + "My Site");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  WaitUntilConnectedAndIdle(frame);
  // The machine's classes where they may be written, else the user's.
  const auto classes = [](const std::string& key) {
    const std::string path = "\\Software\\Classes\\VFtpC.Document\\shell\\" + key;
    return Desktop::ReadRegistry("HKLM" + path, "").value_or(Desktop::ReadRegistry("HKCU" + path, "").value_or(""));
  };
  EXPECT_EQ(classes("open\\ddeexec"), "[open(\"%1\")]");
  EXPECT_NE(classes("print\\command").find(" /p \"%1\""), std::string::npos);
  EXPECT_NE(classes("printto\\command").find(" /pt \"%1\" \"%2\" \"%3\" \"%4\""), std::string::npos);
  frame.Post(testing::kWmSysCommand, testing::kScMinimize);
  testing::WaitFor([&] { return frame.Minimized(); }, "the window to be minimised");

  const auto open = [&](const std::string& name) {
    return ExecuteThroughDde("[open(\"" + desktop.Folder().WindowsPath(name) + "\")]");
  };
  // The message box holds the answer back, so the request waits beside it.
  for (const char* name : {"missing.vfc", "broken.vfc"}) {
    std::future<bool> refused = std::async(std::launch::async, [&] { return open(name); });
    EXPECT_EQ(Desktop::AnswerMessageBox(), "Failed to open document.") << name;
    EXPECT_FALSE(refused.get()) << name;
  }
  EXPECT_FALSE(ExecuteThroughDde("[print(\"" + desktop.Folder().WindowsPath("saved.vfc") + "\")]"));
  EXPECT_FALSE(ExecuteThroughDde("open"));
  EXPECT_TRUE(frame.Minimized());

  EXPECT_TRUE(open("saved.vfc"));
  testing::WaitFor([&] { return !frame.Minimized() && frame.Visible(); }, "the window to be restored");
  // Saved again, in this version's form, without asking for a file.
  CommandUntil(
      frame, ID_FILE_SAVE,
      [&] {
        return StoredContents(desktop.Folder().WindowsPath("saved.vfc")) ==
               "\x09"
               "127.0.0.1";
      },
      "the opened document saved");
  EXPECT_TRUE(Desktop::FindAll({testing::kDialogClass, "Save As"}).empty());
  EXPECT_TRUE(open("saved.vfc"));
  // A new document names no file: Save asks for one again.
  frame.Command(ID_FILE_NEW);
  // A command that arrives while the engine is busy is let go by.
  testing::WaitFor(
      [&] {
        frame.Command(ID_FILE_SAVE);
        return testing::Eventually(
            [] {
              return !Desktop::FindAll({testing::kDialogClass, "Save As"}).empty();
            },
            testing::Duration{2000});
      },
      "the Save As dialog");
  const auto dialog = Desktop::WaitForDialog("Save As");
  dialog.Command(IDCANCEL);
  dialog.WaitUntilGone();
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, TheCommandWindowThatStaysGetsTheOutputWhenTheOtherCloses) {
  server.Home().Write("x.txt", "x");
  server.Home().MakeFolder("pub");
  desktop.Start("vFtpC.exe", "/W " + Address(""));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  testing::WaitFor([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "x.txt"); }, "the site pane to list");
  WaitUntilConnectedAndIdle(frame);
  if (frame.FindAll({.id = IDC_COMMAND_OUTPUT}).empty()) frame.Command(ID_VIEW_COMMAND_WINDOW);
  const auto left = frame.Child({.id = IDC_COMMAND_OUTPUT});
  const testing::Rect row = left.Parent().Parent().Frame();
  frame.Activate();
  Desktop::Drag({row.x + row.width - 3, row.y + row.height / 2}, row.Centre());
  testing::WaitFor([&] { return frame.FindAll({.id = IDC_COMMAND_OUTPUT}).size() == 2; }, "a second command window");
  // Another view mode leaves one command window.
  frame.Command(ID_VIEW_SITE_ONLY);
  testing::WaitFor([&] { return frame.FindAll({.id = IDC_COMMAND_OUTPUT}).size() == 1; }, "one command window");
  const auto output = frame.Child({.id = IDC_COMMAND_OUTPUT});
  const auto field = output.Parent().Child({.id = IDC_COMMAND_HISTORY}).Child({.className = "Edit"});
  Desktop::Click(field.ToScreen({5, 5}));
  testing::WaitFor([&] { return Desktop::Focused() == field; }, "the command line to take the focus");
  // Only a change of directory answers 250.
  EXPECT_FALSE(ShowsReply(output, "250")) << output.Text();
  Desktop::Type("cd pub\n");
  testing::WaitFor([&] { return ShowsReply(output, "250"); }, "the server's answer");
  frame.Close();
  frame.WaitUntilGone();
}

// The folder box lists the desktop, its folders and the drives, and below the nearest of them the
// levels down to the local pane's folder, each by its own name, with three blanks and one more a level.
TEST_F(ClientTest, TheFolderBoxShowsTheLevelsOfTheLocalFolder) {
  constexpr unsigned kGetCurrentSelection = 0x0147;  // CB_GETCURSEL
  desktop.Start("vFtpC.exe", "");
  Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
  const auto frame = Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
  const auto box = frame.Child({.id = IDC_FOLDER_BOX});
  std::vector<std::string> entries;
  testing::WaitFor(
      [&] {
        entries = box.Items();
        return !entries.empty();
      },
      "the folder box to be filled");
  const auto blanks = [](const std::string& text) { return static_cast<int>(text.find_first_not_of(' ')); };
  EXPECT_EQ(blanks(entries.at(0)), 0);
  const int chosen = static_cast<int>(box.Send(kGetCurrentSelection));
  ASSERT_GT(chosen, 0);
  ASSERT_LT(chosen, static_cast<int>(entries.size()));
  const std::string folder = desktop.Folder().WindowsPath();
  std::vector<std::string_view> components;
  for (const std::string_view part : base::Split(folder, '\\'))
    if (!part.empty()) components.push_back(part);
  // From the chosen level up to the first inserted one, each a component of the path.
  int level = chosen;
  for (size_t component = components.size(); blanks(entries[level]) > 3; --level) {
    ASSERT_GT(component, 1u) << entries[level];
    EXPECT_EQ(entries[level].substr(blanks(entries[level])), components[--component]) << level;
    EXPECT_EQ(blanks(entries[level - 1]), blanks(entries[level]) - 1) << entries[level - 1];
  }
  EXPECT_EQ(blanks(entries[level]), 3) << entries[level];
  EXPECT_LT(blanks(entries[level - 1]), 3) << entries[level - 1];
  EXPECT_EQ(entries[chosen].substr(blanks(entries[chosen])), components.back());
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, TheBarsAreShownAgainAfterARestart) {
  for (int start = 0; start < 2; ++start) {
    desktop.Start("vFtpC.exe", "");
    Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
    const auto frame = Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
    EXPECT_TRUE(frame.Child({.id = ID_VIEW_TOOLBAR}).Visible()) << start;
    EXPECT_TRUE(frame.Child({.id = ID_VIEW_STATUS_BAR}).Visible()) << start;
    frame.Close();
    frame.WaitUntilGone();
  }
}

TEST_F(ClientTest, AShortcutStartsTheClientWithTheQuotedSiteName) {
  const com::Apartment apartment;
  LoopbackSite(server.Port(), "My Site").Save();
  desktop.Start("vFtpC.exe", "\"My Site\"");
  const auto frame = Desktop::WaitForWindow({.text = "My Site - Vantorel FTP Client"});
  testing::WaitFor([&] { return frame.Child({.id = IDC_SITE_CONTENTS}).Visible(); }, "the site pane");
  char folder[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE));
  const std::string file = std::string{folder} + "\\My Site.lnk";
  // The command is refused while the first listing is still under way. Each try gets time to be taken before
  // the next, since a second one taken would make a second shortcut and a second message.
  constexpr testing::Duration kTry{2000};
  testing::WaitFor(
      [&] {
        if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) frame.Command(ID_CREATE_SHORTCUT);
        return testing::Eventually([] { return Desktop::MessageBoxText().has_value(); }, kTry);
      },
      "the shortcut's message");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "A shortcut to 'My Site' was placed on the desktop.");
  com::Ptr<IShellLinkA> link;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid()), S_OK);
  ASSERT_EQ(com::Query<IPersistFile>(link.Get())->Load(std::wstring(file.begin(), file.end()).c_str(), STGM_READ),
            S_OK);
  char arguments[MAX_PATH] = "";
  link->GetArguments(arguments, MAX_PATH);
  EXPECT_STREQ(arguments, "\"My Site\"");
  DeleteFileA(file.c_str());
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(ClientTest, ARefusedConnectionShowsTheEnginesErrorAndTheWindowStays) {
  const int closed = testing::FreePort();
  desktop.Start("vFtpC.exe", "/W ftp://" + std::string{testing::kPeerUser} + ":" + testing::kPeerPassword +
                                 "@127.0.0.1:" + std::to_string(closed));
  const std::string error = Desktop::AnswerMessageBox();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find(testing::kPeerPassword), std::string::npos);
  const auto frame = Desktop::WaitForWindow({.text = "Vantorel FTP Client"});
  EXPECT_TRUE(frame.Exists());
  frame.Close();
  frame.WaitUntilGone();
}

}  // namespace
}  // namespace ftp
