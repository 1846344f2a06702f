/*
 * Checks that settings survive the way to text and back, that a faulty text leaves the record
 * alone, and that the password stays out of listings. Each test starts from a fresh record of a
 * given type.
 */
#include "terminal/companions/vcomNGx/settings/settings_text.h"

#include <gtest/gtest.h>

namespace terminal::vcom {
namespace {

// Uses EXPECT because the ASSERT macros of GoogleTest can only be used in functions that return
// void.
ConnectionSettings OfType(std::string_view type) {
  ConnectionSettings settings;
  EXPECT_EQ(settings.SetText(Property::Type, type), Error::None);
  return settings;
}

TEST(ConnectionSettingsText, EverySettingRoundTrips) {
  for (const char* type : {"telnet", "com12", "LAT", "NSVT"}) {
    ConnectionSettings settings = OfType(type);
    for (const SettingInfo& setting : NamedSettings()) {
      if (setting.property == Property::Password) continue;
      // Picks a limit that is not the default, so that ChangedSettingsText has to list the
      // setting: TelnetPort goes from 23 to 65535, and a flag that is on goes to 0.
      const int other = setting.defaultValue == setting.maximum ? setting.minimum : setting.maximum;
      EXPECT_EQ(setting.IsText() ? settings.SetText(setting.property, "\"a\" b")
                                 : settings.SetNumber(setting.property, other),
                Error::None);
    }
    for (const std::string& text : {FullSettingsText(settings), ChangedSettingsText(settings)}) {
      ConnectionSettings copy = OfType(type);
      // Shows that the copy differs beforehand, so the match below must come from applying the
      // text.
      EXPECT_FALSE(copy.SameSettings(settings));
      EXPECT_EQ(ApplySettingsText(copy, text), Error::None);
      EXPECT_TRUE(copy.SameSettings(settings)) << text;
    }
  }
}

TEST(ConnectionSettingsText, AFaultyTextChangesNothing) {
  const std::pair<const char*, Error> cases[] = {
      {"Host a Colour red", Error::UnknownKeyword},
      {"Host a TelnetPort 65536", Error::InvalidValue},
      {"Host a TelnetPort", Error::MissingValue},
      {"Host a Baud 9600", Error::KeywordNotForType},
      {"Host \"a", Error::InvalidValue},
  };
  for (const auto& [text, error] : cases) {
    ConnectionSettings settings = OfType("TELNET");
    EXPECT_EQ(ApplySettingsText(settings, text), error) << text;
    // Host would make a TELNET record set up, so this shows that the valid first pair was not kept
    // either.
    EXPECT_FALSE(settings.IsSetUp());
  }
}

TEST(ConnectionSettingsText, ThePasswordIsNeverListed) {
  ConnectionSettings settings = OfType("TELNET");
  ASSERT_EQ(ApplySettingsText(settings, "host alpha password secret"), Error::None);
  EXPECT_EQ(settings.Text(Property::Password), "secret");
  EXPECT_EQ(ChangedSettingsText(settings), "Host alpha");
  EXPECT_EQ(FullSettingsText(settings).find("secret"), std::string::npos);
}

}  // namespace
}  // namespace terminal::vcom
