// Sends a picture or a text to the clipboard, a file and the printer. Each output acts only when its target is
// on, and reports its own failures.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "xserver/core/protocol/types.h"
#include "xserver/desktop/capture/captured_image.h"

namespace xserver {

// Kept by the capture dialogs.
struct CaptureOptions {
  // The targets: from the settings when a capture dialog first opens, then as the dialogs and the settings page
  // leave them, across server resets.
  bool toClipboard = false;
  bool toFile = false;
  bool toPrinter = false;
  std::string bitmapFileName;  // as proposed, and then as chosen
  std::string textFileName;
  base::ByteVector printerMode;   // a DEVMODE, or empty
  base::ByteVector printerNames;  // the DEVNAMES of the same set-up, or empty
};

inline CaptureOptions captureOptions;

void CopyGraphicsToFile(HWND owner, const CapturedImage& image);
void CopyGraphicsToPrinter(const CapturedImage& image);
void PutClipboardBitmap(HWND owner, CapturedImage image);

void SaveTextToFile(HWND owner, std::string_view text);
void PrintText(std::string_view text);
// The stops count characters.
void PrintTabbedText(std::string_view text, std::span<const int> tabStops, int tabOrigin);
void PutClipboardText(HWND owner, const std::string& text);

// Sends the root's property of that name to the outputs that suit it.
void ExportSelectionData(HWND owner, Atom selection);

}  // namespace xserver
