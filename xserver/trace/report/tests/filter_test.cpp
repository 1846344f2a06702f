// The output filter: its file layout, its lists and what it lets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xserver/trace/report/trace_filter.h"

namespace xserver::trace {
namespace {

// Checks three sides of the output filter: the lists of names, the bytes that Save writes and Load
// reads, and the level that RecordLevel returns for a client, message, kind and code. Two of the
// tests save one filter, load the bytes into another and question the second, so writing and
// reading are checked together. They also patch saved bytes by offset or append words to them,
// which ties them to the file layout. Load changes a filter in place, so what the bytes do not
// cover keeps the value it had.
TEST(TraceFilter, ListsAreInTheOrderOfTheirNames) {
  EXPECT_EQ(TraceFilter::ItemCount(TraceFilterKind::Requests), 121);
  EXPECT_EQ(TraceFilter::ItemCount(TraceFilterKind::Events), 33);
  EXPECT_EQ(TraceFilter::ItemCount(TraceFilterKind::Replies), 41);
  EXPECT_EQ(TraceFilter::ItemCount(TraceFilterKind::Errors), 17);
  EXPECT_EQ(TraceFilter::ItemName(TraceFilterKind::Requests, TraceFilter::ItemCode(TraceFilterKind::Requests, 0)),
            "AllocColor");
  EXPECT_EQ(TraceFilter::ItemName(TraceFilterKind::Requests, TraceFilter::ItemCode(TraceFilterKind::Requests, 1)),
            "AllocColorCells");
  EXPECT_EQ(TraceFilter::ItemName(TraceFilterKind::Events, TraceFilter::ItemCode(TraceFilterKind::Events, 0)),
            "ButtonPress");
  // Alphabetical whatever the case: KeymapNotify before KeyPress, MappingNotify before MapRequest.
  std::vector<std::string> events;
  for (int position = 0; position < TraceFilter::ItemCount(TraceFilterKind::Events); ++position)
    events.push_back(
        TraceFilter::ItemName(TraceFilterKind::Events, TraceFilter::ItemCode(TraceFilterKind::Events, position)));
  const auto at = [&events](std::string_view name) { return std::ranges::find(events, name) - events.begin(); };
  EXPECT_EQ(at("KeymapNotify") + 1, at("KeyPress"));
  EXPECT_EQ(at("KeyPress") + 1, at("KeyRelease"));
  EXPECT_EQ(at("MapNotify") + 1, at("MappingNotify"));
  EXPECT_EQ(at("MappingNotify") + 1, at("MapRequest"));
  // Positions count from 0 and error codes from 1. Position 17 is one past the last of the 17
  // errors and gives code 0, and the ranges have no names at all.
  EXPECT_EQ(TraceFilter::ItemCode(TraceFilterKind::Errors, 0), 1);
  EXPECT_EQ(TraceFilter::ItemCode(TraceFilterKind::Errors, 17), 0);
  EXPECT_EQ(TraceFilter::ItemName(TraceFilterKind::Ranges, 1), "");
}

TEST(TraceFilter, FilesHoldRangesOnlyWhenTheyAreUsed) {
  TraceFilter filter;
  filter.SetLevel(TraceFilterKind::Events, 0);
  const base::ByteVector plain = filter.Save();
  EXPECT_EQ(plain.size(), kFilterFileSize);
  EXPECT_FALSE(filter.Changed());

  TraceFilter loaded;
  loaded.Load(plain);
  EXPECT_FALSE(loaded.RangesActive());
  // Events were saved at level 0 and so print nothing, while requests keep the default level 3.
  EXPECT_EQ(loaded.RecordLevel(1, 5, TraceFilterKind::Events, 12), 0);
  EXPECT_EQ(loaded.RecordLevel(1, 5, TraceFilterKind::Requests, 8), 3);

  filter.SetRange(FilterRange::ClientsOn, kRangeOn);
  filter.SetRange(FilterRange::LowestClient, 2);
  filter.SetRange(FilterRange::HighestClient, 2);
  const base::ByteVector ranged = filter.Save();
  EXPECT_EQ(ranged.size(), kFilterFileWithRanges);
  loaded.Load(ranged);
  EXPECT_TRUE(loaded.RangesActive());
  // The clients allowed are 2 to 2, so client 1 gets level 0 whatever its message is, and client 2
  // keeps the level of the kind.
  EXPECT_EQ(loaded.RecordLevel(1, 5, TraceFilterKind::Requests, 8), 0);
  EXPECT_EQ(loaded.RecordLevel(2, 5, TraceFilterKind::Requests, 8), 3);
  EXPECT_EQ(loaded.ConnectionLevel(3, 5, ConnectionRecord::Open), 0);

  // A switch is stored as 3 for on and 0 for off; any other value but 0, as a check box state of 1, reads as on.
  constexpr size_t kClientSwitch = 1272;
  constexpr size_t kMessageSwitch = 1284;
  EXPECT_EQ(ranged[kClientSwitch], 3);
  EXPECT_EQ(ranged[kMessageSwitch], 0);
  base::ByteVector earlier(ranged);
  earlier[kClientSwitch] = 0;
  earlier[kMessageSwitch] = 1;
  // The lowest and highest message are little-endian words, so writing their low bytes is enough
  // to give 4.
  for (const size_t at : {1288u, 1292u}) earlier[at] = 4;  // messages 4 to 4
  TraceFilter old;
  old.Load(earlier);
  EXPECT_EQ(old.RecordLevel(1, 4, TraceFilterKind::Requests, 8), 3);
  EXPECT_EQ(old.RecordLevel(1, 5, TraceFilterKind::Requests, 8), 0);
}

TEST(TraceFilter, CodesThatAreNotStoredKeepTheirValues) {
  TraceFilter filter;
  filter.SetAll(TraceFilterKind::Requests, false);
  const base::ByteVector file = filter.Save();
  TraceFilter loaded;
  loaded.Load(file);
  // The file stores request codes up to 128. The cleared flag of 128 comes through, while 129
  // keeps the set flag of the filter that loads.
  EXPECT_FALSE(loaded.Flag(TraceFilterKind::Requests, 128));
  EXPECT_TRUE(loaded.Flag(TraceFilterKind::Requests, 129));
  EXPECT_EQ(loaded.RecordLevel(1, 1, TraceFilterKind::Requests, 130), 3);
  // A short file changes only what it holds; a range count above six reads six values.
  TraceFilter partial;
  // The first 20 bytes do not reach the flag of request 5, so it stays set although the whole file
  // would clear it.
  partial.Load(base::ByteSpan(file).first(20));
  EXPECT_TRUE(partial.Flag(TraceFilterKind::Requests, 5));
  base::ByteVector many(file);
  // The first word is the range count, 1000, and six values follow: client switch 3, clients 1 to
  // 1, message switch 0, messages 0 to 0. The closing 9 is a seventh value and must not be read.
  for (const uint32_t value : {1000u, 3u, 1u, 1u, 0u, 0u, 0u, 9u}) {
    for (int shift = 0; shift < 32; shift += 8) many.push_back(static_cast<uint8_t>(value >> shift));
  }
  TraceFilter counted;
  counted.Load(many);
  EXPECT_EQ(counted.Range(FilterRange::LowestClient), 1);
  EXPECT_EQ(counted.Range(FilterRange::HighestMessage), 0);
}

}  // namespace
}  // namespace xserver::trace
