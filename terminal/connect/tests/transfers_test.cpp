// Transfers with the real libraries, over Telnet, against the programs that hosts run.

#include <array>
#include <numeric>
#include <thread>
#include <tuple>

#include "base/text.h"
#include "terminal/common/scrambler.h"
#include "terminal/connect/host_transfer/host_file_dialog.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/connect/library_transfer/library_transfer.h"
#include "terminal/connect/library_transfer/local_file_dialog.h"
#include "terminal/connect/library_transfer/transfer_commands.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/connect/library_transfer/transfer_presets.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/connect/tests/session_fixture.h"
#include "terminal/engine/emulator.h"

namespace terminal {
namespace {

using Id = SettingId;
using Protocol = TransferProtocol;
using testing::RandomBytes;
using xfer::Status;

class Transfers : public ShellTest {
 protected:
  Transfers() {
    SetSettingText(Id::TransferDownloadDirectory, local_.WindowsPath());
    // The same peer program is set for both Zyv protocols: the library's reads ZyvStartupCommand
    // and the older one reads HostStartCommand, which later tests change and restore from the
    // first.
    SetSettingText(Id::ZyvStartupCommand, testing::SourcePath("build/native/bin/unxpeer2"));
    SetSettingText(Id::HostStartCommand, GetSettingString(Id::ZyvStartupCommand));
    SetSettingText(Id::KermitReceiveStartupCommand, "gkermit -qP -r");
    SetSettingText(Id::KermitSendStartupCommand, "gkermit -qP -s");
    SetSetting(Id::KermitPacketSize, 2048);
    SetSetting(Id::ZyvTransferType, TransferMethod::Binary);
    SetSetting(Id::ZyvHostSystem, HostSystem::Unix);
  }

  // Keys typed while the host's program is still exiting may be lost, so this asks until the shell answers.
  static void AwaitShell() {
    const auto answered = [] {
      // The echo of this line keeps its quotes, so "ready?" followed by a prompt can come only
      // from a shell that ran the command. Each try starts with an empty text and waits two
      // seconds before the line is typed again.
      Type("echo 'ready''?'");
      std::string text;
      return testing::Eventually(
          [&] {
            while (ReadHostData()) text += static_cast<char>(Session().receive.Take());
            return text.ends_with("ready?\r\n$ ");
          },
          std::chrono::seconds{2});
    };
    ASSERT_TRUE(testing::Eventually(answered));
  }

  static Status Receive(Protocol protocol, const std::string& remote, const std::string& local = {}) {
    const Status status = LibraryTransfer{protocol}.Receive(local, remote);
    // One test cuts the connection during a download, and then no shell is left to wait for. Send
    // has no such check and expects the connection to survive.
    if (IsConnected()) AwaitShell();
    return status;
  }

  static Status Send(Protocol protocol, const std::string& local, const std::string& remote = {}) {
    const Status status = LibraryTransfer{protocol}.Send(local, remote);
    AwaitShell();
    return status;
  }

  // The outcome is read from the HostMessage setting, where the older protocol leaves its closing
  // text. "not set up" is this helper's own answer for a transfer that was refused before it
  // began.
  static std::string TransferWithOlderProtocol(peer::Operation operation, const char* local, const char* remote) {
    SetSetting(Id::TransferProtocol, Protocol::OldZyv);
    SetSettingText(Id::LocalFileName, local);
    SetSettingText(Id::HostFileName, remote);
    if (!HostTransferSetup(operation, IfExists::Replace, false, false)) return "not set up";
    HostTransferWithOptions(IfExists::Replace, operation, false);
    return GetSettingString(Id::HostMessage);
  }
};

TEST_F(Transfers, EveryProtocolMovesBinaryDataBothWays) {
  for (const Protocol protocol : {Protocol::Zmodem, Protocol::Kermit, Protocol::Zyv}) {
    const std::string name = "file" + std::to_string(base::ToNumber(protocol));
    // The leading line-end characters would be altered by any text conversion, so equality shows
    // that the data stayed binary. Zyv gets 20,000 random bytes, while the others get 1,048,576.
    const std::string contents = "\r\n\r" + RandomBytes(protocol == Protocol::Zyv ? 20'000 : 1 << 20);
    local_.Write(name, contents);
    EXPECT_EQ(Send(protocol, name), Status::Ok) << name;
    EXPECT_TRUE(Host().Read(name) == contents) << name;
    // The download goes to a name of its own, "back" and the file's name, so it does not meet the
    // uploaded original and the rule for existing files plays no part.
    EXPECT_EQ(Receive(protocol, name, "back" + name), Status::Ok) << name;
    EXPECT_TRUE(local_.Read("back" + name) == contents) << name;
  }
}

// The status that scripts read is set after every transfer of the library's dialog, a successful one too.
TEST_F(Transfers, ADialogsTransferSetsTheStatusWhenItSucceeds) {
  local_.Write("status", "contents");
  // The status starts as an error, so the success checked at the end must have been written by
  // this transfer.
  App().commandErrorStatus = CommandStatus::FileNotFound;
  auto block = NewTransferServiceBlock();
  // Only the block is told the protocol. RunDialogTransfer works from the block it is given, as
  // the dialog would pass it.
  block->Set(Id::TransferProtocol, Protocol::Kermit);
  EXPECT_EQ(RunDialogTransfer(*block, xfer::Direction::Send, "status", "status"), Status::Ok);
  AwaitShell();
  EXPECT_TRUE(Host().Read("status") == "contents");
  EXPECT_EQ(App().commandErrorStatus, CommandStatus::Success);
}

TEST_F(Transfers, XmodemAddsOnlyPadding) {
  // Dropping one byte leaves 1,048,575, one short of a whole number of 1024-byte packets. The last
  // packet is therefore filled with exactly one 0x1A. The host's copy then fills its packets
  // exactly, so the way back adds nothing more.
  const std::string contents = RandomBytes(1 << 20).substr(1);
  local_.Write("x", contents);
  SetSetting(Id::XmodemExtension, XmodemExtension::OneK);
  // XMODEM has no automatic start here: the host's program must be running before the transfer
  // begins. The protocol carries no file name either, which is why the download names only the
  // local file.
  Type("rx -c x");
  EXPECT_EQ(Send(Protocol::Xmodem, "x"), Status::Ok);
  EXPECT_TRUE(Host().Read("x") == contents + '\x1A');
  Type("sx -k x");
  EXPECT_EQ(Receive(Protocol::Xmodem, "", "back"), Status::Ok);
  EXPECT_TRUE(local_.Read("back") == contents + '\x1A');
}

TEST_F(Transfers, TextGetsTheConventionsOfEachSide) {
  // The tab follows one character and tab stops stand eight columns apart, so it becomes seven
  // spaces. The host receives a bare LF, and the download restores CR LF but keeps the spaces.
  local_.Write("t.txt", "a\tb\r\n");
  SetSettingOn(Id::ReadTabAsSpaces);
  for (const Id method : {Id::ZmodemTransferType, Id::KermitTransferType}) SetSetting(method, TransferMethod::Ascii);
  // Zyv is left to find out by itself that the file is text, while the other two are told so.
  SetSetting(Id::ZyvTransferType, TransferMethod::AutoDetect);
  for (const Protocol protocol : {Protocol::Zmodem, Protocol::Kermit, Protocol::Zyv}) {
    const std::string name = std::to_string(base::ToNumber(protocol)) + ".txt";
    EXPECT_EQ(Send(protocol, "t.txt", name), Status::Ok);
    EXPECT_EQ(Host().Read(name), "a       b\n") << name;
    EXPECT_EQ(Receive(protocol, name), Status::Ok);
    EXPECT_EQ(local_.Read(name), "a       b\r\n") << name;
  }
}

TEST_F(Transfers, AHostsFileNamesStayInsideTheDownloadFolder) {
  SetSettingText(Id::TransferDownloadDirectory, local_.WindowsPath("in"));
  local_.MakeFolder("in");
  // On the host "..\y" is one ordinary file name in "sub", but Windows would read it as a path to
  // the parent folder. "con.txt" names a device on Windows, whatever its extension.
  Ask("mkdir sub; cd sub; echo x >../x; echo y >'..\\y'; echo z >con.txt");
  // The remote text is handed to the host's command, so it may carry options and several names.
  // Both files must lose their path and land in "in" as x and y.
  EXPECT_EQ(Receive(Protocol::Zmodem, "-f ../x '..\\y'"), Status::Ok);
  EXPECT_EQ(Receive(Protocol::Zmodem, "con.txt"), Status::UnsafeName);
  EXPECT_EQ(filk::MatchingFiles("in\\*"), (std::vector<std::string>{"x", "y"}));
  // The current folder is the parent of the download folder, so a file that had escaped would be
  // listed here. The folder "in" itself does not count as a file.
  EXPECT_TRUE(filk::MatchingFiles("*").empty());

  SetSettingOff(Id::EnableFileTransferReceive);
  EXPECT_EQ(Receive(Protocol::Zmodem, "../x"), Status::DirectionForbidden);
  Ask("cd; rm -r sub");  // Windows could not remove files with those names
}

TEST_F(Transfers, AnExistingFileIsTreatedAsChosen) {
  using enum TransferDisposition;
  // The date of 2001 makes the host's file older than any local one written now, which is what
  // lets Update end with NotNewer.
  Ask("echo -n 'old and new' >f.txt; touch -d 2001-01-01 f.txt");
  // The upper-case "OLD" shows which bytes survive. Resume keeps those 3 bytes and takes the
  // host's file from the fourth on, giving "OLD and new", while Append adds all 11 bytes. AskUser
  // ends as LocalFileExists because the session is unattended.
  const struct {
    TransferDisposition disposition;
    Status status;
    const char* contents;
  } cases[] = {
      {AskUser, Status::LocalFileExists, "OLD"}, {Skip, Status::Ok, "OLD"},
      {Update, Status::NotNewer, "OLD"},         {Rename, Status::Ok, "OLD"},
      {Append, Status::Ok, "OLDold and new"},    {Resume, Status::Ok, "OLD and new"},
      {Overwrite, Status::Ok, "old and new"},
  };
  for (const auto& [disposition, status, contents] : cases) {
    local_.Write("f.txt", "OLD");
    SetSetting(Id::TransferDisposition, disposition);
    EXPECT_EQ(Receive(Protocol::Zmodem, "f.txt"), status) << base::ToNumber(disposition);
    EXPECT_EQ(local_.Read("f.txt"), contents) << base::ToNumber(disposition);
  }
  // The Rename case wrote this file beside f.txt, and the cases after it must not have touched it.
  EXPECT_EQ(local_.Read("f_2.txt"), "old and new");
}

TEST_F(Transfers, ACutConnectionLeavesTheExistingFileUnchanged) {
  local_.Write("big", "precious");
  Host().Write("big", RandomBytes(1 << 20));
  SetSetting(Id::TransferDisposition, TransferDisposition::Overwrite);
  // The subshell passes on 500,000 of the 1,048,576 bytes and then kills the login shell and its
  // parent, which cuts the connection in the middle of the file. The terminal is set to raw
  // through /dev/tty because standard input is the pipe, and stdbuf keeps bytes from being held
  // back.
  EXPECT_EQ(Receive(Protocol::Zmodem, "big | (stty raw -echo </dev/tty; stdbuf -o0 head -c 500000; kill -9 $PPID $$)"),
            Status::LinkFailed);
  EXPECT_EQ(local_.Read("big"), "precious");
  // The listing shows that no partial file stays behind under another name.
  EXPECT_EQ(filk::MatchingFiles("*"), std::vector<std::string>{"big"});
}

// A cancel asks the library to stop with the host, and an abort after it stops the transfer at once.
TEST_F(Transfers, ACancelAndThenAnAbortEndALibraryTransfer) {
  for (const Protocol protocol : {Protocol::Zyv, Protocol::Zmodem}) {
    local_.Write("big", RandomBytes(8 << 20));
    // The timer's callback must be a plain function pointer, so the lambda can capture nothing and
    // shares its state through statics. They outlive one turn of the loop and are therefore reset
    // each time.
    static int ticks = 0;
    static bool zmodemHeld = false;
    ticks = 0;
    // The callback runs only when this thread dispatches messages, so the transfer itself has to
    // do that while it works. The first tick cancels, and the twentieth, after about a second,
    // aborts if the transfer is still going.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      ++ticks;
      if (ticks == 1) zmodemHeld = IsTransferActive();
      if (ticks == 1) AbortActiveTransfer(true);
      if (ticks == 20) AbortActiveTransfer(false);
    });
    const Status status = Send(protocol, "big", "big");
    KillTimer(nullptr, timer);
    EXPECT_EQ(status, Status::Cancelled) << base::ToNumber(protocol);
    EXPECT_GE(ticks, 1);
    // Only a Zmodem transfer counts as active, and only while it holds its session.
    EXPECT_EQ(zmodemHeld, protocol == Protocol::Zmodem) << base::ToNumber(protocol);
    EXPECT_FALSE(IsTransferActive());
  }
}

TEST_F(Transfers, TheOlderProtocolRoundTripsAndReports) {
  // Every byte value occurs once, control characters and high bytes included, so a value that the
  // protocol fails to quote would show up in the comparison.
  std::string allBytes(256, '\0');
  std::iota(allBytes.begin(), allBytes.end(), '\0');
  SetSetting(Id::TransferMethod, TransferMethod::Binary);
  // The line and the character sets that the transfer borrows are given back as they were.
  SetSetting(Id::TerminalType, TerminalType::Vt102);
  SetSettingOn(Id::NationalSetActive);
  Engine().Designate(1, CharsetCode::SpecialGraphics);
  // The character sets are noted only after the test has changed one, so a transfer that merely
  // restored the defaults would fail the comparison below.
  const Designations designations = Engine().GetDesignations();
  for (const std::string& contents : {allBytes, std::string(230, 'x'), std::string{}}) {
    local_.Write("f", contents);
    EXPECT_EQ(TransferWithOlderProtocol(peer::Operation::Upload, "f", "h"), "Transfer complete");
    EXPECT_EQ(Host().Read("h"), contents);
    EXPECT_EQ(TransferWithOlderProtocol(peer::Operation::Download, "back", "h"), "Transfer complete");
    EXPECT_EQ(local_.Read("back"), contents);
  }
  // In eight-bit mode the transfer sets a terminal type of eight bits for a while.
  SetSettingText(Id::HostStartCommand, GetSettingString(Id::ZyvStartupCommand) + " -8");
  local_.Write("f", allBytes);
  EXPECT_EQ(TransferWithOlderProtocol(peer::Operation::Upload, "f", "h8"), "Transfer complete");
  EXPECT_EQ(Host().Read("h8"), allBytes);
  SetSettingText(Id::HostStartCommand, GetSettingString(Id::ZyvStartupCommand));
  EXPECT_EQ(GetSettingAs<TerminalType>(Id::TerminalType), TerminalType::Vt102);
  EXPECT_TRUE(IsSettingOn(Id::NationalSetActive));
  EXPECT_EQ(Engine().GetDesignations(), designations);

  local_.Write("f", "new");
  SetSettingText(Id::LocalFileName, "f");
  // The file h exists from the loop above, whose last contents were empty. With IfExists::Cancel
  // the upload must stop, and an h that is still empty proves that "new" was not written.
  ASSERT_TRUE(HostTransferSetup(peer::Operation::Upload, IfExists::Cancel, false, false));
  HostTransferWithOptions(IfExists::Cancel, peer::Operation::Upload, false);
  EXPECT_EQ(GetSettingString(Id::HostMessage), "Transfer aborted by user");
  EXPECT_EQ(Host().Read("h"), "");
  AwaitShell();

  local_.Write("back", "precious");
  // A failed download must report the host's message, set the status for scripts and leave the
  // existing local file as it was.
  EXPECT_EQ(TransferWithOlderProtocol(peer::Operation::Download, "back", "missing"), "No such file or directory");
  EXPECT_EQ(App().commandErrorStatus, CommandStatus::HostFailed);
  EXPECT_EQ(local_.Read("back"), "precious");

  // The host is replaced by a small shell script that announces versions this side does not
  // accept. It then reads 20 bytes of the answer and sends a closing S, so the exchange can end in
  // an orderly way.
  std::string version =
      peer::FormatPacket(peer::Packet::Of(peer::PacketType::Version, "1.30 2.00"), peer::kSevenBitStart);
  Host().Write("newer",
               "stty raw -echo; printf '%s\\r' '" + version + "'; head -c 20 >/dev/null; printf 'S\\r'; stty sane");
  SetSettingText(Id::HostStartCommand, "sh newer");
  EXPECT_EQ(TransferWithOlderProtocol(peer::Operation::Download, "back", "h"),
            "Incompatible software versions - transfer aborted");
}

// The dialog learns what to offer from the settings: the host, the protocol, the method, and whether a host file name
// is needed; a ZMODEM download that starts nothing on the host has none.
TEST_F(SessionTest, TheTransferTypeFollowsHostProtocolAndMethod) {
  SetSettingText(Id::HostFileName, "old.txt");
  // The rows run in order and share the host file name set above, so the row that empties it must
  // stay last. With "sz" the last two rows give 0x110, and without it 0x010: the bit 0x100 goes
  // together with the host name.
  const struct {
    HostSystem host;
    Protocol protocol;
    TransferMethod method;
    const char* remoteSend;
    unsigned bits;
    const char* hostName;
  } cases[] = {
      {HostSystem::Hp3000, Protocol::Zyv, TransferMethod::Image, "", 0x1C1, "old.txt"},
      {HostSystem::Vms, Protocol::OldZyv, TransferMethod::Ascii, "", 0x122, "old.txt"},
      {HostSystem::Unix, Protocol::Kermit, TransferMethod::Binary, "", 0x104, "old.txt"},
      {HostSystem::Unix, Protocol::Xmodem, TransferMethod::Binary, "", 0x008, "old.txt"},
      {HostSystem::Unix, Protocol::Zmodem, TransferMethod::Binary, "sz", 0x110, "old.txt"},
      {HostSystem::Unix, Protocol::Zmodem, TransferMethod::Binary, "", 0x010, ""},
  };
  for (const auto& [host, protocol, method, remoteSend, bits, hostName] : cases) {
    SetSetting(Id::ZyvHostSystem, host);
    SetSetting(Id::TransferProtocol, protocol);
    SetSetting(Id::TransferMethod, method);
    SetSettingText(Id::ZmodemSendStartupCommand, remoteSend);
    EXPECT_EQ(ComputeTransferTypeFlags().Bits(), bits) << base::ToNumber(protocol);
    EXPECT_EQ(GetSettingString(Id::HostFileName), hostName);
  }
}

TEST_F(SessionTest, FtpMovesFilesBothWays) {
  const testing::FtpServer server;
  const std::string contents = RandomBytes(1 << 20);
  local_.Write("a.bin", contents);
  server.Home().Write("b.bin", "b");
  SetSettingText(Id::FtpHostName, "127.0.0.1:" + std::to_string(server.Port()));
  SetSettingText(Id::FtpUserName, testing::kPeerUser);
  // The setting is expected to hold a scrambled password, as the correct one below does. This
  // plain text is wrong in any case, and the login must fail with a status of its own.
  SetSettingText(Id::FtpPassword, "wrong");
  EXPECT_EQ(LibraryTransfer{Protocol::Ftp}.StartServer(), Status::CannotLogIn);

  SetSettingText(Id::FtpPassword, ScrambleSessionPassword(testing::kPeerPassword));
  // One object is kept for all the transfers that follow, because the login made by StartServer
  // belongs to it.
  LibraryTransfer ftp{Protocol::Ftp};
  ASSERT_EQ(ftp.StartServer(), Status::Ok);
  EXPECT_EQ(ftp.Send("a.bin", ""), Status::Ok);
  EXPECT_TRUE(server.Home().Read("a.bin") == contents);
  // The same send is repeated on purpose: the file is on the server now, and the default is to
  // refuse instead of replacing it.
  EXPECT_EQ(ftp.Send("a.bin", ""), Status::HostFileExists);
  EXPECT_EQ(ftp.Receive("c", "missing"), Status::HostFileMissing);
  local_.MakeFolder("in");
  // Both a.bin and b.bin on the server match "*.bin". The text "b.*" put into the block keeps the
  // second one out, so the folder receives a.bin alone.
  base::CopyText(ftp.Block().logonText, "b.*");
  EXPECT_EQ(ftp.Receive("in", "*.bin"), Status::Ok);
  EXPECT_TRUE(local_.Read("in/a.bin") == contents);
  EXPECT_EQ(filk::MatchingFiles("in\\*"), std::vector<std::string>{"a.bin"});
}

TEST_F(SessionTest, APresetIsAppliedRecognisedAndStored) {
  const auto block = NewTransferServiceBlock();
  block->Set(Id::TransferProtocol, Protocol::Kermit);
  EXPECT_EQ(PresetNames(Protocol::Kermit), (std::vector<std::string>{"To UNIX", "To OpenVMS"}));
  // Naming a preset changes no option yet. ApplyPresetToBlock fills in the block's options, and
  // only StoreTransferOptions carries them into the settings, which is why the packet size is
  // checked both before and after.
  block->SetText(Id::KermitPreset, "To UNIX");
  EXPECT_FALSE(PresetMatchesBlock(*block));
  ApplyPresetToBlock(*block);
  EXPECT_TRUE(PresetMatchesBlock(*block));
  EXPECT_NE(GetSetting(Id::KermitPacketSize), 2048);
  StoreTransferOptions(*block);
  EXPECT_EQ(GetSetting(Id::KermitPacketSize), 2048);
  EXPECT_EQ(GetSettingAs<KermitChecksum>(Id::KermitChecksum), KermitChecksum::Crc);
}

// The fixed part of the block carries the settings in the codes that every transfer library knows.
TEST_F(SessionTest, TheBlockCarriesTheLibrariesCodes) {
  SetSetting(Id::TransferProtocol, Protocol::Xmodem);
  SetSetting(Id::XmodemExtension, XmodemExtension::None);
  SetSettingOn(Id::XmodemCrc);
  SetSetting(Id::TransferDisposition, TransferDisposition::Rename);
  SetSetting(Id::ZyvFastFileTransfer, FastFileTransfer::Always);
  SetSetting(Id::ZyvHostSystem, HostSystem::Vms);
  SetSettingText(Id::KermitPreset, "To UNIX");
  auto block = NewTransferServiceBlock();
  const xfer::BlockLayout& layout = block->layout;
  EXPECT_EQ(layout.size, 6888);
  EXPECT_EQ(layout.protocolCode, 3);
  EXPECT_EQ(block->Protocol(), Protocol::Xmodem);
  EXPECT_EQ(layout.xmodemExtension, 1);
  // The disposition is held twice, in the fixed part and in record B, and both must give the same
  // code.
  EXPECT_EQ(layout.dispositionCode, 8);
  EXPECT_EQ(block->recordB.dispositionCode, 8);
  EXPECT_EQ(block->recordA.flags, 0x04u);
  EXPECT_EQ(block->recordA.hostKind, 1);
  // The slot follows the protocol's code: Kermit is 2, as the change of protocol below shows, so
  // its preset stands in presets[2].
  EXPECT_STREQ(layout.presets[2], "To UNIX");
  EXPECT_EQ(layout.six, 6);
  EXPECT_EQ(layout.ten, 10);
  // The fixed part points into its own block. A bytewise copy of a block would still refer to the
  // record of the first one.
  EXPECT_EQ(layout.recordB, &block->recordB);
  EXPECT_EQ(block->recordD.logonText, block->logonText);
  EXPECT_NE(layout.connection, nullptr);
  EXPECT_EQ(layout.traceProcedure, nullptr);
  EXPECT_EQ(layout.locks[0], 0u);

  // A change of protocol in the block keeps the code in step, and the block's first bytes are the fixed part.
  block->Set(Id::TransferProtocol, Protocol::Kermit);
  EXPECT_EQ(layout.protocolCode, 2);
  // Libraries receive the block's address and read the fixed part from there, so the layout must
  // remain the first member.
  EXPECT_EQ(reinterpret_cast<const xfer::BlockLayout*>(block.get()), &layout);

  // The built-in older protocol is not one of the library's, so it is given the code 0.
  SetSetting(Id::TransferProtocol, Protocol::OldZyv);
  EXPECT_EQ(NewTransferServiceBlock()->layout.protocolCode, 0);
}

// The three records that the library protocol is handed, read as another library reads them: by their offsets.
TEST_F(SessionTest, TheTransferRecordsHoldTheirSettingsAtTheirOffsets) {
  SetSettingText(Id::ZyvStartupCommand, "host start");
  SetSetting(Id::TransferReceiveTimeout, 21);
  SetSetting(Id::TransferRetryLimit, 7);
  SetSetting(Id::TransferStartTimeout, 33);
  SetSetting(Id::ZyvFrameTerminator, 13);
  SetSettingText(Id::ZyvExtraCharacters, "\x11\x13");
  SetSettingOn(Id::EnqAck);
  SetSettingOn(Id::ZyvUseCtermFrameSize);
  SetSetting(Id::ZyvFastFileTransfer, FastFileTransfer::Negotiate);
  SetSettingOn(Id::EventTrace);
  SetSetting(Id::Trace, TrafficTrace::Off);
  SetSettingOn(Id::ZyvTransferWithAttributes);
  SetSettingOn(Id::ZyvShowHostDirectory);
  SetSettingOff(Id::ZyvUpdateHostDirectory);
  SetSetting(Id::ZyvMpeFilenames, MpeFilenames::Automatic);
  SetSettingOff(Id::EnableHostDirectory);
  SetSettingText(Id::AutoDetectScanList, "scn");
  // These options are switched off explicitly so that the bits checked in the records come only
  // from the options that the test turns on.
  for (const Id id : {Id::ConvertSeparatorToEol, Id::ReadTabAsSpaces, Id::WriteSpacesAsTab, Id::ReadCtrlZAsEof,
                      Id::DeleteTrailingSpaces, Id::TransferSpacesToUnderscores, Id::TransferUnderscoresToSpaces}) {
    SetSettingOff(id);
  }
  SetSettingOn(Id::ConvertEolToSeparator);
  SetSettingOn(Id::WriteCtrlZAsEof);
  SetSetting(Id::SpacesPerTab, 4);
  SetSetting(Id::NationalReplacementSet, 3);
  SetSettingOn(Id::DisableTranslation);
  SetSettingOn(Id::TransferReceiveAs8Dot3);
  SetSetting(Id::Transfer8Dot3FilenameCase, 2);
  const auto block = NewTransferServiceBlock();
  // The records are read as raw bytes because their layout is a binary contract. A member that
  // moves breaks these checks even when all code that uses its name still compiles.
  const auto* a = reinterpret_cast<const std::uint8_t*>(&block->recordA);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&block->recordB);
  const auto* c = reinterpret_cast<const std::uint8_t*>(&block->recordC);
  // Words are stored low byte first. The size 612, which is 0x264, stands in record A as the bytes
  // 0x64 and 0x02.
  const auto word = [](const std::uint8_t* at) { return at[0] | at[1] << 8; };
  const auto dword = [&](const std::uint8_t* at) { return static_cast<std::uint32_t>(word(at) | word(at + 2) << 16); };

  EXPECT_EQ(word(a), 612);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 2)), "host start");
  // The receive timeout of 21 stands in record A twice, here and at offset 334, and both places
  // must be filled.
  EXPECT_EQ(word(a + 258), 21);
  EXPECT_EQ(a[262], 13);
  // This byte counts the extra characters that follow it from offset 269, two of them here.
  EXPECT_EQ(a[268], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 269)), "\x11\x13");
  EXPECT_EQ(word(a + 334), 21);
  EXPECT_EQ(word(a + 336), 7);
  EXPECT_EQ(word(a + 338), 0);
  EXPECT_EQ(word(a + 340), 2);  // the event trace alone
  EXPECT_EQ(dword(a + 344), 0x14u | 2 | 8);
  EXPECT_EQ(word(a + 348), 33);

  EXPECT_EQ(word(b), 1076);
  EXPECT_EQ(dword(b + 8) & 0x1000, 0x1000u);
  EXPECT_EQ(dword(b + 16), 4u | 2 | 0x30);
  EXPECT_EQ(word(b + 20), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 813)), "scn");

  EXPECT_EQ(word(c), 24);
  EXPECT_EQ(c[2], 0x10);
  EXPECT_EQ(c[3], 2);
  EXPECT_EQ(word(c + 4), 4);
  EXPECT_EQ(word(c + 6), 0);
  EXPECT_EQ(word(c + 14), 6);
  EXPECT_EQ(word(c + 16), 14);
  EXPECT_EQ(word(c + 18), 14);
  EXPECT_EQ(word(c + 20), 4);
  EXPECT_EQ(word(c + 22), 2);
  // The fixed part takes its copies from record C.
  EXPECT_EQ(block->layout.recordWords[4], 6);
  // The two bytes checked at offsets 2 and 3 of record C, 0x10 and 2, are read as one word: 2 *
  // 256 + 16 = 0x210.
  EXPECT_EQ(block->layout.textConversionBits, 0x210);
}

// Records A and B hold some values in forms of their own; a preset or a default of the option changes them too.
TEST_F(SessionTest, PresetsAndDefaultsKeepTheRecordsInStep) {
  SetSetting(Id::ZyvHostSystem, HostSystem::Unix);
  SetSettingOn(Id::XmodemCrc);
  auto block = NewTransferServiceBlock();
  ASSERT_EQ(block->recordA.hostKind, 3);
  const struct {
    Id id;
    int value;
  } changes[] = {{Id::ZyvHostSystem, static_cast<int>(HostSystem::Hp1000)},
                 {Id::TransferDisposition, static_cast<int>(TransferDisposition::Rename)},
                 {Id::ZyvMpeFilenames, static_cast<int>(MpeFilenames::Posix)},
                 {Id::XmodemExtension, static_cast<int>(XmodemExtension::None)}};
  for (const auto& change : changes) {
    // Setting an option and applying its side effects are two steps. The second brings values that
    // depend on the option into line, so code that changes options one by one needs both.
    block->Set(change.id, change.value);
    ApplyPresetSideEffects(*block, change.id);
  }
  EXPECT_EQ(block->recordA.hostKind, 2);
  EXPECT_EQ(block->recordB.dispositionCode, 8);
  // The choice for MPE names takes two bits, 18 and 19. The mask covers both, so the check also
  // proves that the upper one is clear for Posix.
  EXPECT_EQ(block->recordB.hostOptionBits & (3u << 18), 1u << 18);
  // This side effect goes beyond the block: with the extension None, the checksum option is
  // switched off in the settings themselves.
  EXPECT_FALSE(IsSettingOn(Id::XmodemCrc));

  // The built-in protocol's defaults (the connection's host system among them), and the host options start afresh.
  block->recordB.hostOptionBits |= xfer::kKeptLogonBit;
  ResetTransferCategory(*block, xfer::Category::BuiltIn);
  // The table is indexed by the number of the host system. The expected kind is looked up from the
  // setting's default, so the test holds whichever system that default names.
  constexpr std::uint16_t kHostKinds[] = {2, 2, 1, 3, 3};  // HP3000, HP1000, VAX/VMS, UNIX, OTHER
  EXPECT_EQ(block->recordA.hostKind, kHostKinds[GetSettingDefault(Id::ZyvHostSystem)]);
  // Comparing the whole value shows that the bit set just before the reset is gone along with the
  // bits for MPE names.
  EXPECT_EQ(block->recordB.hostOptionBits, 512u);
}

// Every block points at the terminal's transfer status word, which the reset of the kept data clears; the 3-D
// subclassing function is there only while its library is loaded.
TEST_F(SessionTest, TheBlockCarriesTheStatusWordAndTheSubclassingFunction) {
  auto block = NewTransferServiceBlock();
  ASSERT_NE(block->layout.statusWord, nullptr);
  *block->layout.statusWord = 7;
  // The word belongs to the terminal and not to a block, so a second block must carry the same
  // address, and a value written through one block is seen through the other.
  EXPECT_EQ(NewTransferServiceBlock()->layout.statusWord, block->layout.statusWord);
  KeptLogon().value1 = 5;
  KeptLogon().hostOptionBits = xfer::kKeptLogonBit;
  base::CopyText(KeptLogon().text, "kept");
  ResetTransferLogonStrings();
  EXPECT_EQ(*block->layout.statusWord, 0);
  // The logon record's text survives the reset; its numbers do not.
  EXPECT_EQ(std::tuple(KeptLogon().value1, KeptLogon().hostOptionBits, std::string{KeptLogon().text}),
            std::tuple(0u, 0u, std::string{"kept"}));
  ForgetTransferLogon();
  EXPECT_EQ(std::string{KeptLogon().text}, "");

  // The test needs a process in which nothing has loaded this library yet, since it compares a
  // block made before the load with one made after it.
  ASSERT_EQ(GetModuleHandleA("ctl3d32.dll"), nullptr);
  EXPECT_EQ(block->layout.subclassDialog, nullptr);
  const HMODULE ctl3d = LoadLibraryA("ctl3d32.dll");
  ASSERT_NE(ctl3d, nullptr);
  EXPECT_EQ(NewTransferServiceBlock()->layout.subclassDialog,
            reinterpret_cast<void*>(GetProcAddress(ctl3d, "Ctl3dSubclassDlgEx")));
  // Releasing the library restores the state that the check above demands, should the test run
  // again in the same process.
  FreeLibrary(ctl3d);
}

// A library that knows only the fixed part writes its codes there and asks the terminal through the callback.
TEST_F(SessionTest, ALibraryThatKnowsOnlyTheFixedPartIsServed) {
  SetSetting(Id::TransferProtocol, Protocol::Zmodem);
  auto block = NewTransferServiceBlock();
  xfer::BlockLayout& layout = *reinterpret_cast<xfer::BlockLayout*>(block.get());
  ASSERT_NE(layout.callback, nullptr);
  // The request takes its two arguments as plain integers that hold a number, a text's address or
  // the block's address, depending on the request.
  const auto ask = [&](xfer::ServiceRequest request, std::uintptr_t in, std::uintptr_t out) {
    return layout.callback(nullptr, request, in, out);
  };
  const auto self = reinterpret_cast<std::uintptr_t>(block.get());

  // The codes are written straight into the fixed part, without the block's Set, as a library
  // would do it. StoreOptions therefore has to take them from there: 3 becomes Xmodem and 9
  // becomes Resume.
  layout.protocolCode = 3;
  layout.zmodemPacketSize = 512;
  layout.dispositionCode = 9;
  layout.zmodemBits = 0x2;  // automatic download alone
  base::CopyText(layout.kermitRemoteServer, "kermit -x");
  EXPECT_EQ(ask(xfer::ServiceRequest::StoreOptions, 0, self), 0u);
  EXPECT_EQ(GetSettingAs<Protocol>(Id::TransferProtocol), Protocol::Xmodem);
  EXPECT_EQ(GetSetting(Id::ZmodemPacketSize), 512);
  EXPECT_EQ(GetSettingAs<TransferDisposition>(Id::TransferDisposition), TransferDisposition::Resume);
  EXPECT_TRUE(IsSettingOn(Id::ZmodemAutoDownload));
  EXPECT_FALSE(IsSettingOn(Id::ZmodemEscapeControlChars));
  EXPECT_EQ(GetSettingString(Id::KermitServerStartupCommand), "kermit -x");

  // The kept texts go out and come back.
  base::CopyText(layout.keptTexts[0], "local.txt");
  // The 1 asks for the texts to be kept. The proof is a new block, which must start with the text
  // that was written into the old one.
  ask(xfer::ServiceRequest::KeepTexts, 1, self);
  const auto next = NewTransferServiceBlock();
  EXPECT_STREQ(next->layout.keptTexts[0], "local.txt");

  // A password is scrambled for storage and back in place; an empty one stays empty.
  std::array<char, 266> scrambled{};
  EXPECT_GT(ask(xfer::ServiceRequest::ScramblePassword, reinterpret_cast<std::uintptr_t>("secret"),
                reinterpret_cast<std::uintptr_t>(scrambled.data())),
            0u);
  EXPECT_STRNE(scrambled.data(), "secret");
  // Unscrambling needs no second buffer: the result replaces the text at the first address, and
  // the last argument is 0.
  ask(xfer::ServiceRequest::UnscramblePassword, reinterpret_cast<std::uintptr_t>(scrambled.data()), 0);
  EXPECT_STREQ(scrambled.data(), "secret");
  // The buffer still holds "secret" from the step before, so the empty text found afterwards shows
  // that it is overwritten even when there is nothing to scramble.
  EXPECT_EQ(ask(xfer::ServiceRequest::ScramblePassword, reinterpret_cast<std::uintptr_t>(""),
                reinterpret_cast<std::uintptr_t>(scrambled.data())),
            0u);
  EXPECT_STREQ(scrambled.data(), "");

  // A preset named in the fixed part is applied and then recognised.
  layout.protocolCode = 2;
  base::CopyText(layout.presets[2], "To UNIX");
  // The name alone is not a match, because the options still differ from the preset. The same
  // question is answered with 1 once the preset has been applied.
  EXPECT_EQ(ask(xfer::ServiceRequest::PresetMatches, 0, self), 0u);
  ask(xfer::ServiceRequest::ApplyPreset, 0, self);
  EXPECT_EQ(ask(xfer::ServiceRequest::PresetMatches, 0, self), 1u);
  EXPECT_EQ(layout.kermitPacketSize, 2048);

  char name[80] = "To UNIX{Kermit}";
  // The first argument is the size of the buffer, 80, and the name is shortened in place. The part
  // from the brace on is dropped and the answer is the new length, 7 for "To UNIX".
  EXPECT_EQ(ask(xfer::ServiceRequest::DelocalizePresetName, sizeof name, reinterpret_cast<std::uintptr_t>(name)), 7u);
  EXPECT_STREQ(name, "To UNIX");
  // A request number that the terminal does not know is answered with 0, so a library that asks
  // for more than is offered gets a defined result.
  EXPECT_EQ(ask(static_cast<xfer::ServiceRequest>(99), 0, self), 0u);
}

// The local name is the setting's before the dialog opens: derived from the host's name when that is to be kept,
// else emptied (Zmodem's stays), so that a cancelled dialog leaves no name of an earlier transfer.
TEST_F(SessionTest, TheLocalFileDialogSetsTheNameBeforeItAsks) {
  const auto cancelled = [](const char* title, bool send, bool keepName) {
    // RunTransferDialog does not return while its dialog is open, so a second thread has to find
    // the window by its title and post the cancel. If the window never appears, the thread gives
    // up by itself and can still be joined.
    std::thread answer{[title] {
      HWND dialog = nullptr;
      if (testing::Eventually([&] { return (dialog = FindWindowA(nullptr, title)) != nullptr; }))
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }};
    const bool chosen = RunTransferDialog(send, keepName);
    answer.join();
    return !chosen;
  };
  SetSetting(Id::TransferProtocol, TransferProtocol::Kermit);
  SetSettingText(Id::LocalFileName, "earlier.bin");
  ASSERT_TRUE(cancelled("Send File", true, false));
  EXPECT_EQ(GetSettingString(Id::LocalFileName), "");

  SetSettingText(Id::HostFileName, "[USER.SUB]NOTES.HTML;3");
  ASSERT_TRUE(cancelled("Receive File", false, true));
  // The host's folder and version number are dropped and the extension is cut to three letters, so
  // HTML becomes HTM. The result is then completed with the current folder.
  EXPECT_EQ(GetSettingString(Id::LocalFileName), filk::FullName("NOTES.HTM"));

  SetSetting(Id::TransferProtocol, TransferProtocol::Zmodem);
  SetSettingText(Id::LocalFileName, "earlier.bin");
  ASSERT_TRUE(cancelled("Send File", true, false));
  EXPECT_EQ(GetSettingString(Id::LocalFileName), "earlier.bin");
}

TEST_F(SessionTest, NamesAndListsAreTakenApartWithCare) {
  // Every extension of the list has to be known. The "c" is accepted here, so in "c,C" it is the
  // second entry that makes the whole list fail.
  EXPECT_TRUE(MatchTransferFileType("c,h", Id::AutoDetectAsciiList));
  for (const char* refused : {"c,C", "EXE", "html"})
    EXPECT_FALSE(MatchTransferFileType(refused, Id::AutoDetectAsciiList));

  EXPECT_EQ(DeriveLocalName("[USER.SUB]NOTES.HTML;3"), "NOTES.HTM");
  // The part from the slash on is dropped first, and of "a.b.c" only the name and the first
  // extension are kept.
  EXPECT_EQ(DeriveLocalName("a.b.c/I"), "a.b");

  // A space may separate two names or belong to one. Because this file exists, "my notes" is taken
  // as a single name, while "b" after it becomes another. Later names without a folder get the
  // folder of the first.
  local_.Write("my files/my notes", "");
  EXPECT_EQ(SplitLocalNames("my files\\a, my notes b"),
            (std::vector<std::string>{"my files\\a", "my files\\my notes", "my files\\b"}));
}

}  // namespace
}  // namespace terminal
