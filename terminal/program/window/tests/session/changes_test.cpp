/*
 * Checks what becomes of a value on its way into a session setting. A handler may replace it,
 * bring other settings into step with it or refuse it, so the tests read the settings back instead
 * of relying on the value they passed.
 */
#include "terminal/common/settings/modified_parts.h"
#include "terminal/engine/emulator.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

using Id = SettingId;

TEST_F(SessionTest, StoresWhatTheHandlerMakesOfAValue) {
  SetSetting(Id::TerminalType, TerminalType::Vt300Eight);
  EXPECT_EQ(GetSettingAs<TerminalType>(Id::TerminalType), TerminalType::Vt400Eight);
  SetSettingOn(Id::RealSound);
  EXPECT_FALSE(IsSettingOn(Id::RealSound));
  // 200 rows are more than the setting takes and are cut to 172, also when stored quietly.
  PutSettingValue(Id::DisplayRows, 200, CurrentSettings(), StoreFlag::Quiet);
  EXPECT_EQ(GetSetting(Id::DisplayRows), 172);
  // The result alone does not tell what is stored: after BadValue the name is expected in
  // capitals, with the terminal's id in step.
  EXPECT_EQ(SetSettingText(Id::TerminalIdName, "vt320"), SettingError::BadValue);
  EXPECT_EQ(GetSettingString(Id::TerminalIdName), "VT320");
  EXPECT_EQ(GetSettingAs<TerminalId>(Id::TerminalId), TerminalId::Vt320);
}

// Checking what a field holds tries it on a copy: the session's setting, the connection that keeps it and the
// modified mark are left alone.
TEST_F(SessionTest, CheckingAFieldChangesNoSetting) {
  constexpr int kField = 100;
  const HWND dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  CreateWindowExA(0, "EDIT", "a title tried", WS_CHILD, 0, 0, 150, 20, dialog,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kField)), nullptr, nullptr);
  // A connection's setting, which the connection keeps.
  const std::string before = GetSettingString(Id::TelnetTerminal);
  // With the mark cleared first, a mark seen after the check could only come from the check
  // itself.
  ClearSettingsModified(SettingsPart::Connection);
  EXPECT_TRUE(SettingControls{dialog}.ValidateSettingField(kField, Id::TelnetTerminal, 0));
  EXPECT_EQ(GetSettingString(Id::TelnetTerminal), before);
  EXPECT_FALSE(IsSettingsPartModified(SettingsPart::Connection));
  DestroyWindow(dialog);
}

TEST_F(SessionTest, KeepsTheTransferLinkAndItsCharactersInStep) {
  SetSetting(Id::ZyvTransferLink, TransferLink::SevenBit);
  // Coming from SevenBit makes this a change whatever the link was at the start.
  SetSetting(Id::ZyvTransferLink, TransferLink::EightBit);
  EXPECT_EQ(GetSetting(Id::ZyvPresentation), 'A');
  EXPECT_EQ(GetSetting(Id::ZyvStartCharacter), 2);
  EXPECT_EQ(GetSetting(Id::ZyvEndCharacter), 3);
  // An opening parenthesis instead of 2 no longer fits the eight-bit link, so the link itself
  // turns to UserDefined.
  SetSetting(Id::ZyvStartCharacter, '(');
  EXPECT_EQ(GetSettingAs<TransferLink>(Id::ZyvTransferLink), TransferLink::UserDefined);
}

TEST_F(SessionTest, RefusesWhatAPermissionForbids) {
  // The permission has to go first; the attempt to switch the setting on is then dropped.
  SetSettingOff(Id::EnableTracing);
  SetSettingOn(Id::Capture);
  EXPECT_FALSE(IsSettingOn(Id::Capture));
  SetSettingOff(Id::ProfileUnlocked);
  SetSettingOn(Id::HostInitiatedCommands);
  EXPECT_FALSE(IsSettingOn(Id::HostInitiatedCommands));
}

TEST_F(SessionTest, EveryTerminalTypeCanBeEnteredAndLeft) {
  // Dg215 is taken as the last type and the numbers before it as free of gaps; a type added behind
  // it would not be tried.
  for (int type = 0; type <= static_cast<int>(TerminalType::Dg215); ++type) {
    SetSetting(Id::TerminalType, type);
    EXPECT_EQ(GetSetting(Id::TerminalType), type);
    SetSetting(Id::TerminalType, TerminalType::Vt400Seven);
    // Whatever screen a type brings, going back to Vt400Seven must restore 24 rows of 80 columns.
    EXPECT_EQ(GetSetting(Id::DisplayRows), 24) << type;
    EXPECT_EQ(GetSetting(Id::DisplayColumns), 80) << type;
  }
}

}  // namespace
}  // namespace terminal
