/*
 * Checks the settings table, its lookups by name, and what happens when a value or text is stored
 * in the session's record or in a copy of it. The fixture starts each test from the built-in
 * defaults with a registry held in memory. Hooks that the tests install write to one shared event
 * log, so a test can compare which consequences a change had and in what order. A change made to a
 * copied record is compared with the same kind of change in the session, since reports, traces and
 * marks for saving depend on that difference.
 */
#include "terminal/common/settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/global_store.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/setting_hooks.h"
#include "terminal/common/settings/setting_keywords.h"

namespace terminal {
namespace {

using Id = SettingId;

// Shared by the hooks of every test here, which is why the fixture empties it before each one.
// Expectations compare the whole list, so an unexpected extra event fails a test as surely as a
// lacking one.
std::vector<std::string> events;

// An entry is the word, the setting's number and the value, joined by spaces: Note("range", id,
// 268) for setting 424 gives "range 424 268". Hooks that have no value to report leave the 0 at
// the end.
void Note(const char* what, SettingId id, int value = 0) {
  events.push_back(std::string(what) + ' ' + std::to_string(static_cast<int>(id)) + ' ' + std::to_string(value));
}

// Keeps numbers by name alone and ignores the path. Numbers are found only in the user's scope,
// and texts can be neither read nor written, so tests can see what happens when a text has no
// place to go.
class FakeRegistry : public RegistrySettingStore {
 public:
  std::optional<int> ReadNumber(Scope scope, const char*, const char* name) override {
    return scope == Scope::User && numbers.contains(name) ? std::optional(numbers[name]) : std::nullopt;
  }
  std::optional<std::string> ReadText(Scope, const char*, const char*) override { return std::nullopt; }
  bool WriteNumber(const char*, const char* name, int value) override {
    return numbers.insert_or_assign(name, value).second;
  }
  bool WriteText(const char*, const char*, std::string_view) override { return false; }
  void Delete(const char*, const char* name) override { numbers.erase(name); }

  std::map<std::string, int> numbers;
};

class Settings : public ::testing::Test {
 protected:
  // The stores and the range hook are connected last, so loading and resetting neither reach the
  // fake registry nor leave events. The reset is followed by clearing the marks, so that each test
  // begins with nothing to save.
  void SetUp() override {
    LoadSettingTable();
    ResetSettings(CurrentSettings(), DefaultSet::BuiltIn, StoreFlag::Internal);
    ClearSettingsModified(SettingsPart::All);
    events.clear();
    SettingStores().registry = &registry_;
    SettingStoreHooks().ReportValueOutOfRange = [](SettingId id, int value) { Note("range", id, value); };
  }
  // The store table holds a pointer to a member of this fixture, so it must be emptied before the
  // fixture is destroyed. Automation hooks are not covered here; a test that sets them clears them
  // itself.
  void TearDown() override {
    SettingStores() = {};
    SettingStoreHooks() = {};
    Scripts() = {};
  }

  FakeRegistry registry_;
};

TEST_F(Settings, TableHasItsOrderKeywordsAndUnixDefaults) {
  EXPECT_EQ(SettingOrder().size(), 663);
  EXPECT_EQ(SettingOrder()[1], Id{344});
  EXPECT_EQ(SettingOrder().back(), Id{662});
  EXPECT_EQ(GetSettingKeyword(Id{5}), "ALERT");
  // A setting without a keyword of its own is named by its number.
  EXPECT_EQ(GetSettingKeyword(Id{106}), "Mode 106");
  EXPECT_EQ(GetSettingString(Id{175}), "VT320");
  EXPECT_EQ(GetSettingString(Id{299}), "unxpeer2");
  EXPECT_FALSE(IsSettingOn(Id{97}) || IsSettingOn(Id{443}));
  EXPECT_EQ(FindSettingByName("terminaltype"), Id{446});
  EXPECT_EQ(FindSettingByName("EnableOLEAutomation"), Id::None);
  // A name may keep its mark; the one found last is kept, and neither that nor a miss changes an answer.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(FindSettingByName("(EnableOLEAutomation)"), Id{445});
    EXPECT_EQ(FindSettingByName("EnableOLEAutomation)"), Id{445});
    EXPECT_EQ(FindSettingByName("#terminaltype"), Id{446});
    EXPECT_EQ(FindSettingByName("NoSuchProperty"), Id::None);
  }
  // A default outside its own limits could not be stored again without being clamped, so every row
  // is checked.
  for (const SettingId id : SettingOrder()) {
    const SettingItem& item = GetSettingItem(id);
    EXPECT_TRUE(item.defaultValue >= item.minimum && item.defaultValue <= item.maximum) << item.internalName;
  }
}

// The limits and defaults that the transfers, the command language and the DDE server work with.
TEST_F(Settings, DefaultsAndLimitsAreThoseTheirUsersExpect) {
  const struct {
    SettingId id;
    int minimum, maximum, initial;
  } kRows[] = {
      {Id::TransferStartTimeout, 5, 9999, 25},
      {Id::TransferReceiveTimeout, 1, 9999, 15},
      {Id::TransferRetryLimit, 1, 9999, 10},
      {Id::OldZyvBlockSize, 64, 512, 478},
      {Id::BreakLength, 0, 9999, 275},
      {Id::DdeTimeout, 0, 255, 5},
      {Id::VariableCount, 10, 800, 10},
      {Id::VariableLength, 80, 32764, 80},
      {Id::SpacesPerTab, 1, 20, 8},
      {Id::FontSize, 5, 28, 12},
      {Id::FontWeight, 0, 900, 400},
      {Id::ZyvFrameSize, 32, 1024, 128},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(GetSettingKeyword(row.id));
    EXPECT_EQ(GetSettingMinimum(row.id), row.minimum);
    EXPECT_EQ(GetSettingMaximum(row.id), row.maximum);
    EXPECT_EQ(GetSettingDefault(row.id), row.initial);
  }
}

// Event traces and documents name settings by numbers that a damaged or later file may hold.
TEST_F(Settings, ANumberOutsideTheTableNamesNoSettingAndHoldsNoValue) {
  // The last setting is 662, so 663 is the first number past the end, and -1 lies before the
  // start. Storing a number there is ignored and reading gives 0, while storing a text is refused
  // with an error.
  for (const int number : {663, 30000, -1}) {
    const auto id = static_cast<SettingId>(number);
    EXPECT_EQ(GetSettingKeyword(id), "Mode " + std::to_string(number));
    EXPECT_FALSE(IsTextSetting(id));
    SetSetting(id, 5);
    EXPECT_EQ(GetSetting(id), 0);
    EXPECT_EQ(SetSettingText(id, "x"), SettingError::BadValue);
  }
}

TEST_F(Settings, ClampsBeforeNarrowingAndReportsOnlyForTheSession) {
  // Cut to one byte, 268 would become 12, a valid font size, and the mistake would go unseen.
  // Clamping first gives the maximum, 28.
  SetSetting(Id::FontSize, 256 + 12);
  EXPECT_EQ(GetSetting(Id::FontSize), 28);
  SettingsRecord copy = CurrentSettings();
  // The same trap in a copied record: 300 cut to a byte would be 44, but the limit of 255 is
  // stored.
  PutSettingValue(Id::DdeTimeout, 300, copy);
  EXPECT_EQ(copy.Number(Id::DdeTimeout), 255);
  SetSetting(Id::VariableLength, 32767);
  EXPECT_EQ(GetSetting(Id::VariableLength), 32764);
  // This value needs more than 16 bits and must come back whole.
  SetSetting(Id::TransferBytesTotal, 1 << 20);
  EXPECT_EQ(GetSetting(Id::TransferBytesTotal), 1 << 20);
  // The event carries the value as it was asked for, 268, and not the 28 that was stored. Clamping
  // in the copy adds no event.
  EXPECT_EQ(events, std::vector<std::string>{"range 424 268"});
}

TEST_F(Settings, ChecksAndCutsTexts) {
  // A text with a space is refused as a server name, and the earlier name stays.
  EXPECT_EQ(SetSettingText(Id::OleServerName, "A B"), SettingError::BadValue);
  EXPECT_EQ(GetSettingString(Id::OleServerName), "KESTA");
  // A name that is too long is cut instead of refused: of ten characters the first eight remain.
  SetSettingText(Id::DdeServerName, "0123456789");
  EXPECT_EQ(GetSettingString(Id::DdeServerName), "01234567");
  // A name in small letters is stored in capitals, and the store is still told that it was not a name.
  EXPECT_EQ(SetSettingText(Id::TerminalIdName, "vt220"), SettingError::BadValue);
  EXPECT_EQ(GetSettingString(Id::TerminalIdName), "VT220");
  // Storing the name also moves the numeric setting that belongs to it, so the two agree.
  EXPECT_EQ(GetSettingAs<TerminalId>(Id::TerminalId), TerminalId::Vt220);
  EXPECT_EQ(SetSettingText(Id::TerminalIdName, "vt9"), SettingError::BadValue);
  EXPECT_EQ(GetSettingString(Id::TerminalIdName), "VT220");
  EXPECT_EQ(SetSettingText(Id::TerminalIdName, "VT999"), SettingError::BadValue);
  // The number is stored directly here, and the text of the setting is then derived from it.
  SetSettingInternal(Id::G0, 255);
  EXPECT_EQ(GetSettingString(Id::G0), "NRC");
}

TEST_F(Settings, StoresCountedTextsAsFarAsTheirLength) {
  SettingsRecord copy = CurrentSettings();
  // The first byte is the count and the rest is the text: a count of 2 before "okay" stores "ok".
  // Storing into the copy leaves the session unmodified.
  EXPECT_EQ(SetSettingCountedIn(Id::Answerback, "\x02okay", copy), SettingError::None);
  EXPECT_EQ(copy.Text(Id::Answerback), "ok");
  EXPECT_FALSE(AnySettingsModified());
  EXPECT_EQ(SetSettingCounted(Id::Answerback, "\x03hi!there"), SettingError::None);
  EXPECT_EQ(GetSettingString(Id::Answerback), "hi!");
  EXPECT_TRUE(IsSettingsPartModified(SettingsPart::Terminal));
  // An empty input lacks even the count byte, so it is refused; it does not mean an empty text.
  EXPECT_EQ(SetSettingCounted(Id::Answerback, {}), SettingError::BadValue);
}

TEST_F(Settings, RecordsAChangeButNotItsConsequencesNorARefusal) {
  Scripts().IsRecording = [] { return true; };
  Scripts().RecordSetting = [](SettingId id) { Note("record", id); };
  // The hook plays both cases: a change of LocalEcho brings a second change with it, and a change
  // of SmoothScroll is refused by putting the old value back.
  SettingStoreHooks().ApplySettingChange = [](SettingId id, int, int old, SettingsRecord& record, StoreFlags) {
    if (id == Id::LocalEcho) SetSettingOn(Id::MarginBell);
    if (id == Id::SmoothScroll) PutSettingValue(id, old, record, StoreFlag::Internal);
  };
  SetSettingOff(Id::LocalEcho);
  SetSettingOn(Id::LocalEcho);
  SetSettingOn(Id::SmoothScroll);
  // Only switching LocalEcho on is recorded. Switching it off first changed nothing, MarginBell
  // was a consequence, and SmoothScroll ended where it began. The 0 is the default of Note, not
  // the setting's value.
  EXPECT_EQ(events, std::vector<std::string>{"record 117 0"});
}

// A setting that automation describes is recorded by itself, so that what its change brings is not; a text is recorded
// whatever record it went into, a number only from the session.
TEST_F(Settings, RecordsTextsOfAnyRecordAndNotWhatADescribedChangeBrings) {
  Scripts().IsRecording = [] { return true; };
  Scripts().RecordSetting = [](SettingId id) { Note("record", id); };
  // An empty description means that automation does not describe the setting, so only
  // SettingsTitle takes that path.
  Automation().DescribeSettingForScript = [](SettingId id, int) {
    return std::string(id == Id::SettingsTitle ? "SettingsTitle" : "");
  };
  SettingStoreHooks().SetSettingSpecial = [](SettingId id, std::string_view, SettingsRecord&, StoreFlags) {
    if (id == Id::SettingsTitle) SetSettingOn(Id::LocalEcho);
  };
  SettingsRecord copy = CurrentSettings();
  PutSettingText(Id::SettingsAuthor, "someone", copy);
  PutSettingValue(Id::MarginBell, true, copy);
  SetSettingText(Id::SettingsTitle, "a title");
  EXPECT_TRUE(IsSettingOn(Id::LocalEcho));
  // 392 is the author, recorded although it went into the copy, and 391 is the title. MarginBell
  // is absent because it is a number in a copy, and LocalEcho because the title's change brought
  // it.
  EXPECT_EQ(events, (std::vector<std::string>{"record 392 0", "record 391 0"}));
  // TearDown leaves these hooks alone, so without this line the description would still be in
  // force in later tests.
  Automation() = {};
}

TEST_F(Settings, StoresIntoOtherRecordsAndReappliesInTheSession) {
  // Equal old and new values are how the hook can tell a setting that is applied again from one
  // that has changed.
  SettingStoreHooks().ApplySettingChange = [](SettingId id, int value, int old, SettingsRecord& record, StoreFlags) {
    if (IsCurrent(record)) Note(value == old ? "again" : "apply", id, value);
  };
  SettingStoreHooks().SetSettingSpecial = [](SettingId id, std::string_view, SettingsRecord&, StoreFlags) {
    Note("special", id);
  };
  SettingsRecord copy = CurrentSettings();
  // The literal is split because a hexadecimal escape takes every hex digit that follows: written
  // in one piece, the letters a to f would become part of the count byte.
  EXPECT_EQ(SetSettingCountedIn(Id::Answerback,
                                "\x03"
                                "abcdef",
                                copy),
            SettingError::None);
  EXPECT_EQ(copy.Text(Id::Answerback), "abc");
  EXPECT_EQ(SetSettingCountedIn(Id::Answerback, "", copy), SettingError::BadValue);
  EXPECT_EQ(SetSettingTextIn(Id::SettingsTitle, "title", copy), SettingError::None);
  EXPECT_EQ(copy.Text(Id::SettingsTitle), "title");
  // Neither the text nor the counted text may reach the special hook when the record is a copy.
  EXPECT_TRUE(events.empty());

  // A character shows the record's for 0, else its default.
  PutSettingText(Id::BlockTerminator, "A", copy);
  EXPECT_EQ(FormatSettingValueIn(NameForm::Script, Id::BlockTerminator, 0, copy), "A");
  EXPECT_EQ(FormatSettingValueIn(NameForm::Script, Id::BlockTerminator, 65, copy),
            std::string(1, static_cast<char>(GetSettingDefault(Id::BlockTerminator))));

  // An internal store leaves no event, so the single event expected below comes from reapplying.
  SetSettingInternal(Id::LocalEcho, true);
  ReapplySetting(Id::LocalEcho);
  ReapplySetting(Id::SettingsTitle);
  EXPECT_EQ(events, std::vector<std::string>{"again 117 1"});
}

TEST_F(Settings, TracesAChangeOnlyWhenItHappensInTheSession) {
  Scripts().TraceEvent = [](TraceType type, int value) {
    events.push_back(std::to_string(int(type)) + '=' + std::to_string(value));
  };
  SetSettingOn(Id::EventTrace);
  // Drops whatever switching the trace on has itself traced, so that the list starts with the
  // first change under test.
  events.clear();
  SetSetting(Id::TerminalType, TerminalType::Wyse60);
  SetSettingOn(Id::LocalEcho);
  SetSettingOn(Id::LocalEcho);
  SetSetting(Id::ElapsedTime, 7);
  SettingsRecord copy = CurrentSettings();
  PutSettingValue(Id::MarginBell, true, copy);
  // The terminal type leaves two events and LocalEcho one. Storing LocalEcho a second time, the
  // elapsed time and the change in the copy leave none.
  EXPECT_EQ(events, (std::vector<std::string>{"31=1", "19=446", "19=117"}));
}

TEST_F(Settings, AChangeThatIsUndoneLeavesNothingToSave) {
  SetSetting(Id::DisplayRows, 30);
  EXPECT_TRUE(AnySettingsModified());
  EXPECT_FALSE(SettingsUnmodified());
  // 24 is the value that the reset gave, so the setting no longer differs and its mark goes away.
  SetSetting(Id::DisplayRows, 24);
  EXPECT_FALSE(AnySettingsModified());
  EXPECT_TRUE(SettingsUnmodified());
}

TEST_F(Settings, DocumentListEntriesNameTheirParts) {
  using enum SettingsPart;
  // The position in this array is the index in the list. Index 0, the last index and the negative
  // one below all give Other.
  const SettingsPart expected[] = {Other, All, KeyMap, Toolbars, Colors, Hotspots, Menus, Connection, Other};
  for (int index = 0; index < static_cast<int>(std::size(expected)); ++index) {
    EXPECT_EQ(SettingsPartByIndex(index), expected[index]) << index;
  }
  EXPECT_EQ(SettingsPartByIndex(-1), Other);
}

TEST_F(Settings, RegistryKeepsOnlyValidValuesThatDiffer) {
  // 7 is no valid choice for this setting, so the stored number is passed over and the setting
  // reads as Ask.
  registry_.numbers["SaveChanges"] = 7;
  EXPECT_EQ(GetSettingAs<SaveChanges>(Id::SaveChanges), SaveChanges::Ask);
  SetSettingOff(Id::ConfirmExit);
  EXPECT_EQ(registry_.numbers.at("ConfirmExit"), 0);
  SetSettingOn(Id::ConfirmExit);
  // On is the default, and a value equal to the default is removed from the registry instead of
  // being written.
  EXPECT_FALSE(registry_.numbers.contains("ConfirmExit"));
  // The fake registry refuses to write texts, and that failure comes back to the caller as
  // BadValue.
  EXPECT_EQ(SetSettingText(Id::CustomHelpFile, "x.hlp"), SettingError::BadValue);
}

TEST_F(Settings, AGlobalTextKeptNowhereReadsAsItsDefault) {
  // Names the texts that do have a place to be kept; the search below needs one that is outside
  // this list and is not held per session.
  const auto kept = [](SettingId id) {
    return GetSettingItem(id).flags.Has(SettingFlag::ConnectionItem) || id == Id::HostsFile ||
           id == Id::ConnectionType || id == Id::ConnectionSettings || id == Id::CustomHelpFile ||
           id == Id::CustomHelpMenuName || id == Id::ShortcutFolder || id == Id::SiteDefaults;
  };
  const std::span<const SettingId> order = SettingOrder();
  const auto found = std::ranges::find_if(order, [&](SettingId id) {
    return IsTextSetting(id) && !GetSettingItem(id).flags.Has(SettingFlag::PerSession) && !kept(id);
  });
  ASSERT_NE(found, order.end());
  SettingItem& item = GetSettingItem(*found);
  // This changes the shared table itself, so the old default must be put back before the test
  // ends. The check in between is an EXPECT, which does not leave the function on failure.
  const std::string_view saved = std::exchange(item.defaultText, "default");
  EXPECT_EQ(GetGlobalText(*found), "default");
  item.defaultText = saved;
  // This text does have a place in the registry, but the fake one holds no texts, so it reads as
  // empty.
  EXPECT_EQ(GetGlobalText(Id::CustomHelpFile), "");
}

TEST_F(Settings, ResetCanLeaveLockedSettings) {
  SetSetting(Id::DisplayRows, 30);
  SetSettingOn(Id::LocalEcho);
  // A setting that is not changeable counts as locked for KeepLocked, so the reset passes over its
  // 30 rows and still switches LocalEcho off.
  const ScopedFlags locked(GetSettingItem(Id::DisplayRows).flags, SettingFlag::Changeable, false);
  ResetSettings(CurrentSettings(), DefaultSet::Site, StoreFlag::KeepLocked);
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
  EXPECT_FALSE(IsSettingOn(Id::LocalEcho));
}

}  // namespace
}  // namespace terminal
