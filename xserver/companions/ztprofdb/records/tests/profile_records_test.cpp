#include "xserver/companions/ztprofdb/records/profile_records.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace ztprofdb;

TEST(ProfileRecords, AWrittenDatabaseReadsBackTheSame) {
  ProfileDatabase database{.disableAutoAddUser = true};
  database.users.push_back({"alice", "C:\\profiles\\alice.ztp", "C:\\users\\alice"});
  database.users.push_back({"Bob Smith", "C:\\profiles\\Bob_Smith.ztp", ""});
  const ProfileDatabase read = ParseProfileDatabase(FormatProfileDatabase(database));
  EXPECT_TRUE(read.disableAutoAddUser);
  ASSERT_EQ(read.users.size(), 2u);
  EXPECT_EQ(read.users[0].user, "alice");
  EXPECT_EQ(read.users[0].profileFile, "C:\\profiles\\alice.ztp");
  EXPECT_EQ(read.users[0].text, "C:\\users\\alice");
  EXPECT_EQ(read.users[1].user, "Bob Smith");
  EXPECT_EQ(read.users[1].text, "");
}

TEST(ProfileRecords, RecordsThatCannotBeTrustedAreDropped) {
  const std::string tooLong(kMaxFieldLength + 1, 'x');
  const std::string text =
      "; comment\n"
      "[Other]\nName=ghost\n"
      "[User]\nProfile=C:\\p\\nameless.ztp\n"
      "[User]\nName=carol\nProfile=" +
      tooLong +
      "\n"
      "[User]\nName=dave\nnonsense line\nProfile=C:\\p\\dave.ztp\n"
      "[USER]\nName=DAVE\nProfile=C:\\p\\other.ztp\n"
      "[options]\nDisableAutoAddUser=x\n";
  const ProfileDatabase read = ParseProfileDatabase(text);
  EXPECT_FALSE(read.disableAutoAddUser);
  ASSERT_EQ(read.users.size(), 1u);
  EXPECT_EQ(read.users[0].user, "dave");
  EXPECT_EQ(read.users[0].profileFile, "C:\\p\\dave.ztp");
  EXPECT_EQ(FindUser(read, " Dave "), &read.users[0]);
  EXPECT_EQ(FindUser(read, "carol"), nullptr);
}

TEST(ProfileRecords, AProfileFileNameStaysInsideItsFolder) {
  const struct {
    const char* user;
    const char* fileName;
  } cases[] = {
      {"alice", "alice"},     {"..\\..\\windows\\win", "_.._.._windows_win"},
      {"a/b:c*d", "a_b_c_d"}, {"..", "_._"},
      {"ANNA.", "ANNA_"},     {"j.doe", "j.doe"},
  };
  for (const auto& [user, fileName] : cases) EXPECT_EQ(ProfileFileNameFor(user), fileName) << user;
}

// A name that Windows takes for a device, with or without an extension, would send the profile there.
TEST(ProfileRecords, AProfileFileNameNamesNoDevice) {
  const struct {
    const char* user;
    const char* fileName;
  } cases[] = {
      {"con", "_con"},           {"NUL", "_NUL"},      {"Aux", "_Aux"},        {"prn.x", "_prn.x"}, {"com1", "_com1"},
      {"LPT9.doe", "_LPT9.doe"}, {"com0", "_com0"},    {"console", "console"}, {"com10", "com10"},  {"lpt", "lpt"},
      {"x.con", "x.con"},        {"conin$", "conin_"},
  };
  for (const auto& [user, fileName] : cases) EXPECT_EQ(ProfileFileNameFor(user), fileName) << user;
  ProfileDatabase database;
  const UserProfile* added = AddUser(database, "nul", "C:\\p");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->profileFile, "C:\\p\\_nul.ini");
}

TEST(ProfileRecords, ANewUserGetsAFileOfItsOwn) {
  ProfileDatabase database;
  const UserProfile* first = AddUser(database, "a:b", "C:\\p");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->profileFile, "C:\\p\\a_b.ini");
  EXPECT_EQ(first->text, "");
  const UserProfile* second = AddUser(database, "a*b", "C:\\p");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->profileFile, "C:\\p\\a_b-2.ini");
  EXPECT_EQ(AddUser(database, "A:B", "C:\\p"), nullptr);  // known already
  EXPECT_EQ(AddUser(database, "", "C:\\p"), nullptr);
  EXPECT_EQ(AddUser(database, "two\nlines", "C:\\p"), nullptr);
  EXPECT_EQ(AddUser(database, "x", std::string(kMaxFieldLength, 'f')), nullptr);
  EXPECT_EQ(database.users.size(), 2u);
}

}  // namespace
}  // namespace testing
