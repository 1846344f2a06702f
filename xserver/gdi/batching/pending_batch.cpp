#include "xserver/gdi/batching/pending_batch.h"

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

}  // namespace

void InstallBatching() {
  graphicsHooks.BatchCopyArea = BatchCopyArea;
  graphicsHooks.BatchCopyPlane = BatchCopyPlane;
  graphicsHooks.BatchDrawRequest = BatchDrawRequest;
  graphicsHooks.BatchImageText8 = BatchImageText8;
  graphicsHooks.BatchPolyText8 = BatchPolyText8;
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
