#include "xserver/gdi/batching/pending_batch.h"

#include <new>
#include <utility>

#include "xserver/gdi/batching/copy_batches.h"
#include "xserver/gdi/batching/repeat_batch.h"
#include "xserver/gdi/batching/text_batch.h"

namespace xserver {
namespace {

std::unique_ptr<Batch> pending;

// The batch is forgotten first, because drawing may validate a GC, which flushes.
std::unique_ptr<Batch> TakeBatch() {
  graphicsHooks.batchedOpcode = 0;
  return std::move(pending);
}

void FlushBatch(FlushReason reason) {
  if (reason == FlushReason::EndOfTurn && pending->SurvivesEndOfTurn()) return;
  TakeBatch()->Draw();
}

// An offer that runs out of memory is not taken: the pending batch is drawn, and the request after it.
template <auto offer>
struct OutOfMemoryRefused;

template <class... Args, bool (*offer)(Args...)>
struct OutOfMemoryRefused<offer> {
  static bool Offer(Args... args) {
    try {
      return offer(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
      return RefuseRequest();
    }
  }
};

}  // namespace

void InstallBatching() {
  InitBatchBuffer();
  graphicsHooks.BatchCopyArea = OutOfMemoryRefused<BatchCopyArea>::Offer;
  graphicsHooks.BatchCopyPlane = OutOfMemoryRefused<BatchCopyPlane>::Offer;
  graphicsHooks.BatchDrawRequest = OutOfMemoryRefused<BatchDrawRequest>::Offer;
  graphicsHooks.BatchImageText8 = OutOfMemoryRefused<BatchImageText8>::Offer;
  graphicsHooks.BatchPolyText8 = OutOfMemoryRefused<BatchPolyText8>::Offer;
  graphicsHooks.FlushBatch = FlushBatch;
  graphicsHooks.FreeBatchState = [] { TakeBatch(); };
}

Batch* PendingBatch() { return pending.get(); }

void StartBatch(Opcode opcode, std::unique_ptr<Batch> batch) {
  FlushBatchedDrawing();
  pending = std::move(batch);
  graphicsHooks.batchedOpcode = static_cast<uint8_t>(opcode);
}

}  // namespace xserver
