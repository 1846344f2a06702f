// Some clients send long runs of requests that redo or undo each other. Such a run is gathered in the server's one
// pending batch, whose net effect is drawn before anything could overtake it.
#pragma once

#include <memory>

#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/records/gc.h"

namespace xserver {

class Batch {
 public:
  virtual ~Batch() = default;

  // Draws all that the batch has taken and not yet drawn.
  virtual void Draw() = 0;
  virtual bool SurvivesEndOfTurn() const { return false; }
};

void InstallBatching();

Batch* PendingBatch();

// The pending batch if it is of that kind.
template <class Kind>
Kind* PendingBatchOf() {
  return dynamic_cast<Kind*>(PendingBatch());
}

// Draws the pending batch, and puts this one in its place.
void StartBatch(Opcode opcode, std::unique_ptr<Batch> batch);

// For an offer that is not taken: the request will be drawn at once, so the pending batch has to be drawn first.
inline bool RefuseRequest() {
  FlushBatchedDrawing();
  return false;
}

// The window may have changed since the requests were taken.
inline void Revalidate(DrawableRec& drawable, GCRec& gc) {
  if (gc.serialNumber != drawable.serialNumber) ValidateGC(drawable, gc);
}

}  // namespace xserver
