// Client definitions written to their files and read back, the older layouts, what stops a definition from starting,
// temporary copies and the scrambled password forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "testing/temp_folder.h"
#include "xserver/companions/definitions/client_definition.h"
#include "xserver/companions/definitions/definition_factory.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/password_scrambler.h"
#include "xserver/companions/definitions/path_parts.h"
#include "xserver/companions/definitions/profile.h"
#include "xserver/companions/definitions/program_name.h"
#include "xserver/companions/definitions/script_editing.h"
#include "xserver/companions/definitions/serial_definition.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/definitions/xdm_definition.h"
#include "xserver/companions/ztctrl/credentials.h"
#include "xserver/companions/ztctrl/history_list.h"
#include "xserver/companions/ztctrl/user_interface.h"

namespace xserver::definitions {
namespace {

using testing::TempFolder;

// Texts scrambled with these two keys are put into definition files below and read back as plain
// passwords, so both must agree with the keys that the reader uses.
constexpr ScramblerKey kKey{{0x5a, 0xc3, 0x17}, 0x9e41};
constexpr char kWordKey[] = "VantorelXkClientStarDefinePassWordTableKOldestFileSectionKeyScrambleItLastWordKy";

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder,
// while the message texts are loaded for the whole suite.
class Definitions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The library is mapped for its resources, without running its entry point or loading what it
    // depends on. The handle is never freed, because the shared texts go on using the module after
    // this function returns.
    static const HMODULE texts = LoadLibraryExA(testing::ToWindowsPath(testing::DistPath("ztres.dll")).c_str(), nullptr,
                                                DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(texts, nullptr);
    DefinitionTexts().SetModule(texts);
  }

  std::string File(const std::string& name) const { return folder.WindowsPath(name); }
  // A file that is absent reads as "<missing>", so a failed check prints something different for
  // it than for an empty file.
  std::string Text(const std::string& name) const { return folder.Read(name).value_or("<missing>"); }

  TempFolder folder;
};

std::unique_ptr<DefinitionBase> Read(const std::string& path) { return ReadDefinitionFile(path); }

// A definition that has been read no longer describes itself, which its file says; the file is otherwise the same,
// and a file written by a read definition reads and writes back byte for byte.
void ExpectStableOnceRead(DefinitionBase& read, const std::string& name, const std::string& first) {
  // The replacement below needs this line in the first file; the check reports its absence here
  // rather than as a puzzling difference later.
  EXPECT_NE(first.find("AutoDescription=1\r\n"), std::string::npos) << first;
  EXPECT_EQ(read.GetInt(Attribute::AutoDescription), 0);
  const TempFolder again;
  ASSERT_TRUE(read.SaveToFile(again.WindowsPath(name)));
  const std::string second = again.Read(name).value_or("");
  EXPECT_EQ(second, base::ReplaceAll(first, "AutoDescription=1\r\n", "AutoDescription=0\r\n"));
  const auto third = ReadDefinitionFile(again.WindowsPath(name));
  ASSERT_NE(third, nullptr);
  // The third file is saved under another name and must still equal the second, so neither the
  // file's name nor another round through the reader may change the content.
  ASSERT_TRUE(third->SaveToFile(again.WindowsPath("third")));
  EXPECT_EQ(again.Read("third"), second);
}

TEST_F(Definitions, ARemoteClientReadsBackAsItWasWrittenWithThePasswordKeptApart) {
  // No script is set here: the user, password and command go through attributes and must end up in
  // the numbered script lines that the file checks look for.
  ClientDefinition written;
  written.SetString(Attribute::Host, "zeus", true);
  written.SetString(Attribute::UserName, "ann", true);
  written.SetString(Attribute::Password, "s3cr,et", true);
  written.SetString(Attribute::Command, "/usr/bin/X11/xterm -ls", true);
  written.SetInt(Attribute::Method, static_cast<int32_t>(StartMethod::Rexec), true);
  written.SetInt(Attribute::ResponseTimeout, 7, true);
  written.SetInt(Attribute::NeverCloseConnection, 1, true);
  ASSERT_TRUE(written.SaveToFile(File("xterm.ztc")));
  EXPECT_FALSE(written.IsAnyModified());

  const std::string file = Text("xterm.ztc");
  EXPECT_EQ(file.find("s3cr"), std::string::npos) << file;
  // The fields are type, secret, prompt, response, optional and command. Here type 2 is the
  // password line, which is secret and optional; its response is left empty in the file because
  // the password is kept elsewhere.
  EXPECT_NE(file.find("line2=2,1,Password:,,1,0"), std::string::npos) << file;
  // The command became a third line of type 0: it waits for the prompt "$", sends the command as
  // its response, is not optional, and carries the command flag.
  EXPECT_NE(file.find("line3=0,0,$,/usr/bin/X11/xterm -ls,0,1"), std::string::npos) << file;
  EXPECT_NE(file.find("Method=REXEC"), std::string::npos) << file;
  // The description was never set. It is put together from the program name taken out of the
  // command, the host and the name of the method.
  EXPECT_NE(file.find("Description=xterm on zeus (REXEC)"), std::string::npos) << file;

  const auto read = Read(File("xterm.ztc"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetType(), DefinitionType::RemoteClient);
  EXPECT_EQ(read->GetString(Attribute::Host), "zeus");
  EXPECT_EQ(read->GetString(Attribute::UserName), "ann");
  EXPECT_EQ(read->GetString(Attribute::Password), "s3cr,et");  // from the credential store
  EXPECT_EQ(read->GetString(Attribute::Command), "/usr/bin/X11/xterm -ls");
  EXPECT_EQ(read->GetInt(Attribute::Method), static_cast<int32_t>(StartMethod::Rexec));
  EXPECT_EQ(read->GetInt(Attribute::ResponseTimeout), 7);
  EXPECT_EQ(read->GetInt(Attribute::NeverCloseConnection), 1);
  EXPECT_EQ(read->GetInt(Attribute::Version), kCurrentVersion);
  EXPECT_EQ(read->Validate(), 0u);
  ExpectStableOnceRead(*read, "again.ztc", file);
  // Working with the definition also leaves its command in the command history, at entry 0, in
  // full and not just as the program name.
  EXPECT_EQ(ztctrl::HistoryList(ztctrl::kCommandHistory, ztctrl::kCommandHistoryLength).Entry(0),
            "/usr/bin/X11/xterm -ls");
}

TEST_F(Definitions, PromptsWithCommasAndBackslashesAndSecretResponsesReadBackWhole) {
  ClientDefinition written;
  // A new client already has a user line and a password line, so the three lines added here become
  // line3 to line5 in the file and indexes 2 to 4 when read.
  std::vector<ScriptLine> script = written.Script();
  script.push_back({LineType::PromptAndResponse, false, "a,b\\c", "yes,\\no", true, false});
  script.push_back({LineType::PromptAndResponse, true, "PIN:", "4711", false, false});
  script.push_back({LineType::NoPrompt, false, "", "xclock", false, true});
  written.SetScript(script);
  ASSERT_TRUE(written.SaveToFile(File("lines.ztc")));
  const std::string file = Text("lines.ztc");
  // Commas part the fields, so a comma inside a text gets a backslash before it, and a backslash
  // is doubled. The prompt a,b\c is therefore stored as a\,b\\c and splits again at the right
  // places.
  EXPECT_NE(file.find("line3=0,0,a\\,b\\\\c,yes\\,\\\\no,1,0"), std::string::npos) << file;
  // The second flag makes the PIN line secret. Its response must stay out of the file like a
  // password, yet come back when the definition is read.
  EXPECT_EQ(file.find("4711"), std::string::npos) << file;

  const auto read = Read(File("lines.ztc"));
  ASSERT_NE(read, nullptr);
  const auto& lines = static_cast<ClientDefinition&>(*read).Script();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].prompt, "a,b\\c");
  EXPECT_EQ(lines[2].response, "yes,\\no");
  EXPECT_EQ(lines[3].response, "4711");
  // The command is the response of the line that carries the command flag, here the last one,
  // which waits for no prompt.
  EXPECT_EQ(read->GetString(Attribute::Command), "xclock");
}

TEST_F(Definitions, AnXdmcpSessionAndATerminalSessionReadBackAsTheyWereWritten) {
  XdmDefinition session;
  // Choosing a method brings its own settings along, so the method is set before the values that
  // the test wants to keep. Going from indirect to direct must turn the choice of the first
  // responding host off again.
  session.SetInt(Attribute::Method, static_cast<int32_t>(XdmcpMethod::Indirect), true);
  EXPECT_EQ(session.GetInt(Attribute::SelectFirstRespondingHost), 1);
  EXPECT_EQ(session.GetInt(Attribute::AlwaysMaintainOneSession), 1);
  session.SetInt(Attribute::Method, static_cast<int32_t>(XdmcpMethod::Direct), true);
  EXPECT_EQ(session.GetInt(Attribute::SelectFirstRespondingHost), 0);
  session.SetString(Attribute::Host, "xdmhost", true);
  session.SetInt(Attribute::Timeout, 30, true);
  session.SetString(Attribute::BroadcastAddressMask, "10.1.2.255, lab", true);
  ASSERT_TRUE(session.SaveToFile(File("xdm.ztc")));
  const auto xdm = Read(File("xdm.ztc"));
  ASSERT_NE(xdm, nullptr);
  ASSERT_EQ(xdm->GetType(), DefinitionType::XdmcpSession);
  EXPECT_EQ(xdm->GetString(Attribute::Host), "xdmhost");
  // The plain number pins the value of the direct method, so renumbering the enumeration would
  // fail here.
  EXPECT_EQ(xdm->GetInt(Attribute::Method), 1);
  EXPECT_EQ(xdm->GetInt(Attribute::Timeout), 30);
  EXPECT_EQ(xdm->GetString(Attribute::BroadcastAddressMask), "10.1.2.255, lab");
  EXPECT_EQ(xdm->GetString(Attribute::Description), "XDMCP session by direct query to xdmhost");
  ExpectStableOnceRead(*xdm, "xdm2.ztc", Text("xdm.ztc"));

  SerialDefinition terminal;
  terminal.SetString(Attribute::ExeFile, "C:\\Program Files\\Kesta\\kesta.exe", true);
  terminal.SetString(Attribute::SettingsFile, "C:\\My Sessions\\host.ksw", true);
  ASSERT_TRUE(terminal.SaveToFile(File("kesta.ztc")));
  const std::string file = Text("kesta.ztc");
  // The path contains a blank and is stored between quotes; the checks after reading expect it
  // without them. A file that was never named is still written, as an empty pair of quotes.
  EXPECT_NE(file.find("ExeFile=\"C:\\Program Files\\Kesta\\kesta.exe\""), std::string::npos) << file;
  EXPECT_NE(file.find("ScriptFile=\"\""), std::string::npos) << file;
  const auto read = Read(File("kesta.ztc"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetType(), DefinitionType::TerminalSession);
  EXPECT_EQ(read->GetString(Attribute::ExeFile), "C:\\Program Files\\Kesta\\kesta.exe");
  EXPECT_EQ(read->GetString(Attribute::SettingsFile), "C:\\My Sessions\\host.ksw");
  EXPECT_EQ(read->GetString(Attribute::Description), "Terminal emulator session");
  ExpectStableOnceRead(*read, "kesta2.ztc", file);
}

TEST_F(Definitions, OlderLayoutsAreReadWithTheirScrambledPasswords) {
  // This file names neither a type nor a version and holds a command alone. It must still be read
  // as a remote client, with the values checked below filling in for the absent keys.
  folder.Write("v0.ztc", "[Client Startup]\r\nCommand=xterm\r\n");
  const auto plain = Read(File("v0.ztc"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetInt(Attribute::Version), 0);
  EXPECT_EQ(plain->GetInt(Attribute::ResponseTimeout), 2);
  EXPECT_EQ(plain->GetInt(Attribute::ReceiveTimeout), 10);
  EXPECT_EQ(plain->GetInt(Attribute::Method), static_cast<int32_t>(DefaultMethodCode()));
  const auto& only = static_cast<ClientDefinition&>(*plain).Script();
  // Without a user, password or prompt in the file, the command gives the only line, and it waits
  // for no prompt.
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].type, LineType::NoPrompt);
  EXPECT_TRUE(only[0].command);

  folder.Write("v0pw.ztc", "[Client Startup]\r\nHost=old\r\nUser=bob\r\nPassword=" +
                               MakeScrambledText("tiger", kWordKey) + "\r\nCommand=xclock\r\nCommandPrompt=%\r\n");
  const auto old = Read(File("v0pw.ztc"));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetString(Attribute::Password), "tiger");
  EXPECT_EQ(old->GetString(Attribute::UserName), "bob");
  EXPECT_EQ(old->GetString(Attribute::Command), "xclock");
  const auto& oldLines = static_cast<ClientDefinition&>(*old).Script();
  // User, password and command become one line each. The command's prompt is given this time, so
  // its line is of the type that waits for a prompt.
  ASSERT_EQ(oldLines.size(), 3u);
  EXPECT_EQ(oldLines[2].type, LineType::PromptAndResponse);
  EXPECT_EQ(oldLines[2].prompt, "%");
  EXPECT_TRUE(oldLines[2].optional);  // a prompted line's default
  EXPECT_TRUE(oldLines[2].command);

  // The oldest layout has no version, even when its section names one; its script is never read as numbered lines.
  folder.Write("v0v3.ztc", "[Client Startup]\r\nVersion=3\r\nline1=3,0,,xeyes,0,1\r\nCommand=xload\r\n");
  const auto named = Read(File("v0v3.ztc"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetInt(Attribute::Version), 0);
  EXPECT_EQ(named->GetString(Attribute::Command), "xload");

  // This layout has the newer section name but still keeps prompts, user and password under
  // separate keys. Its password uses the other scrambled form, made with the three-byte key rather
  // than the word key.
  folder.Write("v2.ztc",
               "[ZT Connection]\r\nVersion=2\r\nHost=mid\r\nOptionalPrompt=Terminal type?\r\n"
               "OptionalResponse=vt100\r\nUserPrompt=login:\r\nUser=cy\r\nPasswordPrompt=Password:\r\n"
               "Password=" +
                   *ScrambleStoredPassword("lion", kKey) + "\r\nCommand=xlogo\r\n");
  const auto v2 = Read(File("v2.ztc"));
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->GetString(Attribute::Password), "lion");
  const auto& lines = static_cast<ClientDefinition&>(*v2).Script();
  ASSERT_EQ(lines.size(), 5u);  // optional, user, password, optional again, command
  EXPECT_EQ(lines[3].prompt, "Terminal type?");
  EXPECT_EQ(lines[4].type, LineType::NoPrompt);

  // Saved in the current layout, the file keeps no password of its own.
  ASSERT_TRUE(v2->SaveToFile());
  // Without a path, a definition is saved to the file it was read from, so both old files are now
  // replaced in place.
  ASSERT_TRUE(old->SaveToFile());
  for (const char* name : {"v2.ztc", "v0pw.ztc"}) {
    const std::string file = Text(name);
    // The whole file is searched, so a password left behind in the old section would be noticed
    // too.
    EXPECT_EQ(file.find("Password="), std::string::npos) << file;
    EXPECT_NE(file.find("Version=3"), std::string::npos) << file;
  }
  // The file holds no password any more, so this one must come from where the save put it.
  EXPECT_EQ(Read(File("v2.ztc"))->GetString(Attribute::Password), "lion");
}

TEST_F(Definitions, FilesThatHoldNoDefinitionYieldNone) {
  // Three ways to hold no definition: version 0 in the current section without any content, a type
  // number that is not known, and a path whose folder does not exist.
  folder.Write("empty.ztc", "[ZT Connection]\r\nVersion=0\r\n");
  folder.Write("type4.ztc", "[ZT Connection]\r\nVersion=3\r\nType=4\r\n");
  EXPECT_EQ(Read(File("empty.ztc")), nullptr);
  EXPECT_EQ(Read(File("type4.ztc")), nullptr);
  EXPECT_EQ(Read(folder.WindowsPath("no such folder\\x.ztc")), nullptr);

  // The lines before a damaged one are kept; the read says it failed.
  folder.Write("short.ztc",
               "[ZT Connection]\r\nVersion=3\r\nType=1\r\nline1=1,0,login:,ann,0,0\r\n"
               "line2=0,0,only three\r\nline3=3,0,,xterm,0,1\r\n");
  DefinitionFactory factory;
  // Load only picks the class by the header and succeeds here. The script is read by LoadFromFile,
  // which stops at the second line because that has three fields instead of six; the third line is
  // well formed but is not taken.
  const auto definition = factory.Load(File("short.ztc"));
  ASSERT_NE(definition, nullptr);
  EXPECT_FALSE(definition->LoadFromFile());
  EXPECT_EQ(static_cast<ClientDefinition&>(*definition).Script().size(), 1u);
}

TEST_F(Definitions, WhatStopsADefinitionFromStartingIsNamedByItsMessage) {
  ClientDefinition client;
  // A new client has its user and password lines but no command line, and the missing command is
  // what gets reported.
  EXPECT_EQ(client.Validate(), ValidationFailure(Message::DefinitionNeedsCommand));
  XdmDefinition direct;
  direct.SetInt(Attribute::Method, static_cast<int32_t>(XdmcpMethod::Direct), true);
  EXPECT_EQ(direct.Validate(), ValidationFailure(Message::XdmcpNeedsHost));
  EXPECT_EQ(XdmDefinition().Validate(), 0u);  // a broadcast needs no host

  // The file begins with the DOS signature but carries no version information, so the version
  // check refuses it before its header is looked at.
  folder.Write("old.exe", "MZ not really a program");
  folder.Write("settings.ksw", "");
  folder.Write("login.ycl", "");
  // This test program carries the suite's version.
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  const std::string program = self;
  struct Case {
    std::string exeFile, settingsFile, scriptFile;
    ValidationResult expected;
  };
  // Each case satisfies the checks that come before the one it aims at, because validation stops
  // at the first failure. An unclosed quote and an empty pair both leave no program name, and a
  // name that is not found shares their message. A lone quote gives different results for the two
  // files: the settings file counts as missing, the script file as badly quoted.
  const Case cases[] = {
      {" ", "", "", ValidationFailure(Message::TerminalProgramNotNamed)},
      {"\"" + program, "", "", ValidationFailure(Message::TerminalProgramBadlyQuoted)},
      {"\"\"", "", "", ValidationFailure(Message::TerminalProgramBadlyQuoted)},
      {File("missing"), "", "", ValidationFailure(Message::TerminalProgramBadlyQuoted)},
      {File("old.exe"), "", "", ValidationFailure(Message::TerminalProgramTooOld)},
      {program, File("none.ksw"), "", ValidationFailure(Message::TerminalSettingsFileMissing)},
      {program, "\"", "", ValidationFailure(Message::TerminalSettingsFileMissing)},
      {program, "", File("none.ycl"), ValidationFailure(Message::TerminalScriptFileMissing)},
      {program, "", "\"", ValidationFailure(Message::TerminalProgramBadlyQuoted)},
      // The script file ends at its first closing quote, after blanks inside the opening one.
      {program, "", "\" " + File("login.ycl") + "\" -x\"", 0},
      {"\"" + program + "\"", "\"" + File("settings.ksw") + "\"", "", 0},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.exeFile + " / " + given.settingsFile + " / " + given.scriptFile);
    SerialDefinition terminal;
    terminal.SetString(Attribute::ExeFile, given.exeFile, true);
    terminal.SetString(Attribute::SettingsFile, given.settingsFile, true);
    terminal.SetString(Attribute::ScriptFile, given.scriptFile, true);
    EXPECT_EQ(terminal.Validate(), given.expected);
  }
  SerialDefinition named;
  // This program need not exist, since the message is formatted from the stored text and nothing
  // is validated.
  named.SetString(Attribute::ExeFile, "C:\\old\\kesta.exe", true);
  EXPECT_EQ(named.FormatMessageText(Message::TerminalProgramTooOld),
            "The terminal emulator C:\\old\\kesta.exe is older than version 5.0.");
  EXPECT_EQ(named.FormatMessageText(Message::TerminalProgramUnusable),
            "The terminal emulator C:\\old\\kesta.exe cannot be used for the terminal session.");
}

TEST_F(Definitions, AFailedWriteLeavesTheFileAsItWasAndThePasswordInPlace) {
  ClientDefinition written;
  written.SetString(Attribute::Host, "zeus", true);
  written.SetString(Attribute::UserName, "ann", true);
  written.SetString(Attribute::Password, "pw", true);
  written.SetString(Attribute::Command, "xterm", true);
  ASSERT_TRUE(written.SaveToFile(File("kept.ztc")));
  const std::string before = Text("kept.ztc");
  written.SetString(Attribute::Command, std::string(400, 'x'), true);  // too long to read back whole
  EXPECT_FALSE(written.SaveToFile(File("kept.ztc")));
  written.SetString(Attribute::Command, std::string(256, 'x'), true);  // the line fits, the field would be cut
  EXPECT_FALSE(written.SaveToFile(File("kept.ztc")));
  // Both refused saves must leave the file byte for byte as it was, so the lengths have to be
  // checked before anything is written.
  EXPECT_EQ(Text("kept.ztc"), before);
  EXPECT_EQ(written.GetString(Attribute::Password), "pw");
  // The marks survive a failed save, so the definition still counts as having unsaved changes.
  EXPECT_TRUE(written.IsAnyModified());

  SerialDefinition terminal;
  terminal.SetString(Attribute::ExeFile, "C:\\kesta.exe", true);
  ASSERT_TRUE(terminal.SaveToFile(File("locked.ztc")));
  {
    // A share mode of 0 keeps everyone else from opening the file, so the profile writes fail
    // while this handle lives. It is closed at the end of the block, before the folder is removed.
    const win::Handle lock{
        CreateFileA(File("locked.ztc").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    ASSERT_TRUE(lock);
    terminal.SetString(Attribute::ScriptFile, "C:\\login.kss", true);
    EXPECT_FALSE(terminal.SaveToFile(File("locked.ztc")));  // not reported as written
    EXPECT_TRUE(terminal.IsAnyModified());
  }
}

TEST_F(Definitions, AShorterScriptRemovesTheLinesThatTheFileHeldBeyondIt) {
  folder.Write("five.ztc",
               "[ZT Connection]\r\nVersion=3\r\nType=1\r\nline1=1,0,login:,ann,0,0\r\n"
               "line2=2,1,Password:,,1,0\r\nline3=0,0,a,b,1,0\r\nline4=0,0,c,d,1,0\r\nline5=3,0,,xterm,0,1\r\n");
  auto definition = Read(File("five.ztc"));
  ASSERT_NE(definition, nullptr);
  auto& client = static_cast<ClientDefinition&>(*definition);
  // Only the user and password lines are kept of the five. Line keys left in the file would come
  // back as part of the script at the next read, so the save has to remove line3 to line5.
  client.SetScript({client.Script()[0], client.Script()[1]});
  ASSERT_TRUE(client.SaveToFile());
  const std::string file = Text("five.ztc");
  for (const char* gone : {"line3", "line4", "line5"}) EXPECT_EQ(file.find(gone), std::string::npos) << file;
  EXPECT_NE(file.find("line2="), std::string::npos) << file;
}

TEST_F(Definitions, TemporaryCopiesGetNumberedShortNamesAndAreClearedAway) {
  ClientDefinition client;
  client.SetString(Attribute::Command, "xterm", true);
  // The first copy gets the plain name, and each later one the first free number, counted from 00.
  // Only the folder is passed in; the call fills in the name and extension that it chose.
  for (const char* expected : {"client.ztt", "client00.ztt", "client01.ztt"}) {
    PathParts parts;
    parts.SetFolder(folder.WindowsPath());
    ASSERT_TRUE(client.SaveTemporary(parts));
    EXPECT_EQ(parts.NameWithExtension(), expected);
    EXPECT_TRUE(folder.Has(expected));
  }
  EXPECT_NE(Text("client.ztt").find("Temporary=1"), std::string::npos);
  EXPECT_EQ(client.GetInt(Attribute::Temporary), 0);  // the copy is marked, not the definition
  const auto copy = DefinitionFactory().Load(File("client.ztt"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetInt(Attribute::Temporary), 1);  // from the header, before the rest is read

  // Both files have the extension of temporary copies but must survive: one says that it is not
  // temporary, and the other has no header that says it is.
  folder.Write("kept.ztt", "[ZT Connection]\r\nVersion=3\r\nType=2\r\nTemporary=0\r\n");
  folder.Write("broken.ztt", "not a definition");
  // The dot belongs to the given text, so it matches client00.ztt alone and leaves client.ztt and
  // client01.ztt for the next call, which names no file.
  DeleteTemporaryDefinitions(folder.WindowsPath(), "client00.");
  EXPECT_FALSE(folder.Has("client00.ztt"));
  EXPECT_TRUE(folder.Has("client.ztt"));
  DeleteTemporaryDefinitions(folder.WindowsPath());
  EXPECT_FALSE(folder.Has("client.ztt"));
  EXPECT_FALSE(folder.Has("client01.ztt"));
  EXPECT_TRUE(folder.Has("kept.ztt"));
  EXPECT_TRUE(folder.Has("broken.ztt"));
}

TEST_F(Definitions, ANewRemoteClientStartsWithAUserAndAPasswordLine) {
  ClientDefinition client;
  ASSERT_EQ(client.Script().size(), 2u);
  EXPECT_EQ(client.Script()[0].type, LineType::UserName);
  EXPECT_EQ(client.Script()[1].type, LineType::Password);
  EXPECT_EQ(client.GetInt(Attribute::AutoDescription), 1);
  EXPECT_EQ(client.GetString(Attribute::Description), "(no command), on a host still to be named");
  EXPECT_EQ(client.GetString(Attribute::Name), "Untitled");
  EXPECT_FALSE(client.IsAnyModified());
  client.SetString(Attribute::Description, "", true);
  client.SetString(Attribute::SavedDescription, "", true);
  EXPECT_FALSE(client.IsModified(Attribute::SavedDescription));  // an empty text makes no record

  // A password goes after the user line, which need not be the first.
  ClientDefinition other;
  other.SetScript({{LineType::PromptAndResponse, false, "Terminal?", "vt100", true, false},
                   {LineType::UserName, false, "login:", "", false, false}});
  // The script has no password line yet, so setting the password must add one. The user line is at
  // index 1, which puts the new line at index 2.
  other.SetString(Attribute::Password, "pw", true);
  ASSERT_EQ(other.Script().size(), 3u);
  EXPECT_EQ(other.Script()[2].type, LineType::Password);

  // The whole script, every line with it, is marked and cleared at once.
  other.ClearAllModified();
  // The script has a mark of its own beside those of its lines, and the last argument says whether
  // the lines follow. Clearing the script's mark alone therefore still leaves the definition
  // modified.
  other.SetScriptModified(true, /*allLines=*/true);
  EXPECT_TRUE(std::ranges::all_of(other.Script(), &ScriptLine::modified));
  other.SetScriptModified(false, /*allLines=*/false);
  EXPECT_TRUE(other.IsAnyModified());  // the lines keep their flags
  other.SetScriptModified(false, /*allLines=*/true);
  EXPECT_FALSE(other.IsAnyModified());
}

// The texts of the special types turn a line into that type with its defaults; a change marks the line.
TEST_F(Definitions, ScriptLinesAreEditedAsTheirTypeAndPromptSay) {
  ScriptLine line = DefaultScriptLine(LineType::PromptAndResponse);
  EXPECT_EQ(line.prompt, "$");
  EXPECT_TRUE(line.optional);
  // The text is matched without regard to case, and the prompt stored is the default of the
  // password type, not the text that was typed.
  SetLinePrompt(line, "<password prompt>");
  EXPECT_EQ(line.type, LineType::Password);
  EXPECT_EQ(line.prompt, "Password:");
  EXPECT_TRUE(line.secret && line.optional && line.modified);
  EXPECT_EQ(DisplayPrompt(line), "<Password Prompt>");

  SetLinePrompt(line, "<TIMEOUT>");
  EXPECT_EQ(line.type, LineType::NoPrompt);
  EXPECT_EQ(line.prompt, "");
  EXPECT_FALSE(line.secret || line.optional);
  EXPECT_EQ(DisplayPrompt(line), "<Timeout>");

  // A prompt makes a line that waited for none wait for it, and keeps its flags.
  line.secret = true;
  SetLinePrompt(line, "Terminal type?");
  EXPECT_EQ(line.type, LineType::PromptAndResponse);
  EXPECT_TRUE(line.secret);
  EXPECT_EQ(DisplayPrompt(line), "Terminal type?");

  ScriptLine user = DefaultScriptLine(LineType::UserName);
  EXPECT_EQ(DisplayPrompt(user), "<User Prompt>");
  SetLineResponse(user, "tester");
  SetLineResponse(user, "tester");
  EXPECT_FALSE(user.modified);  // the first response was written where there was none, the second is the same
  SetLineResponse(user, "other");
  EXPECT_TRUE(user.modified);

  ScriptLine command = DefaultScriptLine(LineType::PromptAndResponse);
  // The line starts out optional by default, so this shows that the command flag takes that away.
  SetLineCommand(command, true);
  EXPECT_TRUE(command.command && command.modified);
  EXPECT_FALSE(command.optional);
}

TEST_F(Definitions, AProfileReadsAndWritesOneSectionOfAnIniFile) {
  // The folder does not exist, so the file can neither be found nor created and the profile stays
  // closed without a path. The constructor with one argument still names its section, while the
  // one with two leaves it empty.
  EXPECT_FALSE(Profile(folder.WindowsPath("no such folder\\x.ztc")).IsOpen());
  EXPECT_EQ(Profile(folder.WindowsPath("no such folder\\x.ztc")).GetFileName(), "");
  EXPECT_EQ(Profile(folder.WindowsPath("no such folder\\x.ztc")).GetSection(), kCurrentSection);
  EXPECT_EQ(Profile(folder.WindowsPath("no such folder\\x.ztc"), kOldSection).GetSection(), "");
  folder.Write("p.ini", "[ZT Connection]\r\nA=1\r\nB=two\r\n[Client Startup]\r\n");
  Profile profile{File("p.ini")};
  ASSERT_TRUE(profile.IsOpen());
  // The names are separated by zeros, so the expected text is built with its length of 4; without
  // it the comparison would end after "A".
  EXPECT_EQ(profile.GetStringDefault(nullptr, "", 20), std::string("A\0B\0", 4));
  // The cast keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(profile.GetIntDefault("missing", static_cast<int16_t>(70000)), 4464);  // the default has 16 bits
  // The key exists, but a size of zero or less gives an empty text before Windows is asked.
  EXPECT_EQ(profile.GetString("B", -1), "");
  profile.SetSection(kOldSection);
  EXPECT_EQ(profile.GetStringDefault(nullptr, "", 5), "");  // a section without keys
  profile.SetSection(kCurrentSection);
  ASSERT_TRUE(profile.WriteString("B", std::nullopt));
  EXPECT_EQ(Text("p.ini").find("B="), std::string::npos);
  // The cast selects the constructor that takes the interface; without it the compiler's own copy
  // constructor would be used and this one would go untested. File name and section come along, so
  // key A is found at once.
  const Profile other{static_cast<const DefinitionPersist&>(profile)};
  EXPECT_TRUE(other.IsOpen());
  EXPECT_EQ(other.GetString("A"), "1");
}

TEST_F(Definitions, TextsAreCutToTheirBufferAndListsPartedAtBars) {
  // Nine characters hold eight and the final zero, so the text is cut after "xterm, o" and the
  // call still succeeds. A buffer of no size cannot hold even the zero and is refused.
  char small[9];
  EXPECT_TRUE(DefinitionTexts().FormatTo(small, Message::ClientDescription, "xterm"));
  EXPECT_STREQ(small, "xterm, o");
  EXPECT_FALSE(DefinitionTexts().FormatTo(std::span<char>(small, 0), Message::ClientDescription, "xterm"));
  char missing[32];
  // An unknown number fails but still leaves a text that names the number, so the buffer can be
  // shown either way.
  EXPECT_FALSE(DefinitionTexts().FormatTo(missing, Message{32001}));
  EXPECT_NE(std::string(missing).find("32001"), std::string::npos) << missing;

  char filter[64];
  ASSERT_TRUE(DefinitionTexts().FormatList(filter, Message::DefinitionFileFilter));
  const char expected[] = "Client Definitions (*.ztc)\0*.ztc\0All Files (*.*)\0*.*\0\0";
  // The list holds zeros between its entries, so it is compared by its full size; a comparison of
  // C strings would stop after the first entry.
  EXPECT_EQ(std::string(filter, sizeof expected), std::string(expected, sizeof expected));
}

// Shows a box on its own thread and answers it from here, as a user would: the box's text and its result.
template <class Show>
std::pair<std::string, int> AnswerBox(const std::string& caption, int button, Show show) {
  // No button gives -1, so a box that was never answered cannot pass for one that was.
  int result = -1;
  std::thread shown{[&] { result = show(); }};
  HWND box = nullptr;
  // The box appears some time after its thread starts, so it is looked for up to 1000 times with
  // 10 milliseconds between tries, about ten seconds in all. It is recognised by the dialog window
  // class and its caption.
  for (int tries = 0; tries < 1000 && !box; ++tries) {
    box = FindWindowA("#32770", caption.c_str());
    if (!box) Sleep(10);
  }
  char text[600] = "";
  if (box) {
    constexpr int kBoxText = 0xFFFF;
    GetDlgItemTextA(box, kBoxText, text, sizeof text);
    // The click is posted rather than sent, so this thread does not wait inside the box's own
    // handling.
    PostMessageA(box, WM_COMMAND, button, 0);
  }
  // The other thread writes the result through a reference to a local variable, so it must have
  // ended before the result is read and the function returns.
  shown.join();
  return {box ? text : "<no box>", result};
}

TEST_F(Definitions, BoxesAskAndTellWithTheirButtons) {
  const MessageText& texts = DefinitionTexts();
  // The box adds the message number in parentheses, which the bare text from the message library
  // does not have.
  const std::string text = "The terminal session names no terminal emulator program. (ZT655)";
  const Message id = Message::TerminalProgramNotNamed;
  // AskYesNo gives a truth value, so yes and no become 1 and 0, while the question with three
  // buttons returns the button itself.
  EXPECT_EQ(AnswerBox(texts.Caption(), IDYES, [&] { return int{texts.AskYesNo(nullptr, id)}; }), std::pair(text, 1));
  EXPECT_EQ(AnswerBox(texts.Caption(), IDNO, [&] { return int{texts.AskYesNo(nullptr, id)}; }), std::pair(text, 0));
  EXPECT_EQ(AnswerBox(texts.Caption(), IDCANCEL, [&] { return texts.AskYesNoCancel(nullptr, id); }),
            std::pair(text, IDCANCEL));
  EXPECT_EQ(AnswerBox(texts.Caption(), IDNO, [&] { return texts.AskYesNoCancel(nullptr, id); }), std::pair(text, IDNO));
  EXPECT_EQ(AnswerBox(texts.Caption(), IDOK, [&] { return texts.ShowWarning(nullptr, id); }), std::pair(text, IDOK));
  EXPECT_EQ(AnswerBox(texts.Caption(), IDOK, [&] { return texts.ShowInformation(nullptr, id); }),
            std::pair(text, IDOK));
  // No text, no box.
  EXPECT_EQ(texts.ShowInformation(nullptr, Message{32001}), 0);
  // These two calls run on the test's own thread; if a box did appear here, nothing would answer
  // it and the test would hang.
  EXPECT_FALSE(texts.AskYesNo(nullptr, Message{32001}));
}

TEST_F(Definitions, ALanguageLibraryIsNamedByTheLanguageCodeBesideTheProgram) {
  // The instance stands for a program in the temporary folder, whose language library is looked for beside it.
  const std::string library = testing::ToWindowsPath(testing::DistPath("ztres.dll"));
  ASSERT_TRUE(CopyFileA(library.c_str(), File("program.dll").c_str(), FALSE));
  const win::Library program{LoadLibraryExA(File("program.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)};
  ASSERT_NE(program.Get(), nullptr);
  const std::string code = std::to_string(ztctrl::UserInterfaceLanguageCode());

  // A separate object is used so that the shared texts of the other tests keep their module.
  MessageText texts{nullptr};
  const std::string missing = File("texts" + code + ".dll");
  HRESULT result = S_OK;
  // The failed load shows a box whose caption is the path that was tried, and answering it lets
  // the call return E_FAIL. The same path gets a copy of the library below, after which the load
  // succeeds without a box.
  EXPECT_EQ(AnswerBox(missing, IDOK, [&] { return result = texts.LoadLanguageLibrary(program.Get(), "texts"); }),
            std::pair("Error: NOT FOUND " + missing, int{E_FAIL}));
  EXPECT_EQ(texts.Module(), nullptr);

  ASSERT_TRUE(CopyFileA(library.c_str(), missing.c_str(), FALSE));
  EXPECT_EQ(texts.LoadLanguageLibrary(program.Get(), "texts"), S_OK);
  EXPECT_EQ(texts.Text(Message::TerminalProgramNotNamed), "The terminal session names no terminal emulator program.");
  EXPECT_EQ(texts.Caption(), win::LoadText(program.Get(), MessageText::kCaptionId));
}

TEST(ProgramName, IsTakenFromTheCommandLine) {
  // For "run" the program is the second word, and the cut after the last dollar sign leaves CLOCK;
  // for "@startapp" it is the third, after the node. The "@" case loses its leading blanks, the
  // sign and everything up to the closing bracket, but keeps its extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/X11/xterm -ls", "xterm"},
      {"@startapp node1 decterm", "decterm"},
      {"run SYS$SYSTEM:DECW$CLOCK", "CLOCK"},
      {"(cd /tmp; /usr/bin/xclock &)", "xclock"},
      {"  @DISK$USER:[ME]SETUP.COM", "SETUP.COM"},
      {"", ""},
      {"xlogo -fg red", "xlogo"},
  };
  for (const auto& [command, program] : cases) EXPECT_EQ(ExtractProgramName(command), program) << command;
}

TEST(PasswordScrambler, StoredTextsReadBackAndRefuseChanges) {
  const std::string digits = "123456789";
  // The nine digits are the customary check input for CRC algorithms, so this fixes the variant of
  // the checksum independently of the scrambling.
  EXPECT_EQ(Crc16({reinterpret_cast<const uint8_t*>(digits.data()), digits.size()}), 0xBB3D);
  const auto first = ScrambleStoredPassword("secret", kKey);
  ASSERT_TRUE(first);
  const std::string encoded = first->substr(0, first->find(' '));
  // Six characters become twelve, each one of the sixteen values from 0x40 to 0x4F, so every
  // encoded character carries four bits. The part up to the blank is the encoded password.
  EXPECT_EQ(encoded.size(), 12u);
  for (const char c : encoded) EXPECT_TRUE(c >= 0x40 && c <= 0x4F) << *first;
  EXPECT_EQ(UnscrambleStoredPassword(*first, kKey), "secret");
  std::string changed = *first;
  // The new character is still one that the encoding uses, so the refusal must come from checking
  // the content and not from an invalid character.
  changed[0] = changed[0] == 0x40 ? 0x41 : 0x40;
  EXPECT_EQ(UnscrambleStoredPassword(changed, kKey), std::nullopt);
  EXPECT_EQ(UnscrambleStoredPassword(*first, ScramblerKey{{1, 2, 3}, 0x1234}), std::nullopt);
  EXPECT_EQ(ScrambleStoredPassword(std::string(123, 'x'), kKey), std::nullopt);
  // The same word key turns the scrambled text back, so one function serves for reading what the
  // other made.
  EXPECT_EQ(ScrambleText(MakeScrambledText("tiger", kWordKey), kWordKey), "tiger");
}

}  // namespace
}  // namespace xserver::definitions
