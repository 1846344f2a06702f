#include "xserver/frontend/options/server_options.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace xserver;
using enum OptionCode;

struct Case {
  const char* commandLine;
  std::vector<ParsedOption> expected;
};

}  // namespace
}  // namespace testing

namespace xserver {
void PrintTo(const ParsedOption& option, std::ostream* out) {
  *out << static_cast<int>(option.code) << ":" << option.argument << (option.plainWord ? " (word)" : "");
}
}  // namespace xserver

namespace testing {
namespace {

using namespace xserver;
using enum OptionCode;

TEST(ServerOptions, ParsesTheCommandLine) {
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"-nfcs -nm", {{NoClientStarterAtStart, ""}, {NoSplash, ""}}},
      {"/FA -Na", {{About, ""}, {InitialSessionAnyway, ""}}},
      // The argument may follow the name directly or after blanks.
      {"-d 127.0.0.1", {{DirectQuery, "127.0.0.1"}}},
      {"-dhost", {{DirectQuery, "host"}}},
      {"-ihub -ime", {{IndirectQuery, "hub"}, {InputDiagnostics, ""}}},
      {"-xtrap- -xtrap", {{XtrapOff, ""}, {XtrapOn, ""}}},
      {R"(-c "C:\My Files\a.ztc" -b)", {{Definition, R"(C:\My Files\a.ztc)"}, {Broadcast, ""}}},
      {R"(-s "unclosed name)", {{Settings, "unclosed name"}}},
      {"-s", {{Settings, ""}}},
      {"-userid Anna", {{UserId, "Anna"}}},
      // Every quote that leads or ends an argument goes, then the blanks inside them.
      {R"(-userid Anna"")", {{UserId, "Anna"}}},
      {R"(-s " a.ini ")", {{Settings, "a.ini"}}},
      // Prefixes of options without an argument are unknown.
      {"-nmx -zz", {{Unknown, "nmx"}, {Unknown, "zz"}}},
      // A plain word is lowered, and only that word.
      {"MY.INI -c Keep.ZTC", {{Settings, "my.ini", true}, {Definition, "Keep.ZTC"}}},
      {"Work.Ztc", {{Definition, "work.ztc", true}}},
      {"Hello -fs", {{Unknown, "Hello", true}, {OpenSettings, ""}}},
  };
  for (const Case& test : cases) EXPECT_EQ(ParseServerOptions(test.commandLine), test.expected) << test.commandLine;
}

TEST(ServerOptions, CutsNothingFromALongCommandLine) {
  const std::string host(300, 'h');
  const auto options = ParseServerOptions("-nm -d " + host + " -fa");
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[1].argument, host);
  EXPECT_EQ(options[2].code, About);
}

}  // namespace
}  // namespace testing
