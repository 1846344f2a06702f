/*
 * Checks the rules for names and paths, and that quoting and splitting command lines undo each
 * other. Tables pair each input with its expected result, so a new case is one more entry.
 */
#include <gtest/gtest.h>

#include "base/command_line.h"
#include "base/path.h"

namespace base {
namespace {

TEST(Path, APeersFileNameCannotLeaveTheFolderOrNameADevice) {
  // Blanks and dots at the end go first, so ".. " becomes empty and then "_". Device names count
  // with any extension and with a blank before it, but COM10 has five characters and is an
  // ordinary name.
  const std::pair<const char*, const char*> cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"../x", "x"},
      {"..\\..\\x", "x"},
      {"C:x", "C_x"},
      {"a:stream", "a_stream"},
      {".. ", "_"},
      {"", "_"},
      {"nul.txt", "_nul.txt"},
      {"COM1", "_COM1"},
      {"lpt0 .log", "_lpt0 .log"},
      {"com\xB9.txt", "_com\xB9.txt"},
      {"COM10", "COM10"},
      {"a\nb*", "a_b_"},
      {".profile", ".profile"},
  };
  for (const auto& [remote, local] : cases) EXPECT_EQ(SafeFileName(remote), local);
}

TEST(Path, ARootKeepsItsSlash) {
  EXPECT_EQ(FolderOf("C:\\a\\b.txt"), "C:\\a");
  // Cutting this slash would turn the root into "C:", the drive's current folder.
  EXPECT_EQ(FolderOf("C:\\a"), "C:\\");
  EXPECT_EQ(FolderOf("a"), "");
  EXPECT_EQ(ExtensionOf("a.d\\b"), "");
  EXPECT_EQ(JoinPath("C:\\", "a"), "C:\\a");
}

// Only a three-character extension is cut; a shorter or longer one, or a name of three characters, stays.
TEST(Path, StripFileExtensionCutsOnlyAThreeCharacterExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"notes.txt", "notes"}, {"a.b.ksw", "a.b"}, {"notes.c", "notes.c"}, {"notes.html", "notes.html"},
      {"txt", "txt"},         {".txt", ""},       {"ab.", "ab."},         {"", ""}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(StripFileExtension(name), expected) << name;
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
  // Backslashes double only before a quote, including the closing one; elsewhere they stay single.
  EXPECT_EQ(QuoteArgument(R"(a "b\" c\)"), R"("a \"b\\\" c\\")");
  const std::vector<std::string> arguments{"", "plain", "C:\\a b\\", "\"", "x\\\\\"y", "a\\b"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(arguments)), arguments);
  EXPECT_EQ(QuoteArgument("plain", Quoting::Always), "\"plain\"");
  EXPECT_EQ(QuoteArgument("C:\\logs\\", Quoting::Always), "\"C:\\logs\\\\\"");
  EXPECT_EQ(SplitCommandLine(QuoteArgument("C:\\logs\\", Quoting::Always)), std::vector<std::string>{"C:\\logs\\"});
}

}  // namespace
}  // namespace base
