#include "xserver/gdi/batching/pending_batch.h"

#include <new>
#include <utility>

#include "xserver/gdi/batching/copy_batches.h"
#include "xserver/gdi/batching/repeat_batch.h"
#include "xserver/gdi/batching/text_batch.h"

namespace xserver {
namespace {

// `PendingBatch`: the server's one pending batch, all empty when none is pending. The major opcode of the batched
// requests is kept in the graphics hooks, where the dispatcher reads it.
struct PendingBatchRecord {
  std::unique_ptr<Batch> owner;
  FlushProcedure flush = nullptr;
};
PendingBatchRecord pendingBatch;

void FlushBatch(FlushReason reason) {
  if (pendingBatch.flush) pendingBatch.flush(reason);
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
  graphicsHooks.SettingsLoaded = LoadRepeatBatchSettings;
  graphicsHooks.FreeBatchState = [] {
    TakeBatch();
    FreeCopyList();
    FreeSpreadTable();
  };
}

Batch* PendingBatch() { return pendingBatch.owner.get(); }

std::unique_ptr<Batch> TakeBatch() {
  graphicsHooks.batchedOpcode = 0;
  graphicsHooks.textFlush = nullptr;
  pendingBatch.flush = nullptr;
  return std::move(pendingBatch.owner);
}

void StartBatch(Opcode opcode, std::unique_ptr<Batch> batch, FlushProcedure flush, BatchKind kind) {
  FlushBatchedDrawing();
  pendingBatch = {std::move(batch), flush};
  graphicsHooks.batchedOpcode = static_cast<uint8_t>(opcode);
  graphicsHooks.textFlush = kind == BatchKind::Text ? flush : nullptr;
}

}  // namespace xserver
