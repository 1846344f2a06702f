#include <gtest/gtest.h>

#include <string>

#include "ftp/client/text/address.h"
#include "ftp/client/text/command_line.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/text/disk_space.h"
#include "ftp/client/text/shell_commands.h"
#include "ftp/client/text/stored_document.h"

namespace ftp {
namespace {

struct AddressCase {
  const char* address;
  FtpAddress expected;
};

TEST(FtpAddressTest, SplitsTheFields) {
  const AddressCase cases[] = {
      {"ftp://u:p@127.0.0.1:2121/pub/linux", {"127.0.0.1", "2121", "u", "p", "pub/linux"}},
      {"ftp://ftp.example.com/", {"ftp.example.com", "", "", "", ""}},
      {"ftp.example.com 2121", {"ftp.example.com", "2121", "", "", ""}},
      {"ftp://host/a b", {"host", "", "", "", ""}},
      // An at sign in the path names a file, not a login.
      {"ftp://host/pub/me@home.txt", {"host", "", "", "", "pub/me@home.txt"}},
      {"ftp://u@host/x", {"host", "", "u", "", "x"}},
  };
  for (const auto& [address, expected] : cases) {
    const FtpAddress parsed = ParseFtpAddress(address);
    EXPECT_EQ(parsed.host, expected.host) << address;
    EXPECT_EQ(parsed.port, expected.port) << address;
    EXPECT_EQ(parsed.user, expected.user) << address;
    EXPECT_EQ(parsed.password, expected.password) << address;
    EXPECT_EQ(parsed.path, expected.path) << address;
  }
}

// Every field, the joined path too, is cut to 64 characters.
TEST(FtpAddressTest, FieldsAreCutToSixtyFourCharacters) {
  const std::string h(70, 'h'), u(65, 'u'), p(80, 'p'), a(40, 'a'), b(40, 'b');
  const FtpAddress parsed =
      ParseFtpAddress("ftp://" + u + ":" + p + "@" + h + ":" + std::string(66, '2') + "/" + a + "/" + b);
  EXPECT_EQ(parsed.host, std::string(64, 'h'));
  EXPECT_EQ(parsed.port, std::string(64, '2'));
  EXPECT_EQ(parsed.user, std::string(64, 'u'));
  EXPECT_EQ(parsed.password, std::string(64, 'p'));
  EXPECT_EQ(parsed.path, a + "/" + std::string(23, 'b'));
  EXPECT_EQ(ParseFtpAddress("ftp://host/" + std::string(64, 'd')).path, std::string(64, 'd'));
}

TEST(FtpAddressTest, PortsOutsideTheRangeAreIgnored) {
  EXPECT_EQ(AddressPort("2121"), uint16_t{2121});
  EXPECT_EQ(AddressPort("65535"), uint16_t{65535});
  for (const char* text : {"0", "65536", "131093", "", "21x", "-1"}) EXPECT_FALSE(AddressPort(text)) << text;
}

TEST(ClientCommandLineTest, SwitchesFillTheirSlots) {
  const auto line = ParseClientCommandLine({"/W", "ftp://u:p@h/pub", "/VFS", "s.vfs", "-l", "x.log"});
  EXPECT_EQ(line.mode, ConnectionMode::Address);
  EXPECT_EQ(line.site, "ftp://u:p@h/pub");
  EXPECT_TRUE(line.script && line.log);
  EXPECT_EQ(line.scriptFile, "s.vfs");
  EXPECT_EQ(line.logFile, "x.log");

  // One word after both switches is both files.
  const auto both = ParseClientCommandLine({"/VFS", "/L", "same"});
  EXPECT_EQ(both.scriptFile, "same");
  EXPECT_EQ(both.logFile, "same");

  const auto plain = ParseClientCommandLine({"My Site"});
  EXPECT_EQ(plain.mode, ConnectionMode::Plain);
  EXPECT_EQ(plain.fileName, "My Site");

  const auto convert = ParseClientCommandLine({"/vfw", "old.ini"});
  EXPECT_EQ(convert.mode, ConnectionMode::ConvertSettings);
  EXPECT_EQ(convert.settingsFile, "old.ini");
  EXPECT_TRUE(ParseClientCommandLine({"/Embedding"}).embedding);
  EXPECT_TRUE(ParseClientCommandLine({"/Unregister"}).unregister);
  EXPECT_TRUE(ParseClientCommandLine({"-unregserver"}).unregister);
  EXPECT_FALSE(ParseClientCommandLine({"Unregister"}).unregister);
}

TEST(ClientCommandLineTest, PrintSwitchesNameTheDocumentAndThePrinter) {
  // As the shell's print and print-to commands give them.
  const auto print = ParseClientCommandLine({"/p", "C:\\docs\\site.vfc"});
  EXPECT_EQ(print.print, PrintCommand::Print);
  EXPECT_EQ(print.fileName, "C:\\docs\\site.vfc");
  // A document to print names no site to connect to.
  EXPECT_EQ(print.mode, ConnectionMode::None);

  const auto printTo = ParseClientCommandLine({"/PT", "site.vfc", "Office Laser", "winspool", "LPT1:"});
  EXPECT_EQ(printTo.print, PrintCommand::PrintTo);
  EXPECT_EQ(printTo.fileName, "site.vfc");
  EXPECT_EQ(printTo.printer, "Office Laser");
  EXPECT_EQ(printTo.driver, "winspool");
  EXPECT_EQ(printTo.port, "LPT1:");

  // Without print-to, words after the file name name no printer.
  EXPECT_EQ(ParseClientCommandLine({"/p", "a.vfc", "b"}).printer, "");
  EXPECT_EQ(ParseClientCommandLine({"p", "a.vfc"}).print, PrintCommand::None);
}

TEST(StoredDocumentTest, TheNameIsOneArchivedString) {
  // The length's form changes at 255 and at 65534 bytes.
  const struct {
    size_t length;
    std::string head;
  } kCases[] = {
      {0, {"\x00", 1}},
      {7, "\x07"},
      {254, "\xFE"},
      {255, {"\xFF\xFF\x00", 3}},
      {65533, "\xFF\xFD\xFF"},
      {65534, {"\xFF\xFF\xFF\xFE\xFF\x00\x00", 7}},
      {70000, {"\xFF\xFF\xFF\x70\x11\x01\x00", 7}},
  };
  for (const auto& [length, head] : kCases) {
    const std::string name(length, 'n');
    const std::string stored = ArchivedString(name);
    EXPECT_EQ(stored, head + name) << length;
    EXPECT_EQ(ReadDocumentContents(base::AsBytes(stored)), name) << length;
  }
  // A short length written in a longer form is read as well.
  for (const std::string& longer : {std::string("\xFF\x01\x00"
                                                "a",
                                                4),
                                    std::string("\xFF\xFF\xFF\x01\x00\x00\x00"
                                                "a",
                                                8)})
    EXPECT_EQ(ReadDocumentContents(base::AsBytes(longer)), "a");
}

TEST(StoredDocumentTest, ContentsThatAreNotOneStringAreRefused) {
  const std::string kWrong[] = {
      "",
      "\x05"
      "abc",  // shorter than its length
      "\x03"
      "abcd",  // something after the string
      {"\xFF\xFE\xFF\x01"
       "a",
       5},  // the mark of wide characters
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7},
      // A file of the earlier kind is not an archived string.
      EarlierDocument("My Site"),
  };
  for (const std::string& contents : kWrong) EXPECT_FALSE(ReadDocumentContents(base::AsBytes(contents))) << contents;
}

TEST(StoredDocumentTest, EarlierFilesHoldTheNameAfterItsLength) {
  EXPECT_EQ(EarlierDocument("My Site"), std::string("\x07\x00\x00\x00My Site", 11));
  EXPECT_EQ(ReadEarlierDocument(base::AsBytes(EarlierDocument("My Site"))), "My Site");
  EXPECT_EQ(ReadEarlierDocument(base::AsBytes(EarlierDocument(""))), "");
  for (const std::string& wrong : {std::string("\x08\x00\x00\x00My Site", 11), std::string("\x07\x00\x00", 3),
                                   std::string("\x06\x00\x00\x00My Site", 11), ArchivedString("My Site")})
    EXPECT_FALSE(ReadEarlierDocument(base::AsBytes(wrong))) << wrong;
}

TEST(DialogueTextTest, SecretsNeverLeave) {
  EXPECT_EQ(MaskSecrets("PASS secret\r\n"), "PASS ********\r\n");
  EXPECT_EQ(MaskSecrets("---> pass secret@gatewaypw\r\nUSER tester\r\n"), "---> pass ********\r\nUSER tester\r\n");
  EXPECT_EQ(MaskSecrets("ACCT money"), "ACCT ********");
  EXPECT_EQ(MaskSecrets("PASSIVE mode on\r\n"), "PASSIVE mode on\r\n");
  EXPECT_EQ(FormatLogLines({3, 4, 2026, 5, 6, 7}, "USER u\r\n\r\nPASS p\r\n"),
            "03/04/2026 05:06:07: USER u\n03/04/2026 05:06:07: PASS ********\n");
}

TEST(DialogueTextTest, EveryErrorLineIsAComment) {
  EXPECT_EQ(RecordedError("550 No such file\r\nget x\r\n"), "; 550 No such file\r\n; get x\r\n");
  EXPECT_TRUE(IsRepeatWord("apgcqujipphrh"));
  EXPECT_FALSE(IsRepeatWord("get ApgcquJipphrh"));
  EXPECT_FALSE(IsRepeatWord(" ApgcquJipphrh "));  // the whole line is the word
}

TEST(DialogueTextTest, NamesForFilesAndCommands) {
  EXPECT_EQ(MakeValidFileName("ftp.example.com: site", false), "ftp example com  site");
  EXPECT_EQ(MakeValidFileName("a\\b?*c.txt", true), "a b c.txt");
  EXPECT_EQ(MakeValidFileName("a\\b", false), "a\\b");
  EXPECT_TRUE(IsSafeCommandName("c d.txt", true));
  EXPECT_FALSE(IsSafeCommandName("x\r\nDELE y", false));
  EXPECT_FALSE(IsSafeCommandName("say \"hi\"", true));
}

TEST(DiskSpaceTest, ThreeFiguresInMegabytesOrGigabytes) {
  constexpr double kMegabyte = 1048576.0;
  const struct {
    double megabytes;
    const char* text;
  } kCases[] = {
      {1.5 * 1024, "1.50GB"}, {12.5 * 1024, "12.5GB"}, {150 * 1024, "150GB"}, {1024, "1.00GB"},
      {150, "150MB"},         {100, "100.0MB"},        {12.5, "12.5MB"},      {10, "10.00MB"},
      {1, "1.00MB"},          {0.5, "0 bytes"},        {0, "0 bytes"},
  };
  for (const auto& [megabytes, text] : kCases) EXPECT_EQ(FormatSpace(megabytes * kMegabyte), text) << megabytes;
}

TEST(ShellCommandsTest, ReadsNamesAndArguments) {
  const auto commands = ParseShellCommands(R"( [open("C:\My Files\a ""b"".vfc")][print( x , "y,z" )] [close] [new()])");
  ASSERT_TRUE(commands);
  ASSERT_EQ(commands->size(), 4u);
  EXPECT_EQ((*commands)[0].name, "open");
  EXPECT_EQ((*commands)[0].arguments, std::vector<std::string>{R"(C:\My Files\a "b".vfc)"});
  EXPECT_EQ((*commands)[1].arguments, (std::vector<std::string>{"x", "y,z"}));
  EXPECT_TRUE((*commands)[2].arguments.empty());
  EXPECT_TRUE((*commands)[3].arguments.empty());
  for (const char* wrong : {"", "open(\"a\")", "[open(\"a)]", "[open(a]", "[(a)]", "[open(a)] x", "[open(a)"})
    EXPECT_FALSE(ParseShellCommands(wrong)) << wrong;
}

}  // namespace
}  // namespace ftp
