#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "base/text.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/settings/settings.h"
#include "terminal/settings/format/color_texts.h"
#include "terminal/settings/format/older_file.h"

namespace terminal {
namespace {

using namespace std::string_literals;
using Id = SettingId;

std::string Header(int kind, int length, int version = 0) {
  base::ByteWriter out;
  return std::string(base::AsText(out.Text("ZYV ").U32(length).U16(kind).U16(0).U16(0).U16(version).View()));
}

std::string ItemOf(int id, const std::string& data) {
  return std::string(base::AsText(base::ByteWriter().U16(id).U16(data.size()).Text(data).View()));
}

template <class Contents>
DocumentError ReadItems(SectionKind kind, const std::string& items, int version = 1) {
  LoadSettingTable();
  const std::string all = items + ItemOf(510, "");
  const auto contents = std::make_unique<Contents>();
  return ReadContents(Section{kind, false, version, base::AsBytes(all)}, *contents);
}

template <class Contents>
Contents RoundTrip(const Contents& contents) {
  LoadSettingTable();
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, contents);
  const base::ByteVector bytes = out.Finish().value();
  base::ByteReader in(bytes);
  FileHeader header;
  EXPECT_EQ(ReadFileHeader(in, header), DocumentError::None);
  Contents read;
  EXPECT_EQ(ReadContents(ReadSections(in).value().at(0), read), DocumentError::None);
  return read;
}

TEST(DocumentFormat, WritesTheBytesOfADocument) {
  LoadSettingTable();
  SettingsRecord record = GetDefaultRecord(DefaultSet::BuiltIn);
  record.holdsGlobals = false;
  PutSettingValue(Id::DisplayRows, 30, record);
  PutSettingText(Id::Answerback, "hi", record);
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, record);
  const std::string items =
      ItemOf(502, "no scheme name") + ItemOf(210, "\3\0\2hi"s) + ItemOf(210, "\x53\0\x1E\0"s) + ItemOf(510, "");
  std::string terminal = Header(101, items.size());
  terminal[10] = 1;
  EXPECT_EQ(base::AsText(out.Finish().value()), Header(100, 5) + "\2\6\0\1\1"s + terminal + items + Header(199, 0, 1));
}

TEST(DocumentFormat, WritesOnlyTheKindsOfTheSectionTable) {
  EXPECT_FALSE(GetSectionVersion(SectionKind::FileHeader));
  EXPECT_EQ(GetSectionVersion(SectionKind::TabStops)->version, 1);
  EXPECT_EQ(GetSectionVersion(SectionKind::End)->name, "[END SECTION]");
  DocumentWriter out(DocumentType::Session);
  out.WriteSectionHeader(SectionKind::Prefix);
  out.WriteSectionEnd();
  EXPECT_FALSE(out.Finish());
}

TEST(DocumentFormat, ChecksTheFileHeader) {
  const std::string prefix = "\1\3\0\0\0\0\0\0\x75\0\0\0\0\0\0\0"s;
  const std::pair<std::string, int> cases[] = {{Header(100, 5) + "\2\6\0\1\1"s, 0},
                                               {prefix + Header(100, 4) + "\2\6\0\1"s, 0},
                                               {prefix + Header(101, 0), 3},
                                               {"", 4},
                                               {"plain text, not a document", 5},
                                               {Header(100, 300) + std::string(300, '\1'), 6},
                                               {"\1\3\0\6\0\7"s, 9},
                                               {Header(100, 5) + "\1\6\0\1\1"s, 19},
                                               {Header(100, 4) + "\2\6\0\0"s, 27},
                                               {Header(100, 0), 27}};
  for (const auto& [bytes, expected] : cases) {
    base::ByteReader in(base::AsBytes(bytes));
    FileHeader header;
    DocumentError error = ReadFileHeader(in, header);
    if (error == DocumentError::None) error = CheckFileSignature(DocumentKind::Session, header);
    EXPECT_EQ(static_cast<int>(error), expected);
  }
}

TEST(DocumentFormat, RefusesValuesThatCannotBe) {
  constexpr auto kDamaged = DocumentError::Damaged;
  const auto nested = [](int kind, const std::string& items) {
    return ItemOf(504, "") + Header(kind, items.size() + 4) + items + ItemOf(510, "");
  };
  const auto menu = [&](char count, char kind) {
    return nested(
        120, ItemOf(260, count + "\0\0\0"s) + ItemOf(261, kind + std::string(17, '\0')) + ItemOf(262, "\4\0\6\0"s));
  };
  EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, ItemOf(210, "\3\0\x09hi"s)), kDamaged);
  EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, ItemOf(502, std::string(269, 'x'))), DocumentError::None);
  EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, ItemOf(502, std::string(270, 'x'))),
            DocumentError::ItemTooLong);
  EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, "\xD2\0\xFF\xFF"s), kDamaged);
  // A text longer than its setting holds.
  EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, ItemOf(210, "\3\0\x28"s + std::string(40, 'a'))),
            kDamaged);
  // A setting that this version does not know is passed over, whatever its number.
  for (const std::string& number : {"\xFF\xFF"s, "\xFF\x7F"s}) {
    EXPECT_EQ(ReadItems<SettingsRecord>(SectionKind::Terminal, ItemOf(210, number + "\1\0"s)), DocumentError::None);
  }
  // A placement from an older file may be shorter; what it lacks is zero.
  EXPECT_EQ(ReadItems<PlacementContents>(SectionKind::WindowPlacement, ItemOf(204, "short")), DocumentError::None);
  EXPECT_EQ(ReadItems<RestrictionContents>(SectionKind::Restrictions, ItemOf(236, "\x97\2")), kDamaged);
  EXPECT_EQ(ReadItems<KeyMapContents>(SectionKind::KeyMap, nested(104, ItemOf(231, "\7\0\1\0A\0\0"s))), kDamaged);
  // A nested section whose header is cut short or lacks its magic, and one whose items are cut short.
  const std::string table = nested(104, ItemOf(510, ""));
  const std::pair<std::string, DocumentError> broken[] = {
      {ItemOf(504, "") + Header(104, 4).substr(0, 10), DocumentError::BadSectionHeader},
      {"\xF8\1\0\0XYZ "s + table.substr(8), DocumentError::BadSectionHeader},
      {ItemOf(504, "") + Header(104, 40) + ItemOf(510, ""), kDamaged}};
  for (const auto& [items, expected] : broken) {
    EXPECT_EQ(ReadItems<KeyMapContents>(SectionKind::KeyMap, items), expected);
  }
  EXPECT_EQ(ReadItems<MenuContents>(SectionKind::Menus, menu(1, 5)), DocumentError::None);
  for (const std::string& items : {menu(0, 5), menu(9, 5), menu(1, 3), menu(1, 9)}) {
    EXPECT_EQ(ReadItems<MenuContents>(SectionKind::Menus, items), kDamaged);
  }
  EXPECT_EQ(ReadItems<TabStopContents>(SectionKind::TabStops, "", 0), DocumentError::OldTabStops);
  StoredAttributeColors colors{};
  colors[3].foreground = 16;
  EXPECT_EQ(ReadItems<ColorContents>(SectionKind::Colors, ItemOf(202, AttributeColorsText(colors, 1))), kDamaged);
}

TEST(DocumentFormat, ReadsBackAllThatItWrites) {
  std::vector<int> columns(999);
  std::iota(columns.begin(), columns.end(), 0);
  EXPECT_EQ(RoundTrip(TabStopContents{columns}).columns, columns);
  EXPECT_EQ(RoundTrip(FunctionKeyContents{{{31, 2, std::string(255, 'k')}}}).keys.at(0).text.size(), 255);
  EXPECT_TRUE(RoundTrip(ColorContents{{}, {}, {}, StoredAttributeOptions{false, false, true}}).options->bold);
  const WindowPlacement placement{{-5, 6, 700, 500, ShowState::Maximized}, {1, 2, 3, 4}, true};
  EXPECT_EQ(RoundTrip(PlacementContents{placement}).placement, placement);

  ToolbarData toolbar{
      {.x = 3, .visible = true, .options = {.labels = true}, .dock = DockSide::Left, .version = 6, .name = "Mine"},
      {{"Go", "Tip", "Says go", {9, 0, 6, 0, 5, 0, 18, 1, 0}, {1, 2}, {}, ToolbarButton::kSeparator}}};
  EXPECT_EQ(RoundTrip(ToolbarContents{{toolbar}}).toolbars.at(0), toolbar);
  // An action list of many items, and a picture from an older file, may be longer than what most items hold.
  const base::ByteVector longAction(4000, 1);
  const StoredKeyTable keys{258, 1, {{.code = 'A', .action = longAction}}};
  const KeyMapContents keyMap{keys, {{.button = 1, .action = longAction}}};
  const KeyMapContents readKeyMap = RoundTrip(keyMap);
  EXPECT_EQ(readKeyMap.keys->keys.at(0).action, longAction);
  EXPECT_EQ(readKeyMap.mouse.at(0).action, longAction);
  MenuItem item{.kind = MenuItemKind::Command, .command = 5, .caption = "Go", .action = longAction};
  EXPECT_EQ(RoundTrip(MenuContents{MenuModel{item}, {}}).main->at(0), item);
  EXPECT_EQ(RoundTrip(HotspotContents{{{1, 2}, longAction}}).items.at(1), longAction);
  // A linked document's name may be longer than what the colour section's own items hold.
  const std::string linkedName = "C:\\" + std::string(255, 'n');
  DocumentWriter linking(DocumentType::Session);
  linking.WriteLinkSection(SectionKind::Colors, linkedName);
  const base::ByteVector linkingBytes = linking.Finish().value();
  base::ByteReader linkingIn(linkingBytes);
  FileHeader linkingHeader;
  ASSERT_EQ(ReadFileHeader(linkingIn, linkingHeader), DocumentError::None);
  std::string readName;
  EXPECT_EQ(ReadLink(ReadSections(linkingIn).value().at(0), readName), DocumentError::None);
  EXPECT_EQ(readName, linkedName);
  toolbar.buttons.at(0).action = longAction;
  toolbar.buttons.at(0).largePicture.assign(UINT16_MAX, 7);
  EXPECT_EQ(RoundTrip(ToolbarContents{{toolbar}}).toolbars.at(0), toolbar);
}

TEST(DocumentFormat, AToolbarThatCannotBeWrittenLeavesAnEmptyEntry) {
  const ToolbarData tooLarge{{.name = "Large"}, {{.largePicture = base::ByteVector(UINT16_MAX + 1, 7)}}};
  const ToolbarData plain{{.name = "Plain"}, {}};
  DocumentWriter out(DocumentType::Toolbars);
  WriteContents(out, ToolbarContents{{tooLarge, plain}});
  const base::ByteVector bytes = out.Finish().value();
  // The file header and its data, the outer header, item 504: the given-up toolbar's header, with no length and no
  // complete bit, and the next toolbar's item 504 right behind it.
  constexpr size_t kGivenUp = 16 + 5 + 16 + 4;
  EXPECT_EQ(base::AsText(base::ByteSpan(bytes).subspan(kGivenUp, 20)), Header(102, 0, 1) + "\xF8\1\0\0"s);
  base::ByteReader in(bytes);
  FileHeader header;
  ASSERT_EQ(ReadFileHeader(in, header), DocumentError::None);
  ToolbarContents read;
  ASSERT_EQ(ReadContents(ReadSections(in).value().at(0), read), DocumentError::None);
  ASSERT_EQ(read.toolbars.size(), 1u);
  EXPECT_STREQ(read.toolbars[0].description.name, "Plain");

  DocumentWriter lastFails(DocumentType::Toolbars);
  WriteContents(lastFails, ToolbarContents{{plain, tooLarge}});
  EXPECT_FALSE(lastFails.Finish());
}

TEST(DocumentFormat, AToolbarThatCannotBeReadCostsOnlyItself) {
  const auto nested = [](const std::string& items) {
    return ItemOf(504, "") + Header(102, items.size() + 4, 1) + items + ItemOf(510, "");
  };
  std::string good(168, '\0');
  good.replace(100, 4, "Good");
  const std::string all =
      nested(ItemOf(241, std::string(28, '\0')) + ItemOf(510, "")) + nested(ItemOf(240, good)) + ItemOf(510, "");
  ToolbarContents read;
  ASSERT_EQ(ReadContents(Section{SectionKind::Toolbars, false, 1, base::AsBytes(all)}, read), DocumentError::None);
  ASSERT_EQ(read.toolbars.size(), 1u);
  EXPECT_STREQ(read.toolbars[0].description.name, "Good");
}

TEST(DocumentFormat, KeepsAPasswordOnlyOnRequestAndScrambled) {
  LoadSettingTable();
  SettingsRecord record = CurrentSettings();
  PutSettingText(Id::FtpPassword, "secret", record);
  EXPECT_EQ(RoundTrip(record).Text(Id::FtpPassword), "");
  PutSettingValue(Id::SavePasswords, true, record);
  const std::string stored = RoundTrip(record).Text(Id::FtpPassword);
  EXPECT_NE(stored, "secret");
  EXPECT_EQ(UnscrambleSessionPassword(stored), "secret");
}

OlderFile ReadOlder(const std::string& bytes) {
  LoadSettingTable();
  return ReadOlderFile(base::AsBytes(bytes), [](int, base::ByteReader&) { return false; });
}

TEST(OlderFile, RefusesWhatItCannotRead) {
  EXPECT_EQ(ReadOlder("\1\3\0\6\0\7"s).error, OlderFileError::NewerFormat);
  EXPECT_EQ(ReadOlder("\1\3\0\7\0\6"s).error, OlderFileError::OtherProduct);
  EXPECT_EQ(ReadOlder("\1\2\0\6\0"s).error, OlderFileError::BadVersionRecord);
  EXPECT_EQ(ReadOlder("\2"s).error, OlderFileError::NotSettings);
  EXPECT_EQ(ReadOlder("\1\3\0\6\0\6\3\xFF\xFF"s).error, OlderFileError::Damaged);
  // Records longer than what they may hold, and a command beyond the last.
  const std::string version = "\1\3\0\6\0\6"s;
  EXPECT_EQ(ReadOlder(version + "\x0C\x44\0"s + std::string(68, 'c') + "\0"s).error, OlderFileError::Damaged);
  EXPECT_EQ(ReadOlder(version + "\x0C\x43\0"s + std::string(67, 'c') + "\0"s).error, OlderFileError::None);
  EXPECT_EQ(ReadOlder(version + "\x0A\2\0\xC9\2\0"s).error, OlderFileError::Damaged);
  EXPECT_EQ(ReadOlder(version + "\x0A\2\0\xC8\2\0"s).error, OlderFileError::None);
  EXPECT_EQ(ReadOlder(version + "\7\0\0\4\x24\0"s + std::string(36, 't') + "\xFF\0"s).error, OlderFileError::Damaged);
}

TEST(OlderFile, ConvertsTheValuesOfAnEarlierProduct) {
  // Wide columns and the old terminal type 5; record 15 holds what would be an end tag.
  const OlderFile file =
      ReadOlder("\1\3\0\3\0\5"s + "\2\6\0\x32\0\1\xB0\0\5"s + "\x0F\1\0\0"s + "\4\2\0\x08\x10"s + "\0"s);
  EXPECT_EQ(file.Type(), DocumentType::Session);
  EXPECT_EQ(file.tabStops, (std::vector<int>{8, 16}));
  SettingsRecord record;
  FillRecord(file, record);
  EXPECT_EQ(record.Number(Id::DisplayColumns), 132);
  EXPECT_EQ(record.As<TerminalType>(Id::TerminalType), TerminalType::Vt400Eight);
  EXPECT_TRUE(record.IsOn(Id::InverseVideo));
  EXPECT_EQ(OlderFileTitle(base::AsBytes("\1\3\0\6\0\6\3\5\0\x87\1My\0"s)), "My");
}

TEST(ColorScheme, OlderAttributeNumbersTakeTodaysNumbering) {
  EXPECT_EQ(RemapColorIndexText("0,7,0,3,4,12"), "0,8,0,4,5,12");
  // The version stays, one-digit numbers after it change, and 10 to 15 stay.
  EXPECT_EQ(RemapColorIndexText("6,5, 6,\t8,15,1,9,10"), "6,6, 3,\t7,15,1,9,10");
}

TEST(ColorScheme, OptionsSkipTheBlanksBeforeTheirNumbers) {
  EXPECT_EQ(ParseAttributeOptions(" 2, 0,\t1, 1"), (StoredAttributeOptions{false, true, true}));
  EXPECT_EQ(ParseAttributeOptions("1, 0, 1"), (StoredAttributeOptions{false, true, false}));
  // A field of blanks only is a missing one, and a missing option is set.
  EXPECT_EQ(ParseAttributeOptions("2, ,0,  "), (StoredAttributeOptions{true, false, true}));
}

TEST(ColorScheme, ReadsTheCurrentSectionsOrTheOlderOnes) {
  StoredPalette defaults{};
  std::iota(defaults.begin(), defaults.end(), 100u);
  const std::string sixteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
  std::string pairs = "2";
  for (int entry = 0; entry < 16; ++entry) pairs += entry == 0 ? ",3,7" : ",15,0";
  const auto scheme = [&](std::map<std::string, std::string> texts) {
    return ReadColorScheme([&](const char* section) { return texts[section]; }, defaults);
  };

  const ColorScheme current = scheme({{kSchemeAttributesSection, pairs}, {kSchemePalettesSection, sixteen}});
  ASSERT_TRUE(current.complete);
  EXPECT_EQ((current.attributes[0]), (StoredColorPair{3, 7}));  // background first
  EXPECT_EQ(current.palette[15], 16u);
  EXPECT_EQ(current.options, (StoredAttributeOptions{true, true, false}));

  // The older attribute text is renumbered, and the older palette gives way to the default one.
  const ColorScheme older = scheme({{kOlderSchemeAttributesSection, pairs},
                                    {kOlderSchemePalettesSection, sixteen},
                                    {kSchemeOptionsSection, "2,0,1,"}});
  ASSERT_TRUE(older.complete);
  EXPECT_EQ((older.attributes[0]), (StoredColorPair{4, 8}));
  EXPECT_TRUE(std::ranges::equal(older.palette, defaults));
  EXPECT_EQ(older.options, (StoredAttributeOptions{false, true, true}));

  EXPECT_FALSE(scheme({{kSchemePalettesSection, sixteen}}).complete);
  const ColorScheme noPalette = scheme({{kSchemeAttributesSection, pairs}});
  EXPECT_FALSE(noPalette.complete);
  EXPECT_EQ(noPalette.attributes.size(), 16u);
  // A short text keeps what it did hold.
  const ColorScheme shortPairs =
      scheme({{kSchemeAttributesSection, pairs.substr(0, pairs.size() - 2)}, {kSchemePalettesSection, sixteen}});
  EXPECT_FALSE(shortPairs.complete);
  EXPECT_EQ(shortPairs.attributes.size(), 15u);
  EXPECT_TRUE(shortPairs.palette.empty());
  // A short current palette does not fall back on the older one.
  const ColorScheme shortPalette = scheme(
      {{kSchemeAttributesSection, pairs}, {kSchemePalettesSection, "1,2,3"}, {kOlderSchemePalettesSection, sixteen}});
  EXPECT_FALSE(shortPalette.complete);
  EXPECT_EQ(shortPalette.palette, (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace terminal
