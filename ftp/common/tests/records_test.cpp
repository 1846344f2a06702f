#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ftp/common/password.h"
#include "ftp/common/registry_values.h"
#include "ftp/common/site.h"

namespace ftp {
namespace {

class RecordsTest : public testing::Test {
 protected:
  void TearDown() override { win::DeleteRegistryTree(HKEY_CURRENT_USER, "SOFTWARE\\Vantorel"); }

  static win::RegistryKey Key(const std::string& path) { return win::RegistryKey::Create(HKEY_CURRENT_USER, path); }
  static win::RegistryKey SiteKey(const std::string& name) { return Key(kSitesKey + name); }
  static std::vector<std::string> SiteNames() {
    std::vector<std::string> names;
    char name[MAX_PATH];
    for (CSiteEnum sites; sites.Next(name, MAX_PATH);) names.push_back(name);
    return names;
  }
  static CFtpSite Site(const char* name, const char* address = "host") {
    CFtpSite site;
    site.name = name;
    site.address = address;
    return site;
  }
  static CFtpSite UserSite(const std::string& password) {
    CFtpSite site = Site("A");
    site.anonymous = FALSE;
    site.savePassword = site.passthrough.savePassword = TRUE;
    site.password = site.passthrough.password = password;
    return site;
  }
};

TEST_F(RecordsTest, ANewSiteStoresItsDefaults) {
  Key("SOFTWARE\\Vantorel\\FTP Client\\Settings").WriteText("EMAIL-ADDRESS", "me@example.com");
  CFtpSite site = Site("A");
  EXPECT_EQ(site.password.View(), "me@example.com");
  site.proxy = ProxyKind{-1};
  ASSERT_TRUE(site.SaveUnlessDefault());
  const auto key = SiteKey("A");
  EXPECT_EQ(key.ValueNames().size(), 34);
  EXPECT_EQ(key.ReadNumber("TCP Port"), 21);
  EXPECT_EQ(key.ReadNumber("Case 83"), 2);
  EXPECT_EQ(key.ReadNumber("Translate Server"), 100);
  EXPECT_EQ(key.ReadNumber("Proxy"), 0xFFFFFFFF);
  CFtpSite loaded;
  EXPECT_TRUE(loaded.Load("A") && loaded.Equals(site));
}

// A template that lacks a value leaves the built-in one, never a port or time-out of 0.
TEST_F(RecordsTest, ATemplateLackingValuesKeepsTheBuiltInOnes) {
  SiteKey("Default").WriteText("Address", "template.example");
  const CFtpSite fresh;
  EXPECT_EQ(fresh.address.View(), "template.example");
  EXPECT_EQ(fresh.port, 21);
  EXPECT_EQ(fresh.connectTimeout, 120);
  EXPECT_EQ(fresh.sessionTimeout, 120);
  EXPECT_EQ(fresh.userName.View(), "anonymous");
}

// A name that would lead to another key, or that no key can have, reads nothing.
TEST_F(RecordsTest, LoadReadsOnlyTheKeyOfItsOwnName) {
  ASSERT_TRUE(Site("A", "inner.example").Save());
  SiteKey("A\\B").WriteText("Address", "nested.example");
  for (const std::string& name : {std::string{"A\\B"}, std::string(256, 'n')}) {
    CFtpSite site;
    EXPECT_FALSE(site.Load(name)) << name;
    EXPECT_TRUE(site.address.IsEmpty()) << name;
  }
  CFtpSite site;
  EXPECT_TRUE(site.Load("A") && site.address.View() == "inner.example");
}

TEST_F(RecordsTest, TheDefaultSiteIsATemplateThatNoNameOverwrites) {
  CFtpSite model = Site("Default", "");
  model.port = 2121;
  model.translation.clientSpacesPerTab = 4;
  ASSERT_TRUE(model.Save());
  EXPECT_FALSE(Site("default").SaveUnlessDefault());
  EXPECT_FALSE(Site("a\\b").Save());
  const CFtpSite fresh;
  EXPECT_EQ(fresh.port, 2121);
  EXPECT_EQ(fresh.translation.clientSpacesPerTab, 4);
  EXPECT_TRUE(fresh.address.IsEmpty());
}

TEST_F(RecordsTest, PasswordsAreScrambledAndKeptOnlyWhenAllowed) {
  for (const auto& [password, length] : {std::pair<std::string, size_t>{"pw", 68}, {std::string(200, '\xE9'), 404}}) {
    ASSERT_TRUE(UserSite(password).Save());
    EXPECT_EQ(SiteKey("A").ReadText("Password")->size(), length);
    CFtpSite loaded;
    loaded.Load("A");
    EXPECT_EQ(loaded.password.View(), password);
    EXPECT_EQ(loaded.passthrough.password.View(), password);
  }
  const auto nothingStored = [] {
    return SiteKey("A").ReadText("Password") == "" && Key(kFtpSettingsKey).ReadText("Passthrough Password") == "";
  };
  CFtpSite unsaved = UserSite("pw");
  unsaved.savePassword = unsaved.passthrough.savePassword = FALSE;
  EXPECT_TRUE(unsaved.Save() && nothingStored());
  Key(kFtpSettingsKey).WriteNumber("Disable Save Password", 1);
  EXPECT_TRUE(UserSite("pw").Save() && nothingStored());

  // Stored passwords are at most 1023 bytes long.
  CFtpString longest{std::string(1500, 'p').c_str()};
  ScramblePassword(longest);
  EXPECT_EQ(longest.View().size(), 2u * (1023 + 2));
  UnscramblePassword(longest);
  EXPECT_EQ(longest.View(), std::string(1023, 'p'));

  CFtpString tooShort{"0123456789"};
  UnscramblePassword(tooShort);
  EXPECT_TRUE(tooShort.IsEmpty());
}

TEST_F(RecordsTest, RenameRefusesTakenAndInvalidNames) {
  Site("A", "first").Save();
  Site("B", "second").Save();
  for (const char* name : {"b", "x\\y", "DEFAULT", ""}) EXPECT_FALSE(CFtpSite{}.Rename("A", name)) << name;
  EXPECT_EQ(SiteKey("A").ReadText("Address"), "first");
  EXPECT_EQ(SiteKey("B").ReadText("Address"), "second");
  EXPECT_TRUE(CFtpSite{}.Rename("A", "a"));
  EXPECT_TRUE(CFtpSite{}.Rename("B", "C"));
  EXPECT_EQ(SiteNames(), (std::vector<std::string>{"a", "C"}));
}

// Passwords count only where they are kept, and the passthrough settings only for a site that uses them.
TEST_F(RecordsTest, SitesAreEqualByWhatTheyKeep) {
  const struct {
    std::function<void(CFtpSite&)> change;
    bool equal;
  } cases[] = {
      {[](CFtpSite& s) { s.password = "other"; }, true},
      {[](CFtpSite& s) { s.savePassword = TRUE, s.password = "other"; }, false},
      {[](CFtpSite& s) { s.passthrough.serverName = "gate"; }, true},
      {[](CFtpSite& s) { s.proxy = ProxyKind::Passthrough, s.passthrough.serverName = "gate"; }, false},
      {[](CFtpSite& s) { s.proxy = ProxyKind::Passthrough, s.passthrough.password = "other"; }, true},
      {[](CFtpSite& s) { s.translation.serverSet = ServerCharacterSet{101}; }, false},
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    const auto& [change, equal] = cases[row];
    CFtpSite first = Site("A");
    first.savePassword = FALSE;
    first.password = "pw";
    first.passthrough.savePassword = FALSE;
    CFtpSite second = first;
    change(second);
    if (second.proxy == ProxyKind::Passthrough) first.proxy = second.proxy;
    EXPECT_EQ(first.Equals(second), equal) << "row " << row;
  }
}

// Each option index names one word of the block; the four numbers are no flags, and the flags no numbers.
TEST_F(RecordsTest, TranslationOptionsAreReachedByIndex) {
  constexpr int kWordOf[] = {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 13, 16, 14, 17};
  constexpr int32_t kValue = 77;
  for (int index = 0; index <= static_cast<int>(std::size(kWordOf)); ++index) {
    const auto option = TranslationOption{index};
    const bool known = index < static_cast<int>(std::size(kWordOf));
    const bool number = index == 2 || (index >= 9 && index <= 11);
    int32_t words[18] = {};
    CTranslationOptions options;
    std::memcpy(&options, words, sizeof words);
    EXPECT_EQ(options.SetFlag(option, TRUE), known && !number) << index;
    EXPECT_EQ(options.SetNumber(option, kValue), known && number) << index;
    EXPECT_EQ(options.Flag(option), known && !number ? TRUE : FALSE) << index;
    EXPECT_EQ(options.Number(option), known && number ? kValue : 0) << index;
    std::memcpy(words, &options, sizeof words);
    for (int word = 0; word < 18; ++word) {
      const int32_t expected = known && word == kWordOf[index] ? (number ? kValue : TRUE) : 0;
      EXPECT_EQ(words[word], expected) << "index " << index << ", word " << word;
    }
  }
}

TEST_F(RecordsTest, NamesAreDerivedFromAddresses) {
  Site("NAME").Save();
  const std::pair<const char*, const char*> cases[] = {
      {"FTP.name.tld", "Name (2)"},       {"ftp.a.b.tld", "A.b"}, {"host.name.tld", "Host.name.tld"}, {"ftp.x", "X"},
      {"ftp.default.com", "Default (2)"},
  };
  for (const auto& [address, name] : cases) {
    CFtpSite site = Site("", address);
    site.MakeUniqueName();
    EXPECT_EQ(site.name.View(), name);
  }
}

TEST_F(RecordsTest, SettingsFallBackWhenValuesAreMissingOrOfTheWrongType) {
  // A text is read through 260 bytes, its NUL included.
  constexpr size_t kLongestText = 259;
  CFtpSettings settings;
  settings.smartTypes.tenex = std::string(kLongestText, 'x');
  settings.smartTypes.ascii = "c";
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(CFtpSettings{}.smartTypes.tenex.View().size(), kLongestText);
  for (const size_t length : {kLongestText + 1, size_t{400}}) {
    Key(kFtpSettingsKey).WriteText("Smart Tenex", std::string(length, 'x'));
    EXPECT_EQ(CSmartTypes{}.ascii.View(), "txt,bat,htm,html,ini") << length;
    EXPECT_EQ(CSmartTypes{}.tenex.View(), "") << length;
  }
  Key(kFtpSettingsKey).DeleteValue("Smart Tenex");
  EXPECT_EQ(CSmartTypes{}.ascii.View(), "txt,bat,htm,html,ini");
  // Without stored settings the anonymous password is the older key's.
  win::DeleteRegistryTree(HKEY_CURRENT_USER, kFtpSettingsKey);
  const auto older = Key("SOFTWARE\\Vantorel\\FTP Client\\Settings");
  older.WriteText("EMAIL-ADDRESS", std::string(kLongestText, 'm'));
  EXPECT_EQ(CFtpSettings{}.emailAddress.View().size(), kLongestText);
  older.WriteText("EMAIL-ADDRESS", std::string(kLongestText + 1, 'm'));
  EXPECT_EQ(CFtpSettings{}.emailAddress.View(), "");

  Key(kClientSettingsKey).WriteNumber("IfFileExists Type", 12);
  EXPECT_EQ(CClientViewSettings{}.ifExists, IfExists::AskUser);
  Key(kClientSettingsKey).WriteNumber("Save Type", 1);
  Key(kClientSettingsKey).WriteText("Transfer Type", "abc");
  EXPECT_EQ(CClientViewSettings{}.ifExists, IfExists::Unique);
  EXPECT_EQ(CClientViewSettings{}.transferType, TransferType::Smart);
}

}  // namespace
}  // namespace ftp
