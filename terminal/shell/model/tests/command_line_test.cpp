#include "terminal/shell/model/command_line.h"

#include <gtest/gtest.h>

#include "terminal/shell/model/title_template.h"

namespace terminal {
namespace {

TEST(CommandLine, TakesOptionsInAnyCaseWithEitherMark) {
  const CommandLine line =
      ParseCommandLine(R"(-s "C:\My Hosts\a.ksw" /NoConnect -n /u D:\me /ycls login.ycl one "t wo")");
  EXPECT_EQ(line.settingsFile, R"(C:\My Hosts\a.ksw)");
  EXPECT_EQ(line.userDirectory, R"(D:\me)");
  EXPECT_TRUE(line.noConnect && line.noSplash && !line.automation);
  EXPECT_EQ(line.scripts, (std::vector<StartupScript>{{ScriptLanguage::Ycl, true, "login.ycl", R"(one "t wo")"}}));
  EXPECT_EQ(line.rejected, "");
}

TEST(CommandLine, KeepsTheQuotesOfAScriptText) {
  for (const char* text :
       {R"(/YCL DISPLAY "a b" /N)", R"(/YCL "DISPLAY \"a b\"" /N)", R"(/YCL "DISPLAY ""a b""" /N)"}) {
    EXPECT_EQ(ParseCommandLine(text).scripts.at(0).text, R"(DISPLAY "a b")") << text;
  }
}

TEST(CommandLine, KnowsBareFilesByTheirExtension) {
  const CommandLine line = ParseCommandLine("/tmp/host.ksw go.NBS");
  EXPECT_EQ(line.settingsFile, "/tmp/host.ksw");
  EXPECT_EQ(line.scripts.at(0).language, ScriptLanguage::Basic);
  EXPECT_EQ(ParseCommandLine("/bogus").rejected, "/bogus");
  EXPECT_EQ(ParseCommandLine("/S /N").rejected, "/S");
}

TEST(CommandLine, AnAddressCannotBringOptionsWithIt) {
  const CommandLine line = ParseCommandLine(R"(/W "telnet://me@alpha:2323/" /YCL "SHELL x")");
  EXPECT_EQ(line.address, (TelnetAddress{"alpha", 2323}));
  EXPECT_TRUE(line.scripts.empty());
  EXPECT_FALSE(ParseCommandLine(R"("telnet://a ScriptFile x")").address);
  EXPECT_FALSE(ParseCommandLine("telnet://alpha:99999").address);
}

TEST(CommandLine, AnAddressEndsTheScriptBeforeIt) {
  const CommandLine text = ParseCommandLine(R"(/YCL "SET AutoFontSize OFF" telnet://alpha)");
  EXPECT_EQ(text.scripts.at(0).text, "SET AutoFontSize OFF");
  EXPECT_EQ(text.address, (TelnetAddress{"alpha", std::nullopt}));
  const CommandLine file = ParseCommandLine("login.ycl one two telnet://alpha:2323");
  EXPECT_EQ(file.scripts.at(0).arguments, "one two");
  EXPECT_EQ(file.address, (TelnetAddress{"alpha", 2323}));
}

TEST(TitleTemplate, ExpandsKnownFieldsOnly) {
  TitleFields fields;
  fields.program = "Kesta";
  fields.settingsFile = "a&n";
  EXPECT_EQ(ExpandTitle("&f - &N &&f &x &", fields), "a&n - Kesta &f &x &");
}

}  // namespace
}  // namespace terminal
