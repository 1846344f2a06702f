#include "terminal/engine/emulator.h"
#include "terminal/program/window/tests/session/session_test.h"

namespace terminal {
namespace {

using Id = SettingId;

TEST_F(SessionTest, StoresWhatTheHandlerMakesOfAValue) {
  SetSetting(Id::TerminalType, TerminalType::Vt300Eight);
  EXPECT_EQ(GetSettingAs<TerminalType>(Id::TerminalType), TerminalType::Vt400Eight);
  SetSettingOn(Id::RealSound);
  EXPECT_FALSE(IsSettingOn(Id::RealSound));
  PutSettingValue(Id::DisplayRows, 200, CurrentSettings(), StoreFlag::Quiet);
  EXPECT_EQ(GetSetting(Id::DisplayRows), 172);
  EXPECT_EQ(SetSettingText(Id::TerminalIdName, "vt320"), SettingError::BadValue);
  EXPECT_EQ(GetSettingString(Id::TerminalIdName), "VT320");
  EXPECT_EQ(GetSettingAs<TerminalId>(Id::TerminalId), TerminalId::Vt320);
}

TEST_F(SessionTest, KeepsTheTransferLinkAndItsCharactersInStep) {
  SetSetting(Id::ZyvTransferLink, TransferLink::SevenBit);
  SetSetting(Id::ZyvTransferLink, TransferLink::EightBit);
  EXPECT_EQ(GetSetting(Id::ZyvPresentation), 'A');
  EXPECT_EQ(GetSetting(Id::ZyvStartCharacter), 2);
  EXPECT_EQ(GetSetting(Id::ZyvEndCharacter), 3);
  SetSetting(Id::ZyvStartCharacter, '(');
  EXPECT_EQ(GetSettingAs<TransferLink>(Id::ZyvTransferLink), TransferLink::UserDefined);
}

TEST_F(SessionTest, RefusesWhatAPermissionForbids) {
  SetSettingOff(Id::EnableTracing);
  SetSettingOn(Id::Capture);
  EXPECT_FALSE(IsSettingOn(Id::Capture));
  SetSettingOff(Id::ProfileUnlocked);
  SetSettingOn(Id::HostInitiatedCommands);
  EXPECT_FALSE(IsSettingOn(Id::HostInitiatedCommands));
}

TEST_F(SessionTest, EveryTerminalTypeCanBeEnteredAndLeft) {
  for (int type = 0; type <= static_cast<int>(TerminalType::Dg215); ++type) {
    SetSetting(Id::TerminalType, type);
    EXPECT_EQ(GetSetting(Id::TerminalType), type);
    SetSetting(Id::TerminalType, TerminalType::Vt400Seven);
    EXPECT_EQ(GetSetting(Id::DisplayRows), 24) << type;
    EXPECT_EQ(GetSetting(Id::DisplayColumns), 80) << type;
  }
}

}  // namespace
}  // namespace terminal
