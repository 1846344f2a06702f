#include "base/text.h"
#include "base/win/guards.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/outputs.h"
#include "xserver/desktop/rules/clipboard_text.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr int kUsualLinesPerPage = 55;

std::string FormatVersionText() {
  return FormatMessageString(Message::Caption) + " " + FormatMessageString(Message::VersionFormat, "7", "00");
}

// One document on the configured printer. A failure to start it has been reported.
class PrintJob : win::Guard {
 public:
  explicit PrintJob(const base::ByteVector& mode)
      : dc_(CreateDCA(ActiveSetting(StringSetting::PrinterSpoolerDriver).c_str(),
                      ActiveSetting(StringSetting::PrinterDevice).c_str(),
                      ActiveSetting(StringSetting::PrinterPort).c_str(),
                      mode.empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(mode.data()))) {
    const std::string name = FormatVersionText();
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    if (dc_ && StartDocA(dc_, &document) > 0 && StartPage(dc_) > 0) return;
    dc_.Reset();
    ReportErrorMessage(nullptr, Message::NoPrinterDc);
  }

  ~PrintJob() {
    if (!dc_) return;
    EndPage(dc_);
    EndDoc(dc_);
  }

  operator HDC() const { return dc_; }
  Offset PageSize() const { return {GetDeviceCaps(dc_, HORZRES), GetDeviceCaps(dc_, VERTRES)}; }

  void NextPage() const {
    EndPage(dc_);
    StartPage(dc_);
  }

 private:
  win::Dc dc_;
};

Offset FitToPage(Offset picture, Offset page) {
  const int height = MulDiv(page.x, picture.y, picture.x);
  return height <= page.y ? Offset{page.x, height} : Offset{MulDiv(page.y, picture.x, picture.y), page.y};
}

// `tabStops` is null for text without tabs.
void PrintTextLines(std::string_view text, const std::span<const int>* tabStops, int tabOrigin) {
  if (!captureOptions.toPrinter) return;
  const PrintJob job{{}};
  if (!job) return;
  SetMapMode(job, MM_TEXT);
  TEXTMETRICA font{};
  GetTextMetricsA(job, &font);
  const int fontHeight = font.tmHeight + font.tmExternalLeading;
  const int lineHeight = std::max(fontHeight != 0 ? fontHeight : job.PageSize().y / kUsualLinesPerPage, 1);
  const int linesPerPage = std::max(job.PageSize().y / lineHeight, 1);
  std::vector<int> stops;
  for (const int stop : tabStops ? *tabStops : std::span<const int>{}) stops.push_back(stop * font.tmAveCharWidth);

  std::string lines = ToLineFeeds(ToCarriageReturnLineFeeds(text));
  if (lines.ends_with('\n')) lines.pop_back();
  int count = 0;
  for (const std::string_view line : base::Split(lines, '\n')) {
    if (count > 0 && count % linesPerPage == 0) job.NextPage();
    const int y = count++ % linesPerPage * lineHeight;
    const auto length = static_cast<int>(line.size());
    if (tabStops) {
      TabbedTextOutA(job, 0, y, line.data(), length, static_cast<int>(stops.size()), stops.data(), tabOrigin);
    } else {
      TextOutA(job, 0, y, line.data(), length);
    }
  }
}

}  // namespace

void CopyGraphicsToPrinter(const CapturedImage& image) {
  if (!captureOptions.toPrinter) return;
  if (image.dib.empty()) return ReportWarningMessage(nullptr, Message::NothingToPrint);
  const PrintJob job{captureOptions.printerMode};
  if (!job) return;

  const Offset picture{image.Info().bmiHeader.biWidth, image.Info().bmiHeader.biHeight};
  const Offset page = job.PageSize();
  const bool fitToPage = SettingOn(Setting::PrintScaling);
  const Offset size = fitToPage ? FitToPage(picture, page) : picture;
  SetStretchBltMode(job, WHITEONBLACK);
  if (!fitToPage) {
    // The page stands for the whole screen.
    SetMapMode(job, MM_ISOTROPIC);
    SetWindowExtEx(job, Display().screenSize.x, Display().screenSize.y, nullptr);
    SetViewportExtEx(job, page.x, page.y, nullptr);
  }
  StretchDIBits(job, 0, 0, size.x, size.y, 0, 0, picture.x, picture.y, &image.dib[image.BitsOffset()], &image.Info(),
                DIB_RGB_COLORS, SRCCOPY);
}

void PrintText(std::string_view text) { PrintTextLines(text, nullptr, 0); }

void PrintTabbedText(std::string_view text, std::span<const int> tabStops, int tabOrigin) {
  PrintTextLines(text, &tabStops, tabOrigin);
}

}  // namespace xserver
