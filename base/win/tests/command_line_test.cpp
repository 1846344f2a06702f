#include "base/command_line.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include "base/win/handles.h"
#include "base/win/unicode.h"

namespace base {
namespace {

// The system's own reading of a command line is the measure of the quoting.
TEST(QuoteArgument, TheSystemReadsEachArgumentBackWhole) {
  const std::vector<std::string> arguments{
      "", "plain", "two words", "C:\\a b\\", "\"", "x\\\\\"y", "a\\b", "tab\there", "\\\\server\\share\\", "\"\"",
  };
  int count = 0;
  const std::wstring line = win::ToWide("program.exe " + JoinCommandLine(arguments));
  const win::LocalMemory parsed{CommandLineToArgvW(line.c_str(), &count)};
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  const auto* argv = static_cast<wchar_t**>(parsed.Get());
  for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(win::ToAnsi(argv[i + 1]), arguments[i]);
}

}  // namespace
}  // namespace base
