#include "xserver/frontend/changes/pending_changes.h"

#include <gtest/gtest.h>

#include "xserver/core/report/report.h"

namespace testing {
namespace {

using namespace xserver;
using XMessage = xserver::Message;

// Each message reads as its number.
std::string NumberText(XMessage message, Inserts) { return "#" + std::to_string(static_cast<int>(message)); }

class PendingChangesTest : public Test {
 protected:
  PendingChangesTest() { reportHooks.Format = &NumberText; }
  ~PendingChangesTest() override { reportHooks.Format = nullptr; }

  const std::string reset = "#" + std::to_string(static_cast<int>(XMessage::ChangesNeedReset));
  const std::string restart = "#" + std::to_string(static_cast<int>(XMessage::ChangesNeedRestart));
  PendingChanges changes;
};

TEST_F(PendingChangesTest, ListsEachChangeOnceUnderItsKind) {
  changes.Begin();
  changes.NoteResetNeeded(XMessage{805});
  changes.NoteResetNeeded(XMessage{806});
  changes.Begin();  // another page keeps what the first one gathered
  changes.NoteResetNeeded(XMessage{805});
  changes.NoteRestartNeeded(XMessage{809});
  EXPECT_EQ(changes.End(true), reset + "\n\n\t#805\n\t#806\n\n" + restart + "\n\n\t#809");
  EXPECT_TRUE(changes.ResetPending());
  EXPECT_TRUE(changes.RestartPending());
}

TEST_F(PendingChangesTest, WithoutClientsAResetIsNotToldButStillPending) {
  changes.Begin();
  changes.NoteResetNeeded(XMessage{805});
  EXPECT_EQ(changes.End(false), "");
  EXPECT_TRUE(changes.ResetPending());
  changes.Forget();
  EXPECT_FALSE(changes.ResetPending());
}

TEST_F(PendingChangesTest, NotesNothingOutsideASessionAndAtMost32OfAKind) {
  changes.NoteResetNeeded(XMessage{805});
  EXPECT_EQ(changes.End(true), "");
  EXPECT_FALSE(changes.ResetPending());
  changes.Begin();
  for (int id = 1; id <= 40; ++id) changes.NoteRestartNeeded(XMessage{id});
  const std::string notice = changes.End(true);
  EXPECT_NE(notice.find("\t#32"), std::string::npos);
  EXPECT_EQ(notice.find("\t#33"), std::string::npos);
}

}  // namespace
}  // namespace testing
