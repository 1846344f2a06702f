// While a GC draws on a window with saved areas, its operations are replaced by ones that draw twice: on the window,
// and through a second GC on the backing pixmap. At other times only its validation is watched.
//
// A GC is cheap (funcs `miBSCheapGCFuncs`; the record only keeps the funcs below), full (funcs `miBSGCFuncs`, ops
// `miBSGCOps`), or, while one of these procedures runs, unwrapped.
#pragma once

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/gc/graphics_context.h"

namespace xserver {

struct miBSGCRec {
  OwnedGC pBackingGC;  // draws on the backing pixmap
  Guarantee guarantee = Guarantee::Nothing;
  uint32_t serialNumber = 0;        // of the window, when the backing GC's clip was computed
  Mask stateChanges = GCMask::All;  // what the backing GC has yet to be given
  const GCOps* wrapOps = nullptr;
  const GCFuncs* wrapFuncs = nullptr;
};

// The GC private whose word points to the GC's wrapper, which miBSCreateGC makes.
inline int miBSGCIndex = -1;

inline miBSGCRec* BackingGCRecOf(const GCRec& gc) { return PrivateOf<miBSGCRec>(gc, miBSGCIndex); }

extern const GCFuncs miBSCheapGCFuncs;
extern const GCFuncs miBSGCFuncs;
extern const GCOps miBSGCOps;

// Gives a full GC the tables of the layer below for a scope.
class UnwrappedGC {
 public:
  explicit UnwrappedGC(GCRec& gc);
  UnwrappedGC(const UnwrappedGC&) = delete;
  UnwrappedGC& operator=(const UnwrappedGC&) = delete;
  ~UnwrappedGC();

  miBSGCRec& Private() const { return private_; }

 private:
  GCRec& gc_;
  miBSGCRec& private_;
};

bool miBSCreateGC(GCRec& gc);
// VisibleBacking keeps the GC from drawing into the window's backing store.
void miBSDrawGuarantee(WindowRec& window, GCRec& gc, Guarantee guarantee);

}  // namespace xserver
