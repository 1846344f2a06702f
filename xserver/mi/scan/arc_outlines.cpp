// The arcs of one request. The bodies, caps and joins of a chain of arcs are gathered, so that no pixel of the chain is
// painted twice.
#include "xserver/mi/scan/arc_ends.h"
#include "xserver/mi/scan/arc_pieces.h"
#include "xserver/mi/scan/arc_span_accumulator.h"
#include "xserver/mi/scan/arc_span_table.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// Each body, cap or join is scanned into spans_ and moved at once to accumulator_, which merges it
// with the rest until Paint. The painter and the stroke are held by reference and must outlive the
// chain.
class ArcChain {
 public:
  ArcChain(SpanPainter& painter, const Stroke& stroke) : painter_(painter), stroke_(stroke), spans_(painter.Bounds()) {}

  void AddBody(const ArcShape& arc) {
    if (!InSight(arc)) return;
    miArcOutline(spans_, arc, stroke_.width);
    Gather();
  }

  void AddCap(const ArcPieceList& list, const ArcCap& cap) {
    // Start caps are recorded before their piece is added, so the index may lie past the end.
    if (cap.piece >= list.pieces.size()) return;
    miCapArc(spans_, list.pieces[cap.piece].arc, cap.end, stroke_);
    Gather();
  }

  void AddJoin(const ArcPieces& lists, const ArcJoin& join) {
    const auto& following = lists[join.second.ink].pieces;
    // The first piece was in its list when the join was made; the second may only have been
    // expected.
    if (join.second.piece >= following.size()) return;
    miJoinArcs(spans_, lists[join.first.ink].pieces[join.first.piece].arc, following[join.second.piece].arc, stroke_);
    Gather();
  }

  void Paint(Ink ink) { accumulator_.Flush(painter_, ink); }

  void PaintWholeEllipse(const ArcShape& arc) {
    if (!InSight(arc)) return;
    miDrawFullEllipse(spans_, arc, stroke_.width);
    // One ellipse's spans do not overlap, so they need no merging.
    spans_.Flush(painter_, SpanOrder::Any);
  }

 private:
  bool InSight(const ArcShape& arc) const {
    const int margin = stroke_.width / 2 + 1;
    return BoxAt(arc.x - margin, arc.y - margin, arc.width + 2 * margin, arc.height + 2 * margin)
        .Overlaps(spans_.Bounds());
  }

  void Gather() {
    accumulator_.Add(spans_.Spans());
    spans_.Clear();
  }

  SpanPainter& painter_;
  const Stroke& stroke_;
  SpanList spans_;
  ArcSpanAccumulator accumulator_;
};

void DrawPieces(ArcChain& chain, const ArcPieces& lists, Ink ink) {
  const ArcPieceList& list = lists[ink];
  // The counts in a piece are running totals: if two rendering pieces say 2 and 5 caps, the first
  // takes caps 0 and 1, the second 2 to 4.
  std::size_t cap = 0;
  std::size_t join = 0;
  for (const ArcPiece& piece : list.pieces) {
    chain.AddBody(piece.arc);
    if (!piece.render) continue;

    // For a whole ellipse the first cap waiting is passed over, as its start meets its own finish.
    if (piece.selfJoin && cap < piece.capCount) ++cap;
    for (; cap < piece.capCount; ++cap) chain.AddCap(list, list.caps[cap]);
    for (; join < piece.joinCount; ++join) chain.AddJoin(lists, list.joins[join]);
    chain.Paint(ink);
  }
}

}  // namespace

void ScanArcOutlines(SpanPainter& painter, std::span<const ArcRec> arcs, const Stroke& stroke) {
  const TallArcTableHold hold;
  Stroke wide = stroke;
  // Width 0 is drawn as 1, but the original stroke still tells it apart below.
  wide.width = std::max(stroke.width, 1);
  ArcChain chain{painter, wide};

  if (!stroke.Dashed() && stroke.width == 0) {
    for (const ArcRec& arc : arcs) chain.AddBody(ArcShape::From(arc));
    return chain.Paint(Ink::Foreground);
  }

  const auto isEllipse = [](const ArcRec& arc) { return arc.IsWhole() && arc.width > 0 && arc.height > 0; };
  // Only ellipses at the head of the request take this path; later ones are split with the rest.
  for (; !stroke.Dashed() && !arcs.empty() && isEllipse(arcs.front()); arcs = arcs.subspan(1)) {
    chain.PaintWholeEllipse(ArcShape::From(arcs.front()));
  }

  const auto pieces = miSplitArcs(arcs, wide);
  if (!pieces) return;
  // Foreground goes last, so that its caps and joins cover the background.
  DrawPieces(chain, *pieces, Ink::Background);
  DrawPieces(chain, *pieces, Ink::Foreground);
}

}  // namespace xserver
