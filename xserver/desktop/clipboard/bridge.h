// The bridge between X selections and the Windows clipboard: which selections it serves, and the way
// from Windows to X. The data waits in root properties named after the selections.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "xserver/core/properties/selections.h"

namespace xserver {

// A clipboard format that the user has paired with an X type; its data is passed on untouched.
struct OwnFormat {
  Atom type;
  uint8_t format;
  UINT clipboardFormat;
};

struct ClipboardBridge {
  std::vector<Atom> selections;  // besides the main one
  std::optional<OwnFormat> ownFormat;
  XID pixmap = kNone;         // holds the clipboard's picture
  size_t characterCount = 0;  // of the clipboard's text
  bool clipboardChanged = false;
};

inline ClipboardBridge clipboardBridge;

// The selection that goes to the clipboard.
Atom MainSelection();
bool IsBridgeSelection(Atom selection);

// Reads the bridge's settings, and the clipboard if it is to be imported.
void InitSelectionAtoms();
void RegisterClipboardFormatsFromSettings();

void GetClipboardIntoSelections();
// The server's own SetSelectionOwner, with `owner` a window id or None: an X status.
Status OwnSelection(XID owner, Atom selection);
// The window that owns the selection, or None.
XID SelectionOwnerId(Atom selection);
// Makes the root the owner of every bridged selection.
void OwnBridgeSelections();

struct SelectionChoice {
  std::string name;
  Atom atom;
};

// What the user can choose as the main selection, or export.
std::vector<SelectionChoice> SelectionChoices();

}  // namespace xserver
