#include <gtest/gtest.h>

#include "terminal/common/settings/settings.h"
#include "terminal/program/window/tests/session/session_test.h"

namespace terminal {
namespace {

using Id = SettingId;

using PermissionChanges = SessionTest;

// A host may run commands only when that was allowed by itself: allowing a language does not allow it.
TEST_F(PermissionChanges, AllowingALanguageAgainLetsOnlyTheUserRunIt) {
  const struct {
    SettingId language, local, host;
  } kLanguages[] = {{Id::EnableYcl, Id::EnableYclLocal, Id::HostInitiatedCommands},
                    {Id::EnableBasic, Id::EnableBasicLocal, Id::EnableBasicHost}};
  for (const auto& use : kLanguages) {
    SCOPED_TRACE(static_cast<int>(use.language));
    ASSERT_TRUE(IsSettingOn(Id::ProfileUnlocked));
    SetSettingOn(use.host);
    SetSettingOff(use.language);
    EXPECT_FALSE(IsSettingOn(use.local) || IsSettingOn(use.host));
    SetSettingOn(use.language);
    EXPECT_TRUE(IsSettingOn(use.local));
    EXPECT_FALSE(IsSettingOn(use.host));
    SetSettingOn(use.host);
    EXPECT_TRUE(IsSettingOn(use.host) && IsSettingOn(use.language));

    // Allowing the host allows the language, for the user as well.
    SetSettingOff(use.language);
    SetSettingOn(use.host);
    EXPECT_TRUE(IsSettingOn(use.language) && IsSettingOn(use.local) && IsSettingOn(use.host));
  }
}

}  // namespace
}  // namespace terminal
