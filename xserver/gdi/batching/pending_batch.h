// Some clients send long runs of requests that redo or undo each other. Such a run is gathered in the server's one
// pending batch, whose net effect is drawn before anything could overtake it.
#pragma once

#include <memory>

#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/records/gc.h"

namespace xserver {

// What a batch has taken and not yet drawn.
class Batch {
 public:
  virtual ~Batch() = default;
};

// Draws the pending batch of its kind, for the reason given.
using FlushProcedure = void (*)(FlushReason);

void InstallBatching();

// The pending batch if it is of that kind.
template <class Kind>
Kind* PendingBatchOf();

// Forgets the pending batch, and gives it to the caller when it is of that kind. The batch is forgotten before it is
// drawn, because drawing may validate a GC, which flushes.
std::unique_ptr<Batch> TakeBatch();
template <class Kind>
std::unique_ptr<Kind> TakeBatchOf() {
  if (!PendingBatchOf<Kind>()) return nullptr;
  return std::unique_ptr<Kind>(static_cast<Kind*>(TakeBatch().release()));
}

// Draws the pending batch, and puts this one in its place. A text batch is also drawn before the input layer moves
// the bytes of a client's requests.
enum class BatchKind { Drawing, Text };
void StartBatch(Opcode opcode, std::unique_ptr<Batch> batch, FlushProcedure flush, BatchKind kind = BatchKind::Drawing);

// For an offer that is not taken: the request will be drawn at once, so the pending batch has to be drawn first.
inline bool RefuseRequest() {
  FlushBatchedDrawing();
  return false;
}

// The window may have changed since the requests were taken.
inline void Revalidate(DrawableRec& drawable, GCRec& gc) {
  if (gc.serialNumber != drawable.serialNumber) ValidateGC(drawable, gc);
}

// Only for PendingBatchOf.
Batch* PendingBatch();

template <class Kind>
Kind* PendingBatchOf() {
  return dynamic_cast<Kind*>(PendingBatch());
}

}  // namespace xserver
