#include "xserver/gdi/batching/repeat_batch.h"

#include <new>

#include "base/scope_guard.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/device/raster_ops.h"

namespace xserver {
namespace {

// The drawing-turn table: flag i set means that turn i of the cycle is drawn. None while repeat batching is off.
std::optional<std::vector<bool>> drawingTurns;

// Whether drawing a figure with the second GC covers exactly what the first one drew of it.
bool Erases(const GCRec& second, const GCRec& first) {
  if (!IgnoresDestination(second.alu) || second.planemask != first.planemask || second.fillStyle != first.fillStyle ||
      second.subWindowMode != first.subWindowMode || second.clipOrg != first.clipOrg ||
      second.clientClip != first.clientClip) {
    return false;
  }
  if (first.fillStyle == FillStyle::Stippled && second.stipple != first.stipple) return false;
  return first.fillStyle == FillStyle::Solid || second.patOrg == first.patOrg;
}

// Polylines and polygons are one figure to a request; the other kinds draw a whole pass in one call.
bool OneCallPerRequest(Opcode opcode) { return opcode == Opcode::PolyLine || opcode == Opcode::FillPoly; }

enum class Verdict { Taken, DrawAtOnce, EndsBatch, Forgotten };

// Progress is counted in bytes of elements.
class RepeatBatch : public Batch {
 public:
  RepeatBatch(ClientRec& client, const DrawRequest& first)
      : client_(client), first_(first), countA_(first.elements.size()) {}

  Verdict Offer(ClientRec& client, const DrawRequest& request) {
    if (&client != &client_ || request.opcode != first_.opcode || &request.drawable != &first_.drawable ||
        request.shape != first_.shape || request.mode != first_.mode || request.elements.size() != RequestBytes()) {
      return Verdict::EndsBatch;
    }
    return passLength_ == 0 ? Learn(request) : Record(request);
  }

  // What was taken and not drawn: the pass with the first GC, what the second GC has erased of it, and what the first
  // GC has drawn again.
  void Draw() {
    if (passLength_ == 0) return;
    DrawPass(first_.gc, countA_);
    if (countB_ != 0) DrawPass(*gcB_, countB_);
    if (replay_ != 0 && replay_ != passLength_) DrawPass(first_.gc, replay_);
  }

 private:
  size_t RequestBytes() const { return first_.elements.size(); }

  // The first cycle is drawn as it comes, and only measured.
  Verdict Learn(const DrawRequest& request) {
    const bool withA = &request.gc == &first_.gc;
    if (!withA && !gcB_ && Erases(request.gc, first_.gc)) gcB_ = &request.gc;
    if (withA ? !gcB_ : &request.gc == gcB_) {
      (withA ? countA_ : countB_) += RequestBytes();
      return Verdict::DrawAtOnce;
    }
    if (!withA || countA_ != countB_) return Verdict::EndsBatch;

    // The pattern is confirmed: the buffer holds one pass.
    try {
      elements_.reserve(countA_);
    } catch (const std::bad_alloc&) {
      return Verdict::Forgotten;
    }
    passLength_ = std::exchange(countA_, 0);
    countB_ = 0;
    return Record(request);
  }

  Verdict Record(const DrawRequest& request) {
    const bool withA = &request.gc == &first_.gc;
    if (countA_ < passLength_) {
      if (!withA) return Verdict::EndsBatch;
      elements_.insert(elements_.end(), request.elements.begin(), request.elements.end());
      countA_ += RequestBytes();
      return Verdict::Taken;
    }

    const bool erasing = countB_ < passLength_;
    size_t& position = erasing ? countB_ : replay_;
    const bool expected = erasing ? &request.gc == gcB_ : withA;
    if (!expected || !std::ranges::equal(request.elements, std::span{elements_}.subspan(position, RequestBytes()))) {
      return Verdict::EndsBatch;
    }
    position += RequestBytes();
    if (replay_ == passLength_) FinishTurn();
    return Verdict::Taken;
  }

  void FinishTurn() {
    const std::vector<bool>& turns = *drawingTurns;
    // The table may have been built again, shorter, since the batch started.
    turn_ %= turns.size();
    if (turns[turn_]) FlushBatchedDrawing(FlushReason::DrawingTurn);
    countB_ = replay_ = 0;
    turn_ = (turn_ + 1) % turns.size();
  }

  void DrawPass(GCRec& gc, size_t bytes) {
    Revalidate(first_.drawable, gc);
    const size_t step = OneCallPerRequest(first_.opcode) ? RequestBytes() : bytes;
    for (size_t start = 0; start < bytes; start += step) {
      const auto elements = std::span{elements_}.subspan(start, step);
      DrawRequest{first_.opcode, first_.drawable, gc, first_.shape, first_.mode, elements, first_.elementSize}.Draw();
    }
  }

  ClientRec& client_;
  DrawRequest first_;  // of its elements only the length is still valid
  GCRec* gcB_ = nullptr;
  std::vector<uint8_t> elements_;  // of one pass
  size_t passLength_ = 0;          // 0 while the first cycle is being measured
  size_t countA_ = 0;
  size_t countB_ = 0;
  size_t replay_ = 0;  // of the next pass with the first GC
  size_t turn_ = 0;
};

// Frees the element buffer, and forgets the batch.
void ResetBatchState() { TakeBatch(); }

// Reacts to a drawing turn, after which the batch goes on, and to the end of the batch; the batch outlives a client's
// turn. A drawing turn comes when a cycle is complete, so no partial pass is drawn then.
void FlushRepeatBatch(FlushReason reason) {
  RepeatBatch* const batch = PendingBatchOf<RepeatBatch>();
  if (!batch || reason == FlushReason::EndOfTurn) return;
  if (reason == FlushReason::DrawingTurn) {
    // Drawing may validate a GC, which must not end the batch.
    const base::ScopedValue hidden{graphicsHooks.batchedOpcode, 0};
    return batch->Draw();
  }
  const std::unique_ptr<Batch> taken = TakeBatch();
  batch->Draw();
}

// The flush procedures of the seven kinds of request. Each draws through the GC operation of its kind, which the
// batch's first request names.
void FlushPolylinesBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushPolySegmentBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushPolyRectangleBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushPolyArcBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushFillPolygonBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushPolyFillRectBatch(FlushReason reason) { FlushRepeatBatch(reason); }
void FlushPolyFillArcBatch(FlushReason reason) { FlushRepeatBatch(reason); }

constexpr struct {
  Opcode opcode;
  FlushProcedure flush;
} kRepeatFlushes[] = {
    {Opcode::PolyLine, FlushPolylinesBatch},          {Opcode::PolySegment, FlushPolySegmentBatch},
    {Opcode::PolyRectangle, FlushPolyRectangleBatch}, {Opcode::PolyArc, FlushPolyArcBatch},
    {Opcode::FillPoly, FlushFillPolygonBatch},        {Opcode::PolyFillRectangle, FlushPolyFillRectBatch},
    {Opcode::PolyFillArc, FlushPolyFillArcBatch},
};

FlushProcedure RepeatFlushOf(Opcode opcode) {
  for (const auto& [kind, flush] : kRepeatFlushes) {
    if (kind == opcode) return flush;
  }
  return nullptr;
}

}  // namespace

void BuildSpreadTable(int drawn, int period) {
  FreeSpreadTable();
  if (period < 2 || drawn < 1 || drawn >= period) return;
  try {
    std::vector<bool>& table = drawingTurns.emplace(static_cast<size_t>(period));
    // A period may be as long as the setting allows, so the products need 64 bits.
    for (int64_t turn = 1; turn <= drawn; ++turn)
      table[static_cast<size_t>(int64_t{period} * turn / drawn % period)] = true;
  } catch (const std::bad_alloc&) {
    FreeSpreadTable();
  }
}

void FreeSpreadTable() { drawingTurns.reset(); }

void LoadRepeatBatchSettings() {
  BuildSpreadTable(ActiveSetting(Setting::BatchDrawCount), ActiveSetting(Setting::BatchPeriod));
}

bool BatchDrawRequest(ClientRec& client, const DrawRequest& request) {
  if (auto* const batch = PendingBatchOf<RepeatBatch>()) {
    const Verdict verdict = batch->Offer(client, request);
    if (verdict == Verdict::Forgotten) {
      ResetBatchState();  // nothing of it is left undrawn
      return false;
    }
    if (verdict != Verdict::EndsBatch) return verdict == Verdict::Taken;
  }
  const FlushProcedure flush = RepeatFlushOf(request.opcode);
  if (!drawingTurns || !flush || request.elements.empty() || !IgnoresDestination(request.gc.alu)) {
    return RefuseRequest();
  }
  StartBatch(request.opcode, std::make_unique<RepeatBatch>(client, request), flush);
  return false;
}

}  // namespace xserver
