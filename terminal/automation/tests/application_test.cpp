#include "terminal/automation/object/application.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "base/com/registration.h"
#include "base/win/handles.h"
#include "base/win/unicode.h"
#include "terminal/automation/tests/automation_client.h"
#include "terminal/common/scrambler.h"
#include "terminal/companions/vlocate/locator.h"
#include "terminal/resources/connection_setup_ids.h"
#include "terminal/testing/terminal_test.h"
#include "testing/peers.h"
#include "testing/tcp.h"

namespace terminal::automation {
namespace {

enum Error : WORD {
  kReadOnly = 10000,
  kBadValue = 10011,
  kNotInList = 10012,
  kProfileLocked = 10024,
  kDisconnectedDuringWait = 10079,
  kAbortedByUser = 10010,
  kAutomationOff = 45539,
  kNothingFound = 10077,
  kNoSelection = 10076,
  kOperationFailed = 10009,
  kDdeFailed = 10009,
  kInvalidArgument = 10013,
  kDdeNoResponse = 10061,
  kDdeInvalidId = 10062,
};

class AutomationTest : public TerminalTest {
 protected:
  void SetUp() override {
    // Each test registers the class afresh, as the first start on a machine would.
    for (const std::string& key : {"CLSID\\" + com::GuidText(kApplicationClass), std::string{"Kesta.Application"},
                                   std::string{"Kesta.Application.6"}, "TypeLib\\" + com::GuidText(kTypeLibrary)})
      com::DeleteClassesKey(key);
  }

  // The ordinary start that registers the class.
  void StartOnce() const { Start().Process().Kill(); }

  AutomationClient Client() const {
    StartOnce();
    return AutomationClient::Create();
  }

  com::Apartment apartment_;
};

TEST_F(AutomationTest, AClientStartsTheProgramAndEndsItByLettingGo) {
  AutomationClient client = Client();
  // The server's path is quoted, and its command line holds only options that the program reads.
  const auto server =
      win::RegistryKey::Open(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidText(kApplicationClass) + "\\LocalServer32")
          .ReadText("");
  ASSERT_TRUE(server.has_value());
  EXPECT_TRUE(server->starts_with('"')) << *server;
  EXPECT_TRUE(server->ends_with("\" /Automation /N")) << *server;
  EXPECT_EQ(client.Get("VersionString").Text(), "6.00");
  EXPECT_EQ(client.Get("Visible").Number(), 0);
  EXPECT_EQ(client.Get("Name").Text(), "Kesta");
  // The BASIC engine beside the program tells its version.
  EXPECT_FALSE(client.Get("NBVersionString").Text().empty());
  const Window main(client.Get("WindowHandle").Number());
  ASSERT_TRUE(main.Exists());
  EXPECT_FALSE(main.Visible());
  client.Release();
  WaitFor([&] { return !main.Exists(); }, "the program to end");
}

TEST_F(AutomationTest, RefusedWritesRaiseTheirNumbers) {
  const AutomationClient client = Client();
  const Answer name = client.Put("Name", com::Variant("x"));
  EXPECT_TRUE(name.Raised(kReadOnly)) << name.code;
  EXPECT_EQ(name.scode, 0);
  // What the host said last is the host's to say.
  EXPECT_TRUE(client.Put("ZYVHostErrorMessage", com::Variant("x")).Raised(kReadOnly));
  EXPECT_TRUE(client.Put("WindowState", com::Variant(3)).Raised(kNotInList));
  EXPECT_TRUE(client.Put("SpacesPerTab", com::Variant(0)).Raised(kBadValue));
  EXPECT_EQ(client.Get("SpacesPerTab").Number(), 8);
  EXPECT_EQ(client.Put("SpacesPerTab", com::Variant(4)).result, S_OK);
  EXPECT_EQ(client.Get("SpacesPerTab").Number(), 4);
  // A boolean reads back as automation's true.
  EXPECT_EQ(client.Put("LocalEcho", com::Variant(5)).result, S_OK);
  EXPECT_EQ(client.Get("LocalEcho").Number(), -1);
  // An enumeration shows the scripting constants, not what the setting stores.
  EXPECT_EQ(client.Put("TerminalType", com::Variant(230)).result, S_OK);
  EXPECT_EQ(client.Get("TerminalType").Number(), 230);
  EXPECT_TRUE(client.Put("TerminalType", com::Variant(3)).Raised(kNotInList));

  // Printing to a file takes the file's name and the switch together.
  EXPECT_EQ(client.Put("PrintToFile", com::Variant("out.txt")).result, S_OK);
  EXPECT_EQ(client.Get("PrintToFile").Text(), "out.txt");
  EXPECT_EQ(client.Put("PrintToFile", com::Variant("")).result, S_OK);
  EXPECT_EQ(client.Get("PrintToFile").Text(), "");
  EXPECT_EQ(client.Put("Caption", com::Variant("Mine")).result, S_OK);
  EXPECT_EQ(client.Get("Caption").Text(), "Mine");

  // The display memory takes the new number of blocks at once.
  EXPECT_EQ(client.Put("DisplayMemoryBlocks", com::Variant(20)).result, S_OK);
  EXPECT_EQ(client.Get("DisplayMemoryBlocks").Number(), 20);
  EXPECT_TRUE(client.Put("DisplayMemoryBlocks", com::Variant(8)).Raised(kBadValue));
  EXPECT_TRUE(client.Put("DisplayMemoryBlocks", com::Variant(129)).Raised(kBadValue));

  // A profile that fixes the connection's type keeps it.
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("TELNET")).result, S_OK);
  ASSERT_EQ(client.Call("SetPropertyProfile", {com::Variant("ConnectionType"), com::Variant(0)}).result, S_OK);
  EXPECT_TRUE(client.Put("ConnectionType", com::Variant("NONE")).Raised(kReadOnly));
  EXPECT_EQ(client.Get("ConnectionType").Text(), "TELNET");
}

TEST_F(AutomationTest, PropertiesDescribeThemselvesAndKeepSecrets) {
  const AutomationClient client = Client();
  const std::string tabs = client.Call("GetPropertyInformation", {com::Variant("spacespertab")}).Text();
  for (const char* line : {"\r\nNAME=SpacesPerTab\r\n", "\r\nTYPE=INTEGER\r\n", "MINIMUM=1\r\nMAXIMUM=20\r\n",
                           "CURRENT=8\r\n", "YCL=SPACES-PER-TAB\r\n"})
    EXPECT_NE(tabs.find(line), std::string::npos) << line << " in " << tabs;
  // An enumeration lists the scripting constants of its values.
  const std::string type = client.Call("GetPropertyInformation", {com::Variant("TerminalType")}).Text();
  for (const char* line :
       {"\r\nTYPE=ENUMERATION\r\n", "CURRENT=vcVT400_7\r\n", "ENUMERATION1=vcVT52\r\n", "ENUMERATION8=vcWYSE50\r\n"})
    EXPECT_NE(type.find(line), std::string::npos) << line << " in " << type;
  EXPECT_EQ(client.Call("GetPropertyInformation", {com::Variant("0")}).Text(), "");
  EXPECT_EQ(client.Call("GetPropertyInformation", {com::Variant("NoSuchProperty")}).Text(), "");
  // A setting that no property carries is found by its whole name, closing parenthesis and all.
  EXPECT_EQ(client.Call("GetPropertyInformation", {com::Variant("EnableOLEAutomation")}).Text(), "");
  EXPECT_NE(client.Call("GetPropertyInformation", {com::Variant("EnableOLEAutomation)")})
                .Text()
                .find("\r\nNAME=EnableOLEAutomation\r\n"),
            std::string::npos);
  // The name is a Variant that must be there, and a caller that leaves it out hears so from the member.
  EXPECT_TRUE(client.Call("GetPropertyInformation", {LeftOut()}).Raised(kInvalidArgument));

  // The settings of the connection follow, by name after ConnectionSetting and by number after the others.
  const std::string host = client.Call("GetPropertyInformation", {com::Variant("connectionsetting host")}).Text();
  for (const char* line : {"\r\nNAME=ConnectionSetting Host\r\n", "TYPE=STRING\r\n", "CURRENT=\"\"\r\n",
                           "VALIDFORCONNECTIONTYPE=False\r\n"})
    EXPECT_NE(host.find(line), std::string::npos) << line << " in " << host;
  EXPECT_EQ(client.Call("GetPropertyInformation", {com::Variant("ConnectionSetting ")}).Text(), "");
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("TELNET")).result, S_OK);
  ASSERT_EQ(client.Put("ConnectionSettings", com::Variant("Password \"hidden\"")).result, S_OK);
  const std::string hidden = client.Call("GetPropertyInformation", {com::Variant("ConnectionSetting Password")}).Text();
  EXPECT_NE(hidden.find("CURRENT=\"\"\r\nVALIDFORCONNECTIONTYPE=True\r\n"), std::string::npos) << hidden;
  std::string first;
  for (int n = 1; n < 2000 && !first.starts_with("\r\nNAME=ConnectionSetting "); ++n) {
    first = client.Call("GetPropertyInformation", {com::Variant(std::to_string(n).c_str())}).Text();
    if (first.empty()) break;
  }
  EXPECT_TRUE(first.starts_with("\r\nNAME=ConnectionSetting ")) << first;
  EXPECT_EQ(client.Call("GetPropertyInformation", {com::Variant("99999999999999999999")}).Text(), "");

  // A password is stored scrambled, and told to nobody.
  ASSERT_EQ(client.Put("FTPPassword", com::Variant("secret")).result, S_OK);
  EXPECT_NE(client.Get("FTPPassword").Text(), "secret");
  const std::string password = client.Call("GetPropertyInformation", {com::Variant("FTPPassword")}).Text();
  EXPECT_NE(password.find("\r\nNAME=FTPPassword\r\n"), std::string::npos) << password;
  EXPECT_EQ(password.find("secret"), std::string::npos) << password;
  // Every setting that scripts see by a property name is described by it.
  for (const char* name : {"PrinterBottomMargin", "TQLStartupCommand", "TransferDisconnectWhenDone"}) {
    const std::string described = client.Call("GetPropertyInformation", {com::Variant(name)}).Text();
    EXPECT_TRUE(described.starts_with("\r\nNAME=" + std::string{name} + "\r\n")) << described;
  }
}

TEST_F(AutomationTest, TheLockedProfileNeedsItsPassword) {
  const AutomationClient client = Client();
  EXPECT_EQ(client.Call("LockProfile", {com::Variant(-1), com::Variant("a")}).result, S_OK);
  EXPECT_EQ(client.Call("UnlockProfile", {com::Variant("b")}).Number(), 0);
  EXPECT_TRUE(client.Call("RestoreDefaults", {com::Variant(6)}).Raised(kProfileLocked));
  // Making a property changeable lifts a restriction too.
  EXPECT_EQ(client.Call("SetPropertyProfile", {com::Variant("LocalEcho"), com::Variant(0)}).result, S_OK);
  EXPECT_TRUE(client.Call("SetPropertyProfile", {com::Variant("LocalEcho"), com::Variant(-1)}).Raised(kProfileLocked));
  // So does going back to the changeable default.
  EXPECT_TRUE(client.Call("SetPropertyProfile", {com::Variant("LocalEcho"), com::Variant(2)}).Raised(kProfileLocked));
  EXPECT_EQ(client.Call("PropertyIsModifiable", {com::Variant("LocalEcho")}).Number(), 0);
  EXPECT_EQ(client.Call("UnlockProfile", {com::Variant("a")}).Number(), -1);
  EXPECT_EQ(client.Call("RestoreDefaults", {com::Variant(6)}).result, S_OK);
  EXPECT_EQ(client.Call("PropertyIsModifiable", {com::Variant("LocalEcho")}).Number(), -1);
}

// A lock set by one surface is lifted by the same password through the other: both keep one code.
TEST_F(AutomationTest, TheCommandLanguageAndTheProfileMembersShareTheLockPassword) {
  const AutomationClient client = Client();
  ASSERT_EQ(client.Call("LockProfile", {com::Variant(-1), com::Variant("a")}).result, S_OK);
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("ENABLE ENABLE a")}).result, S_OK);
  // An unlocked profile answers -1 whatever the password.
  EXPECT_EQ(client.Call("UnlockProfile", {com::Variant("other")}).Number(), -1);
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("DISABLE ENABLE z")}).result, S_OK);
  EXPECT_EQ(client.Call("UnlockProfile", {com::Variant("a")}).Number(), 0);
  EXPECT_EQ(client.Call("UnlockProfile", {com::Variant("z")}).Number(), -1);
}

TEST_F(AutomationTest, SwitchingAutomationOffRefusesEveryCall) {
  const AutomationClient client = Client();
  EXPECT_EQ(client.Call("SetCommandGroupProfile", {com::Variant(5), com::Variant(0)}).result, S_OK);
  EXPECT_TRUE(client.Get("VersionString").Raised(kAutomationOff));
}

TEST_F(AutomationTest, TheMenuGroupSwitchesEveryCommandOfTheMenus) {
  const AutomationClient client = Client();
  constexpr int kMenus = 12;
  EXPECT_NE(client.Call("GetCommandGroupProfile", {com::Variant(kMenus)}).Number(), 0);
  ASSERT_EQ(client.Call("SetCommandGroupProfile", {com::Variant(kMenus), com::Variant(0)}).result, S_OK);
  EXPECT_EQ(client.Call("GetCommandGroupProfile", {com::Variant(kMenus)}).Number(), 0);
  EXPECT_EQ(client.Call("GetCommandProfile", {com::Variant("EditCopy")}).Number(), 0);
  ASSERT_EQ(client.Call("SetCommandGroupProfile", {com::Variant(kMenus), com::Variant(1)}).result, S_OK);
  EXPECT_NE(client.Call("GetCommandGroupProfile", {com::Variant(kMenus)}).Number(), 0);
  EXPECT_EQ(client.Call("GetCommandProfile", {com::Variant("EditCopy")}).Number(), -1);
}

TEST_F(AutomationTest, ScreenTextIsReadAndFound) {
  const AutomationClient client = Client();
  ASSERT_EQ(client.Call("Display", {com::Variant("hello\r\naaab")}).result, S_OK);
  EXPECT_EQ(client.Call("GetText", {com::Variant(0), com::Variant(0), com::Variant(0), com::Variant(4)}).Text(),
            "hello");
  EXPECT_EQ(client.Call("FindText", {com::Variant("LLO"), com::Variant(0), com::Variant(0), com::Variant(16)}).Number(),
            -1);
  EXPECT_EQ(client.Get("FoundTextRow").Number(), 0);
  EXPECT_EQ(client.Get("FoundTextColumn").Number(), 2);
  // The start of the match, not of the first partial one.
  EXPECT_EQ(client.Call("FindText", {com::Variant("aab"), com::Variant(0), com::Variant(0)}).Number(), -1);
  EXPECT_EQ(client.Get("FoundTextRow").Number(), 1);
  EXPECT_EQ(client.Get("FoundTextColumn").Number(), 1);
  EXPECT_EQ(client.Call("FindText", {com::Variant("LLO"), com::Variant(0), com::Variant(0)}).Number(), 0);
  EXPECT_TRUE(client.Get("FoundTextRow").Raised(kNothingFound));

  EXPECT_EQ(client.Get("SelectionType").Number(), 0);
  EXPECT_TRUE(client.Get("SelectionStartRow").Raised(kNoSelection));
  // Rich text of no selection copies nothing, and is no error.
  EXPECT_EQ(client.Call("Copy", {com::Variant(16), com::Variant(4096)}).result, S_OK);
  ASSERT_EQ(client.Call("SelectText", {com::Variant(0), com::Variant(1), com::Variant(0), com::Variant(3)}).result,
            S_OK);
  EXPECT_EQ(client.Get("SelectionType").Number(), 256);
  EXPECT_EQ(client.Get("SelectionStartColumn").Number(), 1);
  EXPECT_EQ(client.Get("SelectionEndColumn").Number(), 3);
  ASSERT_EQ(client.Call("Copy", {com::Variant(16)}).result, S_OK);
  EXPECT_EQ(Desktop::Clipboard(), "ell");
  EXPECT_TRUE(client.Call("Copy", {com::Variant(16), com::Variant(8192)}).Raised(kInvalidArgument));
  EXPECT_TRUE(client.Call("ResetTerminal", {com::Variant(4)}).Raised(kInvalidArgument));
  EXPECT_TRUE(client.Call("RestoreDefaults", {com::Variant(8)}).Raised(kInvalidArgument));

  UserFolder().Write("shown.txt", "\r\nfrom a file");
  ASSERT_EQ(client.Call("DisplayFile", {com::Variant(UserFolder().WindowsPath("shown.txt").c_str())}).result, S_OK);
  EXPECT_EQ(client.Call("GetText", {com::Variant(2), com::Variant(0), com::Variant(2), com::Variant(10)}).Text(),
            "from a file");
  // Tabs read from a file become blanks up to the next multiple of the tab width.
  ASSERT_EQ(client.Put("ReadTabAsSpaces", com::Variant(-1)).result, S_OK);
  ASSERT_EQ(client.Put("SpacesPerTab", com::Variant(4)).result, S_OK);
  UserFolder().Write("tabs.txt", "\r\na\tb\r\nabcde\tf");
  ASSERT_EQ(client.Call("DisplayFile", {com::Variant(UserFolder().WindowsPath("tabs.txt").c_str())}).result, S_OK);
  EXPECT_EQ(client.Call("GetText", {com::Variant(3), com::Variant(0), com::Variant(4), com::Variant(8)}).Text(),
            "a   b\r\nabcde   f");
  ASSERT_EQ(client.Put("ReadTabAsSpaces", com::Variant(0)).result, S_OK);
  const std::string saved = UserFolder().WindowsPath("memory.txt");
  ASSERT_EQ(client.Call("SaveDisplayMemory", {com::Variant(saved.c_str())}).result, S_OK);
  EXPECT_TRUE(client.Call("SaveDisplayMemory", {com::Variant(saved.c_str())}).Raised(10039));
  EXPECT_NE(UserFolder().Read("memory.txt").value_or("").find("hello\r\naaab\r\nfrom a file"), std::string::npos);
}

// Texts read back keep the blanks that the caller asks for: GetText drops them only before a line's end, and copies
// and saved files keep them, or turn them into tabs when the settings say so.
TEST_F(AutomationTest, TextKeepsItsBlanksWhereTheCallerAsks) {
  const AutomationClient client = Client();
  ASSERT_EQ(client.Call("Display", {com::Variant("ab   \r\ncd   \r\na       b")}).result, S_OK);
  EXPECT_EQ(client.Call("GetText", {com::Variant(0), com::Variant(0), com::Variant(1), com::Variant(4)}).Text(),
            "ab\r\ncd   ");
  ASSERT_EQ(client.Call("Copy", {com::Variant(32)}).result, S_OK);
  EXPECT_TRUE(Desktop::Clipboard().value_or("").starts_with("ab   \r\ncd   \r\na       b\r\n"))
      << Desktop::Clipboard().value_or("");

  ASSERT_EQ(client.Put("WriteSpacesAsTab", com::Variant(-1)).result, S_OK);
  ASSERT_EQ(client.Put("SpacesPerTab", com::Variant(8)).result, S_OK);
  ASSERT_EQ(client.Call("SaveDisplayMemory", {com::Variant(UserFolder().WindowsPath("tabbed.txt").c_str())}).result,
            S_OK);
  const std::string saved = UserFolder().Read("tabbed.txt").value_or("");
  EXPECT_NE(saved.find("\r\na\tb"), std::string::npos) << saved;
}

// A file that another program holds is refused as one that the file services may not open.
TEST_F(AutomationTest, AFileHeldElsewhereIsRefusedAccess) {
  const AutomationClient client = Client();
  UserFolder().Write("held.txt", "held\r\n");
  const std::string path = UserFolder().WindowsPath("held.txt");
  const win::Handle held{CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  ASSERT_TRUE(held);
  constexpr WORD kAccessDenied = 10045;
  for (const char* member : {"DisplayFile", "TransmitFile"})
    EXPECT_TRUE(client.Call(member, {com::Variant(path.c_str())}).Raised(kAccessDenied)) << member;
  EXPECT_TRUE(client.Call("DisplayFile", {com::Variant(UserFolder().WindowsPath("none.txt").c_str())}).Raised(10043));
}

// The object's hard reset is the host's: the saved setup of another terminal family is not brought back.
TEST_F(AutomationTest, AHardResetStaysWithTheTerminalFamily) {
  constexpr int kWyse60 = 231;
  AutomationClient client = Client();
  ASSERT_EQ(client.Put("TerminalType", com::Variant(kWyse60)).result, S_OK);
  ASSERT_EQ(client.Call("ResetTerminal", {com::Variant(2)}).result, S_OK);
  EXPECT_EQ(client.Get("TerminalType").Number(), kWyse60);
}

TEST_F(AutomationTest, TimesAndOutParametersAreCheckedBeforeAnythingRuns) {
  const AutomationClient client = Client();
  constexpr WORD kBadTime = 10015;
  constexpr WORD kTypeMismatch = 10014;
  // Times are 32-bit milliseconds: 2,147,483 seconds is the longest.
  for (const double seconds : {3000000.0, -3000000.0, 1e300})
    EXPECT_TRUE(client.Call("WaitForHostTrigger", {com::Variant(seconds)}).Raised(kBadTime)) << seconds;
  EXPECT_TRUE(client.Call("WaitForHostTrigger", {com::Variant(3000000)}).Raised(kBadTime));
  // A time before now is no time-out either.
  for (const char* member : {"WaitForHostTrigger", "WaitForIncomingData", "Wait"})
    EXPECT_TRUE(client.Call(member, {com::Variant(-5)}).Raised(kBadTime)) << member;
  EXPECT_EQ(client.Call("WaitForHostTrigger", {com::Variant(2147483)}).Number(), -1);
  EXPECT_EQ(client.Call("WaitForHostTrigger", {com::Variant("1:30")}).Number(), -1);
  // WaitUntil takes the moments that DOS time holds, 1980 to 2107; one that has passed returns at once.
  constexpr WORD kInvalidArgument = 10013;
  constexpr double kLastDayOf1979 = 29220.5;
  constexpr double kYear2200 = 109575.0;
  for (const double date : {kLastDayOf1979, kYear2200, -1.0})
    EXPECT_TRUE(client.Call("WaitUntil", {com::Variant(date)}).Raised(kInvalidArgument)) << date;
  constexpr double kYear2000 = 36526.0;
  EXPECT_EQ(client.Call("WaitUntil", {com::Variant(kYear2000)}).result, S_OK);

  // An out-parameter that cannot take the terminator (a number passed by value) is refused before the missing
  // connection is; a Variant passed by reference takes it whatever it holds.
  EXPECT_TRUE(
      client.Call("ReadUntil", {com::Variant("x"), LeftOut(), LeftOut(), com::Variant(5)}).Raised(kTypeMismatch));
  com::Variant number(5);
  com::Variant reference;
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = &number;
  std::vector<com::Variant> arguments{com::Variant("x"), LeftOut(), LeftOut()};
  arguments.push_back(std::move(reference));
  EXPECT_FALSE(client.Call("ReadUntil", std::move(arguments)).Raised(kTypeMismatch));
}

TEST_F(AutomationTest, HostLinesAreReadAndALostHostEndsAWait) {
  auto [terminal, host] = StartWithHost();
  const AutomationClient client = AutomationClient::Running();
  ASSERT_EQ(client.Put("ProcessDataComm", com::Variant(false)).result, S_OK);
  host.Send("abc\r\ndef;");
  // The caller's Variant is cleared and given the result's own type, whatever it held before.
  com::Variant sawEnd;
  V_VT(&sawEnd) = VT_BOOL;
  V_BOOL(&sawEnd) = VARIANT_FALSE;
  com::Variant reference;
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = &sawEnd;
  std::vector<com::Variant> arguments(2);
  arguments[0] = com::Variant(10);
  arguments[1] = LeftOut();
  arguments.push_back(std::move(reference));  // a copy would follow the reference
  const Answer line = client.Call("ReadLine", std::move(arguments));
  EXPECT_EQ(line.Text(), "abc");
  EXPECT_EQ(V_VT(&sawEnd), VT_I2);
  EXPECT_EQ(com::ToInt(sawEnd), -1);
  com::Variant which(7);
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = &which;
  std::vector<com::Variant> untilArguments{com::Variant(",;"), com::Variant(10), LeftOut()};
  untilArguments.push_back(std::move(reference));
  EXPECT_EQ(client.Call("ReadUntil", std::move(untilArguments)).Text(), "def");
  EXPECT_EQ(V_VT(&which), VT_BSTR);
  EXPECT_EQ(com::ToText(which).value_or(""), ";");

  EXPECT_EQ(client.Call("Transmit", {com::Variant("ls\\x01B"), com::Variant(64)}).result, S_OK);
  EXPECT_TRUE(host.ReceiveUntil("ls\x1B").ends_with("ls\x1B"));
  const std::string stored = ScrambleSessionPassword("secret");
  EXPECT_EQ(client.Call("Transmit", {com::Variant(stored.c_str()), com::Variant(32)}).result, S_OK);
  EXPECT_TRUE(host.ReceiveUntil("secret").ends_with("secret"));
  EXPECT_EQ(client.Call("TransmitTerminalKey", {com::Variant(876)}).result, S_OK);  // vcVtReturnKey
  EXPECT_TRUE(host.ReceiveUntil("\r").ends_with("\r"));
  EXPECT_TRUE(client.Call("TransmitTerminalKey", {com::Variant(9999)}).Raised(10038));
  ASSERT_EQ(client.Put("ReadTabAsSpaces", com::Variant(-1)).result, S_OK);
  ASSERT_EQ(client.Put("SpacesPerTab", com::Variant(4)).result, S_OK);
  UserFolder().Write("lines.txt", "o\tne\r\ntwo\r\n");
  EXPECT_EQ(client.Call("TransmitFile", {com::Variant(UserFolder().WindowsPath("lines.txt").c_str())}).result, S_OK);
  const std::string lines = host.ReceiveUntil("two\r");
  EXPECT_NE(lines.find("o   ne\r"), std::string::npos) << lines;
  EXPECT_TRUE(lines.ends_with("two\r")) << lines;

  host.Close();
  const auto start = std::chrono::steady_clock::now();
  const Answer wait = client.Call("WaitForString", {com::Variant("zzz")});
  EXPECT_TRUE(wait.Raised(kDisconnectedDuringWait)) << wait.code;
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

TEST_F(AutomationTest, AHeldScreenHoldsTheReadsThatShowWhatTheyTake) {
  auto [terminal, host] = StartWithHost();
  const AutomationClient client = AutomationClient::Running();
  constexpr int kHoldScreenKey = 864;  // vcVtHoldScreenKey
  ASSERT_EQ(client.Call("TransmitTerminalKey", {com::Variant(kHoldScreenKey)}).result, S_OK);
  host.Send("one\r\ntwo\r\n");
  // The screen takes nothing while it is held, so neither does a read that shows what it takes.
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(1)}).Text(), "");
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(1)}).Text(), "");

  // Sending ends the hold and the selection; the held lines then reach the screen once each.
  ASSERT_EQ(client.Call("SelectText", {com::Variant(0), com::Variant(0), com::Variant(0), com::Variant(1)}).result,
            S_OK);
  ASSERT_EQ(client.Get("SelectionType").Number(), 256);
  ASSERT_EQ(client.Call("Transmit", {com::Variant("x")}).result, S_OK);
  EXPECT_TRUE(host.ReceiveUntil("x").ends_with("x"));
  EXPECT_EQ(client.Get("SelectionType").Number(), 0);
  const auto found = [&](const char* text, int row) {
    return client.Call("FindText", {com::Variant(text), com::Variant(row), com::Variant(0)}).Number() == -1;
  };
  WaitFor([&] { return found("two", 0); }, "the held lines on the screen");
  ASSERT_TRUE(found("one", 0));
  const int row = client.Get("FoundTextRow").Number();
  EXPECT_FALSE(found("one", row + 1));
}

TEST_F(AutomationTest, StopScriptChosenDuringAWaitEndsIt) {
  auto [terminal, host] = StartWithHost();
  std::atomic<WORD> raised = 0;
  std::atomic<bool> ended = false;
  std::thread caller([&] {
    const com::Apartment apartment;
    const AutomationClient client = AutomationClient::Running();
    raised = client.Call("WaitForString", {com::Variant("never"), com::Variant(600)}).code;
    ended = true;
  });
  // The command is chosen until the wait has taken it; before the wait it only stops scripts, of which none runs.
  const bool stopped = testing::Eventually([&] {
    terminal.Run(CommandId::StopScript);
    return ended.load();
  });
  if (!stopped) host.Close();  // the lost connection ends the wait instead
  caller.join();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(raised, kAbortedByUser);
}

TEST_F(AutomationTest, OneSessionTalksDdeWithAnother) {
  [[maybe_unused]] const TerminalProgram server = Start();
  const AutomationClient client = AutomationClient::Create();
  const Answer conversation = client.Call("DDEInitiate", {com::Variant("kesta"), com::Variant("System")});
  ASSERT_EQ(conversation.result, S_OK) << conversation.code;
  const com::Variant id(conversation.Number());
  EXPECT_EQ(client.Call("DDERequest", {id, com::Variant("Topics")}).Text(), "System\tYCL\tSettings");
  EXPECT_TRUE(client.Call("DDERequest", {id, com::Variant("NoSuchItem")}).Raised(kDdeFailed));
  EXPECT_EQ(client.Call("DDETerminate", {id}).result, S_OK);
  EXPECT_TRUE(client.Call("DDERequest", {id, com::Variant("Topics")}).Raised(kDdeInvalidId));
  EXPECT_EQ(client.Call("DDEQueryServerTopics", {com::Variant("KESTA"), com::Variant("")}).Text(),
            "KESTA, System\tKESTA, YCL\tKESTA, Settings\t");
  EXPECT_TRUE(client.Call("DDEInitiate", {com::Variant("NOBODY"), com::Variant("x")}).Raised(kDdeNoResponse));
  EXPECT_TRUE(client.Call("DDEInitiate", {com::Variant(""), com::Variant("")}).Raised(kInvalidArgument));
}

TEST_F(AutomationTest, CommandLanguageTextIsEvaluatedAndRun) {
  const AutomationClient client = Client();
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("\"ab\" & \"c\"")}).Text(), "abc");
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("LET V4 = \"set\"")}).result, S_OK);
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("V4 & \"!\""), com::Variant(1)}).Text(), "set!");
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("")}).Text(), "");
  EXPECT_TRUE(client.Call("EvaluateYCLExpression", {com::Variant("\"open")}).Raised(10002));
  EXPECT_TRUE(client.Call("EvaluateYCLExpression", {com::Variant("\"open"), com::Variant(2)}).Raised(kInvalidArgument));

  // A failing statement neither stops the text nor shows a message; a failing last one is the caller's error.
  constexpr WORD kInvalidCommand = 10003;
  EXPECT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("LET V5 = \"a\"\rNOSUCHCOMMAND\rLET V6 = \"b\"")}).result,
            S_OK);
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("V5 & V6")}).Text(), "ab");
  EXPECT_TRUE(
      client.Call("ExecuteYCLCommand", {com::Variant("LET V5 = \"c\"\rNOSUCHCOMMAND")}).Raised(kInvalidCommand));
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("V5")}).Text(), "c");
  EXPECT_TRUE(
      client.Call("ExecuteYCLCommand", {com::Variant("LET V5 = \"c\""), com::Variant(2)}).Raised(kInvalidArgument));
  EXPECT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("")}).result, S_OK);
  // With the language switched off a line is refused, not reported as run; switching it on is still taken.
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("DISABLE YCL")}).result, S_OK);
  EXPECT_TRUE(client.Call("ExecuteYCLCommand", {com::Variant("LET V5 = \"d\"")}).Raised(10048));
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant("ENABLE YCL")}).result, S_OK);
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("V5")}).Text(), "c");

  // A BASIC script runs command-language text as well.
  UserFolder().Write("ycl.nbs",
                     "Sub Main\r\n  Application.ExecuteYCLCommand \"LET V7 = \" & Chr$(34) & \"from basic\" & "
                     "Chr$(34)\r\nEnd Sub\r\n");
  EXPECT_TRUE(client.Call("RunScript", {com::Variant("")}).Raised(kInvalidArgument));
  ASSERT_EQ(client.Call("RunScript", {com::Variant(UserFolder().WindowsPath("ycl.nbs").c_str())}).result, S_OK);
  WaitFor([&] { return client.Call("EvaluateYCLExpression", {com::Variant("V7")}).Text() == "from basic"; },
          "the script's statement");

  // A command-language script is known by its name in any case, and runs as a script request, whose limits hold.
  UserFolder().Write("words.Yc2", "LET V8 = \"from ycl\"\r\n");
  ASSERT_EQ(client.Call("RunScript", {com::Variant(UserFolder().WindowsPath("words.Yc2").c_str())}).result, S_OK);
  EXPECT_EQ(client.Call("EvaluateYCLExpression", {com::Variant("V8")}).Text(), "from ycl");
  constexpr WORD kTooLong = 10040;
  // A name of 159 characters is too long by itself; one of 158 makes a line of 161 with its braces and the blank.
  for (const size_t length : {159, 158}) {
    const std::string longName = std::string(length - 4, 'n') + ".ycl";
    EXPECT_TRUE(client.Call("RunScript", {com::Variant(longName.c_str())}).Raised(kTooLong)) << length;
  }
}

// Raw text goes straight to the parser: while the host has controls shown, a raw line end still ends the line, where
// one that takes the input step is shown.
TEST_F(AutomationTest, RawDisplayTextSkipsTheInputStep) {
  const AutomationClient client = Client();
  const auto row = [&](int number) {
    return client.Call("GetText", {com::Variant(number), com::Variant(0), com::Variant(number), com::Variant(3)})
        .Text();
  };
  constexpr int kRaw = 1;
  ASSERT_EQ(client.Call("Display", {com::Variant("\033[3h")}).result, S_OK);  // show controls
  ASSERT_EQ(client.Call("Display", {com::Variant("ab\r\ncd"), com::Variant(kRaw)}).result, S_OK);
  EXPECT_EQ(row(0), "ab");
  EXPECT_EQ(row(1), "cd");
  ASSERT_EQ(client.Call("Display", {com::Variant("\r\n")}).result, S_OK);
  EXPECT_EQ(row(1).size(), 4u) << row(1);
  EXPECT_EQ(row(2), "");
}

TEST_F(AutomationTest, BuiltInFunctionsRunWithinTheCallUnlessSwitchedOff) {
  const AutomationClient client = Client();
  const auto firstRow = [&] {
    return client.Call("GetText", {com::Variant(0), com::Variant(0), com::Variant(0), com::Variant(4)}).Text();
  };
  ASSERT_EQ(client.Call("Display", {com::Variant("hello")}).result, S_OK);
  ASSERT_EQ(firstRow(), "hello");
  ASSERT_EQ(client.Call("ExecuteBuiltInFunction", {com::Variant("EditClearDisplay")}).result, S_OK);
  EXPECT_EQ(firstRow().find("hello"), std::string::npos);

  constexpr WORD kCommandDisabled = 10048;
  ASSERT_EQ(client.Call("Display", {com::Variant("hello")}).result, S_OK);
  ASSERT_EQ(client.Call("SetCommandProfile", {com::Variant("EditClearDisplay"), com::Variant(0)}).result, S_OK);
  EXPECT_TRUE(client.Call("ExecuteBuiltInFunction", {com::Variant("EditClearDisplay")}).Raised(kCommandDisabled));
  EXPECT_EQ(firstRow(), "hello");
  EXPECT_TRUE(client.Call("ExecuteBuiltInFunction", {com::Variant("NoSuchCommand")}).Raised(10001));
}

TEST_F(AutomationTest, BasicScriptsAreCompiledAndEdited) {
  const AutomationClient client = Client();
  UserFolder().Write("good.nbs", "Sub Main\r\n  Dim i As Integer\r\n  i = 1\r\nEnd Sub\r\n");
  UserFolder().Write("bad.nbs", "Sub Main\r\n  If Then\r\n");
  // The answer tells whether the engine accepted the script.
  EXPECT_EQ(client.Call("CompileScript", {com::Variant(UserFolder().WindowsPath("good.nbs").c_str())}).Number(), 1);
  EXPECT_EQ(client.Call("CompileScript", {com::Variant(UserFolder().WindowsPath("bad.nbs").c_str())}).Number(), 0);
  // Running it raises the engine's own error, without a message.
  const Answer ran = client.Call("RunScript", {com::Variant(UserFolder().WindowsPath("bad.nbs").c_str())});
  EXPECT_EQ(ran.result, DISP_E_EXCEPTION);
  EXPECT_NE(ran.code, 0);
  EXPECT_TRUE(client.Call("CompileScript", {com::Variant("")}).Raised(kInvalidArgument));
  constexpr int kBasicScriptFile = 8;
  EXPECT_EQ(client.Call("GetFileType", {com::Variant(UserFolder().WindowsPath("good.nbs").c_str())}).Number(),
            kBasicScriptFile);

  ASSERT_EQ(client.Call("EditScript", {com::Variant(UserFolder().WindowsPath("good.nbs").c_str())}).result, S_OK);
  const Window editor = Desktop::WaitForWindow({.className = "NB230EX.Editor", .text = "good.nbs"});
  EXPECT_EQ(editor.Child({.className = "Edit"}).Text(), "Sub Main\r\n  Dim i As Integer\r\n  i = 1\r\nEnd Sub\r\n");

  // A command-language script goes to the command window instead.
  UserFolder().Write("words.ycl", "SHOW 1\r\n");
  ASSERT_EQ(client.Call("EditScript", {com::Variant(UserFolder().WindowsPath("words.ycl").c_str())}).result, S_OK);
  // The title shows the file's name as the desktop does, which hides known extensions unless told otherwise.
  const Window commands = Desktop::WaitForWindow({.className = "Vantorel.CmdWin", .text = "words - "});
  EXPECT_EQ(commands.Child({"Edit", {}, 9463}).Text(), "SHOW 1\r\n");
}

TEST_F(AutomationTest, RecordingsGoToTheirTargetsAndKeepExistingFiles) {
  const AutomationClient client = Client();
  const com::Variant file(UserFolder().WindowsPath("recorded.nbs").c_str());
  const auto recorderToolbar = [&] {
    const Answer found = client.Call("GetToolbar", {com::Variant("Recording")});
    return V_VT(&found.value);
  };
  // Not recording: the arguments are checked all the same, and nothing else happens.
  EXPECT_TRUE(client.Call("StopRecording", {file, com::Variant(10)}).Raised(10050));
  EXPECT_EQ(client.Call("StopRecording", {file, com::Variant(13)}).result, S_OK);
  EXPECT_TRUE(client.Call("StopRecording", {file, com::Variant(8), com::Variant(2)}).Raised(10019));
  EXPECT_EQ(client.Call("StopRecording", {com::Variant(""), com::Variant(8)}).result, S_OK);

  ASSERT_EQ(client.Call("StartRecording").result, S_OK);
  EXPECT_EQ(client.Get("Recording").Number(), -1);
  EXPECT_EQ(recorderToolbar(), VT_DISPATCH);
  EXPECT_TRUE(client.Call("StopRecording", {com::Variant(""), com::Variant(8)}).Raised(10044));
  // The recorder writes BASIC: a command-language target fails, and the recording goes on.
  EXPECT_TRUE(client.Call("StopRecording", {file, com::Variant(13)}).Raised(10009));
  EXPECT_EQ(client.Get("Recording").Number(), -1);
  EXPECT_FALSE(UserFolder().Read("recorded.nbs").has_value());
  ASSERT_EQ(client.Call("StopRecording", {file, com::Variant(8)}).result, S_OK);
  EXPECT_EQ(client.Get("Recording").Number(), 0);
  EXPECT_TRUE(UserFolder().Read("recorded.nbs").value_or("").starts_with("' Recorded on "));

  ASSERT_EQ(client.Call("StartRecordingSilently").result, S_OK);
  // A silent recording shows no recorder toolbar; an ordinary one does.
  EXPECT_EQ(recorderToolbar(), VT_EMPTY);
  EXPECT_TRUE(client.Call("StopRecording", {file, com::Variant(9)}).Raised(10039));
  // An existing file is kept for every target, before the target is looked at.
  EXPECT_TRUE(client.Call("StopRecording", {file, com::Variant(13)}).Raised(10039));
  UserFolder().Write("recorded.nbs", "");
  ASSERT_EQ(client.Call("StopRecording", {file, com::Variant(9), com::Variant(1)}).result, S_OK);
  // The script for another program names the terminal's object itself.
  EXPECT_NE(UserFolder().Read("recorded.nbs").value_or("").find("Dim Vantorel as Object"), std::string::npos);
}

TEST_F(AutomationTest, TheProductLocatorRegistersItselfWhenFirstNeeded) {
  const std::string key = "CLSID\\" + com::GuidText(vlocate::kLocatorClass);
  com::DeleteClassesKey(key);
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::FileNewSession);
  WaitFor(
      [&] {
        return Desktop::ReadRegistry("HKCU\\Software\\Classes\\" + key + "\\InprocServer32", "") ||
               Desktop::ReadRegistry("HKLM\\Software\\Classes\\" + key + "\\InprocServer32", "");
      },
      "the locator's registration");
}

TEST_F(AutomationTest, ConnectionsAreOpenedOnceAndEnded) {
  auto [terminal, host] = StartWithHost();
  const AutomationClient client = AutomationClient::Running();
  EXPECT_EQ(client.Get("Connected").Number(), -1);
  // The connection's log-in is being recorded quietly; starting a recording leaves that as it is, without the
  // recorder's toolbar.
  EXPECT_EQ(client.Get("Recording").Number(), -1);
  EXPECT_EQ(client.Call("StartRecording").result, S_OK);
  const Answer recorderToolbar = client.Call("GetToolbar", {com::Variant("Recording")});
  EXPECT_EQ(V_VT(&recorderToolbar.value), VT_EMPTY);
  EXPECT_TRUE(client.Call("Connect").Raised(10066));
  // The options are checked before the connection: without a name only 0 is allowed.
  EXPECT_TRUE(client.Call("ConnectTemplate", {LeftOut(), com::Variant(1)}).Raised(kInvalidArgument));
  EXPECT_TRUE(client.Call("ConnectTemplate", {LeftOut()}).Raised(10066));
  // A Telnet connection has no line statistics.
  const Answer statistics = client.Call("GetSerialStatistics", {com::Variant(1)});
  EXPECT_EQ(statistics.result, S_OK);
  EXPECT_EQ(statistics.Number(), -1);
  EXPECT_TRUE(
      client.Call("Dial", {com::Variant("123"), LeftOut(), LeftOut(), LeftOut(), LeftOut(), LeftOut(), com::Variant(4)})
          .Raised(kInvalidArgument));
  // The arguments are read in their order, each with its own error: the retries before their interval.
  EXPECT_TRUE(client
                  .Call("Dial", {com::Variant("123"), LeftOut(), LeftOut(), LeftOut(), com::Variant("many"),
                                 com::Variant("soon")})
                  .Raised(10014));
  EXPECT_TRUE(client.Call("Dial", {com::Variant("123"), LeftOut(), LeftOut(), LeftOut(), com::Variant(-1)})
                  .Raised(kInvalidArgument));
  // A suspended connection comes back on its port, which stays open meanwhile.
  const Answer suspended = client.Call("SuspendConnection");
  ASSERT_EQ(suspended.result, S_OK);
  EXPECT_EQ(client.Get("Connected").Number(), 0);
  EXPECT_TRUE(client.Call("ResumeConnection", {com::Variant(0)}).Raised(kInvalidArgument));
  EXPECT_EQ(client.Call("ResumeConnection", {com::Variant(suspended.Number())}).result, S_OK);
  EXPECT_EQ(client.Get("Connected").Number(), -1);
  EXPECT_EQ(client.Get("ProcessDataComm").Number(), 1);
  EXPECT_EQ(client.Put("ProcessDataComm", com::Variant(false)).result, S_OK);
  EXPECT_EQ(client.Get("ProcessDataComm").Number(), 0);
  host.Send("back\r\n");
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(10)}).Text(), "back");
  EXPECT_EQ(client.Call("Disconnect").result, S_OK);
  EXPECT_TRUE(host.WaitForClose());
  EXPECT_EQ(client.Get("Connected").Number(), 0);
  EXPECT_TRUE(client.Call("Disconnect").Raised(10023));
  EXPECT_TRUE(client.Call("NewSession", {com::Variant(3)}).Raised(4220));
  // A serial setting has no value on a Telnet connection.
  EXPECT_TRUE(client.Call("ConnectionSetting", {com::Variant("Baud")}).Raised(10078));
  EXPECT_EQ(client.Call("ConnectionSetting", {com::Variant("Host")}).Text(), "127.0.0.1");
  // A failure without an error of its own leaves its number and text where scripts read them.
  ASSERT_EQ(client.Put("ConnectionSettings", com::Variant("Host \"no-such-host.invalid\"")).result, S_OK);
  EXPECT_TRUE(client.Call("Connect").Raised(10067));
  EXPECT_NE(client.Get("ConnectionError").Number(), 0);
  EXPECT_NE(client.Get("ConnectionErrorMessage").Text(), "");
  // A type written anew starts from that transport's defaults.
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("TELNET")).result, S_OK);
  EXPECT_EQ(client.Call("ConnectionSetting", {com::Variant("Host")}).Text(), "");
}

// A connection of the transport "Modem" takes a modem that Windows has installed; without one the user is told.
TEST_F(AutomationTest, AModemConnectionTakesAnInstalledModem) {
  constexpr WORD kNotConnected = 10067;
  const AutomationClient client = Client();
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("Modem")).result, S_OK);
  std::atomic<WORD> raised = 0;
  std::thread caller([&] {
    const com::Apartment apartment;
    raised = AutomationClient::Running().Call("Connect").code;
  });
  const std::string told = Desktop::AnswerMessageBox();
  caller.join();
  EXPECT_NE(told.find("modem"), std::string::npos) << told;
  EXPECT_EQ(raised, kNotConnected);
  // With one installed nothing is asked; the connection itself still needs the transport.
  Desktop::WriteRegistry(
      "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}\\0000", "FriendlyName",
      "Loopback Modem");
  EXPECT_TRUE(client.Call("Connect").Raised(kNotConnected));
}

// The modem's answers are its own: the member reports none, and a failed dial leaves its error where scripts read it.
TEST_F(AutomationTest, AModemOnASerialLineDialsAnswersAndHangsUp) {
  const testing::ScriptedModem modem{"COM7", {"BUSY", "CONNECT 9600", "NO DIALTONE", "RING"}};
  const TerminalProgram terminal = Start();
  const AutomationClient client = AutomationClient::Running();
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("COM7")).result, S_OK);
  ASSERT_EQ(client.Call("Connect").result, S_OK);
  ASSERT_EQ(client.Put("ProcessDataComm", com::Variant(false)).result, S_OK);
  // A dial string is sent as it stands, so a line end in it is refused before the modem hears anything.
  EXPECT_EQ(client.Call("Dial", {com::Variant("5551234\rATH")}).result, S_OK);
  EXPECT_EQ(client.Get("ConnectionError").Number(), 59);
  // One redial after the busy line, at once; speaker always on (1) at high volume (6).
  const Answer dialled =
      client.Call("Dial", {com::Variant("5551234"), com::Variant("Office"), LeftOut(), com::Variant(20),
                           com::Variant(1), com::Variant(0), com::Variant(1), com::Variant(6)});
  EXPECT_EQ(dialled.result, S_OK);
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(10)}).Text(), "welcome");
  // The status line tells how to stop a dial only while it runs.
  EXPECT_EQ(terminal.Status().find("dialing"), std::string::npos) << terminal.Status();
  EXPECT_EQ(client.Call("Hangup").result, S_OK);
  EXPECT_TRUE(modem.WaitForLog("ATH0"));
  EXPECT_EQ(modem.Log(), "ready\nATZ\nATM2L3\nATDT5551234\nATDT5551234\nescape\nATH0\n");
  EXPECT_EQ(client.Get("Connected").Number(), -1);
  EXPECT_EQ(client.Call("Dial", {com::Variant("P42")}).result, S_OK);
  EXPECT_EQ(client.Get("ConnectionError").Number(), 55);
  EXPECT_NE(client.Get("ConnectionErrorMessage").Text(), "");
  EXPECT_EQ(client.Call("WaitForCall", {com::Variant("Office"), com::Variant("&F")}).result, S_OK);
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(10)}).Text(), "welcome");
  EXPECT_TRUE(modem.Log().ends_with("ATH0\nATZ\nATDP42\nAT&F\nATS0=0\nATA\n")) << modem.Log();
}

// What a dial leaves out comes from the settings of the modem dialog, which refuses a value beyond its limits.
TEST_F(AutomationTest, ADialTakesWhatItLeavesOutFromTheModemSettings) {
  const testing::ScriptedModem modem{"COM7", {"BUSY", "CONNECT 9600"}};
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::AdvancedModemConfig);
  const Window dialog = Desktop::WaitForDialog("Advanced Modem Settings");
  dialog.Item(IDC_MODEM_INIT).SetText("&F1");
  dialog.Item(IDC_MODEM_RETRIES).SetText("1");
  dialog.Item(IDC_MODEM_RETRY_INTERVAL).SetText("0");
  dialog.Item(IDC_MODEM_VOLUME).Select("Low");
  dialog.Item(IDC_MODEM_SPEAKER).Select("Off");
  dialog.Item(IDC_MODEM_ANSWER_TIMEOUT).SetText("999");
  dialog.Item(testing::kIdOk).Click();
  EXPECT_FALSE(Desktop::AnswerMessageBox().empty());
  EXPECT_TRUE(dialog.Exists());
  dialog.Item(IDC_MODEM_ANSWER_TIMEOUT).SetText("30");
  dialog.Item(testing::kIdOk).Click();
  dialog.WaitUntilGone();

  const AutomationClient client = AutomationClient::Running();
  ASSERT_EQ(client.Put("ConnectionType", com::Variant("COM7")).result, S_OK);
  ASSERT_EQ(client.Call("Connect").result, S_OK);
  ASSERT_EQ(client.Put("ProcessDataComm", com::Variant(false)).result, S_OK);
  EXPECT_EQ(client.Call("Dial", {com::Variant("5551234")}).result, S_OK);
  EXPECT_EQ(client.Call("ReadLine", {com::Variant(10)}).Text(), "welcome");
  EXPECT_EQ(modem.Log(), "ready\nAT&F1\nATM0L1\nATDT5551234\nATDT5551234\n");
}

TEST_F(AutomationTest, FilesGoToAndFromAnFtpServer) {
  const testing::FtpServer server;
  auto [terminal, host] = StartWithHost();
  const AutomationClient client = AutomationClient::Running();
  const std::string contents = testing::RandomBytes(200 * 1024, 3);
  UserFolder().Write("a.bin", contents);
  const com::Variant local(UserFolder().WindowsPath("a.bin").c_str());
  const com::Variant remote("a.bin");
  // Arguments are refused by their own numbers before anything else is looked at.
  EXPECT_TRUE(client.Call("KermitReceiveFile", {local, remote, LeftOut(), com::Variant(8)}).Raised(10019));
  EXPECT_TRUE(client.Call("FTPReceiveFile", {local, remote, com::Variant(2)}).Raised(10018));
  EXPECT_TRUE(client.Call("ZYVReceiveFile", {local, com::Variant("")}).Raised(10020));
  EXPECT_TRUE(client.Call("ZmodemSendFile", {com::Variant(""), remote}).Raised(10021));
  EXPECT_TRUE(
      client.Call("FTPReceiveFile", {local, remote, LeftOut(), LeftOut(), com::Variant("no date")}).Raised(10016));
  EXPECT_TRUE(client.Call("FTPSendFile", {local, remote}).Raised(10094));
  // A ZYV failure is known by the library's own number: a host name longer than the protocol carries can't be opened.
  EXPECT_TRUE(client.Call("ZYVSendFile", {local, com::Variant(std::string(60, 'n').c_str())}).Raised(10036));

  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  // With vcNoLogInDialog a logon that nothing completes fails rather than asking the user.
  EXPECT_TRUE(client.Call("FTPStartServer", {LeftOut(), LeftOut(), com::Variant(address.c_str()), com::Variant(2)})
                  .Raised(10089));
  const std::vector<com::Variant> logon = {com::Variant(testing::kPeerUser), com::Variant(testing::kPeerPassword),
                                           com::Variant(address.c_str())};
  const int session = client.Get("ConnectionID").Number();
  ASSERT_NE(session, 0);
  const Answer started = client.Call("FTPStartServer", logon);
  ASSERT_EQ(started.result, S_OK) << started.code;
  // The server holds the session's port meanwhile: the session has none, and still counts as connected.
  EXPECT_EQ(client.Get("ConnectionID").Number(), 0);
  EXPECT_EQ(client.Get("Connected").Number(), -1);
  EXPECT_EQ(client.Call("FTPStartServer", logon).result, S_OK);
  EXPECT_TRUE(client.Call("ZYVStartServer").Raised(10017));
  const Answer sent = client.Call("FTPSendFile", {local, remote});
  ASSERT_EQ(sent.result, S_OK) << sent.code;
  EXPECT_TRUE(server.Home().Read("a.bin") == contents);
  EXPECT_TRUE(client.Call("FTPSendFile", {local, remote, LeftOut(), com::Variant(4)}).Raised(10092));
  const com::Variant back(UserFolder().WindowsPath("back.bin").c_str());
  const Answer received = client.Call("FTPReceiveFile", {back, remote});
  ASSERT_EQ(received.result, S_OK) << received.code;
  EXPECT_TRUE(UserFolder().Read("back.bin") == contents);
  const Answer missing = client.Call(
      "FTPReceiveFile", {com::Variant(UserFolder().WindowsPath("none.bin").c_str()), com::Variant("missing")});
  EXPECT_TRUE(missing.Raised(10088)) << missing.code;
  // Files modified before the Since date stay where they are.
  const Answer later = client.Call("FTPReceiveFile", {com::Variant(UserFolder().WindowsPath("later.bin").c_str()),
                                                      remote, LeftOut(), LeftOut(), LeftOut(), com::Variant(69399.0)});
  EXPECT_EQ(later.result, S_OK) << later.code;
  EXPECT_FALSE(UserFolder().Has("later.bin"));
  // A time of day alone is today's: the file sent just now is not older than the first minute of today.
  constexpr double kOneMinute = 1.0 / (24 * 60);
  const Answer early = client.Call("FTPReceiveFile", {com::Variant(UserFolder().WindowsPath("early.bin").c_str()),
                                                      remote, LeftOut(), LeftOut(), com::Variant(kOneMinute)});
  EXPECT_EQ(early.result, S_OK) << early.code;
  EXPECT_FALSE(UserFolder().Has("early.bin"));
  EXPECT_EQ(client.Call("FTPStopServer").result, S_OK);
  EXPECT_EQ(client.Get("ConnectionID").Number(), session);
  EXPECT_TRUE(client.Call("FTPSendFile", {local, remote}).Raised(10094));

  // A session that connects anew while the server holds its old port is not the server's: transfers and a second
  // start are refused, and the stop leaves the session on its new connection.
  ASSERT_EQ(client.Call("FTPStartServer", logon).result, S_OK);
  const testing::TcpListener other;
  // Connect refuses while a server runs; the command language's CONNECT does not.
  const std::string connect = "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(other.Port());
  ASSERT_EQ(client.Call("ExecuteYCLCommand", {com::Variant(connect.c_str())}).result, S_OK);
  const testing::TcpConnection anew = other.Accept();
  const int again = client.Get("ConnectionID").Number();
  EXPECT_NE(again, 0);
  EXPECT_TRUE(client.Call("FTPSendFile", {local, remote}).Raised(10017));
  EXPECT_TRUE(client.Call("FTPStartServer", logon).Raised(10017));
  EXPECT_EQ(client.Call("FTPStopServer").result, S_OK);
  EXPECT_EQ(client.Get("ConnectionID").Number(), again);
}

TEST_F(AutomationTest, KeysAndClicksAreMappedAndRead) {
  const AutomationClient client = Client();
  const auto read = [&](const char* member, int modifiers, const char* key) {
    return client.Call(member, {com::Variant(modifiers), com::Variant(key)});
  };
  const auto setKey = [&](int modifiers, const char* key, int type, const char* commands) {
    return client.Call("SetKeyMap",
                       {com::Variant(modifiers), com::Variant(key), com::Variant(type), com::Variant(commands)});
  };
  const int builtIn = read("GetKeyMapCommandType", 0, "Ctrl+F9").Number();
  const std::string builtInText = read("GetKeyMapCommands", 0, "Ctrl+F9").Text();

  // The modifiers given beside the key add to those that its text names.
  ASSERT_EQ(client
                .Call("SetKeyMap", {com::Variant(2), com::Variant("F9"), com::Variant(2), com::Variant("my.nbs"),
                                    com::Variant("Greet")})
                .result,
            S_OK);
  EXPECT_EQ(read("GetKeyMapCommandType", 0, "Ctrl+F9").Number(), 2);
  EXPECT_EQ(read("GetKeyMapCommands", 2, "F9").Text(), "my.nbs");
  EXPECT_EQ(read("GetKeyMapCommandArgs", 0, "ctrl+f9").Text(), "Greet");
  ASSERT_EQ(setKey(4, "F9", 6, "LET V1 = \"k\"").result, S_OK);
  EXPECT_EQ(read("GetKeyMapCommandType", 4, "F9").Number(), 6);
  EXPECT_EQ(read("GetKeyMapCommands", 4, "F9").Text(), "LET V1 = \"k\"");
  EXPECT_EQ(read("GetKeyMapCommandArgs", 4, "F9").Text(), "");

  // Type 7 brings back what the key did at first, and so does restoring the maps.
  ASSERT_EQ(setKey(2, "F9", 7, "").result, S_OK);
  EXPECT_EQ(read("GetKeyMapCommandType", 2, "F9").Number(), builtIn);
  EXPECT_EQ(read("GetKeyMapCommands", 2, "F9").Text(), builtInText);
  EXPECT_EQ(read("GetKeyMapCommandType", 4, "F9").Number(), 6);
  ASSERT_EQ(client.Call("RestoreDefaults", {com::Variant(2)}).result, S_OK);
  EXPECT_NE(read("GetKeyMapCommandType", 4, "F9").Number(), 6);

  // A list without items is of no type, and cannot be written as commands.
  ASSERT_EQ(setKey(0, "F8", 3, " ").result, S_OK);
  const Answer emptyType = read("GetKeyMapCommandType", 0, "F8");
  EXPECT_EQ(emptyType.result, S_OK);
  EXPECT_EQ(emptyType.Number(), 0);
  EXPECT_TRUE(read("GetKeyMapCommands", 0, "F8").Raised(45538));

  struct Refused {
    int modifiers;
    const char* key;
    int type;
    const char* commands;
    WORD error;
  };
  for (const Refused& row :
       {Refused{8, "F9", 4, "x", 10052}, Refused{-1, "F9", 4, "x", 10052}, Refused{0, "", 4, "x", 10053},
        Refused{0, "NoSuchKey", 4, "x", 10053}, Refused{0, "F9", 5, "x", 10054}, Refused{0, "F9", 4, "", 10013},
        Refused{0, "F9", 3, "NoSuchCommand", 10001}})
    EXPECT_TRUE(setKey(row.modifiers, row.key, row.type, row.commands).Raised(row.error)) << row.key << row.type;
  EXPECT_TRUE(client
                  .Call("SetKeyMap", {com::Variant(0), com::Variant("F9"), com::Variant(4), com::Variant("x"),
                                      com::Variant("extra")})
                  .Raised(10013));
  EXPECT_TRUE(read("GetKeyMapCommands", 9, "F9").Raised(10052));

  EXPECT_EQ(client
                .Call("SetMouseMap",
                      {com::Variant(0), com::Variant("leftbtn_dblclk"), com::Variant(4), com::Variant("clicked")})
                .result,
            S_OK);
  EXPECT_TRUE(client.Call("SetMouseMap", {com::Variant(0), com::Variant("Wheel"), com::Variant(4), com::Variant("x")})
                  .Raised(10053));

  const auto name = [&](int type, int code, const char* text) {
    return client.Call("SetScanCodeName", {com::Variant(type), com::Variant(code), com::Variant(text)});
  };
  EXPECT_TRUE(name(0, 256, "Big").Raised(10057));
  EXPECT_TRUE(name(3, 1, "Odd").Raised(10056));
  EXPECT_TRUE(name(0, 1, "").Raised(10058));
  EXPECT_TRUE(read("GetKeyMapCommandType", 0, "MyKey").Raised(10053));
  ASSERT_EQ(name(1, 0x5B, "MyKey").result, S_OK);
  EXPECT_EQ(read("GetKeyMapCommandType", 0, "MyKey").Number(), 0);
}

TEST_F(AutomationTest, SettingsDocumentsAreSavedOpenedAndKnown) {
  const AutomationClient client = Client();
  const std::string file = UserFolder().WindowsPath("saved.ksw");
  ASSERT_EQ(client.Put("SpacesPerTab", com::Variant(6)).result, S_OK);
  ASSERT_EQ(client.Call("SaveSettings", {com::Variant(file.c_str())}).result, S_OK);
  // An existing file is kept unless the caller says otherwise.
  EXPECT_TRUE(client.Call("SaveSettings", {com::Variant(file.c_str())}).Raised(10039));
  EXPECT_EQ(client.Call("SaveSettings", {com::Variant(file.c_str()), LeftOut(), com::Variant(1)}).result, S_OK);
  EXPECT_EQ(client.Call("GetFileType", {com::Variant(file.c_str())}).Number(), 1);
  ASSERT_EQ(client.Put("SpacesPerTab", com::Variant(3)).result, S_OK);
  EXPECT_EQ(client.Call("OpenSettings", {com::Variant(file.c_str())}).result, S_OK);
  EXPECT_EQ(client.Get("SpacesPerTab").Number(), 6);
  EXPECT_TRUE(client.Call("OpenSettings", {com::Variant(file.c_str()), com::Variant(6)}).Raised(kInvalidArgument));
  EXPECT_TRUE(client.Call("OpenSettings", {com::Variant(UserFolder().WindowsPath("none.ksw").c_str())}).Raised(10040));

  const std::string trace = UserFolder().WindowsPath("trace.txt");
  EXPECT_TRUE(client.Call("StartTrace", {com::Variant(trace.c_str()), LeftOut(), com::Variant(9)}).Raised(10047));
  ASSERT_EQ(client.Call("StartTrace", {com::Variant(trace.c_str())}).result, S_OK);
  EXPECT_TRUE(client.Call("StartTrace", {com::Variant(trace.c_str())}).Raised(10049));
  // A file shown on the terminal goes into the host-data trace as if the host had sent it.
  UserFolder().Write("traced.txt", "from the file");
  ASSERT_EQ(client.Call("DisplayFile", {com::Variant(UserFolder().WindowsPath("traced.txt").c_str())}).result, S_OK);
  EXPECT_EQ(client.Call("StopTrace").result, S_OK);
  EXPECT_NE(UserFolder().Read("trace.txt").value_or("").find("from the file"), std::string::npos)
      << UserFolder().Read("trace.txt").value_or("");

  // The event trace, which cannot be appended to, and keeps a file that the caller wants kept.
  const com::Variant events(UserFolder().WindowsPath("events.yev").c_str());
  EXPECT_TRUE(client.Call("StartTrace", {events, com::Variant(2), com::Variant(4)}).Raised(10019));
  // The changed settings at its head leave a password out, in any form.
  ASSERT_EQ(client.Put("FTPPassword", com::Variant("secret")).result, S_OK);
  const std::string stored = client.Get("FTPPassword").Text();
  ASSERT_EQ(client.Call("StartTrace", {events, LeftOut(), com::Variant(4)}).result, S_OK);
  EXPECT_TRUE(client.Call("StartTrace", {com::Variant(trace.c_str()), com::Variant(1)}).Raised(10049));
  EXPECT_EQ(client.Call("StopTrace").result, S_OK);
  const std::string written = UserFolder().Read("events.yev").value_or("");
  EXPECT_NE(written.find("EXE version - 6.00"), std::string::npos);
  EXPECT_EQ(written.find("secret"), std::string::npos);
  if (!stored.empty()) {
    EXPECT_EQ(written.find(stored), std::string::npos) << stored;
  }
  EXPECT_TRUE(client.Call("StartTrace", {events, LeftOut(), com::Variant(4)}).Raised(10039));
  EXPECT_EQ(UserFolder().Read("events.yev"), written);
  EXPECT_EQ(client.Call("StartTrace", {events, com::Variant(1), com::Variant(4)}).result, S_OK);
  EXPECT_EQ(client.Call("StopTrace").result, S_OK);
}

TEST_F(AutomationTest, TheSupportReportGoesToTheClipboard) {
  const AutomationClient client = Client();
  Desktop::SetClipboard("nothing yet");
  ASSERT_EQ(client.Call("CopyAboutBoxInfo").result, S_OK);
  const auto report = Desktop::Clipboard();
  ASSERT_TRUE(report);
  EXPECT_NE(*report, "nothing yet");
  EXPECT_NE(report->find("6.00"), std::string::npos) << *report;
}

TEST_F(AutomationTest, ToolbarsAreMadeOnceAndOutliveTheirEnd) {
  const AutomationClient client = Client();
  const Answer made = client.Call("CreateToolbar", {com::Variant("Mine")});
  ASSERT_EQ(V_VT(&made.value), VT_DISPATCH);
  const Answer again = client.Call("CreateToolbar", {com::Variant("Mine")});
  ASSERT_EQ(V_VT(&again.value), VT_DISPATCH);
  EXPECT_EQ(com::Query<IUnknown>(V_DISPATCH(&made.value)).Get(), com::Query<IUnknown>(V_DISPATCH(&again.value)).Get());
  const Answer found = client.Call("GetToolbar", {com::Variant("Mine")});
  EXPECT_EQ(V_VT(&found.value), VT_DISPATCH);
  EXPECT_EQ(client.Call("DestroyToolbar", {com::Variant("Mine")}).result, S_OK);
  const Answer gone = client.Call("GetToolbar", {com::Variant("Mine")});
  EXPECT_EQ(V_VT(&gone.value), VT_EMPTY);
  // The caller's own reference still reaches the toolbar.
  UINT count = 0;
  EXPECT_EQ(V_DISPATCH(&made.value)->GetTypeInfoCount(&count), S_OK);
}

TEST_F(AutomationTest, AStatusBoxShowsTheLatestText) {
  const AutomationClient client = Client();
  ASSERT_EQ(client.Call("StatusBox", {com::Variant("Working")}).result, S_OK);
  const Window box = Desktop::WaitForDialog("Kesta");
  EXPECT_EQ(box.Item(1000).Text(), "Working");
  ASSERT_EQ(client.Call("StatusBox", {com::Variant("Still working")}).result, S_OK);
  EXPECT_EQ(box.Item(1000).Text(), "Still working");
  // The other kind replaces it.
  ASSERT_EQ(client.Call("StatusBox", {com::Variant("Above"), com::Variant(1)}).result, S_OK);
  box.WaitUntilGone();
  EXPECT_TRUE(client.Call("StatusBox", {com::Variant("x"), com::Variant(2)}).Raised(kInvalidArgument));
  const Window above = Desktop::WaitForDialog("Kesta");
  EXPECT_EQ(above.Item(1000).Text(), "Above");
  EXPECT_EQ(client.Call("CloseStatusBox").result, S_OK);
  above.WaitUntilGone();
}

TEST_F(AutomationTest, ColoursAreSetByTheirConstants) {
  const AutomationClient client = Client();
  ASSERT_EQ(client.Call("SetColorMap", {com::Variant(0), com::Variant(2), com::Variant(8)}).result, S_OK);
  EXPECT_EQ(client.Call("ForegroundColor", {com::Variant(0)}).Number(), 2);
  EXPECT_EQ(client.Call("BackgroundColor", {com::Variant(0)}).Number(), 8);
  EXPECT_TRUE(
      client.Call("SetColorMap", {com::Variant(16), com::Variant(2), com::Variant(8)}).Raised(kInvalidArgument));
  // Each palette is reached only in its own colour model.
  ASSERT_EQ(client.Put("UseAnsiColor", com::Variant(0)).result, S_OK);
  ASSERT_EQ(client.Call("SetColorRGB", {com::Variant(2), com::Variant(10), com::Variant(20), com::Variant(30)}).result,
            S_OK);
  // The components are chosen by the colour constants: vcRed 2, vcBlue 3, vcGreen 4.
  EXPECT_EQ(client.Call("GetColorRGB", {com::Variant(2), com::Variant(2)}).Number(), 10);
  EXPECT_EQ(client.Call("GetColorRGB", {com::Variant(2), com::Variant(3)}).Number(), 30);
  EXPECT_EQ(client.Call("GetColorRGB", {com::Variant(2), com::Variant(4)}).Number(), 20);
  EXPECT_TRUE(client.Call("GetAnsiColorRGB", {com::Variant(17), com::Variant(2)}).Raised(10084));
  ASSERT_EQ(client.Put("UseAnsiColor", com::Variant(-1)).result, S_OK);
  ASSERT_EQ(
      client.Call("SetAnsiColorRGB", {com::Variant(17), com::Variant(40), com::Variant(50), com::Variant(60)}).result,
      S_OK);
  EXPECT_EQ(client.Call("GetAnsiColorRGB", {com::Variant(17), com::Variant(3)}).Number(), 60);
  EXPECT_EQ(client.Call("GetAnsiColorRGB", {com::Variant(17), com::Variant(4)}).Number(), 50);
  EXPECT_TRUE(client.Call("GetColorRGB", {com::Variant(2), com::Variant(3)}).Raised(10083));
}

TEST_F(AutomationTest, ShellRunsOnlyWhatWindowsCanStart) {
  const AutomationClient client = Client();
  // Found with ".EXE" added, and waited for.
  EXPECT_EQ(
      client.Call("Shell", {com::Variant("cmd"), com::Variant("/c exit"), com::Variant(1), com::Variant(true)}).result,
      S_OK);
  EXPECT_TRUE(client.Call("Shell", {com::Variant("")}).Raised(10021));
  EXPECT_TRUE(client.Call("Shell", {com::Variant("cmd"), LeftOut(), com::Variant(3)}).Raised(kInvalidArgument));
  // A text file named as a program, and a program of another system, whose new header is neither NE nor PE.
  UserFolder().Write("notes.exe", "not a program");
  std::string foreign(64, '\0');
  foreign[0] = 'M';
  foreign[1] = 'Z';
  foreign[24] = 64;
  foreign[60] = 64;
  foreign += std::string("LE\0\0", 4) + std::string(60, '\0');
  UserFolder().Write("other.exe", foreign);
  // "tool.v2" is found as "tool.v2.exe" though its name has a dot of its own, and is then tested like the others.
  UserFolder().Write("tool.v2.exe", "not a program");
  for (const char* name : {"notes.exe", "other.exe", "tool.v2"})
    EXPECT_TRUE(client.Call("Shell", {com::Variant(UserFolder().WindowsPath(name).c_str())}).Raised(kOperationFailed))
        << name;
}

TEST_F(AutomationTest, TheCommandWindowShowsAndHidesWithTheProgram) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window commands = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  ASSERT_TRUE(commands.Visible());
  const AutomationClient client = AutomationClient::Running();
  ASSERT_EQ(client.Put("Visible", com::Variant(0)).result, S_OK);
  EXPECT_EQ(client.Get("Visible").Number(), 0);
  EXPECT_FALSE(commands.Visible());
  ASSERT_EQ(client.Put("Visible", com::Variant(-1)).result, S_OK);
  EXPECT_TRUE(commands.Visible());
}

// The object of the session that the running object table holds under a file name; none when it holds nothing.
com::Ptr<IUnknown> RunningObjectNamed(const std::string& name) {
  com::Ptr<IRunningObjectTable> table;
  com::Ptr<IMoniker> moniker;
  com::Ptr<IUnknown> object;
  if (SUCCEEDED(GetRunningObjectTable(0, table.Put())) &&
      SUCCEEDED(CreateFileMoniker(win::ToWide(name).c_str(), moniker.Put())))
    table->GetObject(moniker.Get(), object.Put());
  return object;
}

TEST_F(AutomationTest, TheServerNameEntersTheSessionInTheRunningObjectTable) {
  const AutomationClient client = Client();
  // A session starts with its own name.
  EXPECT_TRUE(RunningObjectNamed("KESTA"));
  const std::string first = "FirstSession";
  const std::string second = "SecondSession";
  EXPECT_FALSE(RunningObjectNamed(first));
  ASSERT_EQ(client.Put("OLEServerName", com::Variant(first.c_str())).result, S_OK);
  const com::Ptr<IUnknown> found = RunningObjectNamed(first);
  ASSERT_TRUE(found);
  EXPECT_EQ(AutomationClient(com::Query<IDispatch>(found.Get())).Get("VersionString").Text(), "6.00");
  // A new name replaces the entry, and an empty one takes it out.
  ASSERT_EQ(client.Put("OLEServerName", com::Variant(second.c_str())).result, S_OK);
  EXPECT_FALSE(RunningObjectNamed(first));
  EXPECT_TRUE(RunningObjectNamed(second));
  ASSERT_EQ(client.Put("OLEServerName", com::Variant("")).result, S_OK);
  EXPECT_FALSE(RunningObjectNamed(second));
}

TEST_F(AutomationTest, QuitEndsTheProgram) {
  AutomationClient client = Client();
  const Window main(client.Get("WindowHandle").Number());
  EXPECT_EQ(client.Call("Quit").result, S_OK);
  WaitFor([&] { return !main.Exists(); }, "the program to end");
}

// A client that knows nothing but the type library.
TEST_F(AutomationTest, TheTypeLibraryDescribesEveryMember) {
  const AutomationClient client = Client();
  com::Ptr<ITypeInfo> info;
  ASSERT_EQ(client.Object()->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  const int functions = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);

  std::map<std::string, WORD> failedReads;
  std::map<std::string, WORD> failedWrites;
  int members = 0;
  for (int i = 0; i < functions; ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &function), S_OK);
    BSTR name = nullptr;
    info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr);
    const std::string text = com::BstrText(name);
    SysFreeString(name);
    EXPECT_EQ(client.IdOf(text), function->memid) << text;
    if (function->invkind == INVOKE_PROPERTYGET) {
      const Answer read = client.Invoke(function->memid, DISPATCH_PROPERTYGET, {});
      if (read.result != S_OK) failedReads[text] = read.code;
      // What was read goes back unchanged.
      if (read.result == S_OK && client.IdOf(text) != DISPID_UNKNOWN) {
        FUNCDESC* next = nullptr;
        if (i + 1 < functions && info->GetFuncDesc(i + 1, &next) == S_OK) {
          if (next->invkind == INVOKE_PROPERTYPUT && next->memid == function->memid) {
            const Answer written = client.Invoke(function->memid, DISPATCH_PROPERTYPUT, {read.value});
            if (written.result != S_OK) failedWrites[text] = written.code;
          }
          info->ReleaseFuncDesc(next);
        }
      }
    }
    if (function->invkind != INVOKE_PROPERTYPUT) ++members;
    info->ReleaseFuncDesc(function);
  }
  EXPECT_EQ(members, 728 - 301);
  // These raise by design in a fresh session, or need what this session lacks.
  const std::map<std::string, WORD> expected = {
      {"FoundColumn", kNothingFound},         {"FoundRow", kNothingFound},          {"FoundTextColumn", kNothingFound},
      {"FoundTextRow", kNothingFound},        {"SelectionEndColumn", kNoSelection}, {"SelectionEndRow", kNoSelection},
      {"SelectionStartColumn", kNoSelection}, {"SelectionStartRow", kNoSelection}};
  for (const auto& [name, code] : expected) {
    EXPECT_EQ(failedReads[name], code) << name;
    failedReads.erase(name);
  }
  std::string reads;
  for (const auto& [name, code] : failedReads) reads += name + " " + std::to_string(code) + "\n";
  std::string writes;
  for (const auto& [name, code] : failedWrites) writes += name + " " + std::to_string(code) + "\n";
  EXPECT_EQ(reads, "");
  EXPECT_EQ(writes, "");
}

}  // namespace
}  // namespace terminal::automation
