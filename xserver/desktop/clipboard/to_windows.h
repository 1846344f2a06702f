// The way from X to the Windows clipboard: the server asks the owner of the main selection for the
// best form of it, and copies the property that arrives.
#pragma once

#include <windows.h>

#include <optional>

#include "base/bytes.h"
#include "base/win/handles.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/records/property.h"

namespace xserver {

// Starts the negotiation, if an X client owns the main selection.
void RequestMainSelection();
// Sends the request that was posted longest ago.
void SendPostedSelectionRequest();
void HandleSelectionNotify(const SelectionNotifyEvent& event);
// For every changed property.
void PutSelectionIntoClipboard(const PropertyRec& property);

// The server has filled the clipboard itself: the main selection is to leave it alone until it
// changes hands.
void RememberClipboardOwner();
void ResetSelectionExport();

struct ClipboardData {
  UINT format;
  base::ByteVector bytes;  // with a terminating NUL
  win::Bitmap bitmap;      // instead, for CF_BITMAP
};

// None for a type that Windows has no form of.
std::optional<ClipboardData> ConvertSelectionDataForClipboard(const PropertyRec& property);
// Replaces what the clipboard holds; false when it cannot be opened.
bool PutOnClipboard(HWND owner, ClipboardData data);

}  // namespace xserver
