#include "xserver/gdi/batching/repeat_batch.h"

#include "base/scope_guard.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/device/raster_ops.h"

namespace xserver {
namespace {

constexpr size_t kLongestPassBytes = size_t{4} << 20;

// Which turns of the period are drawn, spread as evenly as possible.
std::vector<bool> BuildSpreadTable(int drawn, int period) {
  std::vector<bool> table(std::max(period, 1));
  // A period may be as long as the setting allows, so the products need 64 bits.
  for (int64_t turn = 1; turn <= std::min(drawn, period); ++turn)
    table[static_cast<size_t>(int64_t{period} * turn / drawn % period)] = true;
  return table;
}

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

enum class Verdict { Taken, DrawAtOnce, EndsBatch };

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

  void Draw() override {
    if (passLength_ == 0) return;
    DrawPass(first_.gc, countA_);
    if (countB_ != 0) DrawPass(*gcB_, countB_);
    if (replay_ != passLength_) DrawPass(first_.gc, replay_);
  }

  bool SurvivesEndOfTurn() const override { return true; }

 private:
  size_t RequestBytes() const { return first_.elements.size(); }

  // The first cycle is drawn as it comes, and only measured.
  Verdict Learn(const DrawRequest& request) {
    const bool withA = &request.gc == &first_.gc;
    if (!withA && !gcB_ && Erases(request.gc, first_.gc)) gcB_ = &request.gc;
    if (withA ? !gcB_ : &request.gc == gcB_) {
      (withA ? countA_ : countB_) += RequestBytes();
      return std::max(countA_, countB_) <= kLongestPassBytes ? Verdict::DrawAtOnce : Verdict::EndsBatch;
    }
    if (!withA || countA_ != countB_) return Verdict::EndsBatch;

    passLength_ = std::exchange(countA_, 0);
    countB_ = 0;
    drawnTurns_ = BuildSpreadTable(ActiveSetting(Setting::BatchDrawCount), ActiveSetting(Setting::BatchPeriod));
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
    if (drawnTurns_[turn_]) {
      // Drawing may validate a GC, which must not end the batch.
      const base::ScopedValue hidden{graphicsHooks.batchedOpcode, 0};
      Draw();
    }
    countB_ = replay_ = 0;
    turn_ = (turn_ + 1) % drawnTurns_.size();
  }

  // Request by request, since each is a polyline or polygon of its own.
  void DrawPass(GCRec& gc, size_t bytes) {
    Revalidate(first_.drawable, gc);
    for (size_t start = 0; start < bytes; start += RequestBytes()) {
      const auto elements = std::span{elements_}.subspan(start, RequestBytes());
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
  std::vector<bool> drawnTurns_;
  size_t turn_ = 0;
};

}  // namespace

bool BatchDrawRequest(ClientRec& client, const DrawRequest& request) {
  if (auto* const batch = PendingBatchOf<RepeatBatch>()) {
    const Verdict verdict = batch->Offer(client, request);
    if (verdict != Verdict::EndsBatch) return verdict == Verdict::Taken;
  }
  if (request.elements.empty() || !IgnoresDestination(request.gc.alu)) return RefuseRequest();
  StartBatch(request.opcode, std::make_unique<RepeatBatch>(client, request));
  return false;
}

}  // namespace xserver
