#include <gtest/gtest.h>

#include "terminal/common/settings/settings.h"
#include "terminal/program/window/tests/session/session_test.h"

namespace terminal {
namespace {

using Id = SettingId;

using PermissionChanges = SessionTest;

// The BASIC switch carries its local and its host use with it both ways. The command-language switch gives the
// language back to the user only: the host gets it back when that is allowed by itself.
TEST_F(PermissionChanges, AllowingALanguageAgainGivesBackWhatItsSwitchCarries) {
  const struct {
    SettingId language, local, host;
    bool hostFollows;
  } kLanguages[] = {{Id::EnableYcl, Id::EnableYclLocal, Id::HostInitiatedCommands, false},
                    {Id::EnableBasic, Id::EnableBasicLocal, Id::EnableBasicHost, true}};
  for (const auto& use : kLanguages) {
    SCOPED_TRACE(static_cast<int>(use.language));
    ASSERT_TRUE(IsSettingOn(Id::ProfileUnlocked));
    SetSettingOn(use.host);
    SetSettingOff(use.language);
    EXPECT_FALSE(IsSettingOn(use.local) || IsSettingOn(use.host));
    SetSettingOn(use.language);
    EXPECT_TRUE(IsSettingOn(use.local));
    EXPECT_EQ(IsSettingOn(use.host), use.hostFollows);
    SetSettingOff(use.host);
    SetSettingOn(use.host);
    EXPECT_TRUE(IsSettingOn(use.host) && IsSettingOn(use.language));

    // Allowing the host allows the language, for the user as well.
    SetSettingOff(use.language);
    SetSettingOn(use.host);
    EXPECT_TRUE(IsSettingOn(use.language) && IsSettingOn(use.local) && IsSettingOn(use.host));
  }
}

// Each use of a language keeps the default language one that the user may run, by its own rule.
TEST_F(PermissionChanges, KeepsTheDefaultLanguageRunnable) {
  SetSetting(Id::DefaultScriptLanguage, ScriptLanguage::Ycl);
  SetSettingOff(Id::EnableYclLocal);
  EXPECT_EQ(GetSettingAs<ScriptLanguage>(Id::DefaultScriptLanguage), ScriptLanguage::Basic);
  SetSettingOn(Id::EnableYclLocal);
  SetSettingOff(Id::EnableBasicLocal);
  EXPECT_EQ(GetSettingAs<ScriptLanguage>(Id::DefaultScriptLanguage), ScriptLanguage::Ycl);
  SetSetting(Id::DefaultScriptLanguage, ScriptLanguage::Basic);
  EXPECT_EQ(GetSettingAs<ScriptLanguage>(Id::DefaultScriptLanguage), ScriptLanguage::Ycl);
}

}  // namespace
}  // namespace terminal
