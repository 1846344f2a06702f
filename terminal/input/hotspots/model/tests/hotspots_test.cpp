#include <gtest/gtest.h>

#include "base/text.h"
#include "terminal/common/settings/settings.h"
#include "terminal/input/hotspots/model/hotspot_matching.h"
#include "terminal/input/hotspots/model/stored_hotspots.h"
#include "terminal/input/model/command_table.h"

namespace terminal {
namespace {

using Kind = ActionItem::Kind;

class Hotspots : public testing::Test {
  void SetUp() override { LoadSettingTable(); }
};

Hotspot Record(std::string text, bool matchCase = true) {
  Hotspot record;
  record.text = std::move(text);
  record.matchCase = matchCase;
  return record;
}

bool IsLetterOrDigit(char c) { return base::IsLetter(c) || base::IsDigit(c); }

std::vector<std::string> HitTexts(const HotspotList& list, std::string_view text, int screenRow = 0) {
  std::vector<std::string> texts;
  for (const HotspotHit& hit : FindHotspotHits(list, {text, {}, screenRow, IsLetterOrDigit}))
    texts.emplace_back(text.substr(hit.first, hit.end - hit.first));
  return texts;
}

TEST_F(Hotspots, StoredRecordByteByByte) {
  Hotspot record = Record("ab");
  record.description = "d";
  record.column = kNoHotspotColumn;
  record.action = *MakeAction({ActionItem::Of(Kind::Text, "x")});
  const base::ByteVector item = MakeHotspotItem(record);
  const base::ByteVector expected{1,  0, 0, 0, 1,   0,   0,    0, 0, 0,   0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
                                  1,  0, 0, 0, 1,   0,   0,    0, 0, 0,   0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 1, 0,
                                  11, 0, 0, 0, 'a', 'b', 'd',  // lengths, action length, texts
                                  11, 0, 6, 0, 7,   0,   0x17, 4, 0, 'D', 'x'};
  EXPECT_EQ(item, expected);
  const auto back = ReadHotspotRecord(item);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SameFields(record));

  const base::ByteVector header = MakeHotspotHeader({true, false, 3, 6}, 12);
  ASSERT_EQ(header.size(), 52u);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(header.data()) + 18), "12 hotspots");
  EXPECT_EQ(ReadHotspotHeader(header), (HotspotOptions{true, false, 3, 6}));
}

TEST_F(Hotspots, DamagedItemsAreRefusedWhole) {
  Hotspot record = Record("ab");
  record.action = *MakeAction({ActionItem::Of(Kind::Text, "x")});
  const base::ByteVector good = MakeHotspotItem(record);
  const auto changed = [&](size_t at, uint8_t value) {
    base::ByteVector bytes = good;
    bytes[at] = value;
    return bytes;
  };
  base::ByteVector longText = good;
  longText[32] = 81;  // past what the text may hold
  const base::ByteVector kDamaged[] = {
      changed(0, 2),                                      // another version
      changed(32, 40),                                    // a text past the item's end
      changed(40, 200),                                   // an action past the item's end
      changed(46, 7),                                     // an action of another type
      base::ByteVector(good.begin(), good.begin() + 43),  // cut inside the lengths
  };
  for (const base::ByteVector& bytes : kDamaged) EXPECT_FALSE(ReadHotspotRecord(bytes));
  longText.insert(longText.begin() + 44, 79, 'z');
  EXPECT_FALSE(ReadHotspotRecord(longText));

  const base::ByteVector header = MakeHotspotHeader({}, 2);
  EXPECT_TRUE(ReadHotspotItems({header, good, good}));
  EXPECT_FALSE(ReadHotspotItems({header, good, changed(32, 40)}));
  EXPECT_FALSE(ReadHotspotItems({changed(0, 2), good}));
  const auto read = ReadHotspotItems({header, changed(0, 2), good});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->list.GetHotspotCount(), 1u);
}

TEST_F(Hotspots, ListReadBackHasNewSerialIdsAndEqualRecords) {
  HotspotList list;
  Hotspot first = Record("http://", false);
  first.extend = true;
  first.action = *MakeAction({ActionItem::Of(Kind::BasicCommand, "Beep"), ActionItem::Of(CommandId::EditCopy)});
  Hotspot second = Record("F1");
  second.fixedPosition = true;
  second.row = 3;
  second.column = 7;
  list.AddHotspot(first);
  list.AddHotspot(second);

  std::vector<base::ByteVector> items{MakeHotspotHeader({}, list.GetHotspotCount())};
  for (const Hotspot& record : list.Records()) items.push_back(MakeHotspotItem(record));
  const auto stored = ReadHotspotItems(items);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->list.GetHotspotCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(stored->list.Records()[i].id, list.Records()[i].id);
    EXPECT_TRUE(stored->list.Records()[i].SameFields(list.Records()[i]));
  }
  EXPECT_FALSE(stored->list == list);
}

TEST_F(Hotspots, ListOperations) {
  HotspotList list;
  const uint32_t a = list.AddHotspot(Record("one"));
  const uint32_t b = list.AddHotspot(Record("two"));
  EXPECT_NE(a, b);
  const HotspotList copy = list;
  EXPECT_TRUE(copy == list);

  EXPECT_FALSE(list.RemoveHotspot(b + 100));
  EXPECT_TRUE(copy == list);
  Hotspot changed = *list.GetHotspot(a);
  changed.text = "three";
  EXPECT_TRUE(list.ReplaceHotspot(changed));
  EXPECT_FALSE(copy == list);
  EXPECT_FALSE(list.GetHotspot(0));

  Hotspot duplicate = Record("two");
  EXPECT_TRUE(list.FindEqualHotspot(duplicate));
  duplicate.id = b;  // the record itself is no duplicate
  EXPECT_FALSE(list.FindEqualHotspot(duplicate));
  EXPECT_TRUE(list.RemoveHotspot(b));
  EXPECT_EQ(list.GetHotspotCount(), 1u);
}

TEST_F(Hotspots, SortingOrder) {
  HotspotList list;
  Hotspot anyColumn = Record("zzzz");
  anyColumn.columnRule = false;
  Hotspot noCase = Record("x", false);
  list.AddHotspot(anyColumn);
  list.AddHotspot(noCase);
  list.AddHotspot(Record("b"));
  list.AddHotspot(Record("a"));
  list.AddHotspot(Record("longer"));
  list.SortHotspotList();
  std::vector<std::string> texts;
  for (const Hotspot& record : list.Records()) texts.push_back(record.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"longer", "a", "b", "x", "zzzz"}));
}

TEST_F(Hotspots, Recognition) {
  HotspotList list;
  Hotspot address = Record("http://", false);
  address.extend = true;
  list.AddHotspot(address);
  Hotspot key = Record("F1", false);
  key.wholeWord = true;
  list.AddHotspot(key);

  EXPECT_EQ(HitTexts(list, "see HTTP://a.b/c?d=1 now"), (std::vector<std::string>{"HTTP://a.b/c?d=1"}));
  EXPECT_EQ(HitTexts(list, "(http://a.b/c) and http://e.f."), (std::vector<std::string>{"http://a.b/c", "http://e.f"}));
  EXPECT_EQ(HitTexts(list, "<http://a> F1, f1 xF1 F10 F1"), (std::vector<std::string>{"http://a", "F1", "f1", "F1"}));
  EXPECT_TRUE(HitTexts(list, "http:/ F").empty());

  // Earlier records claim their cells first.
  HotspotList overlapping;
  overlapping.AddHotspot(Record("abc"));
  overlapping.AddHotspot(Record("bcd"));
  EXPECT_EQ(HitTexts(overlapping, "abcd bcd"), (std::vector<std::string>{"abc", "bcd"}));

  // Cells that are not text match nothing.
  const bool blocked[] = {false, true, false, false};
  EXPECT_TRUE(FindHotspotHits(overlapping, {"abcd", blocked, 0, IsLetterOrDigit}).empty());
}

// With double-byte characters a hit never starts on a character's second byte, and upper-casing leaves those bytes.
TEST_F(Hotspots, DoubleByteText) {
  const auto isLead = [](char c) {
    return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0x9F;
  };
  HotspotList list;
  list.AddHotspot(Record("AB", false));
  // 0x82 0x61 is one character whose second byte is "a".
  const std::string text =
      "\x82"
      "aB AB";
  std::vector<size_t> starts;
  for (const HotspotHit& hit : FindHotspotHits(list, {text, {}, 0, IsLetterOrDigit, +isLead}))
    starts.push_back(hit.first);
  EXPECT_EQ(starts, (std::vector<size_t>{4}));
  starts.clear();
  for (const HotspotHit& hit : FindHotspotHits(list, {text, {}, 0, IsLetterOrDigit})) starts.push_back(hit.first);
  EXPECT_EQ(starts, (std::vector<size_t>{1, 4}));
}

TEST_F(Hotspots, FixedPosition) {
  HotspotList list;
  Hotspot record = Record("MENU");
  record.fixedPosition = true;
  record.row = 2;
  record.column = 4;
  list.AddHotspot(record);
  EXPECT_EQ(HitTexts(list, "MENUMENU", 2), (std::vector<std::string>{"MENU"}));
  EXPECT_EQ(FindHotspotHits(list, {"MENUMENU", {}, 2, IsLetterOrDigit}).front().first, 4u);
  EXPECT_TRUE(HitTexts(list, "MENUMENU", 1).empty());
}

TEST(HotspotChords, ButtonsAndSecondClicks) {
  EXPECT_EQ(ChordButton(HotspotChord::Right), 2);
  EXPECT_EQ(ChordButton(HotspotChord::MiddleDoubleClick), 1);
  EXPECT_FALSE(IsSecondClickChord(HotspotChord::Right));
  EXPECT_TRUE(IsSecondClickChord(HotspotChord::LeftDoubleClick));
}

}  // namespace
}  // namespace terminal
