/*
 * Checks the choice of a language library from outside, through the resources handed out and the
 * order of events in the log. Each test writes files into a temporary folder, names a language in
 * the registry through Start and compares the event numbers that follow. The fixture clears the
 * log beforehand and the registry keys afterwards, so tests do not see each other's traces. The
 * last tests cover help files, the search for product files and the reading of report arguments.
 */
#include "base/nlr/language.h"

#include <gtest/gtest.h>

#include "base/nlr/folders.h"
#include "base/nlr/help.h"
#include "base/vqevent/report.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "testing/temp_folder.h"

namespace nlr {
namespace {

// A copy of some DLL of the suite's version stands in for a program in a folder of its own.
class LanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    folder.Write("program.dll", *testing::ReadFileText(testing::DistPath("VQEVENT.dll")));
    program.Reset(LoadLibraryA(folder.WindowsPath("program.dll").c_str()));
    // Events reads the whole log, so entries from earlier runs must be gone.
    DeleteFileA(vqevent::LogFilePath().c_str());
  }
  void TearDown() override {
    // The language library lies in the temporary folder and is released before the fixture's
    // members are destroyed.
    FreeLanguageResources();
    win::DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\Vantorel");
    win::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "Software\\Vantorel");
  }

  void Start(const std::string& language) {
    win::RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Vantorel").WriteText("Language", language);
    InitLanguageResources(program, "vftpc_");
  }

  // The ids of the events reported, in order.
  static std::string Events() {
    const std::string log = testing::ReadFileText(vqevent::LogFilePath()).value_or("");
    std::string ids;
    // Log lines hold "source/event"; 43 is the source looked for, and six characters take the
    // five-digit number with the blank after it.
    for (auto at = log.find(" 43/"); at != log.npos; at = log.find(" 43/", at + 1)) ids += log.substr(at + 4, 6);
    return ids;
  }

  testing::TempFolder folder;
  // Declared after `folder`, so the DLL is let go before the folder object is destroyed.
  win::Library program;
  std::string german = *testing::ReadFileText(testing::TestBinaryPath("german.nlr"));
};

TEST_F(LanguageTest, TakesTheTwoLetterLibraryFromTheLanguageFolder) {
  folder.Write("NLR/vftpc_DE.nlr", german);
  Start("DEU");
  EXPECT_EQ(win::LoadText(GetResourceInstance(), 1), "Datei");
  EXPECT_EQ(GetLanguageCode(), "DE");
  EXPECT_EQ(GetModuleFolder(GetResourceInstance()), folder.WindowsPath("NLR\\"));
  // Language from the registry, library found, library loaded.
  EXPECT_EQ(Events(), "37007 37000 37004 ");
}

TEST_F(LanguageTest, TriesFourPlacesInOrder) {
  folder.Write("vftpc_DEU.nlr", german);
  Start("DEU");
  EXPECT_EQ(GetLanguageCode(), "DEU");
  // Three misses come first: DE in NLR, DE beside the program and DEU in NLR.
  EXPECT_EQ(Events(), "37007 37001 37001 37001 37000 37004 ");
}

TEST_F(LanguageTest, RegistryRedirectsTheLanguageFolder) {
  folder.Write("elsewhere/vftpc_DE.nlr", german);
  win::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Vantorel\\Setup\\VQS\\FileDest")
      .WriteText("vftpc_DE.nlr", folder.WindowsPath("elsewhere"));
  Start("DEU");
  EXPECT_EQ(Events(), "37007 37006 37000 37004 ");
}

TEST_F(LanguageTest, AnotherProductVersionGivesEnglish) {
  const auto fixedInfo = german.find("\xBD\x04\xEF\xFE");
  // Raises the lowest byte of the product version, which is enough because the comparison covers
  // every bit. The fixture reads `german` afresh for each test, so the change stays here.
  ++german.at(fixedInfo + offsetof(VS_FIXEDFILEINFO, dwProductVersionLS));
  folder.Write("NLR/vftpc_DE.nlr", german);
  Start("DEU");
  EXPECT_EQ(GetResourceInstance(), program.Get());
  EXPECT_EQ(GetLanguageCode(), "en");
  // The library is found and loaded before its version is compared, hence 37003 comes last.
  EXPECT_EQ(Events(), "37007 37000 37004 37003 ");
}

TEST_F(LanguageTest, ADamagedLibraryIsReportedAndAPathIsNoLanguage) {
  Start("..\\x");
  // The rejected value leaves the choice to the user's locale. An empty log relies on that being
  // English, since misses in other languages are reported.
  EXPECT_EQ(Events(), "");
  folder.Write("NLR/vftpc_FR.nlr", "no library");
  Start("FRA");
  EXPECT_EQ(Events(), "37007 37000 37005 ");
}

TEST_F(LanguageTest, FindsHelpFiles) {
  EXPECT_EQ(HelpFilePath(program, "other.hlp"), "other.hlp");
  folder.Write("program.HLP", "");
  EXPECT_EQ(HelpFilePath(program, nullptr), folder.WindowsPath("program.HLP"));
  folder.Write("LOCATE.INI", "[Locations]\r\nHELP=docs\r\n");
  // The program.HLP beside the program still exists, so this shows that the folder from LOCATE.INI
  // wins. The text from ">" on is kept after the path.
  folder.Write("docs/program.HLP", "");
  EXPECT_EQ(HelpFilePath(program, ">ref"), folder.WindowsPath("docs\\program.HLP>ref"));
}

TEST_F(LanguageTest, NeverSearchesTheCurrentFolder) {
  folder.Write("downloads/planted.dll", "");
  const std::string earlier = win::CurrentFolder();
  SetCurrentDirectoryA(folder.WindowsPath("downloads").c_str());
  // An EXPECT lets the test go on after a failure, so the current folder, which the whole process
  // shares, is still put back.
  EXPECT_FALSE(FindProductFile(program, "planted.dll"));
  SetCurrentDirectoryA(earlier.c_str());
}

TEST_F(LanguageTest, ReportsTellTypesFromNumbers) {
  auto* report = win::FindExport<decltype(VqReportEvent)>(program, MAKEINTRESOURCEA(vqevent::kEntryPointOrdinal));
  // The program is a copy of the reporting DLL. Here 4 comes first and is the type; in the next
  // call the type 1 is already given, so 4 announces the number 77.
  report(vqevent::Source::Daemon, 25000, 4, 0);
  report(vqevent::Source::Daemon, 25031, 1, 4, 77, 0);
  const std::string log = *testing::ReadFileText(vqevent::LogFilePath());
  EXPECT_NE(log.find("information 29/25000 Starting"), log.npos);
  EXPECT_NE(log.find("error 29/25031 Socket 77 cannot"), log.npos);
}

}  // namespace
}  // namespace nlr
