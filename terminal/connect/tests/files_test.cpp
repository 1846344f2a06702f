/*
 * Exercises the numbered file channels, the file commands and the tick deadlines against real
 * files in the session's local folder. A test typically writes a file, opens a channel of some
 * kind and mode on it, and compares what passes through with what is on disk after the channel
 * closes. Closing matters, because it writes out buffered bytes and end marks and settles what
 * becomes of an unfinished download. Failed commands leave their reason in the application's
 * command status, which must be read before the next command.
 */
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/script_services.h"
#include "terminal/connect/tests/session_fixture.h"

namespace terminal {
namespace {

using Id = SettingId;
using Files = SessionTest;

constexpr int kChannel = 9;

std::string ReadAll(int channel) {
  std::string bytes(2000, '\0');
  // One read of at most 2000 bytes, cut to the number that arrived; a longer file would come back
  // incomplete.
  bytes.resize(ChannelRead(channel, bytes));
  return bytes;
}

TEST_F(Files, ABufferedChannelWritesWholePiecesUntilItIsClosed) {
  ASSERT_TRUE(OpenChannel(kChannel, ChannelKind::BinaryFile, ChannelMode::Output, OpenFlag::Buffered, "a"));
  EXPECT_TRUE(ChannelWrite(kChannel, std::string(700, 'x')));
  // Of 700 bytes one piece of 512 has gone to the file. The flush does not force out the remaining
  // 188, which wait with the "y" until the channel is closed.
  EXPECT_FALSE(FlushChannel(kChannel));
  EXPECT_EQ(ChannelFileRecord(kChannel)->count, 512u);
  EXPECT_TRUE(ChannelWriteFlush(kChannel, "y"));
  EXPECT_TRUE(CloseChannel(kChannel));
  EXPECT_EQ(local_.Read("a"), std::string(700, 'x') + 'y');
}

TEST_F(Files, OpeningForOutputRespectsWhatExists) {
  local_.Write("old", "old\x1A");
  const auto open = [](const char* name, OpenFlags flags) {
    return OpenChannel(kChannel, ChannelKind::TextFile, ChannelMode::Output, flags, name) ? CommandStatus::Success
                                                                                          : App().commandErrorStatus;
  };
  EXPECT_EQ(open("old", {}), CommandStatus::FileExists);
  EXPECT_EQ(open("old", OpenFlag::AskBeforeReplacing), CommandStatus::FileExists);
  // Windows reserves LPT1 as a device name even with an extension, so Replace cannot make a file
  // of it.
  EXPECT_EQ(open("LPT1.txt", OpenFlag::Replace), CommandStatus::CannotCreate);
  EXPECT_EQ(open("nowhere\\new", OpenFlag::Replace), CommandStatus::CannotCreate);
  EXPECT_FALSE(IsChannelOpen(kChannel));

  SetSettingOn(Id::ReadCtrlZAsEof);
  SetSettingOn(Id::WriteCtrlZAsEof);
  // Appending takes the old Ctrl-Z away and closing writes a new one, so the added text does not
  // land behind an end mark where readers would miss it.
  ASSERT_EQ(open("old", OpenFlag::Append), CommandStatus::Success);
  ChannelWrite(kChannel, "er");
  CloseChannel(kChannel);
  EXPECT_EQ(local_.Read("old"), "older\x1A");
}

TEST_F(Files, TextEndsAtCtrlZAndIsReadInTheRightCharacterSet) {
  local_.Write("t", "a\x84\x1Axy");
  SetSettingOn(Id::ReadCtrlZAsEof);
  SetSettingOn(Id::WriteCtrlZAsEof);
  SetSetting(Id::TextFileCharacterSet, TextFileCharacterSet::Dos);
  ASSERT_TRUE(OpenChannel(kChannel, ChannelKind::TextFile, ChannelMode::Input, OpenFlag::Buffered, "t"));
  char bytes[2];
  // The buffer is exactly as long as the text before Ctrl-Z, yet the end of the file is already
  // noted after this read. DOS 84 and Windows E4 are the same letter, a umlaut.
  EXPECT_EQ(ChannelRead(kChannel, bytes), 2u);
  EXPECT_EQ(std::string(bytes, 2), "a\xE4");
  EXPECT_TRUE(ChannelFileRecord(kChannel)->endOfFile);
  EXPECT_EQ(ReadAll(kChannel), "");
  CloseChannel(kChannel);
  // The setting that writes an end mark applies to output only; closing an input channel leaves
  // the file untouched.
  EXPECT_EQ(local_.Read("t"), "a\x84\x1Axy");
}

// A download that does not complete never costs the user a file that was there; where there was none, what came is
// kept without an end mark, and nothing at all leaves no file.
TEST_F(Files, ADownloadThatDoesNotCompleteKeepsTheOldFileOrWhatCame) {
  local_.Write("old", "old");
  // The Replace round creates "new" with "part". The Append round then finds it there and must
  // leave it alone, so it ends as "part" and not "partpart".
  for (const OpenFlag flag : {OpenFlag::Replace, OpenFlag::Append}) {
    for (const char* name : {"old", "new"}) {
      ASSERT_TRUE(OpenChannel(kTransferChannel, ChannelKind::BinaryFile, ChannelMode::Output, flag, name));
      ChannelWriteFlush(kTransferChannel, "part");
      CloseChannel(kTransferChannel);
    }
  }
  SetSettingOn(Id::WriteCtrlZAsEof);
  ASSERT_TRUE(OpenChannel(kTransferChannel, ChannelKind::TextFile, ChannelMode::Output, OpenFlag::Replace, "text"));
  ChannelWriteFlush(kTransferChannel, "line\r\n");
  // Closing the transfer channel with nothing to say that the download completed is what makes it
  // count as unfinished.
  CloseChannel(kTransferChannel);
  ASSERT_TRUE(OpenChannel(kTransferChannel, ChannelKind::BinaryFile, ChannelMode::Output, OpenFlag::Replace, "none"));
  CloseChannel(kTransferChannel);

  EXPECT_EQ(filk::MatchingFiles("*"), (std::vector<std::string>{"new", "old", "text"}));
  EXPECT_EQ(local_.Read("old"), "old");
  EXPECT_EQ(local_.Read("new"), "part");
  EXPECT_EQ(local_.Read("text"), "line\r\n");
}

// A file that grows while it is read: the count follows to where a short read ended.
TEST_F(Files, AShortReadTakesTheCountToTheEndOfTheFile) {
  local_.Write("log", "12");
  ASSERT_TRUE(OpenChannel(kChannel, ChannelKind::BinaryFile, ChannelMode::Input, {}, "log"));
  EXPECT_EQ(ChannelFileRecord(kChannel)->count, 2u);
  // The file is rewritten while the channel has it open. The count was 2 at opening, but the read
  // is not limited by it and delivers all five bytes.
  local_.Write("log", "12345");
  EXPECT_EQ(ReadAll(kChannel), "12345");
  EXPECT_EQ(ChannelFileRecord(kChannel)->count, 5u);
  EXPECT_TRUE(ChannelFileRecord(kChannel)->endOfFile);
}

// The older settings loader's channel has a buffer of one fixed size.
TEST_F(Files, TheOlderSettingsChannelTakesNoOtherBufferSize) {
  local_.Write("s", "s");
  EXPECT_FALSE(
      OpenChannel(kOlderSettingsChannel, ChannelKind::InternalUnflushed, ChannelMode::Output, OpenFlag::Buffered, ""));
  EXPECT_FALSE(IsChannelOpen(kOlderSettingsChannel));
  EXPECT_TRUE(OpenChannel(kOlderSettingsChannel, ChannelKind::InternalUnflushed, ChannelMode::Output, {}, ""));
  // The channel is still open for output from the call above; opening it again for input succeeds
  // without a close in between.
  EXPECT_TRUE(
      OpenChannel(kOlderSettingsChannel, ChannelKind::OlderSettingsFile, ChannelMode::Input, OpenFlag::Buffered, "s"));
  EXPECT_EQ(ReadAll(kOlderSettingsChannel), "s");
}

// Sent text goes through the national set, which spells out as two letters a letter that it has no place for. It
// does so while the translation of character sets is off, too.
TEST_F(Files, AnUploadSpellsOutTheLettersThatTheNationalSetLacks) {
  local_.Write("up", "\xC6s\xDF\xE9\r\n");  // Windows: AE ligature, s, sharp s, e acute
  SetSetting(Id::TextFileCharacterSet, TextFileCharacterSet::Windows);
  SetSettingOn(Id::ConvertMcsToNrc);
  const struct {
    NationalSet set;
    bool untranslated;
    std::string sent;
  } cases[] = {
      {NationalSet::French, false, "AEsss{\r\n"},
      {NationalSet::German, false, "AEs~\xE9\r\n"},
      {NationalSet::German, true, "AEs~\xE9\r\n"},
  };
  for (const auto& [set, untranslated, sent] : cases) {
    SetSetting(Id::NationalReplacementSet, set);
    SetSetting(Id::DisableTranslation, untranslated);
    ASSERT_TRUE(OpenChannel(kTransferChannel, ChannelKind::TextFile, ChannelMode::Input, {}, "up"));
    EXPECT_EQ(ReadAll(kTransferChannel), sent) << base::ToNumber(set);
    CloseChannel(kTransferChannel);
  }
}

TEST_F(Files, CopyRenameAndDelete) {
  local_.Write("a.txt", testing::RandomBytes(100'000));
  local_.Write("b.txt", "b");
  local_.Write("out/b.txt", "older");
  EXPECT_TRUE(CopyFiles(false, "*.txt", "out\\"));
  EXPECT_EQ(local_.Read("out/a.txt"), local_.Read("a.txt"));
  EXPECT_EQ(local_.Read("out/b.txt"), "b");

  const auto status = [](bool result) { return std::pair{result, base::ToNumber(App().commandErrorStatus)}; };
  // The same file is recognised despite the other case and the leading ".\", so it is never copied
  // onto itself.
  EXPECT_EQ(status(CopyFiles(false, "b.txt", ".\\B.TXT")), std::pair(false, 13));
  // A pattern that matches nothing is a success that still leaves a status, so the result alone
  // does not show that anything was copied.
  EXPECT_EQ(status(CopyFiles(false, "*.none", "out\\")), std::pair(true, 12048));
  EXPECT_EQ(status(CopyFiles(false, "*.txt", "one")), std::pair(false, 12398));
  // Only a trailing backslash makes the destination a folder, even when a folder of that name exists.
  EXPECT_EQ(status(CopyFiles(false, "*.txt", "out")), std::pair(false, 12398));
  EXPECT_EQ(status(CopyFiles(false, "*.txt", "")), std::pair(false, 12398));
  EXPECT_EQ(status(CopyFiles(false, "b.txt", "out")), std::pair(false, 15));
  EXPECT_EQ(status(CopyFiles(false, "*.txt", "nowhere\\")), std::pair(false, 15));
  // A rename does not replace an existing file, whereas the copy above overwrote out/b.txt.
  EXPECT_EQ(status(RenameFilePath(false, "a.txt", "b.txt")), std::pair(false, 18));
  EXPECT_EQ(status(DeleteFilePath(false, "c.txt")), std::pair(false, 10));
  // The delete relies on the rename before it, which && keeps in order. Afterwards b.txt alone is
  // listed, as the folder "out" does not count as a file.
  EXPECT_TRUE(RenameFilePath(false, "a.txt", "c.txt") && DeleteFilePath(false, "c.txt"));
  EXPECT_EQ(filk::MatchingFiles("*"), std::vector<std::string>{"b.txt"});

  const std::string before = GetCurrentDirectoryPath();
  EXPECT_FALSE(SetCurrentDirectoryPath("C:\\"));
  EXPECT_EQ(GetCurrentDirectoryPath(), before);
}

// The name of the last transfer's file begins after the last backslash or colon of its path.
TEST(TransferPath, TheNameFollowsTheLastBackslashOrColon) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\up\\report.txt", "report.txt"},
      {"C:report.txt", "report.txt"},
      {"SYS$DISK:[A]B.C", "[A]B.C"},
      {"host:dir:file", "file"},
      {"plain", "plain"},
      {"folder\\", ""},
  };
  for (const auto& [path, name] : cases) {
    // One path feeds both queries: false gives the name after the last separator and true the
    // whole path. A path that ends in a separator has an empty name.
    SetTransferDirectories(path);
    EXPECT_EQ(GetTransferDirectory(false), name) << path;
    EXPECT_EQ(GetTransferDirectory(true), path);
  }
}

TEST(Deadlines, ATimeOfDayThatHasPassedMeansTomorrow) {
  constexpr int kDay = 24 * 3600 * 1000;
  // Adding a day before the remainder keeps the time from going negative in the first minute after
  // midnight. At 00:00:30 it wraps to 23:59:30, which is still ahead today, and the distance is
  // the same: a day less a minute, or 1091 ticks. The tolerance covers rounding and the time
  // between the clock readings.
  const int64_t ticks = TickDeadline((MillisecondsOfDay() + kDay - 60'000) % kDay, true) - CurrentTick();
  EXPECT_NEAR(ticks, 1570909 - 1091, 100);
}

}  // namespace
}  // namespace terminal
