#include "terminal/settings/documents/documents.h"

#include "terminal/common/scrambler.h"
#include "terminal/shell/program/tests/session/session_test.h"

namespace terminal {
namespace {

using Id = SettingId;

class SettingsDocumentTest : public SessionTest {
 protected:
  std::string Path(const char* name) const { return folder_.WindowsPath(name); }
  DocumentResult Save(const char* name, DocumentKind kind = DocumentKind::Session) const {
    return SaveDocumentFile(kind, Path(name), SaveOption::Quiet);
  }
  DocumentResult Load(const char* name, DocumentKind kind = DocumentKind::Session) const {
    return LoadDocumentFile(kind, Path(name), LoadOption::Quiet);
  }
};

TEST_F(SettingsDocumentTest, ASavedFtpPasswordComesBackOnlyWhenPasswordsAreSaved) {
  SetSetting(Id::SavePasswords, true);
  SetSettingText(Id::FtpPassword, ScrambleSessionPassword("secret"));
  ASSERT_TRUE(Save("with.ksw"));
  SetSetting(Id::SavePasswords, false);
  ASSERT_TRUE(Save("without.ksw"));

  ResetSessionToDefaults();
  ASSERT_EQ(GetSettingString(Id::FtpPassword), "");
  ASSERT_TRUE(Load("with.ksw"));
  EXPECT_EQ(UnscrambleSessionPassword(GetSettingString(Id::FtpPassword)), "secret");
  ResetSessionToDefaults();
  ASSERT_TRUE(Load("without.ksw"));
  EXPECT_EQ(GetSettingString(Id::FtpPassword), "");
}

}  // namespace
}  // namespace terminal
