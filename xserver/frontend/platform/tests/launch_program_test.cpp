// Helper programs started as the server starts them, and the results that its callers report.
#include "xserver/frontend/platform/launch_program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "testing/temp_folder.h"

namespace xserver {
namespace {

using testing::TempFolder;

std::string CommandInterpreter() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  return base::JoinPath(system, "cmd.exe");
}

TEST(LaunchProgram, NamesWhyAProgramDidNotStart) {
  const TempFolder folder;
  folder.Write("text.exe", "this is no program");
  const Launched missing = LaunchProgram(folder.WindowsPath("missing.exe"), std::nullopt, std::nullopt, false);
  EXPECT_EQ(missing.result, LaunchResult::Missing);
  EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const Launched text = LaunchProgram(folder.WindowsPath("text.exe"), "", std::nullopt, false);
  EXPECT_EQ(text.result, LaunchResult::BadFormat) << text.error;
}

// The program and its arguments are trimmed; without a folder the program works in the server's own one.
TEST(LaunchProgram, StartsInTheGivenFolderOrTheProgramsOwn) {
  const TempFolder folder;
  for (const bool given : {true, false}) {
    const std::string out = folder.WindowsPath(given ? "given.txt" : "own.txt");
    const std::string arguments = " /c cd > \"" + out + "\"  ";
    const auto where = given ? std::optional<std::string>(folder.WindowsPath()) : std::nullopt;
    const Launched started = LaunchProgram("  " + CommandInterpreter(), arguments, where, true);
    ASSERT_EQ(started.result, LaunchResult::Started) << started.error;
    EXPECT_EQ(started.error, 0u);
    std::optional<std::string> written;
    // The folder is written with its line end.
    const auto done = [&] {
      return (written = folder.Read(given ? "given.txt" : "own.txt")) && written->ends_with('\n');
    };
    for (int tries = 0; tries < 500 && !done(); ++tries) Sleep(10);
    ASSERT_TRUE(written && written->ends_with('\n'));
    const std::string expected{base::TrimRight(given ? folder.WindowsPath() : win::ProgramFolder(), "\\")};
    EXPECT_TRUE(base::EqualsIgnoringCase(base::Trim(*written), expected)) << *written << " / " << expected;
  }
}

TEST(GetProcessorKind, NamesTheProcessorsOfThisMachine) {
  EXPECT_EQ(GetProcessorKind(), ProcessorKind::Intel);  // the test machines are x86 ones
}

}  // namespace
}  // namespace xserver
