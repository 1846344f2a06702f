/*
 * Runs the session's connections against live counterparts, namely a shell, TCP listeners, a
 * serial line and a scripted modem, and compares the bytes and states seen at either end. The
 * settings are made first, because CheckConnectAllowed does more than its name says: it opens the
 * connection that they describe. Output then passes through the host channel, and whatever has to
 * wait there moves on when the idle step runs. The national-output test needs no session and calls
 * the translation directly.
 */
#include "base/scope_guard.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/modem.h"
#include "terminal/companions/vcomNGx/port.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/national_output.h"
#include "terminal/connect/tests/session_fixture.h"
#include "testing/host_process.h"

namespace terminal {
namespace {

using namespace std::string_literals;
using Id = SettingId;
using vcom::Error;

TEST_F(ShellTest, TheHostKnowsTheTerminalsTypeAndSize) {
  EXPECT_EQ(Ask("echo $TERM; stty size"), "vt220\r\n24 80\r\n");
  SetSetting(Id::DisplayColumns, 132);
  SendWindowSize();
  // The host learns of the new width only through SendWindowSize; the setting is changed first
  // because that call reports what the settings hold.
  EXPECT_EQ(Ask("stty size"), "24 132\r\n");
  EXPECT_GT(ReadLineStatus(), 70);
}

TEST_F(ShellTest, ASuspendedConnectionIsResumedAsItWas) {
  // The shell variable marks this shell. Connecting again suspends its port and starts a second
  // shell, where the variable is empty and echo prints a bare line end; reading "first" later
  // proves that the original shell came back.
  Ask("kept=first");
  const vcom::PortHandle first = HostPort();
  ASSERT_EQ(CheckConnectAllowed(), Error::None);
  ReadUntil("$ ");
  EXPECT_EQ(Ask("echo $kept"), "\r\n");
  EXPECT_EQ(vcom::FindSuspendedPort("127.0.0.1"), first);
  {
    // A port on which the library is still at work is not taken over.
    const vcom::PortRequest request{first};
    EXPECT_EQ(vcom::PortState(first), vcom::kPortBusy);
    EXPECT_FALSE(PollConnections());
  }
  EXPECT_EQ(vcom::PortState(HostPort()), vcom::kPortAttached);

  // The request ended with its block, so the same poll that failed above now resumes the suspended
  // port.
  ASSERT_TRUE(PollConnections());
  EXPECT_EQ(ReadUntil("]"), "\r\n[Connected to 127.0.0.1]");
  EXPECT_EQ(Ask("echo $kept"), "first\r\n");
  EXPECT_TRUE(DisconnectSession(nullptr, vcom::DisconnectMode::All, false));
  EXPECT_TRUE(vcom::ListPorts().empty());
  // Nothing is left to close after the call for all connections, and that is reported as false.
  EXPECT_FALSE(DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, false));
}

TEST_F(SessionTest, FailuresToConnectLeaveAStatus) {
  EXPECT_EQ(ConnectTo(testing::FreePort()), Error::Refused);
  EXPECT_EQ(base::ToNumber(App().commandErrorStatus), 253);
  SetSettingText(Id::ConnectionType, "LAT");
  EXPECT_EQ(CheckConnectAllowed(), Error::TransportUnavailable);
  SetSettingText(Id::ConnectionType, "COM200");
  EXPECT_EQ(CheckConnectAllowed(), Error::PortUnusable);
  // An unknown type is turned down when it is set, before any attempt to connect, unlike the two
  // types above, which are accepted and fail only on connecting.
  EXPECT_EQ(SetSettingText(Id::ConnectionType, "PIGEON"), SettingError::BadValue);
}

TEST_F(SessionTest, ADroppedConnectionIsAnnouncedAfterItsLastBytes) {
  const testing::TcpListener host;
  ASSERT_EQ(ConnectTo(host.Port()), Error::None);
  // The accepted connection is a temporary that ends with this statement, so the host closes
  // straight after its three bytes. They must still be shown before the announcement.
  host.Accept().Send("bye");
  EXPECT_EQ(ReadUntil("]"), "bye\r\n[The TELNET connection has been closed]");
  EXPECT_EQ(HostPort(), vcom::kNoPort);
}

TEST_F(SessionTest, TheHostChannelHoldsBackWhatTheHostCannotTake) {
  const testing::TcpListener host;
  ASSERT_EQ(ConnectTo(host.Port()), Error::None);
  testing::TcpConnection line = host.Accept();
  SetSettingOff(Id::Online);
  // Offline, a write counts as done although its bytes go nowhere: "dropped" is missing from what
  // the host receives below.
  EXPECT_TRUE(HostChannelWrite("dropped"));
  SetSettingOn(Id::Online);
  SetSettingOn(Id::TransmitStopped);
  // While transmission is stopped, 256 of the 300 bytes are held and the other 44 are lost, hence
  // the false. The idle step after the restart sends what was held, ahead of the "!".
  EXPECT_FALSE(HostChannelWrite(std::string(300, 'x')));
  SetSettingOff(Id::TransmitStopped);
  RunConnectionIdleStep();
  HostChannelPutByteFlush('!');
  EXPECT_EQ(line.ReceiveUntil("!"), std::string(256, 'x') + '!');

  SetSettingOn(Id::TelnetBreak);
  SetSetting(Id::BreakLength, 1);
  for (int request = 0; request < 5; ++request) BeginBreak();
  const uint32_t count = HostTransmitCount();
  // The idle step has to run inside the condition, since waiting breaks go out only there. Three
  // more are counted after the loop, and the host gets four Telnet breaks (FF F3) for five
  // requests, so one request is dropped.
  EXPECT_TRUE(testing::Eventually([&] { return RunConnectionIdleStep(), HostTransmitCount() == count + 3; }));
  HostChannelPutByteFlush('!');
  EXPECT_EQ(line.ReceiveUntil("!"), "\xFF\xF3\xFF\xF3\xFF\xF3\xFF\xF3!");
}

TEST_F(SessionTest, DoubleByteTextIsShiftedAndShiftedBack) {
  const testing::TcpListener host;
  ASSERT_EQ(ConnectTo(host.Port()), Error::None);
  testing::TcpConnection line = host.Accept();
  SetSettingInternal(Id::WindowsCharSet, SHIFTJIS_CHARSET);
  SetSettingInternal(Id::HostCharacterSet, HostCharacterSet::Jis1983);
  SetSettingInternal(Id::DoubleByteInUse, true);
  // The shift sequences are set up after the character sets are chosen. Shift-JIS 88 9F is 30 21
  // in JIS, the characters "0!", sent after ESC $ B; the plain "z" needs ESC ( first to shift
  // back.
  InitDbcsShiftSequences();
  HostChannelWrite("\x88\x9F", Convert::Yes);
  HostChannelPutByteFlush('z');
  const std::string sent = line.ReceiveUntil("z");
  EXPECT_TRUE(sent.starts_with("\x1B$B0!\x1B(")) << sent;
}

TEST(NationalOutput, TranslatesTextAndLeavesControlSequences) {
  const NationalTables german{base::ToNumber(NationalSet::German)};
  const NationalTables dutch{base::ToNumber(NationalSet::Dutch)};
  // The letter inside the device control string, between ESC P and ESC \, stays as it is, while
  // the same letter outside becomes "{". The e acute, which the German set lacks, is left out.
  EXPECT_EQ(TranslateNationalOutput("\xE4\x1BP\xE4\x1B\\\xE4\xE9", german, false), "{\x1BP\xE4\x1B\\{");
  // The first "|" is the final byte of a control sequence and must survive; the second is text and
  // becomes "]".
  EXPECT_EQ(TranslateNationalOutput("\x1B[80$||", dutch, false), "\x1B[80$|]");
}

TEST_F(SessionTest, ASavedConnectionIsFoundByItsName) {
  const testing::TcpListener host;
  SetSettingText(Id::ConnectionType, "TELNET");
  // Clearing the marks first ensures that the check below sees only what the line of connection
  // settings changes.
  ClearSettingsModified(SettingsPart::All);
  SetSettingText(Id::ConnectionSettings,
                 "ConnectionName \"My host\" Host 127.0.0.1 TelnetPort " + std::to_string(host.Port()));
  EXPECT_TRUE(IsSettingsPartModified(SettingsPart::Connection));
  ASSERT_EQ(vcom::SaveConnection(CurrentConnection()), Error::None);
  // With the settings reset, the listener's port number can come back only from the saved
  // connection.
  CurrentConnection().ResetSettings();
  SetSettingText(Id::ConnectionName, "My host");
  EXPECT_EQ(CheckConnectAllowed(ConnectRequest::ByName), Error::None);
  EXPECT_EQ(GetSetting(Id::TelnetPort), host.Port());
  vcom::DeleteConnection("My host");
  EXPECT_EQ(CheckConnectAllowed(ConnectRequest::ByName), Error::DirectoryNotFound);
}

TEST_F(SessionTest, ClosingByNameTakesOnlyTheConnectionsOfThatName) {
  const testing::TcpListener host;
  ASSERT_EQ(ConnectTo(host.Port()), Error::None);
  const vcom::PortHandle port = HostPort();
  vcom::Connection other;
  // An empty name matches no connection rather than every one, so the port outlives both rounds.
  // It does answer to the host's address.
  for (const char* name : {"", "elsewhere"}) {
    other.SetText(vcom::Property::Name, name);
    EXPECT_EQ(vcom::Disconnect(&other, vcom::DisconnectMode::ByName), Error::NotConnected) << name;
    EXPECT_TRUE(vcom::IsPortKnown(port)) << name;
  }
  other.SetText(vcom::Property::Name, "127.0.0.1");
  EXPECT_EQ(vcom::Disconnect(&other, vcom::DisconnectMode::ByName), Error::None);
  EXPECT_FALSE(vcom::IsPortKnown(port));
}

TEST_F(SessionTest, ASerialConnectionCarriesAShell) {
  // Under Wine a link in dosdevices serves as the COM port, so a pseudo-terminal with a shell
  // behind it becomes COM9. A link left by an earlier run is removed first, and the test waits for
  // socat's message because the device does not exist before that.
  const testing::HostProcess line{"rm -f \"$WINEPREFIX/dosdevices/com9\"; cd " + local_.Path() +
                                  "; PS1='$ ' socat -d -d \"pty,rawer,link=$WINEPREFIX/dosdevices/com9\" "
                                  "'exec:dash -i,pty,stderr,setsid,ctty'"};
  ASSERT_TRUE(line.WaitForOutput("starting data transfer loop")) << line.Output();
  SetSettingText(Id::ConnectionType, "COM9");
  SetSetting(Id::Baud, *FindConnectionEnumValue(Id::Baud, "19200"));
  ASSERT_EQ(CheckConnectAllowed(), Error::None);
  // The typed line holds 6*7 and not 42, so the answer cannot be mistaken for its echo; the speed
  // shows that the baud setting reached the line.
  Type("echo $((6*7)); stty -F \"$WINEPREFIX/dosdevices/com9\" speed");
  ReadUntil("42\r\n19200\r\n");
}

// Names of values are looked up only for the enumerations that the communications library holds.
TEST_F(SessionTest, OnlyTheLibrarysEnumerationsHaveNamedValues) {
  const auto baud = FindConnectionEnumValue(Id::Baud, "19200");
  ASSERT_TRUE(baud.has_value());
  EXPECT_EQ(vcom::ValueName(vcom::ValueClass::Baud, *baud), "19200");
  EXPECT_EQ(FindConnectionEnumValue(Id::Baud, "19201"), std::nullopt);
  EXPECT_EQ(FindConnectionEnumValue(Id::ConnectionType, "TELNET"), std::nullopt);
  EXPECT_EQ(FindConnectionEnumValue(Id::TerminalType, "VT220"), std::nullopt);
}

TEST_F(SessionTest, ATransferEventIsSetOnceWhatWaitsHasGoneToTheHost) {
  const testing::TcpListener host;
  ASSERT_EQ(ConnectTo(host.Port()), Error::None);
  testing::TcpConnection line = host.Accept();
  const win::Handle event{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  // This request leaves the event unset even with nothing waiting to be sent. The event is a
  // manual-reset one, so polling it with a zero timeout does not change it.
  SignalTransferEvent(event.Get(), 2);
  EXPECT_EQ(WaitForSingleObject(event.Get(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(HostChannelWrite("queued!"));
  SignalTransferEvent(event.Get(), kFlushThenSetEvent);
  EXPECT_EQ(WaitForSingleObject(event.Get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(line.ReceiveUntil("!"), "queued!");
}

// What a dial leaves out comes from the modem defaults, and the session's port is busy while the modem is asked.
TEST_F(SessionTest, ADialTakesWhatItLeavesOutFromTheModemDefaults) {
  const testing::ScriptedModem modem{"COM8", {"BUSY", "CONNECT 9600"}};
  SetSettingText(Id::ConnectionType, "COM8");
  ASSERT_EQ(CheckConnectAllowed(), Error::None);
  // The modem defaults are stored outside the session and would reach later tests unless they were
  // put back.
  const base::ScopeExit forget{[] { vcom::SaveModemDefaults({}); }};
  const vcom::ModemDefaults defaults{.initText = "&F",
                                     .retries = 1,
                                     .retryIntervalSeconds = 0,
                                     .volume = vcom::SpeakerVolume::Low,
                                     .speakerMode = vcom::SpeakerMode::AlwaysOn};
  ASSERT_TRUE(vcom::SaveModemDefaults(defaults));
  EXPECT_EQ(vcom::LoadModemDefaults(), defaults);
  EXPECT_EQ(vcom::Dial({.connection = &CurrentConnection(), .number = "42", .volume = vcom::SpeakerVolume::High}),
            Error::None);
  ASSERT_TRUE(modem.WaitForLog("ATDT42\nATDT42\n")) << modem.Log();
  // The first dial meets BUSY and the single retry meets CONNECT, hence two ATDT lines. M2 comes
  // from the default speaker mode, while L3 comes from the dial's own High, which overrides the
  // default Low.
  EXPECT_EQ(modem.Log(), "ready\nAT&F\nATM2L3\nATDT42\nATDT42\n");

  EXPECT_FALSE(ConnectionIdle());
  {
    // The waiting state belongs to one port and lasts as long as this object: the next handle is
    // not busy, and the state is 0 again after the block.
    const vcom::PortRequest request{HostPort(), true};
    EXPECT_TRUE(ConnectionIdle());
    EXPECT_EQ(vcom::WaitState(HostPort()), vcom::kWaitingState);
    EXPECT_FALSE(vcom::IsBusy(HostPort() + 1));
  }
  EXPECT_FALSE(ConnectionIdle());
  EXPECT_EQ(vcom::WaitState(HostPort()), 0);
}

}  // namespace
}  // namespace terminal
