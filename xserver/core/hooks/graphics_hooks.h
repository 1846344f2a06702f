// What the core needs of the GDI layer beyond the screen's slots; that layer fills the table.
#pragma once

#include <span>

#include "xserver/core/protocol/graphics_requests.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;
struct ColormapRec;
struct DrawableRec;
struct GCRec;

// Why a batch is drawn: a turn of a repeating cycle that is shown, the end of a client's turn, or the end of the batch.
enum class FlushReason : uint8_t { DrawingTurn = 1, EndOfTurn = 2, Interrupted = 3 };

// A validated request of the kinds PolyLine to PolyFillArc.
struct DrawRequest {
  Opcode opcode;
  DrawableRec& drawable;
  GCRec& gc;
  PolyShape shape;
  CoordMode mode;
  std::span<const uint8_t> elements;  // inside the client's input buffer
  size_t elementSize;

  // Draws the elements with the GC's operation for the opcode.
  void Draw() const;
};

struct GraphicsHooks {
  // Request batching. An offer gives true when the batch took the request.
  Hook<bool(ClientRec&, const CopyAreaReq&, DrawableRec& source, DrawableRec& destination, GCRec&)> BatchCopyArea;
  Hook<bool(ClientRec&, const CopyPlaneReq&, DrawableRec& source, DrawableRec& destination, GCRec&)> BatchCopyPlane;
  Hook<bool(ClientRec&, const DrawRequest&)> BatchDrawRequest;
  Hook<bool(DrawableRec&, GCRec&, int x, int y, std::span<const uint8_t> text)> BatchImageText8;
  Hook<bool(DrawableRec&, GCRec&, int x, int y, std::span<const uint8_t> text, bool lastItem)> BatchPolyText8;
  Hook<void(FlushReason)> FlushBatch;
  // The major opcode of the pending batch, 0 for none. The GDI layer keeps it.
  uint8_t batchedOpcode = 0;
  // Set while the pending batch is a text batch: the input layer draws it before it moves a client's bytes.
  void (*textFlush)(FlushReason) = nullptr;
  Hook<void()> SettingsLoaded;  // builds what the batches derive from the settings

  // Gives the free cells among the pixels the colours of the system palette.
  Hook<void(ColormapRec&, std::span<const Pixel>)> PresetFreeCells;

  Hook<void()> NamePools;         // the allocator's pools of the screen layer's records, once at start
  Hook<void()> ClientClosed;      // re-evaluates the foreground palette
  Hook<void()> EmptyBitmapCache;  // when the request loop has ended
  Hook<void()> FreeBatchState;    // at the very end of a generation
};

inline GraphicsHooks graphicsHooks;

// Draws what is batched. The dispatcher does so before a request of another kind, extension
// requests included.
inline void FlushBatchedDrawing(FlushReason reason = FlushReason::Interrupted) {
  if (graphicsHooks.batchedOpcode != 0) graphicsHooks.FlushBatch(reason);
}

// Before the input layer moves or refills a client's input buffer.
inline void FlushTextBatchBeforeMove() {
  if (graphicsHooks.textFlush) graphicsHooks.textFlush(FlushReason::Interrupted);
}

}  // namespace xserver
