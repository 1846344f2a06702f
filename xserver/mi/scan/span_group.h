// Gathers the pieces of one wide line (polygons, joins, caps, dashes), each a list of spans, so that they can be
// painted together with every pixel at most once.
#pragma once

#include <span>
#include <vector>

#include "xserver/mi/scan/span_painter.h"

namespace xserver {

class SpanGroup {
 public:
  // The range of an empty group.
  static constexpr int kEmptyYMin = 32767;
  static constexpr int kEmptyYMax = -32767;

  // Takes a piece whose spans come in order of increasing y; a piece without spans is dropped. When another group
  // is given, the piece's pixels are taken out of it, so that where the two meet the later piece wins.
  void Append(std::vector<Span> list, SpanGroup* other);
  // Takes the pixels of the spans, which come in order of increasing y, out of every piece.
  void Subtract(std::span<const Span> list);
  // Paints the group with one call that touches every pixel once; a group of one piece is painted as it stands.
  // Leaves the group empty.
  void FillUnique(SpanPainter& painter, Ink ink);
  // Paints each piece by itself, so that pixels where pieces overlap are painted again, and leaves the group empty.
  void Fill(SpanPainter& painter, Ink ink);
  // Gives back the spans of every piece; the pieces themselves stay, empty.
  void Dispose();

  std::size_t Count() const { return lists_.size(); }
  std::span<const Span> List(std::size_t index) const { return lists_[index]; }
  int YMin() const { return ymin_; }
  int YMax() const { return ymax_; }

 private:
  void Empty();

  std::vector<std::vector<Span>> lists_;
  int ymin_ = kEmptyYMin;
  int ymax_ = kEmptyYMax;
};

}  // namespace xserver
