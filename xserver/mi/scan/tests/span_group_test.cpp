/*
 * Checks how SpanGroup gathers pieces of spans, cuts pixels out of them and hands them to a
 * painter. Recorder takes the painter's place and copies each call, so a test can count the calls
 * and compare their spans exactly. The tests append pieces, then subtract, fill or dispose, and
 * read the result back through the recorder, the list of a piece and the group's count and row
 * limits. A span is written as x, row and width.
 */
#include "xserver/mi/scan/span_group.h"

#include <gtest/gtest.h>

#include <vector>

namespace xserver {
namespace {

using Spans = std::vector<Span>;

// Keeps each call's spans as they were passed.
class Recorder : public SpanPainter {
 public:
  Recorder() : SpanPainter({-100, -100, 100, 100}) {}
  void PaintSpans(Ink, std::span<const Span> spans, SpanOrder order) override {
    // The argument is only a view, so a copy is needed to compare the spans after the group has
    // been emptied.
    calls.emplace_back(spans.begin(), spans.end());
    EXPECT_EQ(order, SpanOrder::ByRow);
  }
  void PaintBox(Ink, const BoxRec&) override { ADD_FAILURE(); }

  std::vector<Spans> calls;
};

TEST(SpanGroup, AnEmptyPieceChangesNothing) {
  SpanGroup group;
  group.Append({}, nullptr);
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_EQ(group.YMin(), SpanGroup::kEmptyYMin);
  EXPECT_EQ(group.YMax(), SpanGroup::kEmptyYMax);

  group.Append({{0, 4, 2}, {0, 9, 2}}, nullptr);
  EXPECT_EQ(group.YMin(), 4);
  EXPECT_EQ(group.YMax(), 9);
}

TEST(SpanGroup, SubtractingCutsRemovesAndSplitsSpans) {
  struct Case {
    Span cut;
    Spans left;
  };
  // The span under test covers x 10 to 19 of row 1. The cut at 13 to 15 therefore leaves 10 to 12
  // and 16 to 19, and a cut at 20 starts one pixel past the end.
  const Case cases[] = {
      {{10, 1, 10}, {}},                       // exactly covered
      {{5, 1, 20}, {}},                        // more than covered
      {{13, 1, 3}, {{10, 1, 3}, {16, 1, 4}}},  // strictly inside: a gap of the cut's pixels
      {{8, 1, 4}, {{12, 1, 8}}},               // the left end
      {{18, 1, 5}, {{10, 1, 8}}},              // the right end
      {{20, 1, 5}, {{10, 1, 10}}},             // touching only
      {{12, 2, 3}, {{10, 1, 10}}},             // another row
  };
  for (const Case& c : cases) {
    SpanGroup group;
    group.Append({{10, 1, 10}}, nullptr);
    group.Subtract(Spans{c.cut});
    const std::span<const Span> left = group.List(0);
    // std::span has no equality operator, so the list is copied into a vector first.
    EXPECT_EQ(Spans(left.begin(), left.end()), c.left) << c.cut.x << ',' << c.cut.y << ',' << c.cut.width;
  }

  // Each of several spans of a row is cut by the new piece.
  SpanGroup group;
  group.Append({{0, 1, 4}, {6, 1, 4}, {0, 2, 10}}, nullptr);
  // Row 1 loses 2 to 7, which is the end of its first span and the start of its second; row 2
  // loses 3 to 6 from its middle.
  group.Subtract(Spans{{2, 1, 6}, {3, 2, 4}});
  const std::span<const Span> left = group.List(0);
  EXPECT_EQ(Spans(left.begin(), left.end()), (Spans{{0, 1, 2}, {8, 1, 2}, {0, 2, 3}, {7, 2, 3}}));
}

TEST(SpanGroup, FillingPaintsEachPixelOnceAndEmptiesTheGroup) {
  SpanGroup group;
  Recorder painter;
  group.Append({{0, 0, 4}, {10, 1, 2}}, nullptr);
  group.Append({{4, 0, 3}, {5, 1, 20}, {-3, 2, 1}}, nullptr);
  group.Append({{1, 0, 2}, {-1, 2, 1}}, nullptr);
  // On row 0 the pieces cover 0 to 3, 4 to 6 and 1 to 2, which merge into seven pixels. On row 2
  // the gap at -2 keeps two spans apart.
  group.FillUnique(painter, Ink::Foreground);
  ASSERT_EQ(painter.calls.size(), 1u);
  EXPECT_EQ(painter.calls[0], (Spans{{0, 0, 7}, {5, 1, 20}, {-3, 2, 1}, {-1, 2, 1}}));
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_EQ(group.YMin(), SpanGroup::kEmptyYMin);
  EXPECT_EQ(group.YMax(), SpanGroup::kEmptyYMax);

  // One piece is painted as it stands, overlaps and all.
  const Spans overlapping{{0, 5, 4}, {2, 5, 4}, {9, 6, 1}};
  group.Append(overlapping, nullptr);
  group.FillUnique(painter, Ink::Foreground);
  ASSERT_EQ(painter.calls.size(), 2u);
  EXPECT_EQ(painter.calls[1], overlapping);

  // Filling piece by piece paints overlaps again.
  group.Append({{0, 3, 4}}, nullptr);
  group.Append({{2, 3, 4}}, nullptr);
  // Pixels 2 and 3 of row 3 are in both pieces, so they arrive in both calls.
  group.Fill(painter, Ink::Foreground);
  ASSERT_EQ(painter.calls.size(), 4u);
  EXPECT_EQ(painter.calls[2], (Spans{{0, 3, 4}}));
  EXPECT_EQ(painter.calls[3], (Spans{{2, 3, 4}}));
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_EQ(group.YMin(), SpanGroup::kEmptyYMin);
}

TEST(SpanGroup, ALaterPieceTakesItsPixelsFromTheOtherGroup) {
  SpanGroup foreground;
  SpanGroup background;
  background.Append({{0, 5, 10}}, nullptr);  // one row only
  // Row 5 takes x 4 and 5 out of the background's 0 to 9. Row 6 has no background row to cut.
  foreground.Append({{4, 5, 2}, {4, 6, 2}}, &background);
  const std::span<const Span> left = background.List(0);
  EXPECT_EQ(Spans(left.begin(), left.end()), (Spans{{0, 5, 4}, {6, 5, 4}}));

  // The piece stays in the group without its spans, so the count is still 1.
  foreground.Dispose();
  EXPECT_EQ(foreground.Count(), 1u);
  EXPECT_TRUE(foreground.List(0).empty());
}

}  // namespace
}  // namespace xserver
