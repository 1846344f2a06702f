// The screen's steps after a change to the window tree: clip lists, exposures and save-unders.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// The window among whose siblings a change of `window` is felt.
inline WindowRec& LayerWindow(WindowRec& window) {
  WindowRec* layer = window.screen->GetLayerWindow(window);
  return layer ? *layer : window;
}

// True when PostChangeSaveUnder must follow, once the exposures are out.
inline bool ChangeSaveUnder(WindowRec& window, WindowRec* first) {
  ScreenRec& screen = *window.screen;
  return screen.saveUnderSupport == SaveUnderSupport::ThroughBackingStore && screen.ChangeSaveUnder(window, first);
}

inline void UpdateSaveUnders(WindowRec& window, WindowRec* first) {
  if (ChangeSaveUnder(window, first)) window.screen->PostChangeSaveUnder(window, first);
}

inline void ValidateAndExpose(WindowRec& parent, WindowRec* first, ValidateKind kind) {
  parent.screen->ValidateTree(parent, first, kind);
  parent.screen->HandleExposures(parent);
}

// For a window that came into view or changed its place in the stack. `first` is the first sibling
// whose clip may change, and `firstSaveUnder` the first whose save-under may.
inline void RevalidateLayer(WindowRec& layer, bool marked, WindowRec* first, WindowRec* firstSaveUnder,
                            ValidateKind kind) {
  const bool saveUnderChanged = ChangeSaveUnder(layer, firstSaveUnder);
  if (marked) ValidateAndExpose(*layer.parent, first, kind);
  if (saveUnderChanged) layer.screen->PostChangeSaveUnder(layer, firstSaveUnder);
  if (marked) layer.screen->PostValidateTree(*layer.parent, first, kind);
}

}  // namespace xserver
