/*
 * Opens, feeds and closes one Win32 print job, either a GDI document drawn line by line or a raw
 * document handed to the spooler. The flags pick the kind at opening, and from then on whichever
 * of dc_ and printer_ is set steers both Write and End. A failed open leaves both empty, so the
 * destructor's End then has nothing to close.
 */
#include "xserver/ext/print/print_jobs.h"

#include <commdlg.h>
#include <winspool.h>

#include <vector>

#include "base/text.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/support/desktop_link.h"

namespace xserver::print {
namespace {

constexpr int kUsualLinesPerPage = 55;
constexpr char kRawDataType[] = "RAW";

std::string DocumentName() {
  return FormatMessageString(Message::Caption) + " " + FormatMessageString(Message::VersionFormat, "7", "00");
}

// The printer setup's DEVMODE, else the default printer's (empty when neither is had); a copy the job may change.
std::vector<uint8_t> PrinterMode() {
  if (std::vector<uint8_t> chosen = extensionDesktopLink.PrinterSetupMode(); !chosen.empty()) return chosen;
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  // PrintDlgA then shows no dialog and fills in the default printer's handles; it wants both null
  // on entry, which the zeroed struct gives.
  dialog.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgA(&dialog)) return {};
  const win::GlobalMemory names{dialog.hDevNames};
  const win::GlobalMemory mode{dialog.hDevMode};
  const auto* locked = static_cast<const uint8_t*>(GlobalLock(mode.Get()));
  if (!locked) return {};
  // A driver may keep private data behind the public DEVMODEA fields, so the whole block is
  // copied, not just sizeof(DEVMODEA).
  std::vector<uint8_t> copy(locked, locked + GlobalSize(mode.Get()));
  GlobalUnlock(mode.Get());
  return copy;
}

// Writes what the flags ask for, with the field bits that make the driver read it.
void ApplyFlags(DEVMODEA& mode, uint32_t flags, uint16_t copies) {
  mode.dmCopies = static_cast<short>(copies);
  mode.dmFields |= DM_COPIES;
  // Portrait wins when both bits are set (0x30); with neither, the mode keeps the orientation it
  // came with.
  if (flags & (JobFlag::Portrait | JobFlag::Landscape)) {
    mode.dmOrientation = (flags & JobFlag::Portrait) ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    mode.dmFields |= DM_ORIENTATION;
  }
  if (flags & (JobFlag::Simplex | JobFlag::DuplexHorizontal | JobFlag::DuplexVertical)) {
    mode.dmDuplex = (flags & JobFlag::Simplex)            ? DMDUP_SIMPLEX
                    : (flags & JobFlag::DuplexHorizontal) ? DMDUP_HORIZONTAL
                                                          : DMDUP_VERTICAL;
    mode.dmFields |= DM_DUPLEX;
  }
}

std::string PrinterName(const std::string& asked) {
  return asked.empty() ? ActiveSetting(StringSetting::PrinterDevice) : asked;
}

}  // namespace

std::unique_ptr<PrintJob> PrintJob::Open(uint32_t flags, uint16_t copies, const std::string& printer) {
  std::unique_ptr<PrintJob> job{new PrintJob(flags)};
  // Text is tested first, so flags 0xA open a text job; flags with neither bit give null. A raw
  // job ignores the copies.
  const bool opened = (flags & JobFlag::Text)  ? job->OpenText(copies, printer)
                      : (flags & JobFlag::Raw) ? job->OpenRaw(printer)
                                               : false;
  return opened ? std::move(job) : nullptr;
}

PrintJob::~PrintJob() { End(); }

bool PrintJob::OpenText(uint16_t copies, const std::string& printer) {
  // Without printer settings to write the flags into, the job is not opened.
  std::vector<uint8_t> mode = PrinterMode();
  // Catches the empty vector too, before the bytes are viewed as a DEVMODEA.
  if (mode.size() < sizeof(DEVMODEA)) return false;
  auto* devmode = reinterpret_cast<DEVMODEA*>(mode.data());
  ApplyFlags(*devmode, flags_, copies);
  const std::string& driver = ActiveSetting(StringSetting::PrinterDriver);
  const std::string device = PrinterName(printer);
  dc_.Reset(CreateDCA(driver.empty() ? nullptr : driver.c_str(), device.c_str(), nullptr, devmode));
  if (!dc_) return false;
  const std::string name = DocumentName();
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = name.c_str();
  if (StartDocA(dc_, &document) <= 0) {
    // No document was started, so dc_ is cleared here to keep End from calling EndDoc.
    dc_.Reset();
    return false;
  }
  TEXTMETRICA font{};
  GetTextMetricsA(dc_, &font);
  const int pageHeight = GetDeviceCaps(dc_, VERTRES);
  const int fontHeight = font.tmHeight + font.tmExternalLeading;
  // The floor of 1 keeps the next line from dividing by zero. On a page 6600 pixels high, a
  // 100-pixel font gives 66 lines; metrics of zero give 6600 / 55 = 120 pixels and 55 lines.
  lineHeight_ = std::max(fontHeight != 0 ? fontHeight : pageHeight / kUsualLinesPerPage, 1);
  linesPerPage_ = std::max(pageHeight / lineHeight_, 1);
  values_ = {GetDeviceCaps(dc_, HORZSIZE), GetDeviceCaps(dc_, VERTSIZE), GetDeviceCaps(dc_, ASPECTX),
             GetDeviceCaps(dc_, ASPECTY),  GetDeviceCaps(dc_, HORZRES),  pageHeight,
             GetDeviceCaps(dc_, BITSPIXEL)};
  return true;
}

bool PrintJob::OpenRaw(const std::string& printer) {
  std::string device = PrinterName(printer);
  if (!OpenPrinterA(device.data(), &printer_, nullptr)) {
    printer_ = nullptr;
    return false;
  }
  std::string name = DocumentName();
  std::string type = kRawDataType;
  DOC_INFO_1A document{name.data(), nullptr, type.data()};
  if (StartDocPrinterA(printer_, 1, reinterpret_cast<BYTE*>(&document)) == 0) {
    // The handle is cleared as it is closed, so that End does not close it again.
    ClosePrinter(std::exchange(printer_, nullptr));
    return false;
  }
  return true;
}

void PrintJob::DrawLine(std::string_view line) {
  // A page starts only when a line needs it, so text that exactly fills a page leaves no blank one
  // behind.
  if (!pageOpen_) {
    StartPage(dc_);
    pageOpen_ = true;
  }
  TabbedTextOutA(dc_, 0, lineHeight_ * lineIndex_, line.data(), static_cast<int>(line.size()), 0, nullptr, 0);
  if (++lineIndex_ < linesPerPage_) return;
  EndPage(dc_);
  pageOpen_ = false;
  lineIndex_ = 0;
}

bool PrintJob::Write(std::string_view data) {
  if (printer_) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(data.size());
    return WritePrinter(printer_, const_cast<char*>(data.data()), size, &written) && written == size;
  }
  // A line feed ends a line; what follows the last one is a line of its own.
  while (!data.empty()) {
    // "ab\n\ncd" draws "ab", an empty line and "cd", while "ab\n" draws one line only. Nothing is
    // carried over between calls.
    const size_t end = data.find('\n');
    DrawLine(data.substr(0, end));
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  }
  return true;
}

void PrintJob::End() {
  if (printer_) {
    EndDocPrinter(printer_);
    ClosePrinter(std::exchange(printer_, nullptr));
  }
  if (dc_) {
    // A page that is not yet full is still open here and has to end before the document does.
    if (std::exchange(pageOpen_, false)) EndPage(dc_);
    EndDoc(dc_);
    dc_.Reset();
  }
}

}  // namespace xserver::print
