#include "xserver/desktop/capture/outputs.h"

#include "base/byte_writer.h"
#include "base/win/clipboard.h"
#include "base/win/files.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/records/screen.h"
#include "xserver/desktop/clipboard/to_windows.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/rules/clipboard_text.h"

namespace xserver {
namespace {

void WriteCaptureFile(HWND owner, const std::string& path, base::ByteSpan bytes) {
  win::FileReplacement file{path};
  if (!file) return ReportErrorMessage(owner, Message::CaptureFileNotCreated, path);
  if (!file.Write(bytes) || !file.Commit()) ReportErrorMessage(owner, Message::CaptureFileNotWritten, path);
}

void Export(HWND owner, ClipboardData data) {
  if (PutOnClipboard(owner, std::move(data))) return RememberClipboardOwner();
  ReportWarningMessage(owner, Message::ClipboardBusy);
}

// The clipboard owns what it has taken.
template <class Owner>
void HandOver(UINT format, Owner& handle) {
  if (handle && SetClipboardData(format, handle)) handle.Release();
}

}  // namespace

void CopyGraphicsToFile(HWND owner, const CapturedImage& image) {
  std::string& path = captureOptions.bitmapFileName;
  if (!captureOptions.toFile) return;
  if (!frontendLink.BrowseForFileName(owner, Message::SaveBitmapTitle, Message::SaveBitmapFilter, "bmp", path)) return;
  if (image.dib.empty()) return ReportWarningMessage(owner, Message::NothingToSave);

  base::ByteWriter file;
  file.Text("BM").U32(static_cast<uint32_t>(sizeof(BITMAPFILEHEADER) + image.dib.size())).U16(0).U16(0);
  file.U32(static_cast<uint32_t>(sizeof(BITMAPFILEHEADER) + image.BitsOffset())).Bytes(image.dib);
  WriteCaptureFile(owner, path, file.View());
}

void PutClipboardBitmap(HWND owner, CapturedImage image) {
  if (!captureOptions.toClipboard) return;
  const win::Clipboard clipboard{owner};
  if (!clipboard) return ReportWarningMessage(owner, Message::ClipboardBusy);
  EmptyClipboard();
  clipboard.Set(CF_DIB, image.dib);
  HandOver(CF_BITMAP, image.bitmap);
  HandOver(CF_PALETTE, image.palette);
  RememberClipboardOwner();
}

void SaveTextToFile(HWND owner, std::string_view text) {
  std::string& path = captureOptions.textFileName;
  if (!captureOptions.toFile) return;
  if (!frontendLink.BrowseForFileName(owner, Message::SaveTextTitle, Message::SaveTextFilter, "txt", path)) return;
  WriteCaptureFile(owner, path, base::AsBytes(ToCarriageReturnLineFeeds(text)));
}

void PutClipboardText(HWND owner, const std::string& text) {
  if (captureOptions.toClipboard) Export(owner, {CF_TEXT, {text.c_str(), text.c_str() + text.size() + 1}, {}});
}

void ExportSelectionData(HWND owner, Atom selection) {
  const PropertyRec* property = RootWindow() ? FindProperty(*RootWindow(), selection) : nullptr;
  if (!property) return;
  auto data = ConvertSelectionDataForClipboard(*property);
  if (!data) return ReportWarningMessage(owner, Message::NothingToExport);

  const win::WaitCursor waiting;
  if (data->bitmap) {
    auto image = BitmapToDib(std::move(data->bitmap));
    if (!image) return;
    CopyGraphicsToFile(owner, *image);
    CopyGraphicsToPrinter(*image);
    PutClipboardBitmap(owner, std::move(*image));
  } else if (data->format == CF_TEXT) {
    const std::string text{base::AsText(data->bytes).data()};
    SaveTextToFile(owner, text);
    PrintText(text);
    PutClipboardText(owner, text);
  } else {
    Export(owner, std::move(*data));
  }
}

}  // namespace xserver
