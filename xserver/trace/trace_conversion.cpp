/*
 * Turns a trace file into a text report while the windows of the calling thread stay alive.
 * ConvertTraceFile opens both files, gives a TracePrinter the shared filter and a buffering
 * reader, and lets ReadTraceRecords do the work. The reader's PartRead moves the progress bar,
 * pumps waiting messages and passes a cancel request on through the printer's status. Window code
 * can therefore run in the middle of a conversion, and the two flags tell it so. The filter, the
 * keycode and the flags are plain variables without a lock, so callers must stay on one thread.
 */
#include "xserver/trace/trace_conversion.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/win/dialog.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/settings/setting_table.h"
#include "xserver/trace/report/trace_converter.h"
#include "xserver/trace/report/trace_filter.h"
#include "xserver/trace/resources/trace_dialog_ids.h"
#include "xserver/trace/trace_link.h"

namespace xserver::trace {
namespace {

constexpr size_t kReadPiece = 512;
constexpr size_t kReadAhead = 64 * 1024;
constexpr DWORD kProgressMillis = 100;
constexpr size_t kLargestFilterFile = 1 << 20;

TraceFilter filter;
// Of the print state, the one value that goes on from one conversion to the next: a file whose clients connected
// before its trace began names their keycodes by the last connection set-up printed.
uint8_t minKeycode = kInitialMinKeycode;
bool cancelRequested = false;
bool converting = false;

constexpr int kProgressSteps = 1000;

// The bar counts in thousandths of the file, so that a file of any size fits its range.
class ConversionProgress {
 public:
  // The Cancel button gets CancelTraceConversion, which only sets a flag, so it may be pressed at
  // any point of the conversion.
  ConversionProgress(HINSTANCE instance, const std::string& input, const std::string& output, uint64_t size)
      : view_(traceLink.OpenProgress(
            {instance, FormatMessageString(Message::TraceProgressTitle),
             FormatMessageString(Message::TraceProgressInput), input, FormatMessageString(Message::TraceProgressOutput),
             output, FormatMessageString(Message::TraceProgressCancel), kProgressSteps, &CancelTraceConversion})),
        size_(size) {}

  void Update(uint64_t done) {
    // Multiplying before dividing keeps the fraction: 300000 of 1200000 bytes gives 250, where
    // dividing first would give 0 until the end. Without a view the conversion goes on unseen.
    if (view_) view_->Update(size_ ? static_cast<int>(done * kProgressSteps / size_) : 0);
  }

 private:
  const std::unique_ptr<ProgressView> view_;
  uint64_t size_;
};

// The trace file, read ahead in blocks and handed out in pieces.
class FileInput final : public TraceInput {
 public:
  FileInput(HANDLE file, uint64_t size, ConversionProgress& progress, TracePrinter& printer)
      : file_(file), size_(size), progress_(progress), printer_(printer) {}

  bool Read(uint8_t* buffer, size_t count) override {
    // Refuses the whole request before anything is consumed, which also keeps Remaining from going
    // below zero. The size is the one measured at opening, so bytes appended later are not read.
    if (count > Remaining()) return false;
    while (count > 0) {
      // Both values start at 0, so the first read fills the block too.
      if (next_ == ahead_.size() && !Fill()) return false;
      // Limited by the request, by what is left in the block and by the piece size: 1300 bytes
      // from a full block go out as 512, 512 and 276.
      const size_t piece = std::min({count, ahead_.size() - next_, kReadPiece});
      std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(next_), piece, buffer);
      next_ += piece;
      buffer += piece;
      count -= piece;
      consumed_ += piece;
    }
    return true;
  }
  uint64_t Remaining() const override { return size_ - consumed_; }
  void PartRead() override {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x50 it is
    // 96, still too early for the next pump.
    if (now - lastPump_ < kProgressMillis) return;
    lastPump_ = now;
    progress_.Update(consumed_);
    PumpTraceMessages();
    // Only a running conversion becomes cancelled, so an error already noted in the status is
    // kept.
    if (cancelRequested && printer_.status == ConversionState::Running) printer_.status = ConversionState::Cancelled;
  }
  uint64_t Consumed() const { return consumed_; }

 private:
  bool Fill() {
    ahead_.resize(kReadAhead);
    DWORD read = 0;
    // At the end of a file ReadFile succeeds with 0 bytes. That counts as a failure here, since
    // Read still needs bytes when it calls this.
    if (!ReadFile(file_, ahead_.data(), static_cast<DWORD>(ahead_.size()), &read, nullptr) || read == 0) return false;
    // Cut to what arrived, because Read takes the vector's size as the end of the valid bytes.
    ahead_.resize(read);
    next_ = 0;
    return true;
  }

  HANDLE file_;
  uint64_t size_;
  ConversionProgress& progress_;
  TracePrinter& printer_;
  std::vector<uint8_t> ahead_;
  size_t next_ = 0;
  uint64_t consumed_ = 0;
  DWORD lastPump_ = 0;
};

class FileOutput final : public ReportOutput {
 public:
  explicit FileOutput(FILE* file) : file_(file) {}
  bool Write(std::string_view text) override { return std::fwrite(text.data(), 1, text.size(), file_) == text.size(); }

 private:
  // Borrowed: the caller closes the file and must keep it open as long as this object is used.
  FILE* file_;
};

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

std::string FormatText(Message message, const std::vector<std::string>& arguments) {
  std::vector<Insert> inserts(arguments.begin(), arguments.end());
  return reportHooks.Format(message, inserts);
}

std::optional<std::string> SettingName(uint32_t id) {
  // One number range covers both tables: ids from kFirstStringSetting up are string settings,
  // those below are numeric. An id that neither knows gives no name.
  if (id >= kFirstStringSetting) {
    if (const StringSettingInfo* info = FindSetting(StringSetting(id))) return std::string(info->name);
    return std::nullopt;
  }
  if (const NumericSettingInfo* info = FindSetting(Setting(id))) return std::string(info->name);
  return std::nullopt;
}

std::string ServerAtomName(uint32_t atom) {
  const std::string* name = NameForAtom(atom);
  return name ? *name : std::string();
}

}  // namespace

TraceFilter& CurrentTraceFilter() { return filter; }

bool OpenTraceFilter(const std::string* path, HWND owner) {
  // Comes before the path is looked at, so a failed load leaves the defaults and not the filter of
  // an earlier file.
  filter.Reset();
  if (!path) return true;
  const std::optional<base::ByteVector> bytes =
      path->empty() ? std::nullopt : win::ReadWholeFile(*path, kLargestFilterFile);
  if (!bytes) {
    ReportErrorMessage(owner, Message::TraceFilterUnreadable, *path);
    return false;
  }
  filter.Load(*bytes);
  return true;
}

bool SaveTraceFilter(const std::string& path) {
  if (path.empty()) return false;
  // Noted before Save and put back when the file cannot be replaced, so that edits which never
  // reached the disk still count as unsaved.
  const bool changed = filter.Changed();
  const base::ByteVector bytes = filter.Save();
  if (win::ReplaceFileContents(path, bytes)) return true;
  filter.MarkChanged(changed);
  return false;
}

void PumpTraceMessages() {
  MSG message;
  // A null window takes the messages of all windows of this thread, and the loop ends only when
  // the queue is empty.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (traceLink.PreFilterMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Takes effect at the next PartRead that gets past the time limit.
void CancelTraceConversion() { cancelRequested = true; }
bool TraceConversionRunning() { return converting; }

void ConvertTraceFile(const std::string& traceFile, const std::string& outputFile, const std::string& filterName,
                      HINSTANCE instance, HWND) {
  const win::Handle input{CreateFileA(traceFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  LARGE_INTEGER size{};
  // An empty file is reported like one that cannot be opened; past this point the size is above
  // zero.
  if (!input || !GetFileSizeEx(input, &size) || size.QuadPart == 0)
    return ReportErrorMessage(nullptr, Message::TraceCannotOpen, traceFile);
  // Both flags are set before the progress dialog exists and before the first pump: handlers must
  // already see a conversion, and a later reset would lose an early Cancel.
  converting = true;
  cancelRequested = false;
  ConversionProgress progress{instance, traceFile, outputFile, static_cast<uint64_t>(size.QuadPart)};
  PumpTraceMessages();
  // Text mode writes each newline as a carriage return and line feed. An existing report is
  // emptied here.
  const std::unique_ptr<FILE, FileCloser> output{std::fopen(outputFile.c_str(), "w+t")};
  if (!output) {
    converting = false;
    return ReportErrorMessage(nullptr, Message::TraceCannotOpen, outputFile);
  }
  FileOutput out{output.get()};
  TracePrinter printer{out, filter};
  printer.ResetForConversion();
  // Set after the reset, so that the value carried over is the one the conversion starts with.
  printer.minKeycode = minKeycode;
  FileInput reader{input, static_cast<uint64_t>(size.QuadPart), progress, printer};
  PrintTraceReportHeading(printer, traceFile, filterName);
  const ConversionTexts texts{&FormatText, &SettingName, &ServerAtomName};
  const ConversionState state = ReadTraceRecords(printer, reader, texts);
  minKeycode = printer.minKeycode;
  // The flush brings out write errors of text still buffered; the closing of the file discards its
  // result.
  const bool written = std::fflush(output.get()) == 0 && state != ConversionState::WriteError;
  progress.Update(reader.Consumed());
  PumpTraceMessages();
  // Cleared only after the last pump, so handlers run by that pump cannot start a second
  // conversion.
  converting = false;
  if (state == ConversionState::BadData) ReportErrorMessage(nullptr, Message::TraceFileBad, traceFile);
  // Can follow the message about bad data, since the two are checked separately. A cancelled
  // conversion gets neither unless the flush fails.
  if (!written) ReportErrorMessage(nullptr, Message::TraceReportNotWritten, outputFile);
}

}  // namespace xserver::trace
